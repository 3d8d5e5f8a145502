/*
 * Runs the focus screen as a small state machine. Each ShowFocusScreen overload works out a target
 * position and scales, and Show starts the move towards them; Hide sets a wide, transparent target
 * instead. LateUpdate then blends the start values into the target ones frame by frame and changes
 * the state when the time is up. The current values are stored between frames, so a new show or
 * hide can set out from them.
 */
#include "frame/FocusScreenController.h"

#include "frame/UiPlacement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace Modules {

namespace eng = Platform::Engine;

namespace {

// Slow at first, fast at the end: halfway through the time it has covered 1/32 of the way, and p =
// 1 gives exactly the end value.
float ExpoIn(float start, float end, float p) { return start + (end - start) * std::pow(2.0f, 10 * (p - 1)); }

// The two halves meet at the midpoint when p = 0.5. At p = 1 the result is 1/2048 of the way short
// of the end, so a fade from 0 to 0.5 stops at about 0.49976.
float ExpoInOut(float start, float end, float p) {
    const float half = (end - start) / 2;
    if (p < 0.5f) {
        return start + half * std::pow(2.0f, 10 * (2 * p - 1));
    }
    return start + half * (2 - std::pow(2.0f, -10 * (2 * p - 1)));
}

// Raises each side to at least 1320 / 114, a hole 1320 units across; a larger scale is kept.
// Showing starts from this size and hiding ends at it.
eng::Vector3 AtLeastBegin(eng::Vector3 s) {
    const float m = FocusScreenController::_focusScaleBeginAnimation;
    return {std::max(s.x, m), std::max(s.y, m), 1};
}

}  // namespace

// Covers the six scene references that the copy constructor copies. The target and the animation
// state are not copied, so a clone starts in State::None.
void FocusScreenController::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(FocusScreen);
    map.Remap(FocusScreenImage);
    map.Remap(FocusInputBlock);
    map.Remap(Camera);
    map.Remap(Canvas);
    map.Remap(CanvasRect);
}

bool FocusScreenController::Paused() const { return GetEngine().GetTime().TimeScale() <= 0; }

void FocusScreenController::SetActive(const eng::ObjectRef<eng::GameObject>& o, bool active) {
    if (auto* go = o.Get()) {
        go->SetActive(active);
    }
}

void FocusScreenController::PlaceMask(eng::Vector3 pos, eng::Vector3 scale, float opacity) {
    if (auto* mask = FocusScreen.Get()) {
        Common::PlaceLocal(mask->GetTransform(), pos);
        mask->GetTransform().SetLocalScale(scale);
    }
    if (auto* image = FocusScreenImage.Get()) {
        image->SetColor({1, 1, 1, opacity});
    }
}

void FocusScreenController::PlaceBlock(eng::Vector3 pos, eng::Vector3 scale) {
    if (auto* block = FocusInputBlock.Get()) {
        Common::PlaceLocal(block->GetTransform(), pos);
        block->GetTransform().SetLocalScale(scale);
    }
}

// Carries the widget's corners through the screen into canvas units and takes their bounding box,
// so a rotated widget is covered too. A 200 x 100 widget without extensions gets a 220 x 110 mask
// hole and a 188 x 88 blocker hole. If the widget or canvas is gone, the last target stays.
void FocusScreenController::TargetFromWidget() {
    const auto* target = _TargetRectTransform.Get();
    const auto* canvasRect = CanvasRect.Get();
    if (target == nullptr || canvasRect == nullptr) {
        return;
    }
    float minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
    for (const eng::Vector3& corner : target->GetWorldCorners()) {
        const eng::Vector2 screen = eng::WorldToScreenPoint(_TargetCamera.Get(), corner);
        eng::Vector2 local;
        eng::ScreenPointToLocalPointInRectangle(*canvasRect, screen, Camera.Get(), local);
        minX = std::min(minX, local.x);
        maxX = std::max(maxX, local.x);
        minY = std::min(minY, local.y);
        maxY = std::max(maxY, local.y);
    }
    // The centre is taken after this, so uneven extensions shift it: 20 on the left alone widens
    // the box by 20 and moves the centre 10 to the left.
    minX -= _leftExtend;
    maxX += _rightExtend;
    minY -= _bottomExtend;
    maxY += _topExtend;
    const float w = maxX - minX;
    const float h = maxY - minY;
    _targetPos = {(minX + maxX) / 2, (minY + maxY) / 2, 0};
    _targetScale = {w * _focusScale, h * _focusScale, 1};
    _targetBlockScale = {(w - _blockMargin) * _blockScale, (h - _blockMargin) * _blockScale, 1};
}

void FocusScreenController::ShowFocusScreen(const eng::Camera* targetCamera, eng::RectTransform& target,
                                            int leftExtend, int rightExtend, int topExtend, int bottomExtend) {
    _TargetCamera = targetCamera;
    _TargetRectTransform = &target;
    // Kept as fields because LateUpdate measures the widget again while following it.
    _leftExtend = static_cast<float>(leftExtend);
    _rightExtend = static_cast<float>(rightExtend);
    _topExtend = static_cast<float>(topExtend);
    _bottomExtend = static_cast<float>(bottomExtend);
    TargetFromWidget();
    _targetA = TargetOpacity;
    Show();
}

