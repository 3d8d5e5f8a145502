/*
 * Checks the toast: its reuse for a second message, its placement, its fading over time and what
 * happens to it while toasts are hidden. Each test boots to the top screen, asks the controller
 * for a toast and then reads the object the controller reports as current. That object is reused
 * from one message to the next, so a test may keep its pointer across several calls. Time moves
 * when a test advances the animator itself or steps frames, so checks made right after a call see
 * the toast at its starting point.
 */
#include "ScreenFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace FrameTesting {
namespace {

using eng::Color;

class PopupMessageTest : public ScreenTest {
protected:
    void SetUp() override { BootToTop(); }
    // Dereferences the controller's pointer, so it is usable after the boot in SetUp.
    Modules::PopupMessageController& Toasts() { return *Controller().PopupMessageController; }
};

TEST_F(PopupMessageTest, TwoToastsInOneFrameShowTheSecondTextAndRestartTheAnimation) {
    Toasts().Popup("first", Color{1, 1, 1, 1});
    auto* toast = Toasts().CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    eng::Animator& animation = *toast->PopupAnimation;
    // Advancing by half the clip's length puts the normalized time at 0.5, whatever the length: 1
    // s into a 2 s clip. A restart can then be told from an animation that runs on.
    animation.Advance(*animation.ClipLength("Popup") / 2);  // half played
    ASSERT_NEAR(animation.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
    Toasts().Popup("second", Color{1, 0, 0, 1});
    EXPECT_EQ(Toasts().CurrentPopupMessage(), toast);  // one object, reused
    EXPECT_EQ(toast->Message->GetText(), "second");
    EXPECT_TRUE(animation.GetCurrentAnimatorStateInfo(0).IsName("Popup"));
    EXPECT_EQ(animation.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);  // from its beginning
    EXPECT_EQ(toast->GetTransform().Parent(), &Toasts().Parent->GetTransform());
}

TEST_F(PopupMessageTest, TheToastTextIsCentredInItsRectangle) {
    Toasts().Popup("centred", Color{1, 1, 1, 1});
    auto* toast = Toasts().CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->Message->Alignment(), eng::TextAnchor::MiddleCenter);
}

// Runs one toast per row and reads back its position in the space that row's flags should select.
// The same three numbers are passed in for the four rows, so the flags alone decide the outcome.
TEST_F(PopupMessageTest, PlacementByCanvasScreenOrWorldPosition) {
    enum class Read { Local, World, Screen };
    struct Case {
        bool screen;
        bool canvas;
        Read read;           // where the toast must then be
        eng::Vector3 where;  // local or world position, or screen point (z unused)
    };
    // The canvas sits in front of the toast camera, scaled to its view: its units are pixels, so
    // local, world and screen positions all differ.
    const Case cases[] = {
        {false, true, Read::Local, {3, 4, 5}},
        {true, true, Read::Local, {3, 4, 5}},  // canvas wins
        {true, false, Read::Screen, {3, 4, 0}},
        {false, false, Read::World, {3, 4, 5}},
    };
    const eng::Camera& camera = *Toasts().Camera;
    for (const Case& c : cases) {
        // The last two arguments are the screen and canvas flags; with both set, the position is
        // taken as local to the canvas.
        Toasts().Popup("t", Color{}, {3, 4, 5}, c.screen, c.canvas);
        const eng::Transform& t = Toasts().CurrentPopupMessage()->GetTransform();
        eng::Vector3 p = c.read == Read::Local ? t.LocalPosition() : t.Position();
        if (c.read == Read::Screen) {
            // A screen point has no depth of its own, so the toast must lie in the canvas plane,
            // at local z 0.
            EXPECT_NEAR(t.LocalPosition().z, 0, 1e-4);
            p = camera.WorldToScreenPoint(p);
            // The projected z is no part of the screen case, so it is cleared to match the 0 in
            // the table.
            p.z = 0;
        }
        EXPECT_NEAR(p.x, c.where.x, 1e-3) << c.screen << c.canvas;
        EXPECT_NEAR(p.y, c.where.y, 1e-3) << c.screen << c.canvas;
        EXPECT_NEAR(p.z, c.where.z, 1e-3) << c.screen << c.canvas;
        // Guards the test itself: if local and world x were nearly equal, a toast placed in the
        // wrong space would pass too.
        EXPECT_GT(std::fabs(t.LocalPosition().x - t.Position().x), 1) << c.screen << c.canvas;
    }
    // Without a position or flags the toast goes to the world origin.
    Toasts().Popup("origin", Color{});
    const eng::Vector3 w = Toasts().CurrentPopupMessage()->GetTransform().Position();
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
}

// At 30 frames a second: the text fades in, holds fully shown, fades out and the toast is gone
// within 3 s; a second toast shown while the first leaves takes its place and its full time.
TEST_F(PopupMessageTest, AToastFadesInHoldsFadesOutAndHidesAndASecondOneReplacesIt) {
    constexpr float Frame = 1.0f / 30;
    Toasts().Popup("first", Color{1, 1, 1, 1});
    auto* toast = Toasts().CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    const eng::GameObject& object = toast->GetGameObject();
    // The alpha over the frames until the toast hides (or 3 s pass).
    auto play = [&](int frames) {
        std::vector<float> alphas;
        for (int i = 0; i < frames && object.ActiveSelf(); ++i) {
            Frames(1, Frame);
            // Checked again because the frame just stepped may have hidden the toast. The vector's
            // size is therefore the number of frames after which it was still shown.
            if (object.ActiveSelf()) alphas.push_back(toast->Message->EffectiveAlpha());
        }
        return alphas;
    };
    // 90 frames of 1/30 s make the 3 s limit.
    const std::vector<float> first = play(90);
    EXPECT_FALSE(object.ActiveSelf()) << "hidden 3 s after it showed";
    // Also makes front() and back() below valid.
    ASSERT_GE(first.size(), 30u);
    EXPECT_LT(first.front(), 0.5f) << "it fades in";
    EXPECT_LT(first.back(), 0.5f) << "and out";
    const auto top = std::max_element(first.begin(), first.end());
    EXPECT_FLOAT_EQ(*top, 1.0f);
    // max_element gives the first of equal maxima. The way in is thus everything up to and
    // including that one, and the fully shown stretch falls into the second range, where equal
    // neighbours still count as sorted.
    EXPECT_TRUE(std::is_sorted(first.begin(), top + 1)) << "no flicker on the way in";
    EXPECT_TRUE(std::is_sorted(top, first.end(), std::greater<float>())) << "nor on the way out";
    // 30 frames at exactly 1.0 are one second at this rate.
    EXPECT_GE(std::count(first.begin(), first.end(), 1.0f), 30) << "held for a second at least";

    Toasts().Popup("first", Color{1, 1, 1, 1});
    // Stops three shown frames before the end: if the first toast was seen for 70 frames, this
    // plays 67.
    const std::vector<float> shown = play(static_cast<int>(first.size()) - 3);  // into its fading out
    ASSERT_TRUE(object.ActiveSelf());
    Toasts().Popup("second", Color{1, 0, 0, 1});
    EXPECT_EQ(Toasts().CurrentPopupMessage(), toast);
    EXPECT_EQ(toast->Message->GetText(), "second");
    const std::vector<float> second = play(90);
    EXPECT_FALSE(object.ActiveSelf());
    // Equal frame steps make the counts comparable. A toast that kept the first one's elapsed time
    // would be gone after about three frames.
    EXPECT_EQ(second.size(), first.size()) << "the second toast has its whole time";
    EXPECT_LT(second.front(), 0.5f) << "and starts from its fading in";
    EXPECT_LE(shown.size(), first.size());
}

// A toast asked for while hidden is dropped, not queued, and making toasts visible again does not
// bring back the earlier one either.
TEST_F(PopupMessageTest, AToastWhileHiddenIsNeverShown) {
    Toasts().Popup("before", Color{});
    auto* toast = Toasts().CurrentPopupMessage();
    Toasts().SetVisible(false);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    Toasts().Popup("dropped", Color{});
    Toasts().SetVisible(true);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    // The old text shows that the dropped request did not touch the object at all.
    EXPECT_EQ(toast->Message->GetText(), "before");
    Toasts().Popup("after", Color{});
    EXPECT_TRUE(toast->GetGameObject().ActiveSelf());
    EXPECT_EQ(toast->Message->GetText(), "after");
}

}  // namespace
}  // namespace FrameTesting
