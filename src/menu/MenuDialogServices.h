#pragma once
// What the menu's dialogs call outside the menu: link opening, the guild icon table, the clock and
// the device's time zone. Texts come through the frame's MenuServices (the string table). Each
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

    static MenuDialogServices& Current();
    // Back to all hooks unbound.
    static void Reset();

    static void Open(std::string_view url, bool isUrlEncode);
    static void OpenDirect(std::string_view url);
    static std::shared_ptr<Platform::Engine::Sprite> IconSprite(std::int32_t icon);
    static Common::DateTime Now();
    static Common::DateTime Local(Common::DateTime utc);
};

}  // namespace Modules::Menu
