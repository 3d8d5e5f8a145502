/*
 * Drives popups through the frame controller from request to unload and checks the journal's
 * order, display modes, camera depths, the busy flag and the input mask. A requested popup raises
 * the busy flag, loads its scene, waits for a picture of what lies behind it, animates and is then
 * shown; closing plays an animation if it was on top, and then unloads. Requests made while the
 * flag is up wait in a queue, whereas template dialogs open at once and do not hold the flag. Most
 * tests note the journal's size before acting and compare the lines added since. Tests with a
 * table of cases reuse one booted engine, so each round ends by closing its popups.
 */
#include "PopupFixture.h"
#include "frame/GenericWidgets.h"
#include "platform/engine/ui/Widgets.h"

namespace FrameTesting {
namespace {

// The suffix is cut at the end of the name and nowhere else: "Scene" alone becomes empty, while
// "SceneDialog" keeps its beginning.
TEST_F(PopupTest, TypeNamesLoseAFinalSceneOnly) {
    EXPECT_EQ(PopupBase::TypeNameToPopupName("MenuDialogScene"), "MenuDialog");
    EXPECT_EQ(PopupBase::TypeNameToPopupName("ErrorDialog"), "ErrorDialog");
    EXPECT_EQ(PopupBase::TypeNameToPopupName("Scene"), "");
    EXPECT_EQ(PopupBase::TypeNameToPopupName("SceneDialog"), "SceneDialog");
}

TEST_F(PopupTest, OpeningFromAScreenHidesItThenAnimatesForTheDialogDuration) {
    BootWithPopups();
    const std::size_t from = journal.lines.size();
    auto handle = MenuDialogScene::Popup();
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Name, "MenuDialog");
    // Flag and mask are up as soon as the request returns, before any frame has run.
    EXPECT_TRUE(Controller().IsBusy());
    EXPECT_TRUE(Mask().Blocked());
    Frames(1, 0.05f);  // the scene arrives and the popup starts
    ASSERT_TRUE(MenuDialogScene::Instance());
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    EXPECT_EQ(handle->PopupObject(), &popup);
    EXPECT_EQ(Since(from), (std::vector<std::string>{"Top.hide", "Menu.setup", "Menu.openStart"}));
    // The popup has been set up and has started, but stays hidden until the picture for its
    // background is there; the screen is still on display for that.
    EXPECT_EQ(popup.Mode(), SceneMode::Hide);
    EXPECT_EQ(Screen().Mode(), SceneMode::Prev);
    // Scale by frame: the capture answers, one more frame, then the opening's four frames of
    // 0.05 s over the 0.2 s duration.
    std::vector<float> scales;
    int frames = 0;
    // The limit of 20 frames turns an opening that never ends into a failed assertion instead of
    // an endless loop.
    while (journal.Count("Menu.openFinished") == 0 && frames < 20) {
        Frames(1, 0.05f);
        ++frames;
        scales.push_back(Scale(popup));
        if (journal.Count("Menu.openFinished") == 0) {
            EXPECT_TRUE(Controller().IsBusy());
            EXPECT_TRUE(Mask().Blocked());
        }
    }
    ASSERT_EQ(journal.Count("Menu.openFinished"), 1u);
    // The scale follows the curve (here 0 to 1 straight) by the summed frame deltas.
    std::vector<float> rising(scales.end() - 5, scales.end());
    const auto& curve = Controller().DialogShowAnimationScaleAnimation;
    // The last five recorded scales belong to 0, 0.05, 0.10, 0.15 and 0.20 s. Divided by the 0.2 s
    // duration, that reads the curve at 0, 0.25, 0.5, 0.75 and 1.
    const std::vector<float> expected{curve.Evaluate(0), curve.Evaluate(0.25f), curve.Evaluate(0.5f),
                                      curve.Evaluate(0.75f), 1};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(rising[i], expected[i], 1e-4) << "step " << i;
    }
    EXPECT_EQ(Since(from), (std::vector<std::string>{"Top.hide", "Menu.setup", "Menu.openStart", "Menu.openFinished",
                                                     "Menu.show"}));
    EXPECT_FALSE(Controller().IsBusy());
    EXPECT_FALSE(Mask().Blocked());
    EXPECT_EQ(popup.Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_EQ(Screen().Mode(), SceneMode::Hide);
    EXPECT_EQ(popup.CapturedTexture->Alpha(), 1.0f);
    // Own depths 2, 5 and 8 plus 50 for a popup in front.
    EXPECT_EQ(Depths(popup), (std::vector<float>{52, 55, 58}));
    // With the screen hidden nothing is drawn beneath, so the root camera clears to a colour.
    // While something still shows below, it clears depth only.
    EXPECT_EQ(popup.RootCamera->ClearFlags(), eng::CameraClearFlags::SolidColor);
    EXPECT_EQ(Controller().CurrentPopupObject(), &popup);
    EXPECT_TRUE(errors.empty());
}

// Settling after each launch keeps the next request out of the queue. None of the three is closed,
// so they are all on the stack at the end.
TEST_F(PopupTest, LaunchersHandTheirArgumentsToTheSetUp) {
    BootWithPopups();
    CardLevelUpDialogScene::Popup(1204);
    Settle();
    BattleRecordShareDialogScene::Popup(9, true);
    Settle();
    GuildResultDetailsDialogScene::Popup(3, false, "abc");
    Settle();
    EXPECT_EQ(journal.Count("LevelUp.setup 1204"), 1u);
    EXPECT_EQ(journal.Count("Share.setup 9 win"), 1u);
    EXPECT_EQ(journal.Count("Guild.setup 3 false abc"), 1u);
    EXPECT_EQ(Controller().PopupStack().size(), 3u);
}

TEST_F(PopupTest, ASecondPopupHidesTheFirstAndClosingItReshowsTheFirstWithoutAnimation) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    MenuDialogScene& first = *MenuDialogScene::Instance();
    // Kept to show later that covering and reshowing this popup leaves its scale alone.
    const float firstScale = Scale(first);
    std::size_t from = journal.lines.size();
    CardLevelUpDialogScene::Popup(5);
    Frames(1, 0.05f);
    CardLevelUpDialogScene& second = *CardLevelUpDialogScene::Instance();
    EXPECT_EQ(Since(from), (std::vector<std::string>{"Menu.hide", "LevelUp.setup 5", "LevelUp.openStart"}));
    EXPECT_EQ(first.Mode(), SceneMode::Prev);
    // Behind another popup the offset is 20 instead of 50.
    EXPECT_EQ(Depths(first), (std::vector<float>{22, 25, 28}));
    EXPECT_EQ(Screen().Mode(), SceneMode::Hide);
    Settle();
    EXPECT_EQ(first.Mode(), SceneMode::Hide);
    EXPECT_EQ(second.Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_EQ(Depths(second), (std::vector<float>{52, 55, 58}));

    from = journal.lines.size();
    // The closing popup leaves the stack at once: the first is already current and visible behind
    // it while the closing animation still runs.
    second.ClosePopup();
    EXPECT_TRUE(Controller().IsBusy());
    EXPECT_EQ(first.Mode(), SceneMode::Prev);
    EXPECT_EQ(second.Mode(), SceneMode::Front);
    EXPECT_EQ(Controller().CurrentPopupObject(), &first);
    Settle();
    Frames(1);  // the unload lands
    EXPECT_EQ(Since(from), (std::vector<std::string>{"LevelUp.closeStart", "LevelUp.closeFinished", "LevelUp.hide",
                                                     "Menu.show", "LevelUp.terminate"}));
    EXPECT_FALSE(SceneLoaded("CardLevelUpDialog"));
    EXPECT_EQ(first.Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_EQ(Depths(first), (std::vector<float>{52, 55, 58}));
    // Still the one from its first opening: coming back into view writes "Menu.show" but plays no
    // animation.
    EXPECT_EQ(journal.Count("Menu.openStart"), 1u);
    EXPECT_EQ(Scale(first), firstScale);
    EXPECT_FALSE(Mask().Blocked());
}

TEST_F(PopupTest, ClosingTheTopPopupShowsTheScreenAgain) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    popup.ClosePopup();
    EXPECT_EQ(Screen().Mode(), SceneMode::Prev);
    std::vector<float> scales;
    // The scale is read before each step, so the first entry is the state right after ClosePopup
    // returned.
    while (Controller().IsBusy() && scales.size() < 20) {
        scales.push_back(Scale(popup));
        Frames(1, 0.05f);
    }
    // The first step runs at once; then one step per frame of 0.05 s over 0.2 s.
    const auto& curve = Controller().DialogHideAnimationScaleAnimation;
    // The hide curve is read backwards, from 1 towards 0, in steps of 0.05 / 0.2 = 0.25. After the
    // fourth frame the controller is idle, so no fifth value is recorded.
    EXPECT_EQ(scales, (std::vector<float>{1, curve.Evaluate(0.75f), curve.Evaluate(0.5f), curve.Evaluate(0.25f)}));
    EXPECT_FALSE(SceneLoaded("MenuDialog"));
    // Once at the boot and once now.
    EXPECT_EQ(journal.Count("Top.show"), 2u);
    EXPECT_EQ(Screen().Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_FALSE(Mask().Blocked());
}

TEST_F(PopupTest, ClosingAMiddlePopupLeavesTheTopUntouched) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    CardLevelUpDialogScene::Popup(1);
    Settle();
    BattleRecordShareDialogScene::Popup(2, false);
    Settle();
    auto& top = *BattleRecordShareDialogScene::Instance();
    const std::size_t from = journal.lines.size();
    // The age is noted because it changes when a display mode is assigned. An equal value
    // afterwards shows that closing the middle popup touched neither the screen nor the other
    // popups.
    const int age = Controller().SceneAge();
    CardLevelUpDialogScene::Instance()->ClosePopup();
    EXPECT_FALSE(Controller().IsBusy());
    EXPECT_EQ(Controller().SceneAge(), age);  // no display mode was assigned
    Frames(1);
    // There is no "closeStart": a popup that is covered has nothing to animate and goes straight
    // to its end.
    EXPECT_EQ(Since(from),
              (std::vector<std::string>{"LevelUp.closeFinished", "LevelUp.hide", "LevelUp.terminate"}));
    EXPECT_FALSE(SceneLoaded("CardLevelUpDialog"));
    ASSERT_EQ(Controller().PopupStack().size(), 2u);
    EXPECT_EQ(Controller().PopupStack()[0]->Name, "MenuDialog");
    EXPECT_EQ(Controller().CurrentPopupObject(), &top);
    EXPECT_EQ(top.Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_EQ(Scale(top), 1.0f);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(PopupTest, CloseAllWithThreeUnloadsAllAtOnceAndShowsTheScreen) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    CardLevelUpDialogScene::Popup(1);
    Settle();
    BattleRecordShareDialogScene::Popup(2, false);
    Settle();
    const std::size_t from = journal.lines.size();
    // Takes effect within the call: the stack is empty and the screen is in front before another
    // frame runs. The scenes themselves are gone a frame later.
    Controller().CloseAllPopups();
    EXPECT_TRUE(Controller().PopupStack().empty());
    EXPECT_EQ(Controller().CurrentPopupObject(), nullptr);
    EXPECT_EQ(Screen().Mode(), SceneMode::FrontWithNoPrev);
    Frames(1);
    for (const char* name : {"MenuDialog", "CardLevelUpDialog", "BattleRecordShareDialog"}) {
        EXPECT_FALSE(SceneLoaded(name)) << name;
    }
    const std::vector<std::string> events = Since(from);
    // One hide from the popup that was showing, one show from the screen and three terminates. The
    // two covered popups were hidden already and write no second hide.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "Share.hide");
    EXPECT_EQ(events[1], "Top.show");
    // The order in which the scenes unload is left open, so these lines are counted and not
    // compared by position.
    for (const char* line : {"Menu.terminate", "LevelUp.terminate", "Share.terminate"}) {
        EXPECT_EQ(journal.Count(line), 1u) << line;
    }
    EXPECT_EQ(journal.Count("Menu.closeFinished"), 0u);
}

// CloseAllPopups while an opening or a closing runs: the animation stops and gives back its
// lock and the busy flag; a closing popup, already off the stack, is unloaded too.
TEST_F(PopupTest, CloseAllDuringAnAnimationStopsItAndReleasesWhatItHeld) {
    struct Case {
        const char* name;
        bool closing;
    };
    for (const Case c : {Case{"opening", false}, Case{"closing", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one journal, and the counts below are meant for the current case alone.
        journal.lines.clear();
        // The engine is booted in the first case and kept for the second.
        if (!SceneLoaded("Root")) {
            BootWithPopups();
        }
        MenuDialogScene::Popup();
        Frames(3, 0.05f);  // started, captured, animating
        if (c.closing) {
            Settle();
            MenuDialogScene::Instance()->ClosePopup();
            // Two frames of 0.05 s are half of the 0.2 s closing, so it is still running when
            // everything is closed.
            Frames(2, 0.05f);
        }
        ASSERT_TRUE(Controller().IsBusy());
        ASSERT_TRUE(Mask().Blocked());
        Controller().CloseAllPopups();
        EXPECT_FALSE(Controller().IsBusy());
        EXPECT_FALSE(Mask().Blocked());
        EXPECT_EQ(engine.RunningRoutineCount(), 0u);
        Frames(3, 0.05f);
        EXPECT_FALSE(SceneLoaded("MenuDialog"));
        // The stopped opening never reports its end; in the closing case the opening had finished
        // before.
        EXPECT_EQ(journal.Count("Menu.openFinished"), c.closing ? 1u : 0u);
        EXPECT_EQ(journal.Count("Menu.closeFinished"), 0u);
        EXPECT_EQ(journal.Count("Menu.terminate"), 1u);
        EXPECT_EQ(Screen().Mode(), SceneMode::FrontWithNoPrev);
        // A later popup opens normally.
        CardLevelUpDialogScene::Popup(1);
        Settle();
        EXPECT_EQ(journal.Count("LevelUp.show"), 1u);
        Controller().CloseAllPopups();
        Frames(1);
    }
}

TEST_F(PopupTest, CameraDepthsFollowTheModeAndTheErrorLayer) {
    struct Case {
        const char* name;
        bool error;
        std::vector<float> front;
    };
    for (const Case& c : {Case{"normal", false, {52, 55, 58}}, Case{"error", true, {92, 95, 98}}}) {
        SCOPED_TRACE(c.name);
        if (!SceneLoaded("Root")) {
            BootWithPopups();
        }
        PopupBase* popup = nullptr;
        if (c.error) {
            ErrorDialog::Popup();
            Settle();
            popup = ErrorDialog::Instance();
        } else {
            MenuDialogScene::Popup();
            Settle();
            popup = MenuDialogScene::Instance();
        }
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Depths(*popup), c.front);
        CardLevelUpDialogScene::Popup(1);
        // One frame brings the second popup in and moves the first behind it.
        Frames(1, 0.05f);
        EXPECT_EQ(popup->Mode(), SceneMode::Prev);
        // Behind another popup the error layer makes no difference: both cases get the same offset
        // of 20.
        EXPECT_EQ(Depths(*popup), (std::vector<float>{22, 25, 28}));
        EXPECT_EQ(popup->RootCamera->ClearFlags(), eng::CameraClearFlags::SolidColor);
        auto* over = CardLevelUpDialogScene::Instance();
        Frames(2, 0.05f);  // in front while the opening runs: depth only
        EXPECT_EQ(over->Mode(), SceneMode::Front);
        // Clearing depth alone keeps what the cameras below have drawn, which is needed while the
        // popup behind is still visible.
        EXPECT_EQ(over->RootCamera->ClearFlags(), eng::CameraClearFlags::Depth);
        Settle();
        Controller().CloseAllPopups();
        Frames(1);
    }
}

TEST_F(PopupTest, TheFirstPopupBeforeAnyScreenGetsAPlainGreyBackground) {
    RegisterPopups();
    engine.Boot();
    // Loads the scene directly, without a request, so the popup starts with no screen in place and
    // nothing to take a picture of.
    engine.LoadAdditiveAsync("MenuDialog");
    Frames(8);  // a popup started without a request holds no busy flag to wait on
    EXPECT_FALSE(Controller().CurrentScene());
    MenuDialogScene* popup = MenuDialogScene::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(journal.Count("Menu.show"), 1u);
    const auto& picture = popup->CapturedTexture->Texture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Width(), 1);
    ASSERT_EQ(picture->Height(), 1);
    const Platform::Engine::Color grey = picture->GetPixel(0, 0).ToColor();
    // Eight bits cannot hold 0.5 exactly: 127/255 is about 0.498 and 128/255 about 0.502. The
    // tolerance of 0.003 accepts both.
    EXPECT_NEAR(grey.r, 0.5f, 0.003f);
    EXPECT_NEAR(grey.g, 0.5f, 0.003f);
    EXPECT_NEAR(grey.b, 0.5f, 0.003f);
    EXPECT_EQ(grey.a, 1.0f);
    // The background is known by its base type here; the cast reaches the pixel format of the
    // concrete texture.
    auto* texture = dynamic_cast<eng::Texture2D*>(picture.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format, eng::TextureFormat::RGBA32);
}

TEST_F(PopupTest, OverAScreenThePopupShowsTheCapturedPictureAndReleasesItWhenGone) {
    OpenMenuHoldingItsCapture();
    // 0.25 s is longer than the 0.2 s an opening lasts, so this shows that the animation does not
    // begin before the picture has come.
    Frames(5, 0.05f);
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    EXPECT_EQ(popup.Mode(), SceneMode::Hide);  // still waiting for the picture
    EXPECT_EQ(journal.Count("Menu.openFinished"), 0u);
    auto picture = std::make_shared<eng::RenderTexture>(100, 178);
    // Calling an empty std::function throws, so a request that never came is reported here
    // instead.
    ASSERT_TRUE(heldCapture);
    heldCapture(picture);
    Settle();
    // Compares pointers: the popup shows the very picture it was given, not a copy.
    EXPECT_EQ(popup.CapturedTexture->Texture(), picture);
    EXPECT_EQ(journal.Count("Menu.show"), 1u);
    popup.ClosePopup();
    Settle();
    // One more frame for the unload. The test still holds the texture, so its width can be read
    // after the popup has released it.
    Frames(1);
    EXPECT_EQ(picture->Width(), 0);  // released with the popup
}

// The capture service may keep its callback past the opening (it answers once, whenever it can):
// the callback's share of what it answered must stay valid until the service lets it go.
TEST_F(PopupTest, ACaptureCallbackHeldPastTheOpeningKeepsItsShareOfThePicture) {
    OpenMenuHoldingItsCapture();
    Frames(2, 0.05f);
    auto picture = std::make_shared<eng::RenderTexture>(4, 4);
    ASSERT_TRUE(heldCapture);
    // Passed by value, so the test keeps its own share next to the one the popup takes.
    heldCapture(picture);
    Settle();
    ASSERT_EQ(journal.Count("Menu.show"), 1u);
    EXPECT_EQ(MenuDialogScene::Instance()->CapturedTexture->Texture(), picture);
    const long shares = picture.use_count();  // ours, the popup's, the callback's
    EXPECT_EQ(shares, 3);
    // Destroying the stored callback gives up its share, so the count goes from 3 to 2 while the
    // popup goes on showing the picture.
    heldCapture = nullptr;
    EXPECT_EQ(picture.use_count(), shares - 1);
}

TEST_F(PopupTest, ARequestWhileAnotherOpensWaitsForItsEnd) {
    BootWithPopups();
    MenuDialogScene::Popup();
    // Asked for while the first popup holds the busy flag, so it is queued with its argument and
    // not started.
    CardLevelUpDialogScene::Popup(4);
    EXPECT_EQ(Controller().QueueCount(), 1u);
    Frames(1, 0.05f);
    EXPECT_EQ(journal.Count("LevelUp.setup 4"), 0u);
    Settle();
    // Settle can return at the idle moment between the two openings. These frames let the queued
    // request start, and the second Settle sees it through.
    Frames(3, 0.05f);
    Settle();
    const auto menuShow = std::find(journal.lines.begin(), journal.lines.end(), "Menu.show");
    const auto levelStart = std::find(journal.lines.begin(), journal.lines.end(), "LevelUp.openStart");
    ASSERT_NE(levelStart, journal.lines.end());
    // The iterators point into one vector, so the smaller one is the earlier line. A missing
    // "Menu.show" would give end() and fail here as well.
    EXPECT_LT(menuShow, levelStart);
    EXPECT_EQ(Controller().PopupStack().size(), 2u);
}

TEST_F(PopupTest, AFailingSetUpIsLoggedAndThePopupStillOpens) {
    BootWithPopups();
    BrokenDialogScene::Popup();
    Settle();
    ASSERT_EQ(errors.size(), 1u);
    // The log entry must name the popup and carry the exception's text, so that a failure can be
    // traced to its dialog.
    EXPECT_NE(errors[0].find("BrokenDialog"), std::string::npos);
    EXPECT_NE(errors[0].find("no rows"), std::string::npos);
    // The exception stops the set-up alone: the opening runs to its end and the mask is lifted.
    EXPECT_EQ(journal.Count("Broken.show"), 1u);
    EXPECT_FALSE(Mask().Blocked());
}

TEST_F(PopupTest, TheTemplateDialogOpensAtOnceEvenWhileAnotherOpens) {
    BootWithPopups();
    // Called inside PopupDialog: it builds the object from nothing and hands it to the handle, so
    // PopupObject is set as soon as the call returns and no scene is loaded.
    auto make = [&](PopupHandler& handle) {
        eng::GameObject& object = engine.CreateGameObject("CommonDialog");
        object.SetLayer(engine.NameToLayer("Active0"));
        auto& dialog = object.AddComponent<TemplateDialog>(&journal);
        dialog.IsErrorLayer = true;
        Dress(engine, object, dialog);
        handle.SetPopupObject(&dialog);
    };
    auto first = Controller().PopupDialog("CommonDialogArg", make);
    EXPECT_FALSE(Controller().IsBusy());  // the template path holds no busy flag
    ASSERT_NE(first->PopupObject(), nullptr);
    EXPECT_EQ(first->Name, "CommonDialogArg");
    Frames(1, 0.05f);
    // The first dialog is still opening, yet this one is neither queued nor refused and becomes
    // current straight away.
    auto second = Controller().PopupDialog("CommonDialogArg", make);
    EXPECT_EQ(Controller().QueueCount(), 0u);
    EXPECT_EQ(Controller().PopupStack().size(), 2u);
    EXPECT_EQ(Controller().CurrentPopupObject(), second->PopupObject());
    Settle();
    // The template path holds no busy flag: these frames cover both captures and openings.
    Frames(8, 0.05f);
    EXPECT_EQ(journal.Count("Template.show"), 2u);
    EXPECT_EQ(Depths(*second->PopupObject()), (std::vector<float>{92, 95, 98}));
    EXPECT_FALSE(Mask().Blocked());
    second->PopupObject()->ClosePopup();
    Settle();
    // The object's destruction lands in this frame; after it the handle no longer reports a popup.
    Frames(1);
    EXPECT_EQ(second->PopupObject(), nullptr);  // destroyed, not unloaded
    EXPECT_EQ(Controller().CurrentPopupObject(), first->PopupObject());
    EXPECT_EQ(journal.Count("Template.terminate"), 1u);
}

// The template dialog's opening holds no busy flag, so a screen change may start under it; when
// the opening then ends, by itself or stopped by CloseAllPopups, the change still holds the flag
// and a request queued behind the change waits for its end.
TEST_F(PopupTest, ATemplateOpeningEndingMidChangeLeavesTheChangeBusy) {
    struct Case {
        const char* name;
        bool closeAll;
    };
    for (const Case c : {Case{"opening ends", false}, Case{"CloseAllPopups", true}}) {
        SCOPED_TRACE(c.name);
        if (!SceneLoaded("Root")) {
            BootWithPopups();
        }
        // Cleared before the dialog is made, since the loop below counts "Template.openFinished"
        // from zero in both cases.
        journal.lines.clear();
        auto dialog = Controller().PopupDialog("CommonDialogArg", [&](PopupHandler& handle) {
            eng::GameObject& object = engine.CreateGameObject("CommonDialog");
            object.SetLayer(engine.NameToLayer("Active0"));
            auto& made = object.AddComponent<TemplateDialog>(&journal);
            Dress(engine, object, made);
            handle.SetPopupObject(&made);
        });
        ASSERT_FALSE(Controller().IsBusy());
        ASSERT_TRUE(Controller().PopupAnimating());
        // Starts because the dialog's opening holds no flag. From here the flag belongs to this
        // change, and the next request has to queue behind it.
        DeckScene::Go();
        ASSERT_TRUE(Controller().IsBusy());
        GuildScene::Go(1, true, "queued");
        ASSERT_EQ(Controller().QueueCount(), 1u);
        if (c.closeAll) {
            // Two frames in, the opening is still under way, so CloseAllPopups has an animation to
            // stop.
            Frames(2, 0.05f);
            Controller().CloseAllPopups();
        } else {
            // Steps frame by frame to stop right where the opening ends, while the change to Deck
            // is still going on.
            for (int n = 0; n < 20 && journal.Count("Template.openFinished") == 0; ++n) {
                Frames(1, 0.05f);
            }
            ASSERT_EQ(journal.Count("Template.openFinished"), 1u);
        }
        EXPECT_FALSE(Controller().PopupAnimating());
        ASSERT_TRUE(Controller().TransitionScene());
        EXPECT_EQ(Controller().TransitionScene()->Name, "Deck");
        EXPECT_TRUE(Controller().IsBusy());
        // Had the ending popup lowered the flag, the queued change would have had this frame to
        // start in.
        Frames(1, 0.05f);
        EXPECT_EQ(Controller().QueueCount(), 1u);
        EXPECT_EQ(Controller().TransitionScene()->Name, "Deck");
        Settle();
        EXPECT_EQ(Controller().CurrentScene()->Name, "Guild");
        const auto deckShown = std::find(journal.lines.begin(), journal.lines.end(), "Deck.enterFinished");
        const auto guildSetUp = std::find(journal.lines.begin(), journal.lines.end(), "Guild.setup 1 true queued");
        ASSERT_NE(guildSetUp, journal.lines.end());
        // Deck must have finished entering before Guild is set up, which proves that the queue
        // waited for the whole change.
        EXPECT_LT(deckShown, guildSetUp);
        Controller().CloseAllPopups();
        Frames(1);
    }
}

// A popup whose scene loads by itself during a screen change opens under the change's busy flag
// and holds it: the change ending first leaves the flag up until the opening ends.
TEST_F(PopupTest, AChangeEndingWhileAPopupOpensLeavesThePopupBusy) {
    BootWithPopups();
    Controller().DialogAnimationDuration = 2;  // outlasts the change's enter half
    DeckScene::Go();
    // Brings the change to its entering half, so that the popup loaded next opens while the change
    // still holds the flag.
    for (int n = 0; n < 40 && journal.Count("Deck.enterStart") == 0; ++n) {
        Frames(1, 0.05f);
    }
    ASSERT_EQ(journal.Count("Deck.enterStart"), 1u);
    // Loaded directly: a request through the launcher would be queued during the change.
    engine.LoadAdditiveAsync("MenuDialog");
    Frames(1, 0.05f);
    ASSERT_EQ(journal.Count("Menu.openStart"), 1u);
    GuildScene::Go(2, false, "queued");
    for (int n = 0; n < 40 && journal.Count("Deck.enterFinished") == 0; ++n) {
        Frames(1, 0.05f);
    }
    ASSERT_EQ(journal.Count("Deck.enterFinished"), 1u);
    // The opening lasts 2 s, or 40 frames of 0.05 s, so it must still be running here. Otherwise
    // the next check would prove nothing about who holds the flag.
    ASSERT_EQ(journal.Count("Menu.openFinished"), 0u);
    EXPECT_TRUE(Controller().IsBusy());
    Frames(1, 0.05f);
    // After a further frame the request is still queued, so the end of the change did not let it
    // through.
    EXPECT_EQ(Controller().QueueCount(), 1u);
    Settle();
    EXPECT_EQ(journal.Count("Menu.openFinished"), 1u);
    EXPECT_FALSE(Controller().PopupAnimating());
    // The first Settle covers the popup's opening; this one lets the queued change to Guild run to
    // its end.
    Settle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Guild");
}

TEST_F(PopupTest, BackKeyPressesTheCloseButtonElseShowsTheToast) {
    struct Case {
        const char* name;
        bool hasButton;
        int pressed;
        int toasts;
    };
    for (const Case c : {Case{"button", true, 1, 0}, Case{"no button", false, 0, 1}}) {
        SCOPED_TRACE(c.name);
        // The previous round's service refers to counters that have gone out of scope, so it is
        // removed before anything else runs.
        FrameServices::Reset();
        int pressed = 0;
        int toasts = 0;
        // The frame asks for this text when it shows the toast, so counting the calls counts the
        // toasts.
        FrameServices::Current().ToastBackKeyText = [&] {
            ++toasts;
            return std::string("Back key");
        };
        if (!SceneLoaded("Root")) {
            BootWithPopups();
        }
        MenuDialogScene::Popup();
        Settle();
        // Declared outside the branch so that the connection is still held when the key is
        // handled.
        Modules::Common::Connection closeClick;
        if (c.hasButton) {
            // An inactive invoker comes first and is passed over.
            auto& popup = Controller().CurrentPopupObject()->GetGameObject();
            auto& hidden = engine.CreateGameObject("HiddenClose", &popup.GetTransform());
            hidden.AddComponent<eng::Button>();
            hidden.AddComponent<Modules::Common::CloseButtonKeyInvoker>();
            hidden.SetActive(false);
            auto& close = engine.CreateGameObject("Close", &popup.GetTransform());
            auto& button = close.AddComponent<eng::Button>();
            close.AddComponent<Modules::Common::CloseButtonKeyInvoker>();
            closeClick = button.OnClick().Connect([&] { ++pressed; });
        }
        // The key is only queued here; the next frame delivers it.
        engine.Extension<eng::EventSystem>().QueueBackKey();
        Frames(1);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(toasts, c.toasts);
        // With a popup open the screen beneath does not receive the key, whether or not a close
        // button was found.
        EXPECT_EQ(journal.Count("Top.back"), 0u);
        Controller().CloseAllPopups();
        Frames(1);
    }
}

TEST_F(PopupTest, ATapOnTheDimmedBackgroundReachesItsPopup) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    auto* popup = Controller().CurrentPopupObject();
    ASSERT_NE(popup, nullptr);
    auto& background = engine.CreateGameObject("Background", &popup->GetGameObject().GetTransform());
    auto& blocker = background.AddComponent<Modules::Common::DialogBackgroundBlocker>();
    // With no popup linked a click must do nothing, and in particular must not fail on the null
    // pointer.
    blocker.OnClicked();  // not linked yet: nothing
    EXPECT_EQ(journal.Count("Menu.background"), 0u);
    blocker._PopupObject = popup;
    EXPECT_EQ(blocker.PopupObjectForDebug(), popup);
    blocker.OnClicked();
    // The count is 1, so the earlier click was not kept and delivered late.
    EXPECT_EQ(journal.Count("Menu.background"), 1u);
}

TEST_F(PopupTest, HeaderFollowsTheTopPopupsFlagsWithoutInput) {
    std::vector<std::string> calls;
    // The four services below write to one list, so the order of the calls is checked as well as
    // their values.
    auto& s = FrameServices::Current();
    s.HeaderLeft = [&](bool show) { calls.push_back(std::string("left ") + (show ? "show" : "hide")); };
    s.HeaderRight = [&](bool show) { calls.push_back(std::string("right ") + (show ? "show" : "hide")); };
    s.Footer = [&](bool show) { calls.push_back(std::string("footer ") + (show ? "show" : "hide")); };
    s.HeaderRightInputEnabled = [&](bool on) { calls.push_back(std::string("input ") + (on ? "on" : "off")); };
    RegisterPopups();
    // Uses the menu popup under another scene name. The popup is requested by that name and not
    // through its launcher, so its TypeName plays no part.
    engine.RegisterScene("GoldDialog", [this](eng::Engine& e, eng::Scene&) {
        eng::GameObject& root = e.CreateGameObject("GoldRoot");
        auto& popup = root.AddComponent<MenuDialogScene>(&journal);
        popup.ShowGolds = true;
        Dress(e, root, popup);
    });
    engine.Boot();
    Frames(2);
    // Drops what the boot and the first screen caused.
    calls.clear();
    Controller().PopupDialog("GoldDialog", nullptr);
    Frames(1);
    // Input goes off before the bars change. ShowGolds brings the right part of the header into
    // view, while the left part and the footer, for which no flag was set, are hidden.
    EXPECT_EQ(calls, (std::vector<std::string>{"input off", "left hide", "right show", "footer hide"}));
}

}  // namespace
}  // namespace FrameTesting
