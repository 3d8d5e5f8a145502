#pragma once
// Components that turn animation events into sounds.
//
// AnimationSoundBehaviour receives the sound events of an animated object: effect texts map to
// "Se_" + name (the chest-book and card-reveal names add the sound parameter's number), music texts
// to "Bgm_" + name; "Battle" cycles the battle music 0, 1, 2 over successive battle starts and
// "Battle_League" picks the league's music. AnimationSoundParameter selects that variant and can
// cap how many effects an object plays. UnitParticleActivatorSoundBehaviour plays a fixed battle
// effect whenever the unit's particle activator starts an effect.

#include "audio/AudioManager.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class AnimationSoundParameter : public Platform::Engine::Cloneable<AnimationSoundParameter> {
public:
    std::int32_t Param = 0;
    std::int32_t LimitTime = 0;  // 0: no limit
    std::int32_t LimitTimeCount = 0;
    void Initialize() {
        Param = 0;
        LimitTime = 0;
        LimitTimeCount = 0;
    }
};

class AnimationSoundBehaviour : public Platform::Engine::Cloneable<AnimationSoundBehaviour> {
public:
    static constexpr std::string_view SeUIBookOpen = "UIBook_Open";
    static constexpr std::string_view SeUICharacterAcqSered = "UICharacter_AcqSered";
    static constexpr std::string_view BgmBattle = "Battle";
    static constexpr std::string_view BgmBattleLeague = "Battle_League";
    static constexpr std::int32_t BgmNoMax = 2;

    // The number of the battle music to use next.
    static std::int32_t BgmCurrent() { return _bgmNo; }

    // The playback speed of the object's animator; nothing when it has none (speed 1).
    std::optional<float> AnimatorSpeed;

    void AnimationSoundEvent(std::string_view text);
    void AnimationSoundStopEvent(std::string_view name);
    void AnimationSoundAllStopEvent();
    void AnimationSoundMute(std::int32_t value);
    void AnimationBgmEvent(std::string_view text);
    void AnimationBgmStopEvent();

    AnimationSoundBehaviour() = default;
    // A copy starts with its own empty sound memory.
    AnimationSoundBehaviour(const AnimationSoundBehaviour& other) : Cloneable(other), AnimatorSpeed(other.AnimatorSpeed) {}

protected:
    void Awake() override;

private:
    float Speed() const { return AnimatorSpeed.value_or(1.0f); }
    std::optional<Platform::Audio::SoundHandle> PlayEffect(std::string_view name);
    std::optional<Platform::Audio::SoundHandle> PlayMusic(std::string_view name);

    inline static std::int32_t _bgmNo = 0;
    Platform::Engine::ObjectRef<AnimationSoundParameter> _animationSoundParameter;
    AudioManager _audioManager;
};

// What the unit's particle activator offers: the event raised when it starts a scheduled effect.
class IUnitParticleActivator {
public:
    virtual ~IUnitParticleActivator() = default;
    virtual Common::Event<>& OnStartEffect() = 0;
};

class UnitParticleActivatorSoundBehaviour : public Platform::Engine::Cloneable<UnitParticleActivatorSoundBehaviour> {
public:
    std::string AudioId;

    UnitParticleActivatorSoundBehaviour() = default;
    UnitParticleActivatorSoundBehaviour(const UnitParticleActivatorSoundBehaviour& other)
        : Cloneable(other), AudioId(other.AudioId) {}

protected:
    void Start() override;

private:
    Common::Connection _subscription;
};

}  // namespace Modules
