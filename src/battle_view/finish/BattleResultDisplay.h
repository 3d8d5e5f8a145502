#pragma once
// What the battle screen needs of its result display: filled with the reward (none for replays
// and battles that report nothing) when the result animation starts, then told of the
// animation's tower and meter events. The result screen implements it.

#include "battle_view/scene/BattleReward.h"

namespace Modules::BattleView {

class IBattleResultDisplay {
public:
    virtual ~IBattleResultDisplay() = default;
    // reward may be null.
    virtual void Setup(const BattleReward* reward) = 0;
    virtual void OnTowerBreakDown(int index) = 0;
    virtual void OnMeterMove() = 0;
};

}  // namespace Modules::BattleView
