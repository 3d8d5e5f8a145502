/*
 * Checks which sounds the audio event layer plays, at what volume and pan, and how music, mute and
 * pause change that. A test usually loads sound rows, adds clips, runs the matching set-up and
 * only then fires events, reading the outcome from the fixture's backend, which keeps the sounds
 * played, the category volumes and a log of pauses. Play calls return a handle only when a sound
 * really started, so an empty result is the expected answer for muted, unknown or refused sounds.
 */
#include "AudioTestSupport.h"

namespace AudioTest {
namespace {

using Modules::AudioEvent;
using Modules::AudioLoader;

class AudioEventTest : public AudioFixture {};

TEST_F(AudioEventTest, AnEffectPlaysAtTheCallersVolumeAndPanUnlessMuted) {
    // The third value is the row's own volume. It multiplies the caller's volume, so 0.5 * 0.5
    // gives the 0.25 expected below. The clip is found under the sound's name with "_0" added.
    LoadSounds({{"Se_UI_Tap", "Se_UI_Tap", 0.5f}});
    AddClips({"Se_UI_Tap_0"});
    AudioLoader::SetupCommonUiSe();
    const auto sound = audio->OnPlaySe("Se_UI_Tap", 0.5f, -0.25f);
    ASSERT_TRUE(sound);
    const auto* played = backend.Sound(*sound);
    EXPECT_EQ(played->Category, "UiSe");
    EXPECT_EQ(played->Id, "Se_UI_Tap");
    EXPECT_EQ(played->Clip, "Se_UI_Tap_0");
    EXPECT_FLOAT_EQ(played->Volume, 0.25f);
    EXPECT_FLOAT_EQ(played->Pan, -0.25f);
    EXPECT_FALSE(played->Loop);
    EXPECT_FALSE(audio->OnPlaySe("Se_UI_Unknown", 1, 0));
    audio->SetSeMute(true);
    EXPECT_FALSE(audio->OnPlaySe("Se_UI_Tap", 1, 0));
    // Neither the unknown id nor the muted call may reach the backend.
    EXPECT_EQ(backend.Played().size(), 1u);
}

TEST_F(AudioEventTest, PlayRatioZeroThirtyAndHundredAndASoundWithoutARow) {
    // The fourth value is the chance to play in percent. Values of 100 and above always play, and
    // 0 never does.
    LoadSounds({{"Se_UI_R0", "Se_UI_R0", 1, 0},
                {"Se_UI_R30", "Se_UI_R30", 1, 30},
                {"Se_UI_R100", "Se_UI_R100", 1, 100},
                {"Se_UI_R250", "Se_UI_R250", 1, 250}});
    AddClips({"Se_UI_R0_0", "Se_UI_R30_0", "Se_UI_R100_0", "Se_UI_R250_0"});
    AudioLoader::SetupCommonUiSe();
    // The library's own set-up may know sounds the table has no row for: they always play.
    Platform::Audio::AudioItem own;
    own.Name = "Se_UI_OwnSetUp";
    own.SubItems.push_back({std::make_shared<AudioClip>(), 1.0f});
    ASSERT_TRUE(backend.AddItem("UiSe", own));
    struct Case {
        const char* id;
        int low;
        int high;
    };
    // Bounds on the plays out of 1000 tries. For a ratio of 30 about 300 are expected, with a
    // standard deviation near 14.5, so the band of 250 to 350 leaves over three deviations on each
    // side. The other rows allow no spread.
    const Case cases[] = {{"Se_UI_R0", 0, 0},         {"Se_UI_R30", 250, 350},       {"Se_UI_R100", 1000, 1000},
                          {"Se_UI_R250", 1000, 1000}, {"Se_UI_OwnSetUp", 1000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int plays = 0;
        for (int i = 0; i < 1000; ++i) plays += audio->OnPlaySe(c.id, 1, 0) ? 1 : 0;
        EXPECT_GE(plays, c.low);
        EXPECT_LE(plays, c.high);
    }
}

TEST_F(AudioEventTest, PanFollowsTheHorizontalPositionClamped) {
    // The expected values follow x / 14.5 limited to -1 and 1: 7.25 gives 0.5, while 29 would give
    // 2 and is cut to 1. The y and z values have no influence.
    const std::pair<float, float> cases[] = {{29.0f, 1.0f}, {-7.25f, -0.5f}, {0.0f, 0.0f}, {7.25f, 0.5f}, {-100.0f, -1.0f}};
    for (const auto& [x, pan] : cases) {
        EXPECT_FLOAT_EQ(AudioEvent::GetPan({x, 3.0f, -9.0f}), pan) << x;
    }
}

TEST_F(AudioEventTest, BattleEffectsPlayOnlyWhileABattleIsInPlay) {
    LoadSounds({{"Se_Battle_Hit", "Se_Battle_Hit"}, {"Se_Knight_Attack", "Se_Knight_Attack"}});
    AddClips({"Se_Battle_Hit_0", "Se_Knight_Attack_0"});
    AudioLoader::SetupBattleCommonSe();
    AudioLoader::SetupBattleSe(2);
    EXPECT_FALSE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0)) << "no battle";
    // A battle that exists but is not in play must refuse effects just as having no battle does.
    InBattle(false);
    EXPECT_FALSE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0)) << "battle not in play";
    InBattle(true);
    EXPECT_TRUE(audio->OnPlayBattleSe("Se_Battle_Hit", 1, 0));
    EXPECT_FALSE(audio->OnPlayBattleUnitSe(std::nullopt, "Attack", 0)) << "no unit settings";
    // The unit's name and the action are joined into the sound id, here "Se_Knight_Attack".
    const auto unit = audio->OnPlayBattleUnitSe(std::string("Knight"), "Attack", 0.5f);
    ASSERT_TRUE(unit);
    EXPECT_EQ(backend.Sound(*unit)->Id, "Se_Knight_Attack");
    EXPECT_FLOAT_EQ(backend.Sound(*unit)->Pan, 0.5f);
    audio->StopAllSe();
    EXPECT_FALSE(backend.IsPlaying(*unit));
}

