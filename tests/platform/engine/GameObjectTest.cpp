/*
 * Pins down how the engine's object tree behaves when objects are copied, activated, searched,
 * moved and destroyed. The fixture boots a scene named "Root", Make adds objects to it, and the
 * tests mostly compare addresses, which tells a copy from its original and shows exactly which
 * object a query found. Activation and reparenting show at once, whereas a destroyed object stays
 * reachable until the next Step, so tests of destruction step the engine before they look.
 */
#include "EngineFixture.h"

namespace EngineTesting {
namespace {

class GameObjects : public EngineTest {
protected:
    // Without a builder the scene starts with no objects, which the root counts below rely on. It
    // has to be booted before Make is called.
    void SetUp() override { BootWith(nullptr); }
    // Without a parent the object becomes a root of the scene.
    eng::GameObject& Make(const char* name, eng::GameObject* parent = nullptr) {
        return engine.CreateGameObject(name, parent ? &parent->GetTransform() : nullptr);
    }
};

// A view that points at parts of its own tree and at something outside it.
class View : public eng::Cloneable<View> {
public:
    eng::ObjectRef<eng::GameObject> icon;
    eng::ObjectRef<Marker> badge;
    eng::ObjectRef<eng::GameObject> outside;
    std::vector<eng::ObjectRef<eng::GameObject>> parts;
    int value = 0;
    // Stays at -1 until Awake runs. Awake stores the value it sees, so a test can tell both
    // whether the component woke and whether its fields were filled in by then.
    int awakeValue = -1;

