#include "ScreenFixture.h"

namespace FrameTesting {
namespace {

using Modules::Color;

class PopupMessageTest : public ScreenTest {
protected:
    void SetUp() override { BootToTop(); }
    Modules::PopupMessageController& Toasts() { return *Controller().PopupMessageController; }
};

TEST_F(PopupMessageTest, TwoToastsInOneFrameShowTheSecondTextAndRestartTheAnimation) {
    Toasts().Popup("first", Color{1, 1, 1, 1});
    auto* toast = Toasts().CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    toast->PopupAnimation->lastNormalizedTime = 0.5f;  // as if half played
    Toasts().Popup("second", Color{1, 0, 0, 1});
    EXPECT_EQ(Toasts().CurrentPopupMessage(), toast);  // one object, reused
    EXPECT_EQ(toast->Message->text, "second");
    EXPECT_EQ(toast->PopupAnimation->playCount, 2);
    EXPECT_EQ(toast->PopupAnimation->lastState, "Popup");
    EXPECT_EQ(toast->PopupAnimation->lastNormalizedTime, 0.0f);
    EXPECT_EQ(toast->GetTransform().Parent(), &Toasts().Parent->GetTransform());
}

TEST_F(PopupMessageTest, PlacementByCanvasScreenOrWorldPosition) {
    struct Case {
        bool screen;
        bool canvas;
        eng::Vector3 local;  // expected local position
    };
    Toasts().Parent->GetTransform().SetPosition({10, 0, 0});
    const Case cases[] = {
        {false, true, {3, 4, 5}},
        {true, true, {3, 4, 5}},   // canvas wins
        {true, false, {0, 0, 0}},  // no canvas conversion yet: (0, 0)
        {false, false, {-7, 4, 5}},
    };
    for (const Case& c : cases) {
        Toasts().Popup("t", Color{}, {3, 4, 5}, c.screen, c.canvas);
        const eng::Vector3 p = Toasts().CurrentPopupMessage()->GetTransform().LocalPosition();
        EXPECT_NEAR(p.x, c.local.x, 1e-4) << c.screen << c.canvas;
        EXPECT_NEAR(p.y, c.local.y, 1e-4) << c.screen << c.canvas;
        EXPECT_NEAR(p.z, c.local.z, 1e-4) << c.screen << c.canvas;
    }
    Toasts().Popup("origin", Color{});
    const eng::Vector3 w = Toasts().CurrentPopupMessage()->GetTransform().Position();
    EXPECT_NEAR(w.x, 0, 1e-4);
}

TEST_F(PopupMessageTest, AToastWhileHiddenIsNeverShown) {
    Toasts().Popup("before", Color{});
    auto* toast = Toasts().CurrentPopupMessage();
    Toasts().SetVisible(false);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    Toasts().Popup("dropped", Color{});
    Toasts().SetVisible(true);
    EXPECT_FALSE(toast->GetGameObject().ActiveSelf());
    EXPECT_EQ(toast->Message->text, "before");
    Toasts().Popup("after", Color{});
    EXPECT_TRUE(toast->GetGameObject().ActiveSelf());
    EXPECT_EQ(toast->Message->text, "after");
}

}  // namespace
}  // namespace FrameTesting
