/*
 * Turns the states playing on a controller into start and stop calls on particles, weapon trails
 * and tints. Enabling an activator looks for its controller and sets it up once, which picks a
 * one-shot or a windowed handler and converts the schedules to entries. Update then lets the
 * handler compare the playing states with those entries and call StartEffect or StopEffect, before
 * the activator's own per-frame work runs. The tint reaches the model through UnitAnimator's
 * DamagedColor, which it overwrites while it plays.
 */
#include "unit_models/UnitEffectActivator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/ModelBattleLogic.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <algorithm>
#include <cmath>

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {

// Layers are searched in order, so a name used on two layers resolves to the earlier one. The
// result points into the controller's own data and is null when there is no controller or no such
// state.
const eng::AnimatorStateData* FindClip(const eng::Animator& animator, std::string_view name) {
    if (!animator.Controller()) return nullptr;
    for (const auto& layer : animator.Controller()->layers) {
        for (const auto& state : layer.states) {
            if (state.name == name) return &state;
        }
    }
    return nullptr;
}

// A clip of 2 seconds at 30 frames per second has 60 frames, so frame 15 becomes 0.25. A clip
// without length or frame rate gives 0 instead of a division by zero.
float FrameToTime(const eng::AnimatorStateData& clip, int frame) {
    const float total = clip.frameRate * clip.length;
    return total > 0 ? static_cast<float>(frame) / total : 0.0f;
}

// A looping state at 2.25 yields 0.25. A state that does not loop keeps its time, so once past 1
// it stays beyond windows that end within the clip.
float LoopTime(const eng::AnimatorStateInfo& info) {
    return info.loop ? info.normalizedTime - std::floor(info.normalizedTime) : info.normalizedTime;
}

bool HasBattleLogic(const eng::GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (dynamic_cast<const IModelBattleLogic*>(&object.GetComponentAt(i)) != nullptr) return true;
    }
    return false;
}

}  // namespace

// ---- Base

std::vector<std::string_view> UnitEffectActivatorBase::MotionNames() const {
    std::vector<std::string_view> names;
    for (const UnitMotionDescription* motion : UnitMotionDescriptions::GetAll()) names.push_back(motion->Name);
    return names;
}

int UnitEffectActivatorBase::GetLayer(std::string_view motionName) {
    const UnitMotionDescription* motion = UnitMotionDescriptions::Find(motionName);
    return motion != nullptr ? motion->Layer : -1;
}

void UnitEffectActivatorBase::Setup(eng::Animator* animator) {
    if (_isSetup) return;
    // Set before the null check, so a call without a controller uses up the one set-up too.
    _isSetup = true;
    Animator = animator;
    if (animator == nullptr) {
        SetEnabled(false);
        return;
    }
    // IsOneShot is asked here and the schedules are converted here; later changes to either do not
    // reach the handler.
    if (IsOneShot()) _handler = std::make_unique<OneShotEffectHandler>(*animator, *this, _effectSchedules);
    else _handler = std::make_unique<NonOneShotEffectHandler>(*animator, *this, _effectSchedules);
    OnSubSetup(*animator);
}

void UnitEffectActivatorBase::StartEffectByManually(std::string_view motionName) {
    for (const auto& schedule : _effectSchedules) {
        // Returning at the first match starts the effect once even if the motion is scheduled
        // twice. The handler is bypassed, so its firing state stays as it was.
        if (schedule.MotionName() == motionName) {
            StartEffect();
            return;
        }
    }
}

void UnitEffectActivatorBase::OnEnable() {
    if (!Animator) {
        for (eng::Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            // The climb ends at the nearest ancestor with a controller, whether or not it has
            // battle logic. Without it the reference stays empty and Setup is not called, so a
            // later enable can search again.
            if (auto* animator = t->GetGameObject().GetComponent<eng::Animator>()) {
                if (HasBattleLogic(t->GetGameObject())) Animator = animator;
                break;
            }
        }
    }
    if (auto* animator = Animator.Get()) Setup(animator);
    if (_handler) StopEffect();
}

