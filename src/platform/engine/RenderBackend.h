#pragma once
// Seam for a window: the engine hands each finished frame to a backend, which reads the scene
// objects and never changes them. The null backend draws nothing, which is what headless means.

namespace Platform::Engine {

class Engine;

class IRenderBackend {
public:
    virtual ~IRenderBackend() = default;
    // Called once per frame after the after-frame calls, before the end-of-frame routines.
    virtual void Render(const Engine& engine) = 0;
};

class NullRenderBackend final : public IRenderBackend {
public:
    void Render(const Engine&) override { ++_framesRendered; }
    long long FramesRendered() const { return _framesRendered; }

private:
    long long _framesRendered = 0;
};

}  // namespace Platform::Engine
