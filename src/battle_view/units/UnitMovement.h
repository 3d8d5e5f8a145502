#pragma once
// Smooth movement of a unit model between the cells the simulation moves it through. The
// simulation says only where a step starts and ends, at which turn and for how many turns; a
// strategy turns that into motion on each animation step of the model (the animator's
// AnimatorMoved, which keeps coming while the motion is paused), measured against the back end's
// current turn, so a model that falls behind or runs ahead is corrected on every step:
// - MovementByLerp places the root on the straight line by time (knock-backs ease out and end 30
//   turns early, with the motion paused);
// - JumpMovement places it on an arc by time;
// - MovementByAnimationRootMotion lets the walk's own root movement carry it, steered onto the
//   path and snapped onto the logical position when it lags too far.
// Strategies are pooled per class; starting a movement gives the running one back first.

#include "battle_view/scene/IBehaviourBase.h"
#include "foundation/Event.h"
#include "foundation/ObjectPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitMotionDescriptions.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>

namespace Modules::BattleView {

class UnitMovement;

class IMovementStrategy {
public:
    virtual ~IMovementStrategy() = default;
    // Gives the strategy back to its class's pool.
    virtual void Save() = 0;
    // One animation step with the root movement it made.
    virtual void Step(Platform::Engine::Vector3 rootMovement) = 0;
};

class UnitMovement : public Platform::Engine::Cloneable<UnitMovement> {
public:
    using Vector3 = Platform::Engine::Vector3;

    class MovementByLerp final : public IMovementStrategy, public Common::IObjectPoolEntity {
    public:
        static Common::ObjectPool<MovementByLerp>& Pool();
        static MovementByLerp* Create(UnitMovement& movement, Platform::Engine::Transform& targetTrns, Vector3 startPos,
                                      Vector3 targetPos, std::int32_t startTurn, std::int32_t duration, bool knockBack);
        void Save() override { Pool().Save(this); }
        void Step(Vector3 rootMovement) override;
        void OnGetFromPool() override {}
        void OnSaveToPool() override;
        bool KnockBack() const { return _knockBack; }

    private:
        UnitMovement* _movement = nullptr;
        Platform::Engine::Transform* _targetTrns = nullptr;
        std::int32_t _startTurn = 0;
        std::int32_t _duration = 0;
        Vector3 _startPos;
        Vector3 _targetPos;
        bool _knockBack = false;
    };

    class JumpMovement final : public IMovementStrategy, public Common::IObjectPoolEntity {
    public:
        static Common::ObjectPool<JumpMovement>& Pool();
        static JumpMovement* Create(UnitMovement& movement, Platform::Engine::Transform& targetTrns, Vector3 startPos,
                                    Vector3 targetPos, std::int32_t startTurn, std::int32_t duration, float gravity);
        void Save() override { Pool().Save(this); }
        void Step(Vector3 rootMovement) override;
        void OnGetFromPool() override {}
        void OnSaveToPool() override { _targetTrns = nullptr; _movement = nullptr; }

    private:
        UnitMovement* _movement = nullptr;
        Platform::Engine::Transform* _targetTrns = nullptr;
        std::int32_t _startTurn = 0;
        std::int32_t _duration = 0;
        Vector3 _startPos;
        Vector3 _targetPos;
        float _gravity = 0;
    };

    class MovementByAnimationRootMotion final : public IMovementStrategy, public Common::IObjectPoolEntity {
    public:
        static Common::ObjectPool<MovementByAnimationRootMotion>& Pool();
        static MovementByAnimationRootMotion* Create(UnitMovement& movement, Platform::Engine::Transform& targetTrns,
                                                     UnitModels::UnitAnimator& animator,
                                                     const UnitModels::UnitVisualSettings::MovingSettings& movingSettings,
                                                     Vector3 logicalStartPos, Vector3 targetPos, std::int32_t startTurn,
                                                     std::int32_t duration);
        void Save() override { Pool().Save(this); }
        void Step(Vector3 rootMovement) override;
        void OnGetFromPool() override {}
        void OnSaveToPool() override;
        bool ZeroDistance() const { return _zeroDistance; }
        Vector3 DesiredDirection() const { return _desiredDirection; }

    private:
        UnitMovement* _movement = nullptr;
        Platform::Engine::Transform* _targetTrns = nullptr;
        Platform::Engine::Transform* _animatorTrans = nullptr;
        bool _zeroDistance = false;
        Vector3 _desiredDirection;
        Vector3 _lastAnmForward;
        Platform::Engine::Quaternion _rotationFromAnmForwardToTransForward;
        Vector3 _logicalStartPos;
        Vector3 _targetPos;
        std::int32_t _logicalStartTurn = 0;
        std::int32_t _duration = 0;
    };

    UnitMovement() = default;
    // A copy is a fresh driver: it is set up for its own model.
    UnitMovement(const UnitMovement& other) : Cloneable(other) {}
    ~UnitMovement() override;

    // Once per component; later calls do nothing.
    void Setup(std::shared_ptr<UnitModels::UnitVisualSettings> settings, IUnitViewObject* unitObject,
               UnitModels::UnitAnimator* unitAnimator);
    // Nothing before Setup.
    void StartMovement(const UnitModels::UnitMotionDescription& motion, Vector3 startPos, Vector3 targetPos,
                       std::int32_t startTurn, std::int32_t duration, bool knockBack, bool pushed);
    void StartJump(const UnitModels::UnitMotionDescription& motion, Vector3 logicalStartPos, Vector3 logicalTargetPos,
                   std::int32_t startTurn, std::int32_t duration, float gravity);
    void StopMovement();
    bool IsMoving() const { return _isMoving; }
    IMovementStrategy* Strategy() const { return _strategy; }
    // Movements and jumps started so far.
    std::size_t StartedCount() const { return _startedCount; }

    // Where the unit should be at the current turn; ease gives an ease-out. duration 0 gives start.
    static Vector3 CalcLogicalPosition(Vector3 start, Vector3 target, std::int32_t startTurn, std::int32_t duration, bool ease);
    // The arc's height replaces the line's: 0 at both ends, gravity / 8 halfway.
    static Vector3 CalcJumpLogicalPosition(Vector3 start, Vector3 target, std::int32_t startTurn, std::int32_t duration,
                                           float gravity);
    // The scene's design constants, or the defaults without them.
    static const UnitModels::GameDesignFrontEndConstants& Constants();

    UnitModels::UnitAnimator* Animator() const { return _unitAnimator.Get(); }

private:
    void GiveBackStrategy();
    void OnAnimatorMoved(Platform::Engine::Vector3 delta);

    bool _isMoving = false;
    bool _setup = false;
    std::shared_ptr<UnitModels::UnitVisualSettings> _visualSettings;
    // The unit object owns the model this component sits on, so it outlives it.
    IUnitViewObject* _unitObject = nullptr;
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
    IMovementStrategy* _strategy = nullptr;
    std::size_t _startedCount = 0;
    Common::Connection _movedConnection;
};

}  // namespace Modules::BattleView
