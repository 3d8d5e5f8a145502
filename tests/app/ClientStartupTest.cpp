/*
 * Starts the client on scratch preference files and checks what a start sets up for the rest of
 * the program: locale and string table, sound volumes, frame hooks, battle options, replay
 * clean-up, guild icons, league lookups and the rewarded video wrapper. Much of that state belongs
 * to the process, so a test makes its ScratchTable first and its start after it; destruction then
 * runs the other way round. Tests that need several program starts, or their own environment, fork
 * children and compare the text these send back. Others end the start in an inner scope and check
 * that its hooks are gone.
 */
#include "app/ClientStartup.h"
#include "app/BattleRunner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioServices.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/hud/EmotionInputHandler.h"
#include "matching/FreeBattlePlayer.h"
#include "menu/MenuDialogServices.h"
#include "foundation/Clock.h"
#include "flatbuffers/flatbuffers.h"
#include "frame/FrameServices.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterDataErrors.h"
#include "matching/BattleRecordManager.h"
#include "masterdata/schema/localize_generated.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Widgets.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/TempDir.h"
#include "tutorial/TutorialManager.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

using namespace Zorvane::App;
using Zorvane::Common::LocalizedStrings;
using PP = Modules::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// Scratch folders under the build tree.
class TempDir : public TestSupport::TempDir {
public:
    TempDir() : TestSupport::TempDir("startup", fs::path(ZV_BINARY_DIR) / "tmp") {}
};

// The string table lives once per process and keeps the reader of its first start, so every start
// here reads the folder named by this one variable; empty, the built-in data folder, as the program's
// own start reads.
fs::path& TableFolder() {
    // Built at the first call and handed out by reference, so ScratchTable can set and clear the
    // one folder that the readers look up.
    static fs::path folder;
    return folder;
}

StartupOptions Options(const fs::path& preferences) {
    // The lambda captures nothing and looks the folder up at each call. A reader kept from the
    // first start therefore follows later changes of the variable, and it can outlive these
    // options.
    return {preferences, [] { return TableFolder().empty() ? BuiltinDataFolder() : TableFolder(); }};
}

// A localize.bin whose two languages differ, built with the schema's own generated code.
void WriteTable(const fs::path& folder) {
    flatbuffers::FlatBufferBuilder builder;
    using namespace Zorvane::FlatBuffers;
    // The row tables are finished before the list that refers to them is begun, as FlatBuffers
    // does not allow one table to be built inside another. The arguments are key, Japanese,
    // English.
    std::vector<flatbuffers::Offset<LocalizeData>> rows = {
        CreateLocalizeDataDirect(builder, "Common_Close", "閉じる", "Close"),
        CreateLocalizeDataDirect(builder, "Common_Yes", "はい", "Yes"),
    };
    // The buffer has to be finished before its pointer and size are read below.
    FinishLocalizeListBuffer(builder, CreateLocalizeListDirect(builder, &rows));
    fs::create_directories(folder);
    std::ofstream out(folder / "localize.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
}

// A scratch folder whose two-row table every start reads while it lives. At its end the starts read
// the built-in data folder again and the table is read back from there, so that a later test of
// the same process finds the program's texts, not a deleted folder. Made before the test's starts,
// it ends after them.
class ScratchTable : public TempDir {
public:
    ScratchTable() {
        // The base class has already made the scratch folder here, so Path() can be used.
        TableFolder() = Path() / "data";
        WriteTable(TableFolder());
    }
    ~ScratchTable() {
        // This body runs before the base destructor, so Path() is still there for the restoring
        // start. Clearing comes first: otherwise that start would read the two-row table again.
        TableFolder().clear();
        // Without an instance no start has loaded the table in this process, as when a test run by
        // itself makes its starts in children, so there is nothing to put back.
        if (!LocalizedStrings::HasInstance()) return;
        try {
            // Making the start is enough to reload the table. It has a preference file of its own,
            // apart from the one the test used.
            ClientStartup restore(Options(Path() / "restore" / "prefs.bin"));
        } catch (const std::exception& e) {
            // An exception leaving a destructor would terminate the whole test program, so it is
            // reported as a failure of this test instead.
            ADD_FAILURE() << "the string table could not be read back: " << e.what();
        }
    }
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;
};

// Runs body in a child process (a program start of its own) and answers what it printed.
std::string InChild(const std::function<std::string()>& body) {
    // The child works on a copy of this process's memory: it sees the folder ScratchTable set, but
    // nothing it changes comes back. Its text returns through this pipe.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        std::string text;
        int code = 0;
        try {
            text = body();
        } catch (const std::exception& e) {
            // The parent cannot catch the child's exception, so its message travels as the text
            // and code 1 marks the failure.
            text = std::string("failed: ") + e.what();
            code = 1;
        }
        // One write has to take the whole text; a short or failed one ends the child with code 2.
        // Leaving by _exit skips the destructors of the parent's objects copied into the child, so
        // the scratch folder the parent still uses is not deleted.
        const bool written = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? code : 2);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    // Reads until end of file, which comes only because the parent has closed its own write end.
    // Reading before waitpid also keeps a child with a long text from blocking on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The raw wait status is appended, so a failed child cannot match an expected text. On Linux,
    // exit code 1 shows as "failed: ... (child status 256)".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += " (child status " + std::to_string(status) + ")";
    return text;
}

}  // namespace

