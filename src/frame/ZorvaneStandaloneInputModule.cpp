/*
 * Filters the touches of each input frame before delivery and counts repeated presses per pointer;
 * separately, it turns held axis values into single navigation moves. Awake hooks Filter into the
 * event system, and Filter clears touch targets by the disable flag, the white list and the
 * cancellation stamps that the setters and CancelTouchEvents leave for it. Press times live in
 * records kept by pointer id, and a release is judged by the time stored at its press. The
 * navigation rule shares no state with the touch side.
 */
#include "frame/ZorvaneStandaloneInputModule.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Modules {

namespace eng = Platform::Engine;

namespace {

// The nearest object from `from` upwards with an enabled handler of kind H, as delivery finds it.
template <class H>
eng::GameObject* NearestHandler(eng::GameObject* from) {
    for (eng::Transform* t = from == nullptr ? nullptr : &from->GetTransform(); t != nullptr; t = t->Parent()) {
        eng::GameObject& o = t->GetGameObject();
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            eng::Component& c = o.GetComponentAt(i);
            if (dynamic_cast<H*>(&c) != nullptr && c.IsActiveAndEnabled() && !c.IsDestroyRequested()) {
                return &o;
            }
        }
    }
    return nullptr;
}

}  // namespace

MoveDirection NavigationRepeat::Step(float rawX, float rawY, bool xButtonDown, bool yButtonDown, double now,
                                     float repeatDelay, float actionsPerSecond) {
    auto sign = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
    // A button press counts as full deflection, so it passes the dead zone of 0.6 even when the
    // raw axis reads only 0.1.
    const float x = xButtonDown ? sign(rawX) : rawX;
    const float y = yButtonDown ? sign(rawY) : rawY;
    if (std::fabs(x) < 1e-5f && std::fabs(y) < 1e-5f) {
        m_ConsecutiveMoveCount = 0;
        return MoveDirection::None;
    }
    // A positive dot product means less than 90 degrees from the last move. Before any move the
    // last one is (0, 0), so this is false.
    const bool similar = x * m_LastMoveX + y * m_LastMoveY > 0;
    if (!xButtonDown && !yButtonDown) {
        // With a delay of 0.5 and 10 actions per second, a button held from 2.0 moves at 2.0, 2.5,
        // 2.6, 2.7 and so on: only the second move waits for the delay.
        const double wait = similar && m_ConsecutiveMoveCount == 1 ? repeatDelay : 1.0 / actionsPerSecond;
        if (now < m_PrevActionTime + wait) {
            return MoveDirection::None;
        }
    }
    MoveDirection dir = MoveDirection::None;
    if (x * x + y * y >= DeadZone * DeadZone) {
        // A tie goes to the vertical axis: (0.7, 0.7) moves up.
        dir = std::fabs(x) > std::fabs(y) ? (x > 0 ? MoveDirection::Right : MoveDirection::Left)
                                          : (y > 0 ? MoveDirection::Up : MoveDirection::Down);
    }
    if (dir == MoveDirection::None) {
        m_ConsecutiveMoveCount = 0;
        return dir;
    }
    m_ConsecutiveMoveCount = similar ? m_ConsecutiveMoveCount + 1 : 1;
    m_PrevActionTime = now;
    m_LastMoveX = x;
    m_LastMoveY = y;
    return dir;
}

// Only the settings are copied. Locks, records and the filter connection start fresh, and the copy
// connects its own filter in Awake.
ZorvaneStandaloneInputModule::ZorvaneStandaloneInputModule(const ZorvaneStandaloneInputModule& o)
    : Cloneable(o), m_HorizontalAxis(o.m_HorizontalAxis), m_VerticalAxis(o.m_VerticalAxis),
      m_SubmitButton(o.m_SubmitButton), m_CancelButton(o.m_CancelButton),
      m_InputActionsPerSecond(o.m_InputActionsPerSecond), m_RepeatDelay(o.m_RepeatDelay),
      m_ForceModuleActive(o.m_ForceModuleActive) {}

