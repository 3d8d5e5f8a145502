#pragma once
// The area effects some spells leave on the field: the frog's echo, the penguin's rink and the
// skunk's gas. Each waits with its particles stopped and its identification circle shown, runs
// its particles from a delay after its turn T until T + D (its duration), and returns itself at
// T + D + D x PlayEffectTerminateMargin, so that the particles can fade out. One created at or
// after that end answers false and is back at once. A termination without force is ignored.

#include "battle_view/items/ItemBehaviourBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Engine {
class ParticleSystem;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class AreaItemBehaviour : public ItemBehaviourBase {
public:
    // Seconds after the item's turn at which the particles start.
    float PlayEffectDelay = 0;
    // The time after the effect's end given to the fade, as a share of its duration.
    float PlayEffectTerminateMargin = 1.5f;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;
    void OnSaveToPool() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    bool IsRunningParticle() const { return _runningParticle; }
    std::size_t ParticleCount() const { return _Particles.size(); }
    // The turn the view returns itself, for an item of turn T and duration D.
    std::int32_t EndTurn(std::int32_t turn, std::int32_t duration) const;

protected:
    AreaItemBehaviour() = default;
    AreaItemBehaviour(const AreaItemBehaviour& other)
        : ItemBehaviourBase(other),
          PlayEffectDelay(other.PlayEffectDelay),
          PlayEffectTerminateMargin(other.PlayEffectTerminateMargin),
          _Particles(other._Particles) {}

    // The height over the field the effect is drawn at.
    virtual float PositionYOffset() const = 0;
    virtual std::int32_t DestroyTimerValue() const = 0;
    // Timers beyond the shared three, added after them.
    virtual void AddOwnTimers(std::int32_t /*turn*/, std::int32_t /*duration*/) {}
    void AddTimer(std::int32_t turn, std::int32_t value) const;
    void PlayParticles();
    // Stops every particle system and hides the circle.
    void StopParticles();
    // Stops the particles when they run and hides the circle.
    void FinishParticles();

    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _Particles;
    bool _runningParticle = false;
};

class FrogEchoBehaviour : public Platform::Engine::Cloneable<FrogEchoBehaviour, AreaItemBehaviour> {
public:
    enum class TimerEvent : std::int32_t { StartEffect = 0, FinishEffect = 1, PlaySound = 2, StopSound = 3, Destroy = 4 };
    static constexpr float PositionYOffsetValue = 0.004f;
    static constexpr std::string_view AttackingSoundId = "Se_Frog_Attacking";
    static constexpr std::string_view AttackingVoiceSoundId = "Se_Frog_AttackingVoice";

    // Seconds after the item's turn at which its sounds start.
    float PlaySoundDelay = 0;

    FrogEchoBehaviour() = default;
    FrogEchoBehaviour(const FrogEchoBehaviour& other) : Cloneable(other), PlaySoundDelay(other.PlaySoundDelay) {}

    const std::optional<Platform::Audio::SoundHandle>& AttackingSound() const { return _audioObjectAttacking; }
    const std::optional<Platform::Audio::SoundHandle>& AttackingVoiceSound() const { return _audioObjectAttackingVoice; }

protected:
    std::string_view ClassName() const override { return "FrogEchoBehaviour"; }
    float PositionYOffset() const override { return PositionYOffsetValue; }
    std::int32_t DestroyTimerValue() const override { return static_cast<std::int32_t>(TimerEvent::Destroy); }
    void AddOwnTimers(std::int32_t turn, std::int32_t duration) override;
    void OnItemTimer(std::int32_t turn, std::int32_t value) override;

private:
    std::optional<Platform::Audio::SoundHandle> _audioObjectAttacking;
    std::optional<Platform::Audio::SoundHandle> _audioObjectAttackingVoice;
};

class PenguinRinkBehaviour : public Platform::Engine::Cloneable<PenguinRinkBehaviour, AreaItemBehaviour> {
public:
    enum class TimerEvent : std::int32_t { StartEffect = 0, FinishEffect = 1, Destroy = 2 };

protected:
    std::string_view ClassName() const override { return "PenguinRinkBehaviour"; }
    float PositionYOffset() const override { return 0; }
    std::int32_t DestroyTimerValue() const override { return static_cast<std::int32_t>(TimerEvent::Destroy); }
    void OnItemTimer(std::int32_t turn, std::int32_t value) override;
};

class SkunkGasBehaviour : public Platform::Engine::Cloneable<SkunkGasBehaviour, AreaItemBehaviour> {
public:
    enum class TimerEvent : std::int32_t { StartEffect = 0, FinishEffect = 1, Destroy = 2 };
    static constexpr float PositionYOffsetValue = 0.004f;

protected:
    std::string_view ClassName() const override { return "SkunkGasBehaviour"; }
    float PositionYOffset() const override { return PositionYOffsetValue; }
    std::int32_t DestroyTimerValue() const override { return static_cast<std::int32_t>(TimerEvent::Destroy); }
    void OnItemTimer(std::int32_t turn, std::int32_t value) override;
};

}  // namespace Modules::BattleView
