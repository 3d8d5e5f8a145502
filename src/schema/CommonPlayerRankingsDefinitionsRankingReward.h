/*
 * Maps the ranking reward JSON object to a plain struct whose numbers start at 0, except the rank,
 * which starts empty.
 */
#pragma once
// The player's ranking reward.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonPlayerRankingsDefinitionsRankingReward {
    // Empty means that no rank was given, which differs from a rank of 0, so check has_value()
    // before comparing it.
    std::optional<int32_t> Ranking;
    int32_t MaxTopLeagueRatingPoint = 0;
    int32_t TotalTopLeagueRatingPoint = 0;
    int32_t RewardGold = 0;
    int32_t RewardGem = 0;

    ZV_JSON_RECORD(CommonPlayerRankingsDefinitionsRankingReward,
        ZV_JSON_FIELD(Ranking, "ranking"),
        ZV_JSON_FIELD(MaxTopLeagueRatingPoint, "max_top_league_rating_point"),
        ZV_JSON_FIELD(TotalTopLeagueRatingPoint, "total_top_league_rating_point"),
        ZV_JSON_FIELD(RewardGold, "reward_gold"),
        ZV_JSON_FIELD(RewardGem, "reward_gem"))
};

}  // namespace Zorvane::JsonSchema
