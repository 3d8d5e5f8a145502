// Leaving and retiring as a person does it: every press is a tap through the engine's pointer
// delivery at the control's centre on the screen, so a control that is not laid out, has nothing
// to hit, or sits under another canvas fails here as it would for a finger.

#include "BattleFinishFixture.h"
#include "ScreenCorners.h"
#include "TappableDialogTemplate.h"

#include "battle_view/finish/BattleReplayController.h"
#include "battle_view/finish/BattleResultHUD.h"
#include "battle_view/hud/HandsPanel.h"
#include "frame/CapturedTexture.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Widgets.h"

#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

using BattleType = core::BattleCoreConstants::BattleType;
using Modules::CommonDialogTemplate;
using Modules::RecordType;

// Climbs from the object to the root, putting each name in front of what is already there, so a
// button under BattleResult under BattleScene reads "/BattleScene/BattleResult/NextButton". Null
// gives "nothing", which lets Tap print a ray that hit no object at all.
std::string PathOf(const eng::GameObject* object) {
    if (object == nullptr) {
        return "nothing";
    }
    std::string path;
    for (const eng::Transform* t = &object->GetTransform(); t != nullptr; t = t->Parent()) {
        path = "/" + t->GetGameObject().Name() + path;
    }
    return path;
}

// The hooks for leaving are replaced by counters, so a test sees where a tap led without another
// scene opening. The counts run through the whole test, and a test that loads a second battle has
// to zero them itself.
class BattleLeavingByTap : public BattleFinishFlow {
protected:
    BattleLeavingByTap() {
        LoadSampleMasterData();
        MakeTappableDialogTemplate(engine);
        auto& hooks = BattleSceneServices::Current();
        hooks.OpenHome = [this](std::optional<BattleReward>) { ++homes; };
        hooks.OpenBattleRecord = [this](RecordType type) { records.push_back(type); };
        // Single and tag records share one counter, so a count of zero means that neither kind was
        // kept.
        hooks.AddSingleRecord = [this](const std::string&) { ++stored; };
        hooks.AddTagRecord = [this](const std::string&) { ++stored; };
        hooks.ReportBattleLog = [this](BattleType, const Zorvane::JsonSchema::BattleRecord&, const std::string&,
                                       const std::string&, const auto*, const auto*) { ++reports; };
    }
    ~BattleLeavingByTap() override { Modules::MasterData::Kill(); }

    // A tap at the centre of the object's rectangle, after checking that the tap lands on it.
    void Tap(const eng::GameObject& object) {
        // These assertions return from Tap alone, not from the test that called it. After a failed
        // tap the test is marked as failed but runs on, so later failures may only follow from the
        // first.
        ASSERT_TRUE(object.ActiveInHierarchy()) << PathOf(&object) << " is hidden";
        auto* rect = object.GetComponent<eng::RectTransform>();
        ASSERT_NE(rect, nullptr) << PathOf(&object) << " has no rectangle";
        const eng::Vector2 centre = eng::ScreenCenterOf(*rect);
        const eng::GameObject* hit = engine.Extension<eng::EventSystem>().Raycast(centre);
        // The ray may hit a label or image inside the control, so the hit object's parents are
        // searched as well. A hit on the object or on something below it counts. An object on
        // another canvas has no such parent, and an empty hit skips the loop; both leave this
        // false.
        bool onIt = false;
        for (const eng::Transform* t = hit != nullptr ? &hit->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
            onIt = onIt || &t->GetGameObject() == &object;
        }
        ASSERT_TRUE(onIt) << "a tap at " << centre.x << "," << centre.y << " on " << PathOf(&object) << " lands on "
                          << PathOf(hit);
        // The tap goes to a point, not to the object, which is why the ray is checked first. Two
        // frames then pass before the caller looks at what the tap did.
        eng::PointerDriver(engine, FrameSeconds).TapAt(centre);
        Frames(2);
    }
    CommonDialogTemplate* Dialog() {
        Modules::SceneController* controller = Modules::SceneController::Instance();
        // The cast gives null for a popup of another type as well as for no popup, so null means
        // only that no data-driven dialog is current.
        return controller != nullptr ? dynamic_cast<CommonDialogTemplate*>(controller->CurrentPopupObject()) : nullptr;
    }
    // The open dialog, once its opening has run.
    CommonDialogTemplate& OpenedDialog(const std::string& title) {
        Frames(30);
        CommonDialogTemplate* dialog = Dialog();
        if (dialog == nullptr) {
            // A function that returns a reference cannot use a fatal assertion, so the failure is
            // recorded and an exception ends the test.
            ADD_FAILURE() << "no dialog open";
            throw std::runtime_error("no dialog");
        }
        // A wrong title is reported, but the dialog is still returned and the test goes on with
        // it.
        EXPECT_EQ(dialog->ToString(), "Dialog(" + title + ")");
        return *dialog;
    }
    // Puts the fixture back to where Load can run again. The unload is asynchronous, hence the
    // frames, and the screen pointer is cleared because its scene is gone. Nothing may use the
    // screen until the next Load. The counters of this class are left alone.
    void Reload() {
        engine.UnloadAsync("Battle");
        Frames(2);
        screen = nullptr;
        startCalls = 0;
    }
    int homes = 0;
    int stored = 0;
    int reports = 0;
    std::vector<RecordType> records;
};

