#pragma once
// Lays out the children of its object in rows of cells and, when items carry keys, slides each
// keyed item from its place in the previous layout to its new cell (sine ease in-out, 0.3 s).
// The key map of the last completed layout survives from one layout to the next; a layout started
// during a slide begins from that map, not from the positions on screen.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Modules::Common {

class SimpleGrid : public Platform::Engine::Cloneable<SimpleGrid> {
public:
    static constexpr float _TweenDuration = 0.3f;

    // Editor data.
    Platform::Engine::Vector2 Offset{12, -5};
    Platform::Engine::Vector2 UnitSize{136, 193};
    std::int32_t UnitVerticalCount = 5;

    using Hint = std::function<std::int32_t(const Platform::Engine::GameObject&)>;
    // A key naming an item across layouts; negative for none.
    const Hint& HintFunc() const { return _hintFunc; }
    void SetHintFunc(Hint f) { _hintFunc = std::move(f); }

    // Immediate without a hint function or with `noTween`. `resizeParent` needs this object and its
    // parent to be rectangles; it throws std::logic_error otherwise, after the children are placed.
    void Layout(bool resizeParent, bool noTween);
    bool OnTween() const { return _onTween; }
    // The cell of child `index` in this object's local space.
    Platform::Engine::Vector3 CellOf(std::int32_t index) const;

    SimpleGrid() = default;
    SimpleGrid(const SimpleGrid& o)
        : Cloneable(o), Offset(o.Offset), UnitSize(o.UnitSize), UnitVerticalCount(o.UnitVerticalCount) {}

protected:
    void Update() override;

private:
    void Place(Platform::Engine::Transform& child, Platform::Engine::Vector3 local) const;
    Platform::Engine::Vector3 Placed(const Platform::Engine::Transform& child) const;

    Hint _hintFunc;
    std::map<std::int32_t, Platform::Engine::Vector3> _lastPositionByHint;
    std::map<std::int32_t, Platform::Engine::Vector3> _lastPositionByHintNext;
    std::vector<Platform::Engine::Vector3> _firstPos;
    std::vector<Platform::Engine::Vector3> _targetPos;
    std::int32_t _numChildren = 0;
    bool _onTween = false;
    float _tweenValue = 0;
};

}  // namespace Modules::Common
