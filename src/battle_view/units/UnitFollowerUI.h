#pragma once
// The follower display of a plain unit or building: the base's gauge and icons, hung at the top of
// the unit's bounding box, and a "damaged" look (objects shown and hidden) while the unit has lost
// hit points but still lives. The look is switched only when it changes.

#include "battle_view/units/CardFollowerUIBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <vector>

namespace Modules::BattleView {

class UnitFollowerUI : public Platform::Engine::Cloneable<UnitFollowerUI, CardFollowerUIBase> {
public:
    // ---- Content: shown while damaged, and hidden while damaged; either may be empty.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> _damageShowGOs;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> _damageHideGOs;

    UnitFollowerUI() = default;
    UnitFollowerUI(const UnitFollowerUI& other)
        : Cloneable(other), _damageShowGOs(other._damageShowGOs), _damageHideGOs(other._damageHideGOs) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    Platform::Engine::Vector3 WorldPositionOffset() const override { return _cachedWorldPositionOffset; }
    void SetupBehaviour(UnitBehaviourBase* unitBehaviour) override;
    bool Damaged() const { return _damaged; }

protected:
    void OnUpdate() override;

private:
    Platform::Engine::Vector3 _cachedWorldPositionOffset;
    bool _damaged = false;
};

}  // namespace Modules::BattleView
