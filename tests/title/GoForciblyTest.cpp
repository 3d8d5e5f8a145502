/*
 * Opens two popups over the home scene, then calls GoTitle on a FrameWebAPIHost and checks the
 * popups, the tutorial hook and the scene reached.
 */
#include "frame/PopupFixture.h"
#include "frame/CommonDialog.h"
#include "title/TopScene.h"

namespace {

class TitleGoForcibly : public FrameTesting::PopupTest {
protected:
    void TearDown() override {
        // The hook is static and its lambda refers to a local of the finished test body, so it
        // must not outlive the test.
        Modules::Title::TopScene::TitleBackReset = nullptr;
        Modules::FrameServices::Reset();
        PopupTest::TearDown();
    }
};

TEST_F(TitleGoForcibly, TheRequestQueuesReturnClosesEveryPopupResetsTheTutorialAndOpensTheTitle) {
    int tutorialResets = 0;
    Modules::Title::TopScene::TitleBackReset = [&] { ++tutorialResets; };
    Modules::Title::TopScene::BindFrameGoTitle();
    BootWithPopups();
    FrameTesting::HomeScene::Go(1);
    Settle();
    ASSERT_EQ(Controller().CurrentScene()->Name, "Home");
    FrameTesting::MenuDialogScene::Popup();
    Settle();
    FrameTesting::CardLevelUpDialogScene::Popup(7);
    Settle();
    ASSERT_EQ(Controller().PopupStack().size(), 2u);

    Modules::FrameWebAPIHost host;
    host.GoTitle();
    // Checked before Settle: closing the popups and resetting the tutorial must happen inside the
    // call itself.
    EXPECT_EQ(Controller().PopupStack().size(), 0u);
    EXPECT_EQ(tutorialResets, 1);
    Settle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Top");
}

}  // namespace