    // Called on a copy to turn references into the copied tree towards their counterparts. All
    // reference fields go through the map, even outside, whose target was not copied and so stays
    // as it is. A reference field added to this class has to be listed here too, or the copy would
    // go on pointing at the original's object.
    void RemapReferences(const eng::ReferenceMap& map) override {
        map.Remap(icon);
        map.Remap(badge);
        map.Remap(outside);
        map.Remap(parts);
    }

protected:
    void Awake() override { awakeValue = value; }
};

TEST_F(GameObjects, InstantiatedTreesPointAtTheirOwnCopies) {
    auto& pool = Make("Pool");
    auto& tpl = Make("Card");
    auto& icon = Make("Icon", &tpl);
    auto& badgeObject = Make("Badge", &icon);
    auto& badge = badgeObject.AddComponent<Marker>();
    auto& elsewhere = Make("Elsewhere");
    auto& view = tpl.AddComponent<View>();
    view.icon = &icon;
    view.badge = &badge;
    view.outside = &elsewhere;
    view.parts = {&icon, &badgeObject};
    view.value = 7;
    tpl.SetLayer(5);
    tpl.GetTransform().SetLocalPosition({1, 2, 3});
    // Turns off just the badge, to see that a copy keeps the active flag of each object inside the
    // tree.
    badgeObject.SetActive(false);

    // Passing a component copies the whole object it sits on, children included, and returns the
    // matching component of the copy.
    View& copy = engine.Instantiate(view, &pool.GetTransform());
    eng::GameObject& root = copy.GetGameObject();
    EXPECT_NE(&root, &tpl);
    EXPECT_EQ(root.Name(), "Card");
    EXPECT_EQ(root.Layer(), 5);
    EXPECT_EQ(root.GetTransform().Parent(), &pool.GetTransform());
    EXPECT_EQ(root.GetTransform().LocalPosition(), (eng::Vector3{1, 2, 3}));
    EXPECT_EQ(copy.value, 7);
    EXPECT_EQ(copy.awakeValue, 7);  // state is copied before the creation call
    ASSERT_TRUE(copy.icon);
    EXPECT_NE(copy.icon.Get(), &icon);
    EXPECT_EQ(copy.icon->GetTransform().Parent(), &root.GetTransform());
    // Icon and badge were remapped separately; this checks that they ended up in the same copied
    // tree, with the badge's object as the first child of the copied icon.
    EXPECT_EQ(&copy.badge->GetGameObject(), &copy.icon->GetTransform().GetChild(0).GetGameObject());
    EXPECT_EQ(copy.outside.Get(), &elsewhere);
    EXPECT_EQ(copy.parts[0].Get(), copy.icon.Get());
    EXPECT_EQ(copy.parts[1].Get(), &copy.badge->GetGameObject());
    EXPECT_FALSE(copy.parts[1]->ActiveSelf());
    // The template is untouched.
    EXPECT_EQ(view.icon.Get(), &icon);
    // The copy went under pool, so the template still has its icon as its one child.
    EXPECT_EQ(tpl.GetTransform().ChildCount(), 1u);
}

// A derived view: its copy keeps the fields of both levels and the base's remapping.
class BadgeView : public eng::Cloneable<BadgeView, View> {
public:
    // Plain data, so the remapping inherited from View is enough. A reference added at this level
    // would need an override that also calls View's.
    std::string label;
};

TEST_F(GameObjects, ACopyMadeUnderItsOwnOriginalCopiesTheOriginalOnly) {
    auto& tpl = Make("Tpl");
    Make("Part", &tpl);
    tpl.SetActive(false);
    // The new parent lies inside the tree being copied, so the copy joins its own original.
    auto& copy = engine.Instantiate(tpl, &tpl.GetTransform().GetChild(0));
    EXPECT_EQ(copy.GetTransform().Parent(), &tpl.GetTransform().GetChild(0));
    EXPECT_EQ(copy.GetTransform().ChildCount(), 1u);
    // The copied Part is empty although the original Part now holds the copy. Had the copying
    // picked up its own result, there would be a child here, or no end to the nesting.
    EXPECT_EQ(copy.GetTransform().GetChild(0).ChildCount(), 0u);
    EXPECT_FALSE(copy.ActiveInHierarchy());
    // Tpl is still the one root, as the copy hangs below it.
    EXPECT_EQ(engine.ActiveScene()->RootCount(), 1u);
}

TEST_F(GameObjects, CopiesOfDerivedComponentsKeepEveryLevel) {
    auto& tpl = Make("Tpl");
    auto& icon = Make("Icon", &tpl);
    auto& view = tpl.AddComponent<BadgeView>();
    view.icon = &icon;
    view.value = 2;
    view.label = "new";
    view.SetEnabled(false);
    auto& copy = engine.Instantiate(view);
    EXPECT_EQ(copy.label, "new");
    EXPECT_EQ(copy.value, 2);
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.icon->GetTransform().Parent(), &copy.GetTransform());
    // A lookup by the base type finds the derived component.
    EXPECT_EQ(copy.GetGameObject().GetComponent<View>(), &copy);
}

TEST_F(GameObjects, TheLiveRegistryFindsActiveComponentsOnly) {
    auto& a = Make("A");
    auto& probe = a.AddComponent<Probe>(nullptr, "a");
    a.SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    auto& b = Make("B");
    auto& second = b.AddComponent<Probe>(nullptr, "b");
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &second);
    engine.Step(0.1f);
    // Reactivated last, yet found first on the next line, so the order does not follow the time of
    // activation.
    a.SetActive(true);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &probe);  // in per-frame order
    engine.Destroy(a);
    engine.Step(0.1f);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &second);
}

TEST_F(GameObjects, InstantiatingAnInactiveTemplateGivesAnInactiveCopyThatWakesWhenActivated) {
    auto& tpl = Make("Template");
    tpl.SetActive(false);
    // Added to an inactive object, so Awake does not run here; the same wait carries over to the
    // copy until it is activated.
    auto& view = tpl.AddComponent<View>();
    view.value = 3;
    auto& copy = engine.Instantiate(tpl);
    View* v = copy.GetComponent<View>();
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_EQ(v->awakeValue, -1);
    copy.SetActive(true);
    EXPECT_EQ(v->awakeValue, 3);
    EXPECT_EQ(&copy.GetScene(), &tpl.GetScene());
    // Waking the copy did not wake the template it came from.
    EXPECT_EQ(view.awakeValue, -1);
}

