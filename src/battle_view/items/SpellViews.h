#pragma once
// The motion spell views. Each plays its model's motion through the unit animator found on the
// view itself and replays what the simulation already decided from the creation message, the
// shown turn and its own turn-keyed timers: nothing here changes the battle.
//
// Frog, penguin and skunk hide themselves a while after their motion ends and stay bound until
// the simulation's DestroySpell (any termination returns them, exactly once). The Itachi girl and
// boy and the pig return themselves on their own Destroy timer; the rooster bomb runs countdown,
// explosion and return on its two timers and shows a placement timer for the countdown.

#include "battle_interface/FieldPosition.h"
#include "battle_interface/GameDesignConstants.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/UnitAnimator.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Engine {
class GameObject;
class Renderer;
}  // namespace Platform::Engine

namespace Modules::Common {
class OneShotParticleObject;
}  // namespace Modules::Common

namespace Modules::BattleView {

// What the motion spells share: the animator's set-up and the return delay after the motion.
class MotionSpellBehaviour : public SpellBehaviourBase {
public:
    // Seconds from the end of the motion to the hide or the return.
    float destroyIntervalAfterDone = 1;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    UnitModels::UnitAnimator* GetUnitAnimator() const { return _unitAnimator.Get(); }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_unitAnimator); }

protected:
    MotionSpellBehaviour() = default;
    MotionSpellBehaviour(const MotionSpellBehaviour& other)
        : SpellBehaviourBase(other), destroyIntervalAfterDone(other.destroyIntervalAfterDone), _unitAnimator(other._unitAnimator) {}

    // Animator set-up and facing (none: the view faces by itself); a late view's motion catches up
    // with the turns it missed.
    void StartMotion(const BattleInterface::BackEndMessages::CreateSpell& message, std::optional<float> facing,
                     bool fastForward);
    // A timer of this view on the battle screen; nothing without one.
    void AddTimer(std::int32_t turn, std::int32_t value) const;
    // A timer destroyIntervalAfterDone after the shown turn.
    void AddTimerAfterDone(std::int32_t value) const;
    static void Shake(bool isLow);

    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
};

// Hides itself after its motion and stays bound until the simulation ends it; every termination,
// forced or not, returns it once.
class HidingSpellBehaviour : public MotionSpellBehaviour {
protected:
    HidingSpellBehaviour() = default;
    HidingSpellBehaviour(const HidingSpellBehaviour& other) = default;
    void OnSpellTerminate(bool force) override;
    void Hide();
};

class FrogBehaviour : public Platform::Engine::Cloneable<FrogBehaviour, HidingSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Fire = 0, Invisible = 1, Destroy = 2 };
    // Turns after the birth turn at which a frog born of a unit starts its motion.
    std::int32_t AdjustBirthTurn = 0;

    FrogBehaviour() = default;
    FrogBehaviour(const FrogBehaviour& other) : Cloneable(other), AdjustBirthTurn(other.AdjustBirthTurn) {}
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "FrogBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override { AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Invisible)); }
};

class PenguinBehaviour : public Platform::Engine::Cloneable<PenguinBehaviour, HidingSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Invisible = 1, Destroy = 2 };
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "PenguinBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override { AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Invisible)); }
};

class SkunkBehaviour : public Platform::Engine::Cloneable<SkunkBehaviour, HidingSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Invisible = 1, Destroy = 2 };
    // Facing of the own side; the enemy's is its opposite.
    static constexpr float OwnFacing = -90;
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "SkunkBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override { AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Invisible)); }
};

class ItachiGirlBehaviour : public Platform::Engine::Cloneable<ItachiGirlBehaviour, MotionSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Fire = 0, Destroy = 1 };
    static constexpr int EnemyHash = Platform::Engine::Animator::StringToHash("Enemy");
    // Carried with the model; nothing depends on it.
    static constexpr float MotionDuration = 1.25f;

    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "ItachiGirlBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override { AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Destroy)); }
};

