/*
 * Turns each battle or replay call into a typed request, queues it and passes the outcome to the
 * caller's callback. Calls that need only the response or null go through SendForResponse. The
 * others test the session themselves, build a completion handler and give SendChecked a second
 * path for a request that was not queued. Handlers copy the callback, since the answer can arrive
 * after Send has returned. The end of a battle also merges the reply with the stored player data
 * before the caller sees it.
 */
#include "webapi/BattleWrappers.h"

#include "webapi/WrapperSend.h"

#include "json/JsonMapper.h"
#include "playerdata/PlayerDataManager.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using BattleCore::BattleCoreConstants;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

namespace {

// A share is accepted, or refused with the one code the caller handles; false when not queued.
template <class API>
void SendShare(std::string_view wrapper, typename API::Request_t request, std::function<void(bool)> callback) {
    // Tested before anything is queued, so a logged-out caller hears false before Send returns.
    if (!IsLogon()) {
        if (callback) callback(false);
        return;
    }
    // The callback is captured by copy, not moved, because the not-queued path below still needs
    // the original.
    auto onFinished = [callback](RequestState, const HttpResponse*, typename API::Response_t* data,
                                 const std::optional<std::string>&) {
        // A null answer is "500_6" or the failure the queue is about to take to the title.
        if (callback) callback(data != nullptr);
        return ResponseBehaviour::Success;
    };
    // Listing the refusal code as ignored is what brings it to onFinished as a null answer instead
    // of leaving it to the queue's own handling.
    SendChecked<API>(wrapper, std::move(request), nullptr, std::move(onFinished),
                     QueueOptions::Locked().Ignoring({ReplayShareCodes::Refused}), [&] {
                         if (callback) callback(false);
                     });
}

}  // namespace

// The player count matters only for Free: 2 gives FreeSingle, while 3 or 4 gives FreeTag. A Rating
// battle is Single and a Guild battle is Tag whatever the count.
JS::BattleType APIUtilities::ToBattleType(BattleCoreConstants::BattleType type, std::int32_t playerCount) {
    switch (type) {
        case BattleCoreConstants::BattleType::Rating:
            return JS::BattleType::Single;
        case BattleCoreConstants::BattleType::Guild:
            return JS::BattleType::Tag;
        case BattleCoreConstants::BattleType::Free:
            return playerCount == 2 ? JS::BattleType::FreeSingle : JS::BattleType::FreeTag;
        // A battle type without a case above maps to Undefined rather than failing.
        default:
            return JS::BattleType::Undefined;
    }
}

// One of the two callbacks runs per call: callback with a room, onNotFound otherwise. Either may
// be empty, and then its outcome passes silently.
void BattleCreate::Send(JS::BattleCreateRequest request, Callback callback, NotFoundCallback onNotFound,
                        bool inputMask) {
    // Logged out: there is no room to find, and the matching screen must not wait for one.
    if (!IsLogon()) {
        if (onNotFound) onNotFound();
        return;
    }
    auto onFinished = [callback, onNotFound](RequestState, const HttpResponse*, JS::BattleCreateResponse* data,
                                             const std::optional<std::string>&) {
        // Without data the answer was "404_1", or a failure on its way to the title: either way no room.
        if (data == nullptr) {
            if (onNotFound) onNotFound();
        } else if (callback) {
            // The response is handed over by reference into the queue's record, so a caller that
            // needs it later has to copy it.
            callback(*data);
        }
        return ResponseBehaviour::Success;
    };
    // NotFound is on the ignore list so that a missing room ends in onNotFound. The last argument
    // covers a request that never entered the queue, where onFinished does not run.
    SendChecked<BattleCreateAPI>("BattleCreate", std::move(request), nullptr, std::move(onFinished),
                                 QueueOptions::Locked(inputMask).Ignoring({NotFound}), [&] {
                                     if (onNotFound) onNotFound();
                                 });
}

void BattleInfoGet::Send(JS::BattleInfoGetRequest request, Callback callback) {
    SendForResponse<BattleInfoGetAPI>("BattleInfoGet", std::move(request), std::move(callback),
                                      QueueOptions::Unlocked());
}

void BattleStart::Send(JS::BattleStartRequest request, Callback callback) {
    SendForResponse<BattleStartAPI>("BattleStart", std::move(request), std::move(callback), QueueOptions::Unlocked());
}

