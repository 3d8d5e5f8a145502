// The popup background blur on the painted picture: the capture camera's hook reads the real
// screen back, not the flat fills.

#include "foundation/Clock.h"
#include "frame/BlurTexture.h"
#include "frame/FrameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;
using eng::Color32;
using Modules::BlurTexture;

constexpr int Width = 320;
constexpr int Height = 240;

class BlurOnPicture : public ::testing::Test {
protected:
    BlurOnPicture() {
        Modules::FrameServices::Reset();
        auto made = std::make_unique<win::SdlPictureBackend>();
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        engine->GetDevice().SetScreenSize(Width, Height);
        engine->RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine->Boot();

        // The screen: a dark clear, a red image at the centre with a white text across it.
        auto& screen = engine->CreateGameObject("ScreenCamera").AddComponent<eng::Camera>();
        screen.SetBackgroundColor({0, 0, 0.25f});
        screen.SetOrthographicSize(Height / 2.0f);
        screen.GetTransform().SetPosition({0, 0, -10});
        eng::GameObject& canvas = engine->CreateGameObject("Canvas");
        canvas.AddComponent<eng::RectTransform>();
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&screen);
        eng::GameObject& red = engine->CreateGameObject("Red", &canvas.GetTransform());
        red.AddComponent<eng::RectTransform>().SetSizeDelta({160, 120});
        red.AddComponent<eng::Image>().SetColor({1, 0, 0});
        eng::GameObject& label = engine->CreateGameObject("Label", &canvas.GetTransform());
        label.AddComponent<eng::RectTransform>().SetSizeDelta({140, 40});
        auto& text = label.AddComponent<eng::Text>();
        text.SetText("HHHH");
        text.SetFontSize(28);
        text.SetAlignment(eng::TextAnchor::MiddleCenter);

        // The capture camera sees no layer and keeps what the cameras below drew.
        eng::GameObject& blurObject = engine->CreateGameObject("BlurTexture");
        auto& camera = blurObject.AddComponent<eng::Camera>();
        camera.SetCullingMask(0);
        camera.SetClearFlags(eng::CameraClearFlags::Depth);
        blur = &blurObject.AddComponent<BlurTexture>();
        blur->_camera = &camera;
        engine->Step(1.0f / 60);
    }
    ~BlurOnPicture() override { Modules::FrameServices::Reset(); }
    eng::SoftwareRenderer& Renderer() { return engine->Extension<eng::SoftwareRenderer>(); }
    eng::Texture2D Screen() {
        eng::Texture2D picture(Width, Height);
        Renderer().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture;
    }

    Modules::Common::ManualClock clock;
    win::SdlPictureBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    BlurTexture* blur = nullptr;
};

TEST_F(BlurOnPicture, TheCaptureBlursTheRealScreenAndAFrameWithoutOneReadsNothingBack) {
    const long long before = Renderer().ReadBackCount();
    engine->Step(1.0f / 60);
    EXPECT_EQ(Renderer().ReadBackCount(), before);

    std::shared_ptr<eng::RenderTexture> captured;
    BlurTexture::CaptureBlur([&](std::shared_ptr<eng::RenderTexture> t) { captured = std::move(t); },
                             BlurTexture::Mode::Normal);
    engine->Step(1.0f / 60);
    ASSERT_TRUE(captured);
    EXPECT_EQ(Renderer().ReadBackCount(), before + 1);

    // The hook's source, copied to the screen unchanged, holds the glyphs: inside the text's
    // rectangle some pixels are white and some red, where a flat fill would be all white.
    eng::Texture2D screen = Screen();
    int white = 0;
    int red = 0;
    for (int y = 100; y < 140; ++y) {
        for (int x = 90; x < 230; ++x) {
            Color32 c = screen.GetPixel(x, y);
            white += (c.r > 200 && c.g > 200 && c.b > 200) ? 1 : 0;
            red += (c.r > 200 && c.g < 50 && c.b < 50) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(red, 50);
    EXPECT_EQ(screen.GetPixel(5, 5), (Color32{0, 0, 64, 255}));

    // Without a blur shader the capture is only downsampled, to 32 wide: its centre is reddish
    // and its corner the dark clear.
    EXPECT_EQ(captured->Width(), 32);
    const Color32 centre = captured->GetPixel(16, captured->Height() / 2);
    EXPECT_GT(centre.r, 150);
    EXPECT_GT(centre.r, centre.b + 60);
    const Color32 corner = captured->GetPixel(1, 1);
    EXPECT_LT(corner.r, 30);

    // The capture camera goes off again: the next frame reads nothing back.
    engine->Step(1.0f / 60);
    const long long after = Renderer().ReadBackCount();
    engine->Step(1.0f / 60);
    EXPECT_EQ(Renderer().ReadBackCount(), after);
}

}  // namespace