// A runner that crosses the field cell by cell, one step every Duration turns once its attack
// has started, at most one step a frame (so a late runner catches up a cell a frame).
class ItachiBoyBehaviour : public Platform::Engine::Cloneable<ItachiBoyBehaviour, MotionSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Placement = 0, Attacking = 1, Remove = 2, Destroy = 3 };
    // Turns from creation to the run, as the simulation waits.
    static constexpr std::int32_t PlacementTurns = Zorvane::GameDesignConstants::ItachiBoyPlacementTime;
    static constexpr float OwnFacing = 90;

    // Carried with the model; nothing depends on it.
    float _moveSpeed = 0;
    std::int32_t Duration = 0;
    std::int32_t DurationTurn = 0;
    std::int32_t AttackRadius = 0;
    std::int32_t AttackRadiusCount = 0;
    BattleInterface::FieldPosition StartPosition;
    bool IsAttackStarted = false;
    std::int32_t ForwardX = 1;
    bool isFinished = false;

    ItachiBoyBehaviour() = default;
    ItachiBoyBehaviour(const ItachiBoyBehaviour& other) : Cloneable(other), _moveSpeed(other._moveSpeed) {}
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "ItachiBoyBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override { AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Destroy)); }
    void Update() override;
};

// A pig thrown in a high arc: it rises towards a point above the path and falls onto the target
// during the flight's last turns, then fades after its landing motion.
class PigBehaviour : public Platform::Engine::Cloneable<PigBehaviour, MotionSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Fire = 0, Destroy = 1 };
    // Seconds of the flight motion as made; it is stretched over the flight.
    static constexpr float MotionDuration = 1.25f;
    // The fall takes the flight's last turns (or the whole of a shorter flight).
    static constexpr std::int32_t FallingTurn = 12;
    static constexpr float AlphaStep = 0.02f;
    static constexpr float AlphaFloor = 0.5f;

    // Height of the arc above the path, in field units.
    float height = 10;
    float alpha = 1;

    PigBehaviour() = default;
    PigBehaviour(const PigBehaviour& other) : Cloneable(other), height(other.height) {}
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

    Platform::Engine::Vector3 IntermediatePosition() const { return _intermediatePos; }
    std::int32_t Step1EndTurn() const { return _step1EndTurn; }
    std::int32_t Step2BeginTurn() const { return _step2BeginTurn; }
    std::int32_t Step2EndTurn() const { return _step2EndTurn; }
    bool IsDone() const { return _isDone; }
    // The place of the pig `elapsed` turns into its flight.
    Platform::Engine::Vector3 PositionAt(std::int32_t elapsed) const;

protected:
    std::string_view ClassName() const override { return "PigBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override;
    void Update() override;

private:
    void UpdatePosition();
    void Face();

    Platform::Engine::Vector3 _startPos;
    Platform::Engine::Vector3 _intermediatePos;
    Platform::Engine::Vector3 _targetPos;
    Platform::Engine::Vector3 _direction;
    std::int32_t _attackRadius = 0;
    std::int32_t _startTurn = 0;
    std::int32_t _step1BeginTurn = 0;
    std::int32_t _step1EndTurn = 0;
    std::int32_t _step2BeginTurn = 0;
    std::int32_t _step2EndTurn = 0;
    bool _isDone = false;
};

// A bomb with a visible countdown: it explodes on its Fire timer and returns once the explosion
// has played.
class RoosterBombBehaviour : public Platform::Engine::Cloneable<RoosterBombBehaviour, MotionSpellBehaviour> {
public:
    enum class TimerEvent : std::int32_t { Fire = 0, Destroy = 1 };
    // Seconds the explosion is given when its copy carries no length of its own.
    static constexpr float DefaultExplosionSeconds = 5;

    // ---- Content
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> BombTransform;
    // A template; each view makes its own copy under BombTransform.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> BombExplosionEffect;

    RoosterBombBehaviour() = default;
    RoosterBombBehaviour(const RoosterBombBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;
    void OnSaveToPool() override;
    float TimerProgress() override;

    Platform::Engine::GameObject* Explosion() const { return _explosion.Get(); }
    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>>& BombRenderers() const { return _BombRenderer; }
    std::int32_t StartTurn() const { return _startTurn; }
    std::int32_t DurationTurn() const { return _durationTurn; }

protected:
    std::string_view ClassName() const override { return "RoosterBombBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;

private:
    void SetBombRenderers(bool enabled);

    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _BombRenderer;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _explosion;
    Platform::Engine::ObjectRef<Common::OneShotParticleObject> _oneShotParticle;
    std::int32_t _startTurn = -1;
    std::int32_t _durationTurn = -1;
    std::int32_t _attackRadius = 0;
};

// Lets unit models of the bundles name the spell and area-effect views, with their editor values
// as fields: "destroyInterval" (s) of the motion spells, "adjustBirthTurn" of the frog, "height"
// of the pig, "effectDelay", "soundDelay" (s) and "margin" of the area effects, "bomb" and
// "explosion" (child names) of the rooster bomb. Call once at start-up; calling again changes
// nothing.
void RegisterSpellViewKinds();

}  // namespace Modules::BattleView
