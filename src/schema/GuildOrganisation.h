/*
 * Gives each guild organisation endpoint a request struct and a response struct for the JSON
 * mapper. Ids tie the calls together: a guild's Id goes into the info, join and leave requests, a
 * member's PlayerId into the kick and position requests, and a join request's id into approve or
 * deny. Creating or joining returns the GlobalGuild directly, while the bare answers bring no new
 * guild state, so a caller that needs it has to ask again, for example with GuildInfoGetRequest.
 * Response metas hold a value from construction, so has_value() does not show that a reply
 * arrived.
 */
#pragma once
// Records of the endpoints that create, describe, find and change guilds and their membership. Nine
// answers carry the envelope alone; the guild info answer carries the timeline only when asked for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/CommonResponseDefinitionsChatEngine.h"
#include "schema/GlobalGuild.h"
#include "schema/GuildTimeline.h"
#include "schema/Player.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

// Settings of a new guild, from the creation dialog.
struct GuildCreateRequestGuild {
    std::string Name;
    int32_t Icon = 0;
    std::string Description;
    int32_t AcceptType = 0;
    // Given at creation; GuildInfoSetRequestGuild has no such member, so the settings request
    // cannot change it later.
    std::string Locale;
    int32_t ActivityTimeType = 0;
    int32_t RequiredPlayerRatingPoint = 0;

    ZV_JSON_RECORD(GuildCreateRequestGuild,
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Icon, "icon"),
        ZV_JSON_FIELD(Description, "description"),
        ZV_JSON_FIELD(AcceptType, "accept_type"),
        ZV_JSON_FIELD(Locale, "locale"),
        ZV_JSON_FIELD(ActivityTimeType, "activity_time_type"),
        ZV_JSON_FIELD(RequiredPlayerRatingPoint, "required_player_rating_point"))
};

struct GuildCreateRequest {
    RequestMeta Meta;
    GuildCreateRequestGuild Guild;

    ZV_JSON_RECORD(GuildCreateRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Guild, "guild"))
};

struct GuildCreateResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::string Result;  // not read by the client
    // The guild and the player come back in one answer, so a caller can take over both at once.
    // The member list is not part of it and comes with GuildInfoGetResponse.
    GlobalGuild Guild;
    JsonSchema::Player Player;
    CommonResponseDefinitionsChatEngine ChatEngine;  // not read: the chat room follows the chat-engine sync section

    ZV_JSON_RECORD(GuildCreateResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Result, "result"),
        ZV_JSON_FIELD(Guild, "guild"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(ChatEngine, "chat_engine"))
};

struct GuildInfoGetRequest {
    RequestMeta Meta;
    int32_t GuildId = 0;
    // False by default, so a caller that wants the timeline in the answer must set it.
    bool RequiredTimeline = false;

    ZV_JSON_RECORD(GuildInfoGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(RequiredTimeline, "required_timeline"))
};

// The timeline by kind of item; each list is optional on its own.
struct GuildInfoGetResponseGuildTimeline {
    // Test each optional before use. A missing list says nothing about that kind of item, while a
    // present list without elements says there are none. For example, a timeline object with just
    // an empty "messages" array gives a Messages value of size 0 and leaves Announces without a
    // value.
    std::optional<std::vector<CommonGuildChatItemMessagesDefinitionsGuildChatItemMessage>> Messages;
    std::optional<std::vector<CommonGuildChatItemAnnouncesDefinitionsGuildChatItemAnnounce>> Announces;
    std::optional<std::vector<CommonGuildChatItemReplayLocalsDefinitionsGuildChatItemReplayLocal>> ReplayLocals;
    std::optional<std::vector<CommonGuildChatItemReplayRecommendsDefinitionsGuildChatItemReplayRecommend>> ReplayRecommends;
    std::optional<std::vector<CommonGuildCardRequestsDefinitionsGuildCardRequest>> CardRequests;
    std::optional<std::vector<CommonGuildJoinRequestsDefinitionsGuildJoinRequest>> JoinRequests;
    std::optional<std::vector<CommonGuildBattleRequestsDefinitionsGuildBattleRequest>> BattleRequests;
    // Slot records have no Created member, unlike the items in the lists above, so code that sorts
    // the timeline by Created has to treat this list apart.
    std::optional<std::vector<CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot>> ChestSlots;

