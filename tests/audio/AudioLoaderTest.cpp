/*
 * Checks how rows of the sound table become audio items on the recording backend, and which rows
 * are passed over. A test installs a table with LoadSounds and clips with AddClips, calls the
 * set-up functions of AudioLoader, then looks at the items the backend holds. A set-up works with
 * the table, clips and volumes present at the time of the call, so later data needs another
 * set-up. The loader is reached through static calls, and the fixture resets it after each test.
 * The last test uses no fixture and checks the naming rules on plain strings.
 */
#include "AudioTestSupport.h"

#include <filesystem>
#include <set>

namespace AudioTest {
namespace {

using Modules::AudioLoader;
using Platform::Audio::PickMode;

class AudioLoaderTest : public AudioFixture {};

TEST_F(AudioLoaderTest, EffectsSettingOffRegistersNothingAndPlaysNothing) {
    LoadSounds({{"Se_UI_Tap", "Se_UI_Tap"}, {"Se_Battle_Hit", "Se_Battle_Hit"}, {"Se_Knight_Attack", "Se_Knight_Attack"}});
    AddClips({"Se_UI_Tap_0", "Se_Battle_Hit_0", "Se_Knight_Attack_0"});
    // Volume 0 has to be in place before the set-ups, because they are expected to register
    // nothing under it. Rows and clips are complete, so the volume is the only reason left for an
    // empty result.
    backend.SetCategoryVolume("UiSe", 0);
    backend.SetCategoryVolume("BattleSe", 0);
    // Puts a battle in play, so that its absence cannot be why the effects stay silent below.
    InBattle();
    AudioLoader::SetupCommonUiSe();
    AudioLoader::SetupBattleCommonSe();
    AudioLoader::SetupBattleSe(2);  // the sample card 2 is the unit "Knight"
    EXPECT_TRUE(AudioLoader::AddedAudioItems().empty());
    EXPECT_TRUE(backend.CategoryItems("UiSe").empty());
    EXPECT_TRUE(backend.CategoryItems("BattleSe").empty());
    for (const char* id : {"Se_UI_Tap", "Se_Battle_Hit", "Se_Knight_Attack"}) {
        EXPECT_FALSE(audio->OnPlaySe(id, 1, 0)) << id;
    }
    EXPECT_TRUE(backend.Played().empty());
}

TEST_F(AudioLoaderTest, UiEffectsTakeTheClipNamedByTheIdAndLoopByTheRowsClip) {
    // The first row names Se_UI_Other, yet only Se_UI_Tap_0 exists. The item can therefore only be
    // found if the clip name is built from the id plus "_0".
    LoadSounds({{"Se_UI_Tap", "Se_UI_Other", 0.5f},
                {"Se_UICharacter_LevelUpLoop", "Se_UICharacter_LevelUpLoop", 0.25f},
                {"Se_UI_NoClip", ""},
                {"Se_UI_Missing", "Se_UI_Missing"},
                {"Bgm_Home", "Bgm_Home", 0.7f}});
    AddClips({"Se_UI_Tap_0", "Se_UICharacter_LevelUpLoop_0", "Se_UI_NoClip_0"});
    AudioLoader::SetupCommonUiSe();
    // The exact list also proves that Se_UI_Missing, which has a row but no clip, is dropped, and
    // that Bgm_Home stays out of the effects category.
    EXPECT_EQ(backend.CategoryItems("UiSe"), (std::vector<std::string>{"Se_UI_Tap", "Se_UICharacter_LevelUpLoop"}));
    const auto* tap = backend.Item("Se_UI_Tap");
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->Pick, PickMode::None);
    EXPECT_FALSE(tap->Loop);
    ASSERT_EQ(tap->SubItems.size(), 1u);
    EXPECT_EQ(tap->SubItems[0].Clip->Name, "Se_UI_Tap_0");
    EXPECT_FLOAT_EQ(tap->SubItems[0].Volume, 0.5f);
    EXPECT_TRUE(backend.Item("Se_UICharacter_LevelUpLoop")->Loop);

