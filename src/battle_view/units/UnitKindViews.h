#pragma once
// The unit views that differ from the plain one: buildings that shoot straight ahead, charge
// units lighting particles by level, forts and the king (no moving or attack states, tower
// sounds, their fall reported), jumping units and rushing units. Unlike the plain view they go on
// working off messages once the battle is decided.

#include "battle_view/units/UnitBehaviourBase.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace Platform::Engine {
class ParticleSystem;
}  // namespace Platform::Engine

namespace Modules::UnitModels {
class UnitEffectActivatorBase;
}  // namespace Modules::UnitModels

namespace Modules::BattleCore {
class ChargeUnitState;
class JumpUnitState;
class RushUnitState;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class BuildingBehaviour : public Platform::Engine::Cloneable<BuildingBehaviour, UnitBehaviourBase> {
public:
    static constexpr std::array<std::int32_t, 1> FixedTargetDirectionCardIds{22};
    static bool IsFixedTargetDirection(std::int32_t cardId);
    bool IsFixedTargetDirectionOnAttack() const override;
};

class ChargeUnitBehaviour : public Platform::Engine::Cloneable<ChargeUnitBehaviour, UnitBehaviourBase> {
public:
    // Row = charge level, column = particle index: playing or not.
    static constexpr std::array<std::array<bool, 4>, 4> LevelEffect{{
        {true, false, false, false},
        {false, true, false, false},
        {false, true, true, false},
        {false, true, true, true},
    }};
    // Set on the model; the table serves at most four.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> ChargeEffectParticle;

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;
    BattleCore::ChargeUnitState* ChargeUnitState() const;
    void SetChargeEffect(std::int32_t level);
    std::int32_t BeforeChargeLevel() const { return _beforeChargeLevel; }

protected:
    void OnUpdate() override;

private:
    // Carried over from one use of the view to the next.
    std::int32_t _beforeChargeLevel = -1;
};

// What forts and the king share: effect activators started on their attack and the first-damage
// sound.
class TowerBehaviourBase : public UnitBehaviourBase {
public:
    static constexpr std::string_view CheerSoundId = "Se_Battle_Cheer1";
    static constexpr std::string_view BooingSoundId = "Se_Battle_Booing1";

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy,
                       IUnitViewObject* unitObject) override;
    void SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset) override;
    bool IsFirstDamageDue() const { return _firstDamage; }

protected:
    TowerBehaviourBase() = default;
    TowerBehaviourBase(const TowerBehaviourBase& other) : UnitBehaviourBase(other) {}

    UnitBehaviourState* OnAttackStart(const BattleInterface::BackEndMessages::AttackStart&) override { return nullptr; }
    UnitBehaviourState* OnMoving(const BattleInterface::BackEndMessages::Moving&) override { return nullptr; }
    // The tower's attack sound and effects, then the base's blast.
    UnitBehaviourState* TowerAttacked(const BattleInterface::BackEndMessages::Attacked& message, std::string_view soundId);
    // The cheer or boo of the first damage.
    void PlayFirstDamageSound();
    void PlaySound(std::string_view soundId);
    // Tells the battle-point display of the fall.
    void ReportFall(const BattleInterface::BackEndMessages::Died& message);

private:
    std::vector<Platform::Engine::ObjectRef<UnitModels::UnitEffectActivatorBase>> _cachedEffectActivator;
    bool _firstDamage = false;
};

class FortBehaviour : public Platform::Engine::Cloneable<FortBehaviour, TowerBehaviourBase> {
public:
    static constexpr std::string_view AttackingSoundId = "Se_BattleTower_Attacking";

protected:
    UnitBehaviourState* OnAttacked(const BattleInterface::BackEndMessages::Attacked& message) override;
    UnitBehaviourState* OnDamaged(const BattleInterface::BackEndMessages::Damaged& message) override;
    UnitBehaviourState* OnDied(const BattleInterface::BackEndMessages::Died& message) override;
};

