#pragma once
// Class-wide hooks of the battle screen's status displays and emotes that other subsystems own:
// the string table, the toasts, the player record's league and the stored emote setting. An
// unbound hook takes its default: the string table when it exists (else the key itself), the
// frame's toast, the league the sound front is given, and the stored preference once the
// preferences are set up (enemy emotes shown before). Tests bind what they observe.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Modules::BattleView {

struct BattleHudServices {
    std::function<std::string(std::string_view key)> Text;  // the string table's text of a key
    std::function<void(const std::string& message, Platform::Engine::Color color)> Toast;
    std::function<std::optional<std::int32_t>()> PlayerLeague;  // the player record's league
    std::function<bool()> SettingEmotion;  // the stored "show enemy emotes" setting

    static BattleHudServices& Current();
    static void Reset();

    static std::string GetText(std::string_view key);
    static void ShowToast(const std::string& message, Platform::Engine::Color color);
    static std::optional<std::int32_t> League();
    static bool ShowEnemyEmotionSetting();
};

}  // namespace Modules::BattleView
