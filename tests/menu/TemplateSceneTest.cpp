// The empty template screen, opened on its own.

#include "MenuDialogFixture.h"
#include "menu/TemplateScene.h"

namespace MenuDialogTesting {
namespace {

class TemplateSceneTest : public MenuDialogTest {};

TEST_F(TemplateSceneTest, TheEmptyScreenOpensAndLeavesWithNothingToDo) {
    ASSERT_TRUE(TemplateScene::Go());
    // The wait is capped at 100 frames, so a controller that never goes idle cannot hang the run;
    // the checks below then judge whatever state it reached.
    for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0); ++i) Frames(1);
    ASSERT_TRUE(Controller().CurrentScene());
    EXPECT_EQ(Controller().CurrentScene()->Name, "Template");
    EXPECT_NE(TemplateScene::Instance(), nullptr);
    TitleScreen::Go();
    for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0); ++i) Frames(1);
    Frames(2);
    EXPECT_EQ(TemplateScene::Instance(), nullptr);
    // GoogleTest evaluates the streamed message on failure alone, so front() is not called on an
    // empty log.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

}  // namespace
}  // namespace MenuDialogTesting