// Each member starts as a copy of the stored one and the reply is read over it. If the body has no
// "chest_slots", for example, the response ends up with the stored slots.
void BattleEnd::TakeStoredMembers(std::string_view body, JS::BattleEndResponse& response) {
    const PlayerDataManager* manager = PlayerDataManager::Instance();
    if (manager == nullptr || !manager->PlayerData) return;
    const PlayerData& stored = *manager->PlayerData;
    try {
        // A copy, so that reading the reply over it leaves the store itself unchanged.
        JS::Player player = stored.Player;
        Zorvane::Json::JsonMapper::ReadMemberOver(body, "player", player);
        // Assigned only after its read succeeded, so an exception while reading leaves the member
        // being read as the response had it. The player is finished before the slots begin.
        response.Player = std::move(player);
        auto slots = stored.ChestSlots;
        Zorvane::Json::JsonMapper::ReadMemberOver(body, "chest_slots", slots);
        response.ChestSlots = std::move(slots);
    } catch (const std::exception&) {
        // Unreachable for a body the queue has read as this record; the record stays as read.
    }
}

void BattleEnd::Send(JS::BattleEndRequest request, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    auto onFinished = [callback](RequestState, const HttpResponse* http, JS::BattleEndResponse* data,
                                 const std::optional<std::string>&) {
        // This has to come before the callback, which would otherwise see defaults for members the
        // reply left out. It needs the raw body because the parsed record no longer shows which
        // members were present.
        if (data != nullptr && http != nullptr) TakeStoredMembers(http->Body, *data);
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    SendChecked<BattleEndAPI>("BattleEnd", std::move(request), nullptr, std::move(onFinished), QueueOptions::Unlocked(),
                              [&] {
                                  if (callback) callback(nullptr);
                              });
}

void BattleNpcGet::Send(JS::BattleNpcGetRequest request, Callback callback) {
    SendForResponse<BattleNpcGetAPI>("BattleNpcGet", std::move(request), std::move(callback), QueueOptions::Unlocked());
}

// Logged out, not queued, failed and cancelled all end in the same call without arguments, so the
// caller can move on but cannot tell which one happened.
void BattleCancel::Send(JS::BattleCancelRequest request, UpdateRequest updateRequest, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback();
        return;
    }
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::EmptyResponse*,
                                 const std::optional<std::string>&) {
        if (callback) callback();
        return ResponseBehaviour::Success;
    };
    // Here updateRequest takes the place where the other SendChecked calls pass null, which lets
    // the caller adjust the request shortly before it is sent.
    SendChecked<BattleCancelAPI>("BattleCancel", std::move(request), std::move(updateRequest), std::move(onFinished),
                                 QueueOptions::Unlocked(), [&] {
                                     if (callback) callback();
                                 });
}

// The id here is a player battle id, whereas the recommend share below takes a battle replay id;
// the two are separate request fields and not interchangeable.
void BattleReplayLocalShare::Send(std::int32_t playerBattleId, std::string shareMessage, Callback callback) {
    JS::BattleReplayLocalShareRequest request;
    request.PlayerBattleId = playerBattleId;
    request.ShareMessage = std::move(shareMessage);
    SendShare<BattleReplayLocalShareAPI>("BattleReplayLocalShare", std::move(request), std::move(callback));
}

void BattleReplayRecommendShare::Send(std::int32_t battleReplayId, std::string shareMessage, Callback callback) {
    JS::BattleReplayRecommendShareRequest request;
    request.BattleReplayId = battleReplayId;
    request.ShareMessage = std::move(shareMessage);
    SendShare<BattleReplayRecommendShareAPI>("BattleReplayRecommendShare", std::move(request), std::move(callback));
}

// Both view wrappers identify the replay by the chat item that shows it, not by a replay id.
void BattleReplayLocalView::Send(std::int32_t chatItemId, Callback callback) {
    JS::BattleReplayLocalViewRequest request;
    request.ChatItemId = chatItemId;
    SendForResponse<BattleReplayLocalViewAPI>("BattleReplayLocalView", std::move(request), std::move(callback),
                                              QueueOptions::Locked());
}

void BattleReplayRecommendView::Send(std::int32_t chatItemId, Callback callback) {
    JS::BattleReplayRecommendViewRequest request;
    request.ChatItemId = chatItemId;
    SendForResponse<BattleReplayRecommendViewAPI>("BattleReplayRecommendView", std::move(request), std::move(callback),
                                                  QueueOptions::Locked());
}

}  // namespace Modules
