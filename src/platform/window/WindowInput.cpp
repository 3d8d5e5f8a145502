/*
 * Turns SDL events into touches, back keys, keyboard edits, pause changes and two request flags
 * that the host reads after pumping. Mouse and finger events pass through Queue, which maps the
 * point into the screen and finds the pointer id held by that source, so a press, its moves and
 * its release share one id. Points are mapped by the stored window size, so SetWindowSize has to
 * run before the first pointer event; until then they all land on the origin.
 */
#include "platform/window/WindowInput.h"

#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform::Window {

namespace eng = Platform::Engine;

namespace {
constexpr std::int64_t MouseSource = -1;  // finger ids are SDL's, never negative
}

FrameRect FitFrame(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        // Without a positive size on both sides there is no scale to take, so the frame is the
        // window itself, with negative sizes cut to 0.
        return {0, 0, std::max(0, windowWidth), std::max(0, windowHeight)};
    }
    // The smaller ratio lets both sides fit: a 1080x1920 screen in a 1000x960 window scales by 0.5
    // to 540x960, placed at x 230, y 0.
    const double scale = std::min(static_cast<double>(windowWidth) / screenWidth,
                                  static_cast<double>(windowHeight) / screenHeight);
    // The cap keeps the frame inside the window whatever the rounding does.
    const int w = std::min(windowWidth, static_cast<int>(std::lround(screenWidth * scale)));
    const int h = std::min(windowHeight, static_cast<int>(std::lround(screenHeight * scale)));
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

eng::Vector2 WindowToScreen(const FrameRect& frame, int screenWidth, int screenHeight, float x, float y) {
    // An empty frame would mean a division by zero below.
    if (frame.width <= 0 || frame.height <= 0) {
        return {0, 0};
    }
    // With that 1080x1920 screen in a 540x960 frame at x 230, window point (500,240) gives sx 540
    // and sy 480, returned as (540,1440) after the flip. A point in the left bar clamps to x 0.
    const float sx = (x - static_cast<float>(frame.x)) * static_cast<float>(screenWidth) / static_cast<float>(frame.width);
    const float sy = (y - static_cast<float>(frame.y)) * static_cast<float>(screenHeight) / static_cast<float>(frame.height);
    return {std::clamp(sx, 0.0f, static_cast<float>(screenWidth)),
            std::clamp(static_cast<float>(screenHeight) - sy, 0.0f, static_cast<float>(screenHeight))};
}

void WindowInput::SetWindowSize(int width, int height) {
    _windowWidth = width;
    _windowHeight = height;
}

FrameRect WindowInput::Frame() const {
    const eng::Device& d = _engine->GetDevice();
    return FitFrame(d.ScreenWidth(), d.ScreenHeight(), _windowWidth, _windowHeight);
}

// Returns -1 for a source that holds no pointer; real ids start at 0, so the two cannot be
// confused.
int WindowInput::Find(std::int64_t source) const {
    for (const Held& h : _held) {
        if (h.source == source) {
            return h.pointerId;
        }
    }
    return -1;
}

// A source that already holds an id gets the same one back, so a second press without a release
// takes no new pointer.
int WindowInput::Acquire(std::int64_t source) {
    if (int held = Find(source); held >= 0) {
        return held;
    }
    int id = 0;
    // Tries ids upwards until one is unused: with 0 and 2 held, the next source gets 1.
    while (std::any_of(_held.begin(), _held.end(), [id](const Held& h) { return h.pointerId == id; })) {
        ++id;
    }
    _held.push_back({source, id});
    return id;
}

// Makes the id free for the next press; a source that holds none changes nothing.
void WindowInput::Release(std::int64_t source) {
    _held.erase(std::remove_if(_held.begin(), _held.end(), [source](const Held& h) { return h.source == source; }),
                _held.end());
}

void WindowInput::Queue(std::int64_t source, int phase, float x, float y) {
    const eng::Device& d = _engine->GetDevice();
    // The frame is worked out again for each event, so a resize counts from the next point on.
    // Clamping lets a drag that strays into the bars go on along the screen's edge.
    const eng::Vector2 at = WindowToScreen(Frame(), d.ScreenWidth(), d.ScreenHeight(), x, y);
    auto& events = _engine->Extension<eng::EventSystem>();
    switch (static_cast<eng::TouchPhase>(phase)) {
        case eng::TouchPhase::Began:
            events.QueueTouch(Acquire(source), eng::TouchPhase::Began, at);
            break;
        case eng::TouchPhase::Moved:
            // Moves and releases of a source with no press behind them are dropped, so no touch
            // moves or ends that never began.
            if (int id = Find(source); id >= 0) {
                events.QueueTouch(id, eng::TouchPhase::Moved, at);
            }
            break;
        case eng::TouchPhase::Ended:
            if (int id = Find(source); id >= 0) {
                events.QueueTouch(id, eng::TouchPhase::Ended, at);
                // Released only after the end is queued, so a new press that reuses the id is
                // queued behind it.
                Release(source);
            }
            break;
    }
}

