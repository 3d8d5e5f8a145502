/*
 * Packs the arguments of each guild action into its request record and queues it, with the answer
 * going to the caller's callback. Plain actions leave the logon test and the null answer to
 * SendForResponse. Joining, requesting to join and approving handle certain refusals themselves:
 * they put the reason codes on the ignore list, recognise them in the completion handler and open
 * a dialog. Donating cards is the one action that reports nothing back.
 */
#include "webapi/GuildWrappers.h"

#include "webapi/WrapperSend.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

namespace {

// Shorthand for the default locked options; Ignoring can be chained onto the result to let chosen
// reason codes through.
QueueOptions Locked() { return QueueOptions::Locked(); }

}  // namespace

// The caller chooses the input mask here, while the plain Locked() calls below keep the default.
void GuildInfoGet::Send(std::int32_t guildId, bool requiredTimeline, bool inputMask, Callback callback) {
    JS::GuildInfoGetRequest request;
    request.GuildId = guildId;
    request.RequiredTimeline = requiredTimeline;
    SendForResponse<GuildInfoGetAPI>("GuildInfoGet", std::move(request), std::move(callback),
                                     QueueOptions::Locked(inputMask));
}

void GuildInfoSet::Send(JS::GuildInfoSetRequestGuild guild, Callback callback) {
    JS::GuildInfoSetRequest request;
    request.Guild = std::move(guild);
    SendForResponse<GuildInfoSetAPI>("GuildInfoSet", std::move(request), std::move(callback), Locked());
}

void GuildCreate::Send(JS::GuildCreateRequestGuild guild, Callback callback) {
    JS::GuildCreateRequest request;
    request.Guild = std::move(guild);
    SendForResponse<GuildCreateAPI>("GuildCreate", std::move(request), std::move(callback), Locked());
}

// An empty keyword or activity type is passed on as an empty optional, not as "" or 0. The joiner
// and rating bounds go into the request as given, without being ordered or clamped here.
void GuildSearch::Send(std::optional<std::string> keyword, bool isOnlyCanJoin, std::int32_t minJoinersCount,
                       std::int32_t maxJoinersCount, std::int32_t minGuildRatingPoint,
                       std::optional<std::int32_t> activityTimeType, Callback callback) {
    JS::GuildSearchRequest request;
    request.Keyword = std::move(keyword);
    request.IsOnlyCanJoin = isOnlyCanJoin;
    request.MinJoinersCount = minJoinersCount;
    request.MaxJoinersCount = maxJoinersCount;
    request.MinGuildRatingPoint = minGuildRatingPoint;
    request.ActivityTimeType = activityTimeType;
    SendForResponse<GuildSearchAPI>("GuildSearch", std::move(request), std::move(callback), Locked());
}

// There is nothing to ask for beyond the operation itself, so a default-constructed request is
// sent.
void GuildRecommendGet::Send(Callback callback) {
    SendForResponse<GuildRecommendGetAPI>("GuildRecommendGet", JS::GuildRecommendGetRequest{}, std::move(callback),
                                          Locked());
}

// The caller gets the response, or null for every failure it hears of. Only the Rejected refusal
// also opens a dialog, so the caller need not explain that one to the player.
void GuildMemberJoin::Send(std::int32_t guildId, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    // The JS qualifier matters: Modules has a wrapper class of the same name,
    // GuildMemberJoinRequest, which sends a request to join rather than joining.
    JS::GuildMemberJoinRequest request;
    request.GuildId = guildId;
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::GuildMemberJoinResponse* data,
                                 const std::optional<std::string>& reason) {
        // A null answer alone does not prove a refusal, so the reason is checked too; with any
        // other reason no dialog is opened here.
        if (data == nullptr && IsReason(reason, GuildRefusals::Rejected)) {
            OpenClosingDialog(GuildRefusals::RejectedDialog);
        }
        // Runs after the dialog has been opened, so whatever the callback opens or closes comes
        // later than it.
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    // The ignore list and the IsReason test above belong together: a code tested there but not
    // listed here would be left to the queue's common error handling.
    SendChecked<GuildMemberJoinAPI>("GuildMemberJoin", std::move(request), nullptr, std::move(onFinished),
                                    Locked().Ignoring({GuildRefusals::Rejected}), [&] {
                                        if (callback) callback(nullptr);
                                    });
}

