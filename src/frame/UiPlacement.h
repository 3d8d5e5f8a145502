#pragma once
// Moving an object to a local position whether or not it is a rectangle: a rectangle's local
// position is derived from its anchored position, so a rectangle moves through that.

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules::Common {

inline void PlaceLocal(Platform::Engine::Transform& t, Platform::Engine::Vector3 local) {
    if (auto* rect = t.GetGameObject().GetComponent<Platform::Engine::RectTransform>()) {
        rect->ApplyLayout();
        const Platform::Engine::Vector3 now = t.LocalPosition();
        const Platform::Engine::Vector2 anchored = rect->AnchoredPosition();
        rect->SetAnchoredPosition({anchored.x + (local.x - now.x), anchored.y + (local.y - now.y)});
        t.SetLocalPosition({t.LocalPosition().x, t.LocalPosition().y, local.z});
    } else {
        t.SetLocalPosition(local);
    }
}

// The local position as its rectangle lays it out now.
inline Platform::Engine::Vector3 PlacedLocal(const Platform::Engine::Transform& t) {
    if (auto* rect = t.GetGameObject().GetComponent<Platform::Engine::RectTransform>()) {
        rect->ApplyLayout();
    }
    return t.LocalPosition();
}

}  // namespace Modules::Common
