#pragma once
// The player rank-up rule the client applies before the server confirms. Experience is cumulative:
// a rank's ExperienceQuantity is the total at which it is reached, so one gain may pass several ranks.

#include <cstdint>

namespace Modules::PlayerDataDefs {

struct PlayerRankUpRequest {
    std::int32_t level = 0;
    std::int32_t exp = 0;
    std::int32_t add_exp = 0;
};

struct PlayerRankUpResponse {
    std::int32_t level = 0;
    std::int32_t exp = 0;
    friend bool operator==(const PlayerRankUpResponse&, const PlayerRankUpResponse&) = default;
};

class PlayerRankUp {
public:
    // The rank reached with the new total; the total is kept cumulative. Reads the current master data.
    static PlayerRankUpResponse Do(const PlayerRankUpRequest& request);
    // Experience total of rank + 1; 0 without master data, rank list or that row.
    static std::int32_t GetNext(std::int32_t rank);
};

}  // namespace Modules::PlayerDataDefs
