/*
 * Holds the state of one player as a flat record: identity, currencies, league ratings, chest
 * times, guild ties and counters. It only stores and maps values, so totals and time differences
 * are worked out by its readers. PlayerData embeds it as the head of the snapshot that logins
 * return.
 */
#pragma once
// The player record with its currencies. Gold and gems each come in five buckets (paid per store
// and region, free); the total is their sum. Experience is cumulative.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct Player {
    int32_t Id = 0;
    std::string Name;
    // Signed minutes rather than hours, which leaves room for half-hour zones: 540 is UTC+9, 330
    // is UTC+5:30 and -300 is UTC-5.
    int32_t TimeZone = 0;  // minutes east of UTC
    int32_t Rank = 0;
    int32_t Experience = 0;
    // The initial 0 lies below the first valid number, so a default-built player points at no
    // deck.
    int32_t ActiveDeckNo = 0;  // 1-based
    // The gold total is these four plus FreeGold: 100, 0, 50, 0 and 300 make 450. No total is
    // stored, so a further bucket would have to be added wherever the sum is formed.
    int32_t PaidGoldAndroidJp = 0;
    int32_t PaidGoldIosJp = 0;
    int32_t PaidGoldAndroidOther = 0;
    int32_t PaidGoldIosOther = 0;
    int32_t FreeGold = 0;
    // Gems follow the same split as gold and are summed separately, with FreeGem as the fifth
    // part.
    int32_t PaidGemAndroidJp = 0;
    int32_t PaidGemIosJp = 0;
    int32_t PaidGemAndroidOther = 0;
    int32_t PaidGemIosOther = 0;
    int32_t FreeGem = 0;
    // An optional keeps "no league" apart from a league numbered 0.
    std::optional<int32_t> League;
    int32_t RatingPoint = 0;
    int32_t MaxRatingPoint = 0;
    int32_t MaxTopLeagueRatingPoint = 0;
    int32_t TotalTopLeagueRatingPoint = 0;
    int32_t BattlePoint = 0;
    int32_t TutorialChestId = 0;
    // The text carries no zone mark, so it must be parsed as UTC, not local time. With its fixed
    // width and largest unit first, two such texts compare in time order as plain strings, and the
    // empty default sorts before them.
    std::string BattleChestOpenDatetime;  // UTC "yyyy-MM-dd HH:mm:ss"
    std::string LastTimeOpenBonusChest;   // UTC "yyyy-MM-dd HH:mm:ss"
    int32_t StockBonusChest = 0;
    std::string LastTimeTopRatingPointResetDatetime;
    // Independent of InvitedGuildId: the record lets both, one or neither be set, so test each on
    // its own.
    std::optional<int32_t> GuildId;
    std::optional<int32_t> InvitedGuildId;
    std::string LastGuildCardRequestDatetime;
    std::string LastGuildCardPresentPointResetDatetime;
    int32_t GuildCardPresentPoint = 0;
    std::optional<int32_t> MaxRanking;
    std::optional<int32_t> LastSeasonRanking;
    int32_t WinCount = 0;
    int32_t DonateCount = 0;

    // The optional members are mapped with ZV_JSON_FIELD here too; this record has no
    // ZV_JSON_OPTIONAL entry.
    ZV_JSON_RECORD(Player,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(TimeZone, "time_zone"),
        ZV_JSON_FIELD(Rank, "rank"),
        ZV_JSON_FIELD(Experience, "experience"),
        ZV_JSON_FIELD(ActiveDeckNo, "active_deck_no"),
        ZV_JSON_FIELD(PaidGoldAndroidJp, "paid_gold_android_jp"),
        ZV_JSON_FIELD(PaidGoldIosJp, "paid_gold_ios_jp"),
        ZV_JSON_FIELD(PaidGoldAndroidOther, "paid_gold_android_other"),
        ZV_JSON_FIELD(PaidGoldIosOther, "paid_gold_ios_other"),
        ZV_JSON_FIELD(FreeGold, "free_gold"),
        ZV_JSON_FIELD(PaidGemAndroidJp, "paid_gem_android_jp"),
        ZV_JSON_FIELD(PaidGemIosJp, "paid_gem_ios_jp"),
        ZV_JSON_FIELD(PaidGemAndroidOther, "paid_gem_android_other"),
        ZV_JSON_FIELD(PaidGemIosOther, "paid_gem_ios_other"),
        ZV_JSON_FIELD(FreeGem, "free_gem"),
        ZV_JSON_FIELD(League, "league"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(MaxRatingPoint, "max_rating_point"),
        ZV_JSON_FIELD(MaxTopLeagueRatingPoint, "max_top_league_rating_point"),
        ZV_JSON_FIELD(TotalTopLeagueRatingPoint, "total_top_league_rating_point"),
        ZV_JSON_FIELD(BattlePoint, "battle_point"),
        ZV_JSON_FIELD(TutorialChestId, "tutorial_chest_id"),
        ZV_JSON_FIELD(BattleChestOpenDatetime, "battle_chest_open_datetime"),
        ZV_JSON_FIELD(LastTimeOpenBonusChest, "last_time_open_bonus_chest"),
        ZV_JSON_FIELD(StockBonusChest, "stock_bonus_chest"),
        ZV_JSON_FIELD(LastTimeTopRatingPointResetDatetime, "last_time_top_rating_point_reset_datetime"),
        ZV_JSON_FIELD(GuildId, "guild_id"),
        ZV_JSON_FIELD(InvitedGuildId, "invited_guild_id"),
        ZV_JSON_FIELD(LastGuildCardRequestDatetime, "last_guild_card_request_datetime"),
        ZV_JSON_FIELD(LastGuildCardPresentPointResetDatetime, "last_guild_card_present_point_reset_datetime"),
        ZV_JSON_FIELD(GuildCardPresentPoint, "guild_card_present_point"),
        ZV_JSON_FIELD(MaxRanking, "max_ranking"),
        ZV_JSON_FIELD(LastSeasonRanking, "last_season_ranking"),
        ZV_JSON_FIELD(WinCount, "win_count"),
        ZV_JSON_FIELD(DonateCount, "donate_count"))
};

}  // namespace Zorvane::JsonSchema