TEST_F(BattleLeavingByTap, TheDisplaysCameraIsWhereTheTutorialFindsItAndMapsTheHandToTheScreen) {
    Load({});
    Frames(30);
    eng::GameObject* cameraObject = engine.Find("BattleScene/HUD/CanvasCamera");
    ASSERT_NE(cameraObject, nullptr);
    const eng::Camera* camera = cameraObject->GetComponent<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    const eng::GameObject* hand = engine.Find("BattleScene/HUD/CanvasHeaderFooter/HandsPanelSingle/HandsPanel");
    ASSERT_NE(hand, nullptr);
    // Through that camera the hand's rectangle is the foot of the screen, frame after frame.
    for (int frame = 0; frame < 3; ++frame) {
        // Corners 0 and 2 are opposite ones, lower left and upper right, so the two points fix the
        // whole rectangle. They are read again in each pass, so a layout that drifts after the
        // first frame fails.
        const auto corners = hand->GetComponent<eng::RectTransform>()->GetWorldCorners();
        const eng::Vector3 low = camera->WorldToScreenPoint(corners[0]);
        const eng::Vector3 high = camera->WorldToScreenPoint(corners[2]);
        EXPECT_NEAR(low.x, 0, 0.01f);
        EXPECT_NEAR(low.y, 0, 0.01f);
        EXPECT_NEAR(high.x, 160, 0.01f);
        // The hand takes the lowest 22 percent of a screen 90 high, so its top edge is at 19.8.
        EXPECT_NEAR(high.y, 90 * 0.22f, 0.01f);
        Frame();
    }
}

TEST_F(BattleLeavingByTap, TheRetireButtonOpensItsDialogWhoseFirstButtonPlaysOnAndWhoseSecondLeaves) {
    for (const int players : {2, 4}) {
        SCOPED_TRACE(testing::Message() << players << " players");
        // Both passes share one engine and one set of counters. Without this reset the second pass
        // would find two departures where it expects one.
        if (players == 4) {
            Reload();
            homes = stored = reports = 0;
        }
        BattleSetupOptions setup;
        setup.Players = players;
        Load(setup);
        Frames(30);
        Tap(*screen->returnButton);
        Tap(OpenedDialog("Retire").Button2_1->GetGameObject());
        EXPECT_EQ(Dialog(), nullptr) << "the first button closes the dialog";
        EXPECT_TRUE(manager->IsPlay()) << "and the battle goes on";
        // IsPlay alone could stay true in a battle that stands still, so the turn is noted and
        // must have grown ten frames later.
        const std::int32_t turn = manager->GetBackEnd()->CurrentTurn();
        Frames(10);
        EXPECT_GT(manager->GetBackEnd()->CurrentTurn(), turn);

        Tap(*screen->returnButton);
        Tap(OpenedDialog("Retire").CloseButton->GetGameObject());
        EXPECT_TRUE(manager->IsPlay()) << "the close button changes nothing further";
        EXPECT_EQ(homes, 0);
        // The retire's answer to the close button does nothing, closing included; whether the
        // dialog goes is the dialog's own matter, so a dialog still open is put away here.
        if (CommonDialogTemplate* dialog = Dialog()) {
            dialog->ClosePopup();
            Frames(30);
        }

        // The press that leaves comes last, because it ends the battle that the two earlier
        // presses need running.
        Tap(*screen->returnButton);
        Tap(OpenedDialog("Retire").Button2_2->GetGameObject());
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(homes, 1) << "left for home";
        EXPECT_EQ(reports, 1) << "the reporter hears of it";
        EXPECT_EQ(stored, 0) << "a retired battle is not kept";
        EXPECT_EQ(result.Setups, 0) << "and shows no result";
        EXPECT_FALSE(manager->IsPlay());
    }
}

