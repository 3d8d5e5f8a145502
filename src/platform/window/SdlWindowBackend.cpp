#include "platform/window/SdlWindowBackend.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"
#include "platform/window/X11Watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Platform::Window {

namespace {

// SDL's video, once started with a display, stays up for the whole process: the X, GL and D-Bus
// libraries it loads leave allocations behind when unloaded, and loading them again each window
// repeats that.
bool VideoUp() {
    static bool up = false;
    if (up) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw WindowUnavailable(std::string("window: no display can be opened: ") + SDL_GetError());
    }
    // Without a display SDL falls back to drivers that show nothing; only a request names them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowUnavailable("window: no display can be opened: only the " + std::string(driver) + " video driver started");
    }
    up = true;
    return true;
}

}  // namespace

SdlWindowBackend::SdlWindowBackend(int screenWidth, int screenHeight, WindowSettings settings)
    : _settings(std::move(settings)) {
    VideoUp();
    const int w = _settings.width > 0 ? _settings.width : screenWidth;
    const int h = _settings.height > 0 ? _settings.height : screenHeight;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (_settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    _window = SDL_CreateWindow(_settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (_window == nullptr) {
        throw WindowUnavailable(std::string("window: cannot open a window: ") + SDL_GetError());
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (_renderer == nullptr) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(_window);
        throw WindowUnavailable("window: cannot make a renderer: " + why);
    }
    // Under X another client may destroy the window: its DestroyNotify comes as a system event.
    // Asked after the renderer is made: a GL renderer makes the window anew.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        _x11Window = info.info.x11.window;
        X11Watch::Watch(_x11Window);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    _painter = std::make_unique<SdlPainter>(_renderer, _settings.painter);
}

SdlWindowBackend::~SdlWindowBackend() {
    _painter.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
}

FrameRect SdlWindowBackend::Frame() const {
    int ww = 0;
    int wh = 0;
    SDL_GetRendererOutputSize(_renderer, &ww, &wh);
    return FitFrame(_painter->FrameWidth(), _painter->FrameHeight(), ww, wh);
}

bool SdlWindowBackend::Gone() const { return _x11Window != 0 && X11Watch::Gone(_x11Window); }

void SdlWindowBackend::Render(const Platform::Engine::Engine&) {
    const long long painted = _painter->FramesPainted();
    if ((painted == _presentedFrame && !_exposed) || Gone()) {
        return;
    }
    _presentedFrame = painted;
    _exposed = false;
    ++_presents;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    if (SDL_Texture* frame = _painter->FrameTexture()) {
        const FrameRect f = Frame();
        const SDL_Rect dst{f.x, f.y, f.width, f.height};
        // Shown as it is: the screen's alpha is no opacity against the bars.
        SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(frame, 255, 255, 255);
        SDL_SetTextureAlphaMod(frame, 255);
        SDL_RenderCopy(_renderer, frame, nullptr, &dst);
        SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderPresent(_renderer);
}

bool SdlWindowBackend::PumpEvents(Platform::Engine::Engine& engine) {
    if (!_input || _inputEngine != &engine) {
        _input = std::make_unique<WindowInput>(engine);
        _inputEngine = &engine;
        engine.Extension<Platform::Engine::SoftwareRenderer>();  // a window shows frames even with no camera
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    _input->SetWindowSize(w, h);
    SyncTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_SYSWMEVENT) {
            if (_x11Window != 0 && e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
                X11Watch::TakeDestroyNotify(&e.syswm.msg->msg.x11.event, _x11Window);
            }
            continue;
        }
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)) {
            _exposed = true;
        }
        _input->Handle(e);
        // Enter or Escape may have closed the keyboard: later keys of the same pump are keys again.
        SyncTextInput();
    }
    if (_input->TakeScreenshotRequest()) {
        std::string error;
        if (!SaveScreenshot(_settings.screenshotPath, &error)) {
            engine.GetLog().Warning(error);
        }
    }
    // A window destroyed from outside ends the loop as a closed one does.
    return !_input->CloseRequested() && !Gone();
}

void SdlWindowBackend::SyncTextInput() {
    // SDL delivers text input only while it is started; it is off unless the keyboard is open.
    const bool wanted = _input->WantsTextInput();
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
}

bool SdlWindowBackend::SaveScreenshot(const std::string& path, std::string* error) {
    return Platform::Window::SaveScreenshot(*_painter, path, error);
}

std::uint32_t SdlWindowBackend::WindowId() const { return SDL_GetWindowID(_window); }

std::string SdlWindowBackend::RendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr ? info.name : "";
}

}  // namespace Platform::Window
