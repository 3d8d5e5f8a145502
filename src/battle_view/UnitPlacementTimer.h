#pragma once
// The placement timer shown over a unit or a death-spawned spell while it is being placed: a plain
// display that follows its source's timer node on the battle canvas and gives itself back to its
// pool once the placement has run out or the source has gone. The heads-up displays replace it
// with their own timer widget.

#include "battle_view/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace Platform::Engine {
class Image;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitPlacementTimer : public Platform::Engine::Cloneable<UnitPlacementTimer, PooledBehaviour<UnitPlacementTimer>> {
public:
    // ---- Content: filled by the progress, optional.
    Platform::Engine::ObjectRef<Platform::Engine::Image> fill;

    UnitPlacementTimer() = default;
    UnitPlacementTimer(const UnitPlacementTimer& other) : Cloneable(other), fill(other.fill) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(fill); }

    // `source` must be a component: the timer holds it by a weak handle.
    void SetupBehaviour(ITimerBehaviour& source);
    ITimerBehaviour* Source() const;
    bool IsEnemy() const { return _isEnemy; }
    float Progress() const { return _progress; }

protected:
    void Update() override;

private:
    void Follow(ITimerBehaviour& source);

    Platform::Engine::ObjectRef<Platform::Engine::Component> _source;
    bool _isEnemy = false;
    float _progress = 0;
};

}  // namespace Modules::BattleView
