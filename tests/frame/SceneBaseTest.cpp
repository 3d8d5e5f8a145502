/*
 * Real scene changes run in the test engine, and the checks compare what the screens left behind:
 * lines in the shared journal, calls made through FrameServices and their transition state. Apart
 * from the name table, each case boots to the title screen first. A launcher such as HomeScene::Go
 * only starts a change, so results of the new screen are read after frames have run until the
 * controller is idle. The scrolling cases register one more scene before the boot, and building it
 * hands the list back to the fixture.
 */
#include "ScreenFixture.h"
#include "platform/engine/ui/RectTransform.h"

namespace FrameTesting {
namespace {

using Modules::FrameServices;
using Modules::SceneBase;
using eng::Vector2;

// A screen whose list scrolling drives the footer.
class ScrollScene : public JournalScreen<ScrollScene, Modules::Scene0Arg<ScrollScene>> {
public:
    static constexpr std::string_view TypeName = "ScrollScene";
    static constexpr const char* Tag = "Scroll";
    using JournalScreen::JournalScreen;
    // Inheriting constructors does not bring in the base's copy constructor, so copying is spelled
    // out and left entirely to the base.
    ScrollScene(const ScrollScene& o) : JournalScreen(o) {}
    void SceneSetup() override { Write("setup"); }
};

class SceneBaseTest : public ScreenTest {
protected:
    // Call this before going to the scroll screen: it only stores the builder, which runs when the
    // scene is loaded and fills in `scroll`.
    void RegisterScroll() {
        engine.RegisterScene("Scroll", [this](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("ScrollRoot");
            auto& screen = root.AddComponent<ScrollScene>(&journal);
            // A 100 x 100 view over a list four times as tall.
            eng::GameObject& list = e.CreateGameObject("List", &root.GetTransform());
            list.AddComponent<eng::RectTransform>();
            scroll = &list.AddComponent<eng::ScrollRect>();
            auto& content = e.CreateGameObject("Content", &list.GetTransform()).AddComponent<eng::RectTransform>();
            // The content is 300 units taller than its view, so changes of the normalized position
            // are real movement.
            content.SetSizeDelta({100, 400});
            scroll->SetContent(&content);
            // The list is linked after AddComponent has returned, so the screen's constructor
            // cannot use it yet.
            screen._FooterControlScroll = scroll;
        });
    }
    // Owned by the list's game object, and null until the scroll scene has been built.
    eng::ScrollRect* scroll = nullptr;
};

TEST_F(SceneBaseTest, TypeNamesLoseOnlyAFinalScene) {
    // The ending is cut once and only at the end: SceneryScene keeps its first Scene, Prologue
    // stays whole, and Scene alone leaves an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"HomeScene", "Home"}, {"BattleMainScene", "BattleMain"}, {"Scene", ""}, {"Prologue", "Prologue"},
        {"SceneryScene", "Scenery"}, {"TemplateScene", "Template"}};
    for (const auto& [type, scene] : cases) {
        EXPECT_EQ(SceneBase::TypeNameToSceneName(type), scene) << type;
    }
}

TEST_F(SceneBaseTest, HomeGoReachesSceneSetupOnceAfterTheLeaveFade) {
    BootToTop();
    auto handle = HomeScene::Go(42);
    // The handle exists before its scene does, so path, ID and load frame still have their empty
    // values.
    EXPECT_EQ(handle->ToString(), "Name:[Home] Scene:[/] ID:[0] OnLoadFrameCount:[0]");
    RunUntilIdle();
    // Extra frames after the change give a wrongly repeated set-up the chance to appear in the
    // count.
    Frames(3);
    EXPECT_EQ(journal.Count("Home.setup 42"), 1u);
    // Set-up after the leave half ended, before the enter half began.
    auto pos = [&](const std::string& l) { return std::find(journal.lines.begin(), journal.lines.end(), l); };
    // The iterators point into one journal, so a smaller one means an earlier line; a missing
    // leave line would give end() and fail here.
    EXPECT_LT(pos("Top.leaveFinished"), pos("Home.setup 42"));
    EXPECT_LT(pos("Home.setup 42"), pos("Home.enterStart"));
    SceneBase* screen = handle->SceneObject();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, HomeScene::Instance());
    EXPECT_EQ(screen->GetTransitionState(), SceneBase::TransitionState::Normal);
    // The instance ID and the load frame differ between runs, so the text is built from the live
    // objects.
    const std::string expected = "Name:[Home] Scene:[Home/Scenes/Home.scene] ID:[" +
                                 std::to_string(screen->GetGameObject().GetInstanceID()) + "] OnLoadFrameCount:[" +
                                 std::to_string(handle->_OnLoadFrameCount) + "]";
    EXPECT_EQ(handle->ToString(), expected);
    EXPECT_GT(handle->_OnLoadFrameCount, 0);
}

TEST_F(SceneBaseTest, LaunchersHandOverTheirArguments) {
    BootToTop();
    ShopScene::Go(ShopElements::Gem, "pack");
    // Idle is awaited between the launchers, so the second one starts its change at once and does
    // not queue behind the first.
    RunUntilIdle();
    GuildScene::Go(3, true, "x");
    RunUntilIdle();
    EXPECT_EQ(journal.Count("Shop.setup 1 [pack]"), 1u);
    EXPECT_EQ(journal.Count("Guild.setup 3 true x"), 1u);
}

