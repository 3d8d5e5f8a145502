/*
 * Checks the order in which components get their lifecycle hooks, by building small scenes,
 * stepping an engine frame by frame and comparing what the probes wrote. A probe adds lines such
 * as "a.Start" to a journal, so a test reads as a list of expected lines. Booting wakes and
 * enables the components, while Start and the per-frame calls need a Step, which is why tests look
 * at the journal between the two. Tests that run several cases build a fresh engine and journal
 * for each, so lines of one case cannot reach the next.
 */
#include "EngineFixture.h"

#include <functional>

namespace EngineTesting {
namespace {

class Lifecycle : public EngineTest {};

// Instantiates `templateObject` under its own object in a chosen frame, then activates the copy.
class Spawner : public eng::Cloneable<Spawner> {
public:
    // Must be set before frame `atFrame`, since Update dereferences it without a check.
    eng::ObjectRef<eng::GameObject> templateObject;
    long long atFrame = 0;
    eng::ObjectRef<eng::GameObject> spawned;

protected:
    void Update() override {
        // Equality, not "at least", makes this fire in one frame and so leave a single copy.
        if (GetEngine().GetTime().FrameCount() == atFrame) {
            auto& copy = GetEngine().Instantiate(*templateObject, &GetTransform());
            // The copy comes from an inactive template, so it has not woken yet. The tag has to
            // change before SetActive(true), because activation runs Awake at once and Awake is
            // logged under the tag.
            copy.GetComponent<Probe>()->SetTag("p");
            copy.SetActive(true);
            spawned = &copy;
        }
    }
};

struct Origin {
    const char* name;
    // Makes the probe tagged "p" somewhere and returns its object once it exists (after `frames`).
    std::function<eng::GameObject*(eng::Engine&, Journal&)> make;
};

// Sends a probe from each origin through the same disable, enable and destroy steps, and expects
// the same order of hooks whichever way the object came into being.
TEST_F(Lifecycle, OrderHoldsForObjectsMadeAtStartLoadedLaterAndInstantiatedMidFrame) {
    const std::vector<Origin> origins{
        {"made at start",
         [](eng::Engine& e, Journal& j) {
             e.RegisterScene(
                 "Root", [&j](eng::Engine& en, eng::Scene&) { en.CreateGameObject("P").AddComponent<Probe>(&j, "p"); });
             e.Boot();
             e.Step(0.1f);
             return e.Find("P");
         }},
        {"loaded later",
         [](eng::Engine& e, Journal& j) {
             e.RegisterScene("Root", nullptr);
             e.RegisterScene("Later", [&j](eng::Engine& en, eng::Scene&) {
                 en.CreateGameObject("P").AddComponent<Probe>(&j, "p");
             });
             e.Boot();
             e.Step(0.1f);
             // The scene arrives in the first of the two steps below, so Find would return null
             // right after this call.
             e.LoadAdditiveAsync("Later");
             e.Step(0.1f);
             e.Step(0.1f);
             return e.Find("P");
         }},
        {"instantiated mid-frame",
         [](eng::Engine& e, Journal& j) {
             e.RegisterScene("Root", [&j](eng::Engine& en, eng::Scene&) {
                 auto& tpl = en.CreateGameObject("Template");
                 // Inactive before the probe is added, so the template never wakes; the exact
                 // comparison below would show any "template" line.
                 tpl.SetActive(false);
                 tpl.AddComponent<Probe>(&j, "template");
                 auto& spawner = en.CreateGameObject("Spawner").AddComponent<Spawner>();
                 spawner.templateObject = &tpl;
                 spawner.atFrame = 2;
             });
             e.Boot();
             e.Step(0.1f);
             e.Step(0.1f);
             // The copy was made during Update of frame 2. It woke there, but its Start, Update
             // and LateUpdate wait for frame 3, the next Step.
             EXPECT_EQ(j.lines, (std::vector<std::string>{"p.Awake", "p.FirstEnable"}));  // no frame calls yet
             e.Step(0.1f);
             return e.Find("Spawner")->GetComponent<Spawner>()->spawned.Get();
         }},
    };
    for (const auto& origin : origins) {
        SCOPED_TRACE(origin.name);
        Modules::Common::ManualClock c;
        Journal j;
        // Declared after the clock and the journal, so it is destroyed before them while its
        // probes still point to the journal.
        eng::Engine e(c);
        eng::GameObject* p = origin.make(e, j);
        ASSERT_NE(p, nullptr);
        // Off and on again after the first frame calls gives "p.Disable" and then "p.Enable";
        // "p.FirstEnable" is not repeated.
        p->SetActive(false);
        p->SetActive(true);
        e.Destroy(*p);
        // Destroy only queues the object, even when called between frames; the hook runs in the
        // following Step.
        EXPECT_EQ(j.Count("p.Destroy"), 0u);
        e.Step(0.1f);
        // FirstOf keeps the first occurrence of each line with the given prefix. Disable happens
        // twice, once from the toggle and once from the destroy, yet it is listed once, at its
        // earlier place.
        std::vector<std::string> expected{"p.Awake",      "p.FirstEnable", "p.Start",  "p.Update",
                                          "p.LateUpdate", "p.Disable",     "p.Enable", "p.Destroy"};
        EXPECT_EQ(j.FirstOf("p."), expected);
        // Destroyed in the frame: the last per-frame calls came before the destroy request.
        EXPECT_EQ(j.lines.back(), "p.Destroy");
        // This is the second Disable, the one the destroy causes: an enabled component is disabled
        // before it is destroyed.
        EXPECT_EQ(j.lines[j.lines.size() - 2], "p.Disable");
    }
}

// Lower priority runs first: -10 goes before the default and 5 after it. Equal priorities, as with
// a and c, keep the order of creation.
TEST_F(Lifecycle, OrderAmongComponentsIsPriorityThenCreation) {
    BootWith([this](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("A").AddComponent<Probe>(&journal, "a");
        e.CreateGameObject("B").AddComponent<Probe>(&journal, "b", -10);
        e.CreateGameObject("C").AddComponent<Probe>(&journal, "c");
        e.CreateGameObject("D").AddComponent<Probe>(&journal, "d", 5);
    });
    // B is created after A and still wakes first, so waking waits until the scene's builder has
    // finished and then follows priority.
    EXPECT_EQ(journal.FirstOf("").at(0), "b.Awake");
    journal.lines.clear();
    engine.Step(0.1f);
    std::vector<std::string> updates;
    for (const auto& l : journal.lines) {
        // The leading dot matters: "b.LateUpdate" also ends with "Update" but not with ".Update".
        if (l.ends_with(".Update")) {
            updates.push_back(l);
        }
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"b.Update", "a.Update", "c.Update", "d.Update"}));
    EXPECT_EQ(journal.FirstOf("").at(0), "b.Start");
}

