/*
 * Checks when scenes arrive and leave, and what their objects see on the way. A load request
 * returns an operation that can be held; the scene is built inside a later Step, its objects wake,
 * the loaded event fires and then their first run begins. Unloads are requested in the same way
 * and take effect at the end of a frame. The tests read this order from one journal, shared by the
 * probes in the scenes and the handler of the loaded event, and use frame counts to tell "this
 * frame" from "the next".
 */
#include "EngineFixture.h"

namespace EngineTesting {
namespace {

class SceneLoading : public EngineTest {
protected:
    void SetUp() override {
        BootWith([](eng::Engine& e, eng::Scene&) { e.CreateGameObject("RootObject"); });
        // Connected after the boot, so the journal does not begin with the event of the Root
        // scene.
        loadedConnection = engine.SceneLoaded().Connect([this](eng::Scene& s, eng::LoadSceneMode mode) {
            // A trailing "+" marks an additive load, as in "Loaded:Shop+".
            journal.Add("Loaded:" + s.Name() + (mode == eng::LoadSceneMode::Additive ? "+" : ""));
        });
    }
    // Registers a scene whose single root carries a probe tagged with the scene's name.
    void RegisterProbeScene(const std::string& name) {
        // `name` is captured by value, because the builder runs when the scene arrives, long after
        // this call has returned.
        engine.RegisterScene(name, [this, name](eng::Engine& e, eng::Scene&) {
            e.CreateGameObject(name + "Object").AddComponent<Probe>(&journal, name);
        });
    }
    Modules::Common::Connection loadedConnection;
};

TEST_F(SceneLoading, HeldActivationArrivesOneFrameAfterItIsAllowed) {
    RegisterProbeScene("Home");
    auto op = engine.LoadAdditiveAsync("Home");
    ASSERT_NE(op, nullptr);
    op->SetAllowActivation(false);
    Frames(5);
    EXPECT_FALSE(op->IsDone());
    // A held scene is not merely hidden: lookup by name finds nothing until it arrives.
    EXPECT_EQ(engine.GetSceneByName("Home"), nullptr);

    engine.Step(0.1f);
    op->SetAllowActivation(true);  // allowed after frame 6
    // Allowing it does not finish the load on the spot. It was allowed after frame 6, so it
    // arrives in frame 7.
    EXPECT_FALSE(op->IsDone());
    long long allowedAt = engine.GetTime().FrameCount();
    engine.Step(0.1f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(engine.GetTime().FrameCount(), allowedAt + 1);
    ASSERT_NE(op->GetScene(), nullptr);
    EXPECT_EQ(op->GetScene()->Name(), "Home");
}

// Activation allowed inside a frame (as a screen change does) arrives in the next frame.
class AllowOnFrame : public eng::Cloneable<AllowOnFrame> {
public:
    std::shared_ptr<eng::SceneOperation> op;
    long long atFrame = 0;

protected:
    void Update() override {
        // The count is compared for equality, so permission is given in a single frame.
        if (op && GetEngine().GetTime().FrameCount() == atFrame) {
            op->SetAllowActivation(true);
        }
    }
};

TEST_F(SceneLoading, ActivationAllowedDuringAFrameArrivesInTheNext) {
    RegisterProbeScene("Deck");
    auto& allower = engine.CreateGameObject("Allower").AddComponent<AllowOnFrame>();
    allower.op = engine.LoadAdditiveAsync("Deck");
    allower.op->SetAllowActivation(false);
    allower.atFrame = 3;
    Frames(3);
    // Update of frame 3 gave permission too late for that frame, so the scene comes with frame 4.
    EXPECT_FALSE(allower.op->IsDone());
    engine.Step(0.1f);
    EXPECT_TRUE(allower.op->IsDone());
}

TEST_F(SceneLoading, AnAllowedLoadArrivesAtTheEarliestInTheNextFrame) {
    RegisterProbeScene("Top");
    auto op = engine.LoadAdditiveAsync("Top");
    // Loads are allowed by default, yet a request made between frames still needs one Step.
    EXPECT_FALSE(op->IsDone());
    engine.Step(0.1f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(engine.SceneCount(), 2u);
}

// Asks for a scene in its first run (held when `hold`), as a boot's first screen is opened, and
// adds a probe to its own object there.
class LoadOnStart : public eng::Cloneable<LoadOnStart> {
public:
    // Each pair is a scene name and whether to hold its load.
    LoadOnStart(Journal* journal, std::vector<std::pair<std::string, bool>> loads) : journal(journal), loads(std::move(loads)) {}
    Journal* journal;
    std::vector<std::pair<std::string, bool>> loads;
    // Same order as `loads`, so `ops.at(0)` belongs to the first pair.
    std::vector<std::shared_ptr<eng::SceneOperation>> ops;

protected:
    void Start() override {
        for (const auto& [name, hold] : loads) {
            ops.push_back(GetEngine().LoadAdditiveAsync(name));
            // Held in the same run that asked for it, before the engine has a chance to activate
            // it.
            if (hold) ops.back()->SetAllowActivation(false);
        }
        // The tag carries the scene's name, so the one on the starter in Root logs as "madeRoot".
        GetGameObject().AddComponent<Probe>(journal, "made" + GetGameObject().GetScene().Name());
    }
};

// A load requested in Start arrives within the same frame. One requested in the Start of a scene
// that has just arrived that way waits for the next, so a chain of such scenes takes a frame for
// each link.
TEST_F(SceneLoading, ALoadAFirstRunAsksForArrivesAndStartsInThatFrameItsOwnWaitForTheNext) {
    RegisterProbeScene("Second");
    engine.RegisterScene("First", [this](eng::Engine& e, eng::Scene&) {
        auto& object = e.CreateGameObject("FirstObject");
        object.AddComponent<Probe>(&journal, "First");
        object.AddComponent<LoadOnStart>(&journal, std::vector<std::pair<std::string, bool>>{{"Second", false}});
    });
    auto& starter = engine.CreateGameObject("Starter").AddComponent<LoadOnStart>(
        &journal, std::vector<std::pair<std::string, bool>>{{"First", false}});
    engine.Step(0.1f);
    ASSERT_TRUE(starter.ops.at(0)->IsDone());
    // "Second" was asked for by the first run of "First", in the frame where "First" itself
    // arrived.
    EXPECT_EQ(engine.GetSceneByName("Second"), nullptr);
    // The arriving scene's components run in full; those the first runs made start next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"madeRoot.Awake", "madeRoot.FirstEnable", "First.Awake",
                                                       "First.FirstEnable", "Loaded:First+", "First.Start",
                                                       "madeFirst.Awake", "madeFirst.FirstEnable", "First.Update",
                                                       "First.LateUpdate"}));
    journal.lines.clear();
    engine.Step(0.1f);
    ASSERT_NE(engine.GetSceneByName("Second"), nullptr);
    // The probe added during the starter's Start woke in the last frame but gets its own Start and
    // frame calls in this one.
    EXPECT_EQ(journal.FirstOf("madeRoot."), (std::vector<std::string>{"madeRoot.Start", "madeRoot.Update", "madeRoot.LateUpdate"}));
}

TEST_F(SceneLoading, AHeldLoadOfAFirstRunHoldsBackTheOnesBehindItAsBefore) {
    RegisterProbeScene("Held");
    RegisterProbeScene("Next");
    // "Next" is free to go but was requested behind the held "Held", so neither arrives: the count
    // stays at 1, Root alone.
    auto& starter = engine.CreateGameObject("Starter").AddComponent<LoadOnStart>(
        &journal, std::vector<std::pair<std::string, bool>>{{"Held", true}, {"Next", false}});
    engine.Step(0.1f);
    EXPECT_EQ(engine.SceneCount(), 1u);
    starter.ops.at(0)->SetAllowActivation(true);
    engine.Step(0.1f);
    // Releasing the first lets both in during one frame.
    EXPECT_EQ(engine.SceneCount(), 3u);
}

TEST_F(SceneLoading, LoadedEventFiresOnceAfterCreationAndEnableBeforeFirstRun) {
    RegisterProbeScene("Shop");
    engine.LoadAdditiveAsync("Shop");
    Frames(3);
    EXPECT_EQ(journal.Count("Loaded:Shop+"), 1u);
    // The event sits between FirstEnable and Start, so a handler finds the objects awake but not
    // yet started.
    std::vector<std::string> expected{"Shop.Awake", "Shop.FirstEnable", "Loaded:Shop+", "Shop.Start", "Shop.Update"};
    // The journal covers 3 frames; the first 5 lines end with the first Update and leave out the
    // repeated frame calls.
    std::vector<std::string> first(journal.lines.begin(), journal.lines.begin() + 5);
    EXPECT_EQ(first, expected);
}

TEST_F(SceneLoading, SeveralLoadsArriveInRequestOrderBehindAHeldOne) {
    RegisterProbeScene("A");
    RegisterProbeScene("B");
    RegisterProbeScene("C");
    auto a = engine.LoadAdditiveAsync("A");
    auto b = engine.LoadAdditiveAsync("B");
    auto c = engine.LoadAdditiveAsync("C");
    a->SetAllowActivation(false);
    Frames(2);
    EXPECT_FALSE(b->IsDone());  // held back by A
    a->SetAllowActivation(true);
    engine.Step(0.1f);
    // B and C were ready all along, so all three arrive in one Step once A is released, in the
    // order of the requests.
    EXPECT_TRUE(a->IsDone() && b->IsDone() && c->IsDone());
    EXPECT_EQ(journal.FirstOf("Loaded:"), (std::vector<std::string>{"Loaded:A+", "Loaded:B+", "Loaded:C+"}));
    std::vector<std::string> names;
    for (auto* s : engine.LoadedScenes()) {
        names.push_back(s->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "A", "B", "C"}));
}

