// The window's events as engine input, fed straight to the translator: no display needed.

#include "KnownScene.h"
#include "foundation/Clock.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/window/WindowInput.h"

#include <SDL.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

// Feeds hand-made SDL events to WindowInput and checks what the engine then reports, so no window
// has to exist. The first test covers the plain geometry of FitFrame and WindowToScreen. The
// others boot an engine, build a translator on it and look at two things: the result of Handle,
// which tells whether the event was taken, and the engine state behind it. Pointer and back-key
// state is read after an engine step, so a Step stands between feeding such an event and checking
// it.
TEST(WindowInput, TheFrameFitsTheWindowWithBarsAndPointsMapOutOfThem) {
    struct Case {
        int ww, wh;
        win::FrameRect frame;
        float x, y;  // a window point
        eng::Vector2 screen;
    };
    // Window y grows downwards and screen y upwards, so the mapping flips it. At 960x480 the scale
    // is 2 with a 160 wide bar on the left: window point (480, 240) gives x = (480 - 160) / 2 =
    // 160 and y = (480 - 240) / 2 = 120. Points in a bar are clamped: at 320x480 the frame ends at
    // y 360, so y 470 gives 0.
    const Case cases[] = {
        {320, 240, {0, 0, 320, 240}, 0, 0, {0, 240}},
        {320, 240, {0, 0, 320, 240}, 160, 60, {160, 180}},
        {960, 480, {160, 0, 640, 480}, 160, 480, {0, 0}},
        {960, 480, {160, 0, 640, 480}, 480, 240, {160, 120}},
        {960, 480, {160, 0, 640, 480}, 20, 100, {0, 190}},       // in the left bar: the screen's edge
        {320, 480, {0, 120, 320, 240}, 100, 130, {100, 230}},    // bars above and below
        {320, 480, {0, 120, 320, 240}, 100, 470, {100, 0}},
    };
    for (const Case& c : cases) {
        const win::FrameRect f = win::FitFrame(Width, Height, c.ww, c.wh);
        EXPECT_EQ(f, c.frame) << c.ww << "x" << c.wh;
        const eng::Vector2 s = win::WindowToScreen(f, Width, Height, c.x, c.y);
        EXPECT_NEAR(s.x, c.screen.x, 1e-4f) << c.ww << "x" << c.wh << " " << c.x << "," << c.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-4f) << c.ww << "x" << c.wh << " " << c.x << "," << c.y;
    }
}

// Pointer ids are slots handed out in order of arrival, not SDL's own ids: the finger with id 77
// becomes pointer 0 and the mouse, pressed second, pointer 1.
TEST(WindowInput, TheMouseAndFingersTakeTheLowestFreePointerIdsFromZero) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.GetDevice().SetScreenSize(Width, Height);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& events = engine.Extension<eng::EventSystem>();
    win::WindowInput input(engine);
    input.SetWindowSize(Width, Height);
    auto handle = [&](SDL_Event e) { return input.Handle(e); };
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    // SDL gives touch positions as fractions of the window from 0 to 1, but mouse positions in
    // window units, so the two events need different scaling.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 10;
    mouse.button.y = 10;
    EXPECT_TRUE(handle(finger));
    EXPECT_TRUE(handle(mouse));
    engine.Step(1.0f / 60);
    EXPECT_TRUE(events.IsPointerDown(0));  // the finger
    EXPECT_TRUE(events.IsPointerDown(1));  // the mouse
    EXPECT_FALSE(events.IsPointerDown(-1));

    // A press SDL makes up from a touch, and the right button, are no touches.
    SDL_Event synthetic = mouse;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(handle(synthetic));
    SDL_Event right = mouse;
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(handle(right));
    // The pointer crossing the window with no button held moves no touch.
    SDL_Event hover{};
    hover.type = SDL_MOUSEMOTION;
    hover.motion.x = 50;
    hover.motion.y = 50;
    EXPECT_FALSE(handle(hover));
    // The button mask in the motion event decides, not the earlier press: the left press above was
    // taken and still holds pointer 1, yet motion with an empty mask was refused.
    hover.motion.state = SDL_BUTTON_LMASK;
    EXPECT_TRUE(handle(hover));

    SDL_Event up = finger;
    up.type = SDL_FINGERUP;
    EXPECT_TRUE(handle(up));
    engine.Step(1.0f / 60);
    EXPECT_FALSE(events.IsPointerDown(0));
    SDL_Event second = finger;
    second.tfinger.fingerId = 78;
    handle(second);  // takes the id the first finger left
    engine.Step(1.0f / 60);
    EXPECT_TRUE(events.IsPointerDown(0));
    // The mouse keeps id 1 although id 0 was freed and given out again; ids held by other pointers
    // do not shift down.
    EXPECT_TRUE(events.IsPointerDown(1));
}

