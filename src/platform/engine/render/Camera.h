#pragma once
// A camera: which layers it sees, how it clears, where it draws and how world points map to the
// screen. Cameras register with the engine's CameraRegistry while enabled; the software renderer
// runs them in ascending depth (ties by enable order) each frame.
//
// Screen coordinates are pixels with (0, 0) at the lower-left corner of the target.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Platform::Engine {

class RenderTexture;
class RectTransform;

enum class CameraClearFlags : std::uint8_t { SolidColor = 2, Depth = 3 };

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
};

class Camera : public Cloneable<Camera> {
public:
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    std::uint32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(std::uint32_t mask) { _cullingMask = mask; }
    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (_cullingMask >> layer & 1u) != 0; }
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color c) { _backgroundColor = c; }
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool o) { _orthographic = o; }
    // Half the view's height in world units.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float s) { _orthographicSize = s; }
    // Vertical field of view in degrees (perspective only).
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClipPlane() const { return _near; }
    float FarClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane) {
        _near = nearPlane;
        _far = farPlane;
    }

    // Null draws to the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return _target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { _target = std::move(target); }
    // The target's size, or the device screen's.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

    // x, y in pixels; z the distance in front of the camera in world units.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const;

    // Draws this camera once into its target now, outside the frame's order (snapshots).
    void Render();

    // After this camera drew: `source` holds the picture (what lower-depth cameras left plus this
    // camera's drawing); the hook writes the output into `destination`. Unset: copied as it is.
    using PostRender = std::function<void(const RenderTexture& source, RenderTexture& destination)>;
    void SetPostRender(PostRender hook) { _postRender = std::move(hook); }
    const PostRender& GetPostRender() const { return _postRender; }
    // Fires after each draw of this camera (frame or Render()).
    Modules::Common::Event<Camera&>& Rendered() { return _rendered; }
    long long RenderCount() const { return _renderCount; }

    Camera() = default;
    Camera(const Camera& o)
        : Cloneable<Camera>(o), _depth(o._depth), _cullingMask(o._cullingMask), _clearFlags(o._clearFlags),
          _backgroundColor(o._backgroundColor), _orthographic(o._orthographic), _orthographicSize(o._orthographicSize),
          _fieldOfView(o._fieldOfView), _near(o._near), _far(o._far), _target(o._target), _postRender(o._postRender) {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class SoftwareRenderer;
    friend class CameraRegistry;
    float _depth = 0;
    std::uint32_t _cullingMask = 0xFFFFFFFFu;
    CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
    Color _backgroundColor{0.19f, 0.3f, 0.47f, 0};  // a mature engine's default blue
    bool _orthographic = true;                       // the game's views are all orthographic
    float _orthographicSize = 5;
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
    std::shared_ptr<RenderTexture> _target;
    PostRender _postRender;
    Modules::Common::Event<Camera&> _rendered;
    long long _renderCount = 0;
    std::uint64_t _enableOrder = 0;
};

// Live cameras of one engine (Engine::Extension).
class CameraRegistry {
public:
    explicit CameraRegistry(Engine&) {}
    // Enabled cameras in ascending depth, ties by the order they were enabled.
    const std::vector<Camera*>& ByDepth();
    std::size_t Count() const { return _cameras.size(); }

private:
    friend class Camera;
    std::vector<Camera*> _cameras;
    std::vector<Camera*> _sorted;
    std::uint64_t _nextOrder = 1;
};

}  // namespace Platform::Engine
