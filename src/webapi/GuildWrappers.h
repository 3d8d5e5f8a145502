#pragma once
// Guild wrappers: reading, creating and editing guilds, finding them, membership, the chat, card
// requests and donations, and the guild battle's partner handshake and chest. Three refusals of the
// server become dialogs; every other failure is the queue's retries and dialogs.
//
// Every callback runs exactly once (or the queue returns to the title first): while logged out, and
// when the request cannot be queued, at once with null or false. Callback records are valid during
// the call only. Donations carry no callback, so the queue merges a burst of them for one request.

#include "schema/GuildActivity.h"
#include "schema/GuildCardPresent.h"
#include "schema/GuildOrganisation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Modules {

// Refusals the guild wrappers turn into answers, and the dialogs some of them show.
struct GuildRefusals {
    static constexpr const char* Rejected = "403_1";          // joining and join requests
    static constexpr const char* AlreadyRequested = "400_3";  // join requests
    static constexpr const char* ApproveFailed = "500_5";     // approving a join request
    static constexpr const char* NothingToReceive = "400_6";  // receiving donations
    static constexpr const char* RejectedDialog = "GuildRejectRequestAgain";
    static constexpr const char* AlreadyRequestedDialog = "GuildRequestedMoreThanOnce";
    static constexpr const char* ApproveFailedDialog = "GuildApplication";
};

class GuildInfoGet {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildInfoGetResponse*)>;
    GuildInfoGet() = delete;
    static void Send(std::int32_t guildId, bool requiredTimeline, bool inputMask, Callback callback);
};

class GuildInfoSet {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildInfoSetResponse*)>;
    GuildInfoSet() = delete;
    static void Send(Zorvane::JsonSchema::GuildInfoSetRequestGuild guild, Callback callback);
};

class GuildCreate {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildCreateResponse*)>;
    GuildCreate() = delete;
    static void Send(Zorvane::JsonSchema::GuildCreateRequestGuild guild, Callback callback);
};

class GuildSearch {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildSearchResponse*)>;
    GuildSearch() = delete;
    // A keyword or activity time type of none is left out of the request.
    static void Send(std::optional<std::string> keyword, bool isOnlyCanJoin, std::int32_t minJoinersCount,
                     std::int32_t maxJoinersCount, std::int32_t minGuildRatingPoint,
                     std::optional<std::int32_t> activityTimeType, Callback callback);
};

class GuildRecommendGet {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildRecommendGetResponse*)>;
    GuildRecommendGet() = delete;
    static void Send(Callback callback);
};

class GuildMemberJoin {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberJoinResponse*)>;
    GuildMemberJoin() = delete;
    // "403_1": the dialog opens, then the callback hears null.
    static void Send(std::int32_t guildId, Callback callback);
};

class GuildMemberJoinRequest {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberJoinRequestResponse*)>;
    GuildMemberJoinRequest() = delete;
    // "400_3" and "403_1": the callback hears null, then the code's dialog opens.
    static void Send(std::int32_t guildId, std::string message, Callback callback);
};

class GuildMemberJoinApprove {
public:
    // True when the applicant was taken in.
    using Callback = std::function<void(bool)>;
    GuildMemberJoinApprove() = delete;
    // "500_5": the dialog opens, then the callback hears false.
    static void Send(std::int32_t guildJoinRequestId, Callback callback);
};

class GuildMemberJoinDeny {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberJoinDenyResponse*)>;
    GuildMemberJoinDeny() = delete;
    static void Send(std::int32_t guildJoinRequestId, Callback callback);
};

class GuildMemberInvite {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberInviteResponse*)>;
    GuildMemberInvite() = delete;
    static void Send(std::int32_t playerId, Callback callback);
};

class GuildMemberInviteRefuse {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberInviteRefuseResponse*)>;
    GuildMemberInviteRefuse() = delete;
    static void Send(Callback callback);
};

class GuildMemberKick {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberKickResponse*)>;
    GuildMemberKick() = delete;
    static void Send(std::int32_t playerId, Callback callback);
};

class GuildMemberLeave {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberLeaveResponse*)>;
    GuildMemberLeave() = delete;
    static void Send(std::int32_t guildId, Callback callback);
};

class GuildMemberPositionChange {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildMemberPositionChangeResponse*)>;
    GuildMemberPositionChange() = delete;
    static void Send(std::int32_t playerId, std::int32_t position, Callback callback);
};

class GuildChatSay {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildChatSayResponse*)>;
    // The loading animation of the input lock starts this long after the request is queued.
    static constexpr float AnimationDelay = 2.0f;
    GuildChatSay() = delete;
    static void Send(std::string message, Callback callback);
};

class GuildCardRequest {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildCardRequestResponse*)>;
    GuildCardRequest() = delete;
    static void Send(std::int32_t cardId, Callback callback);
};

class GuildCardPresent {
public:
    GuildCardPresent() = delete;
    // Waits 5 s in the queue; a donation to the same timeline item still waiting at the tail is absorbed
    // with its count added.
    static void Send(std::int32_t chatItemId, std::int32_t count);
};

class GuildCardPresentReceive {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildCardPresentReceiveResponse*)>;
    GuildCardPresentReceive() = delete;
    // "400_6": the callback hears null.
    static void Send(std::int32_t chatItemId, Callback callback);
};

class GuildBattlePartnerRequest {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildBattlePartnerRequestResponse*)>;
    GuildBattlePartnerRequest() = delete;
    static void Send(Callback callback);
};

class GuildBattlePartnerCancel {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildBattlePartnerCancelResponse*)>;
    GuildBattlePartnerCancel() = delete;
    static void Send(Callback callback);
};

class GuildBattleChestOpen {
public:
    using Callback = std::function<void(const Zorvane::JsonSchema::GuildBattleChestOpenResponse*)>;
    static constexpr float AnimationDelay = 2.0f;
    GuildBattleChestOpen() = delete;
    // achievedDatetime as the chest slot's record gives it.
    static void Send(std::string achievedDatetime, Callback callback);
};

}  // namespace Modules
