#include "frame/PopupMessage.h"

#include "platform/engine/Engine.h"

namespace Modules {

namespace eng = Platform::Engine;

void PopupMessage::Setup(const std::string& message, Color /*color*/) {
    if (auto* animator = PopupAnimation.Get()) {
        animator->Play(PopupStateName, -1, 0);
    }
    if (auto* text = Message.Get()) {
        text->text = message;
    }
}

void PopupMessage::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Message);
    map.Remap(PopupAnimation);
}

void PopupMessageController::Popup(const std::string& message, Color color) {
    Popup(message, color, eng::Vector3{}, false, false);
}

void PopupMessageController::Popup(const std::string& message, Color color, eng::Vector3 position,
                                   bool isScreenPosition, bool isCanvasPosition) {
    if (!_isVisible) {
        return;
    }
    PopupMessage* toast = _currentPopupMessage.Get();
    if (toast == nullptr) {
        PopupMessage* templ = PopupMessageTemplate.Get();
        if (templ == nullptr) {
            return;
        }
        eng::GameObject* parent = Parent.Get();
        toast = &GetEngine().Instantiate(*templ, parent != nullptr ? &parent->GetTransform() : nullptr);
        _currentPopupMessage = toast;
    } else {
        toast->GetGameObject().SetActive(true);
    }
    toast->Setup(message, color);
    eng::Transform& t = toast->GetTransform();
    if (isCanvasPosition) {
        t.SetLocalPosition(position);
    } else if (isScreenPosition) {
        const Vector2 p = ScreenPointToCanvasPosition(Vector2{position.x, position.y});
        t.SetLocalPosition(eng::Vector3{p.x, p.y, 0});
    } else {
        t.SetPosition(position);
    }
}

void PopupMessageController::SetVisible(bool visible) {
    if (!visible) {
        if (auto* toast = _currentPopupMessage.Get()) {
            toast->GetGameObject().SetActive(false);
        }
    }
    _isVisible = visible;
}

Vector2 PopupMessageController::ScreenPointToCanvasPosition(Vector2 /*screenPosition*/) const {
    // The engine has no canvas rectangles yet, so the conversion always fails: (0, 0).
    return Vector2{};
}

void PopupMessageController::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Camera);
    map.Remap(Parent);
    map.Remap(PopupMessageTemplate);
}

}  // namespace Modules
