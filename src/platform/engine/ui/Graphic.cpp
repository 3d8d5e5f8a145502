/*
 * Finds a graphic's rectangle and canvas, and multiplies its own alphas with those of the groups
 * above it.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace Platform::Engine {

float Graphic::EffectiveAlpha() const {
    RectTransform* rect = GetRectTransform();
    return _color.a * _alpha * (rect != nullptr ? GroupStateOf(*rect).alpha : 1);
}

RectTransform* Graphic::GetRectTransform() const {
    if (RectTransform* r = _rect.Get()) {
        return r;
    }
    // Reached when nothing is cached or the cached rectangle is gone. A failed search leaves the
    // cache empty, so the next call searches again.
    RectTransform* found = GetComponent<RectTransform>();
    _rect = found;
    return found;
}

Canvas* Graphic::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace Platform::Engine
