/*
 * Tests scenes that are loaded beside the current screen instead of replacing it. A sub-scene can
 * be asked for directly through its type or the controller, or it can come along with a screen
 * that depends on it. In both cases its component is started once and the waiting callback, if
 * there is one, runs after that. The shared journal shows the order of these steps against the
 * events of the screen, and the controller's loading count must return to zero.
 */
#include "ScreenFixture.h"

#include "frame/SubScene.h"

namespace FrameTesting {
namespace {

// Writes only its start and its end, so the journal shows whether it was started once and when it
// went away.
class BattleScene : public eng::Cloneable<BattleScene, Modules::SubScene<BattleScene>> {
public:
    static constexpr std::string_view TypeName = "BattleScene";
    explicit BattleScene(ScreenJournal* j) : journal(j) {}
    void SubSceneStart() override { journal->lines.push_back("Battle.start"); }
    void SubSceneOnDestroy() override { journal->lines.push_back("Battle.destroy"); }
    ScreenJournal* journal;
};

class SubSceneTest : public ScreenTest {
protected:
    // Boots here and steps until Top is shown, so each test begins with Top's four lines already
    // in the journal.
    void SetUp() override {
        RegisterScenes();
        // "Battle" carries the sub-scene (replacing the fixture's plain one).
        engine.RegisterScene("Battle", [this](eng::Engine& e, eng::Scene&) {
            e.CreateGameObject("BattleRoot").AddComponent<BattleScene>(&journal);
        });
        engine.Boot();
        Frames(2);
    }
};

TEST_F(SubSceneTest, LoadBesideTheScreenWithoutFadeOrLockAndHandTheStartedObject) {
    std::vector<BattleScene*> got;
    auto handle = BattleScene::Load([&](BattleScene* b) {
        journal.lines.push_back("Battle.callback");
        got.push_back(b);
    });
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Name, "Battle");
    // Unlike a change of screen, the load leaves input open, shows no cover and does not make the
    // controller busy.
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_FALSE(CoverShown());
    EXPECT_FALSE(Controller().IsBusy());
    Frames(1);
    ASSERT_TRUE(SceneLoaded("Battle"));
    EXPECT_TRUE(SceneLoaded("Top"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], BattleScene::Instance());
    // The start comes before the callback, so the callback gets an object that is ready. Top has
    // no leave lines, because it stays the current screen.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Top.setup", "Top.enterStart", "Top.enterFinished", "Top.show",
                                                       "Battle.start", "Battle.callback"}));
    EXPECT_EQ(Controller().LoadingCount(), 0u);
    const std::string text = handle->ToString();
    // The instance number and the arrival frame differ from run to run, so they are taken from the
    // live objects.
    EXPECT_EQ(text, "Name:[Battle] Scene:[Battle/Scenes/Battle.scene] ID:[" +
                        std::to_string(got[0]->GetGameObject().GetInstanceID()) + "] OnLoadFrameCount:[" +
                        std::to_string(handle->_OnLoadFrameCount) + "]");
}

TEST_F(SubSceneTest, SecondLoadBeforeTheStartAnswersNullAndTheFirstCallbackRunsOnce) {
    int first = 0;
    int second = 0;
    auto a = BattleScene::Load([&](BattleScene*) { ++first; });
    // Asked for while the first load is still pending. The handle is empty and this callback is
    // dropped, not added to the first.
    auto b = BattleScene::Load([&](BattleScene*) { ++second; });
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(SubSceneTest, BattleMainLoadsItAsADependentSceneAndHomeUnloadsIt) {
    // The test never loads Battle itself: it arrives together with the screen.
    BattleMainScene::Go();
    RunUntilIdle();
    ASSERT_NE(BattleScene::Instance(), nullptr);
    EXPECT_EQ(journal.Count("Battle.start"), 1u);  // started with no handle and no callback
    EXPECT_EQ(Controller().LoadingCount(), 0u);
    // Home does not depend on Battle, so the change must unload it, which also clears the
    // instance.
    HomeScene::Go(0);
    RunUntilIdle();
    EXPECT_FALSE(SceneLoaded("Battle"));
    EXPECT_EQ(BattleScene::Instance(), nullptr);
    EXPECT_EQ(journal.Count("Battle.destroy"), 1u);
}

TEST_F(SubSceneTest, ASceneWithoutTheComponentIsStartedAsAnOrphanWithNull) {
    std::vector<Modules::SubSceneBase*> got;
    // Goes through the controller because there is no type to load by. The callback is still
    // called, with a null object, so a caller that waits for it is not left hanging.
    auto handle = Controller().LoadSubScene("Bare", [&](Modules::SubSceneHandler& h) { got.push_back(h.SubSceneObject()); });
    ASSERT_TRUE(handle);
    Frames(1);  // arrives
    EXPECT_TRUE(got.empty());
    Frames(1);  // orphan rule
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], nullptr);
    EXPECT_EQ(Controller().LoadingCount(), 0u);
}

TEST_F(SubSceneTest, UnloadRemovesTheScene) {
    // Loading with no callback is allowed. Both the load and the unload need a frame to take
    // effect.
    BattleScene::Load(nullptr);
    Frames(1);
    ASSERT_TRUE(SceneLoaded("Battle"));
    BattleScene::Unload();
    Frames(1);
    EXPECT_FALSE(SceneLoaded("Battle"));
}

}  // namespace
}  // namespace FrameTesting