TEST_F(Lifecycle, AComponentCanDisableItselfInItsFirstRun) {
    Probe* probe = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        probe = &e.CreateGameObject("Lazy").AddComponent<Probe>(&journal, "lazy");
        // Set inside the builder, ahead of the first Step, so the flag is in place when Start
        // runs.
        probe->disableInStart = true;
    });
    Frames(3);
    // Start disabled the probe in frame 1, and this already cost it the Update of that same frame.
    EXPECT_EQ(probe->updates, 0);
    EXPECT_FALSE(probe->Enabled());
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"lazy.Awake", "lazy.FirstEnable", "lazy.Start", "lazy.Disable"}));
    probe->SetEnabled(true);
    engine.Step(0.1f);
    EXPECT_EQ(probe->updates, 1);
    // Enabling it again resumes the updates without a second Start.
    EXPECT_EQ(journal.Count("lazy.Start"), 1u);
}

TEST_F(Lifecycle, ObjectsInactiveAtCreationWakeWhenFirstActivated) {
    eng::GameObject* parent = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        parent = &e.CreateGameObject("Parent");
        parent->SetActive(false);
        // The child's own active flag is untouched; it sleeps only because its parent is inactive.
        e.CreateGameObject("Child", &parent->GetTransform()).AddComponent<Probe>(&journal, "child");
    });
    Frames(2);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(parent->GetTransform().GetChild(0).GetGameObject().ActiveInHierarchy());
    parent->SetActive(true);
    // Activating the parent wakes the child inside the SetActive call, with no Step in between.
    // Start still waits for the next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child.Awake", "child.FirstEnable"}));
    engine.Step(0.1f);
    EXPECT_EQ(journal.lines.at(2), "child.Start");
}

