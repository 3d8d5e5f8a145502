#pragma once
// One class of a league (league.bin): the rating from which it applies.

#include <cstdint>

namespace Zorvane::JsonSchema {

struct LeagueInfo {
    std::int32_t ClassNo = 0;
    std::int32_t League = 0;
    std::int32_t RatingPointQuantity = 0;

    bool operator==(const LeagueInfo&) const = default;
};

}  // namespace Zorvane::JsonSchema
