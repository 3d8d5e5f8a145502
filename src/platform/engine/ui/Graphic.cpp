#include "platform/engine/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace Platform::Engine {

float Graphic::EffectiveAlpha() const { return _color.a * _alpha * GroupStateOf(GetGameObject()).alpha; }

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace Platform::Engine
