#pragma once
// A render backend that paints each frame into a frame texture of the device screen's size through
// a window's renderer, then shows it scaled to fit the window with bars on the long side: resizing
// the window changes neither the layouts nor the cameras. Its events reach the engine through
// WindowInput when the host pumps them, before each Engine::Step.

#include "platform/engine/RenderBackend.h"
#include "platform/window/SdlPainter.h"
#include "platform/window/WindowInput.h"

#include <memory>
#include <stdexcept>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace Platform::Window {

// No display could be opened (or SDL could not make the window).
class WindowUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowSettings {
    std::string title = "zorvane";
    // The window's first size; 0 takes the device screen's.
    int width = 0;
    int height = 0;
    bool hidden = false;
    // Where F12 saves the last frame.
    std::string screenshotPath = "screenshot.png";
    SdlPainterSettings painter;
};

class SdlWindowBackend final : public Platform::Engine::IRenderBackend {
public:
    // Opens the window for a screen of that size; throws WindowUnavailable without a display.
    SdlWindowBackend(int screenWidth, int screenHeight, WindowSettings settings = {});
    ~SdlWindowBackend() override;
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Shows the frame texture in the window when it was painted anew since last shown, or the
    // window was uncovered or resized: an unchanged picture is not presented again.
    void Render(const Platform::Engine::Engine& engine) override;
    // Frames shown in the window so far.
    long long Presents() const { return _presents; }
    Platform::Engine::ICameraPainter* Painter() override { return _painter.get(); }
    SdlPainter& GetPainter() { return *_painter; }

    // Feeds the window's pending events to `engine`'s input; false once the window asked to close
    // or another client destroyed it.
    bool PumpEvents(Platform::Engine::Engine& engine);
    WindowInput* Input() { return _input.get(); }
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    FrameRect Frame() const;
    std::uint32_t WindowId() const;
    SDL_Window* Window() const { return _window; }
    // The renderer's name (e.g. "opengl" or "software").
    std::string RendererName() const;

private:
    void SyncTextInput();
    // Destroyed by another client (X only).
    bool Gone() const;

    WindowSettings _settings;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlPainter> _painter;
    std::unique_ptr<WindowInput> _input;
    Platform::Engine::Engine* _inputEngine = nullptr;
    long long _presents = 0;
    long long _presentedFrame = -1;  // the painter's frame last shown
    bool _exposed = true;            // the window needs the frame shown again
    unsigned long _x11Window = 0;    // the X window id under X, else 0
};

}  // namespace Platform::Window