TEST_F(SceneLoading, SceneKnowsItsNamePathAndRootsInOrder) {
    engine.RegisterScene("Guild", [](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("First");
        e.CreateGameObject("Second");
        auto& third = e.CreateGameObject("Third");
        e.CreateGameObject("Child", &third.GetTransform());
    });
    // A null builder gives an empty scene, and the third argument replaces the default path, which
    // for "Guild" is "Scenes/Guild.scene".
    engine.RegisterScene("Custom", nullptr, "Content/Custom.scene");
    engine.LoadAdditiveAsync("Guild");
    engine.LoadAdditiveAsync("Custom");
    engine.Step(0.1f);
    eng::Scene* guild = engine.GetSceneByName("Guild");
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ(guild->Path(), "Scenes/Guild.scene");
    EXPECT_EQ(engine.GetSceneByName("Custom")->Path(), "Content/Custom.scene");
    // "Child" hangs under "Third", so it is not a root, though it belongs to the same scene.
    ASSERT_EQ(guild->RootCount(), 3u);
    EXPECT_EQ(guild->GetRootGameObjects()[0]->Name(), "First");
    EXPECT_EQ(guild->GetRootGameObjects()[2]->Name(), "Third");
    EXPECT_EQ(&guild->GetRootGameObjects()[2]->GetTransform().GetChild(0).GetGameObject().GetScene(), guild);
    EXPECT_NE(guild->Handle(), engine.GetSceneAt(0)->Handle());
}

