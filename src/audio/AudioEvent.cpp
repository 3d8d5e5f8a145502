/*
 * Sends play, stop and pause requests to the backend that AudioServices holds at the moment of the
 * call; without one, nothing sounds. Effects pass a chain of gates, from unit to battle to plain
 * effect, and are not remembered. Music leaves its id, handle and start volume behind, and later
 * play, stop and volume calls work from these. Pause and resume share one flag and four saved
 * volumes, which the static category setter reaches through the live instance.
 */
#include "audio/AudioEvent.h"

#include "audio/AudioServices.h"
#include "audio/AudioUtility.h"

#include <algorithm>

namespace Modules {

namespace {
Platform::Audio::IAudioBackend* Backend() { return AudioServices::Get().Backend; }
}  // namespace

// A copy takes over the mute flag alone, so it claims no music it did not start and no pause it
// did not make.
AudioEvent::AudioEvent(const AudioEvent& other) : Cloneable(other), _seMute(other._seMute) {}

// The instance pointer is raw, so it is cleared here as well as in OnDestroy; the comparison
// leaves another live instance in place.
AudioEvent::~AudioEvent() {
    if (_instance == this) _instance = nullptr;
}

// The first component to wake keeps the role; a later one does not replace it.
void AudioEvent::Awake() {
    if (_instance == nullptr) _instance = this;
}

void AudioEvent::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void AudioEvent::OnApplicationPause(bool paused) {
    if (paused) {
        OnPauseAudio();
    } else {
        OnResumeAudio();
    }
}

std::optional<AudioEvent::SoundHandle> AudioEvent::OnPlaySe(std::string_view audioId, float volume, float pan) {
    auto* backend = Backend();
    // The ratio test stands last, so it is asked only for effects that could otherwise play.
    if (backend == nullptr || _seMute || !backend->IsKnownItem(audioId) || !AudioUtility::IsPlayByRatio(audioId)) {
        return std::nullopt;
    }
    const auto sound = backend->Play(audioId);
    if (!sound) return std::nullopt;
    // A sound that starts at 0.8 and is asked for at 0.5 ends at 0.4.
    backend->SetVolume(*sound, backend->GetVolume(*sound) * volume);
    backend->SetPan(*sound, pan);
    return sound;
}

std::optional<AudioEvent::SoundHandle> AudioEvent::OnPlayBattleSe(std::string_view audioId, float volume, float pan) {
    // CurrentBattle can be called untested because AudioServices fills it with a default when it
    // is unset.
    const auto battle = AudioServices::Get().CurrentBattle();
    if (!battle || !battle->IsPlay) return std::nullopt;
    return OnPlaySe(audioId, volume, pan);
}

std::optional<AudioEvent::SoundHandle> AudioEvent::OnPlayBattleUnitSe(const std::optional<std::string>& unitName,
                                                                      std::string_view animationName, float pan) {
    if (!unitName) return std::nullopt;
    // The id must keep the shape that AudioLoader::SetupBattleSe registers, or the backend will
    // not know it.
    return OnPlayBattleSe("Se_" + *unitName + "_" + std::string(animationName), 1.0f, pan);
}

float AudioEvent::GetPan(const Platform::Engine::Vector3& position) {
    // Only x counts: 7.25 gives 0.5, and -29 gives -2, which is clamped to -1.
    return std::clamp(position.x / PanWidth, -1.0f, 1.0f);
}

std::optional<AudioEvent::SoundHandle> AudioEvent::OnPlayBgm(std::string_view audioId) {
    auto* backend = Backend();
    if (backend == nullptr || audioId == _playingBgmAudioId) return std::nullopt;
    // The old music stops before the new one is tried. If the new one fails, the memory is
    // cleared, so the old id can be started again.
    if (!_playingBgmAudioId.empty()) backend->StopItem(_playingBgmAudioId);
    const auto sound = backend->Play(audioId);
    if (sound) {
        _playingBgmAudioObject = sound;
        // Read before any factor is applied, so OnSetVolumeBgm does not compound: from 0.8,
        // factors 0.5 and then 1 give 0.4 and then 0.8.
        _playingBgmDefaultVolume = backend->GetVolume(*sound);
        _playingBgmAudioId = std::string(audioId);
    } else {
        _playingBgmAudioObject.reset();
        _playingBgmAudioId.clear();
    }
    return sound;
}

void AudioEvent::OnStopBgm() {
    auto* backend = Backend();
    if (backend != nullptr && _playingBgmAudioObject) backend->Stop(*_playingBgmAudioObject);
    _playingBgmAudioId.clear();
    _playingBgmAudioObject.reset();
    _playingBgmDefaultVolume = 0;
}

void AudioEvent::OnSetVolumeBgm(float factor) {
    auto* backend = Backend();
    if (backend != nullptr && _playingBgmAudioObject) {
        backend->SetVolume(*_playingBgmAudioObject, _playingBgmDefaultVolume * factor);
    }
}

void AudioEvent::StopAll() {
    if (auto* backend = Backend()) backend->StopAll();
    // With the id kept, OnPlayBgm would take this music as still playing and refuse to start it.
    _playingBgmAudioId.clear();
}

void AudioEvent::StopAllSe() {
    if (auto* backend = Backend()) {
        backend->StopCategory(_categoryUiSe);
        backend->StopCategory(_categoryBattleSe);
    }
}

void AudioEvent::OnPauseAudio() {
    auto* backend = Backend();
    // A second pause must not read the volumes again, since the saved ones may already hold a
    // newer setting.
    if (_isPause || backend == nullptr) return;
    _isPause = true;
    _uiBgmVolume = backend->GetCategoryVolume(_categoryUiBgm);
    _uiSeVolume = backend->GetCategoryVolume(_categoryUiSe);
    _battleBgmVolume = backend->GetCategoryVolume(_categoryBattleBgm);
    _battleSeVolume = backend->GetCategoryVolume(_categoryBattleSe);
    backend->PauseCategory(_categoryUiBgm);
    backend->PauseCategory(_categoryBattleBgm);
    backend->PauseCategory(_categoryUiSe);
    backend->PauseCategory(_categoryBattleSe);
}

void AudioEvent::OnResumeAudio() {
    auto* backend = Backend();
    // The saved volumes start at 0, so a resume without a pause would silence all four categories.
    if (!_isPause || backend == nullptr) return;
    _isPause = false;
    backend->UnpauseCategory(_categoryUiBgm);
    backend->UnpauseCategory(_categoryBattleBgm);
    backend->UnpauseCategory(_categoryUiSe);
    backend->UnpauseCategory(_categoryBattleSe);
    backend->SetCategoryVolume(_categoryUiBgm, _uiBgmVolume);
    backend->SetCategoryVolume(_categoryUiSe, _uiSeVolume);
    backend->SetCategoryVolume(_categoryBattleBgm, _battleBgmVolume);
    backend->SetCategoryVolume(_categoryBattleSe, _battleSeVolume);
}

float* AudioEvent::SavedVolume(std::string_view category) {
    if (category == _categoryUiBgm) return &_uiBgmVolume;
    if (category == _categoryUiSe) return &_uiSeVolume;
    if (category == _categoryBattleBgm) return &_battleBgmVolume;
    if (category == _categoryBattleSe) return &_battleSeVolume;
    return nullptr;
}

void AudioEvent::SetCategoryVolume(std::string_view category, float volume) {
    if (auto* backend = Backend()) backend->SetCategoryVolume(category, volume);
    // Outside a pause the saved copy needs no update, because the next pause reads the backend
    // afresh.
    if (_instance != nullptr && _instance->_isPause) {
        if (float* saved = _instance->SavedVolume(category)) *saved = volume;
    }
}

}  // namespace Modules
