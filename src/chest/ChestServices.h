#pragma once
// What the chest popups call outside the frame: the tutorial's step, the wait loop and the music
// volume, the card sprites and the rewarded-video service. An unbound hook takes its default (the
// tutorial overlay, the sound front, the card sprite loader, the program's ads wrapper); tests bind
// what they observe.

#include "platform/engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {
class RewardedAdsInitializer;
}

namespace Modules::Chest {

struct ChestServices {
    std::function<void(std::int32_t step)> NextStatusDetail;                      // Tutorial.NextStatusDetail
    std::function<std::optional<std::uint32_t>(std::string_view audioId)> PlaySe;  // AudioEvent.OnPlaySe(id, 1, 0)
    std::function<void(std::uint32_t sound)> StopSound;
    std::function<void(float factor)> SetBgmVolume;  // AudioEvent.OnSetVolumeBgm
    std::function<void()> ResumeAudio;               // AudioEvent.OnResumeAudio
    std::function<float()> DecreaseBgmVolume;        // the design constants' value
    std::function<std::shared_ptr<Platform::Engine::Sprite>(std::string_view devCardName)> CardSprite;
    std::function<RewardedAdsInitializer*()> RewardedAds;

    static ChestServices& Current();
    static void Reset();

    // The calls through the hooks, with their defaults.
    static void TutorialNextStatusDetail(std::int32_t step);
    static std::optional<std::uint32_t> Se(std::string_view audioId);
    static void Stop(std::uint32_t sound);
    static void BgmVolume(float factor);
    static void Resume();
    static float LoweredBgmVolume();
    static std::shared_ptr<Platform::Engine::Sprite> HandSprite(std::string_view devCardName);
    static RewardedAdsInitializer* Ads();
};

// The wait time of a chest: whole hours then, from 60 s left over, whole minutes; minutes alone
// below an hour; seconds below a minute.
std::string ChestWaitTimeText(std::int64_t waitSeconds);

// True while the tutorial is unfinished and stands at the first battle's end (8193).
bool AtFirstBattleFinished();

}  // namespace Modules::Chest