void FocusScreenController::ShowFocusScreen(float x, float y, float w, float h) {
    // Clearing both references stops LateUpdate from replacing this fixed area with a widget
    // followed earlier.
    _TargetCamera = nullptr;
    _TargetRectTransform = nullptr;
    // Moves the origin from the corner to the canvas centre: (667, 375) becomes (0, 0).
    _targetPos = {x - ReferenceHalfWidth, y - ReferenceHalfHeight, 0};
    _targetScale = {w * _focusScale, h * _focusScale, 1};
    _targetBlockScale = {(w - _blockMargin) * _blockScale, (h - _blockMargin) * _blockScale, 1};
    _targetA = TargetOpacity;
    Show();
}

void FocusScreenController::Show() {
    if (_State == State::None) {
        _startPos = _targetPos;
        _startScale = AtLeastBegin(_targetScale);
        _startA = 0;
    } else {
        // A focus already on screen, even one that is hiding, goes on from the stored values
        // instead of opening wide again.
        _startPos = _curPos;
        _startScale = _curScale;
        _startA = _curA;
    }
    _curPos = _startPos;
    _curScale = _startScale;
    _curA = _startA;
    _time = 0;
    _State = State::StartAnimating;
    SetActive(FocusScreen, true);
    SetActive(FocusInputBlock, true);
    // Mask and blocker are both placed here, because LateUpdate places nothing for a fixed area
    // once the state is Waiting.
    if (Paused()) {
        PlaceBlock(_targetPos, _targetBlockScale);
        _curPos = _targetPos;
        _curScale = _targetScale;
        _curA = _targetA;
        PlaceMask(_curPos, _curScale, _curA);
        _State = State::Waiting;
    }
}

void FocusScreenController::HideFocusScreen() {
    if (_State == State::None || _State == State::FinishAnimating) {
        return;
    }
    Hide();
}

void FocusScreenController::Hide() {
    // Dropped first, or LateUpdate would go on measuring the widget and overwrite the wide closing
    // scale set below.
    _TargetRectTransform = nullptr;
    _TargetCamera = nullptr;
    _startPos = _curPos;
    _startScale = _curScale;
    _startA = _curA;
    _targetScale = AtLeastBegin(_curScale);
    _targetA = 0;
    _time = 0;
    _State = State::FinishAnimating;
    SetActive(FocusInputBlock, false);
    if (Paused()) {
        SetActive(FocusScreen, false);
        _State = State::None;
    }
}

void FocusScreenController::DisableInput() {
    _TargetRectTransform = nullptr;
    _TargetCamera = nullptr;
    HideFocusScreen();
    // Must follow HideFocusScreen, which may switch the blocker off. The state is then None or
    // FinishAnimating, so another HideFocusScreen does not lift the block; the next show moves it
    // to its target.
    SetActive(FocusInputBlock, true);
    PlaceBlock(BlockAllPosition, eng::Vector3::One());
}

void FocusScreenController::LateUpdate() {
    if (_State == State::None) {
        return;
    }
    // Following needs both references, so a widget given with a null camera keeps the target
    // measured when it was shown.
    if (_TargetRectTransform.Get() != nullptr && _TargetCamera.Get() != nullptr) {
        TargetFromWidget();
    } else if (_State == State::Waiting) {
        return;
    }
    if (_State == State::StartAnimating || _State == State::Waiting) {
        // The blocker takes its final place from the first frame, while the mask is still closing
        // in.
        PlaceBlock(_targetPos, _targetBlockScale);
    }
    if (_State == State::Waiting) {
        PlaceMask(_targetPos, _targetScale, _curA);
        return;
    }
    // Zero marks the first frame, whose delta is left out. With frames of 0.2 s the time runs
    // 0.000001, 0.200001, 0.400001, 0.600001, so the fourth frame ends the animation.
    _time = _time > 0 ? _time + GetEngine().GetTime().DeltaTime() : 0.000001f;
    float p = _time / _focusAnimationDuration;
    if (p > 1) {
        _time = 0;
        if (_State == State::FinishAnimating) {
            SetActive(FocusScreen, false);
            _State = State::None;
            return;
        }
        _State = State::Waiting;
        // Held at 1 so that the last step below lands on the target instead of overshooting it.
        p = 1;
    }
    _curPos = {ExpoIn(_startPos.x, _targetPos.x, p), ExpoIn(_startPos.y, _targetPos.y, p), _startPos.z};
    _curScale = {ExpoIn(_startScale.x, _targetScale.x, p), ExpoIn(_startScale.y, _targetScale.y, p), _startScale.z};
    _curA = ExpoInOut(_startA, _targetA, p);
    PlaceMask(_curPos, _curScale, _curA);
}

}  // namespace Modules
