/*
 * Checks when coroutine routines run, wait and end. A test starts a routine on a component, which
 * becomes its owner, then steps the engine and compares `marks`, where routines note the frame
 * number at each point they reach. Other tests count live guard objects to see that a routine's
 * frame, with its locals, is really freed. The routine lambdas are kept in named locals, because a
 * coroutine reaches its captures through the closure object, which has to outlive it.
 */
#include "EngineFixture.h"

#include <memory>

namespace EngineTesting {
namespace {

class Routines : public EngineTest {
protected:
    void SetUp() override {
        BootWith([this](eng::Engine& e, eng::Scene&) { host = &e.CreateGameObject("Host").AddComponent<Marker>(); });
    }
    // Frame numbers at which `marks` grew.
    long long Frame() const { return engine.GetTime().FrameCount(); }
    Marker* host = nullptr;
    std::vector<std::string> marks;
};

// With n = 3 and a start in frame 1 this notes frames 1, 2 and 3, then "done 4": the wait after
// the last mark costs one more frame.
eng::Routine CountFrames(eng::Engine& e, std::vector<std::string>& marks, int n) {
    for (int i = 0; i < n; ++i) {
        marks.push_back("frame " + std::to_string(e.GetTime().FrameCount()));
        co_await eng::NextFrame{};
    }
    marks.push_back("done " + std::to_string(e.GetTime().FrameCount()));
}

TEST_F(Routines, RunAtOnceUpToTheFirstWaitThenOncePerFrame) {
    engine.Step(0.1f);  // frame 1
    auto handle = host->StartRoutine(CountFrames(engine, marks, 3));
    // StartRoutine itself runs the body up to its first wait, so the mark is there before any
    // Step.
    EXPECT_EQ(marks, (std::vector<std::string>{"frame 1"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(3);
    EXPECT_EQ(marks, (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "done 4"}));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

eng::Routine WaitScaledAndUnscaled(eng::Engine& e, std::vector<std::string>& marks, bool unscaled) {
    if (unscaled) {
        co_await eng::WaitSecondsUnscaled{1.0};
    } else {
        co_await eng::WaitSeconds{1.0};
    }
    marks.push_back("woke " + std::to_string(e.GetTime().FrameCount()));
}

TEST_F(Routines, TimeScaleZeroFreezesScaledWaitsButNotUnscaledOnes) {
    struct Case {
        bool unscaled;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{false, {}}, Case{true, {"woke 5"}}}) {
        SCOPED_TRACE(c.unscaled ? "unscaled" : "scaled");
        // Both cases share the fixture's engine, so old marks are cleared and frames are counted
        // from `start`.
        marks.clear();
        engine.SetTimeScale(0);
        long long start = Frame();
        host->StartRoutine(WaitScaledAndUnscaled(engine, marks, c.unscaled));
        Frames(10, 0.25f);
        std::vector<std::string> expected;
        for (const auto& e : c.expected) {
            // The number in "woke 5" counts the starting frame as 1, so it becomes start + 5 - 1 =
            // start + 4: four steps of 0.25 s make the 1 second wait.
            expected.push_back("woke " + std::to_string(start + std::stoll(e.substr(5)) - 1));
        }
        EXPECT_EQ(marks, expected);
        EXPECT_EQ(engine.GetTime().DeltaTime(), 0.0f);
        engine.SetTimeScale(1);
        Frames(4, 0.25f);
        if (!c.unscaled) {
            // The scaled wait gained nothing in the 10 frozen frames and then needed 4 more, hence
            // start + 14.
            EXPECT_EQ(marks, (std::vector<std::string>{"woke " + std::to_string(start + 14)}));  // 4 x 0.25 s
        }
    }
}

TEST_F(Routines, WaitUntilAsksOncePerFrameFromTheNextOn) {
    int asked = 0;
    bool open = false;
    auto routine = [&]() -> eng::Routine {
        auto opened = eng::WaitUntil([&] {
            ++asked;
            return open;
        });
        co_await opened;
        marks.push_back("through " + std::to_string(Frame()));
    };
    host->StartRoutine(routine());
    // Reaching the wait does not ask the predicate; the first question comes in the next frame.
    EXPECT_EQ(asked, 0);
    Frames(3);
    EXPECT_EQ(asked, 3);
    open = true;
    Frames(2);
    // Opened after 3 questions, the fourth lets the routine through, and the second frame asks no
    // more.
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(marks, (std::vector<std::string>{"through 4"}));
}

// Takes the pointer by value, so the coroutine frame holds its own count and the lambda's capture
// adds another.
eng::Routine WaitOnOwner(std::shared_ptr<int> gate) {
    auto open = eng::WaitUntil([gate] { return *gate > 0; });
    co_await open;
}

TEST_F(Routines, ANamedWaitKeepsWhatItsPredicateOwnsCounted) {
    auto gate = std::make_shared<int>(0);
    host->StartRoutine(WaitOnOwner(gate));
    Frames(2);
    EXPECT_EQ(gate.use_count(), 3);  // ours, the routine's argument, the predicate's copy
    *gate = 1;
    Frames(2);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
    // Ending the routine released both the argument and the predicate's copy.
    EXPECT_EQ(gate.use_count(), 1);
}

// With `frames` at 0 it never suspends and ends within the call that started it.
eng::Routine Inner(eng::Engine& e, std::vector<std::string>& marks, int frames) {
    marks.push_back("inner start " + std::to_string(e.GetTime().FrameCount()));
    for (int i = 0; i < frames; ++i) {
        co_await eng::NextFrame{};
    }
    marks.push_back("inner end " + std::to_string(e.GetTime().FrameCount()));
}

eng::Routine Outer(eng::Engine& e, std::vector<std::string>& marks) {
    marks.push_back("outer start " + std::to_string(e.GetTime().FrameCount()));
    co_await Inner(e, marks, 2);
    marks.push_back("outer after " + std::to_string(e.GetTime().FrameCount()));
    co_await Inner(e, marks, 0);
    marks.push_back("outer end " + std::to_string(e.GetTime().FrameCount()));
}

TEST_F(Routines, ANestedRoutineStartsAtOnceAndItsCallerContinuesWhenItEnds) {
    engine.Step(0.1f);
    host->StartRoutine(Outer(engine, marks));
    Frames(3);
    // Inner begins in frame 1 and waits twice, so it ends in frame 3, where Outer goes on at once.
    // The second Inner has no waits, so the rest falls in frame 3 too.
    EXPECT_EQ(marks, (std::vector<std::string>{"outer start 1", "inner start 1", "inner end 3", "outer after 3",
                                               "inner start 3", "inner end 3", "outer end 3"}));
}

TEST_F(Routines, WaitingForARunningRoutineEndsInThePassWhereItEnds) {
    engine.Step(0.1f);
    auto worker = host->StartRoutine(CountFrames(engine, marks, 2));
    auto waiter = [&]() -> eng::Routine {
        // Waits on the handle of a routine that already runs by itself, unlike a nested call,
        // which would start one.
        co_await worker;
        marks.push_back("waiter " + std::to_string(Frame()));
    };
    host->StartRoutine(waiter());
    Frames(4);
    EXPECT_EQ(marks, (std::vector<std::string>{"frame 1", "frame 2", "done 3", "waiter 3"}));
}

class EndOfFrameRecorder : public eng::Cloneable<EndOfFrameRecorder> {
public:
    std::vector<std::string>* marks = nullptr;

protected:
    void LateUpdate() override { marks->push_back("late " + std::to_string(GetEngine().GetTime().FrameCount())); }
};

TEST_F(Routines, EndOfFrameResumesAfterTheAfterFrameCalls) {
    // `marks` has to be set before the first LateUpdate, which dereferences it.
    host->GetGameObject().AddComponent<EndOfFrameRecorder>().marks = &marks;
    auto routine = [&]() -> eng::Routine {
        for (int i = 0; i < 2; ++i) {
            co_await eng::EndOfFrame{};
            marks.push_back("end " + std::to_string(Frame()));
        }
    };
    engine.Step(0.1f);
    host->StartRoutine(routine());
    Frames(2);
    // The routine starts after frame 1 is over, so its first wait ends with frame 2. Waiting again
    // at the end of frame 2 must lead to frame 3, not to a second "end 2".
    EXPECT_EQ(marks, (std::vector<std::string>{"late 1", "late 2", "end 2", "late 3", "end 3"}));
}

// Counts its live instances. Copying is deleted, as a copy would lower the count on destruction
// without having raised it.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    Alive(const Alive&) = delete;
    ~Alive() { --*count; }
};

eng::Routine Forever(int* alive, int* steps) {
    // The loop below has no exit, so this guard is released only when the coroutine frame itself
    // is destroyed.
    Alive guard(alive);
    for (;;) {
        ++*steps;
        co_await eng::NextFrame{};
    }
}

TEST_F(Routines, ARoutineDiesWithItsOwner) {
    int alive = 0;
    int steps = 0;
    auto& owner = engine.CreateGameObject("Owner").AddComponent<Marker>();
    auto handle = owner.StartRoutine(Forever(&alive, &steps));
    Frames(3);
    EXPECT_EQ(alive, 1);
    // One step from StartRoutine plus one in each of the 3 frames.
    EXPECT_EQ(steps, 4);
    engine.Destroy(owner.GetGameObject());
    engine.Step(0.1f);
    EXPECT_EQ(alive, 0);  // its frame and locals are gone
    EXPECT_FALSE(handle.IsRunning());
    Frames(2);
    // The fifth step came in the frame of the destroy, which takes effect at its end; the two
    // later frames added none.
    EXPECT_EQ(steps, 5);
}

eng::Routine NestedForever(int* alive, int* steps) {
    Alive guard(alive);
    co_await Forever(alive, steps);
}

TEST_F(Routines, DestroyingTheOwnerFreesEveryFrameOfANestedChain) {
    int alive = 0;
    int steps = 0;
    auto& owner = engine.CreateGameObject("Owner").AddComponent<Marker>();
    owner.StartRoutine(NestedForever(&alive, &steps));
    Frames(2);
    // The outer and the inner frame hold one guard each on the same counter.
    EXPECT_EQ(alive, 2);
    // Destroys just the component, not its object; that is enough to end its routines.
    engine.Destroy(owner);
    engine.Step(0.1f);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(Routines, StopAndDeactivationEndRoutinesButDisablingDoesNot) {
    int alive = 0;
    int steps = 0;
    auto stopped = host->StartRoutine(Forever(&alive, &steps));
    host->StopRoutine(stopped);
    EXPECT_FALSE(stopped.IsRunning());
    // Stopping a suspended routine frees its frame at once, without a Step.
    EXPECT_EQ(alive, 0);

    auto kept = host->StartRoutine(Forever(&alive, &steps));
    host->SetEnabled(false);
    engine.Step(0.1f);
    EXPECT_TRUE(kept.IsRunning());
    host->SetEnabled(true);
    host->GetGameObject().SetActive(false);
    EXPECT_FALSE(kept.IsRunning());
    EXPECT_EQ(alive, 0);
    // The object is inactive now, so the handle comes back not running and the routine's frame is
    // not kept.
    auto refused = host->StartRoutine(Forever(&alive, &steps));
    EXPECT_FALSE(refused.IsRunning());
    EXPECT_EQ(alive, 0);
}

TEST_F(Routines, AThrowingRoutineIsLoggedAndEnded) {
    auto routine = [&]() -> eng::Routine {
        // The wait inside Inner moves the throw into a Step, away from the StartRoutine call.
        co_await Inner(engine, marks, 1);
        throw std::runtime_error("broken step");
    };
    auto handle = host->StartRoutine(routine());
    Frames(2);
    EXPECT_FALSE(handle.IsRunning());
    ASSERT_EQ(Errors(), 1u);
    EXPECT_NE(log[0].text.find("broken step"), std::string::npos);
}

TEST_F(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
    eng::RoutineHandle self;
    auto routine = [&]() -> eng::Routine {
        // `self` is assigned when StartRoutine returns, so this wait is needed before the routine
        // can use its own handle.
        co_await eng::NextFrame{};
        // The running body cannot be cut off in the middle; it goes on to its next wait and is not
        // resumed from there.
        host->StopRoutine(self);
        marks.push_back("still running");
        co_await eng::NextFrame{};
        marks.push_back("never");
    };
    self = host->StartRoutine(routine());
    Frames(3);
    EXPECT_EQ(marks, (std::vector<std::string>{"still running"}));
}

}  // namespace
}  // namespace EngineTesting
