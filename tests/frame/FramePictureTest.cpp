// The frame's screens, popups, toasts and cover as the engine's renderer draws them, checked on
// the pixels read back from its screen.

#include "PopupFixture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <cmath>

namespace FrameTesting {
namespace {

constexpr int Width = 320;
constexpr int Height = 240;
const eng::Color Blue{0, 0, 0.5f, 1};
const eng::Color Red{1, 0, 0, 1};
const eng::Color Green{0, 1, 0, 1};
const eng::Color White = eng::Color::White();

// Within 2/255 per channel: the rounding of one blend.
::testing::AssertionResult Near(eng::Color32 got, eng::Color want) {
    const eng::Color32 w = eng::Color32::From(want);
    auto off = [](std::uint8_t a, std::uint8_t b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)) > 2; };
    if (off(got.r, w.r) || off(got.g, w.g) || off(got.b, w.b)) {
        return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                             << "), want (" << int(w.r) << ", " << int(w.g) << ", " << int(w.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

eng::Color Mix(eng::Color under, eng::Color over, float a) { return under * (1 - a) + over * a; }

// The title screen fills the view with its camera's blue and shows a red image over the middle
// 240 x 180; the popup shows a green 200 x 160 panel in the middle, scaled by its opening.
class FramePictureTest : public PopupTest {
protected:
    FramePictureTest() { engine.GetDevice().SetScreenSize(Width, Height); }

    void SetUp() override {
        Modules::RegisterRootScene(engine);
        engine.RegisterScene("Top", [this](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = OnActive0(e.CreateGameObject("TopRoot"));
            root.AddComponent<TopScene>(&journal);
            eng::Camera& camera = MakeCamera(root, SceneController::SceneUIFrontDepth);
            camera.SetClearFlags(eng::CameraClearFlags::SolidColor);
            camera.SetBackgroundColor(Blue);
            eng::GameObject& canvas = MakeCanvas(root, camera);
            MakeImage(canvas, {240, 180}, Red);
        });
        ScreenTest::Screen<HomeScene>("Home");
        engine.RegisterScene("MenuDialog", [this](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = OnActive0(e.CreateGameObject("MenuRoot"));
            auto& popup = root.AddComponent<MenuDialogScene>(&journal);
            // Its own cameras at the places 2, 5 and 8; only the first clears, as its mode says.
            for (int place : {2, 5, 8}) {
                eng::Camera& camera = MakeCamera(root, static_cast<float>(place));
                camera.SetClearFlags(eng::CameraClearFlags::Depth);
                camera.SetBackgroundColor(eng::Color::Black());
                if (place == 2) {
                    popup.RootCamera = &camera;
                }
            }
            eng::GameObject& canvas = MakeCanvas(root, *popup.RootCamera);
            eng::GameObject& animation = OnActive0(engine.CreateGameObject("Animation", &canvas.GetTransform()));
            animation.AddComponent<eng::RectTransform>().StretchToParent();
            popup.AnimationObject = &animation;
            popup.CapturedTexture = &animation.AddComponent<Modules::CapturedTexture>();
            MakeImage(animation, {200, 160}, Green);
        });
        engine.Boot();
        Frames(2, Delta);
        ASSERT_TRUE(Controller().CurrentScene());
    }

    eng::GameObject& OnActive0(eng::GameObject& object) {
        object.SetLayer(engine.NameToLayer("Active0"));
        return object;
    }
    eng::Camera& MakeCamera(eng::GameObject& root, float depth) {
        eng::GameObject& object = OnActive0(engine.CreateGameObject("Camera", &root.GetTransform()));
        auto& camera = object.AddComponent<eng::Camera>();
        camera.SetDepth(depth);
        camera.SetCullingMask(1u << engine.NameToLayer("Active0"));
        return camera;
    }
    eng::GameObject& MakeCanvas(eng::GameObject& root, eng::Camera& camera) {
        eng::GameObject& canvas = OnActive0(engine.CreateGameObject("Canvas", &root.GetTransform()));
        canvas.AddComponent<eng::RectTransform>();
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
        return canvas;
    }
    void MakeImage(eng::GameObject& parent, eng::Vector2 size, eng::Color color) {
        eng::GameObject& object = OnActive0(engine.CreateGameObject("Image", &parent.GetTransform()));
        object.AddComponent<eng::RectTransform>().SetSizeDelta(size);
        object.AddComponent<eng::Image>().SetColor(color);
    }

    eng::Color32 Pixel(int x, int y) {
        eng::Texture2D one(1, 1, eng::TextureFormat::RGBA32);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(
            one, eng::Rect{static_cast<float>(x), static_cast<float>(y), 1, 1}, 0, 0);
        return one.GetPixel(0, 0);
    }

    static constexpr float Delta = 0.05f;
};

TEST_F(FramePictureTest, APopupDrawsAboveItsScreenAndAToastOnTopOfBoth) {
    EXPECT_TRUE(Near(Pixel(5, 5), Blue));
    EXPECT_TRUE(Near(Pixel(160, 120), Red));
    MenuDialogScene::Popup();
    // The toast's text rectangle is 80 pixels tall across the whole screen: rows 80..160.
    Controller().PopupMessageController->Popup("note", White);
    Frames(1, Delta);
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    for (int i = 0; i < 20 && !(popup.Mode() == SceneMode::Front && Scale(popup) >= 0.75f); ++i) {
        Frames(1, Delta);
    }
    ASSERT_EQ(popup.Mode(), SceneMode::Front);  // opening: the screen is still drawn behind
    ASSERT_EQ(Screen().Mode(), SceneMode::Prev);
    const float scale = Scale(popup);
    ASSERT_GT(scale, 0.6f);  // the panel reaches out of the toast's rows
    ASSERT_LT(scale, 1.0f);
    const int below = static_cast<int>(std::floor(120 - 80 * scale)) - 2;  // under the scaled panel
    EXPECT_TRUE(Near(Pixel(5, 5), Blue));
    EXPECT_TRUE(Near(Pixel(50, 40), Red));
    EXPECT_TRUE(Near(Pixel(160, below), Red)) << below;
    EXPECT_TRUE(Near(Pixel(160, 70), Green));
    EXPECT_TRUE(Near(Pixel(160, 120), White));
    EXPECT_TRUE(Near(Pixel(5, 120), White));

    Settle();  // opened: the screen is hidden and the popup clears what was under it
    ASSERT_EQ(popup.Mode(), SceneMode::FrontWithNoPrev);
    EXPECT_TRUE(Near(Pixel(5, 5), eng::Color::Black()));
    EXPECT_TRUE(Near(Pixel(160, 70), Green));
    EXPECT_TRUE(Near(Pixel(160, 120), White));
}

// The root scene's capture camera takes the screen as drawn when the popup opens: the popup's
// background is the downsampled picture, red in the middle and blue at the corner.
TEST_F(FramePictureTest, APopupsBackgroundIsTheCapturedScreen) {
    eng::SoftwareRenderer& renderer = engine.Extension<eng::SoftwareRenderer>();
    const long long idle = renderer.ReadBackCount();
    Frames(2, Delta);
    EXPECT_EQ(renderer.ReadBackCount(), idle);  // no capture asked for: nothing read back
    MenuDialogScene::Popup();
    Settle();
    MenuDialogScene& popup = *MenuDialogScene::Instance();
    ASSERT_EQ(popup.Mode(), SceneMode::FrontWithNoPrev);
    auto picture = std::dynamic_pointer_cast<eng::RenderTexture>(popup.CapturedTexture->Texture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(renderer.ReadBackCount(), idle + 1);  // one capture
    EXPECT_EQ(picture->Width(), 32);
    EXPECT_TRUE(Near(picture->GetPixel(16, picture->Height() / 2), Red));
    EXPECT_TRUE(Near(picture->GetPixel(0, 0), Blue));
    const long long opened = renderer.ReadBackCount();
    Frames(3, Delta);
    EXPECT_EQ(renderer.ReadBackCount(), opened);
}

TEST_F(FramePictureTest, HalfWayThroughAScreenChangeTheCoverShows) {
    HomeScene::Go(1);
    // The leave half: the white cover fades in over the title screen, each frame drawn with the
    // alpha that frame set.
    int fadeFrames = 0;
    bool sawHalf = false;
    for (; fadeFrames < 40; ++fadeFrames) {
        Frames(1, Delta);
        const float a = CoverColor().a;
        if (!CoverShown() || a >= 1) {
            break;
        }
        EXPECT_TRUE(Near(Pixel(160, 120), Mix(Red, White, a))) << "alpha " << a;
        EXPECT_TRUE(Near(Pixel(5, 5), Mix(Blue, White, a))) << "alpha " << a;
        sawHalf = sawHalf || std::fabs(a - 0.5f) < 0.05f;
    }
    EXPECT_GT(fadeFrames, 5);
    EXPECT_TRUE(sawHalf);
    // At the turn the cover is opaque: nothing of either screen shows.
    ASSERT_TRUE(CoverShown());
    ASSERT_GE(CoverColor().a, 1.0f);
    for (auto [x, y] : {std::pair{5, 5}, {160, 120}, {319, 239}}) {
        EXPECT_TRUE(Near(Pixel(x, y), White)) << x << ", " << y;
    }
    RunUntilIdle();
    EXPECT_FALSE(CoverShown());
    EXPECT_EQ(Controller().CurrentScene()->Name, "Home");
}

}  // namespace
}  // namespace FrameTesting