TEST(ClientStartup, AFreshFolderTakesItsLanguageFromTheDesktopsLang) {
    ScratchTable dir;
    // A null lang stands for an unset LANG. The expected text is the locale, a space and the Close
    // label, so the last case keeps the locale "unknown" and shows the English label.
    const struct {
        const char* lang;
        const char* seen;
    } cases[] = {{"ja_JP.UTF-8", "ja 閉じる"}, {"en_GB.UTF-8", "en Close"}, {nullptr, "unknown Close"}};
    int n = 0;
    for (const auto& c : cases) {
        // A new folder for each case, so that no locale saved by the case before can decide the
        // result.
        const fs::path preferences = dir.Path() / ("fresh" + std::to_string(n++)) / "prefs.bin";
        const std::string seen = InChild([&] {
            // Changed in the child only; the environment of the test process stays as it was.
            if (c.lang) ::setenv("LANG", c.lang, 1); else ::unsetenv("LANG");
            ClientStartup startup(Options(preferences));
            return PP::Locale() + " " + LocalizedStrings::Instance().Common_Close();
        });
        EXPECT_EQ(seen, c.seen) << (c.lang ? c.lang : "unset");
    }
}

TEST(ClientStartup, AFreshStartALanguageChangeAndARestartReadTheSameLocale) {
    ScratchTable dir;
    const fs::path preferences = dir.Path() / "fresh" / "prefs.bin";

    const std::string first = InChild([&] {
        ::unsetenv("LANG");
        ClientStartup startup(Options(preferences));
        // Taken before the language change, so the answer holds the state on both sides of it.
        std::string seen = PP::Locale() + " " + LocalizedStrings::Instance().Common_Close();
        LocalizedStrings::Instance().SetLanguage("ja");
        return seen + " | " + PP::Locale() + " " + LocalizedStrings::Instance().Common_Close();
    });
    EXPECT_EQ(first, "unknown Close | ja 閉じる");

    // Another process on the same file: "ja" can reach it only through what the first start left
    // on disk. That start was local to its lambda, so it had ended before its child exited.
    const std::string second = InChild([&] {
        ClientStartup startup(Options(preferences));
        return PP::Locale() + " " + LocalizedStrings::Instance().Common_Close() + " " + PP::VariantPrefix();
    });
    EXPECT_EQ(second, "ja 閉じる production.");
}

