#include "app/ClientStartup.h"

#include <cstdlib>
#include <utility>

#include "app/BattleRunner.h"
#include "actions/PlayerUtilities.h"
#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/CardWidgets.h"
#include "frame/CountingTimeText.h"
#include "frame/InputMask.h"
#include "frame/menu/HeaderRight.h"
#include "guild/GuildSetting.h"
#include "home/HomeBattleHooks.h"
#include "platform/engine/Engine.h"
#include "services/DeviceInfo.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "frame/menu/MenuServices.h"
#include "localization/LocalizedStrings.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordScene.h"
#include "matching/FreeBattlePlayer.h"
#include "playerdata/PlayerDataManager.h"
#include "menu/MenuDialogServices.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterData.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/PrefsLocaleStore.h"
#include "tutorial/TutorialManager.h"
#include "webapi/HttpUtilities.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

namespace Zorvane::App {

using Modules::PlayerPrefs;

Common::LocalizeRowReader DataFolderTableReader(DataFolderSource dataFolder) {
    if (!dataFolder) {
        dataFolder = [] { return BuiltinDataFolder(); };
    }
    return [dataFolder = std::move(dataFolder)](bool /*forceLocal*/) {
        return Modules::MasterDataDefs::LocalizeFile::Load(dataFolder());
    };
}

namespace {

// The player actions' gains count up on the header, when one is on screen.
class HeaderCountUp final : public Modules::ICurrencyCountUp {
public:
    void GoldCountUp(std::int32_t newTotal, std::int32_t gained) override {
        if (auto* header = Modules::HeaderRight::Instance()) header->SetupCountUpAnimation(newTotal, gained);
    }
    void GemCountUp(std::int32_t newTotal, std::int32_t gained) override {
        if (auto* header = Modules::HeaderRight::Instance()) header->SetupCountUpGemAnimation(newTotal, gained);
    }
};

HeaderCountUp& TheHeaderCountUp() {
    static HeaderCountUp countUp;
    return countUp;
}

// The guild icon table for every screen that shows guild icons: the battle's players, the free-battle
// room's slots and the menu's notices.
void BindGuildIcons(std::function<std::shared_ptr<Platform::Engine::Sprite>(std::int32_t)> icons) {
    Modules::BattleView::BattleSceneServices::Current().GuildIconSprite = icons;
    Modules::Matching::FreeBattlePlayer::GuildIconSprite() = icons;
    Modules::Menu::MenuDialogServices::Current().GuildIconSprite = std::move(icons);
}

// The league of the player record of the moment: each data set-up replaces the store, so it is
// looked up at every call; none without a store or while the record has none.
std::optional<std::int32_t> StoredLeague() {
    const Modules::PlayerDataManager* data = Modules::PlayerDataManager::Instance();
    return data != nullptr ? data->PlayerData->Player.League : std::nullopt;
}

}  // namespace

void ClientPrefsHost::SetAudioCategoryVolume(std::string_view category, float volume) {
    Modules::AudioEvent::SetCategoryVolume(category, volume);
}

Modules::FreeBattleLevels ClientPrefsHost::FrontEndFreeBattleLevels() const {
    const auto* holder = Modules::UnitModels::GameDesignConstantsBehaviour::Instance();
    if (holder == nullptr) {
        return {};
    }
    const auto& constants = holder->GameDesignFrontEndConstants;
    return {constants.FreeBattlePlayerLevel, constants.FreeBattleNormalUnitLevel, constants.FreeBattleRareUnitLevel,
            constants.FreeBattleSuperRareUnitLevel, constants.FreeBattleUltraRareUnitLevel};
}

Modules::SystemLanguage LanguageFromLang(const char* lang) {
    const std::string_view text = lang ? lang : "";
    if (text.starts_with("ja")) return Modules::SystemLanguage::Japanese;
    if (text.starts_with("en")) return Modules::SystemLanguage::English;
    return Modules::SystemLanguage::Unknown;
}

std::optional<std::int32_t> ClientPrefsHost::PlayerLeague() const { return StoredLeague(); }

Modules::SystemLanguage ClientPrefsHost::DeviceLanguage() const { return LanguageFromLang(std::getenv("LANG")); }

void ClientPrefsHost::SetApiDelay(double seconds) {
    if (auto* queue = Modules::HttpUtilities::Instance()) queue->SetAPIDelay(seconds);
}

void ClientPrefsHost::OnTimeChanged() {
    if (TimeChanged) TimeChanged();
}

void ClientPrefsHost::DeleteAllBattleRecords() {
    auto* records = Modules::Matching::BattleRecordManager::Instance();
    if (records == nullptr) {
        Modules::Common::Log::Warning("ClientPrefsHost: no replay store to forget the local replays");
        return;
    }
    records->DeleteAllRecord();
}

namespace {

// Where the battle screen goes after a battle, where its records are kept and what its report
// says of the device.
void BindBattleExits() {
    Modules::Home::BindBattleSceneHooks();
    Modules::Matching::BindBattleSceneHooks();
    Modules::BattleView::BattleSceneServices::Current().CreateDeviceInfo = [] {
        Platform::Engine::Engine* engine = Platform::Engine::Engine::Current();
        return engine != nullptr ? Modules::DeviceInfo::Create(engine->GetDevice()) : Zorvane::JsonSchema::DeviceInfo{};
    };
}

// The sound rules and the battle screen's emote cap read the league through the sound front's
// services; the rest of those services is kept as it was set.
void BindPlayerLeague(bool bound) {
    Modules::AudioServices services = Modules::AudioServices::Get();
    services.PlayerLeague = bound ? StoredLeague : nullptr;
    Modules::AudioServices::Set(std::move(services));
}

// Home's emblem shows the league and class of the player's rating: the loaded league list's row.
void BindEmblemLeagues(bool bound) {
    auto& lookup = Modules::Common::Emblem::LeagueOfRating();
    if (!bound) {
        lookup = nullptr;
        return;
    }
    lookup = [](std::int32_t rating) -> std::pair<std::int32_t, std::int32_t> {
        const auto* data = Modules::MasterData::Instance();
        const auto* row = data != nullptr && data->LeagueInfoList() ? data->LeagueInfoList()->GetByRatingPoint(rating) : nullptr;
        // Below every threshold: the first league, without a class badge.
        return row != nullptr ? std::pair{row->League, row->ClassNo} : std::pair{0, -1};
    };
}

void UnbindBattleExits() {
    Modules::BattleView::BattleSceneServices::Current().CreateDeviceInfo = nullptr;
    Modules::Matching::UnbindBattleSceneHooks();
    Modules::Home::UnbindBattleSceneHooks();
}

}  // namespace

void ClientStartup::AdsHost::BlockInputWithAnimation(std::string_view key, std::int64_t startTicks) {
    auto* engine = Platform::Engine::Engine::Current();
    if (auto* mask = engine != nullptr ? engine->FindObjectOfType<Modules::InputMask>() : nullptr) mask->BlockInputWithAnimation(key, startTicks);
}

void ClientStartup::AdsHost::UnblockInput(std::string_view key) {
    auto* engine = Platform::Engine::Engine::Current();
    if (auto* mask = engine != nullptr ? engine->FindObjectOfType<Modules::InputMask>() : nullptr) mask->UnblockInput(key);
}

void ClientStartup::AdsHost::OnPauseAudio() {
    if (auto* audio = Modules::AudioEvent::Instance()) audio->OnPauseAudio();
}

void ClientStartup::AdsHost::OnResumeAudio() {
    if (auto* audio = Modules::AudioEvent::Instance()) audio->OnResumeAudio();
}

namespace {

// The gem price texts colour themselves by the gems of the player record of the moment.
void BindGemCounts(bool bound) {
    auto& counting = Modules::Common::CountingTimeTextServices::Current();
    if (!bound) {
        counting.PlayerGems = nullptr;
        return;
    }
    counting.PlayerGems = []() -> std::int64_t {
        const Modules::PlayerDataManager* data = Modules::PlayerDataManager::Instance();
        return data != nullptr ? data->PlayerData->Gem() : 0;
    };
}

// The ads client answers on a later frame, as a phone's does; without an engine, at once.
void PostToNextFrame(std::function<void()> f) {
    if (auto* engine = Platform::Engine::Engine::Current()) {
        engine->After(0, nullptr, std::move(f));
    } else {
        f();
    }
}

}  // namespace

ClientStartup::ClientStartup(StartupOptions options)
    : _store(std::make_unique<Platform::PrefStore::FilePrefStore>(options.PreferencesFile)),
      _adsSdk(std::make_unique<Platform::Ads::DesktopRewardedAdsSdk>(PostToNextFrame)),
      _ads(std::make_unique<Modules::RewardedAdsInitializer>(*_adsSdk, _adsHost, Modules::RewardedAdsConfig{})) {
    PlayerPrefs::Attach(*_store, options.Clock ? *options.Clock : Modules::Common::SystemClock::Instance(), _host);
    try {
        if (!Common::LocalizedStrings::HasInstance()) {
            Common::LocalizationServices services;
            services.Locale = std::make_shared<Modules::PrefsLocaleStore>();
            services.Reader = DataFolderTableReader(std::move(options.DataFolder));
            Common::LocalizedStrings::SetDefaultServices(std::move(services));
            Common::LocalizedStrings::Instance();
        } else {
            // The table outlives a start: read it again under this start's preferences.
            Common::LocalizedStrings::Instance().Load(false);
        }
        PlayerPrefs::SetupSystem();
        Modules::BindHeaderFooter();
        Modules::Matching::BindBattleRecordLauncher();
        Modules::PlayerUtilities::SetCurrencyCountUp(&TheHeaderCountUp());
        Modules::Tutorial::BindTutorialHooks();
        BindGuildIcons(Modules::Guild::GuildSetting::GetIconSprite);
        BindBattleExits();
        BindPlayerLeague(true);
        BindEmblemLeagues(true);
        BindGemCounts(true);
        _ads->OnEnable();
    } catch (...) {
        BindGemCounts(false);
        BindEmblemLeagues(false);
        BindPlayerLeague(false);
        UnbindBattleExits();
        BindGuildIcons(nullptr);
        Modules::Tutorial::UnbindTutorialHooks();
        PlayerPrefs::Detach();
        throw;
    }
}

ClientStartup::~ClientStartup() {
    BindGemCounts(false);
    BindEmblemLeagues(false);
    BindPlayerLeague(false);
    UnbindBattleExits();
    // The tutorial reads the preferences, which go next.
    Modules::Tutorial::UnbindTutorialHooks();
    BindGuildIcons(nullptr);
    Modules::PlayerUtilities::SetCurrencyCountUp(nullptr);
    PlayerPrefs::Detach();
}

}  // namespace Zorvane::App
