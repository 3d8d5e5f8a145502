#pragma once
// A canvas roots a tree of UI rectangles and says how it meets the screen: drawn over everything
// (overlay, one unit per pixel) or placed in front of a camera so that it fills that camera's view.
// A canvas group scales the alpha of its subtree and can make it ignore taps.

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <vector>

namespace Platform::Engine {

class Camera;
class Graphic;
class RectTransform;

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

class Canvas : public Cloneable<Canvas> {
public:
    RenderMode GetRenderMode() const { return _worldCamera ? RenderMode::ScreenSpaceCamera : RenderMode::ScreenSpaceOverlay; }
    // With a camera the canvas is placed in front of it; null makes it an overlay canvas.
    Camera* WorldCamera() const { return _worldCamera.Get(); }
    void SetWorldCamera(Camera* camera);
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float d) { _planeDistance = d; }
    // Among canvases of the same camera, higher draws (and is hit) later.
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // No canvas above it in the hierarchy.
    bool IsRootCanvas() const;
    // The camera's (or the device screen's) size in pixels.
    Vector2 ScreenSize() const;
    // Places the canvas object so that its rectangle covers the screen; a screen without width or
    // height leaves it where it was.
    void PlaceInWorld() const;
    // Graphics of the subtree (active, enabled) in drawing order: depth first, siblings in order.
    void CollectGraphics(std::vector<Graphic*>& out) const;

    Canvas() = default;
    Canvas(const Canvas& o)
        : Cloneable<Canvas>(o), _worldCamera(o._worldCamera), _planeDistance(o._planeDistance), _sortingOrder(o._sortingOrder) {}
    void RemapReferences(const ReferenceMap& map) override { map.Remap(_worldCamera); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ObjectRef<Camera> _worldCamera;
    float _planeDistance = 100;  // a mature engine's default
    int _sortingOrder = 0;
};

class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;
    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool b) { _blocksRaycasts = b; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool b) { _interactable = b; }
    // Groups above this one have no effect on its subtree.
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool b) { _ignoreParentGroups = b; }

private:
    float _alpha = 1;
    bool _blocksRaycasts = true;
    bool _interactable = true;
    bool _ignoreParentGroups = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Live root canvases of one engine (Engine::Extension), in enable order.
class CanvasRegistry {
public:
    explicit CanvasRegistry(Engine&) {}
    const std::vector<Canvas*>& Canvases() const { return _canvases; }

private:
    friend class Canvas;
    std::vector<Canvas*> _canvases;
};

// Product of the group alphas above `object` (itself included, up to its canvas) and whether every
// group lets taps through and allows interaction. Groups are read on UI rectangles only.
struct GroupState {
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};
GroupState GroupStateOf(const GameObject& object);
GroupState GroupStateOf(const RectTransform& rect);

}  // namespace Platform::Engine