TEST(ClientStartup, ALaterStartInTheSameProcessReloadsTheTableUnderItsPreferences) {
    ScratchTable dir;
    const fs::path preferences = dir.Path() / "prefs.bin";
    {
        ClientStartup startup(Options(preferences));
        ASSERT_TRUE(LocalizedStrings::HasInstance());
        EXPECT_TRUE(PP::IsInitialized());
        LocalizedStrings::Instance().SetLanguage("ja");
        EXPECT_EQ(LocalizedStrings::Instance().Common_Yes(), "はい");
    }
    // Another run's language choice lands in the file while this one is away.
    {
        // The first start has ended by now, and this store closes before the next start: a start
        // refuses a preference file that is still held, as the end of this test shows.
        Platform::PrefStore::FilePrefStore store(preferences);
        store.SetString("UserSettings.Locale", "en");
        store.Save();
    }
    ClientStartup startup(Options(preferences));
    EXPECT_EQ(PP::Locale(), "en");
    // The table was left in Japanese by the first start, so "Yes" shows that the second one loaded
    // it again under the locale from the file.
    EXPECT_EQ(LocalizedStrings::Instance().Common_Yes(), "Yes");
    // The file is this start's own until it ends.
    EXPECT_THROW(ClientStartup(Options(preferences)), std::ios_base::failure);
    // The refused start has not disturbed the preferences of the one still running.
    EXPECT_EQ(PP::Locale(), "en");
}

TEST(ClientStartup, TheTableReaderAsksForItsFolderAtEveryLoad) {
    TempDir dir;
    fs::path folder = dir.Path() / "nowhere";
    // Captures folder by reference, so the same reader fails on the missing folder first and finds
    // the table once the variable is changed.
    const auto reader = DataFolderTableReader([&folder] { return folder; });
    EXPECT_THROW(reader(true), Modules::MasterDataDefs::MasterDataIOError);

    folder = dir.Path() / "downloaded";
    WriteTable(folder);
    const auto rows = reader(false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Key, "Common_Close");
    EXPECT_EQ(rows[0].Ja, "閉じる");

    // Without a folder source, the built-in data folder.
    EXPECT_EQ(DataFolderTableReader({})(false).size(),
              Modules::MasterDataDefs::LocalizeFile::Load(BuiltinDataFolder()).size());
    // More than the two rows written above, so the rows come from the built-in folder.
    EXPECT_GT(DataFolderTableReader({})(false).size(), 2u);
}

TEST(ClientStartup, TheSoundSettingsReachTheAudioCategories) {
    ScratchTable dir;
    Platform::Audio::RecordingAudioBackend backend;
    Modules::AudioServices services;
    services.Backend = &backend;
    Modules::AudioServices::Set(services);

    ClientStartup startup(Options(dir.Path() / "prefs.bin"));
    // One setting drives two categories: sound effects off silences both UiSe and BattleSe, while
    // the music stays at 1.
    PP::SetSettingSE(false);
    EXPECT_EQ(backend.GetCategoryVolume("UiSe"), 0.0f);
    EXPECT_EQ(backend.GetCategoryVolume("BattleSe"), 0.0f);
    EXPECT_EQ(backend.GetCategoryVolume("UiBgm"), 1.0f);
    PP::SetSettingBGM(false);
    PP::SetSettingSE(true);
    EXPECT_EQ(backend.GetCategoryVolume("UiSe"), 1.0f);
    EXPECT_EQ(backend.GetCategoryVolume("BattleBgm"), 0.0f);
    // The services hold a pointer to the local backend, so they are emptied before it is
    // destroyed.
    Modules::AudioServices::Set({});
}

TEST(ClientStartup, TheFrameShowsTheHeaderAndFooterOnceStarted) {
    ScratchTable dir;
    // Clears hooks left by earlier tests, so the ones found below come from this start.
    Modules::FrameServices::Reset();
    ClientStartup startup(Options(dir.Path() / "prefs.bin"));
    const auto& frame = Modules::FrameServices::Current();
    EXPECT_TRUE(frame.HeaderLeft && frame.HeaderRight && frame.HeaderRightInputEnabled && frame.Footer);
}

