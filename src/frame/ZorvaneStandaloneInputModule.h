#pragma once
// The interface's input module on the engine's pointer delivery. It adds three touch filters that
// let a starting input lock take effect at once, applied in the event system's filter hook after
// the hit test and before delivery:
//   - every touch of a frame: with DisableTouchEvents, or in the frame of the last cancellation,
//     the hit loses its object; else, with a white list, a hit outside the list does;
//   - a release: when its press came at or before the last cancellation time, the hit loses its
//     object (the press still gets its pointer-up, never a click); else the white list applies.
// Mouse buttons are modelled as pointers with negative ids (MouseLeft, MouseRight, MouseMiddle):
// the filters leave them alone and their records persist, so a second press on the same object
// within DoubleClickSeconds counts as a double click. Each touch gets a fresh record (count 1).

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/input/EventSystem.h"

#include <string>
#include <vector>

namespace Modules {

enum class MoveDirection : int { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

// The repeat rule of held navigation: a move at once, the second after the repeat delay, then one
// per 1 / actionsPerSecond; a new press of an axis button moves at once. The engine has no axes or
// selection yet, so the module keeps this rule for the binding that will feed it.
class NavigationRepeat {
public:
    static constexpr float DeadZone = 0.6f;

    // The move to send this frame, or None. `now` in unscaled seconds.
    MoveDirection Step(float rawX, float rawY, bool xButtonDown, bool yButtonDown, double now, float repeatDelay,
                       float actionsPerSecond);
    int ConsecutiveMoveCount() const { return m_ConsecutiveMoveCount; }

private:
    double m_PrevActionTime = 0;
    float m_LastMoveX = 0;
    float m_LastMoveY = 0;
    int m_ConsecutiveMoveCount = 0;
};

class ZorvaneStandaloneInputModule : public Platform::Engine::Cloneable<ZorvaneStandaloneInputModule> {
public:
    static constexpr int MouseLeft = -1;
    static constexpr int MouseRight = -2;
    static constexpr int MouseMiddle = -3;
    // A mature engine's double-click window for repeated presses of one object.
    static constexpr double DoubleClickSeconds = 0.3;

    // Settings.
    std::string m_HorizontalAxis = "Horizontal";
    std::string m_VerticalAxis = "Vertical";
    std::string m_SubmitButton = "Submit";
    std::string m_CancelButton = "Cancel";
    float m_InputActionsPerSecond = 10;
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;

    using WhiteList = std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>;

    bool DisableTouchEvents() const { return _disableTouchEvents; }
    void SetDisableTouchEvents(bool b) { _disableTouchEvents = b; }
    // Null lets every touch through.
    const WhiteList* EventWhiteList() const { return _hasWhiteList ? &_whiteList : nullptr; }
    void SetEventWhiteList(const WhiteList* list);
    double CancelTouchTime() const { return _cancelTouchTime; }
    long long CancelTouchFrame() const { return _cancelTouchFrame; }
    // Touches of this frame hit nothing; presses made up to now give no click on release.
    void CancelTouchEvents();

    // Of the last press of that pointer (0 before any).
    int ClickCount(int pointerId) const;
    bool IsMouse(int pointerId) const { return pointerId < 0; }
    NavigationRepeat& Navigation() { return _navigation; }

    ZorvaneStandaloneInputModule() = default;
    ZorvaneStandaloneInputModule(const ZorvaneStandaloneInputModule& o);

protected:
    void Awake() override;
    void OnDestroy() override { _filter = {}; }

private:
    struct Record {
        int pointerId = 0;
        double clickTime = 0;
        int clickCount = 0;
        Platform::Engine::ObjectRef<Platform::Engine::GameObject> lastPress;
    };
    void Filter(Platform::Engine::InputFrame& frame);
    bool Listed(const Platform::Engine::GameObject* hit) const;
    Record& RecordOf(int pointerId);
    void CountClick(Record& r, Platform::Engine::GameObject* hit, double now);

    bool _disableTouchEvents = false;
    bool _hasWhiteList = false;
    WhiteList _whiteList;
    double _cancelTouchTime = 0;
    long long _cancelTouchFrame = 0;
    std::vector<Record> _records;
    NavigationRepeat _navigation;
    Modules::Common::Connection _filter;
};

}  // namespace Modules
