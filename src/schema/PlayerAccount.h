/*
 * Declares the JSON bodies that create a player, log one in by three routes, link a game-service
 * identity, issue a transfer code, and read or rename a profile. Creation and the logins answer
 * with an access token and a PlayerData snapshot, while later calls such as linking or renaming
 * use the ordinary RequestMeta. The external identity record is shared by the login through it and
 * by the call that links it, so a change to it affects both.
 */
#pragma once
// Requests and replies of player creation, the three logins, the game-service link, the transfer code
// and the player profile. Creation and the logins carry envelopes their sender fills.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/CommonResponseDefinitionsChatEngine.h"
#include "schema/GlobalGuild.h"
#include "schema/PlayerData.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

// The identity as Game Center proves it: an id with a signature, the signed data and the address
// of the public key to check it with. The members are strings because JSON has no binary type, so
// raw bytes need a text form before they are stored here.
struct CommonPlayerDefinitionsExternalAuthGameCenter {
    std::string OsId;
    std::string PublicKeyUrl;
    std::string Signature;
    std::string Data;

    ZV_JSON_RECORD(CommonPlayerDefinitionsExternalAuthGameCenter,
        ZV_JSON_FIELD(OsId, "os_id"),
        ZV_JSON_FIELD(PublicKeyUrl, "public_key_url"),
        ZV_JSON_FIELD(Signature, "signature"),
        ZV_JSON_FIELD(Data, "data"))
};

// Needs just an id and a token. It uses the same os_id key as the Game Center record; the
// enclosing object, game_center or google_play, tells the two apart.
struct CommonPlayerDefinitionsExternalAuthGooglePlay {
    std::string OsId;
    std::string AuthToken;

    ZV_JSON_RECORD(CommonPlayerDefinitionsExternalAuthGooglePlay,
        ZV_JSON_FIELD(OsId, "os_id"),
        ZV_JSON_FIELD(AuthToken, "auth_token"))
};

// Both identities always travel, the unused one with empty members.
struct CommonPlayerDefinitionsExternalAuth {
    // A value, not an optional, so the object exists without being filled. A sender that sets only
    // GooglePlay leaves four empty strings here.
    CommonPlayerDefinitionsExternalAuthGameCenter GameCenter;
    CommonPlayerDefinitionsExternalAuthGooglePlay GooglePlay;

    ZV_JSON_RECORD(CommonPlayerDefinitionsExternalAuth,
        ZV_JSON_FIELD(GameCenter, "game_center"),
        ZV_JSON_FIELD(GooglePlay, "google_play"))
};

struct PlayerCreateRequest {
    // The envelope type depends on the call: RequestMetaForCreate here, RequestMetaForLogin for
    // the plain login and RequestMetaForTransfer for the logins by identity or code.
    RequestMetaForCreate Meta;
    std::string Name;
    std::string Locale;
    int32_t TimeZone = 0;
    // Has three states: unset, false and true. Test for a value first, since an optional holding
    // false still converts to true in a condition.
    std::optional<bool> IsDebug;

    ZV_JSON_RECORD(PlayerCreateRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Locale, "locale"),
        ZV_JSON_FIELD(TimeZone, "time_zone"),
        ZV_JSON_OPTIONAL(IsDebug, "is_debug"))
};

// Delivers a token and a full snapshot like the login replies, but has no chat engine, guild or
// remaining reward count.
struct PlayerCreateResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::string AccessToken;
    JsonSchema::PlayerData PlayerData;
    int32_t ReviewStatus = 0;

    ZV_JSON_RECORD(PlayerCreateResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(AccessToken, "access_token"),
        ZV_JSON_FIELD(PlayerData, "player_data"),
        ZV_JSON_FIELD(ReviewStatus, "review_status"))
};

struct PlayerLoginRequest {
    RequestMetaForLogin Meta;
    std::string Locale;

    ZV_JSON_RECORD(PlayerLoginRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Locale, "locale"))
};