void UnitEffectActivatorBase::Update() {
    // The handler goes first, so a tint started in this frame already gets its first time step
    // from OnSubUpdate.
    if (_handler) _handler->Update();
    OnSubUpdate();
}

// ---- One-shot

OneShotEffectHandler::OneShotEffectHandler(eng::Animator& animator, UnitEffectActivatorBase& activator,
                                           const std::vector<UnitEffectActivatorBase::EffectSchedule>& schedules)
    : _animator(&animator), _activator(&activator) {
    for (const auto& schedule : schedules) {
        ScheduleEntry entry;
        if (const auto* clip = FindClip(animator, schedule.MotionName())) entry.TargetTime = FrameToTime(*clip, schedule.StartFrame());
        entry.MotionHash = eng::Animator::StringToHash(schedule.MotionName());
        entry.Layer = UnitEffectActivatorBase::GetLayer(schedule.MotionName());
        _entries.push_back(entry);
    }
}

// With a target of 0.25 on a looping motion, 0.2 does nothing, 0.3 fires and 0.9 is held back. At
// 1.1 the time falls to 0.1, which rearms the entry, and 1.3 fires again.
bool OneShotEffectHandler::ScheduleEntry::Check(int hash, float time, bool loops) {
    if (loops) time -= std::floor(time);
    if (hash != _lastMotionHash || time < _lastUpdateTime) {
        _alreadyFiredInCurrentLoop = false;
    } else if (_alreadyFiredInCurrentLoop) {
        // The time must advance even while firing is held back. If it stayed at 0.3, a step from
        // 0.9 to 1.35 would not look like time going back, and the new loop would not fire.
        _lastMotionHash = hash;
        _lastUpdateTime = time;
        return false;
    }
    _lastMotionHash = hash;
    _lastUpdateTime = time;
    if (hash == MotionHash && time >= TargetTime) {
        _alreadyFiredInCurrentLoop = true;
        return true;
    }
    return false;
}

void OneShotEffectHandler::Update() {
    auto* animator = _animator.Get();
    if (animator == nullptr) return;
    bool fired = false;
    const std::size_t layers = std::min(animator->LayerCount(), UnitMotionDescriptions::Layers.size());
    for (std::size_t i = 0; i < layers; ++i) {
        const auto info = animator->GetCurrentAnimatorStateInfo(static_cast<int>(i));
        for (auto& entry : _entries) {
            // An entry follows its own layer alone; states from another layer would change its
            // last hash and rearm it.
            if (entry.Layer == UnitMotionDescriptions::Layers[i]) {
                // Check stands left of the or so that it runs even after another entry has fired,
                // since it also records the hash and time. Several hits in one frame still give
                // one start.
                fired = entry.Check(info.shortNameHash, info.normalizedTime, info.loop) || fired;
            }
        }
    }
    if (fired) _activator->StartEffect();
}

// ---- Windowed

NonOneShotEffectHandler::NonOneShotEffectHandler(eng::Animator& animator, UnitEffectActivatorBase& activator,
                                                 const std::vector<UnitEffectActivatorBase::EffectSchedule>& schedules)
    : _animator(&animator), _activator(&activator) {
    for (const auto& schedule : schedules) {
        ScheduleEntry entry;
        if (const auto* clip = FindClip(animator, schedule.MotionName())) {
            entry.StartTime = FrameToTime(*clip, schedule.StartFrame());
            entry.EndTime = FrameToTime(*clip, schedule.EndFrame());
        }
        entry.MotionHash = eng::Animator::StringToHash(schedule.MotionName());
        _entries.push_back(entry);
    }
}

void NonOneShotEffectHandler::Update() {
    auto* animator = _animator.Get();
    if (animator == nullptr) return;
    bool active = false;
    for (std::size_t i = 0; i < animator->LayerCount() && !active; ++i) {
        const auto info = animator->GetCurrentAnimatorStateInfo(static_cast<int>(i));
        const float t = LoopTime(info);
        for (const auto& entry : _entries) {
            // Both ends belong to the window: 0.25 to 0.5 is on at exactly 0.5.
            if (info.shortNameHash == entry.MotionHash && entry.StartTime <= t && t <= entry.EndTime) {
                active = true;
                break;
            }
        }
    }
    // Windows that touch or overlap count as one stretch, so passing from one to the next does not
    // restart the effect.
    if (active == _lastActive) return;
    _lastActive = active;
    if (active) _activator->StartEffect();
    else _activator->StopEffect();
}

