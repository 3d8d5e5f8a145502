#pragma once
// Effects that follow a unit model's animation to the frame: a particle burst, a weapon trail or
// a fading tint that start and stop at frames of a motion named by a schedule.
//
// The schedules become entries once, at set-up, with hashes and normalized times (frames over the
// clip's frame rate times its length), so the per-frame check only compares numbers. A one-shot
// activator starts its effect once each time the animation passes a scheduled frame (rearmed when
// the motion changes or its time goes back, as at a loop's end); a windowed one keeps the effect
// on while any layer's motion is inside a window and switches only on a change.

#include "audio/AnimationSoundBehaviour.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/WeaponTrail.h"
#include "platform/engine/tween/AnimationCurve.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::UnitModels {

class UnitAnimator;

class UnitEffectActivatorBase : public Platform::Engine::Component {
public:
    struct EffectSchedule {
        std::string _motionName;
        int _startFrame = 0;
        int _endFrame = 1;
        const std::string& MotionName() const { return _motionName; }
        int StartFrame() const { return _startFrame; }
        int EndFrame() const { return _endFrame; }
    };
    class EffectHandler {
    public:
        virtual ~EffectHandler() = default;
        virtual void Update() = 0;
    };

    // Content.
    std::vector<EffectSchedule> _effectSchedules;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animator;

    // Runs once; no animator disables the activator for good.
    void Setup(Platform::Engine::Animator* animator);
    void StartEffectByManually(std::string_view motionName);
    // The motion's layer in the motion table; -1 for a motion it does not know.
    static int GetLayer(std::string_view motionName);
    bool IsSetup() const { return _isSetup; }

    virtual bool IsOneShot() const { return false; }
    // The names a schedule may name: every motion of the motion table, in table order.
    virtual std::vector<std::string_view> MotionNames() const;
    virtual void OnSubSetup(Platform::Engine::Animator& /*animator*/) {}
    virtual void OnSubUpdate() {}
    virtual void StartEffect() = 0;
    virtual void StopEffect() = 0;

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(Animator); }

protected:
    UnitEffectActivatorBase() = default;
    // A copy starts unset: it builds its own handler.
    UnitEffectActivatorBase(const UnitEffectActivatorBase& other)
        : Component(other), _effectSchedules(other._effectSchedules), Animator(other.Animator) {}
    void OnEnable() override;
    void Update() override;

private:
    std::unique_ptr<EffectHandler> _handler;
    bool _isSetup = false;
};

class OneShotEffectHandler : public UnitEffectActivatorBase::EffectHandler {
public:
    struct ScheduleEntry {
        int MotionHash = 0;
        int Layer = -1;
        float TargetTime = -1;
        bool _alreadyFiredInCurrentLoop = false;
        int _lastMotionHash = 0;
        float _lastUpdateTime = -1;
        // True when the entry fires now.
        bool Check(int hash, float time, bool loops);
    };
    OneShotEffectHandler(Platform::Engine::Animator& animator, UnitEffectActivatorBase& activator,
                         const std::vector<UnitEffectActivatorBase::EffectSchedule>& schedules);
    void Update() override;
    const std::vector<ScheduleEntry>& Entries() const { return _entries; }

private:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    UnitEffectActivatorBase* _activator;
    std::vector<ScheduleEntry> _entries;
};

class NonOneShotEffectHandler : public UnitEffectActivatorBase::EffectHandler {
public:
    struct ScheduleEntry {
        int MotionHash = 0;
        float StartTime = -1;
        float EndTime = -1;
    };
    NonOneShotEffectHandler(Platform::Engine::Animator& animator, UnitEffectActivatorBase& activator,
                            const std::vector<UnitEffectActivatorBase::EffectSchedule>& schedules);
    void Update() override;
    const std::vector<ScheduleEntry>& Entries() const { return _entries; }

private:
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    UnitEffectActivatorBase* _activator;
    bool _lastActive = false;
    std::vector<ScheduleEntry> _entries;
};

class UnitParticleActivator : public Platform::Engine::Cloneable<UnitParticleActivator, UnitEffectActivatorBase>,
                              public IUnitParticleActivator {
public:
    UnitParticleActivator() = default;
    UnitParticleActivator(const UnitParticleActivator& other) : Cloneable(other) {}

    bool IsOneShot() const override;
    void StartEffect() override;
    void StopEffect() override;
    Common::Event<>& OnStartEffect() override { return _onStartEffect; }
    Common::Event<>& OnStopEffect() { return _onStopEffect; }

private:
    Platform::Engine::ParticleSystem* Particle() const;
    Common::Event<> _onStartEffect;
    Common::Event<> _onStopEffect;
};

class UnitWeaponTrailActivator : public Platform::Engine::Cloneable<UnitWeaponTrailActivator, UnitEffectActivatorBase> {
public:
    UnitWeaponTrailActivator() = default;
    UnitWeaponTrailActivator(const UnitWeaponTrailActivator& other) : Cloneable(other), _weaponTrail(other._weaponTrail) {}

    void OnSubSetup(Platform::Engine::Animator& animator) override;
    void StartEffect() override;
    void StopEffect() override;
    bool IsPrepared() const { return _isPrepared; }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        UnitEffectActivatorBase::RemapReferences(map);
        map.Remap(_weaponTrail);
    }

private:
    Platform::Engine::Routine Prepare();
    Platform::Engine::WeaponTrail* Trail();
    Platform::Engine::ObjectRef<Platform::Engine::WeaponTrail> _weaponTrail;
    bool _isPrepared = false;
};

class UnitAlphaBlendingTintActivator : public Platform::Engine::Cloneable<UnitAlphaBlendingTintActivator, UnitEffectActivatorBase> {
public:
    // Content.
    Platform::Engine::AnimationCurve _alphaCurve;
    Platform::Engine::Color _color{1, 1, 1, 1};
    bool _isOneShot = false;
    Platform::Engine::ObjectRef<UnitAnimator> _unitAnimator;

    UnitAlphaBlendingTintActivator() = default;
    UnitAlphaBlendingTintActivator(const UnitAlphaBlendingTintActivator& other)
        : Cloneable(other), _alphaCurve(other._alphaCurve), _color(other._color), _isOneShot(other._isOneShot),
          _unitAnimator(other._unitAnimator) {}

    bool IsOneShot() const override { return _isOneShot; }
    void OnSubSetup(Platform::Engine::Animator& animator) override;
    void OnSubUpdate() override;
    void StartEffect() override;
    void StopEffect() override;
    bool IsPlaying() const { return _isPlaying; }
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    bool _isPlaying = false;
    float _playingElapsed = 0;
};

}  // namespace Modules::UnitModels
