/*
 * Works out ranks from cumulative experience and the rank list of the master data, which is looked
 * up anew on each call.
 */
#include "playerdata/PlayerRankUp.h"

#include <algorithm>
#include <limits>

#include "masterdata/MasterData.h"

namespace Modules::PlayerDataDefs {

namespace {

const MasterDataDefs::PlayerRankInfoList* Ranks() {
    const MasterData* master = MasterData::Instance();
    return master != nullptr ? master->PlayerRankInfoList().get() : nullptr;
}

}  // namespace

PlayerRankUpResponse PlayerRankUp::Do(const PlayerRankUpRequest& request) {
    // Added in 64 bits and clamped, so a huge gain stops at the 32-bit edge instead of wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(request.exp) + request.add_exp;
    const auto total = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    PlayerRankUpResponse response{request.level, total};
    const auto* ranks = Ranks();
    // Without a row for the current rank the level stays, but the response still carries the new
    // total.
    if (ranks == nullptr || ranks->GetByRank(request.level) == nullptr) return response;
    // With rank 2 at 100 and rank 3 at 250, level 1 with 90 plus 200 has 290 and reaches rank 3. A
    // missing row ends the climb, which makes the last listed rank the top.
    for (std::int64_t rank = static_cast<std::int64_t>(request.level) + 1;; ++rank) {
        const auto* row = ranks->GetByRank(rank);
        if (row == nullptr || total < row->ExperienceQuantity) break;
        response.level = static_cast<std::int32_t>(rank);
    }
    return response;
}

std::int32_t PlayerRankUp::GetNext(std::int32_t rank) {
    const auto* ranks = Ranks();
    if (ranks == nullptr) return 0;
    const auto* row = ranks->GetByRank(static_cast<std::int64_t>(rank) + 1);
    return row != nullptr ? row->ExperienceQuantity : 0;
}

}  // namespace Modules::PlayerDataDefs
