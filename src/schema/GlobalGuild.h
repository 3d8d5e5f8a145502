/*
 * Maps guild data and guild member data between JSON and plain structs. The two records link by
 * number: a member's GuildId names its guild, and neither struct holds the other, so a reply that
 * needs both, such as GuildInfoGetResponse, carries them side by side. A new member needs both a
 * declaration and a line in the ZV_JSON_RECORD list, since the list ties it to a JSON key.
 */
#pragma once
// A guild and one of its members, as the login, player-info and guild replies carry them.
#include <cstdint>
#include <string>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct GlobalGuild {
    int32_t Id = 0;
    int32_t ShardNo = 0;
    std::string Name;
    std::string Description;
    int32_t JoinersCount = 0;
    std::string Tag;
    std::string Locale;
    int32_t Icon = 0;
    int32_t AcceptType = 0;
    int32_t PlayerId = 0;
    int32_t ActivityTimeType = 0;
    int32_t GuildRatingPoint = 0;
    int32_t GuildBattlePoint = 0;
    // Times are kept as text and start as an empty string, so code that parses one must deal with
    // empty first.
    std::string BattleChestOpenDatetime;
    std::string BattleChestLastAchievedDatetime;
    // A threshold on a player's rating, not on GuildRatingPoint above, which belongs to the guild.
    int32_t RequiredPlayerRatingPoint = 0;
    int32_t WeeklyDonationCount = 0;
    int32_t TotalDonationCount = 0;
    std::string LastWeeklyCardPresentCountResetDatetime;
    std::string Created;

    ZV_JSON_RECORD(GlobalGuild,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(ShardNo, "shard_no"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Description, "description"),
        ZV_JSON_FIELD(JoinersCount, "joiners_count"),
        ZV_JSON_FIELD(Tag, "tag"),
        ZV_JSON_FIELD(Locale, "locale"),
        ZV_JSON_FIELD(Icon, "icon"),
        ZV_JSON_FIELD(AcceptType, "accept_type"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(ActivityTimeType, "activity_time_type"),
        ZV_JSON_FIELD(GuildRatingPoint, "guild_rating_point"),
        ZV_JSON_FIELD(GuildBattlePoint, "guild_battle_point"),
        ZV_JSON_FIELD(BattleChestOpenDatetime, "battle_chest_open_datetime"),
        ZV_JSON_FIELD(BattleChestLastAchievedDatetime, "battle_chest_last_achieved_datetime"),
        ZV_JSON_FIELD(RequiredPlayerRatingPoint, "required_player_rating_point"),
        ZV_JSON_FIELD(WeeklyDonationCount, "weekly_donation_count"),
        ZV_JSON_FIELD(TotalDonationCount, "total_donation_count"),
        ZV_JSON_FIELD(LastWeeklyCardPresentCountResetDatetime, "last_weekly_card_present_count_reset_datetime"),
        ZV_JSON_FIELD(Created, "created"))
};

struct CommonGlobalGuildMembersDefinitionsGlobalGuildMember {
    // Separate from PlayerId. Requests such as GuildMemberKickRequest take the PlayerId, so
    // passing this Id there would name the wrong player.
    int32_t Id = 0;
    int32_t GuildId = 0;
    int32_t PlayerId = 0;
    int32_t Position = 0;
    int32_t WeeklyCardPresentCount = 0;
    int32_t Rank = 0;
    int32_t RatingPoint = 0;
    std::string Name;
    std::string Created;

    ZV_JSON_RECORD(CommonGlobalGuildMembersDefinitionsGlobalGuildMember,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(Position, "position"),
        ZV_JSON_FIELD(WeeklyCardPresentCount, "weekly_card_present_count"),
        ZV_JSON_FIELD(Rank, "rank"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Created, "created"))
};

}  // namespace Zorvane::JsonSchema
