#pragma once
// The window's events as engine input. The game is played by touch, so the left mouse button is a
// touch like a finger: each takes the lowest free pointer id from 0, and the input module's lock
// filters (which leave negative mouse ids alone) apply to it. Window points are mapped out of the
// bars around the frame and flipped to the engine's lower-left origin. Escape is the back key, F12
// asks for a screenshot, and closing the window asks the loop to end. Minimising pauses the
// application until the window is restored. A desktop window that loses the keyboard focus to
// another keeps running: that is no phone going to the background, and a battle must not stop. While the engine's on-screen
// keyboard is open, typed text goes to it, Backspace deletes, Enter is done and Escape cancels.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace Platform::Engine {
class Engine;
}

namespace Platform::Window {

// Where the frame sits in the window: scaled to fit, centred, with bars on the long side.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FrameRect&) const = default;
};
FrameRect FitFrame(int screenWidth, int screenHeight, int windowWidth, int windowHeight);
// A window point (top-left origin) as a screen point of the frame (lower-left origin), clamped
// into the screen.
Platform::Engine::Vector2 WindowToScreen(const FrameRect& frame, int screenWidth, int screenHeight, float x, float y);

class WindowInput {
public:
    explicit WindowInput(Platform::Engine::Engine& engine) : _engine(&engine) {}
    // The window's size in the points its events use.
    void SetWindowSize(int width, int height);
    FrameRect Frame() const;
    // Queues what the event means for the engine's next input step; false for an event it ignores.
    bool Handle(const SDL_Event& event);

    // The engine's keyboard is open, so the window should deliver text input.
    bool WantsTextInput() const;
    bool CloseRequested() const { return _closeRequested; }
    // True once per F12 press.
    bool TakeScreenshotRequest();

private:
    // A key for the open keyboard; false when no keyboard is open or the key is not its own.
    bool HandleKeyboardKey(int key, bool repeat);
    int Acquire(std::int64_t source);
    int Find(std::int64_t source) const;
    void Release(std::int64_t source);
    void Queue(std::int64_t source, int phase, float x, float y);

    Platform::Engine::Engine* _engine;
    int _windowWidth = 0;
    int _windowHeight = 0;
    // Pointer ids held by the mouse (source -1) and by fingers (their SDL ids).
    struct Held {
        std::int64_t source;
        int pointerId;
    };
    std::vector<Held> _held;
    bool _closeRequested = false;
    bool _screenshotRequested = false;
};

}  // namespace Platform::Window
