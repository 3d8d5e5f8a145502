// What a real window adds, under a display (Xvfb in CI): the same picture through the window's
// renderer, and input through the window's event path. Without a display these tests skip, except
// under CI=true, where a missing display is a failure.

#include "KnownScene.h"
#include "foundation/Clock.h"
#include "frame/FrameServices.h"
#include "frame/ZorvaneStandaloneInputModule.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/window/HostLoop.h"
#include "platform/window/SdlPictureBackend.h"
#include "platform/window/SdlWindowBackend.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

bool InCi() {
    const char* ci = std::getenv("CI");
    // An unset variable is checked first because strcmp may not be given null. The match is exact,
    // so CI=1 or CI=TRUE counts as not being in CI.
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Follows the pointer in its parent's rectangle, noting each local point.
class Dragged : public eng::Cloneable<Dragged>, public eng::IBeginDragHandler, public eng::IDragHandler,
                public eng::IEndDragHandler {
public:
    Dragged() = default;
    // A copy takes over the component base but starts with no points and no ends, so a clone does
    // not carry the record of the widget it came from.
    Dragged(const Dragged& o) : eng::Cloneable<Dragged>(o), eng::IBeginDragHandler(), eng::IDragHandler(), eng::IEndDragHandler() {}
    // The start of a drag adds no point, so the points hold one entry for each OnDrag that could
    // be converted.
    void OnBeginDrag(eng::PointerEventData&) override {}
    void OnDrag(eng::PointerEventData& d) override { Follow(d); }
    void OnEndDrag(eng::PointerEventData&) override { ++ends; }
    std::vector<eng::Vector2> points;
    int ends = 0;

private:
    void Follow(const eng::PointerEventData& d) {
        auto* rect = GetComponent<eng::RectTransform>();
        eng::Vector2 local;
        // Converted in the parent's rectangle, which stays put while the widget moves, so one move
        // does not shift the origin of the next. A point that cannot be converted is neither noted
        // nor followed.
        if (eng::ScreenPointToLocalPointInRectangle(*rect->ParentRect(), d.position, d.pressEventCamera, local)) {
            points.push_back(local);
            rect->SetAnchoredPosition(local);
        }
    }
};

// Runs the engine in a real SDL window. Mouse and Key put made-up events into SDL's queue, and
// Frame lets the window pump them into the engine and then steps it, so input takes effect at the
// next Frame and not when it is pushed.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Done here and again in TearDown, so a test neither starts with nor leaves behind the
        // services of another.
        Modules::FrameServices::Reset();
        std::unique_ptr<win::SdlWindowBackend> made;
        try {
            // The settings are handed over when the window is made, so a test that needs others
            // has to change them and go through TearDown and SetUp again.
            made = std::make_unique<win::SdlWindowBackend>(Width, Height, settings);
        } catch (const win::WindowUnavailable& e) {
            // FAIL and GTEST_SKIP both return from SetUp, and the test body is then not run. The
            // engine stays null, which the reset in TearDown accepts.
            if (InCi()) {
                FAIL() << "CI has no display for the window tests: " << e.what();
            }
            GTEST_SKIP() << e.what();
        }
        window = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
    }
    void TearDown() override {
        // Ends the engine before the services are reset. The window pointer must not be used from
        // here until SetUp sets it again.
        engine.reset();
        Modules::FrameServices::Reset();
    }
    // An overlay canvas with a 60 x 40 button at the screen's centre.
    void BootWithButton() {
        // Gives the device the window's own size, so at first one window pixel is one screen unit.
        engine->GetDevice().SetScreenSize(Width, Height);
        engine->RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine->Boot();
        canvas = &engine->CreateGameObject("Canvas");
        canvas->AddComponent<eng::RectTransform>();
        canvas->AddComponent<eng::Canvas>();
        eng::GameObject& b = engine->CreateGameObject("Button", &canvas->GetTransform());
        b.AddComponent<eng::RectTransform>().SetSizeDelta({60, 40});
        b.AddComponent<eng::Image>();
        // The listener counts its calls, so a click that reached it twice would show as 2.
        clicks = b.AddComponent<eng::Button>().OnClick().Connect([this] { ++clicked; });
        Frame();
    }
    void Frame() {
        // Events go in before the step, so the step already sees them. The result, which tells
        // whether the window was closed, is dropped here; a test that needs it calls PumpEvents
        // itself.
        window->PumpEvents(*engine);
        engine->Step(1.0f / 60);
    }
    // SDL copies the event into its queue, so the local one may go. It returns 1 when the event
    // was queued, 0 when a filter dropped it and a negative number on error.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A left-button event at a window point.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the part filled in has to be the one that belongs to the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window->WindowId();
            e.motion.x = x;
            e.motion.y = y;
            // Marks the left button as held during the move, as SDL reports it in a drag.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = window->WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    void Key(SDL_Keycode key) {
        // Sends the press alone, without a release, and names the key by its key code; the scan
        // code stays zero.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window->WindowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        Push(e);
    }
    void Click(int x, int y) {
        // Press and release are pumped in separate frames, as with a real click, so the engine
        // gets a step with the button down.
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Frame();
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        Frame();
    }

    win::WindowSettings settings;
    Modules::Common::ManualClock clock;
    win::SdlWindowBackend* window = nullptr;
    std::unique_ptr<eng::Engine> engine;
    eng::GameObject* canvas = nullptr;
    Modules::Common::Connection clicks;
    int clicked = 0;
};