TEST_F(Lifecycle, DisabledComponentsStartOnlyOnceEnabled) {
    Probe* probe = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        probe = &e.CreateGameObject("Off").AddComponent<Probe>(&journal, "off");
        probe->SetEnabled(false);
    });
    Frames(2);
    // A disabled component on an active object does get Awake; what it misses is FirstEnable and
    // everything after it. On an inactive object even Awake is held back.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"off.Awake"}));
    probe->SetEnabled(true);
    engine.Step(0.1f);
    EXPECT_EQ(journal.FirstOf("off."),
              (std::vector<std::string>{"off.Awake", "off.FirstEnable", "off.Start", "off.Update", "off.LateUpdate"}));
}

TEST_F(Lifecycle, PauseAndFocusReachEveryEnabledComponent) {
    Probe* disabled = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("A").AddComponent<Probe>(&journal, "a");
        auto& b = e.CreateGameObject("B");
        b.AddComponent<Probe>(&journal, "b");
        b.AddComponent<Probe>(&journal, "b2");
        disabled = &e.CreateGameObject("C").AddComponent<Probe>(&journal, "c");
        disabled->SetEnabled(false);
        auto& d = e.CreateGameObject("D");
        d.AddComponent<Probe>(&journal, "d");
        d.SetActive(false);
    });
    // Start and the frame calls are got out of the way here, then cleared, so the journal below
    // holds nothing but pause and focus lines.
    engine.Step(0.1f);
    journal.lines.clear();
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(true);  // no change, no call
    engine.SetApplicationPaused(false);
    engine.SetApplicationFocused(false);
    engine.SetApplicationFocused(true);
    std::vector<std::string> expected;
    // Each event reaches all enabled components before the next event, so the 4 events and 3 tags
    // give 12 lines. The disabled c and the d on an inactive object get none.
    for (const char* what : {"Pause", "Resume", "FocusLost", "FocusGained"}) {
        for (const char* tag : {"a", "b", "b2"}) {
            expected.push_back(std::string(tag) + "." + what);
        }
    }
    EXPECT_EQ(journal.lines, expected);
}

TEST_F(Lifecycle, DestroyInsideAFrameTakesEffectAtItsEnd) {
    class Destroyer : public eng::Cloneable<Destroyer> {
    public:
        eng::ObjectRef<eng::GameObject> victim;
        bool seenDuringFrame = false;

    protected:
        void Update() override {
            // The reference turns false once the object is gone, so later frames do not destroy it
            // again.
            if (victim) {
                GetEngine().Destroy(*victim);
                // Read after the request on purpose: the reference must still hold, because the
                // object lives until the end of the frame.
                seenDuringFrame = static_cast<bool>(victim);
            }
        }
    };
    Destroyer* destroyer = nullptr;
    eng::ObjectRef<eng::GameObject> victimRef;
    eng::ObjectRef<Probe> probeRef;
    eng::ObjectRef<eng::GameObject> childRef;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        // Created before the victim and with equal priority, so its Update runs first; the check
        // for zero "v.Update" lines depends on this.
        destroyer = &e.CreateGameObject("Destroyer").AddComponent<Destroyer>();
        auto& v = e.CreateGameObject("Victim");
        probeRef = &v.AddComponent<Probe>(&journal, "v");
        childRef = &e.CreateGameObject("VictimChild", &v.GetTransform());
        childRef->AddComponent<Probe>(&journal, "vc");
        victimRef = &v;
        destroyer->victim = &v;
    });
    std::size_t before = engine.LiveObjectCount();
    engine.Step(0.1f);
    EXPECT_TRUE(destroyer->seenDuringFrame);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(childRef);
    // Four fewer: the victim, its child and the probe on each.
    EXPECT_EQ(engine.LiveObjectCount(), before - 4);
    EXPECT_EQ(engine.Find("Victim"), nullptr);
    // The destroyer ran first, so the doomed components got no more frame calls in that frame.
    EXPECT_EQ(journal.Count("v.Update"), 0u);
    std::vector<std::string> tail(journal.lines.end() - 4, journal.lines.end());
    // The whole doomed tree is disabled before any part of it is destroyed, with the parent ahead
    // of the child in both passes.
    EXPECT_EQ(tail, (std::vector<std::string>{"v.Disable", "vc.Disable", "v.Destroy", "vc.Destroy"}));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsObject) {
    eng::GameObject* go = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        go = &e.CreateGameObject("Holder");
        go->AddComponent<Probe>(&journal, "first");
        go->AddComponent<Marker>();
    });
    engine.Step(0.1f);
    engine.Destroy(*go->GetComponent<Probe>());
    EXPECT_NE(go->GetComponent<Probe>(), nullptr);  // until the end of the frame
    engine.Step(0.1f);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_NE(go->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(go->ComponentCount(), 1u);
    // The prefix "first.D" picks out just the Disable and Destroy lines.
    EXPECT_EQ(journal.FirstOf("first.D"), (std::vector<std::string>{"first.Disable", "first.Destroy"}));
}