    AudioLoader::SetupUiBgm();
    EXPECT_FALSE(backend.Item("Bgm_Home")) << "no clip Bgm_Home_0";
    AddClips({"Bgm_Home_0"});
    // The same set-up succeeds once the clip exists, so an earlier failure to find it is not
    // remembered.
    AudioLoader::SetupUiBgm();
    ASSERT_TRUE(backend.Item("Bgm_Home"));
    EXPECT_EQ(backend.Item("Bgm_Home")->Pick, PickMode::Sequence);
    EXPECT_TRUE(backend.Item("Bgm_Home")->Loop);
}

TEST_F(AudioLoaderTest, DataSetUpsRegisterTheNewIdsOfReloadedData) {
    // Clips for both tables are added up front, which leaves the table as the only thing that
    // changes between the two rounds.
    AddClips({"Se_UI_A_0", "Se_UI_B_0", "Se_Battle_A_0", "Se_Battle_B_0", "Se_Knight_Attack_0", "Se_Knight_Walk_0"});
    LoadSounds({{"Se_UI_A", "Se_UI_A"}, {"Se_Battle_A", "Se_Battle_A"}, {"Se_Knight_Attack", "Se_Knight_Attack"}});
    AudioLoader::SetupCommonUiSe();
    AudioLoader::SetupBattleCommonSe();
    AudioLoader::SetupBattleSe(2);
    EXPECT_EQ(AudioLoader::AddedAudioItems().size(), 3u);

    // Downloaded data brings one more id of each kind.
    LoadSounds({{"Se_UI_A", "Se_UI_A"},
                {"Se_UI_B", "Se_UI_B"},
                {"Se_Battle_A", "Se_Battle_A"},
                {"Se_Battle_B", "Se_Battle_B"},
                {"Se_Knight_Attack", "Se_Knight_Attack"},
                {"Se_Knight_Walk", "Se_Knight_Walk"}});
    AudioLoader::SetupCommonUiSe();
    AudioLoader::SetupBattleCommonSe();
    AudioLoader::SetupBattleSe(2);
    for (const char* id : {"Se_UI_B", "Se_Battle_B", "Se_Knight_Walk"}) {
        EXPECT_TRUE(backend.IsKnownItem(id)) << id;
    }
    // Three old ids plus three new ones give 6, not 9: ids met again in the second round are not
    // counted twice.
    EXPECT_EQ(AudioLoader::AddedAudioItems().size(), 6u);
}

TEST_F(AudioLoaderTest, ABattleEffectWithThreeClipsInRandomModeIsOneItemWithAMinimumTime) {
    // After the volume and the ratio come the clip count and the mode. Count 3 asks for the clips
    // _0 to _2. Mode 1 gives a random pick, mode 0 with two clips a sequence, and mode 5 with one
    // clip no pick at all.
    LoadSounds({{"Se_Battle_Hit", "Se_Battle_Hit", 0.6f, 100, 3, 1},
                {"Se_Battle_Seq", "Se_Battle_Seq", 1, 100, 2, 0},
                {"Se_Battle_Other", "Se_Battle_Other", 1, 100, 1, 5},
                {"Se_Battle_Gap", "Se_Battle_Gap", 1, 100, 3, 1}});
    // Se_Battle_Gap_1 is left out on purpose, to make a hole in a row that asks for three clips.
    AddClips({"Se_Battle_Hit_0", "Se_Battle_Hit_1", "Se_Battle_Hit_2", "Se_Battle_Seq_0", "Se_Battle_Seq_1",
              "Se_Battle_Other_0", "Se_Battle_Gap_0", "Se_Battle_Gap_2"});
    AudioLoader::SetupBattleCommonSe();
    const auto* hit = backend.Item("Se_Battle_Hit");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Pick, PickMode::Random);
    EXPECT_FLOAT_EQ(hit->MinTimeBetweenPlays, 0.05f);
    ASSERT_EQ(hit->SubItems.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(hit->SubItems[k].Clip->Name, "Se_Battle_Hit_" + std::to_string(k));
        EXPECT_FLOAT_EQ(hit->SubItems[k].Volume, 0.6f);
    }
    EXPECT_EQ(backend.Item("Se_Battle_Seq")->Pick, PickMode::Sequence);
    EXPECT_EQ(backend.Item("Se_Battle_Other")->Pick, PickMode::None);
    EXPECT_FALSE(backend.Item("Se_Battle_Gap")) << "one missing clip drops the whole item";

    InBattle();
    engine.Step(0.1f);
    EXPECT_TRUE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0));
    engine.Step(0.03f);
    EXPECT_FALSE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0)) << "0.03 s after the first";
    engine.Step(0.03f);
    // The limit is 0.05 s from the last effect that really played. If the refused attempt at 0.03
    // s restarted the wait, only 0.03 s would have passed here and this play would fail too.
    EXPECT_TRUE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0)) << "0.06 s after the first";
    EXPECT_EQ(backend.Played().size(), 2u);
    // Random picks reach every clip.
    std::set<std::string> clips;
    // Steps of 0.1 s stay clear of the 0.05 s limit, so the interval refuses none of these plays.
    // With equally likely picks, the chance that 60 plays miss one of three clips is about one in
    // twelve billion.
    for (int i = 0; i < 60; ++i) {
        engine.Step(0.1f);
        if (auto h = audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0)) clips.insert(backend.Sound(*h)->Clip);
    }
    EXPECT_EQ(clips.size(), 3u);
}