void ZorvaneStandaloneInputModule::Awake() {
    _records.reserve(4);
    _filter = GetEngine().Extension<eng::EventSystem>().Filters().Connect([this](eng::InputFrame& f) { Filter(f); });
}

// The list is copied, so later changes to the caller's vector need another call. An empty list is
// not the same as null: it blocks every touch.
void ZorvaneStandaloneInputModule::SetEventWhiteList(const WhiteList* list) {
    _hasWhiteList = list != nullptr;
    _whiteList = list != nullptr ? *list : WhiteList{};
}

void ZorvaneStandaloneInputModule::CancelTouchEvents() {
    _cancelTouchTime = GetEngine().GetTime().UnscaledTimeSinceStart();
    _cancelTouchFrame = GetEngine().GetTime().FrameCount();
}

int ZorvaneStandaloneInputModule::ClickCount(int pointerId) const {
    for (const auto& r : _records) {
        if (r.pointerId == pointerId) {
            return r.clickCount;
        }
    }
    return 0;
}

bool ZorvaneStandaloneInputModule::Listed(const eng::GameObject* hit) const {
    return std::any_of(_whiteList.begin(), _whiteList.end(), [hit](const auto& ref) { return ref.Get() == hit; });
}

// Finds or appends the record. Appending may move the vector's storage, so the reference holds
// only until the next new pointer id.
ZorvaneStandaloneInputModule::Record& ZorvaneStandaloneInputModule::RecordOf(int pointerId) {
    for (auto& r : _records) {
        if (r.pointerId == pointerId) {
            return r;
        }
    }
    _records.push_back(Record{pointerId, 0, 0, {}});
    return _records.back();
}

void ZorvaneStandaloneInputModule::CountClick(Record& r, eng::GameObject* hit, double now) {
    eng::GameObject* pressed = NearestHandler<eng::IPointerDownHandler>(hit);
    if (pressed == nullptr) {
        pressed = NearestHandler<eng::IPointerClickHandler>(hit);
    }
    // The window runs from the previous press, not the first: presses of one object at 1.0, 1.2
    // and 1.6 count 1, 2 and 1, because 0.4 is past the limit of 0.3.
    const bool again = pressed != nullptr && r.lastPress.Get() == pressed && now - r.clickTime < DoubleClickSeconds;
    r.clickCount = again ? r.clickCount + 1 : 1;
    r.clickTime = now;
    r.lastPress = pressed;
}

void ZorvaneStandaloneInputModule::Filter(eng::InputFrame& frame) {
    const auto& time = GetEngine().GetTime();
    const double now = time.UnscaledTimeSinceStart();
    for (eng::Touch& touch : frame.touches) {
        if (IsMouse(touch.pointerId)) {
            if (touch.phase == eng::TouchPhase::Began) {
                CountClick(RecordOf(touch.pointerId), touch.target, now);
            }
            continue;  // the mouse has no filters
        }
        if (_disableTouchEvents || _cancelTouchFrame == time.FrameCount()) {
            touch.target = nullptr;
        } else if (_hasWhiteList && !Listed(touch.target)) {
            touch.target = nullptr;
        }
        // The filters have run by now, so a blocked press is recorded without an object, yet its
        // time is still stored for the release.
        Record& r = RecordOf(touch.pointerId);
        if (touch.phase == eng::TouchPhase::Began) {
            r = Record{touch.pointerId, 0, 0, {}};  // a fresh record per touch
            CountClick(r, touch.target, now);
        } else if (touch.phase == eng::TouchPhase::Ended) {
            // A record made without a press has clickTime 0, so its release loses the target even
            // while the cancellation time is still its initial 0.
            if (r.clickTime <= _cancelTouchTime) {
                touch.target = nullptr;
            } else if (_hasWhiteList && !Listed(touch.target)) {
                touch.target = nullptr;
            }
        }
    }
}

}  // namespace Modules
