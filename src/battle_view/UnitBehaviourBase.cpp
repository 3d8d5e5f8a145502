#include "battle_view/UnitBehaviourBase.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/BattleScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <utility>

namespace Modules::BattleView {

using BattleInterface::MessageKindId;

void UnitBehaviourBase::Setup(std::int32_t summonId, std::int32_t teamId, std::int32_t playerId, bool isEnemy,
                              std::string unitName) {
    _summonId = summonId;
    _teamId = teamId;
    _playerId = playerId;
    _isEnemy = isEnemy;
    _unitName = std::move(unitName);
}

void UnitBehaviourBase::Update() {
    if (_isDying && !_terminated) {
        // Until the death state lands the death has nothing to play: the view ends the frame after.
        OnTerminate(true);
        return;
    }
    while (!_queue.Empty() && !_terminated) {
        const BattleInterface::BackEndMessagePtr message = _queue.Pop();
        OnUnitMessage(*message);
        ++_handled;
    }
}

void UnitBehaviourBase::OnUnitMessage(const BattleInterface::BackEndMessage& message) {
    switch (message.KindId()) {
    case MessageKindId::Died:
        _isDying = true;
        break;
    case MessageKindId::DestroyUnit:
        // Not an end by itself: the view stays until its death has played or the screen clears it.
        _isDestroyed = true;
        break;
    default:
        break;
    }
}

void UnitBehaviourBase::OnTerminate(bool /*immediately*/) {
    if (_terminated) {
        return;
    }
    _terminated = true;
    _queue.Clear();
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->RemoveUnitEntry(_summonId, this);
    }
    // Back to the unit object's pool, whose hook ends this use; an object outside any pool goes
    // with that same return.
    if (_unitObject != nullptr) {
        _unitObject->SaveToPool();
        return;
    }
    OnSaveToPool();
    GetEngine().Destroy(GetGameObject());
}

void UnitBehaviourBase::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy,
                                      IUnitViewObject* unitObject) {
    _settings = std::move(settings);
    _isEnemy = isEnemy;
    _unitObject = unitObject;
}

void UnitBehaviourBase::SetupInstance(bool isEnemy) {
    _isEnemy = isEnemy;
    _summonId = -1;
}

void UnitBehaviourBase::SetupUnitState(BattleCore::UnitStateBase* unitState, bool /*isReset*/) {
    _unitState = unitState;
    _isDying = false;
    _isDestroyed = false;
    _terminated = false;
    _handled = 0;
    _queue.Clear();
}

void UnitBehaviourBase::SetupFollowerUI(IUnitFollowerDisplay* followerUI) { _followerUI = followerUI; }

void UnitBehaviourBase::OnSaveToPool() {
    if (IUnitFollowerDisplay* followerUI = std::exchange(_followerUI, nullptr)) {
        followerUI->AnimatorReset();
        followerUI->SaveToPool();
    }
    _unitState = nullptr;
    _queue.Clear();
}

void UnitBehaviourBase::OnDestroy() {
    // The scene may go first: no handle may outlive the pools the screen releases.
    _queue.Clear();
    if (!_terminated) {
        _terminated = true;
        if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
            scene->RemoveUnitEntry(_summonId, this);
        }
    }
}

}  // namespace Modules::BattleView
