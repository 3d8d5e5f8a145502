/*
 * Whole scene changes are stepped frame by frame while the checks watch the controller's queue and
 * busy state, the cover, the input lock and the journal. An ordinary change fades the old screen
 * out under the cover, activates and sets up the new scene, fades in, and ends with lock and cover
 * released. A change requested meanwhile waits in the queue. Services that the boot itself calls
 * are replaced before booting, since the opening of the title screen is a change too. The
 * remaining cases check the static scene tables and the values handed over by the root
 * configuration.
 */
#include "ScreenFixture.h"

#include <sstream>

namespace FrameTesting {
namespace {

using eng::Color;
using Modules::FrameServices;

class SceneControllerTest : public ScreenTest {};

TEST_F(SceneControllerTest, RootAloneOpensTopBehindAnOpaqueBlackCoverWithoutFades) {
    int setups = 0;
    int appOpens = 0;
    // Both hooks run during the opening, so they must be in place before the first frame.
    FrameServices::Current().SetupSystem = [&] { ++setups; };
    FrameServices::Current().InvokeOnAppOpen = [&] { ++appOpens; };
    RegisterScenes();
    engine.Boot();
    // The controller's first run asks for the title screen, which arrives and starts in that same
    // frame behind the opaque black cover, taken away again before the frame is drawn.
    std::vector<std::string> seenWhileOpening;
    // The state is written down at the moment of arrival, because by the end of the frame the
    // cover and the lock are gone again.
    auto onLoaded = engine.SceneLoaded().Connect([&](eng::Scene& scene, eng::LoadSceneMode) {
        std::ostringstream seen;
        seen << scene.Name() << " busy " << Controller().IsBusy() << " cover " << CoverShown() << " "
             << CoverColor().a << " blocked " << Mask().Blocked();
        seenWhileOpening.push_back(seen.str());
    });
    Frames(1);
    EXPECT_EQ(seenWhileOpening, (std::vector<std::string>{"Top busy 1 cover 1 1 blocked 1"}));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(appOpens, 1);
    // The layer numbers are looked up by name during start-up, so they are compared with the
    // engine's own answer.
    EXPECT_EQ(SceneController::Active0Layer, engine.NameToLayer("Active0"));
    EXPECT_EQ(SceneController::Prev2Layer, engine.NameToLayer("PrevActive2"));
    EXPECT_EQ(engine.UnloadUnusedAssetsCount(), 1);  // the first change always releases
    EXPECT_TRUE(SceneLoaded("Top"));
    EXPECT_EQ(CoverColor(), (Color{0, 0, 0, 0}));
    EXPECT_FALSE(CoverShown());
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_FALSE(Controller().IsBusy());
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);  // no fade ran
    ASSERT_TRUE(Controller().CurrentScene());
    EXPECT_EQ(Controller().CurrentScene()->Name, "Top");
    // Even without fades the enter events are reported, and in the usual order, so code that
    // relies on them works for the first screen too.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Top.setup", "Top.enterStart", "Top.enterFinished", "Top.show"}));
}

TEST_F(SceneControllerTest, LeaveFadeRunsByFrameDeltasThenEndsAtExactlyOne) {
    BootToTop();
    auto handle = HomeScene::Go(7);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Name, "Home");
    // The first value is taken before any frame runs, which is why six frames give seven values.
    std::vector<float> alphas{CoverColor().a};
    for (int i = 0; i < 6; ++i) {
        Frames(1, 0.1f);
        alphas.push_back(CoverColor().a);
        EXPECT_EQ(CoverColor().r, 1.0f);  // white
    }
    // The fade takes a first step of 0.02 inside Go, then each frame of 0.1 s adds 0.1 / 0.5 =
    // 0.2. The sum overshoots to 1.02, and the following frame sets exactly 1.
    const std::vector<float> expected{0.02f, 0.22f, 0.42f, 0.62f, 0.82f, 1.02f, 1.0f};
    ASSERT_EQ(alphas.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(alphas[i], expected[i], 1e-4) << "step " << i;
    }
    // Compared without tolerance: the end value is assigned, not reached by adding up.
    EXPECT_EQ(alphas.back(), 1.0f);
    EXPECT_EQ(journal.Count("Home.setup 7"), 0u);  // the scene activates only now
    Frames(1, 0.1f);
    EXPECT_EQ(journal.Count("Home.setup 7"), 1u);
    // 1 - 0.02: the enter fade also opens with a small step, not with the 0.2 of a full 0.1 s
    // frame.
    EXPECT_NEAR(CoverColor().a, 0.98f, 1e-4);  // the enter fade has begun
    RunUntilIdle();
    EXPECT_EQ(CoverColor().a, 0.0f);
    EXPECT_EQ(journal.Count("Home.setup 7"), 1u);
    EXPECT_FALSE(SceneLoaded("Top"));
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_FALSE(CoverShown());
    // Only the leave half is compared, so the filter below drops the lines Top wrote while it was
    // opening. Termination comes after the fade has finished.
    const std::vector<std::string> top{"Top.hide", "Top.leaveStart", "Top.leaveFinished", "Top.terminate"};
    std::vector<std::string> seen;
    for (const auto& l : journal.lines) {
        if (l.rfind("Top.", 0) == 0 && l != "Top.setup" && l.find("enter") == std::string::npos && l != "Top.show") {
            seen.push_back(l);
        }
    }
    EXPECT_EQ(seen, top);
}

