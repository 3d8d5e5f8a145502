/*
 * Routes each outside call of the menu's dialogs through a hook in one process-wide set, falling
 * back to another source where the hook is empty. Hooks are looked up at the moment of each call,
 * so a binding or a reset counts from the next call on. Link opening runs in two stages: Open
 * prepares the text and OpenDirect hands it over. The two popup launchers share a by-name helper
 * that checks for the scene first.
 */
#include "menu/MenuDialogServices.h"

#include "foundation/Log.h"
#include "frame/SceneController.h"
#include "localization/LocalizedStrings.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"
#include "services/URLUtilities.h"

namespace Modules::Menu {

MenuDialogServices& MenuDialogServices::Current() {
    static MenuDialogServices services;
    return services;
}

// Assigns over the same static object, so a reference taken from Current() earlier stays valid and
// sees the emptied hooks.
void MenuDialogServices::Reset() { Current() = MenuDialogServices{}; }

void MenuDialogServices::Open(std::string_view url, bool isUrlEncode) {
    if (const auto& open = Current().OpenURL) {
        // A bound hook gets the raw text and the flag, so normalising is then its own job.
        open(url, isUrlEncode);
        return;
    }
    std::string text(url);
    if (isUrlEncode) {
        auto normalized = URLUtilities::NormalizeAbsoluteUri(text);
        // Text that cannot be normalised stops here; with isUrlEncode false no such check is made.
        if (!normalized) {
            Common::Log::Error("menu: not an absolute URI, nothing opened");
            return;
        }
        text = std::move(*normalized);
    }
    // Going through OpenDirect lets a bound OpenURLDirect receive these links too.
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
    // With an offset of +9 hours, 20:00 UTC becomes 05:00 of the next day; without an engine the
    // UTC value comes back unchanged.
    return engine != nullptr ? utc + engine->GetDevice().UtcOffset() : utc;
}

namespace {

// A scene nobody registered would never arrive and hold the controller busy for good.
void PopupByName(std::string_view typeName) {
    SceneController* controller = SceneController::Instance();
    if (controller == nullptr) {
        return;
    }
    // The name is derived with the same function the scenes register under, so both sides agree.
    if (!controller->GetEngine().HasScene(PopupBase::TypeNameToPopupName(typeName))) {
        Common::Log::Warning("menu: no scene for " + std::string(typeName) + ", nothing opened");
        return;
    }
    controller->PopupDialog(typeName, nullptr);
}

}  // namespace

void MenuDialogServices::FreeBattleMenu() {
    if (const auto& open = Current().OpenFreeBattleMenu) {
        open();
    } else {
        PopupByName(FreeBattleMenuDialogTypeName);
    }
}

void MenuDialogServices::NameEntry() {
    if (const auto& open = Current().OpenNameEntry) {
        open();
    } else {
        PopupByName(NameEntryDialogTypeName);
    }
}

void MenuDialogServices::Language(std::string_view locale) {
    if (const auto& set = Current().SetLanguage) {
        set(locale);
    } else {
        Zorvane::Common::LocalizedStrings::Instance().SetLanguage(locale);
    }
}

}  // namespace Modules::Menu