// Asks to be let into a guild, with a message, and can be refused for two known reasons, each with
// its own dialog. The callback gets null in both cases and is not told which it was.
void GuildMemberJoinRequest::Send(std::int32_t guildId, std::string message, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    // The doubled "Request" is right: the first belongs to the operation's name and the second
    // marks the record. JS::GuildMemberJoinRequest is the record of a direct join.
    JS::GuildMemberJoinRequestRequest request;
    request.GuildId = guildId;
    request.Message = std::move(message);
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::GuildMemberJoinRequestResponse* data,
                                 const std::optional<std::string>& reason) {
        if (callback) callback(data);
        // On success there is no reason to look at, so the handler is done.
        if (data != nullptr) return ResponseBehaviour::Success;
        // Unlike a refused join, the caller hears first and the refusal shows after.
        if (IsReason(reason, GuildRefusals::AlreadyRequested)) {
            OpenClosingDialog(GuildRefusals::AlreadyRequestedDialog);
        } else if (IsReason(reason, GuildRefusals::Rejected)) {
            OpenClosingDialog(GuildRefusals::RejectedDialog);
        }
        return ResponseBehaviour::Success;
    };
    // Both codes tested in the handler have to be listed here, or the refusal would not arrive
    // there.
    SendChecked<GuildMemberJoinRequestAPI>(
        "GuildMemberJoinRequest", std::move(request), nullptr, std::move(onFinished),
        Locked().Ignoring({GuildRefusals::AlreadyRequested, GuildRefusals::Rejected}), [&] {
            if (callback) callback(nullptr);
        });
}

// Takes the id of the join request, not of the player who made it. The caller learns only whether
// the approval went through, since the response record is reduced to a bool.
void GuildMemberJoinApprove::Send(std::int32_t guildJoinRequestId, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(false);
        return;
    }
    JS::GuildMemberJoinApproveRequest request;
    request.GuildJoinRequestId = guildJoinRequestId;
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::GuildMemberJoinApproveResponse* data,
                                 const std::optional<std::string>& reason) {
        // Only the ApproveFailed reason opens the dialog, and it does so before the callback hears
        // false.
        if (data == nullptr && IsReason(reason, GuildRefusals::ApproveFailed)) {
            OpenClosingDialog(GuildRefusals::ApproveFailedDialog);
        }
        if (callback) callback(data != nullptr);
        return ResponseBehaviour::Success;
    };
    // If the request is not queued, the callback hears false with no dialog from here, as when
    // logged out.
    SendChecked<GuildMemberJoinApproveAPI>("GuildMemberJoinApprove", std::move(request), nullptr, std::move(onFinished),
                                           Locked().Ignoring({GuildRefusals::ApproveFailed}), [&] {
                                               if (callback) callback(false);
                                           });
}

// Uses the same join request id as the approval, but has no refusal of its own to handle, so the
// shared path is enough.
void GuildMemberJoinDeny::Send(std::int32_t guildJoinRequestId, Callback callback) {
    JS::GuildMemberJoinDenyRequest request;
    request.GuildJoinRequestId = guildJoinRequestId;
    SendForResponse<GuildMemberJoinDenyAPI>("GuildMemberJoinDeny", std::move(request), std::move(callback), Locked());
}

void GuildMemberInvite::Send(std::int32_t playerId, Callback callback) {
    JS::GuildMemberInviteRequest request;
    request.PlayerId = playerId;
    SendForResponse<GuildMemberInviteAPI>("GuildMemberInvite", std::move(request), std::move(callback), Locked());
}

// Carries no id at all: neither a guild nor an inviting player is named in the request.
void GuildMemberInviteRefuse::Send(Callback callback) {
    SendForResponse<GuildMemberInviteRefuseAPI>("GuildMemberInviteRefuse", JS::GuildMemberInviteRefuseRequest{},
                                                std::move(callback), Locked());
}

