#pragma once
// Where a widget lands on the screen: its rectangle's lower-left and upper-right corners through
// the camera of the canvas it draws on (none for an overlay canvas, one unit a pixel).

#include "platform/engine/Transform.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <array>

namespace BattleViewTest {

inline std::array<Platform::Engine::Vector2, 2> ScreenCorners(const Platform::Engine::RectTransform& rect) {
    namespace eng = Platform::Engine;
    const eng::Camera* camera = nullptr;
    for (const eng::Transform* t = &rect.GetTransform(); t != nullptr; t = t->Parent()) {
        if (const auto* canvas = t->GetGameObject().GetComponent<eng::Canvas>()) {
            camera = canvas->WorldCamera();
        }
    }
    const auto corners = rect.GetWorldCorners();
    return {eng::WorldToScreenPoint(camera, corners[0]), eng::WorldToScreenPoint(camera, corners[2])};
}

}  // namespace BattleViewTest
