#pragma once
// Battle and replay wrappers: rooms are created, read, started, ended and cancelled; computer players
// fetched; replays shared into the guild timeline and their views counted. Only the reason codes a
// wrapper names reach its caller; every other failure is the queue's retries and dialogs.
//
// Every callback runs exactly once (or the queue returns to the title first): while logged out, and
// when the request cannot be queued, at once with the failure value (null, false, the not-found call).
// Callback records are valid during the call only.

#include "battle_core/backend/BattleCoreConstants.h"
#include "schema/BattleMatching.h"
#include "schema/ReplayRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Modules {

struct APIUtilities {
    APIUtilities() = delete;
    // The wire battle type of a battle-core type in a room of playerCount players: a free battle of two
    // is single, of any other number tag.
    static Zorvane::JsonSchema::BattleType ToBattleType(BattleCore::BattleCoreConstants::BattleType type,
                                                        std::int32_t playerCount);
};

class BattleCreate {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleCreateResponse&)>;
    // No such room ("404_1"), logged out, or the request failed before the title.
    using NotFoundCallback = std::function<void()>;
    static constexpr const char* NotFound = "404_1";

    BattleCreate() = delete;
    static void Send(Zorvane::JsonSchema::BattleCreateRequest request, Callback callback, NotFoundCallback onNotFound,
                     bool inputMask);
};

class BattleInfoGet {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleInfoGetResponse*)>;
    BattleInfoGet() = delete;
    static void Send(Zorvane::JsonSchema::BattleInfoGetRequest request, Callback callback);
};

class BattleStart {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleStartResponse*)>;
    BattleStart() = delete;
    static void Send(Zorvane::JsonSchema::BattleStartRequest request, Callback callback);
};

class BattleEnd {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleEndResponse*)>;
    BattleEnd() = delete;
    // The request carries the battle screen's KPI record in its envelope; the queue keeps it. The
    // answer's player record and chest slots reach the callback as TakeStoredMembers leaves them.
    static void Send(Zorvane::JsonSchema::BattleEndRequest request, Callback callback);
    // The player record and the chest slots the store holds, with what the reply's body names over
    // them: a member the reply leaves out keeps its stored value rather than its empty default.
    // Without a store, the response stays as read.
    static void TakeStoredMembers(std::string_view body, Zorvane::JsonSchema::BattleEndResponse& response);
};

class BattleCancel {
public:
    using UpdateRequest = std::function<void(Zorvane::JsonSchema::BattleCancelRequest&)>;
    // The room is given up (or there was no session to give it up in).
    using Callback = std::function<void()>;
    BattleCancel() = delete;
    // updateRequest runs just before the send, after the envelope is filled.
    static void Send(Zorvane::JsonSchema::BattleCancelRequest request, UpdateRequest updateRequest, Callback callback);
};

class BattleNpcGet {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleNpcGetResponse*)>;
    BattleNpcGet() = delete;
    static void Send(Zorvane::JsonSchema::BattleNpcGetRequest request, Callback callback);
};

// "500_6": the replay cannot be shared; the caller hears false and no dialog opens.
struct ReplayShareCodes {
    static constexpr const char* Refused = "500_6";
};

class BattleReplayLocalShare {
public:
    using Callback = std::function<void(bool)>;
    BattleReplayLocalShare() = delete;
    static void Send(std::int32_t playerBattleId, std::string shareMessage, Callback callback);
};

class BattleReplayRecommendShare {
public:
    using Callback = std::function<void(bool)>;
    BattleReplayRecommendShare() = delete;
    static void Send(std::int32_t battleReplayId, std::string shareMessage, Callback callback);
};

class BattleReplayLocalView {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleReplayLocalViewResponse*)>;
    BattleReplayLocalView() = delete;
    static void Send(std::int32_t chatItemId, Callback callback);
};

class BattleReplayRecommendView {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::BattleReplayRecommendViewResponse*)>;
    BattleReplayRecommendView() = delete;
    static void Send(std::int32_t chatItemId, Callback callback);
};

}  // namespace Modules
