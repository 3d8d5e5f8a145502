/*
 * Checks how queued coroutine tasks advance, one turn per engine frame. The fixture boots an
 * engine whose root scene holds a TaskManager; tests build tasks on that manager, call Run and
 * then compare the journal lines that a frame adds. Routines write to the shared journal, so the
 * order of its lines shows which task had the turn. Later tests link tasks with And or OutputTo,
 * where a task enters the queue once its source has finished.
 */
#include "services/TaskManager.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "services/RoutineTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Modules;
namespace eng = Platform::Engine;

namespace {

// Writes "<name> <step>" for each step it runs, `steps` steps in all.
StepRoutine Steps(std::vector<std::string>& journal, std::string name, int steps) {
    // A routine of n steps needs n + 1 turns, as the last suspension must be resumed before the
    // end line is written: with 2 steps the frames give "a 1", "a 2" and "a end". The name is a
    // value parameter and lives in the coroutine frame, while the journal is a reference and must
    // outlive the routine.
    for (int i = 1; i <= steps; ++i) {
        journal.push_back(name + " " + std::to_string(i));
        co_await StepRoutine::Next{};
    }
    journal.push_back(name + " end");
}

class TaskGraph : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene must be registered before Boot, which runs this callback; manager is null
        // until then.
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            manager = &e.CreateGameObject("Tasks").AddComponent<TaskManager>();
        });
        engine.Boot();
    }
    // One engine frame; the journal lines it added.
    std::vector<std::string> Frame() {
        // The journal keeps growing over the whole test, so the length before the step marks where
        // this frame's lines begin.
        const auto before = journal.size();
        engine.Step(1.0f / 60);
        return std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(before), journal.end());
    }
    using Lines = std::vector<std::string>;

    Common::ManualClock clock;
    // A creator lambda is written before the task that will own it exists. It reads the task
    // through these pointers, which the test sets after construction and before the first frame
    // calls the creator.
    RoutineOutputTask<int>* producer_ = nullptr;
    RoutineInputOutputTask<int, std::string>* relay_ = nullptr;
    eng::Engine engine{clock};
    TaskManager* manager = nullptr;
    std::vector<std::string> journal;
};

TEST_F(TaskGraph, OnlyTheHeadTaskAdvancesUntilItFinishes) {
    auto a = std::make_shared<RoutineTask>(*manager, Steps(journal, "a", 2));
    auto b = std::make_shared<RoutineTask>(*manager, Steps(journal, "b", 1));
    a->Run();
    b->Run();
    EXPECT_EQ(manager->Queue().size(), 2u);
    EXPECT_EQ(Frame(), (Lines{"a 1"}));
    EXPECT_EQ(Frame(), (Lines{"a 2"}));
    EXPECT_EQ(Frame(), (Lines{"a end"}));  // a finishes and leaves; b has not moved
    EXPECT_EQ(manager->Queue().size(), 1u);
    EXPECT_EQ(Frame(), (Lines{"b 1"}));
    EXPECT_EQ(Frame(), (Lines{"b end"}));
    EXPECT_TRUE(manager->Queue().empty());
    EXPECT_EQ(Frame(), (Lines{}));
}