TEST_F(Lifecycle, ExceptionsInHooksAreLoggedAndTheFrameGoesOn) {
    class Thrower : public eng::Cloneable<Thrower> {
    protected:
        void Update() override { throw std::runtime_error("boom"); }
    };
    Probe* after = nullptr;
    BootWith([&](eng::Engine& e, eng::Scene&) {
        // Created first, so it throws before the other component's Update in each frame. A frame
        // cut short by the exception would leave `after->updates` at 0.
        e.CreateGameObject("T").AddComponent<Thrower>();
        after = &e.CreateGameObject("After").AddComponent<Probe>(&journal, "after");
    });
    Frames(2);
    EXPECT_EQ(after->updates, 2);
    // One error per throwing frame. The assert also guards the access to `log[0]` below.
    ASSERT_EQ(Errors(), 2u);
    EXPECT_NE(log[0].text.find("boom"), std::string::npos);
}

// Acts on itself from inside one hook, to show what the later hooks of that frame see.
class SelfActor : public Probe {
public:
    enum class Act { None, DestroyInAwake, DeactivateInUpdate, DisableInEnable };
    SelfActor(Journal* j, Act act) : Probe(j, "s"), _act(act) {}
    // Copies the act as well; the base here is Probe, not Cloneable, so the override is written by
    // hand.
    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<SelfActor>(*this); }

protected:
    void Awake() override {
        // The base hook goes first in each override, so the journal line is written before the act
        // changes anything.
        Probe::Awake();
        if (_act == Act::DestroyInAwake) {
            GetEngine().Destroy(GetGameObject());
        }
    }
    void OnEnable() override {
        Probe::OnEnable();
        // Limited to the first enable, so the component could be enabled again later and stay so.
        if (_act == Act::DisableInEnable && IsFirstEnable()) {
            SetEnabled(false);
        }
    }
    void Update() override {
        Probe::Update();
        if (_act == Act::DeactivateInUpdate) {
            GetGameObject().SetActive(false);
        }
    }

private:
    Act _act;
};

TEST_F(Lifecycle, ComponentsActingOnThemselvesInsideHooks) {
    using Act = SelfActor::Act;
    struct Case {
        Act act;
        std::vector<std::string> expected;
    };
    // Destroying in Awake still lets the first enable through but no Start. Deactivating in Update
    // drops the LateUpdate of that frame. Disabling in the first enable keeps Start from running.
    const std::vector<Case> cases{
        {Act::DestroyInAwake, {"s.Awake", "s.FirstEnable", "s.Disable", "s.Destroy"}},
        {Act::DeactivateInUpdate, {"s.Awake", "s.FirstEnable", "s.Start", "s.Update", "s.Disable"}},
        {Act::DisableInEnable, {"s.Awake", "s.FirstEnable", "s.Disable"}},
    };
    for (const Case& c : cases) {
        Journal j;
        Modules::Common::ManualClock clk;
        eng::Engine e(clk);
        e.RegisterScene(
            "Root", [&](eng::Engine& en, eng::Scene&) { en.CreateGameObject("S").AddComponent<SelfActor>(&j, c.act); });
        e.Boot();
        e.Step(0.1f);
        // A second frame shows that nothing more follows, since the comparison covers the whole
        // journal.
        e.Step(0.1f);
        EXPECT_EQ(j.lines, c.expected) << static_cast<int>(c.act);
    }
}

TEST_F(Lifecycle, ComponentsAddedAtRunTimeWakeAtOnce) {
    BootWith(nullptr);
    auto& go = engine.CreateGameObject("Late");
    go.AddComponent<Probe>(&journal, "late");
    // Outside a scene's builder, AddComponent wakes and enables the component before it returns.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"late.Awake", "late.FirstEnable"}));
    EXPECT_EQ(&go.GetScene(), engine.ActiveScene());
}

}  // namespace
}  // namespace EngineTesting
