/*
 * Requests player profiles and name changes while logged on. Send hands the answer to the caller's
 * callback, whereas UpdateCurrency asks for the stored player's own id and copies only the
 * currency fields into the player store. Both go out as PlayerInfoGet requests, and their separate
 * answer handlers decide what becomes of the reply.
 */
#include "webapi/PlayerInfoGet.h"

#include "prefs/PlayerPrefs.h"
#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

void PlayerInfoGet::Send(std::int32_t playerId, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    JS::PlayerInfoGetRequest request;
    request.PlayerId = playerId;
    // The callback is copied rather than moved, so that it is still usable below when the request
    // is not queued.
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::PlayerInfoGetResponse* data,
                                 const std::optional<std::string>&) {
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    const bool queued = TrySend("PlayerInfoGet", [&] {
        PlayerInfoGetAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false, std::nullopt, true,
                                     PlayerInfoGetAPI::DefaultAnimationDelay);
    });
    if (!queued && callback) callback(nullptr);
}

void PlayerInfoGet::UpdateCurrency() {
    if (!IsLogon()) return;
    JS::PlayerInfoGetRequest request;
    // The id comes from the preferences, not from the session.
    request.PlayerId = PlayerPrefs::PlayerID();
    // A callback of its own, so a second refresh never absorbs this one.
    auto onFinished = [](RequestState, const HttpResponse*, JS::PlayerInfoGetResponse* data,
                         const std::optional<std::string>&) {
        PlayerData* store = Store();
        // Without data or a store there is nothing to copy, and the stored currency stays as it
        // was.
        if (data == nullptr || store == nullptr) return ResponseBehaviour::Success;
        const JS::Player& from = data->PlayerData.Player;
        JS::Player& to = store->Player;
        // Copied field by field so that the rest of the stored player stays untouched, although
        // the answer's record has the same type.
        to.FreeGem = from.FreeGem;
        to.PaidGemAndroidJp = from.PaidGemAndroidJp;
        to.PaidGemAndroidOther = from.PaidGemAndroidOther;
        to.PaidGemIosJp = from.PaidGemIosJp;
        to.PaidGemIosOther = from.PaidGemIosOther;
        to.FreeGold = from.FreeGold;
        to.PaidGoldAndroidJp = from.PaidGoldAndroidJp;
        to.PaidGoldAndroidOther = from.PaidGoldAndroidOther;
        to.PaidGoldIosJp = from.PaidGoldIosJp;
        to.PaidGoldIosOther = from.PaidGoldIosOther;
        // Called after the last assignment, so whoever is told sees all ten amounts from one
        // answer.
        store->OnUpdateCurrencyDetail();
        return ResponseBehaviour::Success;
    };
    TrySend("PlayerInfoGet", [&] {
        PlayerInfoGetAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false, std::nullopt, false,
                                     PlayerInfoGetAPI::DefaultAnimationDelay);
    });
}

void PlayerNameSet::Send(std::string name) {
    if (!IsLogon()) return;
    JS::PlayerNameSetRequest request;
    request.Name = std::move(name);
    // No handler is passed, so the caller does not learn whether the name was accepted.
    TrySend("PlayerNameSet", [&] {
        PlayerNameSetAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                     PlayerNameSetAPI::DefaultAnimationDelay);
    });
}

}  // namespace Modules
