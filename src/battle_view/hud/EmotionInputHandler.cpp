/*
 * Runs the emote panel. Awake takes the send cap from the league and Start connects the buttons; a
 * click then either shows or hides the panel or asks the battle's controller to show an emote for
 * the viewer's own player. The count of sends is tested before it is raised, so a cap of 5 lets
 * five sends through and answers the sixth with the toast. Whether the panel is shown is not
 * stored but read back from its object's active flag.
 */
#include "battle_view/hud/EmotionInputHandler.h"

#include "audio/AudioEvent.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleHudServices.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Widgets.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {
// The toast colour of a refusal.
constexpr eng::Color OverColor{1, 0, 0, 1};
}  // namespace

std::int32_t EmotionInputHandler::MaxSendOfLeague(std::int32_t league) {
    switch (league) {
    case 1:
        return 5;
    case 2:
        return 10;
    default:
        return 20;
    }
}

void EmotionInputHandler::Awake() {
    // Without a known league the value 1 applies, which gives the smallest cap, 5.
    MyLeague = BattleHudServices::League().value_or(1);
    MaxSendEmotionNum = MaxSendOfLeague(MyLeague);
}

void EmotionInputHandler::Start() {
    _buttonConnections.clear();
    if (eng::Button* toggle = TogglePanelButton.Get()) {
        _buttonConnections.push_back(toggle->OnClick().Connect([this] { OnClick_TogglePanelButton(); }));
    }
    // The position in the list is the emote id sent, so an unlinked entry is skipped without
    // shifting the ids after it.
    for (std::size_t id = 0; id < EmotionButtons.size(); ++id) {
        if (eng::Button* button = EmotionButtons[id].Get()) {
            _buttonConnections.push_back(
                button->OnClick().Connect([this, id] { OnClick_SendEmotion(static_cast<std::int32_t>(id)); }));
        }
    }
}

eng::GameObject& EmotionInputHandler::PanelObject() const {
    eng::GameObject* panel = Panel.Get();
    return panel != nullptr ? *panel : GetGameObject();
}

bool EmotionInputHandler::IsPanelShown() const { return PanelObject().ActiveSelf(); }

void EmotionInputHandler::SetPanelShown(bool shown) { PanelObject().SetActive(shown); }

void EmotionInputHandler::OnClick_TogglePanelButton() {
    const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    // Once the battle is finished a click does nothing, so it cannot reopen the panel that
    // OnBattleFinish closed.
    if (manager != nullptr && manager->IsFinished()) {
        return;
    }
    if (IsPanelShown()) {
        SetPanelShown(false);
        return;
    }
    SetPanelShown(true);
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(PanelSoundId, 1, 0);
    }
}

void EmotionInputHandler::OnClick_SendEmotion(std::int32_t emotionId) {
    if (SendEmotionNum >= MaxSendEmotionNum) {
        BattleHudServices::ShowToast(BattleHudServices::GetText(OverKey), OverColor);
        return;
    }
    ++SendEmotionNum;
    if (BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance()) {
        manager->Controller().RequestShowEmotion(manager->MyPlayerIndex(), emotionId);
    }
    if (IsPanelShown()) {
        SetPanelShown(false);
    }
}

void EmotionInputHandler::OnBattleFinish() {
    if (IsPanelShown()) {
        SetPanelShown(false);
    }
}

}  // namespace Modules::BattleView
