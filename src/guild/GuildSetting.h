#pragma once
// Guild settings shared by the screens that show guilds.

#include "platform/engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Modules::Guild {

class GuildSetting {
public:
    GuildSetting() = delete;

    // The resource path of a guild icon: 0 is "no icon"; icons come in pairs, the odd ids the "A"
    // and the even ids the "B" picture of pair (n + 1) / 2.
    static std::string IconPath(std::int32_t iconId);
    // The icon's sprite from the built-in resources of the running engine; null without one.
    static std::shared_ptr<Platform::Engine::Sprite> GetIconSprite(std::int32_t iconId);
};

}  // namespace Modules::Guild