TEST_F(SdlWindow, TheKnownSceneMatchesTheSoftwareSurface) {
    KnownScene scene(*engine);
    Frame();
    eng::Texture2D inWindow = ReadScreen(*engine);

    Modules::Common::ManualClock surfaceClock;
    // The reference is the same scene after a step of the same length, painted on SDL's software
    // surface without a window.
    eng::Engine surface(surfaceClock, std::make_unique<win::SdlPictureBackend>());
    KnownScene surfaceScene(surface);
    surface.Step(1.0f / 60);
    eng::Texture2D reference = ReadScreen(surface);
    int close = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            close += Near(inWindow.GetPixel(x, y), reference.GetPixel(x, y), 8) ? 1 : 0;
        }
    }
    // At 320 x 240 this asks for 76032 of 76800 pixels, so up to 768 may be further off. The
    // window's renderer depends on the machine and may round edges differently, hence its name in
    // the message.
    EXPECT_GE(close, Width * Height * 99 / 100) << "renderer " << window->RendererName();
}

TEST_F(SdlWindow, MouseEventsPressAButtonWhoseListenersRunOnce) {
    BootWithButton();
    // The button covers window x 130 to 190 and y 100 to 140, so the centre hits it and (10, 10)
    // below does not.
    Click(Width / 2, Height / 2);
    EXPECT_EQ(clicked, 1);
    Click(10, 10);  // off the button
    EXPECT_EQ(clicked, 1);
}

TEST_F(SdlWindow, APressUnderAnInputLockReachesNothing) {
    BootWithButton();
    auto& module = engine->CreateGameObject("EventSystem").AddComponent<Modules::ZorvaneStandaloneInputModule>();
    // The same click is sent with and without the lock, so the lock alone explains the first
    // result. The final count of 1 also shows that the locked click was not kept for later.
    module.SetDisableTouchEvents(true);
    Click(Width / 2, Height / 2);
    EXPECT_EQ(clicked, 0);
    module.SetDisableTouchEvents(false);
    Click(Width / 2, Height / 2);
    EXPECT_EQ(clicked, 1);
}

