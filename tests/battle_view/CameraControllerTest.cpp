/*
 * Drives a camera controller through a loaded battle scene, and once on a bare object in a minimal
 * engine. In the scene the field camera is off after loading, BattleStart turns it on and
 * SetEnable(false) turns it off again. The shake checks go through one helper that reads the
 * animator itself, so they see the state really playing and its normalized time.
 */
#include "BattleSceneFixture.h"

#include "battle_view/scene/BattleToolMenu.h"
#include "battle_view/field/CameraController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"

namespace BattleViewTest {
namespace {

using Modules::BattleView::CameraController;

// The shake state the camera's animator plays, and how far into it.
struct Playing {
    bool normal = false;
    bool low = false;
    float time = 0;
};

// Compares the current state of layer 0 by hash, so both flags are false while some other state
// plays. The animator is dereferenced unchecked, so a caller must know it exists.
Playing Shaking(const CameraController& controller) {
    const eng::AnimatorStateInfo info = controller.GetAnimator()->GetCurrentAnimatorStateInfo(0);
    return {info.shortNameHash == CameraController::ShakeHash, info.shortNameHash == CameraController::ShakeLowHash,
            info.normalizedTime};
}

TEST_F(BattleSceneFixture, TheFieldCameraComesOnWithTheBattleAndEachShakeStartsItsAnimationAgain) {
    LoadAndSetup({}, false);
    CameraController* controller = screen->GetCameraController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetAnimator(), nullptr);
    EXPECT_EQ(controller->battleFieldCamera, screen->battleFieldCamera);
    EXPECT_FALSE(screen->battleFieldCamera->Enabled());
    screen->BattleStart();
    EXPECT_TRUE(screen->battleFieldCamera->Enabled());
    Frames(2);

    controller->Shake(false);
    EXPECT_TRUE(Shaking(*controller).normal);
    EXPECT_EQ(Shaking(*controller).time, 0);
    // Six frames move the time off zero without reaching the end, so reading exactly 0 after the
    // next Shake shows a restart and not a clip that had run out.
    Frames(6);
    const float into = Shaking(*controller).time;
    EXPECT_GT(into, 0);
    EXPECT_LT(into, 1) << "still shaking";
    // A shake while one runs starts it again from its start.
    controller->Shake(false);
    EXPECT_TRUE(Shaking(*controller).normal);
    EXPECT_EQ(Shaking(*controller).time, 0);
    controller->Shake(true);
    EXPECT_TRUE(Shaking(*controller).low);
    EXPECT_EQ(Shaking(*controller).time, 0);
    Frames(3);
    controller->Shake(true);
    EXPECT_EQ(Shaking(*controller).time, 0);

    controller->SetEnable(false);
    EXPECT_FALSE(screen->battleFieldCamera->Enabled());
    // The screen's tool menu is the one instance the tools find.
    ASSERT_NE(Modules::BattleView::BattleToolMenu::Instance(), nullptr);
    EXPECT_EQ(Modules::BattleView::BattleToolMenu::Instance()->GetGameObject().Name(), "BattleToolMenu");
}

TEST(CameraController, WithoutAnAnimatorOrACameraItDoesNothing) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    // Neither an Animator nor a Camera is added to this object, so both calls have to get by
    // without them.
    auto& controller = engine.CreateGameObject("Camera").AddComponent<CameraController>();
    controller.Shake(true);
    controller.SetEnable(true);
    EXPECT_EQ(controller.GetAnimator(), nullptr);
}

}  // namespace
}  // namespace BattleViewTest
