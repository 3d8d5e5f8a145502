#pragma once
// Toasts: one toast object, cloned from a template on first use and reused, so a new toast
// replaces the one on show and restarts its animation. Hiding after the animation is the
// animation's own business.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"

#include <string>

namespace Modules {

class PopupMessage : public Platform::Engine::Cloneable<PopupMessage> {
public:
    static constexpr const char* PopupStateName = "Popup";
    static constexpr int PopupHash = Platform::Engine::Animator::StringToHash("Popup");

    // Scene content.
    Platform::Engine::ObjectRef<Platform::Engine::Text> Message;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> PopupAnimation;

    // Plays "Popup" from its beginning and shows `message`. The colour does not tint the toast.
    void Setup(const std::string& message, Platform::Engine::Color color);

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;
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
