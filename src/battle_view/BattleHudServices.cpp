/*
 * Supplies texts, toasts and player settings to the battle display through replaceable functions.
 * Each call first tries the function set in the one shared instance, then falls back to the game's
 * own services or a fixed answer, so the display also works where those are absent.
 */
#include "battle_view/BattleHudServices.h"

#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "localization/LocalizedStrings.h"

namespace Modules::BattleView {

BattleHudServices& BattleHudServices::Current() {
    static BattleHudServices services;
    return services;
}

// Assigns in place, so references obtained from Current() stay valid.
void BattleHudServices::Reset() { Current() = {}; }

std::string BattleHudServices::GetText(std::string_view key) {
    if (const auto& text = Current().Text) {
        return text(key);
    }
    if (Zorvane::Common::LocalizedStrings::HasInstance()) {
        return Zorvane::Common::LocalizedStrings::Instance().Get(key);
    }
    return std::string(key);
}

void BattleHudServices::ShowToast(const std::string& message, Platform::Engine::Color color) {
    if (const auto& toast = Current().Toast) {
        toast(message, color);
        return;
    }
    // Without a scene controller or its popup part the message is dropped silently.
    if (SceneController* controller = SceneController::Instance(); controller != nullptr) {
        if (PopupMessageController* toasts = controller->PopupMessageController.Get()) {
            toasts->Popup(message, color);
        }
    }
}

std::optional<std::int32_t> BattleHudServices::League() {
    const auto& league = Current().PlayerLeague;
    // No function set gives the same result as a player without a league.
    return league ? league() : std::nullopt;
}

bool BattleHudServices::ShowEnemyEmotionSetting() {
    const auto& setting = Current().SettingEmotion;
    return setting ? setting() : true;
}

}  // namespace Modules::BattleView
