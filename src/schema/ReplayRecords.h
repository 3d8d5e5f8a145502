/*
 * Declares the JSON bodies for listing recommended replays, counting views and sharing replays.
 * The calls name their subject by different ids: a replay id, a player battle id or a chat item
 * id. All are plain int32_t, so the compiler cannot catch one passed for another. Sharing and
 * timeline viewing come in a local and a recommended form, each with its own request and reply
 * type.
 */
#pragma once
// Records of the shared-replay endpoints: the recommended list, view counts, and sharing an own battle
// or a recommended replay into the guild timeline. Four of the answers carry the envelope alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/BattleMatching.h"
#include "schema/CommonBattleReplayDefinitionsBattleReplay.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

struct RecommendBattleReplayGetRequest {
    RequestMeta Meta;
    // Unset differs from any enum value, just as an unset League differs from league 0. Both are
    // optional members mapped with ZV_JSON_FIELD. The namespace is needed because member and type
    // share a name.
    std::optional<JsonSchema::BattleType> BattleType;
    std::optional<int32_t> League;

    ZV_JSON_RECORD(RecommendBattleReplayGetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_FIELD(League, "league"))
};

struct RecommendBattleReplayGetResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::vector<CommonBattleReplayDefinitionsBattleReplay> Data;

    ZV_JSON_RECORD(RecommendBattleReplayGetResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Data, "data"))
};

struct BattleReplayViewRequest {
    RequestMeta Meta;
    // Names the replay directly, unlike the two timeline view requests below, which name a chat
    // item.
    int32_t BattleReplayId = 0;

    ZV_JSON_RECORD(BattleReplayViewRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleReplayId, "battle_replay_id"))
};

struct BattleReplayLocalShareRequest {
    RequestMeta Meta;
    // Identifies the player's own battle, where BattleReplayRecommendShareRequest takes a replay
    // id.
    int32_t PlayerBattleId = 0;
    std::string ShareMessage;

    ZV_JSON_RECORD(BattleReplayLocalShareRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerBattleId, "player_battle_id"),
        ZV_JSON_FIELD(ShareMessage, "share_message"))
};

// Holds no payload, so the envelope is all a caller can read the outcome from. The other
// envelope-only replies are separate types of the same shape.
struct BattleReplayLocalShareResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(BattleReplayLocalShareResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct BattleReplayRecommendShareRequest {
    RequestMeta Meta;
    int32_t BattleReplayId = 0;
    std::string ShareMessage;

    ZV_JSON_RECORD(BattleReplayRecommendShareRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BattleReplayId, "battle_replay_id"),
        ZV_JSON_FIELD(ShareMessage, "share_message"))
};

struct BattleReplayRecommendShareResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(BattleReplayRecommendShareResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct BattleReplayLocalViewRequest {
    RequestMeta Meta;
    // The id of the timeline entry, not of the replay shown in it.
    int32_t ChatItemId = 0;

    ZV_JSON_RECORD(BattleReplayLocalViewRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ChatItemId, "chat_item_id"))
};

struct BattleReplayLocalViewResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(BattleReplayLocalViewResponse, ZV_JSON_FIELD(Meta, "meta"))
};

// Equal in shape to BattleReplayLocalViewRequest; only the type tells whether a shared own battle
// or a recommended replay was viewed.
struct BattleReplayRecommendViewRequest {
    RequestMeta Meta;
    int32_t ChatItemId = 0;

    ZV_JSON_RECORD(BattleReplayRecommendViewRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ChatItemId, "chat_item_id"))
};

struct BattleReplayRecommendViewResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(BattleReplayRecommendViewResponse, ZV_JSON_FIELD(Meta, "meta"))
};

}  // namespace Zorvane::JsonSchema
