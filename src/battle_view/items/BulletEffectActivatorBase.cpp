/*
 * Turns a bullet's progress into effect starts. SetupInstance ties the activator to its bullet and
 * builds the handler's entries from EffectSchedules, so Update does nothing useful before it.
 * Update then passes the bullet's progress to the handler, which marks the entries reached and
 * calls StartEffect for the particles or the sound. SetupItemState clears the marks but keeps the
 * entries.
 */
#include "battle_view/items/BulletEffectActivatorBase.h"

#include "audio/AudioEvent.h"
#include "battle_view/items/BulletBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

bool BulletEffectActivatorBase::ScheduleEntry::Update(float currentProgress) {
    // The negated comparison also rejects a NaN progress. The target itself counts: a Fire entry
    // fires at progress 0, a Hit entry at exactly 1.
    if (_alreadyFired || !(currentProgress >= _targetProgress)) {
        return false;
    }
    _alreadyFired = true;
    return true;
}

BulletEffectActivatorBase::EffectHandler::EffectHandler(BulletBehaviour* bulletBehaviour, BulletEffectActivatorBase* activator,
                                                        const std::vector<EffectSchedule>& schedules)
    : _bulletBehaviour(bulletBehaviour), _activator(activator) {
    _entries.reserve(schedules.size());
    for (const EffectSchedule& schedule : schedules) {
        _entries.emplace_back(schedule.TargetProgress());
    }
}

void BulletEffectActivatorBase::EffectHandler::Reset() {
    for (ScheduleEntry& entry : _entries) {
        entry.Reset();
    }
}

void BulletEffectActivatorBase::EffectHandler::Update(float currentProgress) {
    bool fired = false;
    for (ScheduleEntry& entry : _entries) {
        // Every entry reached is marked, even when another already fired in this frame.
        fired = entry.Update(currentProgress) || fired;
    }
    if (fired && _activator != nullptr) {
        _activator->StartEffect();
    }
}

void BulletEffectActivatorBase::SetupInstance(BulletBehaviour& bullet) {
    _bulletBehaviour = &bullet;
    // A later change to EffectSchedules has no effect until this runs again, since the entries are
    // built here.
    _handler = EffectHandler(&bullet, this, EffectSchedules);
}

BulletBehaviour* BulletEffectActivatorBase::Bullet() const { return _bulletBehaviour.Get(); }

void BulletEffectActivatorBase::RemapReferences(const eng::ReferenceMap& map) { map.Remap(_bulletBehaviour); }

void BulletEffectActivatorBase::SetupItemState() { _handler.Reset(); }

void BulletEffectActivatorBase::Update() {
    const BulletBehaviour* bullet = _bulletBehaviour.Get();
    // Until the bullet has setup level 3 and a summon id its progress is not read, so no entry is
    // used up early.
    if (bullet == nullptr || bullet->SetupLevel() < 3 || bullet->SummonId() == -1) {
        return;
    }
    _handler.Update(bullet->Progress());
    OnSubUpdate();
}

void BulletParticleActivator::OnSubValidate() {
    _particle = GetGameObject().GetComponent<eng::ParticleSystem>();
    if (eng::ParticleSystem* particle = _particle.Get()) {
        particle->playOnAwake = false;
    }
}

void BulletParticleActivator::StartEffect() {
    if (eng::ParticleSystem* particle = _particle.Get()) {
        particle->Play();
    }
}

void BulletParticleActivator::StopEffect() {
    if (eng::ParticleSystem* particle = _particle.Get()) {
        particle->Stop();
    }
}

void BulletSoundActivator::StartEffect() {
    // Without an audio instance the sound is lost for this flight, as its entry is already marked.
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(audioId, 1.0f, AudioEvent::GetPan(GetTransform().Position()));
    }
}

}  // namespace Modules::BattleView
