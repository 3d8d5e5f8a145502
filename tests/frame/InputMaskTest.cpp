/*
 * Checks two covers that sit over the frame: the input lock with its loading indicator, and the
 * scene-change cover with its camera. Both count string keys, show their canvas while a key is
 * held and hide it after the last release. The lock also compares a moment kept per key with the
 * engine's clock during a frame, so its tests move the manual clock and the frames separately. The
 * results are read from the objects' active flags, the animator's state and the camera's clear
 * flags.
 */
#include "FrameFixture.h"

#include "frame/ChangeSceneMask.h"
#include "frame/InputMask.h"

namespace FrameTesting {
namespace {

using eng::CameraClearFlags;
using Modules::InputMask;

class InputMaskTest : public FrameTest {
protected:
    void SetUp() override {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        eng::GameObject& object = engine.CreateGameObject("InputMask");
        mask = &object.AddComponent<InputMask>();
        canvas = &engine.CreateGameObject("Canvas", &object.GetTransform());
        loading = &engine.CreateGameObject("Loading", &canvas->GetTransform());
        // "Idle" first: the indicator's state moves to "Loading_A" only when something plays it.
        eng::AnimatorStateData idle;
        idle.name = "Idle";
        eng::AnimatorStateData spinning;
        spinning.name = InputMask::LoadingAnimationState;
        spinning.loop = true;
        auto controller = std::make_shared<eng::AnimatorController>();
        controller->layers.push_back({"Base", {idle, spinning}});
        animator = &loading->AddComponent<eng::Animator>();
        animator->SetController(std::move(controller));
        module = &engine.CreateGameObject("Input").AddComponent<Modules::ZorvaneStandaloneInputModule>();
        mask->InputMaskCanvas = canvas;
        mask->LoadingObject = loading;
        mask->LoadingAnimator = animator;
        mask->InputModule = module;
        canvas->SetActive(false);
        loading->SetActive(false);
        Frames(1);
    }
    std::int64_t Now() const { return engine.LocalTicks(); }
    // Moves the clock without running a frame; the mask acts on the new time at the next Frames
    // call, whose delta does not move this clock.
    void Advance(double seconds) { clock.Advance(Modules::Common::TimeSpan::FromSeconds(seconds)); }
    bool LayerShown() const { return canvas->ActiveSelf(); }
    // Reads the object's own flag, not whether its parent canvas is active, so it can be true
    // while the layer is hidden.
    bool IndicatorShown() const { return loading->ActiveSelf(); }
    bool IndicatorPlayed() const { return animator->GetCurrentAnimatorStateInfo(0).IsName(InputMask::LoadingAnimationState); }