TEST_F(SceneControllerTest, SecondGoOfAFrameStartsTheFrameAfterTheFirstChangeEnds) {
    BootToTop();
    HomeScene::Go(1);
    DeckScene::Go();
    // The first change was taken up at once and is no longer counted; only the second one waits.
    EXPECT_EQ(Controller().QueueCount(), 1u);
    EXPECT_EQ(Controller().TransitionScene()->Name, "Home");
    while (Controller().IsBusy()) {
        Frames(1);
        // This also holds after the frame in which the first change ends, so the queued one does
        // not start within that frame.
        EXPECT_EQ(Controller().QueueCount(), 1u);
    }
    EXPECT_EQ(Controller().CurrentScene()->Name, "Home");
    Frames(1);
    EXPECT_EQ(Controller().QueueCount(), 0u);
    ASSERT_TRUE(Controller().TransitionScene());
    EXPECT_EQ(Controller().TransitionScene()->Name, "Deck");
    RunUntilIdle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Deck");
}

TEST_F(SceneControllerTest, ChangeSceneSetsTheTimeScaleToOneAlsoWhenQueued) {
    BootToTop();
    HomeScene::Go(1);
    // Slowed down after the first Go, so only the queued request can have put the scale back. No
    // frame runs in between, which places the reset in the call itself and not in the later start
    // of the change.
    engine.SetTimeScale(0.25f);
    DeckScene::Go();
    EXPECT_EQ(Controller().QueueCount(), 1u);
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
}

TEST_F(SceneControllerTest, BattleComesWithBattleMainAndAssetsGoOnGroupChangesOnly) {
    std::vector<std::string> audio;
    auto& s = FrameServices::Current();
    // Set before the boot because opening Top already prepares the UI sounds, as the first
    // comparison shows.
    s.SetupUiBgm = [&] { audio.push_back("SetupUiBgm"); };
    s.SetupCommonUiSe = [&] { audio.push_back("SetupCommonUiSe"); };
    s.PlayBgm = [&](const std::string& n) { audio.push_back("Play " + n); };
    s.StopAllAudio = [&] { audio.push_back("StopAll"); };
    s.UnloadAudioClip = [&](const std::string& n) { audio.push_back("Unload " + n); };
    BootToTop();
    EXPECT_EQ(audio, (std::vector<std::string>{"SetupUiBgm", "SetupCommonUiSe"}));
    struct Step {
        std::function<void()> go;
        // The count includes the release made by the boot, so it starts from 1.
        int releases;  // total after the change
        bool battle;
        std::vector<std::string> audio;
    };
    // Top to Home changes the group from Top to Menu and releases, giving 2. Home to Deck stays
    // within Menu, so the count stays at 2. Entering the battle gives 3 and returning to Menu
    // gives 4. The sounds are compared in order: UI sounds are prepared before the screen's music,
    // and everything is stopped before the clips are unloaded.
    const std::vector<Step> steps{
        {[] { HomeScene::Go(0); }, 2, false, {"SetupUiBgm", "SetupCommonUiSe", "Play Bgm_Home"}},
        {[] { DeckScene::Go(); }, 2, false, {"SetupUiBgm", "SetupCommonUiSe", "Play Bgm_Home"}},
        {[] { BattleMainScene::Go(); }, 3, true, {"StopAll", "Unload UiBgm", "Unload UiSe"}},
        {[] { HomeScene::Go(0); }, 4, false, {"SetupUiBgm", "SetupCommonUiSe", "Play Bgm_Home"}},
    };
    for (const Step& step : steps) {
        // Drops the calls of the boot or the previous step, so each row lists only its own.
        audio.clear();
        step.go();
        RunUntilIdle();
        EXPECT_EQ(engine.UnloadUnusedAssetsCount(), step.releases) << Controller().CurrentScene()->Name;
        EXPECT_EQ(SceneLoaded("Battle"), step.battle) << Controller().CurrentScene()->Name;
        EXPECT_EQ(audio, step.audio) << Controller().CurrentScene()->Name;
    }
    // Battle has gone again along with BattleMain, leaving the root and the current screen.
    EXPECT_EQ(SceneController::GetSceneNames(), (std::vector<std::string>{"Root", "Home"}));
}

