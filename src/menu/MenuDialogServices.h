#pragma once
// What the menu's dialogs call outside the menu: link opening, the guild icon table, the clock, the
// device's time zone, the language change and the popups of areas not built here (opened by their
// class names until those areas bind them). Texts come through the frame's MenuServices (the string table). Each
// unbound hook takes the client's own source; the program binds the rest, tests bind what they
// observe.

#include "foundation/DateTime.h"
#include "platform/engine/render/Texture.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Modules::Menu {

struct MenuDialogServices {
    // URLUtilities.OpenURL (placeholders filled, with isUrlEncode the normalised absolute form).
    // Unbound: the engine's device opens the normalised text (placeholders left as they are).
    std::function<void(std::string_view url, bool isUrlEncode)> OpenURL;
    // The platform opens the text as it is. Unbound: the engine's device.
    std::function<void(std::string_view url)> OpenURLDirect;
    // GuildSetting.GetIconSprite; unbound: no icon.
    std::function<std::shared_ptr<Platform::Engine::Sprite>(std::int32_t icon)> GuildIconSprite;
    // The server-adjusted UTC now; unbound: PlayerPrefs.UtcDateTime.
    std::function<Common::DateTime()> UtcNow;
    // A UTC instant in the device's time zone; unbound: the engine's device offset.
    std::function<Common::DateTime(Common::DateTime utc)> ToLocal;

    // FreeBattleMenuDialogScene.Popup(); unbound: the popup of that class by name.
    std::function<void()> OpenFreeBattleMenu;
    // NameEntryDialogScene.Popup(); unbound: the popup of that class by name.
    std::function<void()> OpenNameEntry;
    // Localization.SetLanguage (stores the locale, reloads the texts); unbound: the string table.
    std::function<void(std::string_view locale)> SetLanguage;

    static constexpr std::string_view FreeBattleMenuDialogTypeName = "FreeBattleMenuDialogScene";
    static constexpr std::string_view NameEntryDialogTypeName = "NameEntryDialogScene";

    static MenuDialogServices& Current();
    // Back to all hooks unbound.
    static void Reset();

    static void Open(std::string_view url, bool isUrlEncode);
    static void OpenDirect(std::string_view url);
    static std::shared_ptr<Platform::Engine::Sprite> IconSprite(std::int32_t icon);
    static Common::DateTime Now();
    static Common::DateTime Local(Common::DateTime utc);
    static void FreeBattleMenu();
    static void NameEntry();
    static void Language(std::string_view locale);
};

}  // namespace Modules::Menu
