/*
 * Checks the engine's built-in services through their public calls: frame time, device clocks,
 * resources, the log, device facts and the frame count of the null render backend. Each test boots
 * a fresh engine through the shared fixture, sets state through a service, steps frames where time
 * matters and reads the result back. The injected clock feeds the device time while the deltas
 * given to Step feed the frame time, so the two move independently.
 */
#include "EngineFixture.h"

#include <filesystem>

namespace EngineTesting {
namespace {

using Modules::Common::DateTime;
using Modules::Common::TimeSpan;

class Services : public EngineTest {
protected:
    void SetUp() override { BootWith(nullptr); }
};

TEST_F(Services, FrameTimeScalesDeltasAndSums) {
    EXPECT_EQ(engine.GetTime().FrameCount(), 0);
    engine.Step(0.5f);
    engine.SetTimeScale(0.5f);
    engine.Step(1.0f);
    // A negative scale is taken as 0, so the next step counts as a frame and as unscaled time but
    // adds no scaled time.
    engine.SetTimeScale(-3);
    engine.Step(2.0f);
    const auto& t = engine.GetTime();
    EXPECT_EQ(t.FrameCount(), 3);
    EXPECT_EQ(t.TimeScale(), 0.0f);
    EXPECT_EQ(t.DeltaTime(), 0.0f);
    EXPECT_EQ(t.UnscaledDeltaTime(), 2.0f);
    // Each step is scaled by the factor in force when it runs: 0.5 * 1 + 1.0 * 0.5 + 2.0 * 0 =
    // 1.0, against 0.5 + 1.0 + 2.0 = 3.5 unscaled.
    EXPECT_DOUBLE_EQ(t.TimeSinceStart(), 1.0);
    EXPECT_DOUBLE_EQ(t.UnscaledTimeSinceStart(), 3.5);
}

TEST_F(Services, DeviceClocksComeFromTheInjectedClock) {
    clock.SetUtcNow(DateTime(2024, 5, 1, 12, 0, 0));
    engine.GetDevice().SetUtcOffset(TimeSpan::FromTicks(9 * TimeSpan::TicksPerHour));
    EXPECT_EQ(engine.UtcTicks(), DateTime(2024, 5, 1, 12, 0, 0).Ticks());
    EXPECT_EQ(engine.LocalTicks(), DateTime(2024, 5, 1, 21, 0, 0).Ticks());
    engine.Step(100.0f);  // frames never move the device clock
    EXPECT_EQ(engine.UtcTicks(), DateTime(2024, 5, 1, 12, 0, 0).Ticks());
    clock.Advance(TimeSpan::FromSeconds(1));
    EXPECT_EQ(engine.UtcTicks() - DateTime(2024, 5, 1, 12, 0, 0).Ticks(), TimeSpan::TicksPerSecond);
}

TEST_F(Services, ResourcesAnswerByPathAndTypeOrNull) {
    auto& res = engine.GetResources();
    res.Add("CustomizedGUISkin", std::make_shared<std::string>("skin"));
    // The same path holds one object per type, so this second Add leaves the string in place.
    res.Add("CustomizedGUISkin", std::make_shared<int>(4));
    EXPECT_EQ(*res.Load<std::string>("CustomizedGUISkin"), "skin");
    EXPECT_EQ(*res.Load<int>("CustomizedGUISkin"), 4);
    EXPECT_EQ(res.Load<double>("CustomizedGUISkin"), nullptr);
    EXPECT_EQ(res.Load<std::string>("Missing"), nullptr);
    EXPECT_TRUE(res.Remove<int>("CustomizedGUISkin"));
    EXPECT_EQ(res.Load<int>("CustomizedGUISkin"), nullptr);
    res.SetBuiltInDataPath(ZV_SOURCE_DIR "/data");
    EXPECT_TRUE(std::filesystem::is_directory(res.BuiltInDataPath()));
}

TEST_F(Services, LogLinesReachTheSinkWithTheirType) {
    engine.GetLog().Info("hello");
    engine.GetLog().Warning("careful");
    engine.GetLog().Error("broken");
    // Stops here on a wrong count, because the checks below index into the log.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].type, eng::LogType::Info);
    EXPECT_EQ(log[1].text, "careful");
    EXPECT_EQ(log[2].type, eng::LogType::Error);
}

TEST_F(Services, DeviceFactsAreSettableAndCallsRecorded) {
    auto& d = engine.GetDevice();
    d.SetPlatformName("IPhonePlayer");
    d.SetModel("Phone1,1");
    d.SetOperatingSystem("OS 17");
    d.SetAppVersion("2.3.4");
    d.SetAppIdentifier("com.example.game");
    d.SetScreenSize(2532, 1170);
    d.SetSleepTimeout(eng::Device::NeverSleep);
    d.OpenUrl("market://details?id=com.example.game");
    d.SetClipboardText("TRANSFER");
    // Quit is recorded as a request; the process goes on to the checks below.
    d.Quit();
    EXPECT_EQ(d.PlatformName(), "IPhonePlayer");
    EXPECT_EQ(d.Model(), "Phone1,1");
    EXPECT_EQ(d.OperatingSystem(), "OS 17");
    EXPECT_EQ(d.AppVersion(), "2.3.4");
    EXPECT_EQ(d.AppIdentifier(), "com.example.game");
    EXPECT_EQ(d.ScreenWidth(), 2532);
    EXPECT_EQ(d.ScreenHeight(), 1170);
    EXPECT_EQ(d.SleepTimeout(), eng::Device::NeverSleep);
    EXPECT_EQ(d.OpenedUrls(), (std::vector<std::string>{"market://details?id=com.example.game"}));
    EXPECT_EQ(d.ClipboardText(), "TRANSFER");
    EXPECT_EQ(d.QuitRequests(), 1);
}

TEST_F(Services, TheNullBackendSeesEveryFrameAndTheCurrentEngineIsTheLatest) {
    auto& backend = static_cast<eng::NullRenderBackend&>(engine.GetRenderBackend());
    Frames(3);
    EXPECT_EQ(backend.FramesRendered(), 3);
    EXPECT_EQ(eng::Engine::Current(), &engine);
    {
        eng::Engine other(clock);
        EXPECT_EQ(eng::Engine::Current(), &other);
    }
    // Destroying the latest engine clears Current; it does not fall back to the fixture's engine,
    // which is still alive.
    EXPECT_EQ(eng::Engine::Current(), nullptr);
}

}  // namespace
}  // namespace EngineTesting