TEST_F(SceneLoading, UnloadTakesEffectAtTheEndOfTheFrame) {
    RegisterProbeScene("Battle");
    engine.LoadAdditiveAsync("Battle");
    engine.Step(0.1f);
    eng::Scene* battle = engine.GetSceneByName("Battle");
    // A reference, not a raw pointer, so it can be tested after the object is destroyed.
    eng::ObjectRef<eng::GameObject> root = battle->GetRootGameObjects()[0];
    auto op = engine.UnloadAsync("Battle");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsDone());
    // The scene is still loaded here, but a second request for it gets null, not another
    // operation.
    EXPECT_EQ(engine.UnloadAsync("Battle"), nullptr);  // already leaving
    engine.Step(0.1f);
    EXPECT_TRUE(op->IsDone());
    // Reads through the old pointer, so the Scene object has to outlive its unload, emptied of its
    // roots.
    EXPECT_FALSE(battle->IsLoaded());
    EXPECT_EQ(battle->RootCount(), 0u);
    EXPECT_FALSE(root);
    EXPECT_EQ(engine.GetSceneByName("Battle"), nullptr);
    EXPECT_EQ(journal.FirstOf("Battle.D"), (std::vector<std::string>{"Battle.Disable", "Battle.Destroy"}));
}

// Leaves a note behind and asks for another scene to go when it is destroyed.
class Farewell : public eng::Cloneable<Farewell> {
public:
    std::string alsoUnload;

protected:
    void OnDestroy() override {
        // Runs while its own scene is being unloaded, so the new object must not end up there.
        GetEngine().CreateGameObject("Note");
        if (!alsoUnload.empty()) {
            GetEngine().UnloadAsync(alsoUnload);
        }
    }
};

