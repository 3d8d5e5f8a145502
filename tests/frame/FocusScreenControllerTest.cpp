/*
 * Tests a screen mask that closes around an area while a second object blocks touches. The fixture
 * builds a canvas with both objects hidden and hands them to the controller. Showing an area
 * computes target positions and scales, runs an opening animation and then waits; hiding frees the
 * touches and animates back to the idle state. Other tests cover a paused clock, blocking all
 * input, and an area that follows a moving widget.
 */
#include "frame/FocusScreenController.h"

#include "FrameFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

using namespace FrameTesting;
using Modules::FocusScreenController;
using State = FocusScreenController::State;

class FocusScreenTest : public FrameTest {
protected:
    FocusScreenTest() {
        // The tests' centre point of 667, 375 is half of this size.
        engine.GetDevice().SetScreenSize(1334, 750);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto& canvas = engine.CreateGameObject("FocusCanvas");
        auto& canvasRect = canvas.AddComponent<eng::RectTransform>();
        auto& canvasComponent = canvas.AddComponent<eng::Canvas>();
        mask = &engine.CreateGameObject("Mask", &canvas.GetTransform());
        mask->AddComponent<eng::RectTransform>();
        auto& image = mask->AddComponent<eng::RawImage>();
        block = &engine.CreateGameObject("Block", &canvas.GetTransform());
        block->AddComponent<eng::RectTransform>();
        mask->SetActive(false);
        block->SetActive(false);
        focus = &canvas.AddComponent<FocusScreenController>();
        // The references are set before the first frame, so the controller's per-frame work finds
        // them filled.
        focus->FocusScreen = mask;
        focus->FocusScreenImage = &image;
        focus->FocusInputBlock = block;
        focus->Canvas = &canvasComponent;
        focus->CanvasRect = &canvasRect;
        Frames(1);
    }
    eng::Vector3 Pos(eng::GameObject* o) const {
        // A RectTransform's local position follows from its layout, so the layout is applied
        // before reading.
        o->GetComponent<eng::RectTransform>()->ApplyLayout();
        return o->GetTransform().LocalPosition();
    }
    eng::Vector3 Scale(eng::GameObject* o) const { return o->GetTransform().LocalScale(); }
    // This reads the alpha actually on the image, whereas CurrentOpacity reports the controller's
    // own value.
    float Opacity() const { return mask->GetComponent<eng::RawImage>()->GetColor().a; }

    eng::GameObject* mask = nullptr;
    eng::GameObject* block = nullptr;
    FocusScreenController* focus = nullptr;
};