bool WindowInput::Handle(const SDL_Event& e) {
    const auto began = static_cast<int>(eng::TouchPhase::Began);
    const auto moved = static_cast<int>(eng::TouchPhase::Moved);
    const auto ended = static_cast<int>(eng::TouchPhase::Ended);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Presses SDL makes up from touches come again as finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                return false;
            }
            Queue(MouseSource, e.type == SDL_MOUSEBUTTONDOWN ? began : ended, static_cast<float>(e.button.x),
                  static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            // Only a move with the left button held drags; the pointer crossing the window does not.
            if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.state & SDL_BUTTON_LMASK) == 0 || Find(MouseSource) < 0) {
                return false;
            }
            Queue(MouseSource, moved, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int phase = e.type == SDL_FINGERDOWN ? began : e.type == SDL_FINGERUP ? ended : moved;
            // The mask clears the sign bit, so no finger can pass for MouseSource. SDL gives
            // finger positions as fractions of the window: 0.5 in a window 1000 wide becomes 500.
            Queue(static_cast<std::int64_t>(e.tfinger.fingerId) & INT64_MAX, phase,
                  e.tfinger.x * static_cast<float>(_windowWidth), e.tfinger.y * static_cast<float>(_windowHeight));
            return true;
        }
        case SDL_TEXTINPUT: {
            auto& keyboard = _engine->Extension<eng::TouchScreenKeyboard>();
            if (!keyboard.Visible()) {
                return false;
            }
            keyboard.Type(e.text.text);
            return true;
        }
        case SDL_KEYDOWN:
            // The open keyboard is offered the key first, so an Escape that cancels it does not
            // also go back. Keys it leaves, such as F12, carry on below.
            if (HandleKeyboardKey(e.key.keysym.sym, e.key.repeat != 0)) {
                return true;
            }
            // One press gives one back key or screenshot however long it is held. It also stops an
            // Escape still held down after the keyboard has closed from turning into a back key.
            if (e.key.repeat != 0) {
                return false;
            }
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                _engine->Extension<eng::EventSystem>().QueueBackKey();
                return true;
            }
            if (e.key.keysym.sym == SDLK_F12) {
                // Only noted here and saved after the pump; further presses before the flag is
                // taken add nothing.
                _screenshotRequested = true;
                return true;
            }
            return false;
        case SDL_QUIT:
            // Nothing resets this flag, so CloseRequested stays true from here on.
            _closeRequested = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                _closeRequested = true;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // Stored at once, so pointer events later in the same pump are mapped with the new
                // size.
                SetWindowSize(e.window.data1, e.window.data2);
                return true;
            }
            // A minimised window is the desktop's background: the game pauses as on a phone.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                _engine->SetApplicationPaused(e.window.event == SDL_WINDOWEVENT_MINIMIZED);
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool WindowInput::HandleKeyboardKey(int key, bool repeat) {
    auto& keyboard = _engine->Extension<eng::TouchScreenKeyboard>();
    if (!keyboard.Visible()) {
        return false;
    }
    switch (key) {
        case SDLK_BACKSPACE:
            keyboard.Backspace();  // held down, it keeps deleting
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A repeat is still reported as taken, but only the first press finishes the input.
            if (!repeat) {
                keyboard.Done();
            }
            return true;
        case SDLK_ESCAPE:
            // The open keyboard takes Escape: it is not the back key then.
            if (!repeat) {
                keyboard.Cancel();
            }
            return true;
        // Typed characters arrive as SDL_TEXTINPUT, so their key presses are not claimed here.
        default:
            return false;
    }
}

bool WindowInput::WantsTextInput() const { return _engine->Extension<eng::TouchScreenKeyboard>().Visible(); }

// Reads and clears in one step, so a request is served once even when the save then fails.
bool WindowInput::TakeScreenshotRequest() { return std::exchange(_screenshotRequested, false); }

}  // namespace Platform::Window
