#pragma once
// Effects on a bullet's model that start when the bullet is fired or when it hits. Each activator
// sits on a child of the model and keeps one entry per schedule; every frame it compares the
// bullet's progress with the entries it has not fired yet and starts its effect once for all the
// entries reached in that frame. The bullet clears the fired flags each time it is bound. Nothing
// in the battle view stops an effect: the particles end by themselves or with the bullet.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ParticleSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::BattleView {

class BulletBehaviour;

class BulletEffectActivatorBase : public Platform::Engine::Component {
public:
    class EffectSchedule {
    public:
        enum class Timing : std::int32_t { Fire = 0, Hit = 1 };
        EffectSchedule() = default;
        explicit EffectSchedule(Timing timing) : _effectTiming(timing) {}
        Timing EffectTiming() const { return _effectTiming; }
        // The bullet progress at which the effect starts.
        float TargetProgress() const { return _effectTiming == Timing::Hit ? 1.0f : 0.0f; }

    private:
        Timing _effectTiming = Timing::Fire;
    };

    class ScheduleEntry {
    public:
        explicit ScheduleEntry(float targetProgress) : _targetProgress(targetProgress) {}
        // True once, on the first progress that reaches the target.
        bool Update(float currentProgress);
        void Reset() { _alreadyFired = false; }
        bool AlreadyFired() const { return _alreadyFired; }
        float TargetProgress() const { return _targetProgress; }

    private:
        float _targetProgress = 0;
        bool _alreadyFired = false;
    };

    class EffectHandler {
    public:
        EffectHandler() = default;
        EffectHandler(BulletBehaviour* bulletBehaviour, BulletEffectActivatorBase* activator,
                      const std::vector<EffectSchedule>& schedules);
        void Reset();
        // Starts the activator's effect once when any entry fires at this progress.
        void Update(float currentProgress);
        const std::vector<ScheduleEntry>& Entries() const { return _entries; }

    private:
        BulletBehaviour* _bulletBehaviour = nullptr;
        BulletEffectActivatorBase* _activator = nullptr;
        std::vector<ScheduleEntry> _entries;
    };

    // Content: when the effect starts.
    std::vector<EffectSchedule> EffectSchedules;

    // Remembers the bullet (on the same copy) and makes one entry per schedule.
    void SetupInstance(BulletBehaviour& bullet);
    // A new flight: every schedule may fire again.
    void SetupItemState();
    virtual void StartEffect() = 0;
    virtual void StopEffect() = 0;
    // Content set-up once the model is built.
    virtual void OnSubValidate() {}
    BulletBehaviour* Bullet() const;
    const EffectHandler& Handler() const { return _handler; }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    BulletEffectActivatorBase() = default;
    // A copy gets its handler from its own SetupInstance.
    BulletEffectActivatorBase(const BulletEffectActivatorBase& other)
        : Component(other), EffectSchedules(other.EffectSchedules), _bulletBehaviour(other._bulletBehaviour) {}
    void Update() override;
    virtual void OnSubUpdate() {}

private:
    EffectHandler _handler;
    Platform::Engine::ObjectRef<BulletBehaviour> _bulletBehaviour;
};

// Plays the particle system on its own object on schedule.
class BulletParticleActivator : public Platform::Engine::Cloneable<BulletParticleActivator, BulletEffectActivatorBase> {
public:
    BulletParticleActivator() = default;
    BulletParticleActivator(const BulletParticleActivator& other) : Cloneable(other), _particle(other._particle) {}
    void StartEffect() override;
    void StopEffect() override;
    // Takes the system on its own object and keeps it from playing when enabled.
    void OnSubValidate() override;
    Platform::Engine::ParticleSystem* Particle() const { return _particle.Get(); }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        BulletEffectActivatorBase::RemapReferences(map);
        map.Remap(_particle);
    }

private:
    Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem> _particle;
};

// Plays a battle sound at volume 1, panned by where it is, on schedule.
class BulletSoundActivator : public Platform::Engine::Cloneable<BulletSoundActivator, BulletEffectActivatorBase> {
public:
    std::string audioId;

    BulletSoundActivator() = default;
    BulletSoundActivator(const BulletSoundActivator& other) : Cloneable(other), audioId(other.audioId) {}
    void StartEffect() override;
    void StopEffect() override {}
};

}  // namespace Modules::BattleView
