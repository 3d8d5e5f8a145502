/*
 * Turns animation event calls into sound effects and music. Event text and the current speed go to
 * _audioManager together with PlayEffect or PlayMusic as the callback, which builds an audio id
 * from the name and starts it through AudioEvent. Stopping a named effect goes by handle to the
 * audio backend, while stop-all, mute and music stop go straight to AudioEvent. A second component
 * plays its own AudioId each time the unit's particle activator starts an effect.
 */
#include "audio/AnimationSoundBehaviour.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "platform/engine/GameObject.h"

namespace Modules {

void AnimationSoundBehaviour::Awake() {
    _animationSoundParameter = GetGameObject().GetComponentInChildren<AnimationSoundParameter>(true);
}

std::optional<Platform::Audio::SoundHandle> AnimationSoundBehaviour::PlayEffect(std::string_view name) {
    AnimationSoundParameter* parameter = _animationSoundParameter.Get();
    // A LimitTime of 0 means no limit. The count rises before playback is tried, so a call that
    // finds no AudioEvent still uses one up.
    if (parameter != nullptr && parameter->LimitTime != 0) {
        if (parameter->LimitTimeCount >= parameter->LimitTime) return std::nullopt;
        ++parameter->LimitTimeCount;
    }
    std::string audioId = "Se_" + std::string(name);
    // These two names have numbered variants: Param 2 appends "2", and a missing parameter appends
    // "0".
    if (name == SeUIBookOpen || name == SeUICharacterAcqSered) {
        audioId += std::to_string(parameter != nullptr ? parameter->Param : 0);
    }
    AudioEvent* audio = AudioEvent::Instance();
    return audio != nullptr ? audio->OnPlaySe(audioId, 1.0f, 0.0f) : std::nullopt;
}

std::optional<Platform::Audio::SoundHandle> AnimationSoundBehaviour::PlayMusic(std::string_view name) {
    std::string audioId;
    if (name == BgmBattle) {
        audioId = "Bgm_Battle" + std::to_string(_bgmNo);
        // Advances on each request and wraps after BgmNoMax, which is itself still played.
        ++_bgmNo;
        if (_bgmNo > BgmNoMax) _bgmNo = 0;
    } else if (name == BgmBattleLeague) {
        const auto league = AudioServices::Get().PlayerLeague();
        // Ids count from 0, so league 3 gives "Bgm_Battle_League2"; no league shares 0 with league
        // 1.
        audioId = "Bgm_Battle_League" + std::to_string(league ? *league - 1 : 0);
    } else {
        audioId = "Bgm_" + std::string(name);
    }
    AudioEvent* audio = AudioEvent::Instance();
    return audio != nullptr ? audio->OnPlayBgm(audioId) : std::nullopt;
}

void AnimationSoundBehaviour::AnimationSoundEvent(std::string_view text) {
    if (text == "null") return;
    _audioManager.Play(text, Speed(), [this](std::string_view n) { return PlayEffect(n); }, false);
}

void AnimationSoundBehaviour::AnimationSoundStopEvent(std::string_view name) {
    _audioManager.Stop(name, [](Platform::Audio::SoundHandle sound) {
        if (auto* backend = AudioServices::Get().Backend) backend->Stop(sound);
    });
}

void AnimationSoundBehaviour::AnimationSoundAllStopEvent() {
    if (AudioEvent* audio = AudioEvent::Instance()) audio->StopAllSe();
}

void AnimationSoundBehaviour::AnimationSoundMute(std::int32_t value) {
    if (AudioEvent* audio = AudioEvent::Instance()) audio->SetSeMute(value != 0);
}

void AnimationSoundBehaviour::AnimationBgmEvent(std::string_view text) {
    _audioManager.Play(text, Speed(), [this](std::string_view n) { return PlayMusic(n); }, false);
}

void AnimationSoundBehaviour::AnimationBgmStopEvent() {
    if (AudioEvent* audio = AudioEvent::Instance()) audio->OnStopBgm();
}

void UnitParticleActivatorSoundBehaviour::Start() {
    auto* activator = GetGameObject().GetComponent<IUnitParticleActivator>();
    // Dropped before the null check, so a repeated Start neither doubles the sound nor keeps an
    // old activator's connection.
    _subscription.Disconnect();
    if (activator == nullptr) return;
    _subscription = activator->OnStartEffect().Connect([this] {
        if (AudioEvent* audio = AudioEvent::Instance()) audio->OnPlayBattleSe(AudioId, 1.0f, 0.0f);
    });
}

}  // namespace Modules
