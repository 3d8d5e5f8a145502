/*
 * Sends the mission, present and ranking requests, each only while logged on and each through
 * TrySend, which reports whether the request was queued. Requests that take a callback pass null
 * to it when logged out or not queued; otherwise the answer handler calls it. Mission rewards and
 * presents report nothing to their caller, and a present's card goes into the player store
 * instead.
 */
#include "webapi/MissionListGet.h"

#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

void MissionListGet::Send(Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    // The callback is captured by copy, because the check after TrySend still needs it when
    // nothing was queued.
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::MissionListGetResponse* data,
                                 const std::optional<std::string>&) {
        if (callback) callback(data != nullptr ? &data->Mission : nullptr);
        return ResponseBehaviour::Success;
    };
    // This lambda captures locals by reference and moves from onFinished, so it has to run before
    // TrySend returns, and only once.
    const bool queued = TrySend("MissionListGet", [&] {
        MissionListGetAPI::SendDirect(JS::MissionListGetRequest{}, nullptr, std::move(onFinished), true, false,
                                      std::nullopt, true, MissionListGetAPI::DefaultAnimationDelay);
    });
    if (!queued && callback) callback(nullptr);
}

void MissionRewardGet::Send(std::int32_t missionId) {
    if (!IsLogon()) return;
    JS::MissionRewardGetRequest request;
    request.MissionId = missionId;
    TrySend("MissionRewardGet", [&] {
        MissionRewardGetAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                        MissionRewardGetAPI::DefaultAnimationDelay);
    });
}

void PresentGet::Send(std::int32_t presentId) {
    if (!IsLogon()) return;
    // Installed on the first send and kept for later ones, so the handler captures nothing from a
    // particular request.
    if (!PresentGetAPI::CommonOnFinished) {
        PresentGetAPI::CommonOnFinished = [](RequestState, const HttpResponse*, JS::PresentGetResponse* data,
                                             const std::optional<std::string>&) {
            // Looked up when the answer arrives, since the store may have been replaced after the
            // request was sent.
            PlayerData* store = Store();
            if (data != nullptr && data->PlayerCard && store != nullptr) store->UpdateCard(*data->PlayerCard);
            return ResponseBehaviour::Success;
        };
    }
    JS::PresentGetRequest request;
    request.Id = presentId;
    TrySend("PresentGet", [&] {
        PresentGetAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                  PresentGetAPI::DefaultAnimationDelay);
    });
}

void RankingGet::Send(std::int32_t type, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    JS::RankingGetRequest request;
    request.Type = type;
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::RankingGetResponse* data,
                                 const std::optional<std::string>&) {
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    const bool queued = TrySend("RankingGet", [&] {
        RankingGetAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false, std::nullopt, true,
                                  RankingGetAPI::DefaultAnimationDelay);
    });
    // Answers only for a request that was not queued; a queued one reaches the callback through
    // onFinished.
    if (!queued && callback) callback(nullptr);
}

}  // namespace Modules