TEST(ClientStartup, DebugBattleOptionsTakeTheFreeBattleLevelsOfTheDesignConstantsWhileTheyExist) {
    ScratchTable dir;
    ClientStartup startup(Options(dir.Path() / "prefs.bin"));
    // Player (collaboration cards), normal, rare, super-rare and ultra-rare levels.
    const auto levels = [] {
        // Reads the options anew at each call; the same lambda serves before, during and after the
        // life of the constants.
        const auto options = PP::GetBattleOptions(true);
        return std::vector<int>{options.CollaborationLevelInAllCards, options.NormalLevelInAllCards,
                                options.RareLevelInAllCards, options.SuperRareLevelInAllCards,
                                options.UltraLevelInAllCards};
    };
    const std::vector<int> defaults{14, 14, 11, 6, 4};
    EXPECT_EQ(levels(), defaults);

    namespace eng = Platform::Engine;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& holder =
        engine.CreateGameObject("GameDesignConstants").AddComponent<Modules::UnitModels::GameDesignConstantsBehaviour>();
    auto& constants = holder.GameDesignFrontEndConstants;
    // Five different values, so a level taken from the wrong field would show. The player level
    // comes out as the collaboration level, first in the list.
    constants.FreeBattlePlayerLevel = 20;
    constants.FreeBattleNormalUnitLevel = 19;
    constants.FreeBattleRareUnitLevel = 18;
    constants.FreeBattleSuperRareUnitLevel = 17;
    constants.FreeBattleUltraRareUnitLevel = 16;
    EXPECT_EQ(levels(), (std::vector<int>{20, 19, 18, 17, 16}));

    engine.Destroy(holder.GetGameObject());
    // The step lets the engine carry out the destruction; after it the levels fall back to the
    // defaults.
    engine.Step(0.1f);
    EXPECT_EQ(levels(), defaults);
}

TEST(ClientStartup, AnAccountResetForgetsTheLocalReplaysAndTheirIdLists) {
    ScratchTable dir;
    ClientStartup startup(Options(dir.Path() / "prefs.bin"));
    namespace eng = Platform::Engine;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& records = engine.CreateGameObject("BattleRecordManager").AddComponent<Modules::Matching::BattleRecordManager>();
    // Keeps the records inside the scratch folder, where the reset may delete them.
    records.SetFolderPath((dir.Path() / "Record").string());
    records.AddSingleRecord("{}");
    records.AddTagRecord("{}");
    records.AddSharingLocalRecord(12);
    // Makes sure there is a file to delete, or the check after the reset would prove nothing.
    ASSERT_TRUE(fs::exists(records.SingleFilePath()));
    // Called on the preferences alone; that the record manager's files and ids go too is what is
    // tested.
    PP::ResetAccount();
    EXPECT_FALSE(fs::exists(records.SingleFilePath()));
    EXPECT_FALSE(fs::exists(records.TagFilePath()));
    EXPECT_FALSE(records.IsSharingLocalRecord(12));
    EXPECT_EQ(PP::BattleReplayLocalSharedIds(), "");
}

TEST(ClientStartup, TheFrameAsksTheTutorialWhetherItIsFinishedWhileStarted) {
    ScratchTable dir;
    Modules::FrameServices::Reset();
    {
        ClientStartup startup(Options(dir.Path() / "prefs.bin"));
        const auto& finished = Modules::FrameServices::Current().IsTutorialFinished;
        // Stops the test here if the hook is empty, since it is called next.
        ASSERT_TRUE(finished);
        EXPECT_TRUE(finished());
        Modules::Tutorial::TutorialManager::SetCurrentStatus(4096);
        // The same hook gives a new answer, so it asks the tutorial at each call and keeps no
        // result from the start.
        EXPECT_FALSE(finished());
    }
    EXPECT_FALSE(Modules::FrameServices::Current().IsTutorialFinished);
}