void GuildMemberKick::Send(std::int32_t playerId, Callback callback) {
    JS::GuildMemberKickRequest request;
    request.PlayerId = playerId;
    SendForResponse<GuildMemberKickAPI>("GuildMemberKick", std::move(request), std::move(callback), Locked());
}

void GuildMemberLeave::Send(std::int32_t guildId, Callback callback) {
    JS::GuildMemberLeaveRequest request;
    request.GuildId = guildId;
    SendForResponse<GuildMemberLeaveAPI>("GuildMemberLeave", std::move(request), std::move(callback), Locked());
}

// The position is passed as a plain number and not checked against a range here.
void GuildMemberPositionChange::Send(std::int32_t playerId, std::int32_t position, Callback callback) {
    JS::GuildMemberPositionChangeRequest request;
    request.PlayerId = playerId;
    request.Position = position;
    SendForResponse<GuildMemberPositionChangeAPI>("GuildMemberPositionChange", std::move(request), std::move(callback),
                                                  Locked());
}

// The message goes into the field named Body. Unlike the plain Locked() calls, this one names the
// input mask and an animation delay explicitly.
void GuildChatSay::Send(std::string message, Callback callback) {
    JS::GuildChatSayRequest request;
    request.Body = std::move(message);
    SendForResponse<GuildChatSayAPI>("GuildChatSay", std::move(request), std::move(callback),
                                     QueueOptions::Locked(true, AnimationDelay));
}

// As with the join request, the record's name repeats "Request" because the operation's own name
// already ends in it.
void GuildCardRequest::Send(std::int32_t cardId, Callback callback) {
    JS::GuildCardRequestRequest request;
    request.CardId = cardId;
    SendForResponse<GuildCardRequestAPI>("GuildCardRequest", std::move(request), std::move(callback), Locked());
}

// The donation is tied to the chat item that asked for the cards, so no player or card id is
// passed. With no callback, the caller cannot learn whether it succeeded.
void GuildCardPresent::Send(std::int32_t chatItemId, std::int32_t count) {
    JS::GuildCardPresentRequest request;
    request.ChatItemId = chatItemId;
    request.Count = count;
    // No callback of its own, so the next donation may absorb this one while it waits.
    SendAndForget<GuildCardPresentAPI>("GuildCardPresent", std::move(request));
}

// Of the wrappers here that take a callback, this is the one sent with unlocked options. Ignoring
// NothingToReceive keeps an already emptied gift from going through the queue's error handling.
void GuildCardPresentReceive::Send(std::int32_t chatItemId, Callback callback) {
    JS::GuildCardPresentReceiveRequest request;
    request.ChatItemId = chatItemId;
    // "400_6" reaches the callback as null, like every other failure the caller hears of.
    SendForResponse<GuildCardPresentReceiveAPI>("GuildCardPresentReceive", std::move(request), std::move(callback),
                                                QueueOptions::Unlocked().Ignoring({GuildRefusals::NothingToReceive}));
}

// The request and its cancellation below both go out without fields, so there is no id for the
// caller to keep between them.
void GuildBattlePartnerRequest::Send(Callback callback) {
    SendForResponse<GuildBattlePartnerRequestAPI>("GuildBattlePartnerRequest", JS::GuildBattlePartnerRequestRequest{},
                                                  std::move(callback), Locked());
}

void GuildBattlePartnerCancel::Send(Callback callback) {
    SendForResponse<GuildBattlePartnerCancelAPI>("GuildBattlePartnerCancel", JS::GuildBattlePartnerCancelRequest{},
                                                 std::move(callback), Locked());
}

// The time is sent as the text the caller supplies, without parsing or reformatting, so it must
// already be in the form the request expects.
void GuildBattleChestOpen::Send(std::string achievedDatetime, Callback callback) {
    JS::GuildBattleChestOpenRequest request;
    request.AchievedDatetime = std::move(achievedDatetime);
    SendForResponse<GuildBattleChestOpenAPI>("GuildBattleChestOpen", std::move(request), std::move(callback),
                                             QueueOptions::Locked(true, AnimationDelay));
}

}  // namespace Modules
