/*
 * Tests the static helpers for searching trees, naming nodes, replacing layers, waiting for
 * routines and checking serialized fields, then a few small components and the loading handle. The
 * fixture boots an empty root scene and keeps one component as the host that routines are started
 * on. Tests build small object trees with Make and step the engine where a result needs frames to
 * pass. Field errors are read from the errors list of the base fixture, which is cleared between
 * checks because it keeps growing.
 */
#include "FrameFixture.h"

#include "assets/AssetBundleWrapper.h"
#include "frame/HandlerBase.h"
#include "frame/MotionComponents.h"
#include "frame/SceneObjectUtilities.h"

namespace FrameTesting {
namespace {

using Modules::SceneObjectUtilities;
using U = Modules::SceneObjectUtilities;

class SceneObjectUtilitiesTest : public FrameTest {
protected:
    void SetUp() override {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.RegisterScene("Extra", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        host = &engine.CreateGameObject("Host").AddComponent<Marker>();
    }
    // Without a parent the object becomes a root, which the field checks further down treat as a
    // template.
    eng::GameObject& Make(const char* name, eng::GameObject* parent = nullptr) {
        return engine.CreateGameObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
    }
    Marker* host = nullptr;
};

// Two nodes are called X, one under A and one directly under R. A plain depth-first walk would
// meet the one under A first, so the expected answer shows that direct children are looked at
// before going deeper. A name found nowhere gives null.
TEST_F(SceneObjectUtilitiesTest, FindRecursivelyPrefersADirectChild) {
    eng::GameObject& root = Make("R");
    eng::GameObject& a = Make("A", &root);
    Make("X", &a);  // deeper, first in search order
    eng::GameObject& direct = Make("X", &root);
    EXPECT_EQ(U::FindRecursively(root.GetTransform(), "X"), &direct.GetTransform());
    eng::GameObject& deep = Make("Deep", &a);
    EXPECT_EQ(U::FindRecursively(root.GetTransform(), "Deep"), &deep.GetTransform());
    EXPECT_EQ(U::FindRecursively(root.GetTransform(), "None"), nullptr);
}

// The label given as third argument replaces the name of the root node, so the root's path to
// itself is the label alone. For a node outside that root the path runs up to its own topmost
// parent and begins with a marker instead of the label. The form with one argument starts with
// "Root", the name under which the set-up registers its scene.
TEST_F(SceneObjectUtilitiesTest, NodePaths) {
    eng::GameObject& root = Make("R");
    eng::GameObject& a = Make("A", &root);
    eng::GameObject& b = Make("B", &a);
    eng::GameObject& outside = Make("O");
    eng::GameObject& inner = Make("I", &outside);
    EXPECT_EQ(U::GetNodePath(root.GetTransform(), b.GetTransform(), "Top"), "Top/A/B");
    EXPECT_EQ(U::GetNodePath(root.GetTransform(), root.GetTransform(), "Top"), "Top");
    EXPECT_EQ(U::GetNodePath(root.GetTransform(), inner.GetTransform(), "Top"), "[root not matching]/O/I");
    EXPECT_EQ(U::GetNodePath(b.GetTransform()), "Root/R/A/B");
}

TEST_F(SceneObjectUtilitiesTest, LayerOperations) {
    eng::GameObject& root = Make("R");
    eng::GameObject& a = Make("A", &root);
    eng::GameObject& b = Make("B", &a);
    root.SetLayer(1);
    a.SetLayer(2);
    b.SetLayer(3);
    // Both 2 and 3 are source layers and 9 is the target. The root on layer 1 matches neither and
    // stays, yet its children are still visited.
    U::ReplaceLayerRecursively(root.GetTransform(), 2, 3, 9);
    EXPECT_EQ((std::vector<int>{root.Layer(), a.Layer(), b.Layer()}), (std::vector<int>{1, 9, 9}));
    U::ReplaceLayerRecursively(root.GetTransform(), 1, 4);
    EXPECT_EQ(root.Layer(), 4);
    U::SetLayerRecursively(root.GetTransform(), 5);
    EXPECT_EQ((std::vector<int>{root.Layer(), a.Layer(), b.Layer()}), (std::vector<int>{5, 5, 5}));
}

// Yields until the frame count reaches the given frame, then records that wanted frame and not the
// actual one. The order of the entries therefore shows the order in which routines ended. If the
// frame has already come, it ends without yielding. The vector is held by reference and must
// outlive the routine.
eng::Routine FinishAt(eng::Engine& e, long long frame, std::vector<long long>& ends) {
    while (e.GetTime().FrameCount() < frame) {
        co_await eng::NextFrame{};
    }
    ends.push_back(frame);
}

TEST_F(SceneObjectUtilitiesTest, WaitAndCallbackCallsBackOnceAfterTheLastRoutine) {
    std::vector<long long> ends;
    std::vector<long long> callbacks;
    std::vector<eng::Routine> routines;
    // The longest routine stands in the middle, so neither waiting for the first nor for the last
    // in the list would be enough: the ends come as 2, 3, 5.
    for (long long f : {2, 5, 3}) {
        routines.push_back(FinishAt(engine, f, ends));
    }
    U::StartRoutinesAndCallback(*host, [&] { callbacks.push_back(engine.GetTime().FrameCount()); }, std::move(routines));
    Frames(8);
    EXPECT_EQ(ends, (std::vector<long long>{2, 3, 5}));
    ASSERT_EQ(callbacks.size(), 1u);
    // With several routines only a lower bound is checked, as the callback may come some frames
    // after the last end. With a single routine the next test expects the very frame in which it
    // ends.
    EXPECT_GE(callbacks[0], 5);
}

TEST_F(SceneObjectUtilitiesTest, WaitAndCallbackWithOneOrNoRoutine) {
    std::vector<long long> ends;
    std::vector<long long> callbacks;
    std::vector<eng::Routine> one;
    one.push_back(FinishAt(engine, 3, ends));
    U::StartRoutinesAndCallback(*host, [&] { callbacks.push_back(engine.GetTime().FrameCount()); }, std::move(one));
    Frames(4);
    EXPECT_EQ(callbacks, (std::vector<long long>{3}));  // at its end
    int none = 0;
    // With an empty list the callback runs inside the call itself: the count is 1 although no
    // frame has been stepped since.
    U::StartRoutinesAndCallback(*host, [&] { ++none; }, {});
    EXPECT_EQ(none, 1);
}

// Carries one field for each kind of mark, so that a single check shows which marks apply to a
// template and which to an instance.
class Checked : public eng::Cloneable<Checked>, public Modules::ISerializedFieldList {
public:
    eng::ObjectRef<eng::GameObject> required;
    eng::ObjectRef<eng::GameObject> instanceOnly;
    eng::ObjectRef<eng::GameObject> templateEmpty;
    std::string_view SerializedTypeName() const override { return "Checked"; }
    // The third value says whether the field is empty. It is worked out anew on each listing, so a
    // later check sees references that were filled or whose target was destroyed in the meantime.
    void ListSerializedFields(std::vector<Modules::SerializedField>& out) const override {
        out.push_back({"required", Modules::FieldMark::NotNull, !required});
        out.push_back({"instanceOnly", Modules::FieldMark::NotNullIfInstance, !instanceOnly});
        out.push_back({"templateEmpty", Modules::FieldMark::NullIfTemplate, !templateEmpty});
    }
};

TEST_F(SceneObjectUtilitiesTest, SerializedFieldCheckLogsWronglyFilledFields) {
    eng::GameObject& parent = Make("P");
    eng::GameObject& placed = Make("Placed", &parent);
    auto& inst = placed.AddComponent<Checked>();
    // With true only the field marked NotNull is reported. With false, further down, the marks
    // that depend on template or instance are checked as well.
    U::CheckSerializedProperties(inst, true);
    EXPECT_EQ(errors, (std::vector<std::string>{"Required field not set Type=Checked Name=Placed Field=required"}));
    errors.clear();
    U::CheckSerializedProperties(inst, false);
    EXPECT_EQ(errors, (std::vector<std::string>{"Required field not set Type=Checked Name=Placed Field=required",
                                                "Internal error MUST BE NOT NULL Type=Checked Name=Placed Field=instanceOnly"}));
    errors.clear();
    // Without a parent this object counts as a template. Its empty instanceOnly is therefore in
    // order, while a filled templateEmpty is an error.
    eng::GameObject& lone = Make("Lone");
    auto& templ = lone.AddComponent<Checked>();
    eng::GameObject& target = Make("T");
    templ.required = &target;
    templ.templateEmpty = &target;
    U::CheckSerializedProperties(templ, false);
    EXPECT_EQ(errors, (std::vector<std::string>{"Internal error MUST BE NULL Type=Checked Name=Lone Field=templateEmpty"}));
    errors.clear();
    engine.Destroy(target);  // a destroyed object counts as empty
    Frames(1);
    // Both references pointed at the destroyed object, so templateEmpty is now rightly empty and
    // required is wrongly so.
    U::CheckSerializedProperties(templ, true);
    EXPECT_EQ(errors, (std::vector<std::string>{"Required field not set Type=Checked Name=Lone Field=required"}));
}

TEST_F(SceneObjectUtilitiesTest, SmallComparisons) {
    EXPECT_FALSE(U::AlmostEquals({0, 0, 0}, {1, 0, 0}, 1.0f));  // exactly equal: false
    EXPECT_TRUE(U::AlmostEquals({0, 0, 0}, {0.5f, 0, 0}, 1.0f));
    const std::vector<int> ints{1, 2};
    EXPECT_TRUE(U::Contains(&ints, 2));
    EXPECT_FALSE(U::Contains(&ints, 3));
    // The cast gives the template a list type to deduce, which a bare nullptr could not. A null
    // list counts as containing nothing.
    EXPECT_FALSE(U::Contains(static_cast<const std::vector<int>*>(nullptr), 1));
    // An absent text is an entry that can be searched for like any other, and the comparison is
    // case-sensitive: "A" does not find "a".
    const std::vector<std::optional<std::string>> texts{"a", std::nullopt};
    EXPECT_TRUE(U::Contains(&texts, std::nullopt));
    EXPECT_FALSE(U::Contains(&texts, std::optional<std::string>("A")));
    eng::GameObject& p = Make("P");
    eng::GameObject& c = Make("C", &p);
    EXPECT_TRUE(U::isTemplate(p));
    EXPECT_TRUE(U::isTemplateInstance(c));
}

TEST_F(SceneObjectUtilitiesTest, UVScrollWrapsItsOffset) {
    eng::GameObject& obj = Make("Water");
    auto& renderer = obj.AddComponent<Modules::FrameRenderer>();
    obj.AddComponent<Modules::UVScroll>();
    struct Point {
        int frames;
        float offset;
    };
    // 0.5 s frames: 5 s after 10 frames, 10 s after 20.
    const Point points[] = {{10, 0.5f}, {10, 0.0f}};
    // Both points run on the same object, so the times add up. An offset of 0.5 after 5 s means
    // 0.1 per second, and 20 frames make 10 s, where 1.0 must wrap to 0. An offset left just below
    // 1 would fail.
    for (const Point& p : points) {
        Frames(p.frames, 0.5f);
        // Entries 2 and 3 hold the offset and entry 0 a scale that must stay 1. The call to at
        // throws if the scroll never wrote the vector, which also fails the test.
        const auto& st = renderer.propertyBlock.vectors.at("_MainTex_ST");
        EXPECT_NEAR(st[2], p.offset, 1e-4);
        EXPECT_NEAR(st[3], p.offset, 1e-4);
        EXPECT_EQ(st[0], 1.0f);
    }
}

TEST_F(SceneObjectUtilitiesTest, FollowerCopiesItsTargetsPlace) {
    eng::GameObject& target = Make("Target");
    eng::GameObject& follower = Make("Follower");
    follower.AddComponent<Modules::TransformFollower>()._target = &target;
    target.GetTransform().SetPosition({1, 2, 3});
    Frames(2);
    EXPECT_EQ(follower.GetTransform().Position().y, 2.0f);
}

TEST_F(SceneObjectUtilitiesTest, DestroyNotifierReportsOnce) {
    eng::GameObject& obj = Make("Obj");
    auto& notifier = Modules::DestroyNotifier::Get(obj);
    // A second call must answer the same component, so that listeners from different places share
    // one signal.
    EXPECT_EQ(&Modules::DestroyNotifier::Get(obj), &notifier);
    std::vector<std::string> seen;
    // Keeps a copy of the name and not the object, which is gone by the time the list is compared.
    auto c = notifier.Destroyed().Connect([&](eng::GameObject& o) { seen.push_back(o.Name()); });
    engine.Destroy(obj);
    // More than one frame is stepped so that a repeated report would show up as a second entry.
    Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"Obj"}));
}

