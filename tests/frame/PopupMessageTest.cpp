#include "ScreenFixture.h"

#include <cmath>

namespace FrameTesting {
namespace {

using eng::Color;

class PopupMessageTest : public ScreenTest {
protected:
    void SetUp() override { BootToTop(); }
    Modules::PopupMessageController& Toasts() { return *Controller().PopupMessageController; }
};

TEST_F(PopupMessageTest, TwoToastsInOneFrameShowTheSecondTextAndRestartTheAnimation) {
    Toasts().Popup("first", Color{1, 1, 1, 1});
    auto* toast = Toasts().CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    eng::Animator& animation = *toast->PopupAnimation;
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
        Toasts().Popup("t", Color{}, {3, 4, 5}, c.screen, c.canvas);
        const eng::Transform& t = Toasts().CurrentPopupMessage()->GetTransform();
        eng::Vector3 p = c.read == Read::Local ? t.LocalPosition() : t.Position();
        if (c.read == Read::Screen) {
            EXPECT_NEAR(t.LocalPosition().z, 0, 1e-4);
            p = camera.WorldToScreenPoint(p);
            p.z = 0;
        }
        EXPECT_NEAR(p.x, c.where.x, 1e-3) << c.screen << c.canvas;
        EXPECT_NEAR(p.y, c.where.y, 1e-3) << c.screen << c.canvas;
        EXPECT_NEAR(p.z, c.where.z, 1e-3) << c.screen << c.canvas;
        EXPECT_GT(std::fabs(t.LocalPosition().x - t.Position().x), 1) << c.screen << c.canvas;
    }
    Toasts().Popup("origin", Color{});
    const eng::Vector3 w = Toasts().CurrentPopupMessage()->GetTransform().Position();
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
}

TEST_F(PopupMessageTest, AToastWhileHiddenIsNeverShown) {
    Toasts().Popup("before", Color{});
    auto* toast = Toasts().CurrentPopupMessage();
    Toasts().SetVisible(false);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    Toasts().Popup("dropped", Color{});
    Toasts().SetVisible(true);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    EXPECT_EQ(toast->Message->GetText(), "before");
    Toasts().Popup("after", Color{});
    EXPECT_TRUE(toast->GetGameObject().ActiveSelf());
    EXPECT_EQ(toast->Message->GetText(), "after");
}

}  // namespace
}  // namespace FrameTesting
