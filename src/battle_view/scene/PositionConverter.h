#pragma once
// The one mapping between field cells and the battle scene, and from the scene to the HUD canvas.
//
// Cell to scene ignores the field-centre node's rotation and scale: x = CellWidth * sign * (X - 46 +
// 0.5 + ox), z = CellHeight * (Y - 19 + 0.5 + oy) around the node's position on the ground. Scene to
// cell undoes the node's rotation and reads the row from the rotated offset's y with the scale's z;
// every client computes it this way, so the formula stays. The two are inverse only when the node
// turns its local y onto world z at scale 1, which is how the battle screen places the node.
// Everything is read from the node once, at construction; moving it later changes nothing.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <cstdint>

namespace Platform::Engine {
class Camera;
class RectTransform;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleView {

// Insets of a rectangle, as whole canvas units.
struct RectOffset {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

class PositionConverter {
public:
    // The grid's half sizes (92 / 2, 38 / 2): its centre lines lie just below these cells.
    static constexpr std::int32_t HalfGridX = 46;
    static constexpr std::int32_t HalfGridY = 19;

    // battleField marks the field's centre. A null canvas camera means an overlay canvas.
    PositionConverter(const Platform::Engine::Transform& battleField, const Platform::Engine::Camera* battleFieldCamera,
                      const Platform::Engine::Camera* canvasCamera,
                      const Platform::Engine::RectTransform* canvasRectTransform, bool isMirror);

    // Scene size of one cell. The width is the float just below one third, not the nearest one.
    float CellWidth;
    float CellHeight;
    // Canvas bounds that follower widgets and placement hints keep within.
    RectOffset HUDLimitRect;

    // offsetInCell is in cells from the cell's centre; a mirrored view mirrors it too.
    Platform::Engine::Vector3 ToWorldPosition(BattleInterface::FieldPosition fieldPos,
                                              Platform::Engine::Vector2 offsetInCell) const;
    // Floored, unclamped: points off the grid give cells outside it (-1 just left of it).
    BattleInterface::FieldPosition DisplayPositionToFieldCellPosition(Platform::Engine::Vector3 position) const;

    // The local point in parentRectTrans of the screen point where the battle-field camera sees
    // position, through the canvas camera.
    Platform::Engine::Vector2 WorldPositionToRectTransPosition(const Platform::Engine::RectTransform& parentRectTrans,
                                                               Platform::Engine::Vector3 position) const;
    // The same in the canvas's root rectangle; zero once that rectangle is gone.
    Platform::Engine::Vector2 WorldPositionToCanvasPosition(Platform::Engine::Vector3 position) const;
    Platform::Engine::Vector2 FieldPositionToCanvasPosition(BattleInterface::FieldPosition fieldPos) const;
    Platform::Engine::Vector2 ScreenPointToCanvasPosition(const Platform::Engine::RectTransform& parentRectTrans,
                                                          Platform::Engine::Vector2 screenPoint) const;

    // The scene size of a length in cells (callers pass a diameter for a full circle).
    Platform::Engine::Vector2 RadiusToDisplayScale(float radius) const;

    // Edges included.
    bool InDisplayPositionHUDLimitRect(Platform::Engine::Vector2 p) const;
    // p clamped into HUDLimitRect, y first, then x.
    Platform::Engine::Vector2 ReapDisplayPositionHUDLimitRect(Platform::Engine::Vector2 p) const;

    // Row 38 (two rows above the last playable one) on the left, row 1 on the right.
    Platform::Engine::Vector3 TopLeftDisplayPosition() const { return ToWorldPosition({1, 38}, {0, 0}); }
    Platform::Engine::Vector3 BottomRightDisplayPosition() const { return ToWorldPosition({90, 1}, {0, 0}); }

private:
    Platform::Engine::Vector3 _battleFieldCenter;
    Platform::Engine::Vector3 _battleFieldGlobalScale;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _battleFieldCamera;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _canvasCamera;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _canvasRectTransform;
    Platform::Engine::Quaternion _battleFieldRotationInverse;
    std::int32_t _xSignFactor;
};

}  // namespace Modules::BattleView
