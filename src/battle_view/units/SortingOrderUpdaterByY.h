#pragma once
// Orders the flat sprites of an object by the object's world height: order = offset - multiplier x
// height, truncated toward zero, the same for every sprite, so a lower object draws over a higher
// one. The sprites are the active ones on and under the object when it first sorts; later ones are
// never sorted.
// A unit's models are meshes standing on a tilted field: for them the height is taken along the
// field camera's up (the height on the screen) and every renderer under the object is sorted,
// gathered anew each time, since a pooled object's model may come in after its first enable.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <optional>
#include <vector>

namespace Platform::Engine {
class Renderer;
class SpriteRenderer;
}

namespace Modules::BattleView {

class SortingOrderUpdaterByY : public Platform::Engine::Cloneable<SortingOrderUpdaterByY> {
public:
    float offset = 0;
    // Orders per world unit of height.
    float multiplier = 100;
    // Otherwise the order is computed once, at the first enable.
    bool updateAtEveryFrame = true;
    // The world direction the height is measured along.
    Platform::Engine::Vector3 heightAxis = Platform::Engine::Vector3::Up();
    // Every renderer on and under the object, meshes included, not only the sprites found first.
    bool everyRenderer = false;

    void UpdateSortingOrder();

    SortingOrderUpdaterByY() = default;
    // The copy collects its own sprites.
    SortingOrderUpdaterByY(const SortingOrderUpdaterByY& o)
        : Cloneable(o),
          offset(o.offset),
          multiplier(o.multiplier),
          updateAtEveryFrame(o.updateAtEveryFrame),
          heightAxis(o.heightAxis),
          everyRenderer(o.everyRenderer) {}

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::optional<std::vector<Platform::Engine::ObjectRef<Platform::Engine::SpriteRenderer>>> _spriteRenderers;
    // Reused by everyRenderer's gathering, so that a frame allocates nothing once warm.
    std::vector<Platform::Engine::Renderer*> _renderers;
};

}  // namespace Modules::BattleView