    InputMask* mask = nullptr;
    eng::GameObject* canvas = nullptr;
    eng::GameObject* loading = nullptr;
    eng::Animator* animator = nullptr;
    Modules::ZorvaneStandaloneInputModule* module = nullptr;
};

// Blocks under one key add up in a counter, 2 here, and the layer goes only at 0; a release beyond
// that leaves no entry behind.
TEST_F(InputMaskTest, TwoBlocksUnderOneKeyNeedTwoReleases) {
    mask->BlockInput("Shop");
    mask->BlockInput("Shop");
    EXPECT_TRUE(mask->Blocked());
    EXPECT_TRUE(LayerShown());
    EXPECT_EQ(module->CancelTouchFrame(), engine.GetTime().FrameCount());
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Shop").Counter, 2);
    mask->UnblockInput("Shop");
    EXPECT_TRUE(mask->Blocked());
    mask->UnblockInput("Shop");
    EXPECT_FALSE(mask->Blocked());
    EXPECT_FALSE(LayerShown());
    mask->UnblockInput("Shop");  // not held: ignored
    EXPECT_TRUE(mask->Debug_GetInputMaskKeys().empty());
}

// The stored moment is a minimum in which -1 counts as no moment: after t, a -1 keeps t, t - 5
// lowers it, and t + 5 leaves t - 5. Each of these calls still raises the counter, to 4.
TEST_F(InputMaskTest, TheEarliestMomentWinsAndMinusOneNeverClearsIt) {
    const std::int64_t t = Now() + 10'000'000;
    mask->BlockInputWithAnimation("Req", t);
    mask->BlockInput("Req");
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Req").AnimationStartTick, t);
    mask->BlockInputWithAnimation("Req", t - 5);
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Req").AnimationStartTick, t - 5);
    mask->BlockInputWithAnimation("Req", t + 5);
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Req").AnimationStartTick, t - 5);
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Req").Counter, 4);
    // A stored -1 takes the first real moment.
    mask->BlockInput("Plain");
    // A plain minimum would keep the -1 here, as it is below t, so the mask has to treat that
    // value apart.
    mask->BlockInputInternal("Plain", t, false, nullptr);
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Plain").AnimationStartTick, t);
}

// The comparison is strict: at a clock equal to the moment nothing shows, one tick later the
// indicator does. The lock itself works at once, so input is blocked during the wait.
TEST_F(InputMaskTest, DelayedIndicatorShowsOnlyStrictlyAfterItsMoment) {
    const std::int64_t moment = Now() + Modules::Common::TimeSpan::FromSeconds(1).Ticks();
    mask->BlockInputWithAnimation("Req", moment);
    EXPECT_TRUE(LayerShown());
    EXPECT_FALSE(IndicatorShown());
    Advance(1.0);  // clock == moment: not yet
    Frames(1);
    EXPECT_FALSE(IndicatorShown());
    clock.Advance(Modules::Common::TimeSpan::FromTicks(1));
    Frames(1);
    EXPECT_TRUE(IndicatorShown());
    EXPECT_TRUE(mask->LoadingShown());
    EXPECT_TRUE(IndicatorPlayed());
    mask->UnblockInput("Req");
    EXPECT_FALSE(LayerShown());
    EXPECT_FALSE(IndicatorShown());  // hidden in the same refresh as the layer
}

TEST_F(InputMaskTest, IndicatorNeverShowsWhenReleasedBeforeItsMoment) {
    mask->BlockInputWithAnimation("Req", Now() + 10'000'000);
    Frames(1);
    mask->UnblockInput("Req");
    Advance(5);
    Frames(2);
    // Releasing the key drops its moment too, so no indicator follows as the clock moves on. The
    // animator state also rules out one that was shown and hidden again in between.
    EXPECT_FALSE(IndicatorPlayed());
    EXPECT_FALSE(IndicatorShown());
}

TEST_F(InputMaskTest, IndicatorForNowShowsAtTheFirstLaterClockReading) {
    // Passed to BlockInputWithAnimation, -1 asks for an indicator from now on, whereas BlockInput
    // stores -1 for a key without a moment.
    mask->BlockInputWithAnimation("Req", -1);
    EXPECT_FALSE(IndicatorShown());  // same clock reading: not strictly later
    Frames(1);
    EXPECT_FALSE(IndicatorShown());
    clock.Advance(Modules::Common::TimeSpan::FromTicks(1));
    Frames(1);
    EXPECT_TRUE(IndicatorShown());
}

TEST_F(InputMaskTest, LockOfADestroyedOwnerGoesWithinAFrame) {
    eng::GameObject& owner = engine.CreateGameObject("Screen");
    mask->BlockInput("Screen", true, &owner);
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Screen").ToString(),
              "Key=Screen AnimationStartTick=-1 Counter=1 Owner=Screen");
    mask->BlockInput("Other");
    EXPECT_EQ(mask->Debug_GetInputMaskKeys().at("Other").ToString(),
              "Key=Other AnimationStartTick=-1 Counter=1 Owner=<NONE>");
    mask->UnblockInput("Other");
    engine.Destroy(owner);
    Frames(1);  // the object goes at the end of this frame
    EXPECT_TRUE(mask->Blocked());
    Frames(1);
    // The mask finds the owner gone in its next update, so the lock outlives the object by a frame
    // and then goes without an UnblockInput call.
    EXPECT_FALSE(mask->Blocked());
    EXPECT_TRUE(mask->Debug_GetInputMaskKeys().empty());
}

TEST_F(InputMaskTest, AllInputMaskDisableDropsEveryLockAndLeavesTheIndicatorObject) {
    mask->BlockInputWithAnimation("A", -1);
    mask->BlockInput("B");
    clock.Advance(Modules::Common::TimeSpan::FromTicks(1));
    Frames(1);
    ASSERT_TRUE(IndicatorShown());
    mask->AllInputMaskDisable();
    EXPECT_FALSE(mask->Blocked());
    EXPECT_FALSE(LayerShown());
    // Unlike a normal release, which hides both, this call switches off the canvas alone; the
    // indicator's own flag stays on under the hidden canvas.
    EXPECT_TRUE(IndicatorShown());
    EXPECT_TRUE(mask->Debug_GetInputMaskKeys().empty());
}

TEST_F(InputMaskTest, WhiteListGoesToTheInputModule) {
    EXPECT_EQ(mask->InputWhiteList(), nullptr);
    std::vector<eng::ObjectRef<eng::GameObject>> list{canvas};
    mask->SetInputWhiteList(&list);
    ASSERT_NE(module->EventWhiteList(), nullptr);
    EXPECT_EQ(module->EventWhiteList()->size(), 1u);
    // Null takes the list away again, here before the local vector that was passed by pointer goes
    // out of scope.
    mask->SetInputWhiteList(nullptr);
    EXPECT_EQ(mask->InputWhiteList(), nullptr);
}

// ---- Scene-change cover

class ChangeSceneMaskTest : public FrameTest {
protected:
    void SetUp() override {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        eng::GameObject& object = engine.CreateGameObject("Cover");
        cover = &object.AddComponent<Modules::ChangeSceneMask>();
        canvas = &engine.CreateGameObject("Canvas", &object.GetTransform());
        image = &canvas->AddComponent<eng::Image>();
        camera = &engine.CreateGameObject("Camera", &object.GetTransform()).AddComponent<eng::Camera>();
        cover->ChangeSceneMaskCanvas = canvas;
        cover->ChangeSceneMaskImage = image;
        cover->ChangeSceneMaskCamera = camera;
        canvas->SetActive(false);
        camera->GetGameObject().SetActive(false);
        // Neither operation below leaves a solid clear with no key held: untouched shows.
        camera->SetClearFlags(CameraClearFlags::SolidColor);
    }
    Modules::ChangeSceneMask* cover = nullptr;
    eng::GameObject* canvas = nullptr;
    eng::Image* image = nullptr;
    eng::Camera* camera = nullptr;
};

TEST_F(ChangeSceneMaskTest, FirstKeyOverAnOpaqueImageClearsDepthOnlyUntilTheNextChange) {
    image->SetColor({0, 0, 0, 1});
    cover->SetChangeSceneMask("Home", true);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_TRUE(camera->GetGameObject().ActiveSelf());
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::Depth);
    cover->SetChangeSceneMask("Deck", true);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // The second argument picks the colour: false gives white, true black, both with the alpha
    // passed.
    cover->SetChangeSceneMaskAlpha(0.5f, false);
    EXPECT_EQ(image->GetColor(), (eng::Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::Depth);
    cover->SetChangeSceneMaskAlpha(1, true);
    EXPECT_EQ(image->GetColor(), (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    cover->SetChangeSceneMask("Home", false);
    cover->SetChangeSceneMask("Deck", false);
    EXPECT_FALSE(canvas->ActiveSelf());
    EXPECT_FALSE(camera->GetGameObject().ActiveSelf());
}

TEST_F(ChangeSceneMaskTest, ClosingANeverOpenedKeyWithNoneHeldChangesNothing) {
    cover->SetChangeSceneMask("Home", false);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // A close without an open must not leave an entry, since a count below zero would swallow the
    // next open of that key.
    EXPECT_TRUE(cover->Debug_ChangeSceneMaskKeys().empty());
    cover->SetChangeSceneMaskAlpha(1, false);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::Depth);  // opaque, but no key held
}

// Two opens and one close leave a count of 1, so the cover stays; the second close ends the key
// and hides it.
TEST_F(ChangeSceneMaskTest, KeysAreCounted) {
    cover->SetChangeSceneMask("Home", true);
    cover->SetChangeSceneMask("Home", true);
    cover->SetChangeSceneMask("Home", false);
    EXPECT_TRUE(canvas->ActiveSelf());
    EXPECT_EQ(cover->Debug_ChangeSceneMaskKeys().at("Home"), 1);
    cover->SetChangeSceneMask("Home", false);
    EXPECT_FALSE(canvas->ActiveSelf());
}

}  // namespace
}  // namespace FrameTesting
