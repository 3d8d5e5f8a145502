#include "menu/MenuDialogServices.h"

#include "foundation/Log.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"
#include "services/URLUtilities.h"

namespace Modules::Menu {

MenuDialogServices& MenuDialogServices::Current() {
    static MenuDialogServices services;
    return services;
}

void MenuDialogServices::Reset() { Current() = MenuDialogServices{}; }

void MenuDialogServices::Open(std::string_view url, bool isUrlEncode) {
    if (const auto& open = Current().OpenURL) {
        open(url, isUrlEncode);
        return;
    }
    std::string text(url);
    if (isUrlEncode) {
        auto normalized = URLUtilities::NormalizeAbsoluteUri(text);
        if (!normalized) {
            Common::Log::Error("menu: not an absolute URI, nothing opened");
            return;
        }
        text = std::move(*normalized);
    }
    OpenDirect(text);
}

void MenuDialogServices::OpenDirect(std::string_view url) {
    if (const auto& open = Current().OpenURLDirect) {
        open(url);
    } else if (Platform::Engine::Engine* engine = Platform::Engine::Engine::Current()) {
        engine->GetDevice().OpenUrl(std::string(url));
    }
}

std::shared_ptr<Platform::Engine::Sprite> MenuDialogServices::IconSprite(std::int32_t icon) {
    const auto& sprite = Current().GuildIconSprite;
    return sprite ? sprite(icon) : nullptr;
}

Common::DateTime MenuDialogServices::Now() {
    const auto& now = Current().UtcNow;
    return now ? now() : PlayerPrefs::UtcDateTime();
}

Common::DateTime MenuDialogServices::Local(Common::DateTime utc) {
    if (const auto& local = Current().ToLocal) {
        return local(utc);
    }
    Platform::Engine::Engine* engine = Platform::Engine::Engine::Current();
    return engine != nullptr ? utc + engine->GetDevice().UtcOffset() : utc;
}

}  // namespace Modules::Menu
