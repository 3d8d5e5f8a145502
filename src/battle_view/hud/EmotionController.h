#pragma once
// Emote bubbles of the battle screen. Ids 0 to 3 are picture emotes with a voice, 4 to 9 text
// emotes; an id from another player is outside input, so any other id shows an empty text
// balloon without sound instead of indexing the pictures.

#include "battle_view/scene/BattleObject.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Animator;
class GameObject;
class Image;
class Text;
class Toggle;
}  // namespace Platform::Engine

namespace Modules::BattleView {

// One bubble: it keeps what it was last asked to show and, when bound, shows it on its picture,
// text and animation.
class PlayEmotion : public Platform::Engine::Cloneable<PlayEmotion> {
public:
    static constexpr std::string_view DefaultAnimationName = "ShowEmotionText";

    Platform::Engine::ObjectRef<Platform::Engine::Image> EmotionImage;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> EmotionAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::Text> EmotionText;

    // Nothing without a picture; the named state plays from its start and the balloon shows
    // until it has played through.
    void Play(std::string sprite, std::string text, std::string animationName);
    bool IsShowing() const { return _showing; }
    std::string Sprite;
    std::string Text;
    std::string AnimationName;
    int PlayCount = 0;

    PlayEmotion() = default;
    PlayEmotion(const PlayEmotion& o)
        : Cloneable(o), EmotionImage(o.EmotionImage), EmotionAnimator(o.EmotionAnimator), EmotionText(o.EmotionText) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(EmotionImage);
        map.Remap(EmotionAnimator);
        map.Remap(EmotionText);
    }

protected:
    void Update() override;

private:
    void Show(bool shown);
    bool _showing = false;
};

class EmotionController : public Platform::Engine::Cloneable<EmotionController, BattleObject> {
public:
    static constexpr std::int32_t PictureCount = 4;
    static constexpr std::int32_t LastTextId = 9;

    // What one emote id shows: a picture (its index, -1 for the text bubble), the text, the
    // bubble's animation state and the voice (empty for none).
    struct Playback {
        std::int32_t Picture = -1;
        std::string TextKey;
        std::string AnimationName;
        std::string SoundId;
    };
    static Playback Describe(std::int32_t emotionId);

    // Content: pictures by emote id 0 to 3, the text bubble's picture and the bubbles, per side.
    std::vector<std::string> PlayerEmotionSprites;
    std::vector<std::string> EnemyEmotionSprites;
    std::string PlayerTextBgSprite;
    std::string EnemyTextBgSprite;
    std::vector<PlayEmotion*> PlayerEmotions;
    std::vector<PlayEmotion*> EnemyEmotions;
    // The captions of the six text buttons, in order.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> EmotionCaption;
    // The switches of the enemy emotes.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Toggle>> ShowEmotionToggle;
    // The button that opens the emote panel.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> emotionBotton;
    // The viewer wants to see the other side's emotes.
    bool IsShowEnemyEmotion = true;
    // The text of a text key ("Emotion_1".."Emotion_6"); unbound, the battle screen's string table.
    std::function<std::string(std::string_view key)> LocalizedText;

    void PlayPlayerEmotion(std::int32_t emotionId, std::int32_t index);
    void PlayEnemyEmotion(std::int32_t emotionId, std::int32_t index);
    std::string GetEmotionText(std::int32_t emotionId) const;
    void PlayEmotionSound(std::int32_t emotionId);
    // The toggles' handler: for this battle only, the stored setting stays.
    void OnValueChanged(bool isOn) { IsShowEnemyEmotion = isOn; }

    EmotionController() = default;
    // A copy starts with no toggle bound.
    EmotionController(const EmotionController& o)
        : Cloneable(o), PlayerEmotionSprites(o.PlayerEmotionSprites), EnemyEmotionSprites(o.EnemyEmotionSprites),
          PlayerTextBgSprite(o.PlayerTextBgSprite), EnemyTextBgSprite(o.EnemyTextBgSprite), PlayerEmotions(o.PlayerEmotions),
          EnemyEmotions(o.EnemyEmotions), EmotionCaption(o.EmotionCaption), ShowEmotionToggle(o.ShowEmotionToggle),
          emotionBotton(o.emotionBotton), IsShowEnemyEmotion(o.IsShowEnemyEmotion), LocalizedText(o.LocalizedText) {}

protected:
    void OnSetup() override;
    void OnReSetup() override {}

private:
    void Play(bool isEnemy, std::int32_t emotionId, std::int32_t index);
    std::vector<Common::Connection> _toggleConnections;
};

}  // namespace Modules::BattleView
