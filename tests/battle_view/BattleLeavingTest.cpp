// Retiring and the fatal error: the data-driven dialogs decide whether the battle is left.

#include "BattleFinishFixture.h"

#include "battle_view/finish/BattleReplayController.h"
#include "battle_view/hud/HandsPanel.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "platform/engine/ui/Widgets.h"
#include "support/FrameTestHelpers.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

using BattleType = core::BattleCoreConstants::BattleType;
using Modules::CommonDialogTemplate;

// Here the dialog's handlers are called directly, so the tests cover what each answer decides and
// do not depend on where a button lies or whether a tap can reach it.
class BattleLeaving : public BattleFinishFlow {
protected:
    BattleLeaving() {
        LoadSampleMasterData();
        TestSupport::MakeDialogTemplate(engine);
        auto& hooks = BattleSceneServices::Current();
        hooks.OpenHome = [this](std::optional<BattleReward>) { ++homes; };
        hooks.AddSingleRecord = [this](const std::string&) { ++stored; };
        hooks.AddTagRecord = [this](const std::string&) { ++stored; };
        hooks.ReportBattleLog = [this](BattleType, const Zorvane::JsonSchema::BattleRecord&, const std::string&,
                                       const std::string&, const auto* network, const auto* controller) {
            ++reports;
            // These checks run inside the hook, so a report made in any test of this class must
            // come without a network and without a controller.
            EXPECT_EQ(network, nullptr);
            EXPECT_EQ(controller, nullptr);
        };
    }
    ~BattleLeaving() override { Modules::MasterData::Kill(); }
    // The open data-driven dialog, or null.
    CommonDialogTemplate* Dialog() {
        Modules::SceneController* controller = Modules::SceneController::Instance();
        // Null also covers a popup of another type, because the cast fails for it.
        return controller != nullptr ? dynamic_cast<CommonDialogTemplate*>(controller->CurrentPopupObject()) : nullptr;
    }
    // Runs two frames before looking, so a caller can ask for the dialog straight after the call
    // that opens it. With no dialog there is nothing to refer to, and the exception ends the test.
    CommonDialogTemplate& OpenedDialog() {
        Frames(2);
        CommonDialogTemplate* dialog = Dialog();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog open";
            throw std::runtime_error("no dialog");
        }
        return *dialog;
    }
    int homes = 0;
    int stored = 0;
    int reports = 0;
};

TEST_F(BattleLeaving, RetiringLeavesWithoutAReportOrARecordAndTheFirstButtonOrTheXPlaysOn) {
    Load({});
    Frames(30);
    // The retire button shows in computer battles once the first tutorial battle is behind.
    ASSERT_TRUE(screen->returnButton->ActiveInHierarchy());
    // The first round goes through the button's own click, which also proves that the button is
    // wired to the retire dialog. The later rounds call the handler itself.
    screen->returnButton->GetComponent<eng::Button>()->Click();
    OpenedDialog().OnFirstButton();
    Frames(2);
    EXPECT_EQ(Dialog(), nullptr) << "the first button closes the dialog";
    EXPECT_TRUE(manager->IsPlay()) << "and the battle goes on";
    EXPECT_EQ(homes, 0);
    EXPECT_EQ(reports, 0);

    screen->OnClickRetireButton();
    OpenedDialog().OnCloseButton();
    Frames(2);
    EXPECT_EQ(Dialog(), nullptr) << "the X closes the dialog too";
    EXPECT_TRUE(manager->IsPlay());
    EXPECT_EQ(homes, 0);

    screen->OnClickRetireButton();
    // Only this answer leaves, and it ends the battle, so it has to follow the two that play on.
    // Until here homes and reports have stayed at zero, so the ones below belong to this press.
    OpenedDialog().OnSecondButton();
    Frames(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(homes, 1) << "left for home";
    EXPECT_EQ(reports, 1) << "the reporter hears of it, without the network";
    EXPECT_EQ(stored, 0) << "a retired battle is not kept";
    EXPECT_EQ(result.Setups, 0) << "and shows no result";
    // The battle's record still gets its hash, although the record is not stored.
    EXPECT_FALSE(screen->BattleRecordHash().empty());
    EXPECT_FALSE(manager->IsPlay()) << "the controller ended the battle";
}

TEST_F(BattleLeaving, APausedReplayIsResumedBeforeTheRetireDialog) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    Load(setup);
    ASSERT_NE(screen->HandsPanelReplaySingle, nullptr);
    auto* found = screen->HandsPanelReplaySingle->GetGameObject().GetComponentInChildren<Modules::BattleView::BattleReplayController>();
    ASSERT_NE(found, nullptr) << "the replay panel carries its controls";
    auto& controls = *found;
    Frames(1);
    controls.PauseButtonOnClick();
    ASSERT_TRUE(offline->Controller.OfflineClock().IsUserPaused);
    // A frame passes between the pause and the reading of the time scale.
    Frames(1);
    ASSERT_LE(manager->TimeScale(), 0.0f);
    screen->OnClickRetireButton();
    // Checked while the dialog is still unanswered: asking to retire is what resumes the replay,
    // and the close button pressed afterwards has no part in it.
    EXPECT_FALSE(controls.IsPaused);
    EXPECT_FALSE(offline->Controller.OfflineClock().IsUserPaused);
    OpenedDialog().OnCloseButton();
    Frames(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(homes, 0) << "the close button changes nothing further";
}

TEST_F(BattleLeaving, TheFatalErrorDialogLeavesWhateverIsPressed) {
    Load({});
    using Press = void (CommonDialogTemplate::*)();
    // Pointers to the three handlers let one loop body run every answer against a newly opened
    // dialog.
    const std::vector<Press> presses{&CommonDialogTemplate::OnFirstButton, &CommonDialogTemplate::OnSecondButton,
                                     &CommonDialogTemplate::OnCloseButton};
    // The battle is not reloaded between presses, so homes keeps growing: 1 after the first press,
    // 2 after the second, 3 after the third. A press that left twice or not at all would break the
    // sequence.
    int expected = 0;
    for (Press press : presses) {
        screen->BattleFatalError();
        (OpenedDialog().*press)();
        Frames(2);
        EXPECT_EQ(homes, ++expected);
        EXPECT_EQ(Dialog(), nullptr);
    }
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace BattleViewTest