TEST_F(SceneControllerTest, BackKeyGoesToTheScreenUnlessLockedAndOnlyToastsInTheTutorial) {
    bool tutorialFinished = true;
    auto& s = FrameServices::Current();
    // Reads the local by reference, so each row can switch the answer without replacing the
    // service.
    s.IsTutorialFinished = [&] { return tutorialFinished; };
    s.ToastBackKeyText = [] { return std::string("Press again"); };
    BootToTop();
    HomeScene::Go(0);
    RunUntilIdle();
    auto* toasts = Controller().PopupMessageController.Get();
    ASSERT_NE(toasts, nullptr);
    struct Case {
        bool locked;
        bool tutorialFinished;
        std::size_t backs;   // Home.back written
        bool toast;
    };
    // The lock is decided first: with the tutorial unfinished, a locked screen gets neither the
    // key nor a toast. The row with the toast comes last, since its message could still be current
    // when a later row looks.
    const Case cases[] = {{false, true, 1, false}, {true, true, 0, false}, {true, false, 0, false}, {false, false, 0, true}};
    for (const Case& c : cases) {
        journal.lines.clear();
        tutorialFinished = c.tutorialFinished;
        // The lock is held from before the key is queued until the frames have run, so the key is
        // handled while locked.
        if (c.locked) {
            Mask().BlockInput("Busy");
        }
        engine.Extension<eng::EventSystem>().QueueBackKey();
        Frames(2);
        if (c.locked) {
            Mask().UnblockInput("Busy");
        }
        EXPECT_EQ(journal.Count("Home.back"), c.backs) << c.locked << c.tutorialFinished;
        auto* toast = toasts->CurrentPopupMessage();
        // Having no current toast is a normal result here, so the pointer is tested before its
        // text is read.
        EXPECT_EQ(toast != nullptr && toast->Message->GetText() == "Press again", c.toast) << c.locked << c.tutorialFinished;
    }
}

// The key ends in a message and not in a scene change, so Deck is still the current scene
// afterwards.
TEST_F(SceneControllerTest, DefaultBackKeyOfAScreenShowsTheToast) {
    FrameServices::Current().ToastBackKeyText = [] { return std::string("Back key"); };
    BootToTop();
    DeckScene::Go();
    RunUntilIdle();
    engine.Extension<eng::EventSystem>().QueueBackKey();
    Frames(1);
    auto* toast = Controller().PopupMessageController->CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->Message->GetText(), "Back key");
    EXPECT_EQ(Controller().CurrentScene()->Name, "Deck");
}

TEST_F(SceneControllerTest, AScreenLoadedBesideRootStartsDirectlyWithZeroArguments) {
    RegisterScenes();
    engine.Boot();
    // Requested before the first frame, so the controller finds a screen beside Root on its first
    // run and does not ask for Top.
    engine.LoadAdditiveAsync("Shop");
    Frames(1);
    EXPECT_FALSE(SceneLoaded("Top"));
    // No launcher supplied arguments, so the set-up receives a zero and an empty text.
    EXPECT_EQ(journal.Count("Shop.setup 0 []"), 1u);
    EXPECT_FALSE(Controller().IsBusy());
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_FALSE(CoverShown());
    ASSERT_TRUE(Controller().CurrentScene());
    EXPECT_EQ(Controller().CurrentScene()->Name, "Shop");
    EXPECT_EQ(ShopScene::Instance(), Controller().CurrentScene()->SceneObject());
}

TEST_F(SceneControllerTest, AFailingSetUpIsLoggedAndTheChangeStillEndsWithLockAndCoverReleased) {
    BootToTop();
    BrokenScene::Go();
    RunUntilIdle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Broken");
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_FALSE(CoverShown());
    // Checked in addition to the hidden cover: a key left behind would mean that some holder had
    // not let go of it.
    EXPECT_TRUE(Cover().Debug_ChangeSceneMaskKeys().empty());
    // Exactly one report is expected, and the assertion also guards the access to the first
    // element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no data"), std::string::npos);
    // Another full change proves that the failure left neither the controller busy nor the queue
    // stuck.
    DeckScene::Go();  // the frame goes on
    RunUntilIdle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Deck");
}

