#pragma once
// A unit's view: it takes the unit's messages into its queue as the simulation sends them and
// works them off in its own frame call, which runs after the battle screen's frame loop. Every
// queued message runs on the first frame call after it arrived, all of them in arrival order: a
// handler either plays a one-off effect or returns a new visual state, which replaces the current
// one (the old one is left and given back to its pool). Only the state current at the end of the
// call is updated, with the first-update flag when it changed; states that must line up with the
// simulation's time do so themselves from their message's turn. It stays registered with the
// battle screen under its summon id until it terminates.
//
// Set-up levels: 0 new, 1 template set up (SetupCopyable), 2 instance set up (SetupInstance),
// 3 bound to a unit (SetupUnitState), 4 follower display attached. The first two run once per
// model; the last two on every reuse.

#include "battle_interface/BackEndMessage.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/FieldPosition.h"
#include "battle_interface/StatusFlags.h"
#include "battle_view/scene/IBehaviourBase.h"
#include "battle_view/scene/MessageQueue.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitMotionDescriptions.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class ParticleSystem;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitBehaviourState;
class UnitMovement;

class UnitBehaviourBase : public Platform::Engine::Component,
                          public ICardBehaviour,
                          public ITimerBehaviour,
                          public Platform::Engine::IAnimationEventReceiver {
public:
    static constexpr std::string_view SearchSoundId = "Se_Battle_Search";
    // Attacks of this range or less show their blast at the attacker; longer ones at the shot.
    static constexpr std::int32_t MaxBlastAttackRange = 3;

    ~UnitBehaviourBase() override;

    // What the screen knows of the unit from its creation message.
    void Setup(std::int32_t summonId, std::int32_t teamId, std::int32_t playerId, bool isEnemy, std::string unitName);

    // ---- Set-up (see the levels above); each runs only from its level
    virtual void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy, IUnitViewObject* unitObject);
    virtual void SetupInstance(bool isEnemy);
    virtual void SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset);
    void SetupFollowerUI(IUnitFollowerDisplay* followerUI);
    // The pool's hook: leaves the screen's map, resets the model and drops the state.
    void OnSaveToPool();

    // ---- Accessors
    std::int32_t SummonId() const { return _summonId; }
    std::int32_t TeamId() const { return _teamId; }
    std::int32_t PlayerId() const { return _playerId; }
    bool IsEnemy() const override { return _isEnemy; }
    const std::string& UnitName() const { return _unitName; }
    // A Died message has been worked off: the view plays its death.
    bool IsDying() const { return _isDying; }
    // A DestroyUnit message has been worked off.
    bool IsDestroyed() const { return _isDestroyed; }
    std::size_t QueuedCount() const { return _queue.Count(); }
    std::size_t HandledCount() const { return _handled; }
    std::int32_t SetupLevel() const { return _setup; }
    UnitModels::UnitAnimator* GetUnitAnimator() const { return _unitAnimator.Get(); }
    UnitMovement* Movement() const;
    IUnitViewObject* UnitObject() const { return _unitObject; }
    BattleCore::UnitStateBase* UnitState() const { return _unitState; }
    BattleCore::UnitStateBase* CardState() const { return _cardState; }
    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::StatusFlags StatusFlags() const { return _statusFlags; }
    IUnitFollowerDisplay* FollowerUI() const { return _followerUI; }
    UnitBehaviourState* CurrentState() const { return _currentState; }
    Platform::Engine::Vector2 OffsetInCell() const { return _offsetInCell; }
    bool IsPlacementAnimation() const;
    // The current state's text, or empty.
    std::string ToString() const;

    // Queues the message for this view's next frame call.
    void OnMessage(BattleInterface::BackEndMessagePtr message) { _queue.Push(std::move(message)); }
    // The position of a field cell for this unit, its in-cell offset included.
    Platform::Engine::Vector3 GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos) const;
    // Battle seconds of the back end's current turn.
    static float FrontendTime();
    virtual const UnitModels::UnitMotionDescription& MovingMotion() const { return UnitModels::UnitMotionDescriptions::Moving; }
    virtual const UnitModels::UnitMotionDescription& AttackingMotion() const { return UnitModels::UnitMotionDescriptions::Attacking; }
    virtual bool IsFixedTargetDirectionOnAttack() const { return false; }
    void OnInTargetSpecialRange(bool isEnable);
    // Plays the search sound once per highlight.
    void OnTargetInAttackRange(bool isEnable);
    void OnAnimatorStop();
    // Whether any particle of the death effect still lives.
    bool HasLiveDieEffectParticles() const;

    // The in-cell offset of a draw 0 to 4, and that of a fort or king at its cell.
    static Platform::Engine::Vector2 OffsetInCellOfDraw(int draw);
    static Platform::Engine::Vector2 FortOffsetInCell(BattleInterface::FieldPosition position);

    // ---- View interfaces
    Platform::Engine::Transform* Node() override;
    void OnTimer(std::int32_t turn, std::int32_t value) override;
    // force: back to the pool at once; otherwise the view ends itself when its death has played.
    void OnTerminate(bool force) override;
    void CameraShake(std::string_view shakeType) override;
    // The motions' "CameraShake" events, with the shake type as their text.
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;
    const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const override { return _settings; }
    const BattleCore::CardDef* Card() const override { return _cardDef; }
    Platform::Engine::Transform* TimerPosition() override;
    float TimerProgress() override;

