#pragma once
// The loop a program runs an engine in: in a window on the real clock (at most 60 frames a second,
// the window's events pumped before each step), or on a virtual clock of 1/60 s a frame that never
// sleeps; in a window or on the software picture. It runs N frames or until the window closes or
// the engine's device asks to quit, and saves the last frame when asked. The engine's device gets
// the desktop's facts and opens links through xdg-open (DesktopHost.h).
//
// The engine steps every frame (animations, toasts, timers and routines run), but a frame is drawn
// and shown only when some camera's picture changed (SoftwareRenderer's drawing only changes);
// otherwise the loop sleeps to the next frame.

#include "platform/window/SdlWindowBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform::Engine {
class Engine;
}

namespace Platform::Window {

struct HostLoopFrame;

struct HostLoopOptions {
    bool window = true;         // false: the software picture, which needs no display
    bool virtualClock = false;  // true: 1/60 s a frame, stepped without sleeping
    long long frames = 0;       // 0: until the loop ends
    std::string screenshotPath; // the last frame is saved there when set
    int screenWidth = 1334;     // the device screen the layouts are drawn for
    int screenHeight = 750;
    WindowSettings windowSettings;
    SdlPainterSettings pictureSettings;
    // Waits between frames on the real clock; tests replace it.
    std::function<void(double seconds)> sleep;
    // Starts the program that opens a link (xdg-open); tests replace it.
    std::function<bool(const std::vector<std::string>& argv)> openLink;
    // Called after each frame, before its sleep; false ends the loop. Tests and benchmarks.
    std::function<bool(Platform::Engine::Engine&, const HostLoopFrame&)> afterFrame;
};

// What one frame cost and showed.
struct HostLoopFrame {
    long long index = 0;     // from 1
    bool drawn = false;      // the picture changed and was drawn (and shown in a window)
    double workSeconds = 0;  // main-thread time of the frame: step, draw and present, no sleep
    double sinceOpened = 0;  // seconds from the window (or picture) being made to the frame's end
};

struct HostLoopResult {
    bool ok = false;
    std::string error;  // one line when not ok
    // No display could be opened (the error says so).
    bool windowUnavailable = false;
    long long frames = 0;
    // Frames whose picture changed and was drawn; in a window, frames shown.
    long long drawn = 0;
    int sleeps = 0;
    // From the window (or picture) being made to the end of the first drawn frame.
    double firstFrameSeconds = -1;
};

// Makes the backend and the engine, hands the engine to `setup` (register and boot its scenes,
// wire its objects), then steps it. `setup` runs before the first frame.
HostLoopResult RunHostLoop(const HostLoopOptions& options, const std::function<void(Platform::Engine::Engine&)>& setup);

}  // namespace Platform::Window
