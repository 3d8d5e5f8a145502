#pragma once
// Toasts: one toast object, cloned from a template on first use and reused, so a new toast
// replaces the one on show and restarts its animation. Hiding after the animation is the
// animation's own business.

#include "frame/FrameStandIns.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

#include <string>

namespace Modules {

class PopupMessage : public Platform::Engine::Cloneable<PopupMessage> {
public:
    static constexpr const char* PopupStateName = "Popup";

    // Scene content.
    Platform::Engine::ObjectRef<FrameText> Message;
    Platform::Engine::ObjectRef<FrameAnimator> PopupAnimation;

    // Plays "Popup" from its beginning and shows `message`. The colour does not tint the toast.
    void Setup(const std::string& message, Color color);

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;
};

class PopupMessageController : public Platform::Engine::Cloneable<PopupMessageController> {
public:
    // Root-scene content.
    Platform::Engine::ObjectRef<FrameCamera> Camera;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Parent;
    Platform::Engine::ObjectRef<PopupMessage> PopupMessageTemplate;

    // At the world origin.
    void Popup(const std::string& message, Color color);
    // `position` in the canvas (isCanvasPosition wins), on the screen, or in the world.
    void Popup(const std::string& message, Color color, Platform::Engine::Vector3 position, bool isScreenPosition,
               bool isCanvasPosition);
    // False hides the toast on show and drops later toasts until set true again.
    void SetVisible(bool visible);
    Vector2 ScreenPointToCanvasPosition(Vector2 screenPosition) const;

    PopupMessage* CurrentPopupMessage() const { return _currentPopupMessage.Get(); }

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    Platform::Engine::ObjectRef<PopupMessage> _currentPopupMessage;
    bool _isVisible = true;
};

}  // namespace Modules
