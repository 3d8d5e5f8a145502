#pragma once
// The default audio backend: keeps categories and items and records every sound that would play
// (category, item id, clip, volume, pan, loop, handle), so every rule above it is testable headless.
// Time (for the minimum time between plays) comes from an injected clock in seconds; the random
// pick draws from its own generator with a settable seed.

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <map>
#include <random>

namespace Platform::Audio {

struct PlayedSound {
    SoundHandle Handle = 0;
    std::string Category;
    std::string Id;
    std::string Clip;
    float Volume = 0;
    float Pan = 0;
    bool Loop = false;
    bool Playing = true;
};

class RecordingAudioBackend final : public IAudioBackend {
public:
    // The categories the set-up defines, each at volume 1.
    explicit RecordingAudioBackend(std::vector<std::string> categories = {"UiBgm", "UiSe", "BattleBgm", "BattleSe"});

    void SetClock(std::function<double()> nowSeconds) { _now = std::move(nowSeconds); }
    void SetSeed(std::uint32_t seed) { _random.seed(seed); }

    std::optional<SoundHandle> Play(std::string_view item) override;
    bool IsKnownItem(std::string_view item) const override;
    void StopItem(std::string_view item) override;
    void StopAll() override;
    void StopCategory(std::string_view category) override;
    void PauseCategory(std::string_view category) override;
    void UnpauseCategory(std::string_view category) override;
    float GetCategoryVolume(std::string_view category) const override;
    void SetCategoryVolume(std::string_view category, float volume) override;
    bool HasCategory(std::string_view category) const override;
    std::vector<std::string> CategoryItems(std::string_view category) const override;
    bool AddItem(std::string_view category, AudioItem item) override;
    bool RemoveItem(std::string_view item) override;
    void UnloadClips(const AudioItem& item) override;
    float GetVolume(SoundHandle sound) const override;
    void SetVolume(SoundHandle sound, float volume) override;
    void SetPan(SoundHandle sound, float pan) override;
    void Stop(SoundHandle sound) override;
    bool IsPlaying(SoundHandle sound) const override;

    // Every sound started, in order, with its current state.
    const std::vector<PlayedSound>& Played() const { return _played; }
    const PlayedSound* Sound(SoundHandle sound) const;
    // The item as registered, or null.
    const AudioItem* Item(std::string_view item) const;
    bool IsCategoryPaused(std::string_view category) const;
    // Pause and unpause calls, "pause UiBgm" / "unpause UiBgm", in order.
    const std::vector<std::string>& PauseLog() const { return _pauseLog; }
    int UnloadedClipCount() const { return _unloadedClips; }
    void ClearPlayed() { _played.clear(); }

private:
    struct Category {
        float Volume = 1;
        bool Paused = false;
        std::vector<std::string> Items;
    };
    struct Registered {
        std::string Category;
        AudioItem Item;
        std::size_t NextSequence = 0;
        std::optional<double> LastPlay;
    };
    PlayedSound* Find(SoundHandle sound);

    std::map<std::string, Category, std::less<>> _categories;
    std::map<std::string, Registered, std::less<>> _items;
    std::vector<PlayedSound> _played;
    std::vector<std::string> _pauseLog;
    std::function<double()> _now = [] { return 0.0; };
    std::mt19937 _random{12345u};
    SoundHandle _nextHandle = 1;
    int _unloadedClips = 0;
};

}  // namespace Platform::Audio
