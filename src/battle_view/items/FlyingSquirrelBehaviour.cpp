/*
 * Plays the model's animation for a spell and hangs two scene timers on it. SetupSpellState starts
 * the animator, places the view and books the shake; OnDone books the return to the pool. Both
 * timers carry a TimerEvent value, by which OnSpellTimer tells them apart. Steps that need the
 * animator or the scene are skipped when it is missing.
 */
#include "battle_view/items/FlyingSquirrelBehaviour.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Modules::BattleView {

namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;

void FlyingSquirrelBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    SpellBehaviourBase::SetupCopyable(settings, isEnemy);
    _unitAnimator = GetGameObject().GetComponent<UnitModels::UnitAnimator>();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupCopyable(Settings(), nullptr);
    }
}

void FlyingSquirrelBehaviour::SetupInstance(bool isEnemy) {
    SpellBehaviourBase::SetupInstance(isEnemy);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupInstance(Settings(), isEnemy);
    }
}

bool FlyingSquirrelBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupAnimator();
        animator->SetDirection(0.0f, true);
        animator->SetBool(EnemyHash, IsEnemy());
        // A late view shows the motion where the spell already is.
        animator->Proceed(BattleInterfaceUtilities::TurnToSec(BattleViewTime::CurrentTurn() - message.Turn()));
    }
    GetTransform().SetPosition(GetLocalPositionFromFieldPosition(message.Position()));
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        // Counted from the creation turn, not the current one, so a late view still shakes in step
        // with the spell: created at turn 100 with a delay worth 30 turns, the shake is due at
        // turn 130 even if setup runs at turn 120.
        scene->AddTimer(SummonId(), message.Turn() + BattleInterfaceUtilities::SecToTurn(shakeDelay),
                        static_cast<std::int32_t>(TimerEvent::Shake));
    }
    return true;
}

void FlyingSquirrelBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    // Every value but Shake ends the view.
    if (value != static_cast<std::int32_t>(TimerEvent::Shake)) {
        ReturnToPool();
        return;
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (CameraController* camera = scene != nullptr ? scene->GetCameraController() : nullptr) {
        camera->Shake(true);
    }
}

void FlyingSquirrelBehaviour::OnDone() {
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        // Counted from the current turn, because the message holds no turn for the end of the
        // animation.
        scene->AddTimer(SummonId(), BattleViewTime::CurrentTurn() + BattleInterfaceUtilities::SecToTurn(destroyIntervalAfterDone),
                        static_cast<std::int32_t>(TimerEvent::Destroy));
    }
}

}  // namespace Modules::BattleView
