/*
 * Checks where the input and render hooks run within a frame, and how long a per-engine extension
 * lives. Components, hooks, render backend and service all write into one Journal, so the order of
 * its lines is what the tests compare. The journal is declared before the engine in both tests,
 * because objects and services still write to it while the engine shuts down.
 */
#include "EngineFixture.h"

namespace EngineTesting {
namespace {

// A per-engine service that writes its birth and death into the journal.
struct Service {
    explicit Service(eng::Engine& e) : engine(&e) {}
    ~Service() {
        if (journal != nullptr) {
            journal->Add("Service.Gone");
        }
    }
    eng::Engine* engine;
    // Set by the test after creation, since Extension builds the service from the engine alone;
    // the destructor therefore has to allow for null.
    Journal* journal = nullptr;
    int uses = 0;
};

class RecordingBackend : public eng::IRenderBackend {
public:
    explicit RecordingBackend(Journal* j) : _j(j) {}
    void Render(const eng::Engine&) override { _j->Add("Backend"); }

private:
    Journal* _j;
};

// Reaches the service from its destroy call, as registries' users do at shutdown.
class ServiceUser : public eng::Cloneable<ServiceUser> {
public:
    explicit ServiceUser(Journal* j) : _j(j) {}
    void OnDestroy() override {
        ++GetEngine().Extension<Service>().uses;
        _j->Add("User.Destroy");
    }

private:
    Journal* _j;
};

TEST(FrameHooks, InputAndRenderStepsRunAtTheirPlacesInTheFrame) {
    Modules::Common::ManualClock clock;
    Journal journal;
    eng::Engine engine(clock, std::make_unique<RecordingBackend>(&journal));
    engine.RegisterScene("Root", [&](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("P").AddComponent<Probe>(&journal, "P");
    });
    engine.Boot();
    auto input = engine.InputStep().Connect([&] { journal.Add("InputStep"); });
    auto render = engine.RenderStep().Connect([&] { journal.Add("RenderStep"); });
    // Booting has already journaled the probe's creation calls; clearing them leaves the lines of
    // a single frame.
    journal.lines.clear();
    engine.Step(0.1f);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"P.Start", "InputStep", "P.Update", "P.LateUpdate", "RenderStep", "Backend"}));
}

TEST(FrameHooks, AnExtensionIsMadeOnceAndOutlivesTheObjects) {
    Modules::Common::ManualClock clock;
    Journal journal;
    {
        eng::Engine engine(clock);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        Service& s = engine.Extension<Service>();
        s.journal = &journal;
        EXPECT_EQ(&engine.Extension<Service>(), &s);
        EXPECT_EQ(s.engine, &engine);
        engine.CreateGameObject("U").AddComponent<ServiceUser>(&journal);
    }
    // The inner scope has ended, so the engine is gone. The object was destroyed first and could
    // still use the service, which was released after it.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"User.Destroy", "Service.Gone"}));
}

}  // namespace
}  // namespace EngineTesting
