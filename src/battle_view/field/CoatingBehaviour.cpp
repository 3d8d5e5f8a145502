/*
 * Puts a coating on its painted cell, fits its animation speed to its duration and destroys it
 * when that time has passed.
 */
#include "battle_view/field/CoatingBehaviour.h"

#include "battle_view/scene/BattleScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void CoatingBehaviour::Setup(BattleInterface::PaintPosition position, std::int32_t duration) {
    _animator = GetGameObject().GetComponentInChildren<eng::Animator>();
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr) {
        GetTransform().SetPosition(converter->ToWorldPosition(position.ToCellPosition(), {0, 0}));
    }
    // Leaves before the division below, which needs a duration above zero.
    if (duration <= 0) {
        GetEngine().Destroy(GetGameObject());
        return;
    }
    // In floating point: whole turns below 100 would otherwise make a zero divisor.
    const double seconds = duration / 100.0;
    if (eng::Animator* animator = _animator.Get()) {
        // The duration counts hundredths of a second: 250 gives 2.5 seconds and a speed of 0.4.
        animator->SetSpeed(static_cast<float>(1.0 / seconds));
    }
    // Held as a handle, so the callback does nothing if the object went earlier.
    eng::ObjectRef<eng::GameObject> self(&GetGameObject());
    GetEngine().After(seconds, this, [self] {
        if (eng::GameObject* alive = self.Get()) {
            alive->GetEngine().Destroy(*alive);
        }
    });
}

}  // namespace Modules::BattleView
