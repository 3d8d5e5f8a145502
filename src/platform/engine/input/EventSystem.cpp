/*
 * Turns queued touches into pointer calls on interface objects. Process runs on the engine's input
 * step: it takes the queue, finds the object under each touch, lets the filters change or cancel
 * the batch, then delivers touch by touch. Deliver keeps one state per pointer id, which carries
 * the pressed object, the drag object and the last position from one step to the next, and
 * EndPress closes a press in a single place. PointerDriver scripts whole gestures by queueing one
 * input at a time and stepping the engine after each.
 */
#include "platform/engine/input/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <cmath>

namespace Platform::Engine {

namespace {

// Searches the object itself and then its parents for the nearest usable handler, passing over
// disabled components and those being destroyed. The owner is written in either case, null when
// nothing was found, so callers can use it without checking the result.
template <class H>
H* FindHandler(GameObject* from, GameObject** owner) {
    for (Transform* t = from == nullptr ? nullptr : &from->GetTransform(); t != nullptr; t = t->Parent()) {
        GameObject& o = t->GetGameObject();
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component& c = o.GetComponentAt(i);
            if (auto* h = dynamic_cast<H*>(&c); h != nullptr && c.IsActiveAndEnabled() && !c.IsDestroyRequested()) {
                if (owner != nullptr) {
                    *owner = &o;
                }
                return h;
            }
        }
    }
    if (owner != nullptr) {
        *owner = nullptr;
    }
    return nullptr;
}

// Larger is on top.
struct HitKey {
    int overlay = 0;
    float depth = 0;
    int sortingOrder = 0;
    // Fields are compared in order, so a canvas without a camera beats one with a camera even at
    // sorting order 0 against 100. Sorting order decides only between equal depths.
    bool operator>(const HitKey& o) const {
        if (overlay != o.overlay) {
            return overlay > o.overlay;
        }
        if (depth != o.depth) {
            return depth > o.depth;
        }
        return sortingOrder > o.sortingOrder;
    }
};

}  // namespace

EventSystem::EventSystem(Engine& engine) : _engine(&engine) {
    _step = engine.InputStep().Connect([this] { Process(); });
    _queued.reserve(16);
    _frame.touches.reserve(16);
    // Room set aside here keeps ordinary frames from allocating; larger numbers still grow the
    // lists.
    _pointers.reserve(4);
    _scratch.reserve(256);
}

void EventSystem::QueueTouch(int pointerId, TouchPhase phase, Vector2 position) {
    _queued.push_back(Touch{pointerId, phase, position, nullptr, nullptr, false});
}

bool EventSystem::IsPointerDown(int pointerId) const {
    for (const auto& p : _pointers) {
        if (p.data.pointerId == pointerId) {
            return p.down;
        }
    }
    return false;
}

// Makes a state on first use of an id, so a press and its last position are still known when the
// next touch of that pointer arrives.
EventSystem::PointerState& EventSystem::StateOf(int pointerId) {
    for (auto& p : _pointers) {
        if (p.data.pointerId == pointerId) {
            return p;
        }
    }
    _pointers.emplace_back();
    _pointers.back().data.pointerId = pointerId;
    return _pointers.back();
}

// Takes the topmost accepting graphic of each root canvas and keeps the one whose canvas has the
// largest key. The camera belongs to the winning canvas, and is null for an overlay or when
// nothing was hit.
GameObject* EventSystem::Hit(Vector2 screen, const Camera** camera) {
    GameObject* best = nullptr;
    HitKey bestKey;
    const Camera* bestCamera = nullptr;
    for (Canvas* canvas : _engine->Extension<CanvasRegistry>().Canvases()) {
        if (!canvas->IsRootCanvas()) {
            continue;  // nested canvases are walked with their root
        }
        const Camera* cam = canvas->WorldCamera();
        // A canvas drawn by an inactive camera takes no touches.
        if (cam != nullptr && !cam->IsActiveAndEnabled()) {
            continue;
        }
        HitKey key{cam == nullptr ? 1 : 0, cam == nullptr ? 0 : cam->Depth(), canvas->SortingOrder()};
        _scratch.clear();
        canvas->CollectGraphics(_scratch);
        // The last in drawing order is on top.
        for (auto it = _scratch.rbegin(); it != _scratch.rend(); ++it) {
            Graphic* g = *it;
            RectTransform* rect = g->GetRectTransform();
            if (!g->RaycastTarget() || rect == nullptr || !RectangleContainsScreenPoint(*rect, screen, cam) ||
                !g->IsRaycastLocationValid(screen, cam) || !GroupStateOf(*rect).blocksRaycasts) {
                continue;
            }
            // Same key: a canvas enabled later is on top, like a later sibling.
            if (best == nullptr || !(bestKey > key)) {
                best = &g->GetGameObject();
                bestKey = key;
                bestCamera = cam;
            }
            // Graphics further down this canvas lie beneath the one just found, so they cannot
            // win, whether or not this canvas did.
            break;
        }
    }
    if (camera != nullptr) {
        *camera = bestCamera;
    }
    return best;
}