TEST_F(SceneLoading, HooksRunDuringAnUnloadCannotLeaveObjectsInTheLeavingScene) {
    RegisterProbeScene("Second");
    engine.RegisterScene("First", [](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("Holder").AddComponent<Farewell>().alsoUnload = "Second";
    });
    engine.LoadAdditiveAsync("First");
    engine.LoadAdditiveAsync("Second");
    engine.Step(0.1f);
    // New objects go to the active scene. Making the leaving scene active sets up the hard case,
    // where the note would be created in it.
    engine.SetActiveScene(*engine.GetSceneByName("First"));
    auto op = engine.UnloadAsync("First");
    engine.Step(0.1f);
    EXPECT_TRUE(op->IsDone());
    ASSERT_NE(engine.Find("Note"), nullptr);
    // Root has taken over as the active scene, and the note landed there, so it survives the
    // unload.
    EXPECT_EQ(engine.Find("Note")->GetScene().Name(), "Root");
    EXPECT_EQ(engine.ActiveScene()->Name(), "Root");
    ASSERT_NE(engine.GetSceneByName("Second"), nullptr);  // asked for during the unload: next frame
    engine.Step(0.1f);
    // The request made from OnDestroy was kept for the following frame, not lost and not carried
    // out within the running unload.
    EXPECT_EQ(engine.GetSceneByName("Second"), nullptr);
    EXPECT_EQ(engine.SceneCount(), 1u);
}

TEST_F(SceneLoading, UnknownScenesAnswerNullAndLogAnError) {
    EXPECT_EQ(engine.LoadAdditiveAsync("Nowhere"), nullptr);
    EXPECT_EQ(engine.UnloadAsync("Nowhere"), nullptr);
    // One error for the load and one for the unload.
    EXPECT_EQ(Errors(), 2u);
}

TEST_F(SceneLoading, UnloadUnusedAssetsIsCounted) {
    EXPECT_EQ(engine.UnloadUnusedAssetsCount(), 0);
    engine.UnloadUnusedAssets();
    engine.UnloadUnusedAssets();
    // Counted per call and right away, with no Step.
    EXPECT_EQ(engine.UnloadUnusedAssetsCount(), 2);
}

TEST_F(SceneLoading, RootIsBuiltAtBootInModeSingle) {
    Journal j;
    // A second engine is needed because the fixture's has already booted, and the handler must be
    // connected before Boot to catch the event of Root.
    eng::Engine other(clock);
    other.RegisterScene("Root",
                        [&j](eng::Engine& e, eng::Scene&) { e.CreateGameObject("R").AddComponent<Probe>(&j, "r"); });
    auto c = other.SceneLoaded().Connect([&j](eng::Scene& s, eng::LoadSceneMode m) {
        // The "+" is added for any mode but Single, so a plain "Loaded:Root" below proves the
        // mode.
        j.Add("Loaded:" + s.Name() + (m == eng::LoadSceneMode::Single ? "" : "+"));
    });
    other.Boot();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"r.Awake", "r.FirstEnable", "Loaded:Root"}));
    other.Step(0.1f);
    // Index 3 is the first line after the three written during Boot.
    EXPECT_EQ(j.lines.at(3), "r.Start");
    EXPECT_EQ(other.ActiveScene()->Name(), "Root");
}

}  // namespace
}  // namespace EngineTesting
