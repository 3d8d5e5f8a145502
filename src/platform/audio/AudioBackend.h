#pragma once
// The audio playback interface the sound front plays through: named categories (volume, pause,
// stop), items registered at run time (sub-items of clip and volume, a pick mode, a loop flag, a
// minimum time between plays), play and stop by item name, and handles of playing sounds (volume,
// pan, stop). A category whose volume is 0 is muted. A real output fits the same interface;
// RecordingAudioBackend records what would play.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Audio {

// A clip: a built-in resource or an asset of a sound bundle (asset type "audio").
struct AudioClip {
    static constexpr std::string_view AssetType = "audio";
    std::string Name;
    std::vector<std::uint8_t> Data;
    bool Loaded = true;

    static std::shared_ptr<AudioClip> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
        auto clip = std::make_shared<AudioClip>();
        clip->Name = std::string(name);
        clip->Data.assign(bytes.begin(), bytes.end());
        return clip;
    }
};

// How a play picks among an item's sub-items. None plays the first one.
enum class PickMode : std::int32_t { None = 0, Sequence = 1, Random = 2 };

struct SubItem {
    std::shared_ptr<AudioClip> Clip;
    float Volume = 1.0f;
};

struct AudioItem {
    std::string Name;
    PickMode Pick = PickMode::None;  // the library's default
    bool Loop = false;
    // Seconds; a play sooner than this after the item's last play starts nothing.
    float MinTimeBetweenPlays = 0;
    std::vector<SubItem> SubItems;
};

// Names a playing sound; 0 is never used.
using SoundHandle = std::uint32_t;

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    // Nothing when the item is unknown, has no sub-item or is inside its minimum time.
    virtual std::optional<SoundHandle> Play(std::string_view item) = 0;
    virtual bool IsKnownItem(std::string_view item) const = 0;
    virtual void StopItem(std::string_view item) = 0;
    virtual void StopAll() = 0;
    virtual void StopCategory(std::string_view category) = 0;
    virtual void PauseCategory(std::string_view category) = 0;
    virtual void UnpauseCategory(std::string_view category) = 0;
    // 0 for an unknown category.
    virtual float GetCategoryVolume(std::string_view category) const = 0;
    virtual void SetCategoryVolume(std::string_view category, float volume) = 0;
    virtual bool HasCategory(std::string_view category) const = 0;
    // Item names of the category in registration order; empty for an unknown one.
    virtual std::vector<std::string> CategoryItems(std::string_view category) const = 0;
    // False when the category is unknown or the name is taken.
    virtual bool AddItem(std::string_view category, AudioItem item) = 0;
    // True when the item was known.
    virtual bool RemoveItem(std::string_view item) = 0;
    virtual void UnloadClips(const AudioItem& item) = 0;

    // On a playing sound; unknown or ended handles are ignored (volume 0).
    virtual float GetVolume(SoundHandle sound) const = 0;
    virtual void SetVolume(SoundHandle sound, float volume) = 0;
    virtual void SetPan(SoundHandle sound, float pan) = 0;
    virtual void Stop(SoundHandle sound) = 0;
    virtual bool IsPlaying(SoundHandle sound) const = 0;
};

}  // namespace Platform::Audio
