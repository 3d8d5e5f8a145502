/*
 * Shows short notices through a single reusable toast. The controller finds or clones the toast,
 * wakes it, lets it restart its animation and then places it in canvas, screen or world space.
 * From then on the toast runs itself: each LateUpdate reads the animator's time, turns it into an
 * alpha for text and plate, and deactivates the object at the end. That object stays referenced
 * for the next message.
 */
#include "frame/PopupMessage.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

namespace Modules {

namespace eng = Platform::Engine;

// With the default 0.2, 1.4 and 0.4 the length is 2: 0.1 s gives 0.5, 1 s gives 1, and 1.8 s is
// 0.2 into the fade-out and gives 0.5. A zero FadeIn never divides, as its branch is then not
// entered.
float PopupMessageClip::AlphaAt(float seconds) const {
    if (seconds < 0 || seconds >= Length()) {
        return 0;
    }
    if (seconds < FadeIn) {
        return seconds / FadeIn;
    }
    const float leaving = seconds - FadeIn - Hold;
    return leaving <= 0 ? 1 : 1 - leaving / FadeOut;
}

void PopupMessage::LateUpdate() {
    const eng::Animator* animator = PopupAnimation.Get();
    if (animator == nullptr || animator->LayerCount() == 0) {
        return;
    }
    const eng::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    // In any other state the alpha and the active flag stay as they are.
    if (state.shortNameHash != PopupHash) {
        return;
    }
    // normalizedTime counts in state lengths, so 0.25 of a 2 s state is 0.5 s. In a looping state
    // it grows past 1, and the clip's length alone ends the toast.
    const float seconds = state.normalizedTime * state.length;
    // A state shorter than the clip ends the toast at its own end.
    if (seconds >= Clip.Length() || (!state.loop && state.normalizedTime >= 1)) {
        GetGameObject().SetActive(false);
        return;
    }
    SetAlpha(Clip.AlphaAt(seconds));
}

void PopupMessage::SetAlpha(float alpha) {
    if (auto* text = Message.Get()) text->SetAlpha(alpha);
    if (auto* plate = Plate.Get()) plate->SetAlpha(alpha);
}

void PopupMessage::Setup(const std::string& message, eng::Color /*color*/) {
    if (auto* animator = PopupAnimation.Get()) {
        animator->Play(PopupHash, -1, 0);
    }
    if (auto* text = Message.Get()) {
        text->SetText(message);
    }
    // Sets the starting alpha at once, 0 with the default fade-in, so new text does not appear at
    // the alpha the previous toast had reached.
    SetAlpha(Clip.AlphaAt(0));
}

void PopupMessage::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Message);
    map.Remap(PopupAnimation);
    map.Remap(Plate);
}

void PopupMessageController::Popup(const std::string& message, eng::Color color) {
    Popup(message, color, eng::Vector3{}, false, false);
}

void PopupMessageController::Popup(const std::string& message, eng::Color color, eng::Vector3 position,
                                   bool isScreenPosition, bool isCanvasPosition) {
    if (!_isVisible) {
        return;
    }
    eng::GameObject* parent = Parent.Get();
    if (const auto* rect = parent != nullptr ? parent->GetComponent<eng::RectTransform>() : nullptr) {
        // The toast object has no rectangle of its own, so nothing else lays the canvas out before
        // the toast is placed in it.
        rect->ApplyLayout();
    }
    PopupMessage* toast = _currentPopupMessage.Get();
    if (toast == nullptr) {
        PopupMessage* templ = PopupMessageTemplate.Get();
        if (templ == nullptr) {
            return;
        }
        toast = &GetEngine().Instantiate(*templ, parent != nullptr ? &parent->GetTransform() : nullptr);
        _currentPopupMessage = toast;
    } else {
        // A finished toast has deactivated itself, so it must be woken before Setup restarts it.
        toast->GetGameObject().SetActive(true);
    }
    toast->Setup(message, color);
    eng::Transform& t = toast->GetTransform();
    // A canvas position keeps its z, while a screen position ignores z and lands at 0. A screen
    // point that cannot be converted puts the toast at the parent's local origin.
    if (isCanvasPosition) {
        t.SetLocalPosition(position);
    } else if (isScreenPosition) {
        const eng::Vector2 p = ScreenPointToCanvasPosition(eng::Vector2{position.x, position.y});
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
    // Setting true again only lets later toasts through; the one hidden before stays inactive
    // until the next Popup call reuses it.
    _isVisible = visible;
}

eng::Vector2 PopupMessageController::ScreenPointToCanvasPosition(eng::Vector2 screenPosition) const {
    const eng::GameObject* parent = Parent.Get();
    const auto* rect = parent != nullptr ? parent->GetComponent<eng::RectTransform>() : nullptr;
    eng::Vector2 local;
    if (rect == nullptr || !eng::ScreenPointToLocalPointInRectangle(*rect, screenPosition, Camera.Get(), local)) {
        return eng::Vector2{};
    }
    return local;
}

void PopupMessageController::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Camera);
    map.Remap(Parent);
    map.Remap(PopupMessageTemplate);
}

}  // namespace Modules
