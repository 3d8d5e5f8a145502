#pragma once
// Placeholder, filled in with the render step.
namespace Platform::Engine {
class Camera;
class Engine;
class SoftwareRenderer {
public:
    explicit SoftwareRenderer(Engine&) {}
    void RenderCamera(Camera&) {}
};
}  // namespace Platform::Engine
