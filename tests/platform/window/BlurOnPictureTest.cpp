// The popup background blur on the painted picture: the capture camera's hook reads the real
// screen back, not the flat fills, on its own and when a popup opens through the frame.

#include "foundation/Clock.h"
#include "frame/BlurTexture.h"
#include "frame/FrameServices.h"
#include "frame/PopupBase.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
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

// The same capture through the frame: a popup opened by the scene controller over a screen with
// the red image and the white text, the root scene's own capture camera taking its background.
class TitleScreen : public eng::Cloneable<TitleScreen, Modules::Scene0Arg<TitleScreen>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

class NoticeDialog : public eng::Cloneable<NoticeDialog, Modules::Popup0Arg<NoticeDialog>> {
public:
    static constexpr std::string_view TypeName = "NoticeDialogScene";
    void PopupSetup() override {}
    void PopupTerminate() override {}
};

class PopupBlurOnPicture : public ::testing::Test {
protected:
    PopupBlurOnPicture() {
        Modules::FrameServices::Reset();
        engine = std::make_unique<eng::Engine>(clock, std::make_unique<win::SdlPictureBackend>());
        engine->GetDevice().SetScreenSize(Width, Height);
        Modules::RegisterRootScene(*engine);
        const int active = engine->NameToLayer(Modules::SceneController::Active0LayerName);
        auto onActive = [active](eng::GameObject& o) -> eng::GameObject& {
            o.SetLayer(active);
            return o;
        };
        engine->RegisterScene("Top", [=](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = onActive(e.CreateGameObject("TopRoot"));
            root.AddComponent<TitleScreen>();
            eng::GameObject& cameraObject = onActive(e.CreateGameObject("Camera", &root.GetTransform()));
            auto& camera = cameraObject.AddComponent<eng::Camera>();
            camera.SetDepth(Modules::SceneController::SceneUIFrontDepth);
            camera.SetBackgroundColor({0, 0, 0.25f});
            camera.SetCullingMask(1u << active);
            eng::GameObject& canvas = onActive(e.CreateGameObject("Canvas", &root.GetTransform()));
            canvas.AddComponent<eng::RectTransform>();
            canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
            eng::GameObject& red = onActive(e.CreateGameObject("Red", &canvas.GetTransform()));
            red.AddComponent<eng::RectTransform>().SetSizeDelta({160, 120});
            red.AddComponent<eng::Image>().SetColor({1, 0, 0});
            eng::GameObject& label = onActive(e.CreateGameObject("Label", &canvas.GetTransform()));
            label.AddComponent<eng::RectTransform>().SetSizeDelta({140, 40});
            auto& text = label.AddComponent<eng::Text>();
            text.SetText("HHHH");
            text.SetFontSize(28);
            text.SetAlignment(eng::TextAnchor::MiddleCenter);
        });
        engine->RegisterScene("NoticeDialog", [=](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = onActive(e.CreateGameObject("NoticeRoot"));
            auto& popup = root.AddComponent<NoticeDialog>();
            eng::GameObject& animation = onActive(e.CreateGameObject("Animation", &root.GetTransform()));
            popup.AnimationObject = &animation;
            popup.CapturedTexture = &animation.AddComponent<Modules::CapturedTexture>();
            eng::GameObject& cameraObject = onActive(e.CreateGameObject("Camera", &root.GetTransform()));
            auto& camera = cameraObject.AddComponent<eng::Camera>();
            camera.SetCullingMask(1u << active);
            popup.RootCamera = &camera;
        });
        engine->Boot();
        Frames(2);
    }
    ~PopupBlurOnPicture() override {
        engine.reset();
        Modules::FrameServices::Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine->Step(1.0f / 20);
        }
    }
    eng::SoftwareRenderer& Renderer() { return engine->Extension<eng::SoftwareRenderer>(); }

    Modules::Common::ManualClock clock;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(PopupBlurOnPicture, APopupsBackgroundIsTheRealScreenBlurred) {
    auto* controller = Modules::SceneController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->CurrentScene());
    const long long idle = Renderer().ReadBackCount();
    Frames(2);
    EXPECT_EQ(Renderer().ReadBackCount(), idle);  // no capture asked for: nothing read back

    // Looks at what the capture hook receives, then lets it work.
    ASSERT_NE(BlurTexture::Instance(), nullptr);
    eng::Camera& capture = *BlurTexture::Instance()->_camera.Get();
    eng::Camera::PostRender hook = capture.GetPostRender();
    ASSERT_TRUE(hook);
    int captures = 0;
    int white = 0;
    int red = 0;
    Color32 corner{};
    capture.SetPostRender([&](const eng::RenderTexture& source, eng::RenderTexture& destination) {
        ++captures;
        // Inside the text's rectangle some pixels are the glyphs' white and some the image's
        // red, where a flat fill would be all white.
        for (int y = 100; y < 140; ++y) {
            for (int x = 90; x < 230; ++x) {
                const Color32 c = source.GetPixel(x, y);
                white += (c.r > 200 && c.g > 200 && c.b > 200) ? 1 : 0;
                red += (c.r > 200 && c.g < 50 && c.b < 50) ? 1 : 0;
            }
        }
        corner = source.GetPixel(5, 5);
        hook(source, destination);
    });

    NoticeDialog::Popup();
    for (int i = 0; i < 40 && (controller->IsBusy() || controller->QueueCount() > 0); ++i) {
        Frames(1);
    }
    NoticeDialog* popup = NoticeDialog::Instance();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->Mode(), Modules::SceneMode::FrontWithNoPrev);
    EXPECT_EQ(captures, 1);
    EXPECT_GT(white, 50);
    EXPECT_GT(red, 50);
    EXPECT_EQ(corner, (Color32{0, 0, 64, 255}));

    // Without a blur shader the picture is only downsampled, to 32 wide: its centre is reddish
    // and its corner the dark clear.
    auto picture = std::dynamic_pointer_cast<eng::RenderTexture>(popup->CapturedTexture->Texture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 32);
    const Color32 centre = picture->GetPixel(16, picture->Height() / 2);
    EXPECT_GT(centre.r, 150);
    EXPECT_GT(centre.r, centre.b + 60);
    EXPECT_LT(picture->GetPixel(1, 1).r, 30);

    // Opened, the capture camera is off again: the next frames read nothing back.
    const long long opened = Renderer().ReadBackCount();
    Frames(3);
    EXPECT_EQ(Renderer().ReadBackCount(), opened);
    EXPECT_EQ(captures, 1);
}

}  // namespace