GameObject* EventSystem::Raycast(Vector2 screen) { return Hit(screen, nullptr); }

void EventSystem::Process() {
    // A back press queued since the last step shows as down until the next Process, then clears
    // unless it was queued again.
    _backDown = _backPending;
    _backPending = false;
    // Swapping empties the queue before any handler runs, so touches queued by a handler wait for
    // the next step. Both lists keep their storage.
    _frame.touches.swap(_queued);
    _queued.clear();
    _frame.enabled = true;
    // The filters therefore run only in steps that have touches.
    if (_frame.touches.empty()) {
        return;
    }
    // Every target is found before the filters and handlers run, so the filters see them and an
    // earlier touch's handler does not change a later touch's target in the same batch.
    for (Touch& t : _frame.touches) {
        t.target = Hit(t.position, &t.camera);
    }
    _filters.Invoke(_frame);
    for (Touch& t : _frame.touches) {
        if (!_frame.enabled) {
            t.cancelled = true;
        }
        Deliver(t);
    }
    _frame.touches.clear();
}

// Calls go out in a fixed order: up, click, drop, end of drag. The press state is cleared only
// after them, so each handler still sees the pressed and dragged objects and the dragging flag.
void EventSystem::EndPress(PointerState& s, GameObject* hit, bool allowClick) {
    PointerEventData& d = s.data;
    if (auto* up = FindHandler<IPointerUpHandler>(d.pointerPress, nullptr)) {
        up->OnPointerUp(d);
    }
    // A click needs the release to lead to the same object that took the press: pressing one
    // button and releasing over another clicks neither. A press that turned into a drag never
    // clicks.
    if (allowClick && !d.dragging && d.pointerPress != nullptr) {
        GameObject* clickOwner = nullptr;
        auto* click = FindHandler<IPointerClickHandler>(hit, &clickOwner);
        if (click != nullptr && clickOwner == d.pointerPress) {
            click->OnPointerClick(d);
        }
    }
    if (d.dragging) {
        // Only a real release drops: a cancelled one or a press that replaced it drops nowhere.
        if (allowClick && hit != nullptr) {
            if (auto* drop = FindHandler<IDropHandler>(hit, nullptr)) {
                drop->OnDrop(d);
            }
        }
        if (auto* end = FindHandler<IEndDragHandler>(d.pointerDrag, nullptr)) {
            end->OnEndDrag(d);
        }
    }
    s.down = false;
    d.dragging = false;
    d.pointerPress = d.rawPointerPress = d.pointerDrag = nullptr;
}

