#pragma once
// A render backend that paints each frame on an SDL surface through SDL's software renderer: no
// display is needed. Screenshots and the pixel tests use it.

#include "platform/engine/RenderBackend.h"
#include "platform/window/SdlPainter.h"

#include <memory>
#include <string>

struct SDL_Surface;

namespace Platform::Window {

class SdlPictureBackend final : public Platform::Engine::IRenderBackend {
public:
    // Throws std::runtime_error when SDL cannot make the surface or its renderer.
    explicit SdlPictureBackend(SdlPainterSettings settings = {});
    ~SdlPictureBackend() override;
    SdlPictureBackend(const SdlPictureBackend&) = delete;
    SdlPictureBackend& operator=(const SdlPictureBackend&) = delete;

    void Render(const Platform::Engine::Engine&) override { ++_frames; }
    Platform::Engine::ICameraPainter* Painter() override { return _painter.get(); }
    SdlPainter& GetPainter() { return *_painter; }
    long long FramesRendered() const { return _frames; }

    // Writes the last frame as a PNG; false, with the reason in `error` when given, when it cannot.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

private:
    SDL_Surface* _surface = nullptr;
    struct SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlPainter> _painter;
    long long _frames = 0;
};

// The frame texture of `painter` as a PNG at `path`.
bool SaveScreenshot(SdlPainter& painter, const std::string& path, std::string* error = nullptr);

}  // namespace Platform::Window