// The three login answers share one shape.
#define ZV_LOGIN_RESPONSE(Name)                                                               \
    struct Name {                                                                             \
        std::optional<ResponseMeta> Meta = ResponseMeta();                                    \
        std::string AccessToken;                                                              \
        std::optional<CommonResponseDefinitionsChatEngine> ChatEngine;                        \
        JsonSchema::PlayerData PlayerData;                                                    \
        std::optional<GlobalGuild> Guild;                                                     \
        int32_t TodayRemainingBattleRewardCount = 0;                                          \
        int32_t ReviewStatus = 0;                                                             \
        ZV_JSON_RECORD(Name,                                                                  \
            ZV_JSON_FIELD(Meta, "meta"),                                                      \
            ZV_JSON_FIELD(AccessToken, "access_token"),                                       \
            ZV_JSON_OPTIONAL(ChatEngine, "chat_engine"),                                      \
            ZV_JSON_FIELD(PlayerData, "player_data"),                                         \
            ZV_JSON_OPTIONAL(Guild, "guild"),                                                 \
            ZV_JSON_FIELD(TodayRemainingBattleRewardCount, "today_remaining_battle_reward_count"), \
            ZV_JSON_FIELD(ReviewStatus, "review_status"))                                     \
    };

// Each use expands to a complete struct with its own record list, giving three distinct types with
// equal members that do not convert into one another. The macro text already ends with a
// semicolon, so none follows here. A further login reply of this shape has to stand before the
// #undef. ChatEngine and Guild may be empty and need a test before use.
ZV_LOGIN_RESPONSE(PlayerLoginResponse)
ZV_LOGIN_RESPONSE(PlayerLoginByOsIdResponse)
ZV_LOGIN_RESPONSE(PlayerLoginByTransferCodeResponse)

#undef ZV_LOGIN_RESPONSE

struct PlayerLoginByOsIdRequest {
    RequestMetaForTransfer Meta;
    CommonPlayerDefinitionsExternalAuth ExternalAuth;

    ZV_JSON_RECORD(PlayerLoginByOsIdRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ExternalAuth, "external_auth"))
};

struct PlayerLoginByTransferCodeRequest {
    RequestMetaForTransfer Meta;
    // Text under the same key as the code in PlayerTransferCodeCreateResponse; as a string it
    // keeps leading zeros that a number would lose.
    std::string Code;

    ZV_JSON_RECORD(PlayerLoginByTransferCodeRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Code, "code"))
};

// Has the same payload as PlayerLoginByOsIdRequest but the ordinary RequestMeta.
struct PlayerOsIdSetRequest {
    RequestMeta Meta;
    CommonPlayerDefinitionsExternalAuth ExternalAuth;

    ZV_JSON_RECORD(PlayerOsIdSetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ExternalAuth, "external_auth"))
};

struct PlayerTransferCodeCreateResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::string Code;

    ZV_JSON_RECORD(PlayerTransferCodeCreateResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Code, "code"))
};

struct PlayerInfoGetRequest {
    RequestMeta Meta;
    int32_t PlayerId = 0;

    ZV_JSON_RECORD(PlayerInfoGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerId, "player_id"))
};

struct PlayerInfoGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    JsonSchema::PlayerData PlayerData;
    std::optional<GlobalGuild> Guild;
    // An optional around a vector separates "no list" from "an empty list", so check for a value
    // before looping. It is also separate from Guild; one being set does not prove the other is.
    std::optional<std::vector<CommonGlobalGuildMembersDefinitionsGlobalGuildMember>> GuildMembers;

    ZV_JSON_RECORD(PlayerInfoGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerData, "player_data"),
        ZV_JSON_OPTIONAL(Guild, "guild"),
        ZV_JSON_OPTIONAL(GuildMembers, "guild_members"))
};

struct PlayerNameSetRequest {
    RequestMeta Meta;
    std::string Name;

    ZV_JSON_RECORD(PlayerNameSetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Name, "name"))
};

}  // namespace Zorvane::JsonSchema
