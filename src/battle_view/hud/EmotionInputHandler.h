#pragma once
// The emote panel: its toggle, the send buttons and the per-battle cap. A send counts at the
// request, whether or not the command later runs; over the cap it shows a toast and sends
// nothing. The cap comes from the player record's league, read once when the panel is made.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Button;
class GameObject;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class EmotionInputHandler : public Platform::Engine::Cloneable<EmotionInputHandler> {
public:
    enum class Emotion : std::int32_t {
        Joy = 0,
        Pleasure = 1,
        Anger = 2,
        Grief = 3,
        Text_01 = 4,
        Text_02 = 5,
        Text_03 = 6,
        Text_04 = 7,
        Text_05 = 8,
        Text_06 = 9,
        Max = 10
    };
    static constexpr std::string_view OverKey = "Emotion_Over";
    static constexpr std::string_view PanelSoundId = "Se_Battle_Emotion";

    // The send buttons, by emote id; each sends its id when clicked.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Button>> EmotionButtons;
    // The button that shows and hides the panel.
    Platform::Engine::ObjectRef<Platform::Engine::Button> TogglePanelButton;
    // What shows and hides; none: the handler's own object.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Panel;
    std::int32_t SendEmotionNum = 0;
    std::int32_t MaxSendEmotionNum = 1;
    std::int32_t MyLeague = 3;

    // The cap of a league: 5 for league 1, 10 for league 2, 20 for any other.
    static std::int32_t MaxSendOfLeague(std::int32_t league);

    void OnClick_TogglePanelButton();
    void OnClick_SendEmotion(std::int32_t emotionId);
    void OnBattleFinish();
    bool IsPanelShown() const;

    EmotionInputHandler() = default;
    // A copy starts with no button bound and nothing sent.
    EmotionInputHandler(const EmotionInputHandler& o) : Cloneable(o), EmotionButtons(o.EmotionButtons), TogglePanelButton(o.TogglePanelButton), Panel(o.Panel) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(EmotionButtons);
        map.Remap(TogglePanelButton);
        map.Remap(Panel);
    }

protected:
    void Awake() override;
    // Binds the buttons, which the content links after the handler is made.
    void Start() override;

private:
    Platform::Engine::GameObject& PanelObject() const;
    void SetPanelShown(bool shown);
    std::vector<Common::Connection> _buttonConnections;
};

}  // namespace Modules::BattleView
