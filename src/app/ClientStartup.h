#pragma once
// The client's start-up, headless: the preferences over their file, the string table over the data
// folder, then the preferences' once-per-run set-up.
//
// Order, as the root components run it: open and lock the preference file, attach the preferences,
// build (or, in a later start of the same process, reload) the string table with its locale in the
// preferences, then SetupSystem, which copies the web API layer's server code into the key prefix; last,
// the header and footer take the frame's hooks and the player actions' gains count up on the header;
// the tutorial's hooks, the battle screen's guild icons and the player record's league (the sounds'
// and the emote cap's) are bound for the life of the start.
// The string table is one object per process; its reader asks for the data folder at every load, so a
// later switch of the data source is followed without rebuilding it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "foundation/Clock.h"
#include "localization/Localization.h"
#include "platform/ads/DesktopRewardedAdsSdk.h"
#include "services/RewardedAdsInitializer.h"
#include "platform/prefstore/FilePrefStore.h"
#include "webapi/Utilities.h"

namespace Zorvane::App {

using DataFolderSource = std::function<std::filesystem::path()>;

struct StartupOptions {
    // The preference file; its folder is made when missing.
    std::filesystem::path PreferencesFile;
    // The folder "localize.bin" is read from, asked at every load; empty: the built-in data folder.
    DataFolderSource DataFolder;
    // The preferences' clock; null: the system clock.
    const Modules::Common::IClock* Clock = nullptr;
};

// The client's preferences host: the web API layer's server code, the sound settings reach the audio
// categories, and the free-battle levels come from the scene's design constants when it has them.
// An account reset forgets the local replays through the replay store's instance. The league is the
// player-state store's.
class ClientPrefsHost : public Modules::WebApiPrefsHost {
public:
    void SetAudioCategoryVolume(std::string_view category, float volume) override;
    Modules::FreeBattleLevels FrontEndFreeBattleLevels() const override;
    void DeleteAllBattleRecords() override;
    // The league of the player-state store's record of the moment.
    std::optional<std::int32_t> PlayerLeague() const override;
    // The desktop's language from LANG: "ja..." Japanese, "en..." English, anything else unknown.
    Modules::SystemLanguage DeviceLanguage() const override;
    void SetApiDelay(double seconds) override;
    void OnTimeChanged() override;
    // The time manager's notice, bound by whoever composes the root; none: nothing to tell.
    std::function<void()> TimeChanged;
};

// The language LANG names, as DeviceLanguage reads it.
Modules::SystemLanguage LanguageFromLang(const char* lang);

// Reads the rows of "localize.bin" from the folder dataFolder gives at each call (whatever forceLocal
// says); fails with the master-data reader's errors.
Common::LocalizeRowReader DataFolderTableReader(DataFolderSource dataFolder);

// Started for the life of the object; one at a time per process. Throws what the preference store
// throws when its file cannot be taken (in use, not a regular file, folder not creatable).
class ClientStartup {
public:
    explicit ClientStartup(StartupOptions options);
    ~ClientStartup();
    ClientStartup(const ClientStartup&) = delete;
    ClientStartup& operator=(const ClientStartup&) = delete;

    Platform::PrefStore::FilePrefStore& Store() { return *_store; }
    ClientPrefsHost& Host() { return _host; }
    // The program's one rewarded-video wrapper, over the desktop's ads client (no videos: every
    // load answers "LOADREWARDEDFAILED", which still grants the reward).
    Modules::RewardedAdsInitializer& RewardedAds() { return *_ads; }

private:
    // The input mask's loading lock and the sound front's pause, found at each call.
    class AdsHost final : public Modules::RewardedAdsHost {
    public:
        void BlockInputWithAnimation(std::string_view key, std::int64_t startTicks) override;
        void UnblockInput(std::string_view key) override;
        void OnPauseAudio() override;
        void OnResumeAudio() override;
    };

    std::unique_ptr<Platform::PrefStore::FilePrefStore> _store;
    ClientPrefsHost _host;
    AdsHost _adsHost;
    std::unique_ptr<Platform::Ads::DesktopRewardedAdsSdk> _adsSdk;
    std::unique_ptr<Modules::RewardedAdsInitializer> _ads;
};

}  // namespace Zorvane::App
