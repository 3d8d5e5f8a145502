#pragma once
// The battle-point display's side of a tower's fall. It shows nothing yet: the screen holds one
// so that the tower views have somewhere to report to.

namespace Modules::BattleView {

class UnitBehaviourBase;

class BattlePointHUD {
public:
    virtual ~BattlePointHUD() = default;
    virtual void OnTowerDied(bool /*isEnemy*/, UnitBehaviourBase& /*view*/, bool /*isBonus*/) {}
};

}  // namespace Modules::BattleView