TEST_F(AudioLoaderTest, BattleMusicTakesTheLeagueAndTheBattleNumber) {
    const std::vector<std::string> ids = {"Bgm_Battle_League0", "Bgm_Battle_League2", "Bgm_Battle1",
                                          "Bgm_Battle30SecondsAgo", "Bgm_Battle60SecondsAgo", "Bgm_Battle_Finish",
                                          "Bgm_BattleGame0", "Bgm_BattleGame1", "Bgm_BattleGame2"};
    std::vector<SoundRow> rows;
    std::vector<std::string> clips;
    for (const auto& id : ids) {
        rows.push_back({id, id});
        clips.push_back(id + "_0");
    }
    LoadSounds(rows);
    AddClips(clips);
    struct Case {
        std::optional<std::int32_t> league;
        const char* leagueMusic;
    };
    // No league falls back to League0, while league 3 takes League2, one less than its number. The
    // second round starts from an empty category because the first one unloads it.
    for (const Case& c : {Case{std::nullopt, "Bgm_Battle_League0"}, Case{3, "Bgm_Battle_League2"}}) {
        SCOPED_TRACE(c.leagueMusic);
        league = c.league;
        AudioLoader::SetupBattleBgm(1);
        const auto items = backend.CategoryItems("BattleBgm");
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items, (std::vector<std::string>{c.leagueMusic, "Bgm_Battle1", "Bgm_Battle30SecondsAgo",
                                                   "Bgm_Battle60SecondsAgo", "Bgm_Battle_Finish", "Bgm_BattleGame0",
                                                   "Bgm_BattleGame1", "Bgm_BattleGame2"}));
        EXPECT_FALSE(backend.Item(c.leagueMusic)->Loop);
        EXPECT_TRUE(backend.Item("Bgm_Battle1")->Loop);
        EXPECT_FALSE(backend.Item("Bgm_BattleGame1")->Loop);
        AudioLoader::UnloadAudioClip("BattleBgm");
        EXPECT_TRUE(backend.CategoryItems("BattleBgm").empty());
    }
    // Each round holds 8 items, and 7 of them are the same in both. That makes 8 + 8 - 7 = 9
    // distinct clips.
    EXPECT_EQ(backend.UnloadedClipCount(), 9) << "every distinct clip once";
    EXPECT_TRUE(AudioLoader::AddedAudioItems().empty());
}

TEST_F(AudioLoaderTest, ClipsComeFromSoundBundlesOnceTheBundlesAreReady) {
    // Off Android the shipped bundles are read in place.
    engine.GetDevice().SetPlatformName("iPhone");
    engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
    LoadSounds({{"Se_UIBook_Open1", "Se_UIBook_Open1"}, {"Se_UIBook_Open2", "Se_UIBook_Open2"}, {"Se_UIBook_Open7", "x"}});
    AudioLoader::SetupCommonUiSe();
    EXPECT_FALSE(backend.IsKnownItem("Se_UIBook_Open1")) << "bundles are not ready yet";
    // This flag outlives the test object, so the fixture's TearDown sets it back to false.
    Modules::PlayerPrefs::SetIsAssetBundleReady(true);
    AudioLoader::SetupCommonUiSe();
    ASSERT_TRUE(backend.Item("Se_UIBook_Open1"));
    EXPECT_EQ(backend.Item("Se_UIBook_Open1")->SubItems[0].Clip->Name, "Se_UIBook_Open1_0");
    EXPECT_TRUE(backend.IsKnownItem("Se_UIBook_Open2"));
    EXPECT_FALSE(backend.IsKnownItem("Se_UIBook_Open7")) << "the bundle has no such clip";
    // Both clips carry the tag audios/se_uibook, so they share one bundle.
    EXPECT_EQ(AudioLoader::LoadedAssetBundleCount(), 1u) << "one bundle, opened once";
}

TEST(AudioUtility, NamingRules) {
    using Modules::AudioUtility;
    struct Case {
        const char* name;
        bool bgm;
        bool loop;
        const char* tag;
    };
    // For effects the tag keeps the first two parts of the name in lower case, without any folder:
    // sounds/Se_Knight_AttackLoop_1 gives audios/se_knight. Music keeps its whole name except a
    // trailing clip number, so Bgm_Battle_League2_0 gives audios/bgm_battle_league2. Effects loop
    // when the name holds "Loop"; music loops except for the league and BattleGame pieces.
    const Case cases[] = {
        {"Se_UIBook_Open1_0", false, false, "audios/se_uibook"},
        {"Bgm_Battle_League2_0", true, false, "audios/bgm_battle_league2"},
        {"Bgm_Home", true, true, "audios/bgm_home"},
        {"Bgm_Battle0", true, true, "audios/bgm_battle0"},
        {"Bgm_BattleGame2", true, false, "audios/bgm_battlegame2"},
        {"Se_UICharacter_LevelUpLoop", false, true, "audios/se_uicharacter"},
        {"sounds/Se_Knight_AttackLoop_1", false, true, "audios/se_knight"},
        {"Se_Short", false, false, "audios/se_short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AudioUtility::IsBgm(c.name), c.bgm);
        EXPECT_EQ(AudioUtility::IsLoop(c.name), c.loop);
        EXPECT_EQ(AudioUtility::GetAssetBundleTag(c.name), c.tag);
    }
}

}  // namespace
}  // namespace AudioTest
