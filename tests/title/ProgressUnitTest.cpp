/*
 * Checks how a unit's progress turns into its part of the title's bar, first on a ProgressUnit
 * alone and then on a whole title driven frame by frame. The TitleBar tests hold back a copy, a
 * download, a login reply or the sign-in to stop the bar at a known point.
 */
#include "title/ProgressUnit.h"
#include "title/TitleFixture.h"

#include <cmath>

namespace TitleTest {
namespace {

using Modules::Title::ProgressUnit;

// The expected value is the weight times the progress made since Start, with a completed unit
// counting as 1. Started at 0.5 and now at 0.75, a weight of 2 gives 2 * 0.25 = 0.5; completed
// from 0.5 it gives 2 * 0.5 = 1.
TEST(ProgressUnit, ValueSharesTheWorkLeftAtStart) {
    struct Case {
        const char* name;
        float progressAtStart;
        bool completedAtStart;
        float progressNow;
        bool completedNow;
        float value;  // for a weight of 2
    };
    const Case cases[] = {
        {"fresh, half done", 0, false, 0.5f, false, 1.0f},
        {"started at half, now three quarters", 0.5f, false, 0.75f, false, 0.5f},
        {"started at half, not moved", 0.5f, false, 0.5f, false, 0.0f},
        {"completed later gives its whole share", 0.5f, false, 0.6f, true, 1.0f},
        {"completed before the showing gives nothing", 1, true, 1, true, 0.0f},
        // Started at full progress but not yet completed: its share is 0, and so is its value.
        {"started at full progress", 1, false, 1, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressUnit unit("Download", 2);
        unit.Reset();
        unit.SetProgress(c.progressAtStart);
        unit.SetCompleted(c.completedAtStart);
        unit.Start();
        unit.SetProgress(c.progressNow);
        unit.SetCompleted(c.completedNow);
        // The last row leaves 1 - 1 = 0 work at Start, where a division by the work left would
        // yield NaN.
        EXPECT_FALSE(std::isnan(unit.Value()));
        EXPECT_FLOAT_EQ(unit.Value(), c.value);
    }
    ProgressUnit clamped("Assets", 1);
    clamped.SetProgress(1.5f);
    EXPECT_EQ(clamped.Progress(), 1.0f);
    clamped.SetProgress(-0.5f);
    EXPECT_EQ(clamped.Progress(), 0.0f);
}

class TitleBar : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        // A set id, unlike std::nullopt, counts as a finished sign-in; tests that want it pending
        // set std::nullopt after this.
        PlayerPrefs::SetGameServiceUserId(std::string());
    }
};

TEST_F(TitleBar, TheFillerAloneStopsNear46Percent) {
    copiesFinishAtOnce = false;
    downloadsFinishAtOnce = false;
    StoredAccount();
    server.Script("/player_login", R"([{"hold":true}])");
    MakeTitle();
    Frame();
    ASSERT_TRUE(title->ProgressShown());
    float last = 0;
    // 1800 frames of 1/60 s make 30 s on the manual clock, with the login reply held throughout.
    for (int i = 0; i < 60 * 30; ++i) {
        Frame();
        EXPECT_GE(title->BarValue(), last);
        last = title->BarValue();
    }
    // 0.9 * 0.5 * 1.03 = 0.4635, which the text shows as 46%.
    EXPECT_NEAR(title->BarValue(), 0.9f * 0.5f * 1.03f, 1e-3);
    EXPECT_EQ(title->BarText(), "46%");
    EXPECT_FALSE(title->Unit("Dummy").Completed());
    EXPECT_EQ(title->CurrentState(), State::WaitForLoginBySession);
    // The title's sound at once, its music three seconds later, once.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Se_UICommon_Button2", "Bgm_Home"}));
    server.Release("/player_login");
}

TEST_F(TitleBar, AReShownBarStartsAtZeroWithTheWorkLeft) {
    copiesFinishAtOnce = false;
    downloadsFinishAtOnce = false;
    PlayerPrefs::SetGameServiceUserId(std::nullopt);  // the sign-in still runs
    MakeTitle();
    Frame();
    ASSERT_EQ(title->CurrentState(), State::WaitForStartButton);
    ASSERT_FALSE(title->ProgressShown());
    // This progress is made before the bar is shown, so it must not count once the bar appears.
    copies[0]->Done = true;
    downloads[0]->Total = 100;
    downloads[0]->Current = 50;
    Frame();
    title->OnStartButton();
    Frame();
    // Shown while the game-service id is awaited: the copy (done) adds nothing, the download half its weight.
    ASSERT_TRUE(title->ProgressShown());
    EXPECT_EQ(title->BarText(), "0%");
    // 4.5 is the work left when the bar appears and the download holds 0.5 of it, a ratio of about
    // 0.111.
    EXPECT_FLOAT_EQ(title->Unit("Download").Ratio, 0.5f / 4.5f);
    EXPECT_FLOAT_EQ(title->Unit("Assets").Ratio, 0.0f);
    downloads[0]->Current = 100;
    Frame();
    EXPECT_NEAR(title->BarValue(), 0.5f / 4.5f * 1.03f, 1e-3);
}

TEST_F(TitleBar, TheBarNeverReadsAbove100Percent) {
    // Everything done but the game-service sign-in: the machine waits with a full bar.
    StoredAccount();
    PlayerPrefs::SetGameServiceUserId(std::nullopt);
    server.Script("/player_login", "[" + LoginReply(42, "t") + "]");
    MakeTitle();
    float highest = 0;
    ASSERT_TRUE(RunUntil([&] {
        // Sampled in every frame, so a brief overshoot on the way is caught as well as a wrong
        // final value.
        highest = std::max(highest, title->BarValue());
        return title->Unit("Dummy").Completed();
    }));
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForReady);
    EXPECT_EQ(title->BarValue(), 1.0f);
    EXPECT_EQ(title->BarText(), "100%");
    EXPECT_LE(highest, 1.0f);
    // The sign-in ends: on to the set-up.
    PlayerPrefs::SetGameServiceUserId(std::string());
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForTransition);
}

}  // namespace
}  // namespace TitleTest
