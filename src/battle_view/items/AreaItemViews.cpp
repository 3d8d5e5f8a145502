/*
 * Runs area effects from a set of turn timers filed with the battle scene. SetupItemState files
 * the timers, places the view and shows its circle; OnItemTimer of each concrete class then turns
 * the timer values into starting the particles, finishing them and returning to the pool. The base
 * class files the values 0 and 1 itself, so each TimerEvent enum must keep StartEffect at 0 and
 * FinishEffect at 1, while the destroy value comes from the subclass. The frog effect adds two
 * timers for its sounds.
 */
#include "battle_view/items/AreaItemViews.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"

#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;

void AreaItemBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    ItemBehaviourBase::SetupCopyable(std::move(settings), isEnemy);
    // Emptied first so that a repeated call does not list the same particle systems twice.
    _Particles.clear();
    for (eng::ParticleSystem* particles : GetGameObject().GetComponentsInChildren<eng::ParticleSystem>(true)) {
        _Particles.emplace_back(particles);
    }
}

void AreaItemBehaviour::RemapReferences(const eng::ReferenceMap& map) { map.Remap(_Particles); }

std::int32_t AreaItemBehaviour::EndTurn(std::int32_t turn, std::int32_t duration) const {
    // The margin is cut to whole turns: with the default 1.5, T = 100 and D = 5 give 100 + 5 + 7 =
    // 112, as 7.5 becomes 7.
    return turn + duration + static_cast<std::int32_t>(static_cast<float>(duration) * PlayEffectTerminateMargin);
}

void AreaItemBehaviour::AddTimer(std::int32_t turn, std::int32_t value) const {
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->AddTimer(SummonId(), turn, value);
    }
}

bool AreaItemBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    ItemBehaviourBase::SetupItemState(owner, message, isReset);
    if (message == nullptr) {
        // An area effect exists only by its creation message.
        ReturnToPool();
        return false;
    }
    _runningParticle = false;
    const std::int32_t turn = message->Turn();
    const std::int32_t duration = message->Duration();
    const std::int32_t end = EndTurn(turn, duration);
    // Checked before the timers are filed, so a view that goes back here leaves none of them
    // behind for its summon id.
    if (BattleViewTime::CurrentTurn() >= end) {
        ReturnToPool();
        return false;
    }
    AddTimer(turn + BattleInterfaceUtilities::SecToTurn(PlayEffectDelay), 0);
    AddTimer(turn + duration, 1);
    AddTimer(end, DestroyTimerValue());
    AddOwnTimers(turn, duration);
    eng::Vector3 position = GetLocalPositionFromFieldPosition(message->Position());
    position.y += PositionYOffset();
    GetTransform().SetLocalPosition(position);
    // Must come before ShowCircle, because StopParticles also hides the circle.
    StopParticles();
    ShowCircle(message->AttackRadius(), GetTransform().Position());
    return true;
}

void AreaItemBehaviour::PlayParticles() {
    if (_runningParticle) {
        return;
    }
    for (const eng::ObjectRef<eng::ParticleSystem>& particles : _Particles) {
        if (eng::ParticleSystem* p = particles.Get()) {
            p->Play();
        }
    }
    _runningParticle = true;
}

void AreaItemBehaviour::StopParticles() {
    for (const eng::ObjectRef<eng::ParticleSystem>& particles : _Particles) {
        if (eng::ParticleSystem* p = particles.Get()) {
            p->Stop();
        }
    }
    _runningParticle = false;
    HideCircle();
}

void AreaItemBehaviour::FinishParticles() {
    // When the start timer has not run, only the circle is left to remove.
    if (_runningParticle) {
        StopParticles();
    } else {
        HideCircle();
    }
}

void AreaItemBehaviour::OnSaveToPool() {
    _runningParticle = false;
    ItemBehaviourBase::OnSaveToPool();
}

// ---- Frog echo

void FrogEchoBehaviour::AddOwnTimers(std::int32_t turn, std::int32_t duration) {
    // Handles kept from an earlier use are dropped, not stopped, so StopSound can act only on
    // sounds of this use.
    _audioObjectAttacking.reset();
    _audioObjectAttackingVoice.reset();
    AddTimer(turn + BattleInterfaceUtilities::SecToTurn(PlaySoundDelay), static_cast<std::int32_t>(TimerEvent::PlaySound));
    // Falls on the same turn as FinishEffect, so the sounds end with the particles' run and not
    // with the fade.
    AddTimer(turn + duration, static_cast<std::int32_t>(TimerEvent::StopSound));
}

void FrogEchoBehaviour::OnItemTimer(std::int32_t, std::int32_t value) {
    switch (value) {
    case static_cast<std::int32_t>(TimerEvent::StartEffect):
        PlayParticles();
        return;
    case static_cast<std::int32_t>(TimerEvent::FinishEffect):
        FinishParticles();
        return;
    case static_cast<std::int32_t>(TimerEvent::PlaySound):
        if (AudioEvent* audio = AudioEvent::Instance()) {
            const float pan = AudioEvent::GetPan(GetTransform().Position());
            _audioObjectAttacking = audio->OnPlayBattleSe(AttackingSoundId, 1, pan);
            _audioObjectAttackingVoice = audio->OnPlayBattleSe(AttackingVoiceSoundId, 1, pan);
        }
        return;
    case static_cast<std::int32_t>(TimerEvent::StopSound):
        // A sound that has ended by itself is left alone.
        if (Platform::Audio::IAudioBackend* backend = AudioServices::Get().Backend) {
            for (std::optional<Platform::Audio::SoundHandle>* sound : {&_audioObjectAttacking, &_audioObjectAttackingVoice}) {
                if (*sound && backend->IsPlaying(**sound)) {
                    backend->Stop(**sound);
                }
                // Reset even when the sound was no longer playing, so an ended handle is not used
                // again.
                sound->reset();
            }
        }
        return;
    // Destroy (4) lands here, as does any value without a case.
    default:
        ReturnToPool();
        return;
    }
}

// ---- Penguin rink and skunk gas

void PenguinRinkBehaviour::OnItemTimer(std::int32_t, std::int32_t value) {
    // Destroy (2) has no test of its own: whatever is neither start nor finish returns the view.
    if (value == static_cast<std::int32_t>(TimerEvent::StartEffect)) {
        PlayParticles();
    } else if (value == static_cast<std::int32_t>(TimerEvent::FinishEffect)) {
        FinishParticles();
    } else {
        ReturnToPool();
    }
}

void SkunkGasBehaviour::OnItemTimer(std::int32_t, std::int32_t value) {
    // Compared with this class's own enum, whose values match the rink's; value 2 falls to the
    // last branch.
    if (value == static_cast<std::int32_t>(TimerEvent::StartEffect)) {
        PlayParticles();
    } else if (value == static_cast<std::int32_t>(TimerEvent::FinishEffect)) {
        FinishParticles();
    } else {
        ReturnToPool();
    }
}

}  // namespace Modules::BattleView
