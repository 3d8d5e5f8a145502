#include "PopupFixture.h"
#include "frame/InputMask.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <vector>

namespace FrameTesting {
namespace {

// Every tap lands on the screen's centre, where each test's button covers the whole screen.
class RootSceneTest : public PopupTest {
protected:
    RootSceneTest() { engine.GetDevice().SetScreenSize(200, 100); }

    // A full-screen button on an overlay canvas of its own under `parent`.
    eng::Button& MakeButton(const char* name, eng::GameObject& parent) {
        eng::GameObject& canvas = engine.CreateGameObject(name, &parent.GetTransform());
        canvas.AddComponent<eng::RectTransform>();
        canvas.AddComponent<eng::Canvas>();
        eng::GameObject& face = engine.CreateGameObject("Face", &canvas.GetTransform());
        auto& rect = face.AddComponent<eng::RectTransform>();
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        face.AddComponent<eng::Image>();
        return face.AddComponent<eng::Button>();
    }
    bool OnLayer(const eng::GameObject* hit) {
        return hit != nullptr && hit->GetTransform().Parent() == &Mask().InputMaskCanvas->GetTransform();
    }
    struct Taps {
        int made = 0;
        int layerWrong = 0;  // frames where the layer was not shown and hit exactly while blocked
    };
    // Until the change under way is over: a tap in every frame the mask is shown.
    Taps TapWhileBusy() {
        Taps taps;
        for (int frames = 0; Controller().IsBusy() && frames < 200; ++frames) {
            const bool blocked = Mask().Blocked();
            if (Mask().InputMaskCanvas->ActiveSelf() != blocked ||
                OnLayer(engine.Extension<eng::EventSystem>().Raycast(Centre)) != blocked) {
                ++taps.layerWrong;
            }
            if (blocked) {
                pointer.TapAt(Centre);
                ++taps.made;
            } else {
                Frames(1, 0.05f);
            }
        }
        return taps;
    }

    static constexpr eng::Vector2 Centre{100, 50};
    eng::PointerDriver pointer{engine, 0.05f};
    int clicks = 0;
};

// The loading mark of a lock that asks for it turns from frame to frame while shown: its dots
// move around the ring.
TEST_F(RootSceneTest, TheLoadingMarkTurnsWhileShown) {
    BootToTop();
    eng::GameObject& loading = *Mask().LoadingObject;
    ASSERT_FALSE(loading.ActiveInHierarchy());
    Mask().BlockInputWithAnimation("Req", -1);
    clock.Advance(Modules::Common::TimeSpan::FromTicks(1));
    Frames(1, 0.05f);
    ASSERT_TRUE(loading.ActiveInHierarchy());
    const auto* dot = loading.GetTransform().GetChild(0).GetGameObject().GetComponent<eng::RectTransform>();
    ASSERT_NE(dot, nullptr);
    std::vector<eng::Vector3> places;
    for (int i = 0; i < 6; ++i) {
        Frames(1, 0.05f);
        places.push_back(dot->WorldCenter());
    }
    for (std::size_t i = 1; i < places.size(); ++i) {
        EXPECT_GT((places[i] - places[i - 1]).Magnitude(), 1.0f) << "frame " << i;
    }
    Mask().UnblockInput("Req");
    Frames(1, 0.05f);
    EXPECT_FALSE(loading.ActiveInHierarchy());
}

TEST_F(RootSceneTest, TapsDuringAScreenChangeReachNoButton) {
    BootToTop();
    eng::Button& button = MakeButton("Button", Controller().GetGameObject());
    auto click = button.OnClick().Connect([this] { ++clicks; });
    ASSERT_TRUE(HomeScene::Go(7));
    const Taps taps = TapWhileBusy();
    EXPECT_GT(taps.made, 10);
    EXPECT_EQ(taps.layerWrong, 0);
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(Controller().CurrentScene()->Name, "Home");
    pointer.TapAt(Centre);  // the change is over: the button takes taps again
    EXPECT_EQ(clicks, 1);
}

TEST_F(RootSceneTest, TapsDuringAPopupsOpeningReachNoButton) {
    BootWithPopups();
    eng::Button& button = MakeButton("Button", Controller().GetGameObject());
    auto click = button.OnClick().Connect([this] { ++clicks; });
    MenuDialogScene::Popup();
    const Taps taps = TapWhileBusy();
    EXPECT_GE(taps.made, 2);
    EXPECT_EQ(taps.layerWrong, 0);
    EXPECT_EQ(clicks, 0);
    ASSERT_EQ(journal.Count("Menu.show"), 1u);
    pointer.TapAt(Centre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RootSceneTest, ASecondTapOnAClosingDialogCallsItsButtonNoMore) {
    BootWithPopups();
    MenuDialogScene::Popup();
    Settle();
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    eng::Button& close = MakeButton("Close", popup.GetGameObject());
    auto click = close.OnClick().Connect([this, &popup] {
        ++clicks;
        popup.ClosePopup();
    });
    pointer.TapAt(Centre);
    ASSERT_EQ(clicks, 1);
    ASSERT_TRUE(Mask().Blocked());  // closing
    pointer.TapAt(Centre);
    EXPECT_EQ(clicks, 1);
    Settle();
    EXPECT_EQ(journal.Count("Menu.closeFinished"), 1u);
    EXPECT_FALSE(Mask().Blocked());
}

}  // namespace
}  // namespace FrameTesting