TEST(ClientStartup, TheBattleRoomAndMenuScreensShowGuildIconsFromTheResourcesWhileStarted) {
    ScratchTable dir;
    namespace eng = Platform::Engine;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    auto sprite = std::make_shared<eng::Sprite>();
    // Guild 1 is found under this resource path. Nothing is added for guild 2, so its lookup gives
    // null.
    engine.GetResources().Add<eng::Sprite>("GuildIcons/guild_icon_1_A", sprite);
    using Modules::BattleView::BattleSceneServices;
    {
        ClientStartup startup(Options(dir.Path() / "prefs.bin"));
        EXPECT_EQ(BattleSceneServices::GuildIcon(1), sprite);
        EXPECT_EQ(BattleSceneServices::GuildIcon(2), nullptr);
        ASSERT_TRUE(Modules::Matching::FreeBattlePlayer::GuildIconSprite());
        EXPECT_EQ(Modules::Matching::FreeBattlePlayer::GuildIconSprite()(1), sprite);
        EXPECT_EQ(Modules::Menu::MenuDialogServices::IconSprite(1), sprite);
    }
    // The engine and its sprite still exist here, so the null comes from the end of the start and
    // not from a missing resource.
    EXPECT_EQ(BattleSceneServices::GuildIcon(1), nullptr);
    EXPECT_FALSE(Modules::Matching::FreeBattlePlayer::GuildIconSprite());
    EXPECT_EQ(Modules::Menu::MenuDialogServices::IconSprite(1), nullptr);
}

TEST(ClientStartup, TheStoresLeagueCapsTheBattleEmotesAndPicksTheRecommendedReplaysWhileStarted) {
    ScratchTable dir;
    namespace eng = Platform::Engine;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto emoteCap = [&] {
        // Makes a new handler at each call, so the cap read is the one given under the league of
        // that moment.
        return engine.CreateGameObject("Emotes").AddComponent<Modules::BattleView::EmotionInputHandler>().MaxSendEmotionNum;
    };
    using Modules::PlayerDataManager;
    {
        ClientStartup startup(Options(dir.Path() / "prefs.bin"));
        // Before any data set-up there is no store: the first league's cap.
        PlayerDataManager::Kill();
        EXPECT_EQ(emoteCap(), 5);
        EXPECT_EQ(PP::RecommendBattleReplayLeague(), 1);
        // League 2, for example, gives 10 emotes and replays of league 2. No league counts as the
        // first for both, while league 0 gets the highest cap, 20, but the replays of league 1.
        const struct {
            std::optional<std::int32_t> league;
            std::int32_t cap, replays;
        } cases[] = {{std::nullopt, 5, 1}, {1, 5, 1}, {2, 10, 2}, {3, 20, 3}, {0, 20, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.league.value_or(-1));
            // Each data set-up brings a store of its own: the league is read from the one there now.
            PlayerDataManager::Init();
            PlayerDataManager::Instance()->PlayerData->Player.League = c.league;
            EXPECT_EQ(Modules::AudioServices::Get().PlayerLeague(), c.league);
            EXPECT_EQ(emoteCap(), c.cap);
            EXPECT_EQ(PP::RecommendBattleReplayLeague(), c.replays);
        }
    }
    // A start that has ended leaves the league to the sound front's default again.
    PlayerDataManager::Instance()->PlayerData->Player.League = 3;
    EXPECT_EQ(Modules::AudioServices::Get().PlayerLeague(), std::nullopt);
    EXPECT_EQ(emoteCap(), 5);
    // The store belongs to the process, so it is removed before later tests run.
    PlayerDataManager::Kill();
}

TEST(ClientStartup, TheStartHoldsTheOneRewardedVideoWrapperWhoseLoadsAllFail) {
    ScratchTable dir;
    const std::string seen = InChild([&] {
        // Declared outside the inner scope because the callback writes to it and the last check
        // adds to it after the start has ended.
        std::string text;
        {
            ClientStartup startup(Options(dir.Path() / "ads" / "prefs.bin"));
            auto* ads = Modules::RewardedAdsInitializer::Instance();
            // Compares addresses: the instance found must be the very object this start holds.
            text += ads == &startup.RewardedAds() ? "one" : "none";
            ads->Callback = [&](const std::string& e) { text += " " + e; };
            // No engine here: the answer comes at once.
            ads->ShowInterstitial();
        }
        text += Modules::RewardedAdsInitializer::Instance() == nullptr ? " gone" : " left";
        return text;
    });
    EXPECT_EQ(seen, "one LOADREWARDEDFAILED gone");
}
