#pragma once
// Registers sounds from the audio-id table into the four categories of the backend.
//
// A clip comes from the built-in resource "Audio/" + clip name, else (once the preinstalled bundles
// are copied) from the sound bundle of its tag. A muted category (volume 0), a missing row, an
// empty clip name or a clip that cannot be loaded registers nothing and raises nothing.
//
// The id lists (UI effects, common battle effects, character sound events) are built from the
// master data current at each call, so data loaded by a later data set-up registers its new ids.
// Main thread only.

#include "assets/AssetBundleWrapper.h"
#include "platform/audio/AudioBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

class AudioLoader {
public:
    AudioLoader() = delete;

    static constexpr std::string_view CategoryUiBgm = "UiBgm";
    static constexpr std::string_view CategoryUiSe = "UiSe";
    static constexpr std::string_view CategoryBattleBgm = "BattleBgm";
    static constexpr std::string_view CategoryBattleSe = "BattleSe";
    // Two plays of one battle effect closer than this make one sound.
    static constexpr float BattleSeMinTimeBetweenPlays = 0.05f;

    static void SetupUiBgm();
    static void SetupCommonUiSe();
    static void SetupBattleBgm(std::int32_t bgmNo);
    static void SetupBattleCommonSe();
    static void SetupBattleSe(std::int32_t cardId);
    // Removes every item of the category and unloads its clips; sound bundles stay open.
    static void UnloadAudioClip(std::string_view category);

    // Items this loader registered and has not unloaded.
    static const std::map<std::string, Platform::Audio::AudioItem, std::less<>>& AddedAudioItems();
    static std::size_t LoadedAssetBundleCount();
    // Forgets every bundle and item (a new backend takes over).
    static void Reset();

private:
    static void RegisterBgm(std::string_view category, std::string_view audioId);
    static void RegisterBattleSe(std::string_view audioId);
    static std::shared_ptr<Platform::Audio::AudioClip> LoadClip(const std::string& assetName);
};

}  // namespace Modules
