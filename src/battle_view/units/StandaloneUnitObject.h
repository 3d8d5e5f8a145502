#pragma once
// A unit object made outside any pool: the root node the movement moves, the height node, and
// the unit's model as the body with its view and movement driver. Giving it back ends the view
// and destroys the whole object. Used where no pool holds the unit's model.

#include "battle_view/scene/IBehaviourBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <string_view>

namespace Platform::Engine {
class Engine;
class GameObject;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitBehaviourBase;

class StandaloneUnitObject : public Platform::Engine::Cloneable<StandaloneUnitObject>, public IUnitViewObject {
public:
    // The view of a new object under parent, set up to its instance level. The model comes from
    // the model loader; without one (or when it cannot load) the view sits on a bare body node.
    static UnitBehaviourBase& Create(Platform::Engine::Engine& engine, Platform::Engine::Transform* parent,
                                     std::string_view unitName, bool isEnemy);

    StandaloneUnitObject() = default;
    StandaloneUnitObject(const StandaloneUnitObject& other) : Cloneable(other) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    Platform::Engine::Transform* RootTrns() override;
    Platform::Engine::Transform* YOffsetTrns() override;
    Platform::Engine::Transform* BodyTrns() override;
    Platform::Engine::Animator* EffectAnimator() override { return nullptr; }
    float DamagedRotationAngle() const override { return 0; }
    float DamagedPositionOffset() const override { return 0; }
    void SaveToPool() override;
    UnitBehaviourBase* View() const { return _view.Get(); }

private:
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _yOffset;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _body;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _view;
};

}  // namespace Modules::BattleView
