/*
 * Boots an engine with a TimeManager in its root scene and counts the OnTimeChanged signals while
 * the application is paused, resumed and stepped, and when the signal is raised by hand.
 */
#include "services/TimeManager.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

using namespace Modules;
namespace eng = Platform::Engine;

namespace {

TEST(TimeManager, ResumeRaisesOnceAndPauseNothing) {
    Common::ManualClock clock;
    eng::Engine engine{clock};
    TimeManager* time = nullptr;
    engine.RegisterScene("Root", [&](eng::Engine& e, eng::Scene&) {
        time = &e.CreateGameObject("Time").AddComponent<TimeManager>();
    });
    engine.Boot();
    engine.Step(1.0f / 60);
    int raised = 0;
    auto connection = time->OnTimeChanged.Connect([&] { ++raised; });
    engine.SetApplicationPaused(true);
    EXPECT_EQ(raised, 0);
    engine.Step(1.0f / 60);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(raised, 1);
    // A further frame after the resume leaves the count at 1, so the signal belongs to the resume
    // and not to the frames.
    engine.Step(1.0f / 60);
    EXPECT_EQ(raised, 1);
    time->InvokeOnTimeChanged();
    EXPECT_EQ(raised, 2);
    connection.Disconnect();
    time->InvokeOnTimeChanged();  // no handlers: nothing happens
    EXPECT_EQ(raised, 2);
}

}  // namespace
