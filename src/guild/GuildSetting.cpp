/*
 * Turns a guild icon id into a resource path and loads the sprite found there through the running
 * engine.
 */
#include "guild/GuildSetting.h"

#include "platform/engine/Engine.h"

namespace Modules::Guild {

std::string GuildSetting::IconPath(std::int32_t iconId) {
    if (iconId == 0) {
        return "GuildIcons/guild_icon_0";
    }
    // Ids 1 and 2 give pair 1 as "_A" and "_B"; ids 3 and 4 give pair 2.
    if (iconId % 2 != 0) {
        return "GuildIcons/guild_icon_" + std::to_string((iconId + 1) / 2) + "_A";
    }
    return "GuildIcons/guild_icon_" + std::to_string(iconId / 2) + "_B";
}

std::shared_ptr<Platform::Engine::Sprite> GuildSetting::GetIconSprite(std::int32_t iconId) {
    auto* engine = Platform::Engine::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    return engine->GetResources().Load<Platform::Engine::Sprite>(IconPath(iconId));
}

}  // namespace Modules::Guild
