#pragma once
// Seam for a window: the engine hands each finished frame to a backend, which reads the scene
// objects and never changes them. The null backend draws nothing, which is what headless means.

namespace Platform::Engine {

class Engine;
class ICameraPainter;

class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    // Called once per frame after the after-frame calls, before the end-of-frame routines.
    virtual void Render(const Engine& engine) = 0;
    // What fills the cameras' pixels (render/CameraPainter.h); null keeps the flat fills.
    virtual ICameraPainter* Painter() { return nullptr; }
};

class NullRenderBackend final : public IRenderBackend {
public:
    void Render(const Engine&) override { ++_framesRendered; }
    long long FramesRendered() const { return _framesRendered; }

private:
    long long _framesRendered = 0;
};

}  // namespace Platform::Engine