// The frame's screens load bundles through the assets area's one wrapper (its header and the
// frame's components build together in one unit).
TEST_F(SceneObjectUtilitiesTest, AssetBundleAnswersNullOnceUnloaded) {
    // The bundle is built in memory, so no file is needed. An unknown name and a bundle that has
    // been unloaded both give null from the wrapper.
    eng::AssetBundleWriter writer;
    writer.AddText("Se_Tap", "tap");
    Modules::AssetBundleWrapper bundle("se", eng::AssetBundle::LoadFromMemory(writer.Bytes()));
    ASSERT_NE(bundle.LoadAsset<eng::TextAsset>("Se_Tap"), nullptr);
    EXPECT_EQ(bundle.LoadAsset<eng::TextAsset>("Other"), nullptr);
    bundle.Unload(true);
    EXPECT_EQ(bundle.LoadAsset<eng::TextAsset>("Se_Tap"), nullptr);
}

// Follows a handle through its stages: loading but held back, activated and arrived, then one
// frame older with nobody having claimed the scene. Only the last stage is an orphan, which leaves
// the scene's own components the frame of arrival to report themselves.
TEST_F(SceneObjectUtilitiesTest, OrphanCheckIsFalseUntilTheFrameAfterArrival) {
    Modules::HandlerBase handle("Extra");
    handle.LoadAsync(engine);
    // Connected before the first frame is stepped, so the arrival cannot be missed. The frame
    // number passed on here is what the later orphan checks are measured against.
    auto connection = engine.SceneLoaded().Connect([&](eng::Scene& s, eng::LoadSceneMode) {
        handle.OnLoaded(s, engine.GetTime().FrameCount());
    });
    Frames(2);
    EXPECT_EQ(handle.Scene, nullptr);  // held back
    EXPECT_FALSE(handle.CheckOrphan(engine.GetTime().FrameCount()));
    handle.Activate();
    Frames(1);
    ASSERT_NE(handle.Scene, nullptr);
    EXPECT_FALSE(handle.CheckOrphan(engine.GetTime().FrameCount()));
    Frames(1);
    EXPECT_TRUE(handle.CheckOrphan(engine.GetTime().FrameCount()));
}

}  // namespace
}  // namespace FrameTesting
