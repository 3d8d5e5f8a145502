#pragma once
// The drag marker under the finger: cross lines and a position mark for a unit, a range circle
// scaled to the attack range for a building that attacks.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

#include <cstdint>

namespace Platform::Engine {
class GameObject;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitDragging : public Platform::Engine::Cloneable<UnitDragging> {
public:
    enum class Type : int { Unit = 0, Building = 1 };

    // ---- Content: the children "Vertical1", "Vertical2", "Horizon1", "Horizon2", "Position"
    // and "Circle".
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _vertical1;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _vertical2;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _horizon1;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _horizon2;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _position;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _circle;

    UnitDragging() = default;
    UnitDragging(const UnitDragging& other)
        : Cloneable(other),
          _vertical1(other._vertical1),
          _vertical2(other._vertical2),
          _horizon1(other._horizon1),
          _horizon2(other._horizon2),
          _position(other._position),
          _circle(other._circle) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // Unit: the lines and the mark; Building: the circle, 2 x range cells across; any other
    // value: nothing.
    void SetType(Type type, std::int32_t range);
    void SetPosition(BattleInterface::FieldPosition cell);
    void Show();
    void Hide();

private:
    void SetChildren(bool lines, bool circle);
};

}  // namespace Modules::BattleView
