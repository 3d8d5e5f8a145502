/*
 * Drives an object pool through creation, hand-out, return and shutdown, using a component that
 * logs its pool hooks. The fixture boots an engine, MakePool fills a pool from a template, and a
 * callback counts the objects the pool reports as created. The expectations compare object counts,
 * hook order and the active state at the time of each hook. Two choices steer the outcomes:
 * whether the template is a scene object or a template asset, and whether the pool may grow.
 */
#include "FrameFixture.h"

#include "frame/ComponentPool.h"

namespace FrameTesting {
namespace {

using Modules::ComponentPool;

struct Journal {
    std::vector<std::string> lines;
};

// Template and clones log to one Journal, so a test reads their hooks as a single ordered list.
class PooledView : public eng::Cloneable<PooledView, Modules::PooledBehaviour<PooledView>> {
public:
    explicit PooledView(Journal* journal) : journal(journal) {}
    void OnCreateInPool() override { Write("create"); }
    void OnDestroyInPool() override { Write("destroy"); }
    void OnGetFromPool() override { Write("get"); }
    void OnSaveToPool() override { Write("save"); }
    Journal* journal;

private:
    // Each hook records whether the object was active in the hierarchy when it ran.
    void Write(const char* what) {
        journal->lines.push_back(std::string(what) + (GetGameObject().ActiveInHierarchy() ? "+" : "-"));
    }
};

class ComponentPoolTest : public FrameTest {
protected:
    void SetUp() override {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        parent = &engine.CreateGameObject("Parent");
    }
    // The uneven offsets let a test tell that a clone kept the template's local position after
    // being placed under Parent.
    PooledView& SceneTemplate() {
        auto& view = engine.CreateGameObject("Template").AddComponent<PooledView>(&journal);
        view.GetTransform().SetLocalPosition({1, 2, 3});
        return view;
    }
    // The count is the number of clones made up front; a scene template that joins the pool comes
    // on top of it. The callback captures the fixture, so the pool must not outlive it.
    std::unique_ptr<ComponentPool<PooledView>> MakePool(PooledView& templ, int count, bool autoAllocation) {
        return std::make_unique<ComponentPool<PooledView>>(
            templ, [this](ComponentPool<PooledView>&, PooledView&) { ++created; }, count, &parent->GetTransform(),
            "Views", autoAllocation);
    }
    Journal journal;
    eng::GameObject* parent = nullptr;
    int created = 0;
};

TEST_F(ComponentPoolTest, SceneTemplateWithoutGrowthJoinsThePoolSoCountPlusOneObjectsExist) {
    PooledView& templ = SceneTemplate();
    auto pool = MakePool(templ, 2, false);
    // Two clones plus the template give 3, so the callback runs for the template as well.
    EXPECT_EQ(created, 3);
    EXPECT_EQ(pool->IdleCount(), 3);
    PooledView* first = pool->Get();
    EXPECT_EQ(first, &templ);
    PooledView* second = pool->Get();
    PooledView* third = pool->Get();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(second, third);
    // With all three out and growth off, Get answers null instead of making a fourth.
    EXPECT_EQ(pool->Get(), nullptr);
    for (PooledView* v : {first, second, third}) {
        EXPECT_TRUE(v->GetGameObject().ActiveSelf());
        EXPECT_EQ(v->Owner(), pool.get());
        EXPECT_EQ(v->CachedTransform(), &v->GetTransform());
    }
    EXPECT_EQ(second->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(second->GetTransform().LocalPosition().y, 2.0f);
}

TEST_F(ComponentPoolTest, WithGrowthTheTemplateStaysOutAndAThirdGetMakesAClone) {
    PooledView& templ = SceneTemplate();
    auto pool = MakePool(templ, 2, true);
    // With growth on, the template serves purely as the source of clones and is switched off, so a
    // count of 2 gives exactly 2 objects.
    EXPECT_EQ(created, 2);
    EXPECT_FALSE(templ.GetGameObject().ActiveSelf());
    PooledView* a = pool->Get();
    PooledView* b = pool->Get();
    PooledView* c = pool->Get();
    // Two were made up front and one by the Get that found the pool empty.
    EXPECT_EQ(created, 3);
    for (PooledView* v : {a, b, c}) {
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v, &templ);
        EXPECT_TRUE(v->GetGameObject().ActiveInHierarchy());
    }
}

TEST_F(ComponentPoolTest, GetHookRunsBeforeActivationAndSaveHookWhileStillActive) {
    PooledView& templ = SceneTemplate();
    auto pool = MakePool(templ, 1, true);
    // A clone of a deactivated scene template starts inactive: no save hook at creation.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"create-"}));
    journal.lines.clear();
    PooledView* v = pool->Get();
    pool->Save(v);
    // The minus shows that the hook runs before Get activates the object, the plus that it runs
    // before Save deactivates it.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"get-", "save+"}));
    EXPECT_FALSE(v->GetGameObject().ActiveSelf());
    // Saving an object that is already inactive in the hierarchy runs no save hook.
    v = pool->Get();
    journal.lines.clear();
    v->GetGameObject().SetActive(false);
    pool->Save(v);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(ComponentPoolTest, CloneOfATemplateAssetStartsActiveSoItsSaveHookRuns) {
    eng::GameObject& asset = engine.CreateTemplate("Asset");
    auto& templ = asset.AddComponent<PooledView>(&journal);
    auto pool = MakePool(templ, 1, false);
    // Creation puts the new clone away through the save path, and the save hook runs there because
    // the clone is still active.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"create+", "save+"}));
    EXPECT_NE(pool->Get(), nullptr);
    EXPECT_EQ(pool->Get(), nullptr);  // a template asset never joins the pool
}

TEST_F(ComponentPoolTest, AfterTerminateGetAnswersNullAndSaveDestroys) {
    PooledView& templ = SceneTemplate();
    auto pool = MakePool(templ, 2, true);
    PooledView* out = pool->Get();
    journal.lines.clear();
    // One of the two clones is out, so Terminate destroys just the idle one and leaves the other
    // to its holder.
    pool->Terminate();
    // Clear takes each idle object through the get path before destroying it.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"get-", "destroy+"}));
    EXPECT_EQ(pool->Get(), nullptr);
    eng::ObjectRef<PooledView> ref(out);
    journal.lines.clear();
    pool->Save(out);
    EXPECT_TRUE(journal.lines.empty());
    // A frame passes before the check so that the pending destruction can finish.
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(ComponentPoolTest, SaveToPoolWithoutOwnerRunsTheSaveHookAndDestroys) {
    PooledView& loose = SceneTemplate();
    eng::ObjectRef<PooledView> ref(&loose);
    loose.SaveToPool();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"save+"}));
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(ComponentPoolTest, SaveToPoolWithOwnerReturnsToThePool) {
    PooledView& templ = SceneTemplate();
    // A count of 0 without growth leaves the template as the sole pooled object, so the same
    // pointer must come back after a save.
    auto pool = MakePool(templ, 0, false);
    PooledView* v = pool->Get();
    ASSERT_EQ(v, &templ);
    v->SaveToPool();
    EXPECT_EQ(pool->IdleCount(), 1);
    EXPECT_EQ(pool->Get(), &templ);
}

}  // namespace
}  // namespace FrameTesting