protected:
    UnitBehaviourBase() = default;
    UnitBehaviourBase(const UnitBehaviourBase& other) : Component(other) {}

    // A model shown outside a battle was never set up: its view stays off.
    void Start() override;
    void Update() override { Step(); }
    void OnDestroy() override;
    // The frame call: works off the queue, then updates the current state.
    void Step();
    virtual void OnTimer(std::int32_t /*value*/) {}
    virtual void OnUpdate() {}

    // One queued message; a new state or none.
    UnitBehaviourState* ExecuteMessage(const BattleInterface::BackEndMessage& message);
    virtual UnitBehaviourState* OnAttackStay(const BattleInterface::BackEndMessages::AttackStay& message);
    virtual UnitBehaviourState* OnAttackStart(const BattleInterface::BackEndMessages::AttackStart& message);
    virtual UnitBehaviourState* OnAttacked(const BattleInterface::BackEndMessages::Attacked& message);
    virtual UnitBehaviourState* OnAttackFinished(const BattleInterface::BackEndMessages::AttackFinished& message);
    virtual UnitBehaviourState* OnDamaged(const BattleInterface::BackEndMessages::Damaged& message);
    virtual UnitBehaviourState* OnDied(const BattleInterface::BackEndMessages::Died& message);
    virtual UnitBehaviourState* OnStatusFlagsChanged(const BattleInterface::BackEndMessages::StatusFlagsChanged& message);
    virtual UnitBehaviourState* OnGeneratingCard(const BattleInterface::BackEndMessages::GeneratingCard& message);
    virtual UnitBehaviourState* OnGeneratingCardLeft(const BattleInterface::BackEndMessages::GeneratingCardLeft& message);
    virtual UnitBehaviourState* OnGettingOffVehicle(const BattleInterface::BackEndMessages::GettingOffVehicle& message);
    virtual UnitBehaviourState* OnJumpStart(const BattleInterface::BackEndMessages::JumpStart& message);
    virtual UnitBehaviourState* OnJumpingEntry(const BattleInterface::BackEndMessages::JumpingEntry& message);
    virtual UnitBehaviourState* OnJumping(const BattleInterface::BackEndMessages::Jumping& message);
    virtual UnitBehaviourState* OnJumpEnd(const BattleInterface::BackEndMessages::JumpEnd& message);
    virtual UnitBehaviourState* OnMoving(const BattleInterface::BackEndMessages::Moving& message);
    virtual UnitBehaviourState* OnStay(const BattleInterface::BackEndMessages::Stay& message);
    virtual UnitBehaviourState* OnDestroyCard(const BattleInterface::BackEndMessages::DestroyUnit& message);

private:
    void SetCurrentState(UnitBehaviourState* state);
    // The view of the building a unit walks out of, when it has one and is bound.
    const UnitBehaviourBase* GeneratingBuildingView(BattleCore::UnitStateBase& unitState) const;
    void BuildEffect(const Platform::Engine::ObjectRef<Platform::Engine::GameObject>& effectTemplate, bool isDieEffect);
    void LeaveScreen();

    IUnitFollowerDisplay* _followerUI = nullptr;
    BattleCore::UnitStateBase* _cardState = nullptr;
    const BattleCore::CardDef* _cardDef = nullptr;
    bool _isEnemy = false;
    std::int32_t _summonId = -1;
    BattleInterface::StatusFlags _statusFlags = BattleInterface::StatusFlags::None;
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
    Platform::Engine::ObjectRef<UnitMovement> _unitMovement;
    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
    // The unit object owns the model this view sits on, so it outlives the view.
    IUnitViewObject* _unitObject = nullptr;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> DieEffectParticles;
    bool _hasDieEffect = false;
    MessageQueue _queue;
    std::int32_t _setup = 0;
    UnitBehaviourState* _currentState = nullptr;
    Platform::Engine::Vector2 _offsetInCell;
    bool _searchSound = false;
    BattleCore::UnitStateBase* _unitState = nullptr;

    std::int32_t _teamId = 0;
    std::int32_t _playerId = 0;
    bool _isDying = false;
    bool _isDestroyed = false;
    // Off the screen's map and out of use until bound again.
    bool _terminated = false;
    std::size_t _handled = 0;
    std::string _unitName;
    // The in-cell draw: the front end's own, never the simulation's stream.
    inline static std::minstd_rand _offsetRandom{20160401u};
};

// The plain unit view: it stops working off messages once the battle is decided.
class UnitBehaviour : public Platform::Engine::Cloneable<UnitBehaviour, UnitBehaviourBase> {
protected:
    void Update() override;
};

}  // namespace Modules::BattleView
