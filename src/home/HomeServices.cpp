/*
 * Carries the home screen's calls to outside services through one shared set of replaceable hooks.
 * Each call first looks at its hook: a bound one takes the place of the default and is not run in
 * addition to it. An unbound one falls back to the live service, or to null or no action where
 * there is none.
 */
#include "home/HomeServices.h"

#include "frame/SceneController.h"
#include "frame/menu/HeaderRight.h"
#include "frame/menu/MenuServices.h"
#include "guild/GuildManager.h"
#include "tutorial/Tutorial.h"
#include "webapi/Utilities.h"

namespace Modules::Home {

HomeServices& HomeServices::Current() {
    static HomeServices services;
    return services;
}

// Empties all hooks at once by assigning a fresh value; the shared object itself stays, so
// references from Current remain valid.
void HomeServices::Reset() { Current() = {}; }

Purchaser* HomeServices::PurchaserOrNull() {
    // This is a reference to the hook, not a copy, so a hook must not reset or rebind itself while
    // it runs.
    const auto& get = Current().GetPurchaser;
    return get ? get() : nullptr;
}

Guild::GuildManager* HomeServices::GuildManagerOrNull() {
    const auto& get = Current().GetGuildManager;
    return get ? get() : Guild::GuildManager::Instance();
}

TimeManager* HomeServices::TimeManagerOrNull() {
    const auto& get = Current().GetTimeManager;
    return get ? get() : nullptr;
}

void HomeServices::RequestStoreReview() {
    if (const auto& f = Current().StoreReviewRequest) f();
}

void HomeServices::OpenLink(std::string_view url, bool encode) {
    if (const auto& f = Current().OpenURL) f(url, encode);
}

void HomeServices::TutorialNextStatusDetail(std::int32_t step) {
    if (const auto& f = Current().NextStatusDetail) {
        f(step);
        return;
    }
    Tutorial::Tutorial::NextStatusDetail(step);
}

bool HomeServices::BanBattleForMaintenance() {
    const auto& f = Current().CheckBanBattleForMaintenance;
    return f ? f() : Utilities::CheckBanBattleForMaintenance();
}

void HomeServices::Se(std::string_view audioId) {
    if (const auto& f = Current().PlaySe) {
        f(audioId);
        return;
    }
    MenuServices::Se(audioId);
}

void HomeServices::ShowToast(const std::string& message, Platform::Engine::Color color) {
    if (const auto& f = Current().Toast) {
        f(message, color);
        return;
    }
    // Without a scene controller or its popup controller, the message is dropped silently.
    if (SceneController* controller = SceneController::Instance(); controller != nullptr && controller->PopupMessageController) {
        controller->PopupMessageController->Popup(message, color);
    }
}

void HomeServices::HeaderGoldCountUp(std::int32_t actualGold, std::int32_t gainedGold) {
    if (const auto& f = Current().GoldCountUp) {
        f(actualGold, gainedGold);
        return;
    }
    // With no header present, the count-up is skipped.
    if (HeaderRight* header = HeaderRight::Instance()) header->SetupCountUpAnimation(actualGold, gainedGold);
}

}  // namespace Modules::Home
