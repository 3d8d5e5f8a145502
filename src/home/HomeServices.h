#pragma once
// What the home screen reaches outside the frame, the player state and the master data: the store
// purchase service, the guild room, the time manager, the store review link and web links, the
// tutorial overlay's step, the maintenance check, interface sounds and toasts. Each unbound hook
// takes its default: no purchaser, the live guild manager, no time manager, nothing opened, the
// tutorial overlay's step, the web API's maintenance check, the menu's sound front, the
// frame's toast and the header's gold count-up. Tests bind what they observe.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Modules {
class Purchaser;
class TimeManager;
namespace Guild {
class GuildManager;
}
}  // namespace Modules

namespace Modules::Home {

struct HomeServices {
    std::function<Purchaser*()> GetPurchaser;
    std::function<Guild::GuildManager*()> GetGuildManager;
    std::function<TimeManager*()> GetTimeManager;
    std::function<void()> StoreReviewRequest;                      // StoreReviewRequester.Request
    std::function<void(std::string_view url, bool encode)> OpenURL;  // URLUtilities.OpenURL
    std::function<void(std::int32_t step)> NextStatusDetail;        // Tutorial.NextStatusDetail
    std::function<bool()> CheckBanBattleForMaintenance;
    std::function<void(std::string_view audioId)> PlaySe;
    std::function<void(const std::string& message, Platform::Engine::Color color)> Toast;
    std::function<void(std::int32_t actualGold, std::int32_t gainedGold)> GoldCountUp;  // HeaderRight's count-up

    static HomeServices& Current();
    static void Reset();

    // The calls through the hooks, with their defaults.
    static Purchaser* PurchaserOrNull();
    static Guild::GuildManager* GuildManagerOrNull();
    static TimeManager* TimeManagerOrNull();
    static void RequestStoreReview();
    static void OpenLink(std::string_view url, bool encode);
    static void TutorialNextStatusDetail(std::int32_t step);
    static bool BanBattleForMaintenance();
    static void Se(std::string_view audioId);
    static void ShowToast(const std::string& message, Platform::Engine::Color color);
    static void HeaderGoldCountUp(std::int32_t actualGold, std::int32_t gainedGold);
};

}  // namespace Modules::Home
