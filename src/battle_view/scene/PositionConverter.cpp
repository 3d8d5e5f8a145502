/*
 * Converts between field cells, scene points and HUD canvas points. The constructor captures the
 * field node's centre, scale and inverse rotation, which the later conversions share with the cell
 * sizes and the mirror sign. A cell reaches the canvas in steps: cell to scene point, scene point
 * to screen through the battle-field camera, then screen to a rectangle's local point through the
 * canvas camera. Limiting a point to the HUD bounds is a separate step left to the caller.
 */
#include "battle_view/scene/PositionConverter.h"

#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using BattleInterface::FieldPosition;

PositionConverter::PositionConverter(const eng::Transform& battleField, const eng::Camera* battleFieldCamera,
                                     const eng::Camera* canvasCamera, const eng::RectTransform* canvasRectTransform,
                                     bool isMirror)
    : CellWidth(0.3333333f),
      CellHeight(0.424264f),
      HUDLimitRect{-760, 760, 295, -200},
      _battleFieldCamera(battleFieldCamera),
      _canvasCamera(canvasCamera),
      _canvasRectTransform(canvasRectTransform),
      _xSignFactor(isMirror ? -1 : 1) {
    eng::Vector3 center = battleField.Position();
    // Dropping the height puts the cells at y 0, however high the node stands.
    center.y = 0;
    _battleFieldCenter = center;
    _battleFieldGlobalScale = battleField.LossyScale();
    _battleFieldRotationInverse = eng::Quaternion::Inverse(battleField.Rotation());
}

eng::Vector3 PositionConverter::ToWorldPosition(FieldPosition fieldPos, eng::Vector2 offsetInCell) const {
    const float sign = static_cast<float>(_xSignFactor);
    // The 0.5 moves from a cell's edge to its centre. Column 46 gives 46 - 46 + 0.5 = 0.5 cells,
    // about 0.167 right of the centre; mirrored it gives -0.167, where column 45 lies unmirrored.
    const float x =
        CellWidth * (sign * (offsetInCell.x + (static_cast<float>(fieldPos.X - HalfGridX) + 0.5f)));
    const float z = CellHeight * (offsetInCell.y + (static_cast<float>(fieldPos.Y - HalfGridY) + 0.5f));
    return _battleFieldCenter + eng::Vector3(x, 0, z);
}

FieldPosition PositionConverter::DisplayPositionToFieldCellPosition(eng::Vector3 position) const {
    const eng::Vector3 d = _battleFieldRotationInverse * (position - _battleFieldCenter);
    // Multiplying by the same sign undoes the mirroring, as -1 * -1 = 1. At scale 1 an unmirrored
    // offset of 0.167 gives 0.5 + 46 = 46.5, floored to column 46.
    const float x = d.x * static_cast<float>(_xSignFactor) / (CellWidth * _battleFieldGlobalScale.x) +
                    static_cast<float>(HalfGridX);
    // The rotated offset's y with the scale's z: see the header.
    const float y = d.y / (CellHeight * _battleFieldGlobalScale.z) + static_cast<float>(HalfGridY);
    // A plain cast would round towards zero and turn -0.5 into cell 0, which is on the grid.
    return {static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y))};
}

eng::Vector2 PositionConverter::WorldPositionToRectTransPosition(const eng::RectTransform& parentRectTrans,
                                                                 eng::Vector3 position) const {
    const eng::Vector2 screen = eng::WorldToScreenPoint(_battleFieldCamera.Get(), position);
    return ScreenPointToCanvasPosition(parentRectTrans, screen);
}

eng::Vector2 PositionConverter::WorldPositionToCanvasPosition(eng::Vector3 position) const {
    const eng::RectTransform* canvas = _canvasRectTransform.Get();
    return canvas != nullptr ? WorldPositionToRectTransPosition(*canvas, position) : eng::Vector2{};
}

eng::Vector2 PositionConverter::FieldPositionToCanvasPosition(FieldPosition fieldPos) const {
    return WorldPositionToCanvasPosition(ToWorldPosition(fieldPos, {0, 0}));
}

eng::Vector2 PositionConverter::ScreenPointToCanvasPosition(const eng::RectTransform& parentRectTrans,
                                                            eng::Vector2 screenPoint) const {
    // The success flag is not looked at: a ray parallel to the canvas leaves the zero point.
    eng::Vector2 local;
    eng::ScreenPointToLocalPointInRectangle(parentRectTrans, screenPoint, _canvasCamera.Get(), local);
    return local;
}

// Cells are taller than they are wide, so a circle in cells becomes an ellipse: 3 gives about 1 by
// 1.27.
eng::Vector2 PositionConverter::RadiusToDisplayScale(float radius) const {
    return {CellWidth * radius, CellHeight * radius};
}

bool PositionConverter::InDisplayPositionHUDLimitRect(eng::Vector2 p) const {
    const auto& r = HUDLimitRect;
    // y grows upwards here, so top (295) is the larger bound and bottom (-200) the smaller.
    return !(p.y > static_cast<float>(r.top) || p.y < static_cast<float>(r.bottom) ||
             p.x < static_cast<float>(r.left) || p.x > static_cast<float>(r.right));
}

eng::Vector2 PositionConverter::ReapDisplayPositionHUDLimitRect(eng::Vector2 p) const {
    const auto& r = HUDLimitRect;
    // Each axis is clamped on its own: (800, -250) becomes (760, -200).
    if (p.y > static_cast<float>(r.top)) {
        p.y = static_cast<float>(r.top);
    } else if (p.y < static_cast<float>(r.bottom)) {
        p.y = static_cast<float>(r.bottom);
    }
    if (p.x < static_cast<float>(r.left)) {
        p.x = static_cast<float>(r.left);
    } else if (p.x > static_cast<float>(r.right)) {
        p.x = static_cast<float>(r.right);
    }
    return p;
}

}  // namespace Modules::BattleView