TEST_F(SdlWindow, ADragMovesAWidgetAlongItsPathAlsoInAResizedWindowWithBars) {
    BootWithButton();
    eng::GameObject& handle = engine->CreateGameObject("Handle", &canvas->GetTransform());
    handle.AddComponent<eng::RectTransform>().SetSizeDelta({20, 20});
    handle.GetComponent<eng::RectTransform>()->SetAnchoredPosition({-100, -60});  // screen (60, 60)
    handle.AddComponent<eng::Image>();
    auto& dragged = handle.AddComponent<Dragged>();
    // Screen points along the path, and the window point of each for a frame at (x0, y0) of scale s.
    const std::vector<eng::Vector2> path{{60, 60}, {80, 60}, {100, 70}, {130, 90}};
    auto drag = [&](int x0, int y0, int s) {
        auto wx = [&](eng::Vector2 p) { return x0 + static_cast<int>(p.x) * s; };
        // Window rows run down and screen rows up, so y is turned over before scaling. Screen (60,
        // 60) is window (60, 180) at scale 1, and (280, 360) for a frame at (160, 0) with scale 2.
        auto wy = [&](eng::Vector2 p) { return y0 + (Height - static_cast<int>(p.y)) * s; };
        Mouse(SDL_MOUSEBUTTONDOWN, wx(path[0]), wy(path[0]));
        Frame();
        // Starts at 1 because point 0 was the press; the release repeats the last point and so
        // adds no new place.
        for (std::size_t i = 1; i < path.size(); ++i) {
            Mouse(SDL_MOUSEMOTION, wx(path[i]), wy(path[i]));
            Frame();
        }
        Mouse(SDL_MOUSEBUTTONUP, wx(path.back()), wy(path.back()));
        Frame();
    };
    auto expectPath = [&](const char* what) {
        ASSERT_EQ(dragged.points.size(), path.size() - 1) << what;  // one drag call a move
        for (std::size_t i = 0; i < dragged.points.size(); ++i) {
            // The canvas has its origin in the middle, so half the screen is taken off: (80, 60)
            // must arrive as (-80, -60).
            EXPECT_NEAR(dragged.points[i].x, path[i + 1].x - Width / 2.0f, 0.01f) << what << " " << i;
            EXPECT_NEAR(dragged.points[i].y, path[i + 1].y - Height / 2.0f, 0.01f) << what << " " << i;
        }
        EXPECT_EQ(dragged.ends, 1) << what;
    };
    drag(0, 0, 1);
    expectPath("window of the screen's size");

    // Twice as high and three times as wide: the frame doubles, with bars left and right.
    SDL_SetWindowSize(window->Window(), Width * 3, Height * 2);
    // Lets the window take in its new size before the frame is checked.
    Frame();
    // The window is now 960 x 480. Three times fits across but only twice fits upwards, so the
    // frame is 640 x 480 and the 320 left over make bars of 160 on each side.
    ASSERT_EQ(window->Frame(), (win::FrameRect{Width / 2, 0, Width * 2, Height * 2}));
    EXPECT_EQ(engine->GetDevice().ScreenWidth(), Width);  // the layouts keep their screen
    // The first drag left the handle at (-30, -30), where the second press would miss it, so the
    // handle and its record go back to the start.
    handle.GetComponent<eng::RectTransform>()->SetAnchoredPosition({-100, -60});
    dragged.points.clear();
    dragged.ends = 0;
    drag(Width / 2, 0, 2);
    expectPath("resized window");
    // A press in the bars lands on the screen's edge.
    EXPECT_EQ(win::WindowToScreen(window->Frame(), Width, Height, 10, 0), (eng::Vector2{0, Height}));
}

TEST_F(SdlWindow, EscapeIsTheBackKeyForOneFrameF12SavesAScreenshotAndClosingEndsThePump) {
    TestSupport::TempDir dir("window-keys");
    // The path has to be in the settings before the window is made, so the one from SetUp is torn
    // down and a second is built with it.
    settings.screenshotPath = (dir.Path() / "f12.png").string();
    TearDown();
    SetUp();
    BootWithButton();
    auto& events = engine->Extension<eng::EventSystem>();
    Key(SDLK_ESCAPE);
    Frame();
    EXPECT_TRUE(events.BackKeyDown());
    // Nothing new is pushed before this frame, so the key must have lapsed by itself.
    Frame();
    EXPECT_FALSE(events.BackKeyDown());

    Key(SDLK_F12);
    Frame();
    EXPECT_TRUE(std::filesystem::exists(settings.screenshotPath));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = window->WindowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(close);
    // Pumps directly to see the result: false tells the caller to stop.
    EXPECT_FALSE(window->PumpEvents(*engine));
}

TEST_F(SdlWindow, TextInputRunsOnlyWhileAFieldHasTheKeyboardAndTypedTextReachesTheField) {
    BootWithButton();
    eng::GameObject& o = engine->CreateGameObject("Field", &canvas->GetTransform());
    o.AddComponent<eng::RectTransform>().SetSizeDelta({100, 30});
    o.AddComponent<eng::Image>();
    auto& field = o.AddComponent<eng::InputField>();
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The field is centred like the button and was created after it on the same canvas, so it lies
    // on top and takes the click.
    Click(Width / 2, Height / 2);
    ASSERT_TRUE(field.IsFocused());
    Frame();
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = window->WindowId();
    // The event holds its text in a fixed array, so the copy is bounded and always ends with a
    // zero.
    SDL_strlcpy(typed.text.text, "AB12", sizeof typed.text.text);
    Push(typed);
    // The text and both keys wait in the queue together and are handled in one frame, so their
    // order must hold: AB12 is typed, backspace takes the 2, and return then gives up the focus.
    Key(SDLK_BACKSPACE);
    Key(SDLK_RETURN);
    Frame();
    EXPECT_EQ(field.GetText(), "AB1");
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(clicked, 0);  // the tap went to the field, over the button
}