// ---- Particles

eng::ParticleSystem* UnitParticleActivator::Particle() const { return GetComponent<eng::ParticleSystem>(); }

// A particle system that does not loop plays out by itself, and the one-shot handler never stops
// it. Without a particle system the activator counts as windowed.
bool UnitParticleActivator::IsOneShot() const {
    const auto* particle = Particle();
    return particle != nullptr && !particle->loop;
}

void UnitParticleActivator::StartEffect() {
    if (auto* particle = Particle()) particle->Play();
    // Listeners are told even when there is no particle system to play.
    _onStartEffect.Invoke();
}

void UnitParticleActivator::StopEffect() {
    if (auto* particle = Particle()) particle->Stop();
    _onStopEffect.Invoke();
}

// ---- Weapon trail

eng::WeaponTrail* UnitWeaponTrailActivator::Trail() {
    if (!_weaponTrail) _weaponTrail = GetGameObject().GetComponentInChildren<eng::WeaponTrail>(true);
    return _weaponTrail.Get();
}

void UnitWeaponTrailActivator::OnSubSetup(eng::Animator&) {
    if (auto* trail = Trail()) trail->Initialize();
    if (GetGameObject().ActiveInHierarchy()) StartRoutine(Prepare());
}

eng::Routine UnitWeaponTrailActivator::Prepare() {
    // The trail needs one frame with its ribbon initialised before it can be switched.
    co_await eng::NextFrame{};
    if (auto* trail = Trail()) trail->Deactivate();
    // Opens StartEffect and StopEffect, which ignore calls until now; an earlier start is dropped,
    // not kept for later.
    _isPrepared = true;
}

void UnitWeaponTrailActivator::StartEffect() {
    if (!_isPrepared) return;
    if (auto* trail = Trail()) trail->Activate();
}

void UnitWeaponTrailActivator::StopEffect() {
    if (!_isPrepared) return;
    if (auto* trail = Trail()) trail->Deactivate();
}

// ---- Tint

void UnitAlphaBlendingTintActivator::RemapReferences(const eng::ReferenceMap& map) {
    UnitEffectActivatorBase::RemapReferences(map);
    map.Remap(_unitAnimator);
}

void UnitAlphaBlendingTintActivator::OnSubSetup(eng::Animator& animator) {
    // A reference set in the content wins over the UnitAnimator on the controller's object.
    if (!_unitAnimator) _unitAnimator = animator.GetComponent<UnitAnimator>();
}

void UnitAlphaBlendingTintActivator::StartEffect() {
    // The default tint has alpha 0, so a restart clears what the previous run left.
    if (auto* unit = _unitAnimator.Get()) unit->DamagedColor = UnitAnimator::DefaultColor;
    _playingElapsed = 0;
    _isPlaying = true;
}

void UnitAlphaBlendingTintActivator::StopEffect() {
    if (auto* unit = _unitAnimator.Get()) unit->DamagedColor = UnitAnimator::DefaultColor;
    _isPlaying = false;
}

void UnitAlphaBlendingTintActivator::OnSubUpdate() {
    if (!_isPlaying) return;
    _playingElapsed += GetEngine().GetTime().DeltaTime();
    if (auto* unit = _unitAnimator.Get()) unit->DamagedColor = {_color.r, _color.g, _color.b, _alphaCurve.Evaluate(_playingElapsed)};
    // With a last key at 0.5 and steps of 0.2, the third update reaches 0.6 and StopEffect
    // replaces the tint just written. A windowed tint goes on until its handler stops it.
    if (IsOneShot() && _playingElapsed > _alphaCurve.LastKeyTime()) StopEffect();
}

}  // namespace Modules::UnitModels
