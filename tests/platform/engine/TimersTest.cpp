/*
 * Checks the engine's timers: one-shot, repeating and per-frame callbacks, with the delays
 * measured in the scaled time that Step adds up. Tests register a callback that bumps a counter,
 * step a list of deltas and compare the frame numbers in which the counter grew. A callback may
 * have an owner whose destruction ends it, and the returned subscription can end it early.
 */
#include "EngineFixture.h"

namespace EngineTesting {
namespace {

class Timers : public EngineTest {
protected:
    void SetUp() override {
        BootWith([this](eng::Engine& e, eng::Scene&) { owner = &e.CreateGameObject("Owner").AddComponent<Marker>(); });
    }
    // Steps the deltas and answers the frame numbers in which `fired` grew.
    std::vector<long long> Run(const std::vector<float>& deltas) {
        // A frame number is added once per callback, so two callbacks in one frame give it twice
        // and the size of the result is the number of calls.
        std::vector<long long> frames;
        for (float d : deltas) {
            int before = fired;
            engine.Step(d);
            for (int i = before; i < fired; ++i) {
                frames.push_back(engine.GetTime().FrameCount());
            }
        }
        return frames;
    }
    Marker* owner = nullptr;
    int fired = 0;
};

TEST_F(Timers, AfterAndEveryFireOnScheduleUnderUnevenDeltas) {
    // Times after each frame: 0.3 1.2 1.3 1.9 2.0 2.05 2.6 3.7 3.8 4.0
    const std::vector<float> deltas{0.3f, 0.9f, 0.1f, 0.6f, 0.1f, 0.05f, 0.55f, 1.1f, 0.1f, 0.2f};
    struct Case {
        const char* name;
        bool every;
        double first, interval;
        std::vector<long long> frames;
    };
    const std::vector<Case> cases{
        {"after 1 s", false, 1.0, 0, {2}},
        {"after 0 s fires next frame", false, 0.0, 0, {1}},
        {"after 2 s on the dot", false, 2.0, 0, {5}},
        // Due 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0: at most one per frame, cadence kept.
        {"every 0.5 from 1", true, 1.0, 0.5, {2, 4, 5, 7, 8, 9, 10}},
        {"every 1 from 0.25", true, 0.25, 1.0, {1, 3, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case starts the frame count and the time sum from zero, so the
        // expected frame numbers hold for every row.
        Modules::Common::ManualClock clk;
        eng::Engine e(clk);
        e.RegisterScene("Root", nullptr);
        e.Boot();
        int count = 0;
        auto sub = c.every ? e.Every(c.first, c.interval, nullptr, [&] { ++count; })
                           : e.After(c.first, nullptr, [&] { ++count; });
        std::vector<long long> frames;
        for (float d : deltas) {
            int before = count;
            e.Step(d);
            for (int i = before; i < count; ++i) {
                frames.push_back(e.GetTime().FrameCount());
            }
        }
        EXPECT_EQ(frames, c.frames);
        // A one-shot timer is spent once it has fired; a repeating one stays active.
        EXPECT_EQ(sub.IsActive(), c.every);
    }
}

TEST_F(Timers, ScaledTimeStopsTimers) {
    // The returned subscription is dropped here, yet the timer goes on: the handle does not own
    // it.
    engine.After(0.5, owner, [this] { ++fired; });
    engine.SetTimeScale(0);
    EXPECT_TRUE(Run({1, 1, 1}).empty());
    engine.SetTimeScale(0.5f);
    // Frames 1 to 3 added nothing. Frames 4 and 5 add 0.25 each and reach the due time of 0.5 in
    // frame 5.
    EXPECT_EQ(Run({0.5f, 0.5f}), (std::vector<long long>{5}));
}

TEST_F(Timers, EachFrameFiresEveryFrameFromTheNext) {
    engine.EachFrame(owner, [this] { ++fired; });
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Run({0.1f, 0.0f, 2.0f}), (std::vector<long long>{1, 2, 3}));
}

TEST_F(Timers, SubscriptionsEndWhenDisposedOrWithTheirOwner) {
    auto disposed = engine.EachFrame(owner, [this] { ++fired; });
    disposed.Dispose();
    auto& other = engine.CreateGameObject("Other").AddComponent<Marker>();
    auto owned = engine.Every(0, 0.1, &other, [this] { ++fired; });
    auto onObject = engine.EachFrame(&other.GetGameObject(), [this] { ++fired; });
    EXPECT_FALSE(disposed.IsActive());
    EXPECT_TRUE(owned.IsActive());
    EXPECT_EQ(Run({0.1f}).size(), 2u);
    engine.Destroy(other.GetGameObject());
    EXPECT_EQ(Run({0.1f}).size(), 0u);  // a doomed owner's timers are silent in its last frame
    EXPECT_FALSE(owned.IsActive());
    EXPECT_FALSE(onObject.IsActive());
    EXPECT_EQ(Run({0.1f, 0.1f}).size(), 0u);
    EXPECT_EQ(engine.ActiveSubscriptionCount(), 0u);
}

TEST_F(Timers, CallbacksMayAddAndDisposeSubscriptions) {
    eng::Subscription self;
    self = engine.EachFrame(nullptr, [&] {
        ++fired;
        // Disposing the running callback must not destroy it mid-call, since the loop below still
        // uses its captures.
        self.Dispose();
        for (int i = 0; i < 50; ++i) {
            engine.After(0, nullptr, [this] { ++fired; });
        }
    });
    Run({0.1f});
    // Timers added inside a callback wait for the next frame even with a delay of 0, so the first
    // frame counts 1 and the second adds 50.
    EXPECT_EQ(fired, 1);
    Run({0.1f, 0.1f});
    EXPECT_EQ(fired, 51);
    EXPECT_EQ(engine.ActiveSubscriptionCount(), 0u);
}

}  // namespace
}  // namespace EngineTesting
