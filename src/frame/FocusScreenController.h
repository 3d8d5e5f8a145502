#pragma once
// The tutorial's focus screen: a dimming mask with a hole closing in on one widget or area, and a
// touch blocker whose hole lets touches through only there. The hole pictures are 114 canvas
// units across at scale 1: the mask's hole is the target size plus 10 %, the blocker's the target
// size less 12 units. States: None -> StartAnimating (show) -> Waiting (after 0.5 s) ->
// FinishAnimating (hide) -> None (after 0.5 s); with the time scale at 0 each step lands at once.
// The per-frame step runs after the updates (LateUpdate) so it sees the widgets' final places.

#include "frame/ComponentSingleton.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules {

class FocusScreenController
    : public Platform::Engine::Cloneable<FocusScreenController, ComponentSingleton<FocusScreenController>> {
public:
    enum class State : int { None = 0, StartAnimating = 1, Waiting = 2, FinishAnimating = 3 };

    static constexpr float _focusAnimationDuration = 0.5f;
    static constexpr float _focusMargin = 1.1f;
    static constexpr float _blockScale = 0.008771929889917374f;          // 1 / 114
    static constexpr float _blockMargin = 12;
    static constexpr float _focusScale = 0.009649123065173626f;          // 1.1 / 114
    static constexpr float _focusScaleBeginAnimation = 11.578948020935059f;  // 1320 / 114
    // Half of the 1334 x 750 reference canvas: numbers are given from its lower-left corner.
    static constexpr float ReferenceHalfWidth = 667;
    static constexpr float ReferenceHalfHeight = 375;
    static constexpr float TargetOpacity = 0.5f;
    // Off the screen to the right: a blocker there leaves no hole on screen.
    static constexpr Platform::Engine::Vector3 BlockAllPosition{1400, 0, 0};

    // Scene content.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> FocusScreen;
    Platform::Engine::ObjectRef<Platform::Engine::RawImage> FocusScreenImage;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> FocusInputBlock;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> Camera;
    Platform::Engine::ObjectRef<Platform::Engine::Canvas> Canvas;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> CanvasRect;

    static bool DoesInstanceExist() { return Instance() != nullptr; }

    // Focus a widget seen through `targetCamera`; the hole follows it (not with a null camera, which
    // reads the widget once as on an overlay).
    void ShowFocusScreen(const Platform::Engine::Camera* targetCamera, Platform::Engine::RectTransform& target,
                         int leftExtend, int rightExtend, int topExtend, int bottomExtend);
    // Focus w x h around (x, y) of the reference canvas, origin at its lower-left corner.
    void ShowFocusScreen(float x, float y, float w, float h);
    // Ignored when nothing is shown or already hiding; touches are released at once.
    void HideFocusScreen();
    // Hides the focus and blocks every touch.
    void DisableInput();

    State CurrentState() const { return _State; }
    Platform::Engine::Vector3 TargetPos() const { return _targetPos; }
    Platform::Engine::Vector3 TargetScale() const { return _targetScale; }
    Platform::Engine::Vector3 TargetBlockScale() const { return _targetBlockScale; }
    float CurrentOpacity() const { return _curA; }

    FocusScreenController() = default;
    FocusScreenController(const FocusScreenController& o)
        : Cloneable(o), FocusScreen(o.FocusScreen), FocusScreenImage(o.FocusScreenImage),
          FocusInputBlock(o.FocusInputBlock), Camera(o.Camera), Canvas(o.Canvas), CanvasRect(o.CanvasRect) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void LateUpdate() override;

private:
    void TargetFromWidget();
    void Show();
    void Hide();
    bool Paused() const;
    void PlaceMask(Platform::Engine::Vector3 pos, Platform::Engine::Vector3 scale, float opacity);
    void PlaceBlock(Platform::Engine::Vector3 pos, Platform::Engine::Vector3 scale);
    void SetActive(const Platform::Engine::ObjectRef<Platform::Engine::GameObject>& o, bool active);

    State _State = State::None;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _TargetCamera;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _TargetRectTransform;
    float _leftExtend = 0, _rightExtend = 0, _topExtend = 0, _bottomExtend = 0;
    Platform::Engine::Vector3 _startPos, _startScale, _curPos, _curScale, _targetPos, _targetScale, _targetBlockScale;
    float _curA = 0, _startA = 0, _targetA = 0;
    float _time = 0;
};

}  // namespace Modules
