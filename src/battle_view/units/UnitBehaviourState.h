#pragma once
// A unit view's visual states. The view's handlers make one from a message; it starts its motion
// on its first update, may keep adjusting the model each frame, and is told when the next state
// replaces it. States know nothing of the simulation's rules: what they need comes from the
// message that made them and from the battle's current time. Each class has its own pool; a
// state change costs one take and one give-back.

#include "battle_interface/BackEndMessages.h"
#include "foundation/ObjectPool.h"
#include "platform/engine/Math.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <cstdint>
#include <string>

namespace Modules::UnitModels {
class UnitAnimator;
}  // namespace Modules::UnitModels

namespace Modules::BattleView {

class UnitBehaviourBase;

class UnitBehaviourState : public Common::IObjectPoolEntity {
public:
    UnitBehaviourBase* UnitBehaviour() const { return _unitBehaviour; }
    UnitModels::UnitAnimator* UnitAnimator() const;

    virtual std::string ToString() const = 0;
    void OnGetFromPool() override {}
    void OnSaveToPool() override { _unitBehaviour = nullptr; }
    // isFirstUpdate: the first frame after the state became current. now: battle seconds.
    virtual void UpdateVisuals(bool isFirstUpdate, float now) = 0;
    // Once, before nextState becomes current.
    virtual void OnLeave(UnitBehaviourState* nextState) = 0;
    // Back to the state's own class's pool.
    virtual void Save() = 0;

protected:
    void SetupInternal(UnitBehaviourBase* unitBehaviour) { _unitBehaviour = unitBehaviour; }
    // Turns the owner towards the target's view, when it has one.
    void FaceTarget(std::int32_t target) const;

private:
    UnitBehaviourBase* _unitBehaviour = nullptr;
};

// One class-wide pool per state class, empty at first and growing on demand.
template <class Derived>
class PooledUnitBehaviourState : public UnitBehaviourState {
public:
    static Common::ObjectPool<Derived>& Pool() {
        static auto pool = Common::ObjectPool<Derived>::Create(0);
        return pool;
    }
    void Save() final { Pool().Save(static_cast<Derived*>(this)); }

protected:
    static Derived* Take(UnitBehaviourBase& owner) {
        Derived* state = Pool().Get();
        state->SetupInternal(&owner);
        return state;
    }
};

class States {
public:
    States() = delete;

    class Placement final : public PooledUnitBehaviourState<Placement> {
    public:
        static Placement* Create(UnitBehaviourBase& owner) { return Take(owner); }
        std::string ToString() const override { return "Placement"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
    };

    class Stay final : public PooledUnitBehaviourState<Stay> {
    public:
        // isFirstState changes nothing.
        static Stay* Create(UnitBehaviourBase& owner, bool /*isFirstState*/ = false) { return Take(owner); }
        std::string ToString() const override { return "Stay"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
    };

    class Moving final : public PooledUnitBehaviourState<Moving> {
    public:
        static Moving* Create(UnitBehaviourBase& owner, const BattleInterface::BackEndMessages::Moving& message);
        std::string ToString() const override;
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState* nextState) override;
        void OnSaveToPool() override;
        Platform::Engine::Vector3 TargetPosOnBack() const { return _targetPosOnBack; }
        // The turn the step ends at.
        std::int32_t EndTurn() const { return _startTurn + _duration; }

    private:
        Platform::Engine::Vector3 _startPosOnBack;
        Platform::Engine::Vector3 _targetPosOnBack;
        std::int32_t _startTurn = 0;
        std::int32_t _duration = 0;
        bool _knockBack = false;
        bool _pushed = false;
        const UnitModels::UnitMotionDescription* _motion = nullptr;
    };

    class AttackingStay final : public PooledUnitBehaviourState<AttackingStay> {
    public:
        static AttackingStay* Create(UnitBehaviourBase& owner, const BattleInterface::BackEndMessages::AttackStay& message);
        std::string ToString() const override { return "AttackingStay"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}

    private:
        std::int32_t _target = 0;
    };

    class Attacking final : public PooledUnitBehaviourState<Attacking> {
    public:
        static Attacking* Create(UnitBehaviourBase& owner, const BattleInterface::BackEndMessages::AttackStart& message);
        std::string ToString() const override { return "Attacking"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
        void OnSaveToPool() override;

    private:
        Platform::Engine::Vector3 _attackerPos;
        std::int32_t _target = 0;
        float _startTime = 0;
        float _motionSpeed = 0;
        const UnitModels::UnitMotionDescription* _motion = nullptr;
    };

    class Die final : public PooledUnitBehaviourState<Die> {
    public:
        static Die* Create(UnitBehaviourBase& owner) { return Take(owner); }
        std::string ToString() const override { return "Die"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
    };

    class GettingOffVehicle final : public PooledUnitBehaviourState<GettingOffVehicle> {
    public:
        static GettingOffVehicle* Create(UnitBehaviourBase& owner,
                                         const BattleInterface::BackEndMessages::GettingOffVehicle& message);
        std::string ToString() const override { return "GettingOffVehicleState"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
        void OnSaveToPool() override {
            UnitBehaviourState::OnSaveToPool();
            _startTime = 0;
        }

    private:
        float _startTime = 0;
    };

    class JumpStart final : public PooledUnitBehaviourState<JumpStart> {
    public:
        static JumpStart* Create(UnitBehaviourBase& owner) { return Take(owner); }
        std::string ToString() const override { return "JumpStart"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
    };

    // Its effect is the two view timers it registers at creation, at the jump's start and landing.
    class JumpingEntry final : public PooledUnitBehaviourState<JumpingEntry> {
    public:
        static constexpr std::int32_t JumpStartTimerValue = 0;
        static constexpr std::int32_t LandingTimerValue = 1;
        static JumpingEntry* Create(UnitBehaviourBase& owner, std::int32_t jumpStartTurn, std::int32_t jumpFinishTurn);
        std::string ToString() const override { return "JumpingEntry"; }
        void UpdateVisuals(bool, float) override {}
        void OnLeave(UnitBehaviourState*) override {}
    };

    class Jumping final : public PooledUnitBehaviourState<Jumping> {
    public:
        static Jumping* Create(UnitBehaviourBase& owner, const BattleInterface::BackEndMessages::Jumping& message);
        std::string ToString() const override;
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        // The jump keeps running: it rests at the target once its time is over.
        void OnLeave(UnitBehaviourState*) override {}
        void OnSaveToPool() override;
        float Gravity = 0;

    private:
        Platform::Engine::Vector3 _startPosOnBack;
        Platform::Engine::Vector3 _targetPosOnBack;
        std::int32_t _startTurn = 0;
        std::int32_t _duration = 0;
    };

    class JumpEnd final : public PooledUnitBehaviourState<JumpEnd> {
    public:
        static JumpEnd* Create(UnitBehaviourBase& owner) { return Take(owner); }
        std::string ToString() const override { return "JumpEnd"; }
        void UpdateVisuals(bool isFirstUpdate, float now) override;
        void OnLeave(UnitBehaviourState*) override {}
    };
};

}  // namespace Modules::BattleView