TEST_F(SceneBaseTest, TransitionStatesFollowTheChange) {
    BootToTop();
    auto* top = TopScene::Instance();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetTransitionState(), SceneBase::TransitionState::Normal);
    // Left empty unless the handler runs, so a leave that never finishes fails the comparison
    // below.
    std::optional<SceneBase::TransitionState> atLeaveEnd;
    auto c = top->OnLeaveTransitionFinished.Connect([&] { atLeaveEnd = top->GetTransitionState(); });
    // `top` dangles once its scene is unloaded; this reference turns false instead, which lets the
    // loop ask safely whether the screen still exists.
    eng::ObjectRef<TopScene> ref(top);
    DeckScene::Go();
    // No frame has run yet: the state changes inside Go itself.
    EXPECT_EQ(top->GetTransitionState(), SceneBase::TransitionState::LeaveTransition);
    for (int i = 0; i < 20 && ref; ++i) {
        Frames(1);
    }
    // The state is already Destroy when the finished event fires, so handlers of that event do not
    // see LeaveTransition.
    EXPECT_EQ(atLeaveEnd, SceneBase::TransitionState::Destroy);
    EXPECT_FALSE(ref);  // unloaded with its scene
    EXPECT_EQ(journal.Count("Top.terminate"), 1u);
}

TEST_F(SceneBaseTest, FooterFollowsScrollingAndTheFirstMoveAfterShowingOnlyRecords) {
    std::vector<bool> footer;
    FrameServices::Current().Footer = [&](bool show) { footer.push_back(show); };
    RegisterScroll();
    BootToTop();
    ScrollScene::Go();
    RunUntilIdle();
    ASSERT_NE(scroll, nullptr);
    footer.clear();
    struct Move {
        float y;
        std::vector<bool> footer;  // calls made by this move
    };
    // 0.8 only records; 0.5 is lower and hides; 0.5 again is no move; 0.7 is higher and shows. 1.2
    // and -0.1 lie outside 0 to 1 and are ignored. Had -0.1 been recorded, 0.6 would count as
    // upward; compared with 0.7 it hides.
    const Move moves[] = {{0.8f, {}}, {0.5f, {false}}, {0.5f, {}}, {0.7f, {true}}, {1.2f, {}}, {-0.1f, {}}, {0.6f, {false}}};
    for (const Move& m : moves) {
        footer.clear();
        // Invoking the event directly hands the screen exact values, including those beyond the
        // ends of the list.
        scroll->OnValueChanged().Invoke(Vector2{0, m.y});
        EXPECT_EQ(footer, m.footer) << m.y;
    }
    auto* screen = ScrollScene::Instance();
    screen->InvokeOnSceneHide();
    footer.clear();
    scroll->OnValueChanged().Invoke(Vector2{0, 0.1f});
    EXPECT_TRUE(footer.empty());  // not listening while hidden
    screen->InvokeOnSceneShow();
    screen->InvokeOnSceneShow();  // registered once only
    // 0.3 is below the 0.6 of the last move, so a position remembered from before the hide would
    // have hidden the footer here.
    scroll->OnValueChanged().Invoke(Vector2{0, 0.3f});
    EXPECT_TRUE(footer.empty());  // first move records
    scroll->OnValueChanged().Invoke(Vector2{0, 0.2f});
    EXPECT_EQ(footer, (std::vector<bool>{false}));
}

// Here the scroll rect raises the event itself, covering the step that direct invocation skips.
TEST_F(SceneBaseTest, TheListsOwnScrollingDrivesTheFooter) {
    std::vector<bool> footer;
    FrameServices::Current().Footer = [&](bool show) { footer.push_back(show); };
    RegisterScroll();
    BootToTop();
    ScrollScene::Go();
    RunUntilIdle();
    footer.clear();
    scroll->SetVerticalNormalizedPosition(1);     // to the top: the first move after showing records
    scroll->SetVerticalNormalizedPosition(0.4f);  // down the list
    scroll->SetVerticalNormalizedPosition(0.6f);  // back up
    EXPECT_EQ(footer, (std::vector<bool>{false, true}));
}

TEST_F(SceneBaseTest, ExitQueryQuitsOnlyOnTheSecondButton) {
    using Modules::DialogResult;
    // Holds the answer callback of the open query, so the test can press each button in turn.
    std::function<void(DialogResult)> pending;
    int closes = 0;
    FrameServices::Current().CommonBackKey = [&](std::function<void(DialogResult)> cb) { pending = std::move(cb); };
    FrameServices::Current().ClosePopup = [&] { ++closes; };
    BootToTop();
    // The numbers are running totals of quit requests, so the quitting button has to come last.
    const std::pair<DialogResult, int> cases[] = {
        {DialogResult::CloseButton, 0}, {DialogResult::FirstButton, 0}, {DialogResult::SecondButton, 1}};
    int expectedCloses = 0;
    for (const auto& [button, quits] : cases) {
        // Cleared each round, so the assertion proves that this QueryExit handed over a new
        // callback.
        pending = nullptr;
        TopScene::Instance()->QueryExit();
        ASSERT_TRUE(pending);
        pending(button);
        // A button that does not quit closes the popup instead, so the expected closes run 1, 2,
        // 2.
        expectedCloses += quits == 0 ? 1 : 0;
        EXPECT_EQ(engine.GetDevice().QuitRequests(), quits);
        EXPECT_EQ(closes, expectedCloses);
    }
}

}  // namespace
}  // namespace FrameTesting
