/*
 * Runs the matching countdown alone on a small engine and checks the count it shows, its two bars
 * and its time-up signal. The fixture wires the component to text and images made by hand, then
 * moves a manual clock and the engine by the same step, so the results don't depend on real time.
 * A test calls Setup with a number of seconds, plays frames, and reads the widgets and the number
 * of time-ups received.
 */
#include "matching/MatchingProgress.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::Matching::MatchingProgress;

class MatchingProgressTest : public ::testing::Test {
protected:
    MatchingProgressTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto& object = engine.CreateGameObject("Progress");
        progress = &object.AddComponent<MatchingProgress>();
        progress->_countText = &engine.CreateGameObject("Count").AddComponent<eng::Text>();
        progress->_limitImage = &engine.CreateGameObject("Limit").AddComponent<eng::Image>();
        progress->_secondsImage = &engine.CreateGameObject("Seconds").AddComponent<eng::Image>();
        progress->_loadingGO = &engine.CreateGameObject("Loading");
        timeups = progress->OnTimeup.Connect([this] { ++timeup; });
        // A frame of zero length runs the new objects once before Setup, without using up any
        // countdown time.
        engine.Step(0);
    }
    // One frame of the given length on the device clock.
    void Frame(double seconds) {
        // The clock moves first, so the components updated by Step already see the new time.
        clock.Advance(Modules::Common::TimeSpan::FromSeconds(seconds));
        engine.Step(static_cast<float>(seconds));
    }
    std::string Count() const { return progress->_countText->GetText(); }

    Modules::Common::ManualClock clock;
    // Built on clock, which is declared above it and therefore outlives it.
    eng::Engine engine{clock};
    MatchingProgress* progress = nullptr;
    Modules::Common::Connection timeups;
    int timeup = 0;
};

TEST_F(MatchingProgressTest, TwentySecondsShowTwentyForAWholeSecondAndEndOnZeroWithOneTimeUp) {
    progress->Setup(20);
    EXPECT_EQ(Count(), "20");
    EXPECT_FALSE(progress->_loadingGO->ActiveSelf());
    std::vector<std::string> shown;
    for (int frame = 0; frame < 60; ++frame) {  // the first second, at 60 frames a second
        Frame(1.0 / 60);
        shown.push_back(Count());
    }
    EXPECT_EQ(shown.front(), "20");
    // After 59 frames 19.02 s remain, and the count rounds up to 20. The 60th frame lands on the
    // border of the second, where floating-point sums could go either way, so it isn't checked.
    EXPECT_EQ(shown[58], "20");
    // 1139 more frames make 1199 in all, which leaves 1/60 s and still shows 1.
    for (int frame = 0; frame < 19 * 60 - 1; ++frame) {
        Frame(1.0 / 60);
    }
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(timeup, 0);
    // Twice the time left, so the countdown runs past its end and must still stop at 0.
    Frame(1.0 / 30);
    EXPECT_EQ(Count(), "0");
    EXPECT_EQ(timeup, 1);
    EXPECT_EQ(progress->_limitImage->FillAmount(), 0.0f);
    for (int frame = 0; frame < 120; ++frame) {
        Frame(1.0 / 60);
    }
    EXPECT_EQ(timeup, 1);
    EXPECT_EQ(Count(), "0");
}

TEST_F(MatchingProgressTest, TheBarsFollowTheRemainingTime) {
    progress->Setup(4);
    Frame(1.5);
    // 2.5 s of 4 remain: the count rounds up to 3, the limit bar is at 0.625, and the seconds bar
    // shows the half second left of the current one.
    EXPECT_EQ(Count(), "3");
    EXPECT_FLOAT_EQ(progress->_limitImage->FillAmount(), 2.5f / 4);
    EXPECT_FLOAT_EQ(progress->_secondsImage->FillAmount(), 0.5f);
}

TEST_F(MatchingProgressTest, AStoppedCountdownFreezesAndNeverTimesOut) {
    progress->Setup(3);
    Frame(1.2);
    progress->SetIsStop(true);
    const std::string frozen = Count();
    // Ten seconds, far more than the 1.8 s that were left when it stopped.
    for (int frame = 0; frame < 10; ++frame) {
        Frame(1);
    }
    EXPECT_EQ(Count(), frozen);
    EXPECT_EQ(timeup, 0);
}

}  // namespace