TEST_F(BattleLeavingByTap, APausedReplayRunsOnUnderTheRetireDialog) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    Load(setup);
    Frames(30);
    auto* controls = screen->HandsPanelReplaySingle->GetGameObject().GetComponentInChildren<Modules::BattleView::BattleReplayController>();
    ASSERT_NE(controls, nullptr);
    Tap(controls->PauseButtonImage->GetGameObject());
    ASSERT_TRUE(offline->Controller.OfflineClock().IsUserPaused) << "the pause button takes the tap";
    // The pause has to have reached the battle's time scale, not just the clock's flag; otherwise
    // the resume checked below would prove nothing.
    ASSERT_LE(manager->TimeScale(), 0.0f);
    // A replay hides the screen's retire button; its panel carries its own.
    EXPECT_FALSE(screen->returnButton->ActiveInHierarchy());
    eng::Transform* leave = screen->HandsPanelReplaySingle->GetTransform().Find("ReturnButton");
    ASSERT_NE(leave, nullptr) << "the replay panel has a way out";
    Tap(leave->GetGameObject());
    // Read before any button of the dialog is pressed, so it is the way out itself that resumes
    // the replay, not the answer given. The controls and the clock each hold a pause flag, and
    // both must clear.
    EXPECT_FALSE(controls->IsPaused);
    EXPECT_FALSE(offline->Controller.OfflineClock().IsUserPaused);
    Tap(OpenedDialog("Retire").Button2_1->GetGameObject());
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(manager->IsPlay());
    EXPECT_EQ(homes, 0);
}

TEST_F(BattleLeavingByTap, TheFatalErrorDialogLeavesByItsOnlyButtonAndNotByItsBackground) {
    Load({});
    Frames(30);
    screen->BattleFatalError();
    CommonDialogTemplate& dialog = OpenedDialog("Battle Error");
    EXPECT_FALSE(dialog.CloseButton->GetGameObject().ActiveSelf());
    EXPECT_FALSE(dialog.Button2_2->GetGameObject().ActiveSelf());
    // The dimmed background outside the window is no button of this dialog.
    eng::PointerDriver(engine, FrameSeconds).TapAt({2, 2});
    Frames(2);
    EXPECT_EQ(homes, 0);
    // Comparing addresses shows that the same dialog is still open, not merely some dialog.
    ASSERT_EQ(Dialog(), &dialog);
    Tap(dialog.Button1->GetGameObject());
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(reports, 0) << "nothing is reported";
}

TEST_F(BattleLeavingByTap, AReplaysResultTakesATapOnNextToTheReplayListOfItsRecordType) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    // The real result panel: its Next is what the person taps.
    LoadAndSetup(setup);
    // Set before the battle finishes, this picks where Next leads: here the replay list opened
    // with the Tag type.
    screen->FinishLoadScene = BattleScene::LoadScene::BattleRecordTag;
    RunToFinish();
    EXPECT_FALSE(screen->GetBattleReward()) << "a replay has no reward";
    // Stops as soon as the result is up. The limit of 600 frames keeps a result that never shows
    // from hanging the test, and the assertion after the loop then reports it.
    for (int i = 0; i < 600 && !screen->matchAnimator->IsResultShown(); ++i) {
        Frame();
    }
    ASSERT_TRUE(screen->matchAnimator->IsResultShown());
    // Behind the panel the blurred field fills the screen.
    const auto backdrop = ScreenCorners(*screen->matchAnimator->_capturedTexture->GetComponent<eng::RectTransform>());
    EXPECT_NEAR(backdrop[0].x, 0, 0.01f);
    EXPECT_NEAR(backdrop[0].y, 0, 0.01f);
    EXPECT_NEAR(backdrop[1].x, 160, 0.01f);
    EXPECT_NEAR(backdrop[1].y, 90, 0.01f);
    eng::GameObject* next = engine.Find("BattleScene/BattleResult/NextButton");
    ASSERT_NE(next, nullptr) << "the result has a Next button";
    // Nothing may have opened before the tap, or the list seen afterwards would not be the tap's
    // doing.
    EXPECT_TRUE(records.empty());
    Tap(*next);
    // Comparing the whole list also checks the number of calls: a second opening would fail as
    // surely as a wrong type.
    EXPECT_EQ(records, std::vector<RecordType>{RecordType::Tag});
    EXPECT_EQ(homes, 0);
}

}  // namespace
}  // namespace BattleViewTest