TEST(HostLoopWindow, ClosingTheWindowOrTheDevicesQuitEndsTheLoop) {
    win::HostLoopOptions options;
    options.screenWidth = Width;
    options.screenHeight = Height;
    // The loop then need not wait for real time, which the second run checks as zero sleeps.
    options.virtualClock = true;
    // The first loop's set-up closes the window at once; the second quits from its third frame.
    int sawFrames = 0;
    win::HostLoopResult closed = win::RunHostLoop(options, [](eng::Engine& engine) {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        // Queued while the loop is still being set up, so the loop finds it before running a frame
        // and reports 0.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // error begins with that text. Other errors go on to the assertion below.
    if (!closed.ok && closed.error.rfind("window: no display", 0) == 0) {
        if (InCi()) {
            FAIL() << closed.error;
        }
        GTEST_SKIP() << closed.error;
    }
    ASSERT_TRUE(closed.ok) << closed.error;
    EXPECT_EQ(closed.frames, 0);

    // Held outside the set-up function, so the subscription is still there when the frames run.
    std::vector<eng::Subscription> subscriptions;
    std::string graphicsApi;
    win::HostLoopResult quit = win::RunHostLoop(options, [&](eng::Engine& engine) {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        graphicsApi = engine.GetDevice().GraphicsDeviceType();
        subscriptions.push_back(engine.EachFrame(nullptr, [&engine, &sawFrames] {
            // Quit is called inside the third frame, which is still completed and counted.
            if (++sawFrames == 3) {
                engine.GetDevice().Quit();
            }
        }));
    });
    ASSERT_TRUE(quit.ok) << quit.error;
    EXPECT_EQ(quit.frames, 3);
    EXPECT_EQ(quit.sleeps, 0);
    // SDL picks the renderer by what the machine offers, so each of the three names is accepted.
    EXPECT_TRUE(graphicsApi == "OpenGL" || graphicsApi == "OpenGL ES" || graphicsApi == "Software") << graphicsApi;
}

// In the window: an idle scene is shown once, an animating one every frame, and an idle window
// that was uncovered is shown again.
TEST(HostLoopWindow, OnlyChangedOrUncoveredFramesArePresented) {
    struct Case {
        const char* name;
        bool animate;
        bool expose;
        long long presents;
    };
    constexpr long long Frames = 20;
    // The first frame is shown in each case. An idle scene adds nothing to that, changing text
    // adds the other 19, and one uncovering adds one.
    const Case cases[] = {
        {"idle", false, false, 1},
        {"animating", true, false, Frames},
        {"idle, uncovered", false, true, 2},
    };
    for (const Case& c : cases) {
        win::HostLoopOptions options;
        options.screenWidth = Width;
        options.screenHeight = Height;
        options.virtualClock = true;
        options.frames = Frames;
        // With the window hidden, the uncovering that the test counts on is the one it pushes
        // itself.
        options.windowSettings.hidden = true;
        // The scene, the subscriptions and the window pointer live out here because the function
        // run each frame refers to them after the set-up has returned.
        std::unique_ptr<KnownScene> scene;
        std::vector<eng::Subscription> subscriptions;
        win::SdlWindowBackend* window = nullptr;
        win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
            window = dynamic_cast<win::SdlWindowBackend*>(&engine.GetRenderBackend());
            scene = std::make_unique<KnownScene>(engine);
            subscriptions.push_back(engine.EachFrame(nullptr, [&c, &scene, &engine, &window] {
                const auto frame = engine.GetTime().FrameCount();
                // The text differs from the frame before each time, so no animated frame can be
                // taken for an unchanged one.
                if (c.animate) scene->text->SetText(frame % 2 == 0 ? "HH" : "II");
                // Frame 10 comes well after the first picture and leaves frames enough for the
                // event to be pumped and the picture shown again.
                if (c.expose && frame == 10) {
                    SDL_Event exposed{};
                    exposed.type = SDL_WINDOWEVENT;
                    exposed.window.windowID = window->WindowId();
                    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
                    SDL_PushEvent(&exposed);
                }
            }));
        });
        if (!result.ok && result.windowUnavailable) {
            if (InCi()) {
                FAIL() << result.error;
            }
            GTEST_SKIP() << result.error;
        }
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_EQ(result.frames, Frames) << c.name;
        // All 20 frames run in each case; drawn counts those that were presented.
        EXPECT_EQ(result.drawn, c.presents) << c.name;
    }
}

}  // namespace
