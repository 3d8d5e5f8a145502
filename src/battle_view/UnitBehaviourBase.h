#pragma once
// A unit's view: it takes the unit's messages into its queue as the simulation sends them and
// works them off in its own frame call, which runs after the battle screen's frame loop.
// It stays registered with the battle screen under its summon id until it terminates.

#include "battle_interface/BackEndMessage.h"
#include "battle_view/IBehaviourBase.h"
#include "battle_view/MessageQueue.h"
#include "platform/engine/Component.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Modules::BattleCore {
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitBehaviourBase : public Platform::Engine::Component {
public:
    void Setup(std::int32_t summonId, std::int32_t teamId, std::int32_t playerId, bool isEnemy, std::string unitName);

    std::int32_t SummonId() const { return _summonId; }
    std::int32_t TeamId() const { return _teamId; }
    std::int32_t PlayerId() const { return _playerId; }
    bool IsEnemy() const { return _isEnemy; }
    const std::string& UnitName() const { return _unitName; }
    // A Died message has been worked off: the view plays its death.
    bool IsDying() const { return _isDying; }
    // A DestroyUnit message has been worked off.
    bool IsDestroyed() const { return _isDestroyed; }
    std::size_t QueuedCount() const { return _queue.Count(); }
    std::size_t HandledCount() const { return _handled; }

    // Queues the message for this view's next frame call.
    void OnMessage(BattleInterface::BackEndMessagePtr message) { _queue.Push(std::move(message)); }
    virtual void OnTimer(std::int32_t /*turn*/, std::int32_t /*value*/) {}
    // Leaves the screen's map and gives every queued message back; the object goes at the end of
    // the frame. A second call does nothing.
    void OnTerminate(bool immediately);

    // ---- Set by the unit factory and the unit object that carries the model.
    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy, IUnitViewObject* unitObject);
    void SetupInstance(bool isEnemy);
    // Binds the view to its unit for one use; messages queued before belong to an earlier use.
    void SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset);
    // A unit of a size without a display gets none.
    void SetupFollowerUI(IUnitFollowerDisplay* followerUI);
    // The unit object's pool hook: gives the follower display back and drops the unit.
    void OnSaveToPool();
    IUnitViewObject* UnitObject() const { return _unitObject; }
    BattleCore::UnitStateBase* UnitState() const { return _unitState; }
    IUnitFollowerDisplay* FollowerUI() const { return _followerUI; }
    const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const { return _settings; }

protected:
    UnitBehaviourBase() = default;
    UnitBehaviourBase(const UnitBehaviourBase& other) : Component(other) {}

    void Update() override;
    void OnDestroy() override;
    // One queued message, in arrival order.
    virtual void OnUnitMessage(const BattleInterface::BackEndMessage& message);

private:
    MessageQueue _queue;
    std::int32_t _summonId = -1;
    std::int32_t _teamId = 0;
    std::int32_t _playerId = 0;
    bool _isEnemy = false;
    bool _isDying = false;
    bool _isDestroyed = false;
    bool _terminated = false;
    std::size_t _handled = 0;
    std::string _unitName;
    // The unit object owns the model this view sits on, so it outlives the view.
    IUnitViewObject* _unitObject = nullptr;
    IUnitFollowerDisplay* _followerUI = nullptr;
    BattleCore::UnitStateBase* _unitState = nullptr;
    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
};

// The view of every unit, building, fort and king until the special views land.
class UnitBehaviour : public Platform::Engine::Cloneable<UnitBehaviour, UnitBehaviourBase> {};

}  // namespace Modules::BattleView
