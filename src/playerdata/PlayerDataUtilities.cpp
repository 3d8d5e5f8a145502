/*
 * Adds up a player's paid and free currency buckets into one total, for gold and for gems.
 */
#include "playerdata/PlayerDataUtilities.h"

#include <algorithm>
#include <limits>

namespace Modules::PlayerDataDefs {

namespace {

// The addends arrive as 64-bit values, so the sum cannot wrap before it is clamped: two buckets of
// 2,000,000,000 make 4,000,000,000 and come back as 2,147,483,647.
std::int32_t Sum(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d, std::int64_t e) {
    const std::int64_t total = a + b + c + d + e;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t PlayerDataUtilities::GetTotalGold(const Zorvane::JsonSchema::Player& p) {
    return Sum(p.PaidGoldAndroidJp, p.PaidGoldIosJp, p.PaidGoldAndroidOther, p.PaidGoldIosOther, p.FreeGold);
}

std::int32_t PlayerDataUtilities::GetTotalGem(const Zorvane::JsonSchema::Player& p) {
    return Sum(p.PaidGemAndroidJp, p.PaidGemIosJp, p.PaidGemAndroidOther, p.PaidGemIosOther, p.FreeGem);
}

}  // namespace Modules::PlayerDataDefs
