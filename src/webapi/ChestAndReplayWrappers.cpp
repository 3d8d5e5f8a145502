/*
 * Queues three small requests directly through the endpoint classes, each wrapped in TrySend so
 * that a queueing failure is logged instead of thrown at the screen. Nothing is sent while logged
 * out. The unlock writes its answer into the player store, the view count ignores its answer, and
 * the replay fetch reports to a callback.
 */
#include "webapi/ChestAndReplayWrappers.h"

#include "schema/ShopChestReceipt.h"
#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

void BattleChestUnlockStart::Send(std::int32_t slotId, std::int32_t chestId) {
    if (!IsLogon()) return;
    JS::BattleChestUnlockStartRequest request;
    request.SlotId = slotId;
    request.ChestId = chestId;
    auto onFinished = [](RequestState, const HttpResponse*, JS::BattleChestUnlockStartResponse* data,
                         const std::optional<std::string>&) {
        // The store is looked up when the answer arrives, not when the request is made, because it
        // may have been absent or replaced meanwhile. Without one the slots are dropped.
        PlayerData* store = Store();
        if (data != nullptr && store != nullptr) store->UpdateChestSlots(std::move(data->ChestSlots));
        return ResponseBehaviour::Success;
    };
    TrySend("BattleChestUnlockStart", [&] {
        // The flags are, in order: common error check on, debug data check off, no ignored codes,
        // no input mask.
        BattleChestUnlockStartAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false,
                                              std::nullopt, false, BattleChestUnlockStartAPI::DefaultAnimationDelay);
    });
}

void BattleReplayView::Send(std::int32_t battleReplayId) {
    if (!IsLogon()) return;
    JS::BattleReplayViewRequest request;
    request.BattleReplayId = battleReplayId;
    TrySend("BattleReplayView", [&] {
        BattleReplayViewAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                        BattleReplayViewAPI::DefaultAnimationDelay);
    });
}

void RecommendBattleReplayGet::Send(JS::BattleType battleType, std::optional<std::int32_t> league, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    JS::RecommendBattleReplayGetRequest request;
    request.BattleType = battleType;
    request.League = league;
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::RecommendBattleReplayGetResponse* data,
                                 const std::optional<std::string>&) {
        // Points into the response record, so the list must be copied to outlive the call.
        if (callback) callback(data != nullptr ? &data->Data : nullptr);
        return ResponseBehaviour::Success;
    };
    const bool queued = TrySend("RecommendBattleReplayGet", [&] {
        RecommendBattleReplayGetAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false,
                                                std::nullopt, false, RecommendBattleReplayGetAPI::DefaultAnimationDelay);
    });
    // When queueing threw, onFinished will not report, so the failure is told here. The handler
    // holds its own copy of the callback, which leaves this one usable.
    if (!queued && callback) callback(nullptr);
}

}  // namespace Modules
