#pragma once
// The mark of a coated block of the field. Its animation is made to last one second and is
// stretched over the coating's turns; the mark destroys itself when the coating ends, and a
// coating that has no time left is removed at once. The battle screen keeps no reference to it.

#include "battle_interface/PaintPosition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"

#include <cstdint>

namespace Modules::BattleView {

class CoatingBehaviour : public Platform::Engine::Cloneable<CoatingBehaviour> {
public:
    // Places the mark on the cell and schedules its end `duration` turns on.
    void Setup(BattleInterface::PaintPosition position, std::int32_t duration);
    Platform::Engine::Animator* GetAnimator() const { return _animator.Get(); }

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_animator); }

private:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
};

// Marks the battle screen's field for scene content; it has no behaviour of its own.
class DummyPaintField : public Platform::Engine::Cloneable<DummyPaintField> {
public:
    static DummyPaintField* Instance() { return _instance; }

protected:
    void Awake() override { _instance = this; }
    void OnDestroy() override {
        if (_instance == this) {
            _instance = nullptr;
        }
    }

private:
    inline static DummyPaintField* _instance = nullptr;
};

}  // namespace Modules::BattleView