class KingBehaviour : public Platform::Engine::Cloneable<KingBehaviour, TowerBehaviourBase> {
public:
    static constexpr std::string_view AttackingSoundId = "Se_MagicTower_Attacking";
    static constexpr std::array<const UnitModels::UnitMotionDescription*, 4> IdlingMotions{
        &UnitModels::UnitMotionDescriptions::Idling_01, &UnitModels::UnitMotionDescriptions::Idling_02,
        &UnitModels::UnitMotionDescriptions::Idling_03, &UnitModels::UnitMotionDescriptions::Idling_04};
    static constexpr std::array<const UnitModels::UnitMotionDescription*, 3> DamagedMotions{
        &UnitModels::UnitMotionDescriptions::Damaged00, &UnitModels::UnitMotionDescriptions::Damaged01,
        &UnitModels::UnitMotionDescriptions::Damaged02};

    float SecPerLookAroundInterval = 5;

    void SetupInstance(bool isEnemy) override;
    // The short-name hash of layer 0's current state, or 0 without an animator.
    int CurrentStateHash() const;
    bool IsPlayingDamaged() const;
    // A card of the king's side was played.
    void OnSummon();
    void LookAround();
    std::int32_t TurnPerLookAroundInterval() const { return _turnPerLookAroundInterval; }
    std::int32_t LookAroundCount() const { return _lookAroundCount; }
    // The front end's own draws (interval, damaged motion), never the simulation's stream.
    static void SeedRandom(std::uint32_t seed) { _random.seed(seed); }

protected:
    void OnUpdate() override { LookAround(); }
    UnitBehaviourState* OnAttacked(const BattleInterface::BackEndMessages::Attacked& message) override;
    UnitBehaviourState* OnDamaged(const BattleInterface::BackEndMessages::Damaged& message) override;
    UnitBehaviourState* OnDied(const BattleInterface::BackEndMessages::Died& message) override;

private:
    std::int32_t _lastLookAroundTurn = 0;
    std::int32_t _lookAroundCount = 0;
    std::int32_t _turnPerLookAroundInterval = 0;
    inline static std::minstd_rand _random{20160402u};
};

class JumpUnitBehaviour : public Platform::Engine::Cloneable<JumpUnitBehaviour, UnitBehaviourBase> {
public:
    enum class TimerEvent : std::int32_t { JumpStart = 0, Landing = 1, Remove = 2, Destroy = 3 };
    // The card that stays unseen until its jump begins.
    static constexpr std::int32_t HiddenUntilJumpCardId = 41;

    BattleCore::JumpUnitState* JumpUnitState() const;
    void SetupUnitState(BattleCore::UnitStateBase* unitState, bool isReset) override;
    // Moves the height node along its own up axis to the given local height.
    void SetJumpHeight(float height);

protected:
    void OnTimer(std::int32_t value) override;
    UnitBehaviourState* OnJumpStart(const BattleInterface::BackEndMessages::JumpStart& message) override;
    UnitBehaviourState* OnJumpingEntry(const BattleInterface::BackEndMessages::JumpingEntry& message) override;
    UnitBehaviourState* OnJumping(const BattleInterface::BackEndMessages::Jumping& message) override;
    UnitBehaviourState* OnJumpEnd(const BattleInterface::BackEndMessages::JumpEnd& message) override;

private:
    void SetUnitScale(float scale);
};

class RushUnitBehaviour : public Platform::Engine::Cloneable<RushUnitBehaviour, UnitBehaviourBase> {
public:
    BattleCore::RushUnitState* RushUnitState() const;
    const UnitModels::UnitMotionDescription& MovingMotion() const override;
    const UnitModels::UnitMotionDescription& AttackingMotion() const override;
};

// Makes the model table's view kinds.
void RegisterUnitViewKinds();

}  // namespace Modules::BattleView
