#pragma once
// What one battle gave the local player, as the battle screen hands it to the screen it returns to
// (home or guild). Not the master-data row of rewards by league, which shares the name.

#include <cstdint>
#include <optional>

namespace Modules::BattleView {

struct BattleReward {
    std::int32_t BattlePoint = 0;   // battle points gained (guild battle points in guild battles)
    std::int32_t RatingPoint = 0;   // the change of rating, signed
    std::int32_t ChestId = 0;       // chest won, or the chest of the tutorial slot
    bool IsVideoChest = false;      // the chest's slot may be opened by a rewarded video
    std::optional<std::int32_t> ChestSlotNo;  // slot the chest went to; none when it went nowhere
    std::int32_t Gold = 0;
    std::int32_t BonusGold = 0;
};

}  // namespace Modules::BattleView