// Runs one translator through a cancelled and two finished keyboard sessions, with the closed
// state checked before and after, because the same Escape key means cancel in one state and back
// in the other.
TEST(WindowInput, WhileTheKeyboardIsOpenTextGoesToItEnterIsDoneAndEscapeCancels) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& events = engine.Extension<eng::EventSystem>();
    auto& keyboard = engine.Extension<eng::TouchScreenKeyboard>();
    win::WindowInput input(engine);
    auto text = [](const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
        return e;
    };
    auto key = [](SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    };

    // No keyboard open: text is ignored and Escape is the back key.
    EXPECT_FALSE(input.WantsTextInput());
    EXPECT_FALSE(input.Handle(text("a")));
    EXPECT_FALSE(input.Handle(key(SDLK_BACKSPACE)));

    keyboard.Open("AB");
    EXPECT_TRUE(input.WantsTextInput());
    EXPECT_TRUE(input.Handle(text("CD\xC3\xA9")));
    EXPECT_TRUE(input.Handle(key(SDLK_BACKSPACE)));
    EXPECT_TRUE(input.Handle(key(SDLK_BACKSPACE, true)));  // a held Backspace keeps deleting
    // "AB" plus the typed text is "ABCD" and a two-byte character. The first Backspace removes
    // that character whole and the repeated one removes D. Deleting byte by byte would leave
    // "ABCD".
    EXPECT_EQ(keyboard.Text(), "ABC");
    EXPECT_TRUE(input.Handle(key(SDLK_ESCAPE)));
    // The step gives a wrongly forwarded Escape the chance to show up as the back key, which the
    // check after the status rules out.
    engine.Step(1.0f / 60);
    EXPECT_EQ(keyboard.GetStatus(), eng::TouchScreenKeyboard::Status::Canceled);
    EXPECT_FALSE(events.BackKeyDown());
    EXPECT_FALSE(input.WantsTextInput());

    // Opening again replaces the text left from the cancelled session, so typing x gives "x" and
    // not "ABCx".
    keyboard.Open("");
    EXPECT_TRUE(input.Handle(text("x")));
    EXPECT_TRUE(input.Handle(key(SDLK_RETURN)));
    EXPECT_EQ(keyboard.GetStatus(), eng::TouchScreenKeyboard::Status::Done);
    EXPECT_EQ(keyboard.Text(), "x");
    keyboard.Open("");
    // SDL reports the keypad's Enter under a keycode of its own, so it needs its own check beside
    // Return.
    EXPECT_TRUE(input.Handle(key(SDLK_KP_ENTER)));
    EXPECT_EQ(keyboard.GetStatus(), eng::TouchScreenKeyboard::Status::Done);

    // Closed again: Escape is the back key once more.
    EXPECT_TRUE(input.Handle(key(SDLK_ESCAPE)));
    engine.Step(1.0f / 60);
    EXPECT_TRUE(events.BackKeyDown());
}

}  // namespace

namespace {

// Counts what the engine tells its components about the application's state.
class StateProbe : public eng::Cloneable<StateProbe> {
public:
    StateProbe() = default;
    // Copies the base part alone, so a cloned probe starts with an empty record instead of the
    // calls its source saw.
    StateProbe(const StateProbe& o) : Cloneable(o) {}
    std::vector<std::string> seen;

protected:
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
};

TEST(WindowInput, MinimisingPausesTheApplicationAndLosingTheFocusDoesNot) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.GetDevice().SetScreenSize(Width, Height);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    auto& probe = engine.CreateGameObject("Probe").AddComponent<StateProbe>();
    engine.Step(1.0f / 60);
    win::WindowInput input(engine);
    auto window = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return input.Handle(e);
    };
    // Focus events are refused and leave the engine focused, so neither "blur" nor "focus" may
    // turn up in the probe's list.
    EXPECT_FALSE(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(engine.ApplicationFocused());
    EXPECT_TRUE(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(engine.ApplicationPaused());
    EXPECT_TRUE(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    // A restore of a window that was never minimised (an unmaximise) is no resume.
    EXPECT_TRUE(window(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(engine.ApplicationPaused());
    // The exact list also proves the second restore silent: Handle returned true for it, but no
    // second "resume" was recorded.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"pause", "resume"}));
}

}  // namespace