    ZV_JSON_RECORD(GuildInfoGetResponseGuildTimeline,
        ZV_JSON_OPTIONAL(Messages, "messages"),
        ZV_JSON_OPTIONAL(Announces, "announces"),
        ZV_JSON_OPTIONAL(ReplayLocals, "replay_locals"),
        ZV_JSON_OPTIONAL(ReplayRecommends, "replay_recommends"),
        ZV_JSON_OPTIONAL(CardRequests, "card_requests"),
        ZV_JSON_OPTIONAL(JoinRequests, "join_requests"),
        ZV_JSON_OPTIONAL(BattleRequests, "battle_requests"),
        ZV_JSON_OPTIONAL(ChestSlots, "chest_slots"))
};

struct GuildInfoGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    GlobalGuild Guild;
    // A plain vector, so after reading, a list that was left out cannot be told from an empty one,
    // unlike the timeline lists.
    std::vector<CommonGlobalGuildMembersDefinitionsGlobalGuildMember> GuildMembers;
    bool IsKick = false;  // not read by the client
    // Reaching an item takes two tests: this optional first, then the one around the list inside
    // it.
    std::optional<GuildInfoGetResponseGuildTimeline> GuildTimeline;  // present when asked for

    ZV_JSON_RECORD(GuildInfoGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Guild, "guild"),
        ZV_JSON_FIELD(GuildMembers, "guild_members"),
        ZV_JSON_FIELD(IsKick, "is_kick"),
        ZV_JSON_OPTIONAL(GuildTimeline, "guild_timeline"))
};

// Settings of an existing guild, from the settings dialog.
struct GuildInfoSetRequestGuild {
    // Names the guild to change; the creation record has no id because the guild does not exist
    // yet.
    int32_t Id = 0;
    // The settings travel as a whole. None of them is optional, so fill the untouched ones with
    // the guild's current values; otherwise the defaults go out, such as an Icon of 0 or an empty
    // Description.
    std::string Name;
    int32_t Icon = 0;
    std::string Description;
    int32_t AcceptType = 0;
    int32_t ActivityTimeType = 0;
    int32_t RequiredPlayerRatingPoint = 0;

    ZV_JSON_RECORD(GuildInfoSetRequestGuild,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Icon, "icon"),
        ZV_JSON_FIELD(Description, "description"),
        ZV_JSON_FIELD(AcceptType, "accept_type"),
        ZV_JSON_FIELD(ActivityTimeType, "activity_time_type"),
        ZV_JSON_FIELD(RequiredPlayerRatingPoint, "required_player_rating_point"))
};

struct GuildInfoSetRequest {
    RequestMeta Meta;
    GuildInfoSetRequestGuild Guild;

    ZV_JSON_RECORD(GuildInfoSetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Guild, "guild"))
};

struct GuildInfoSetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildInfoSetResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildSearchRequest {
    RequestMeta Meta;
    std::optional<std::string> Keyword;  // left out when none
    bool IsOnlyCanJoin = false;
    // Range on the guild's JoinersCount. Both ends start at 0 and are plain fields, so the caller
    // has to set them; 10 and 30, for instance, ask for guilds with 10 to 30 members.
    int32_t MinJoinersCount = 0;
    int32_t MaxJoinersCount = 0;
    int32_t MinGuildRatingPoint = 0;
    // An empty optional, not 0, stands for any, so a 0 put in here is sent as a value to filter
    // by.
    std::optional<int32_t> ActivityTimeType;  // left out when any

    ZV_JSON_RECORD(GuildSearchRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(Keyword, "keyword"),
        ZV_JSON_FIELD(IsOnlyCanJoin, "is_only_can_join"),
        ZV_JSON_FIELD(MinJoinersCount, "min_joiners_count"),
        ZV_JSON_FIELD(MaxJoinersCount, "max_joiners_count"),
        ZV_JSON_FIELD(MinGuildRatingPoint, "min_guild_rating_point"),
        ZV_JSON_OPTIONAL(ActivityTimeType, "activity_time_type"))
};

