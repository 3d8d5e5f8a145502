#pragma once
// Orders the flat sprites of an object by the object's world height: order = offset - multiplier x
// height, truncated toward zero, the same for every sprite, so a lower object draws over a higher
// one. The sprites are the active ones on and under the object when it first sorts; later ones are
// never sorted.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <optional>
#include <vector>

namespace Platform::Engine {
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

    void UpdateSortingOrder();

    SortingOrderUpdaterByY() = default;
    // The copy collects its own sprites.
    SortingOrderUpdaterByY(const SortingOrderUpdaterByY& o)
        : Cloneable(o), offset(o.offset), multiplier(o.multiplier), updateAtEveryFrame(o.updateAtEveryFrame) {}

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::optional<std::vector<Platform::Engine::ObjectRef<Platform::Engine::SpriteRenderer>>> _spriteRenderers;
};

}  // namespace Modules::BattleView