void ExpectNear(eng::Vector3 a, eng::Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(FocusScreenTest, AnInstanceIsReachable) {
    EXPECT_TRUE(FocusScreenController::DoesInstanceExist());
    EXPECT_EQ(FocusScreenController::Instance(), focus);
}

TEST_F(FocusScreenTest, CentreAreaGivesTheMaskAndBlockerScalesAndClosesInOverHalfASecond) {
    focus->ShowFocusScreen(667, 375, 114, 114);
    ExpectNear(focus->TargetPos(), {0, 0, 0});
    // The mask is scaled to size * 1.1 / 114 and the blocker to (size - 12) / 114, so an area of
    // 114 gives 1.1 and 102 / 114.
    ExpectNear(focus->TargetScale(), {1.1f, 1.1f, 1});
    ExpectNear(focus->TargetBlockScale(), {102.0f / 114, 102.0f / 114, 1});
    EXPECT_EQ(focus->CurrentState(), State::StartAnimating);
    EXPECT_TRUE(mask->ActiveSelf());
    EXPECT_TRUE(block->ActiveSelf());
    engine.Step(0.1f);
    // The blocker lands at once; the mask starts wide open and clear.
    ExpectNear(Scale(block), {102.0f / 114, 102.0f / 114, 1});
    EXPECT_GT(Scale(mask).x, 11.0f);
    EXPECT_LT(Opacity(), 0.01f);
    // Together with the step above this makes 0.7 s, enough for the opening to finish.
    Frames(6, 0.1f);
    EXPECT_EQ(focus->CurrentState(), State::Waiting);
    ExpectNear(Scale(mask), {1.1f, 1.1f, 1});
    ExpectNear(Pos(mask), {0, 0, 0});
    // 2^-11 is about 0.0005, which fits within the tolerance of 0.001.
    EXPECT_NEAR(Opacity(), 0.5f, 1e-3);  // the exponential ease ends 2^-11 short

    focus->HideFocusScreen();
    EXPECT_EQ(focus->CurrentState(), State::FinishAnimating);
    EXPECT_FALSE(block->ActiveSelf());  // touches go free at once
    Frames(7, 0.1f);
    EXPECT_EQ(focus->CurrentState(), State::None);
    EXPECT_FALSE(mask->ActiveSelf());
}

TEST_F(FocusScreenTest, NumbersAreFromTheLowerLeftOfTheReferenceCanvas) {
    // With time stopped each show lands at once, so positions and scales can be read without
    // stepping.
    engine.SetTimeScale(0);
    const struct {
        float x, y, w, h;
        eng::Vector3 pos;
    } cases[] = {{0, 0, 200, 100, {-667, -375, 0}}, {1334, 750, 50, 50, {667, 375, 0}}, {767, 325, 12, 12, {100, -50, 0}}};
    for (const auto& c : cases) {
        focus->ShowFocusScreen(c.x, c.y, c.w, c.h);
        ExpectNear(focus->TargetPos(), c.pos);
        ExpectNear(Pos(block), c.pos);
        ExpectNear(Scale(mask), {c.w * 1.1f / 114, c.h * 1.1f / 114, 1});
        ExpectNear(Scale(block), {(c.w - 12) / 114, (c.h - 12) / 114, 1});
    }
}

TEST_F(FocusScreenTest, WhilePausedShowAndHideLandAtOnce) {
    engine.SetTimeScale(0);
    focus->ShowFocusScreen(667, 375, 114, 114);
    // The state goes straight to Waiting, as an animation on scaled time could not advance here.
    EXPECT_EQ(focus->CurrentState(), State::Waiting);
    EXPECT_FLOAT_EQ(focus->CurrentOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(Opacity(), 0.5f);
    ExpectNear(Scale(mask), {1.1f, 1.1f, 1});
    focus->HideFocusScreen();
    EXPECT_EQ(focus->CurrentState(), State::None);
    EXPECT_FALSE(mask->ActiveSelf());
    EXPECT_FALSE(block->ActiveSelf());
}

TEST_F(FocusScreenTest, HidingWhenNothingIsShownDoesNothing) {
    focus->HideFocusScreen();
    // The state stays None instead of entering the closing animation.
    EXPECT_EQ(focus->CurrentState(), State::None);
    EXPECT_FALSE(mask->ActiveSelf());
}

TEST_F(FocusScreenTest, DisableInputBlocksEverythingUntilTheNextShowAndHide) {
    focus->ShowFocusScreen(667, 375, 114, 114);
    Frames(7, 0.1f);
    // This also starts closing the mask, which is why the hide below finds it already hiding and
    // leaves the blocker alone.
    focus->DisableInput();
    EXPECT_TRUE(block->ActiveSelf());
    ExpectNear(Pos(block), FocusScreenController::BlockAllPosition);
    ExpectNear(Scale(block), {1, 1, 1});
    focus->HideFocusScreen();  // already hiding: the blocker stays
    EXPECT_TRUE(block->ActiveSelf());
    Frames(7, 0.1f);
    EXPECT_TRUE(block->ActiveSelf());
    focus->ShowFocusScreen(667, 375, 114, 114);
    // Hiding during the opening animation is enough to release the blocker.
    focus->HideFocusScreen();
    EXPECT_FALSE(block->ActiveSelf());
}

TEST_F(FocusScreenTest, TheHoleFollowsAMovingWidget) {
    auto& camObject = engine.CreateGameObject("WorldCamera");
    camObject.GetTransform().SetPosition({0, 0, -10});
    auto& camera = camObject.AddComponent<eng::Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(375);  // one world unit per pixel
    auto& widget = engine.CreateGameObject("Chest");
    auto& rect = widget.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta({100, 50});
    widget.GetTransform().SetPosition({100, 50, 0});
    // The widget spans x 50 to 150 and y 25 to 75. With the margins it becomes 40 to 170 and -15
    // to 105, so the centre is 105, 45 and the size 130 by 120.
    focus->ShowFocusScreen(&camera, rect, 10, 20, 30, 40);
    // x from 50 - 10 to 150 + 20, y from 25 - 40 to 75 + 30.
    ExpectNear(focus->TargetPos(), {105, 45, 0}, 0.01f);
    ExpectNear(focus->TargetScale(), {130 * 1.1f / 114, 120 * 1.1f / 114, 1}, 1e-3f);
    for (int i = 0; i < 8; ++i) {
        // The widget moves before the step, and the blocker must reach the new place within that
        // same step.
        widget.GetTransform().SetPosition({100.0f + 10 * static_cast<float>(i), 50, 0});
        engine.Step(0.1f);
        ExpectNear(Pos(block), {105.0f + 10 * static_cast<float>(i), 45, 0}, 0.01f);
    }
    EXPECT_EQ(focus->CurrentState(), State::Waiting);
    // The last move adds 70 to x, giving 175, and the mask follows it although the opening has
    // ended.
    ExpectNear(Pos(mask), {175, 45, 0}, 0.01f);
}

}  // namespace