TEST_F(GameObjects, TemplateAssetsNeverRunAndTheirCopiesDo) {
    auto& tpl = engine.CreateTemplate("Unit");
    tpl.AddComponent<Probe>(&journal, "template");
    auto& part = engine.CreateGameObject("Body", &tpl.GetTransform());
    part.AddComponent<Probe>(&journal, "templateBody");
    // Toggling the object and running frames would bring lifecycle calls on an ordinary object; on
    // a template the journal stays empty.
    tpl.SetActive(false);
    tpl.SetActive(true);
    Frames(2);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(tpl.GetScene().HoldsTemplates());
    EXPECT_EQ(tpl.GetScene().Name(), "");
    EXPECT_EQ(&part.GetScene(), &tpl.GetScene());
    EXPECT_EQ(engine.Find("Unit"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    EXPECT_FALSE(tpl.GetComponent<Probe>()->StartRoutine(eng::Routine()).IsRunning());

    auto& field = Make("Field");
    Probe& copy = engine.Instantiate(*tpl.GetComponent<Probe>(), &field.GetTransform());
    // The copy's creation calls, under the tags it copied.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"template.Awake", "template.FirstEnable", "templateBody.Awake",
                                                       "templateBody.FirstEnable"}));
    // The tag was copied with the other fields, so the copy has been writing as "template". A new
    // tag sets its later lines apart from those of its child, which still writes as
    // "templateBody".
    copy.SetTag("copy");
    EXPECT_TRUE(copy.GetGameObject().ActiveInHierarchy());  // an asset's copy starts active
    EXPECT_EQ(&copy.GetGameObject().GetScene(), engine.ActiveScene());
    engine.Step(0.1f);
    EXPECT_EQ(journal.FirstOf("copy."), (std::vector<std::string>{"copy.Start", "copy.Update", "copy.LateUpdate"}));
    // Without a parent, a template's copy goes to the running scene, not to the one that holds the
    // template.
    EXPECT_EQ(engine.Instantiate(tpl).GetScene().Name(), "Root");
    engine.Destroy(tpl);
    engine.Step(0.1f);
    // Copies do not depend on their template: they outlive its destruction, and the first one made
    // is still the first found.
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &copy);
}

