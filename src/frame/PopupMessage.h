#pragma once
// Toasts: one toast object, cloned from a template on first use and reused, so a new toast
// replaces the one on show and restarts its animation. The animator's state "Popup" keeps the
// time; the toast's clip turns that time into the text's alpha (fade in, hold, fade out) and hides
// the toast once the state has played to its end.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"

#include <string>

namespace Modules {

// The content of the state "Popup", in seconds.
struct PopupMessageClip {
    float FadeIn = 0.2f;   // quick enough not to delay the notice
    float Hold = 1.4f;     // about as long as a short notice takes to read
    float FadeOut = 0.4f;  // slow enough to read as leaving, not as a flicker
    float Length() const { return FadeIn + Hold + FadeOut; }
    // The text's alpha `seconds` into the state; 0 from the end on.
    float AlphaAt(float seconds) const;
};

class PopupMessage : public Platform::Engine::Cloneable<PopupMessage> {
public:
    static constexpr const char* PopupStateName = "Popup";
    static constexpr int PopupHash = Platform::Engine::Animator::StringToHash("Popup");

    // Scene content.
    Platform::Engine::ObjectRef<Platform::Engine::Text> Message;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> PopupAnimation;
    // The dark plate behind the text, so that it reads over any screen; fades with the text.
    Platform::Engine::ObjectRef<Platform::Engine::Graphic> Plate;
    PopupMessageClip Clip;

    // Plays "Popup" from its beginning and shows `message`. The colour does not tint the toast.
    void Setup(const std::string& message, Platform::Engine::Color color);

protected:
    // After the animator's step: the alpha of this frame, or the end of the toast.
    void LateUpdate() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void SetAlpha(float alpha);
};

class PopupMessageController : public Platform::Engine::Cloneable<PopupMessageController> {
public:
    // Root-scene content.
    Platform::Engine::ObjectRef<Platform::Engine::Camera> Camera;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Parent;
    Platform::Engine::ObjectRef<PopupMessage> PopupMessageTemplate;

    // At the world origin.
    void Popup(const std::string& message, Platform::Engine::Color color);
    // `position` in the canvas (isCanvasPosition wins), on the screen, or in the world.
    void Popup(const std::string& message, Platform::Engine::Color color, Platform::Engine::Vector3 position, bool isScreenPosition,
               bool isCanvasPosition);
    // False hides the toast on show and drops later toasts until set true again.
    void SetVisible(bool visible);
    // In `Parent`'s local units as seen through `Camera`; (0, 0) when the point cannot be converted.
    Platform::Engine::Vector2 ScreenPointToCanvasPosition(Platform::Engine::Vector2 screenPosition) const;

    PopupMessage* CurrentPopupMessage() const { return _currentPopupMessage.Get(); }

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    Platform::Engine::ObjectRef<PopupMessage> _currentPopupMessage;
    bool _isVisible = true;
};

}  // namespace Modules