void EventSystem::Deliver(Touch& touch) {
    PointerState& s = StateOf(touch.pointerId);
    PointerEventData& d = s.data;
    // Cancelled touches leave position and delta alone, so the next delivered delta is measured
    // from the last delivered position. A cancelled Began starts no press, and the moves and
    // release after it then do nothing.
    if (touch.cancelled) {
        // A cancelled release still ends its press, without a click.
        if (touch.phase == TouchPhase::Ended && s.down) {
            EndPress(s, nullptr, false);
        }
        return;
    }
    d.delta = touch.position - d.position;
    d.position = touch.position;
    d.used = false;
    const Camera* cam = touch.camera;
    d.pointerCurrentRaycast = touch.target;
    switch (touch.phase) {
        case TouchPhase::Began: {
            // A second Began without an Ended closes the old press first, so its handlers still
            // get their up and end of drag calls, but no click or drop.
            if (s.down) {
                EndPress(s, d.pointerCurrentRaycast, false);
            }
            s.down = true;
            // The previous position belongs to an earlier gesture, so the difference computed
            // above would be a false jump.
            d.delta = {0, 0};
            d.pressPosition = touch.position;
            d.rawPointerPress = d.pointerCurrentRaycast;
            d.pressEventCamera = cam;
            d.dragging = false;
            GameObject* owner = nullptr;
            if (auto* down = FindHandler<IPointerDownHandler>(d.rawPointerPress, &owner)) {
                down->OnPointerDown(d);
            } else {
                // Only the owner is wanted here. An object that handles clicks but not presses is
                // still recorded as pressed, which EndPress needs to allow the click.
                FindHandler<IPointerClickHandler>(d.rawPointerPress, &owner);
            }
            d.pointerPress = owner;
            // Looked up apart from the press, so a button inside a draggable list can be the
            // pressed object while the list is the dragged one.
            FindHandler<IDragHandler>(d.rawPointerPress, &d.pointerDrag);
            break;
        }
        case TouchPhase::Moved: {
            if (!s.down || d.pointerDrag == nullptr) {
                break;
            }
            if (!d.dragging) {
                Vector2 moved = d.position - d.pressPosition;
                // Distance is measured from the press point, not from the last move, so slow
                // movement adds up. With a threshold of 10, a move of (6, 8) is exactly 10 and
                // starts the drag.
                if (std::sqrt(moved.x * moved.x + moved.y * moved.y) < _dragThreshold) {
                    break;
                }
                d.dragging = true;
                // Begin goes out once per press, and the same touch continues to the drag call
                // below, so the movement that crossed the threshold is not lost.
                if (auto* begin = FindHandler<IBeginDragHandler>(d.pointerDrag, nullptr)) {
                    begin->OnBeginDrag(d);
                }
            }
            if (auto* drag = FindHandler<IDragHandler>(d.pointerDrag, nullptr)) {
                drag->OnDrag(d);
            }
            break;
        }
        case TouchPhase::Ended:
            if (s.down) {
                EndPress(s, d.pointerCurrentRaycast, true);
            }
            break;
    }
}

// Each driver input takes an engine step of its own, so a press and its release are never in the
// same batch.
void PointerDriver::Press(Vector2 screen) {
    _engine->Extension<EventSystem>().QueueTouch(_pointerId, TouchPhase::Began, screen);
    _engine->Step(_delta);
}

void PointerDriver::Move(Vector2 screen) {
    _engine->Extension<EventSystem>().QueueTouch(_pointerId, TouchPhase::Moved, screen);
    _engine->Step(_delta);
}

void PointerDriver::Release(Vector2 screen) {
    _engine->Extension<EventSystem>().QueueTouch(_pointerId, TouchPhase::Ended, screen);
    _engine->Step(_delta);
}

void PointerDriver::TapAt(Vector2 screen) {
    Press(screen);
    Release(screen);
}

void PointerDriver::PressObject(const GameObject& object) {
    // Objects without a RectTransform have no screen place to aim at, so the call does nothing and
    // steps no frame.
    if (auto* rect = object.GetComponent<RectTransform>()) {
        Press(ScreenCenterOf(*rect));
    }
}

void PointerDriver::TapObject(const GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
        TapAt(ScreenCenterOf(*rect));
    }
}

// A path with one point becomes a press and a release at that point. The last point gets both a
// move and the release.
void PointerDriver::DragAlong(const std::vector<Vector2>& path) {
    if (path.empty()) {
        return;
    }
    Press(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        Move(path[i]);
    }
    Release(path.back());
}

void PointerDriver::DragOnto(const GameObject& from, const GameObject& onto, int steps) {
    const auto* a = from.GetComponent<RectTransform>();
    const auto* b = onto.GetComponent<RectTransform>();
    if (a == nullptr || b == nullptr) {
        return;
    }
    const Vector2 start = ScreenCenterOf(*a);
    const Vector2 end = ScreenCenterOf(*b);
    // At least one move is made, so the division below is never by zero. With 4 steps from x = 0
    // to 100, the moves go to 25, 50, 75 and 100.
    steps = steps < 1 ? 1 : steps;
    Press(start);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Move({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
    }
    Release(end);
}

void PointerDriver::PressBackKey() {
    _engine->Extension<EventSystem>().QueueBackKey();
    _engine->Step(_delta);
}

}  // namespace Platform::Engine