TEST_F(AudioEventTest, MusicRestartRules) {
    LoadSounds({{"Bgm_Home", "Bgm_Home", 0.8f}, {"Bgm_Other", "Bgm_Other"}});
    // Bgm_Other has a row but gets no clip, so it is a known id that cannot play. The check
    // further down needs exactly that.
    AddClips({"Bgm_Home_0"});
    AudioLoader::SetupUiBgm();
    const auto home = audio->OnPlayBgm("Bgm_Home");
    ASSERT_TRUE(home);
    EXPECT_FALSE(audio->OnPlayBgm("Bgm_Home")) << "the same music does not restart";
    EXPECT_TRUE(backend.IsPlaying(*home));
    EXPECT_EQ(backend.Played().size(), 1u);
    audio->OnSetVolumeBgm(0.5f);
    EXPECT_FLOAT_EQ(backend.Sound(*home)->Volume, 0.4f);
    audio->OnSetVolumeBgm(1.0f);
    // Back at the row's volume: the setting scales the row's 0.8 each time and not the current
    // 0.4, otherwise the volume could not rise again.
    EXPECT_FLOAT_EQ(backend.Sound(*home)->Volume, 0.8f);

    // Another id stops the music first, even when it cannot play itself.
    EXPECT_FALSE(audio->OnPlayBgm("Bgm_Other"));
    EXPECT_FALSE(backend.IsPlaying(*home));
    // The remembered id must be cleared along with the stop, or the next request for Bgm_Home
    // would be taken as the same music and refused.
    EXPECT_EQ(audio->PlayingBgmAudioId(), "");
    const auto again = audio->OnPlayBgm("Bgm_Home");
    ASSERT_TRUE(again);
    audio->OnStopBgm();
    EXPECT_FALSE(backend.IsPlaying(*again));
    EXPECT_TRUE(audio->OnPlayBgm("Bgm_Home"));
    audio->StopAll();
    EXPECT_EQ(audio->PlayingBgmAudioId(), "");
    EXPECT_TRUE(audio->OnPlayBgm("Bgm_Home")) << "after StopAll the music may start again";
}

TEST_F(AudioEventTest, PauseTwiceResumeOnceRestoresTheVolumesOfTheFirstPause) {
    backend.SetCategoryVolume("UiBgm", 0.0f);
    backend.SetCategoryVolume("BattleSe", 0.5f);
    engine.SetApplicationPaused(true);
    EXPECT_TRUE(audio->IsPaused());
    backend.SetCategoryVolume("BattleSe", 0.25f);  // not a setting: a library-side change
    // The second pause must neither pause the categories again nor record their volumes anew, or
    // the 0.25 set just before would replace the 0.5 to be restored.
    audio->OnPauseAudio();
    EXPECT_EQ(backend.PauseLog(), (std::vector<std::string>{"pause UiBgm", "pause BattleBgm", "pause UiSe",
                                                            "pause BattleSe"}));
    EXPECT_TRUE(backend.IsCategoryPaused("UiSe"));
    engine.SetApplicationPaused(false);
    audio->OnResumeAudio();
    // Four pauses and four unpauses: of the two resume signals above, only one may act.
    EXPECT_EQ(backend.PauseLog().size(), 8u);
    EXPECT_EQ(backend.PauseLog()[4], "unpause UiBgm");
    EXPECT_FALSE(backend.IsCategoryPaused("BattleSe"));
    EXPECT_FLOAT_EQ(backend.GetCategoryVolume("BattleSe"), 0.5f);
    EXPECT_FLOAT_EQ(backend.GetCategoryVolume("UiBgm"), 0.0f);
    EXPECT_FLOAT_EQ(backend.GetCategoryVolume("UiSe"), 1.0f);
}

TEST_F(AudioEventTest, ASoundSettingChangedDuringAPauseWinsAtResume) {
    struct Case {
        const char* category;
        float before;
        float setting;
    };
    // In each case the setting differs from the volume before the pause, so restoring the recorded
    // volume would fail the check. For UiSe the pause records 1, the setting made meanwhile is 0,
    // and 0 must remain.
    for (const Case& c : {Case{"UiSe", 1, 0}, Case{"BattleBgm", 0, 1}, Case{"UiBgm", 1, 0}, Case{"BattleSe", 0, 1}}) {
        SCOPED_TRACE(c.category);
        backend.SetCategoryVolume(c.category, c.before);
        audio->OnPauseAudio();
        AudioEvent::SetCategoryVolume(c.category, c.setting);
        audio->OnResumeAudio();
        EXPECT_FLOAT_EQ(backend.GetCategoryVolume(c.category), c.setting);
    }
    // Outside a pause the setting goes straight to the category.
    AudioEvent::SetCategoryVolume("UiSe", 1);
    // The loop left UiSe at 0, so reading 1 proves that the call took effect without a resume.
    EXPECT_FLOAT_EQ(backend.GetCategoryVolume("UiSe"), 1);
}

}  // namespace
}  // namespace AudioTest