TEST_F(SceneControllerTest, AScreenlessSceneIsStartedByTheOrphanRuleAFrameAfterItArrives) {
    BootToTop();
    // The type name goes in, and the scene that loads is Bare, with the ending cut off.
    Controller().ChangeScene("BareScene", nullptr);
    // The frame limit turns a scene that never arrives into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 20 && !SceneLoaded("Bare"); ++i) {
        Frames(1);
    }
    ASSERT_TRUE(SceneLoaded("Bare"));
    // On arrival the scene still counts as loading, because it has no screen to start it. The next
    // frame starts it without one and brings the count to 0.
    EXPECT_EQ(Controller().LoadingCount(), 1u);
    Frames(1);
    EXPECT_EQ(Controller().LoadingCount(), 0u);
    RunUntilIdle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Bare");
    EXPECT_FALSE(Mask().Blocked());
}

// These are static lookups by name, so nothing is booted.
TEST_F(SceneControllerTest, SceneListsAndGroups) {
    EXPECT_TRUE(SceneController::IsRequireBattle("BattleMain"));
    EXPECT_FALSE(SceneController::IsRequireBattle("Battle"));
    EXPECT_EQ(SceneController::GetDependSceneList("BattleMain", false), (std::vector<std::string>{"Root", "Battle"}));
    EXPECT_EQ(SceneController::GetDependSceneList("Home", false), (std::vector<std::string>{"Root"}));
    // The scenes a change has to drop: Home does not need Battle, while BattleMain keeps it and
    // gets an empty list.
    EXPECT_EQ(SceneController::GetUndependSceneList("Home", false), (std::vector<std::string>{"Battle"}));
    EXPECT_TRUE(SceneController::GetUndependSceneList("BattleMain", false).empty());
    // Any name without a group of its own falls into Menu. That includes the empty name and Battle
    // itself; only BattleMain maps to the Battle group.
    const std::pair<const char*, const char*> groups[] = {
        {"Root", "Top"}, {"Top", "Top"}, {"BattleMain", "Battle"}, {"Battle", "Menu"}, {"Home", "Menu"}, {"", "Menu"}};
    for (const auto& [name, group] : groups) {
        EXPECT_EQ(SceneController::GetSceneGroup(name), group) << name;
    }
    for (const char* name : {"Home", "Deck", "Shop", "Guild", "BattleRecord", "TemplateScene"}) {
        EXPECT_TRUE(SceneController::IsRequireHeader(name)) << name;
        EXPECT_TRUE(SceneController::IsRequireFooter(name)) << name;
    }
    // Names are looked up as given, without cutting the ending: TemplateScene has a header and
    // Template has none.
    for (const char* name : {"Template", "Top", "BattleMain", "Dummy"}) {
        EXPECT_FALSE(SceneController::IsRequireHeader(name)) << name;
    }
}

TEST_F(SceneControllerTest, MainSceneNameIsTheOneBesideRootAndBattle) {
    BootToTop();
    EXPECT_EQ(SceneController::GetMainSceneName(), std::optional<std::string>("Top"));
    // Loaded past the controller, this puts a second scene beside Root. With two candidates there
    // is no single main scene, so the answer is empty.
    engine.LoadAdditiveAsync("Bare");
    Frames(1);
    EXPECT_EQ(SceneController::GetMainSceneName(), std::nullopt);
}

}  // namespace
}  // namespace FrameTesting

namespace FrameTesting {
namespace {

TEST_F(SceneControllerTest, RootConfigurationReachesTheController) {
    Modules::RootSceneConfig config;
    config.SceneEffectDuration = 0.25f;
    // The default curve has two keys, so a count of 3 in the controller shows that the altered
    // curve arrived and not a fresh default.
    config.DialogShowAnimationScaleAnimation.keys.push_back({2, 3, 0, 0});
    BootToTop(config);
    EXPECT_EQ(Controller().SceneEffectDuration, 0.25f);
    EXPECT_EQ(Controller().DialogShowAnimationScaleAnimation.keys.size(), 3u);
    const Modules::AnimationCurve c = Modules::AnimationCurve::ZeroToOne();
    // Times before the first key or after the last one give the value of that end key.
    EXPECT_EQ(c.Evaluate(-1), 0.0f);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-6);
    // With flat tangents the curve is 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625, where a
    // straight line would give 0.25. At 0.5 both agree, so only this point tells them apart.
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-6);  // flat tangents ease in and out
    EXPECT_EQ(c.Evaluate(2), 1.0f);
}

}  // namespace
}  // namespace FrameTesting
