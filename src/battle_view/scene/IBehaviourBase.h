#pragma once
// What the battle screen, the view timers, the placement-timer widget and the follower widgets
// ask of a view, whether it shows a unit, a spell or an item.

#include "unit_models/ModelBattleLogic.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform::Engine {
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class IBehaviourBase : public UnitModels::IModelBattleLogic {
public:
    // The node at which the view is shown.
    virtual Platform::Engine::Transform* Node() = 0;
    virtual bool IsEnemy() const = 0;
    virtual void OnTimer(std::int32_t turn, std::int32_t value) = 0;
    virtual void OnTerminate(bool force) = 0;
    // "Shake" or "ShakeLow"; any other text does nothing.
    virtual void CameraShake(std::string_view shakeType) = 0;
};

class ICardBehaviour : public IBehaviourBase {
public:
    virtual const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const = 0;
    // The battle card, or none.
    virtual const BattleCore::CardDef* Card() const = 0;
};

// Read by the placement-timer widget.
class ITimerBehaviour {
public:
    virtual ~ITimerBehaviour() = default;
    // The node the widget follows; none without a unit object.
    virtual Platform::Engine::Transform* TimerPosition() = 0;
    // 0 to 1.
    virtual float TimerProgress() = 0;
    virtual bool IsEnemy() const = 0;
};

// What a unit view needs of the unit object that carries its model: its three nodes and the way
// back to its pool.
class IUnitViewObject : public UnitModels::IUnitObject {
public:
    // Moved by the movement driver.
    virtual Platform::Engine::Transform* RootTrns() = 0;
    // Gives the object back; the pool's hook ends the view (OnSaveToPool).
    virtual void SaveToPool() = 0;
};

// The hit-point and status widget that follows a unit view.
class IUnitFollowerDisplay {
public:
    virtual ~IUnitFollowerDisplay() = default;
    virtual void Damage() = 0;
    // Fast-forwards its animation to rest.
    virtual void AnimatorReset() = 0;
    virtual void SetExclamationIcon(bool enable) = 0;
    virtual void SaveToPool() = 0;
};

}  // namespace Modules::BattleView