TEST_F(GameObjects, ComponentQueriesByTypeOnSelfAndChildren) {
    auto& root = Make("Root");
    root.AddComponent<Marker>();
    auto& a = Make("A", &root);
    // A disabled component still counts in these queries. What they filter on is whether the
    // owning object is active, so A stays in both lists below.
    a.AddComponent<Marker>().SetEnabled(false);
    auto& b = Make("B", &root);
    b.AddComponent<Marker>();
    auto& bChild = Make("BChild", &b);
    bChild.AddComponent<Marker>();
    // Hides BChild as well, although its own flag stays on, so the query without inactive objects
    // loses two owners.
    b.SetActive(false);
    auto& probe = root.AddComponent<Probe>(nullptr, "p");

    EXPECT_EQ(root.GetComponent<Probe>(), &probe);
    EXPECT_EQ(root.GetComponent<View>(), nullptr);
    // Asking a component gives the same answer as asking the object it sits on.
    EXPECT_EQ(probe.GetComponent<Marker>(), root.GetComponent<Marker>());
    struct Case {
        bool includeInactive;
        std::vector<const eng::GameObject*> owners;
    };
    for (const Case& c : {Case{false, {&root, &a}}, Case{true, {&root, &a, &b, &bChild}}}) {
        SCOPED_TRACE(c.includeInactive);
        std::vector<const eng::GameObject*> owners;
        for (Marker* m : root.GetComponentsInChildren<Marker>(c.includeInactive)) {
            owners.push_back(&m->GetGameObject());
        }
        EXPECT_EQ(owners, c.owners);
    }
    EXPECT_EQ(b.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(b.GetComponentInChildren<Marker>(true), b.GetComponent<Marker>());
    std::vector<eng::Component*> all;
    root.GetComponents(all);
    // Asking for the base type Component collects everything on the object itself: the Marker and
    // the Probe, but nothing from the children.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), &probe);
}

TEST_F(GameObjects, FindByNameAndByPath) {
    auto& canvas = Make("Canvas");
    auto& panel = Make("Panel", &canvas);
    auto& button = Make("Button", &panel);
    auto& hidden = Make("Hidden", &panel);
    hidden.SetActive(false);
    // A bare name matches at any depth, while a name with slashes is followed from a root object,
    // with or without a leading slash.
    EXPECT_EQ(engine.Find("Button"), &button);
    EXPECT_EQ(engine.Find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(engine.Find("/Canvas/Panel"), &panel);
    EXPECT_EQ(engine.Find("Hidden"), nullptr);  // active objects only
    EXPECT_EQ(engine.Find("Canvas/Nope"), nullptr);
    // Unlike the engine's search, a transform's search also returns inactive objects. Its path
    // starts at the children of the transform it is called on.
    EXPECT_EQ(canvas.GetTransform().Find("Panel/Hidden"), &hidden.GetTransform());
    EXPECT_EQ(canvas.GetTransform().Find("Button"), nullptr);  // direct children only
}

TEST_F(GameObjects, LayersByNumberAndName) {
    engine.SetLayerName(8, "Active0");
    engine.SetLayerName(11, "Inactive0");
    // This name is known without having been set.
    EXPECT_EQ(engine.NameToLayer("Default"), 0);
    EXPECT_EQ(engine.NameToLayer("Active0"), 8);
    EXPECT_EQ(engine.NameToLayer("Inactive0"), 11);
    EXPECT_EQ(engine.NameToLayer("Nowhere"), -1);
    EXPECT_EQ(engine.NameToLayer(""), -1);
    EXPECT_EQ(engine.LayerToName(8), "Active0");
    EXPECT_EQ(engine.LayerToName(40), "");
    auto& go = Make("Layered");
    go.SetLayer(31);
    // Layers run from 0 to 31. Both 32 and -1 fall outside that range and are ignored, so the
    // object keeps 31.
    go.SetLayer(32);
    go.SetLayer(-1);
    EXPECT_EQ(go.Layer(), 31);
}

TEST_F(GameObjects, HandlesAndInstanceIds) {
    auto& a = Make("A");
    auto& b = Make("B");
    EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
    EXPECT_NE(a.GetInstanceID(), 0);
    eng::ObjectRef<eng::GameObject> ref = &a;
    eng::ObjectRef<eng::GameObject> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(ref.Get(), &a);
    engine.Destroy(a);
    EXPECT_TRUE(a.IsDestroyRequested());
    // Destroy just marks the object, so the handle stays valid until the next Step removes it.
    EXPECT_TRUE(ref);
    engine.Step(0.1f);
    EXPECT_FALSE(ref);
    // A new object in the freed slot is not reached through the old handle.
    auto& c = Make("C");
    EXPECT_FALSE(ref);
    EXPECT_NE(c.GetInstanceID(), b.GetInstanceID());
}

TEST_F(GameObjects, ActiveInHierarchyFollowsTheParents) {
    auto& parent = Make("Parent");
    auto& child = Make("Child", &parent);
    auto& grandChild = Make("GrandChild", &child);
    child.SetActive(false);
    EXPECT_FALSE(grandChild.ActiveInHierarchy());
    // Turning off a parent leaves the flags of the objects below it alone; just their effective
    // state changes.
    EXPECT_TRUE(grandChild.ActiveSelf());
    child.SetActive(true);
    parent.SetActive(false);
    EXPECT_FALSE(grandChild.ActiveInHierarchy());
    auto& other = Make("Other");
    // Nothing had switched off the object's own flag, so moving it out from under the inactive
    // parent is enough to make it active.
    grandChild.GetTransform().SetParent(&other.GetTransform());
    EXPECT_TRUE(grandChild.ActiveInHierarchy());
}

TEST_F(GameObjects, ReparentingAcrossScenesMovesTheSubtree) {
    engine.RegisterScene("Battle", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Field"); });
    engine.LoadAdditiveAsync("Battle");
    // The additive load is finished by this step. Without it Find would have no Field to return,
    // and field is dereferenced below without a check.
    engine.Step(0.1f);
    auto& unit = Make("Unit");
    auto& part = Make("Part", &unit);
    eng::GameObject* field = engine.Find("Field");
    unit.GetTransform().SetParent(&field->GetTransform());
    // Just Unit was reparented, yet its child changed scene with it.
    EXPECT_EQ(&part.GetScene(), &field->GetScene());
    // The active scene is still "Root" after the additive load, and it lost its one root object to
    // the other scene.
    EXPECT_EQ(engine.ActiveScene()->RootCount(), 0u);
    // Field is now the grandparent of Part, so the move would close a loop; SetParent refuses it
    // and returns false.
    EXPECT_FALSE(field->GetTransform().SetParent(&part.GetTransform()));  // no cycles
}

}  // namespace
}  // namespace EngineTesting
