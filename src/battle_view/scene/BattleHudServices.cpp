/*
 * Answers the battle screen's calls for texts, toasts, the player's league and the enemy-emote
 * setting. A call first tries the hook bound in the one shared instance and falls back to the
 * game's own service when that hook is empty. The hooks are read anew on each call, so binding or
 * resetting one takes effect at once.
 */
#include "battle_view/scene/BattleHudServices.h"

#include "audio/AudioServices.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "localization/LocalizedStrings.h"
#include "prefs/PlayerPrefs.h"

namespace Modules::BattleView {

BattleHudServices& BattleHudServices::Current() {
    static BattleHudServices services;
    return services;
}

// Assigning a default-made value empties all four hooks, so later calls go back to their
// fallbacks.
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
    // Without a scene controller or its popup controller the message is dropped silently.
    if (SceneController* controller = SceneController::Instance(); controller != nullptr) {
        if (PopupMessageController* toasts = controller->PopupMessageController.Get()) {
            toasts->Popup(message, color);
        }
    }
}

std::optional<std::int32_t> BattleHudServices::League() {
    if (const auto& league = Current().PlayerLeague) {
        return league();
    }
    // The client's one answer for the record's league, which the sounds read too.
    const auto& shared = AudioServices::Get().PlayerLeague;
    return shared ? shared() : std::nullopt;
}

bool BattleHudServices::ShowEnemyEmotionSetting() {
    if (const auto& setting = Current().SettingEmotion) {
        return setting();
    }
    // The stored setting once the preferences are up; its default before.
    return PlayerPrefs::IsInitialized() ? PlayerPrefs::SettingEmotion() : true;
}

}  // namespace Modules::BattleView
