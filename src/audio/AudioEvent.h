#pragma once
// The one sound front: effects (OnPlaySe, OnPlayBattleSe), music (OnPlayBgm) and category pause,
// all by audio id, over the backend of AudioServices. A component of the root scene; Instance()
// answers the live one.
//
// An effect plays when effects are not muted, the backend knows the id and the row's ratio test
// passes; the caller's volume multiplies the item's. One music id plays at a time: asking for the
// playing id again changes nothing, another id stops the old one first.
//
// Pause saves the four category volumes and pauses the categories; resume unpauses them and sets
// the saved volumes back. A volume set through SetCategoryVolume during the pause (a sound setting)
// replaces the saved one, so the setting wins at resume.

#include "platform/audio/AudioBackend.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class AudioEvent : public Platform::Engine::Cloneable<AudioEvent> {
public:
    using SoundHandle = Platform::Audio::SoundHandle;
    // World units from the centre to the side where the pan is full.
    static constexpr float PanWidth = 14.5f;

    // The live instance, or null.
    static AudioEvent* Instance() { return _instance; }

    std::optional<SoundHandle> OnPlaySe(std::string_view audioId, float volume, float pan);
    // Only while a battle exists and is in play.
    std::optional<SoundHandle> OnPlayBattleSe(std::string_view audioId, float volume, float pan);
    // "Se_" + unit name + "_" + animation name at volume 1; nothing without the unit's settings.
    std::optional<SoundHandle> OnPlayBattleUnitSe(const std::optional<std::string>& unitName,
                                                  std::string_view animationName, float pan);
    static float GetPan(const Platform::Engine::Vector3& position);

    // Nothing when the id already plays (it goes on) or when it cannot start.
    std::optional<SoundHandle> OnPlayBgm(std::string_view audioId);
    void OnStopBgm();
    // The playing music's start volume times the factor.
    void OnSetVolumeBgm(float factor);
    void StopAll();
    void StopAllSe();
    void OnPauseAudio();
    void OnResumeAudio();

    bool SeMute() const { return _seMute; }
    void SetSeMute(bool value) { _seMute = value; }
    bool IsPaused() const { return _isPause; }
    const std::string& PlayingBgmAudioId() const { return _playingBgmAudioId; }

    // The sound settings' way to set a category volume (1 on, 0 off); safe during a pause.
    static void SetCategoryVolume(std::string_view category, float volume);

    AudioEvent() = default;
    AudioEvent(const AudioEvent& other);
    ~AudioEvent() override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    float* SavedVolume(std::string_view category);

    inline static AudioEvent* _instance = nullptr;
    bool _seMute = false;
    float _uiBgmVolume = 0;
    float _uiSeVolume = 0;
    float _battleBgmVolume = 0;
    float _battleSeVolume = 0;
    std::string _categoryUiBgm = "UiBgm";
    std::string _categoryUiSe = "UiSe";
    std::string _categoryBattleBgm = "BattleBgm";
    std::string _categoryBattleSe = "BattleSe";
    bool _isPause = false;
    std::string _playingBgmAudioId;
    std::optional<SoundHandle> _playingBgmAudioObject;
    float _playingBgmDefaultVolume = 0;
};

}  // namespace Modules