// Making the routine uses up a turn of its own. After Run, the first frame calls the creator and
// writes nothing, the second gives "a 1" and the third "a end", with the creator called once in
// total.
TEST_F(TaskGraph, ACreatorMakesTheRoutineOnTheFirstTurnAndItStartsOnTheNext) {
    int made = 0;
    auto a = std::make_shared<RoutineTask>(*manager, RoutineTask::Creator([&] {
        ++made;
        return Steps(journal, "a", 1);
    }));
    EXPECT_EQ(Frame(), (Lines{}));
    EXPECT_EQ(made, 0);  // not started, not queued
    a->Run();
    EXPECT_EQ(Frame(), (Lines{}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Frame(), (Lines{"a 1"}));
    EXPECT_EQ(Frame(), (Lines{"a end"}));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(manager->Queue().empty());
}

TEST_F(TaskGraph, AndMakesATaskWaitForItsSource) {
    auto a = std::make_shared<RoutineTask>(*manager, Steps(journal, "a", 1));
    auto b = std::make_shared<RoutineTask>(*manager, Steps(journal, "b", 1));
    auto c = std::make_shared<RoutineTask>(*manager, Steps(journal, "c", 1));
    // And returns its argument, not the task it is called on, so the chain reads a, then b, then
    // c.
    EXPECT_EQ(a->And(b)->And(c), c);
    // Running a waiting task does not queue it, but the request is remembered: b and c later start
    // without another Run. The calls are made in reverse to show that the links set the order.
    c->Run();
    b->Run();
    EXPECT_FALSE(b->IsReady());
    EXPECT_TRUE(manager->Queue().empty());
    EXPECT_EQ(b->ToString(), "RoutineTask:0 Ready=False  Src=[RoutineTask:0] Dst=[RoutineTask:0]");
    a->Run();
    EXPECT_EQ(Frame(), (Lines{"a 1"}));
    EXPECT_EQ(Frame(), (Lines{"a end"}));
    EXPECT_TRUE(b->IsReady());
    EXPECT_EQ(Frame(), (Lines{"b 1"}));
    EXPECT_EQ(Frame(), (Lines{"b end"}));
    EXPECT_EQ(Frame(), (Lines{"c 1"}));
    EXPECT_EQ(Frame(), (Lines{"c end"}));
    EXPECT_TRUE(manager->Queue().empty());
}

TEST_F(TaskGraph, AnOutputReachesItsInputTaskWhichThenBecomesReady) {
    auto producer = std::make_shared<RoutineOutputTask<int>>(*manager, RoutineTask::Creator([&]() -> StepRoutine {
        // The inner lambda captures nothing and takes what it needs as parameters. Parameters are
        // kept in the coroutine frame, whereas captures would belong to the temporary lambda,
        // which is gone before the routine is resumed.
        return [](std::vector<std::string>& j, RoutineOutputTask<int>& self) -> StepRoutine {
            j.push_back("produce");
            co_await StepRoutine::Next{};
            self.SetOutputValue(42);
        }(journal, *producer_);
    }));
    producer_ = producer.get();
    auto relay = std::make_shared<RoutineInputOutputTask<int, std::string>>(
        *manager, [&](int value) -> StepRoutine {
            return [](std::vector<std::string>& j, RoutineInputOutputTask<int, std::string>& self, int v) -> StepRoutine {
                j.push_back("relay " + std::to_string(v));
                self.SetOutputValue("v=" + std::to_string(v));
                co_return;
            }(journal, *relay_, value);
        });
    relay_ = relay.get();
    auto consumer = std::make_shared<RoutineInputTask<std::string>>(*manager, [&](std::string value) -> StepRoutine {
        return [](std::vector<std::string>& j, std::string v) -> StepRoutine {
            j.push_back("consume " + v);
            co_return;
        }(journal, std::move(value));
    });
    // The value passes through both links: 42 from the producer becomes "v=42" in the relay, and
    // the consumer journals "consume v=42".
    EXPECT_EQ(producer->OutputTo(relay)->OutputTo(consumer), consumer);
    consumer->Run();
    relay->Run();
    producer->Run();
    EXPECT_EQ(manager->Queue().size(), 1u);
    EXPECT_EQ(producer->ToString(), "RoutineOutputTask:0 Ready=True  Output=[RoutineInputOutputTask:0]");
    // The bound of 12 frames ends the loop even if a task never leaves the queue; the checks after
    // it then fail instead of the test hanging.
    for (int i = 0; i < 12 && !manager->Queue().empty(); ++i) Frame();
    EXPECT_EQ(journal, (Lines{"produce", "relay 42", "consume v=42"}));
    EXPECT_TRUE(manager->Queue().empty());
}

TEST_F(TaskGraph, PauseTakesATaskOutOfTheQueueAndRunPutsItBackAtTheEnd) {
    auto a = std::make_shared<RoutineTask>(*manager, Steps(journal, "a", 3));
    auto b = std::make_shared<RoutineTask>(*manager, Steps(journal, "b", 1));
    a->Run();
    b->Run();
    EXPECT_EQ(Frame(), (Lines{"a 1"}));
    a->Pause();
    EXPECT_EQ(Frame(), (Lines{"b 1"}));
    // At this point b is still queued with its end line to come, so a goes behind it and gets its
    // turn one frame later.
    a->Run();
    EXPECT_EQ(Frame(), (Lines{"b end"}));
    EXPECT_EQ(Frame(), (Lines{"a 2"}));  // resumes where it stopped
}

TEST_F(TaskGraph, ARoutinesExceptionReachesTheFrameStep) {
    // The co_return is never reached, but it makes the lambda a coroutine. The throw therefore
    // waits for the first step instead of happening while the task is built.
    auto a = std::make_shared<RoutineTask>(*manager, []() -> StepRoutine {
        throw std::runtime_error("task failed");
        co_return;
    }());
    a->Run();
    EXPECT_THROW(manager->Step(), std::runtime_error);
}

}  // namespace
