/*
 * Defines one record for each kind of timeline item and maps it to JSON. The kinds stay apart by
 * type, and GuildInfoGetResponse holds one list for each, so showing a single timeline means
 * merging those lists. The card request record serves twice: as a timeline item and inside the
 * collection result, where it sits beside the player's card and the donations. Ids from these
 * records go back to the server in later requests, for example to collect cards or to approve a
 * join request.
 */
#pragma once
// The items of a guild timeline (messages, announcements, shared replays, card, join and battle
// requests, battle chest slots) and the result of collecting donated cards. A shared replay item holds
// the whole battle record as JSON text in one string.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/PlayerCard.h"

namespace Zorvane::JsonSchema {

// Kind of an open guild battle request.
enum class GuildBattleType : int32_t { Undefined = 0, Single = 1, Tag = 2, FreeSingle = 3, FreeTag = 4 };
// Stands after the enum and before the record that has a member of this type. The enumerators have
// written-out numbers, so a new kind can be added without shifting the others; Tag stays 2.
ZV_JSON_ENUM_NAME(GuildBattleType)

struct CommonGuildChatItemMessagesDefinitionsGuildChatItemMessage {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    // The author's name and position are stored in the message itself, so it can be shown without
    // a look into the member list.
    std::string PlayerName;
    int32_t Position = 0;
    std::string Message;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildChatItemMessagesDefinitionsGuildChatItemMessage,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(Position, "position"),
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildChatItemAnnouncesDefinitionsGuildChatItemAnnounce {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    // This and the two members below can be missing one by one, so test each before use.
    std::optional<int32_t> OperatePlayerId;
    std::optional<std::string> OperatePlayerName;
    std::optional<int32_t> Position;
    // A plain number and not an enum, so a kind the client does not know still fits; code that
    // turns it into text needs a case for unknown values.
    int32_t AnnounceType = 0;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildChatItemAnnouncesDefinitionsGuildChatItemAnnounce,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_OPTIONAL(OperatePlayerId, "operate_player_id"),
        ZV_JSON_OPTIONAL(OperatePlayerName, "operate_player_name"),
        ZV_JSON_OPTIONAL(Position, "position"),
        ZV_JSON_FIELD(AnnounceType, "announce_type"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildChatItemReplayLocalsDefinitionsGuildChatItemReplayLocal {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    std::string ShareMessage;
    // Shard number and battle id are both carried here, while the recommended replay below has a
    // single BattleReplayId, so the ids of the two records are not interchangeable.
    int32_t PlayerBattleShardNo = 0;
    int32_t PlayerBattleId = 0;
    int32_t ViewsCount = 0;
    // Reading the item leaves this as one string, so a second JSON read is needed to get the
    // battle, and a malformed log shows up at that step.
    std::string BattleLog;  // a battle record as JSON text
    std::string Created;

    ZV_JSON_RECORD(CommonGuildChatItemReplayLocalsDefinitionsGuildChatItemReplayLocal,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(ShareMessage, "share_message"),
        ZV_JSON_FIELD(PlayerBattleShardNo, "player_battle_shard_no"),
        ZV_JSON_FIELD(PlayerBattleId, "player_battle_id"),
        ZV_JSON_FIELD(ViewsCount, "views_count"),
        ZV_JSON_FIELD(BattleLog, "battle_log"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildChatItemReplayRecommendsDefinitionsGuildChatItemReplayRecommend {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    std::string ShareMessage;
    int32_t BattleReplayId = 0;
    int32_t ViewsCount = 0;
    std::string BattleLog;  // a battle record as JSON text
    std::string Created;

    ZV_JSON_RECORD(CommonGuildChatItemReplayRecommendsDefinitionsGuildChatItemReplayRecommend,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(ShareMessage, "share_message"),
        ZV_JSON_FIELD(BattleReplayId, "battle_replay_id"),
        ZV_JSON_FIELD(ViewsCount, "views_count"),
        ZV_JSON_FIELD(BattleLog, "battle_log"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildCardRequestsDefinitionsGuildCardRequest {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    // Starts at 0, while GuildCardRequestRequest::CardId starts at -1, so a test for -1 does not
    // find an unset card here.
    int32_t CardId = 0;
    // The three counters are stored as given, and the struct does not check that they fit
    // together. With 4 current and 10 at most, 6 are still open, but a caller that subtracts
    // should allow for a result below 0.
    int32_t CurrentPresentCount = 0;
    int32_t MaxPresentCount = 0;
    int32_t ReceivedPresentCount = 0;
    // Can be missing, unlike Modified and Created, so test it before reading.
    std::optional<std::string> LastReceivedDatetime;
    std::string Modified;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildCardRequestsDefinitionsGuildCardRequest,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(CurrentPresentCount, "current_present_count"),
        ZV_JSON_FIELD(MaxPresentCount, "max_present_count"),
        ZV_JSON_FIELD(ReceivedPresentCount, "received_present_count"),
        ZV_JSON_OPTIONAL(LastReceivedDatetime, "last_received_datetime"),
        ZV_JSON_FIELD(Modified, "modified"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildJoinRequestsDefinitionsGuildJoinRequest {
    // The approve and deny requests send this id back as GuildJoinRequestId.
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    std::string Message;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildJoinRequestsDefinitionsGuildJoinRequest,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_FIELD(Created, "created"))
};

// Carries no GuildId, unlike the message, card request and join request records, so shared code
// for items cannot count on that member.
struct CommonGuildBattleRequestsDefinitionsGuildBattleRequest {
    int32_t Id = 0;
    int32_t PlayerId = 0;
    std::string PlayerName;
    GuildBattleType BattleType = GuildBattleType::Undefined;
    // Can be missing, so code that uses the token must check for it first.
    std::optional<std::string> MatchMakeToken;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildBattleRequestsDefinitionsGuildBattleRequest,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PlayerName, "player_name"),
        ZV_JSON_FIELD(BattleType, "battle_type"),
        ZV_JSON_OPTIONAL(MatchMakeToken, "match_make_token"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot {
    int32_t Id = 0;
    // Also serves as the key of the chest: GuildBattleChestOpenRequest sends this text back, so
    // keep it exactly as received.
    std::string AchievedDatetime;

    ZV_JSON_RECORD(CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(AchievedDatetime, "achieved_datetime"))
};

struct CommonGuildCardPresentsDefinitionsGuildCardPresent {
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    // The donor. PlayerId above is a different role, so do not credit the donation to it.
    int32_t PresenterPlayerId = 0;
    std::string PresenterPlayerName;
    int32_t Count = 0;
    std::string Created;

    ZV_JSON_RECORD(CommonGuildCardPresentsDefinitionsGuildCardPresent,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(PresenterPlayerId, "presenter_player_id"),
        ZV_JSON_FIELD(PresenterPlayerName, "presenter_player_name"),
        ZV_JSON_FIELD(Count, "count"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGuildCardPresentsDefinitionsCardPresentResult {
    CommonGuildCardRequestsDefinitionsGuildCardRequest GuildCardRequest;
    JsonSchema::PlayerCard PlayerCard;
    // Each entry has its own Count, so the number of donated cards is the sum of the counts and
    // not the size of the list: two entries with counts 3 and 1 make 4 cards.
    std::vector<CommonGuildCardPresentsDefinitionsGuildCardPresent> CardPresents;

    ZV_JSON_RECORD(CommonGuildCardPresentsDefinitionsCardPresentResult,
        ZV_JSON_FIELD(GuildCardRequest, "guild_card_request"),
        ZV_JSON_FIELD(PlayerCard, "player_card"),
        ZV_JSON_FIELD(CardPresents, "card_presents"))
};

}  // namespace Zorvane::JsonSchema