struct GuildSearchResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // Guild records without their members; those need a GuildInfoGetRequest with the chosen
    // guild's Id.
    std::vector<GlobalGuild> GlobalGuilds;

    ZV_JSON_RECORD(GuildSearchResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GlobalGuilds, "global_guilds"))
};

struct GuildRecommendGetRequest {
    RequestMeta Meta;

    ZV_JSON_RECORD(GuildRecommendGetRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildRecommendGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // The same record type as GuildSearchResponse::GlobalGuilds but under a different JSON key, so
    // the two responses cannot stand in for each other.
    std::vector<GlobalGuild> Guilds;

    ZV_JSON_RECORD(GuildRecommendGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Guilds, "guilds"))
};

struct GuildMemberInviteRequest {
    RequestMeta Meta;
    int32_t PlayerId = 0;

    ZV_JSON_RECORD(GuildMemberInviteRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerId, "player_id"))
};

struct GuildMemberInviteResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberInviteResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberInviteRefuseRequest {
    // There is no member here for a guild or invitation id, so a caller cannot pick one invitation
    // out of several through this struct.
    RequestMeta Meta;

    ZV_JSON_RECORD(GuildMemberInviteRefuseRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberInviteRefuseResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberInviteRefuseResponse, ZV_JSON_FIELD(Meta, "meta"))
};

// Body for joining a guild, answered with that guild. Asking to be let in is a separate call, with
// GuildMemberJoinRequestRequest as its body.
struct GuildMemberJoinRequest {
    RequestMeta Meta;
    int32_t GuildId = 0;

    ZV_JSON_RECORD(GuildMemberJoinRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildId, "guild_id"))
};

struct GuildMemberJoinResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // Unlike GuildCreateResponse, this answer has no Player, so it brings no new player values.
    GlobalGuild Guild;
    CommonResponseDefinitionsChatEngine ChatEngine;  // not read: the chat room follows the chat-engine sync section

    ZV_JSON_RECORD(GuildMemberJoinResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Guild, "guild"),
        ZV_JSON_FIELD(ChatEngine, "chat_engine"))
};

// Body for asking to be let into a guild. The answer has no guild in it, unlike that of
// GuildMemberJoinRequest; the decision follows through the approve or deny request.
struct GuildMemberJoinRequestRequest {
    RequestMeta Meta;
    int32_t GuildId = 0;
    std::string Message;

    ZV_JSON_RECORD(GuildMemberJoinRequestRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(Message, "message"))
};

struct GuildMemberJoinRequestResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberJoinRequestResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberJoinApproveRequest {
    RequestMeta Meta;
    // The Id of a join request record from the timeline, not the PlayerId in the same record.
    int32_t GuildJoinRequestId = 0;

    ZV_JSON_RECORD(GuildMemberJoinApproveRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildJoinRequestId, "guild_join_request_id"))
};

struct GuildMemberJoinApproveResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberJoinApproveResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberJoinDenyRequest {
    RequestMeta Meta;
    // The same kind of id as in the approve request. The two bodies have the same JSON form, so
    // the endpoint alone decides the outcome.
    int32_t GuildJoinRequestId = 0;

    ZV_JSON_RECORD(GuildMemberJoinDenyRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildJoinRequestId, "guild_join_request_id"))
};

struct GuildMemberJoinDenyResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberJoinDenyResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberKickRequest {
    RequestMeta Meta;
    // The member's PlayerId, not the Id of the membership record.
    int32_t PlayerId = 0;

    ZV_JSON_RECORD(GuildMemberKickRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerId, "player_id"))
};

struct GuildMemberKickResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberKickResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberLeaveRequest {
    RequestMeta Meta;
    int32_t GuildId = 0;

    ZV_JSON_RECORD(GuildMemberLeaveRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GuildId, "guild_id"))
};

struct GuildMemberLeaveResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberLeaveResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildMemberPositionChangeRequest {
    RequestMeta Meta;
    int32_t PlayerId = 0;
    // Uses the same numbers as Position in the guild member record.
    int32_t Position = 0;

    ZV_JSON_RECORD(GuildMemberPositionChangeRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(Position, "position"))
};

struct GuildMemberPositionChangeResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildMemberPositionChangeResponse, ZV_JSON_FIELD(Meta, "meta"))
};

}  // namespace Zorvane::JsonSchema
