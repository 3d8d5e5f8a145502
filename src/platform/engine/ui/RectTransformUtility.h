#pragma once
// Screen points and UI rectangles through a camera (null: an overlay canvas, one unit per pixel).

#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

namespace Platform::Engine {

class Camera;
class RectTransform;

// The point of the rectangle's plane under `screen`, in the rectangle's local units; false when
// the view ray runs parallel to that plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const Camera* camera, Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const Camera* camera);
Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
// The screen position of the rectangle's centre as its canvas shows it.
Vector2 ScreenCenterOf(const RectTransform& rect);

}  // namespace Platform::Engine
