#pragma once
// Pointer and back-key delivery. The host (or a test) queues raw touches; in the frame's input
// step (see Engine.h) each queued touch is hit-tested, the frame's filter hooks may disable input,
// keep a white list or cancel touches, and the rest are delivered to UI handlers:
//   began -> pointer down; moved -> drag begin once past the drag threshold, then drag;
//   ended -> pointer up, click when released over the handler that took the press and no drag
//            began; when a drag began, drop on the nearest drop handler above the release's hit
//            (the topmost raycast target there), then drag end on the dragged object.
// Each call goes to the nearest object from the hit upwards that has an enabled handler of that
// kind. The hit test takes the topmost raycast target: overlay canvases above camera canvases,
// then higher camera depth, then higher canvas sorting order, then later in the hierarchy.

#include "foundation/Event.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <vector>

namespace Platform::Engine {

class Camera;
class Engine;
class GameObject;
class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    GameObject* pointerCurrentRaycast = nullptr;  // hit of this event
    GameObject* rawPointerPress = nullptr;         // hit of the press
    GameObject* pointerPress = nullptr;            // the object that took the press (down or click handler)
    GameObject* pointerDrag = nullptr;             // the object with the drag handler
    const Camera* pressEventCamera = nullptr;      // camera of the pressed canvas (null: overlay)
    bool dragging = false;
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// Called on the object under the pointer when a drag ends there, before the drag's end.
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

enum class TouchPhase : std::uint8_t { Began = 0, Moved = 1, Ended = 3 };

struct Touch {
    int pointerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    GameObject* target = nullptr;     // the hit, filled before the filters run
    const Camera* camera = nullptr;   // the hit canvas's camera (null: overlay or no hit)
    bool cancelled = false;
};

// What the filter hooks see and may change in one frame.
struct InputFrame {
    std::vector<Touch> touches;
    bool enabled = true;  // false drops every touch of the frame
    void CancelAll() {
        for (auto& t : touches) {
            t.cancelled = true;
        }
    }
};

class EventSystem {
public:
    // Pixels a pointer moves before a drag begins (a mature engine's default).
    static constexpr float DefaultDragThreshold = 10;

    explicit EventSystem(Engine& engine);

    // Queued for the next input step.
    void QueueTouch(int pointerId, TouchPhase phase, Vector2 position);
    void QueueBackKey() { _backPending = true; }
    // The back key went down in this frame's input step.
    bool BackKeyDown() const { return _backDown; }

    Modules::Common::Event<InputFrame&>& Filters() { return _filters; }
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float px) { _dragThreshold = px; }

    // The topmost raycast target under `screen`, or null.
    GameObject* Raycast(Vector2 screen);
    bool IsPointerDown(int pointerId) const;

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
    };
    void Process();
    void Deliver(Touch& touch);
    void EndPress(PointerState& s, GameObject* hit, bool allowClick);
    PointerState& StateOf(int pointerId);
    GameObject* Hit(Vector2 screen, const Camera** camera);

    Engine* _engine;
    Modules::Common::Connection _step;
    Modules::Common::Event<InputFrame&> _filters;
    std::vector<Touch> _queued;
    InputFrame _frame;
    std::vector<PointerState> _pointers;
    std::vector<Graphic*> _scratch;
    float _dragThreshold = DefaultDragThreshold;
    bool _backPending = false;
    bool _backDown = false;
};

// Test and tool helpers: each action queues its touch and steps one frame of `delta`.
class PointerDriver {
public:
    explicit PointerDriver(Engine& engine, float delta = 1.0f / 60, int pointerId = 0)
        : _engine(&engine), _delta(delta), _pointerId(pointerId) {}
    void Press(Vector2 screen);
    void Move(Vector2 screen);
    void Release(Vector2 screen);
    // Press and release in two frames.
    void TapAt(Vector2 screen);
    // A tap at the screen centre of the object's rectangle.
    void TapObject(const GameObject& object);
    void PressObject(const GameObject& object);
    // Press at the first point, move through the others (one frame each), release at the last.
    void DragAlong(const std::vector<Vector2>& path);
    // A drag from the centre of one object's rectangle to the centre of another's, in `steps`
    // moves (at least one), released over the second.
    void DragOnto(const GameObject& from, const GameObject& onto, int steps = 4);
    void PressBackKey();

private:
    Engine* _engine;
    float _delta;
    int _pointerId;
};

}  // namespace Platform::Engine
