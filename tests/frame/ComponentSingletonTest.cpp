/*
 * Checks how a component singleton picks its current instance, and how a behaviour with set-up
 * arguments runs or refuses to run. The singleton tests create, deactivate and destroy holders and
 * ask for the instance after each step. The set-up tests journal the hooks and compare them after
 * a few frames. Destruction and start hooks need frames to pass, so the order of calls and frames
 * matters here.
 */
#include "FrameFixture.h"

#include "frame/ComponentSingleton.h"
#include "frame/SetupBehaviour.h"

namespace FrameTesting {
namespace {

class Service : public eng::Cloneable<Service, Modules::ComponentSingleton<Service>> {
public:
    int awakes = 0;
    int* destroys = nullptr;

protected:
    void UserAwake() override { ++awakes; }
    void UserOnDestroy() override {
        // The counter is optional; it stays null unless a test wants to count destructions.
        if (destroys != nullptr) {
            ++*destroys;
        }
    }
};

class ComponentSingletonTest : public FrameTest {
protected:
    void SetUp() override {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
};

TEST_F(ComponentSingletonTest, AnswersNullWhileNoneIsLoaded) { EXPECT_EQ(Service::Instance(), nullptr); }

TEST_F(ComponentSingletonTest, LaterInstanceWinsAndTheSurvivorIsFoundAfterADestroy) {
    auto& first = engine.CreateGameObject("A").AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), &first);
    // UserAwake has already run when AddComponent returns.
    EXPECT_EQ(first.awakes, 1);
    auto& second = engine.CreateGameObject("B").AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), &second);
    int destroys = 0;
    // The counter is a local, so the object has to be destroyed before the test body ends, which
    // the next two lines see to.
    first.destroys = &destroys;
    engine.Destroy(first.GetGameObject());
    Frames(1);
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(Service::Instance(), &second);
}

TEST_F(ComponentSingletonTest, TheSearchFindsOnlyInstancesOnActiveObjects) {
    auto& hidden = engine.CreateGameObject("Hidden").AddComponent<Service>();
    hidden.GetGameObject().SetActive(false);
    EXPECT_EQ(Service::Instance(), &hidden);  // still held
    auto& other = engine.CreateGameObject("Other").AddComponent<Service>();
    // Destroying the current holder forces a fresh search. The hidden instance was replaced when
    // this one was added, so it has to be found again rather than remembered.
    engine.Destroy(other.GetGameObject());
    Frames(1);
    EXPECT_EQ(Service::Instance(), nullptr);  // the search skips the inactive one
    hidden.GetGameObject().SetActive(true);
    EXPECT_EQ(Service::Instance(), &hidden);
}

// ---- Set-up bases

struct SetupJournal {
    std::vector<std::string> lines;
};

class Widget : public eng::Cloneable<Widget, Modules::SetupBehaviour<int, std::string>> {
public:
    explicit Widget(SetupJournal* j) : journal(j) {}
    SetupJournal* journal;
    int updates = 0;
    int First() const { return Parameter<0>(); }
    const std::string& Second() const { return Parameter<1>(); }

protected:
    // Reading the parameters here shows that they are stored before the hook runs.
    void OnSetup() override { journal->lines.push_back("setup " + std::to_string(First()) + " " + Second()); }
    void OnReset() override { journal->lines.push_back("reset"); }
    void OnStart() override { journal->lines.push_back("start"); }
    void Update() override { ++updates; }
};

TEST_F(ComponentSingletonTest, SetupTwiceKeepsTheFirstArgumentsAndStartRuns) {
    SetupJournal j;
    auto& w = engine.CreateGameObject("W").AddComponent<Widget>(&j);
    w.Setup(1, "one");
    // The second call is ignored while the first set-up stands: neither the arguments change nor
    // does the hook run again.
    w.Setup(2, "two");
    Frames(2);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"setup 1 one", "start"}));
    EXPECT_EQ(w.First(), 1);
    EXPECT_EQ(w.Second(), "one");
    EXPECT_TRUE(w.Enabled());
    EXPECT_GT(w.updates, 0);
    w.Reset();
    w.Setup(3, "three");
    // The journal still ends with the reset, so the new Setup call has not run its hook by this
    // point, although IsSetup already answers true.
    EXPECT_EQ(j.lines.back(), "reset");
    EXPECT_TRUE(w.IsSetup());
}

TEST_F(ComponentSingletonTest, NeverSetUpDisablesItselfAtItsFirstRun) {
    SetupJournal j;
    auto& w = engine.CreateGameObject("W").AddComponent<Widget>(&j);
    // Without Setup the component switches itself off before its start hook or any update, so
    // three frames leave no trace.
    Frames(3);
    EXPECT_FALSE(w.Enabled());
    EXPECT_EQ(w.updates, 0);
    EXPECT_TRUE(j.lines.empty());
}

}  // namespace
}  // namespace FrameTesting
