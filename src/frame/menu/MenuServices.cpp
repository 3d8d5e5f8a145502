/*
 * Routes the menu's outgoing calls through one shared set of hooks. Each launcher reads its hook
 * at the moment of the call, so a hook bound later takes effect at once, and falls back to a
 * default when it is empty. The scene fallbacks go by class name alone, so a shop section or
 * record tab reaches just a bound hook. BindHeaderFooter works in the other direction: it fills
 * the frame's hooks with calls to the header halves and the footer.
 */
#include "frame/menu/MenuServices.h"

#include "audio/AudioEvent.h"
#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "frame/menu/Footer.h"
#include "frame/menu/HeaderLeft.h"
#include "frame/menu/HeaderRight.h"
#include "localization/CompositeFormat.h"
#include "localization/LocalizedStrings.h"
#include "playerdata/PlayerDataManager.h"
#include "webapi/PlayerInfoGet.h"

#include <exception>
#include <vector>

namespace Modules {

namespace {

// Without a controller the request is dropped, not kept for later.
void ChangeTo(std::string_view typeName) {
    if (SceneController* controller = SceneController::Instance()) {
        controller->ChangeScene(typeName, nullptr);
    }
}

}  // namespace

// The set is built on the first call and lives until the program ends. Reset assigns into this
// same object, so a reference taken here stays valid across it.
MenuServices& MenuServices::Current() {
    static MenuServices services;
    return services;
}

void MenuServices::Reset() { Current() = MenuServices{}; }

void MenuServices::Home() {
    if (const auto& open = Current().OpenHome) {
        open();
    } else {
        ChangeTo(HomeSceneTypeName);
    }
}

void MenuServices::Deck() {
    if (const auto& open = Current().OpenDeck) {
        open();
    } else {
        ChangeTo(DeckSceneTypeName);
    }
}

void MenuServices::Shop(ShopElements element) {
    if (const auto& open = Current().OpenShop) {
        open(element);
    } else {
        ChangeTo(ShopSceneTypeName);
    }
}

void MenuServices::Guild() {
    if (const auto& open = Current().OpenGuild) {
        open();
    } else {
        ChangeTo(GuildSceneTypeName);
    }
}

void MenuServices::BattleRecord(RecordType type) {
    if (const auto& open = Current().OpenBattleRecord) {
        open(type);
    } else {
        ChangeTo(BattleRecordSceneTypeName);
    }
}

void MenuServices::PlayerRankUp() {
    if (const auto& open = Current().OpenPlayerRankUp) {
        open();
    } else if (SceneController* controller = SceneController::Instance()) {
        controller->PopupDialog(PlayerRankUpDialogTypeName, nullptr);
    }
}

void MenuServices::Se(std::string_view audioId) {
    if (const auto& play = Current().PlaySe) {
        play(audioId);
    } else if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlaySe(audioId, 1, 0);
    }
}

std::string MenuServices::GetText(std::string_view key) {
    if (const auto& text = Current().Text) {
        return text(key);
    }
    return Zorvane::Common::LocalizedStrings::Instance().Get(key);
}

std::string MenuServices::Format(std::string_view key, std::initializer_list<std::string> values) {
    // Fetched outside the try: an exception from a bound Text hook leaves this method, while a
    // failure in the formatting does not.
    const std::string text = GetText(key);
    std::vector<Zorvane::Common::FormatArg> args(values.begin(), values.end());
    try {
        return Zorvane::Common::CompositeFormat(text, args);
    } catch (const std::exception&) {
        // A broken text row must not take the header's refresh down with it.
        return text;
    }
}

void MenuServices::RefreshCurrency() {
    if (const auto& refresh = Current().UpdateCurrency) {
        refresh();
    } else {
        PlayerInfoGet::UpdateCurrency();
    }
}

void BindHeaderFooter() {
    FrameServices& frame = FrameServices::Current();
    frame.HeaderLeft = [](bool show) { show ? HeaderLeft::Show() : HeaderLeft::Hide(); };
    frame.HeaderRight = [](bool show) { show ? HeaderRight::Show() : HeaderRight::Hide(); };
    // The header is looked up on each call, not captured, so a call made while there is no right
    // header is skipped.
    frame.HeaderRightInputEnabled = [](bool enabled) {
        if (HeaderRight* header = HeaderRight::Instance()) {
            header->SetInputEnabled(enabled);
        }
    };
    frame.Footer = [](bool show) { show ? Footer::Show() : Footer::Hide(); };
    // Reads the services in use, changes the host alone and writes the set back, so that entries
    // bound earlier, such as the guild connection, are kept.
    PlayerDataServices services = PlayerDataManager::Services();
    services.Host = &Footer::BadgeHost();
    PlayerDataManager::SetServices(services);
}

}  // namespace Modules
