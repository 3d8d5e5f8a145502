/*
 * Runs a scene-and-component engine: it owns the objects, calls their hooks, and drives scenes,
 * routines and timers from one frame function, Step. Objects, routines and timers live in slots
 * with a generation count; freeing or ending one raises the count, so old handles stop matching.
 * Work that would upset a running loop is put off: new components wait in pending lists, destroys
 * in a queue, scene loads and unloads in request lists, and Step drains these at fixed points.
 * Creation batches hold back Awake until a whole tree or scene exists. Hooks run through Guard, so
 * one that throws is logged and the frame goes on.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace Platform::Engine {

namespace {

// The engine built last. A second engine takes this over, and the destructor clears it just when
// it still points to the engine being destroyed.
Engine* g_current = nullptr;

// A function-local static, so the reference LayerToName hands out for a bad index stays valid
// after the call.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

namespace detail {

// Gives code outside the class the same lookup as Resolve. The engine must not be null; a stale
// slot and generation pair gives null.
Object* ResolveObject(const Engine* engine, std::uint32_t slot, std::uint32_t generation) {
    return engine->Resolve(slot, generation);
}

}  // namespace detail

// ---------------------------------------------------------------- Construction

Engine::Engine(Modules::Common::IClock& clock, std::unique_ptr<IRenderBackend> backend)
    : _clock(&clock), _backend(backend ? std::move(backend) : std::make_unique<NullRenderBackend>()) {
    _layerNames[0] = "Default";
    _slots.emplace_back();  // slot 0 stays empty, so no live handle is all zeros
    // The template scene gets handle 0 and is not put in _loadedScenes, so Find and GetSceneByName
    // do not see it. Its _holdsTemplates flag makes Wake and StartRoutine refuse its components.
    _allScenes.push_back(std::make_unique<Scene>(Scene::CreationKey{}, std::string(), std::string(), 0));
    _templates = _allScenes.back().get();
    _templates->_holdsTemplates = true;
    g_current = this;
}

// The order matters: objects are destroyed while the services and Current() still work for their
// hooks, then leftover routines end, then services go, and the current pointer is cleared last.
Engine::~Engine() {
    // Shutting down unloads every scene: disable and destroy calls run as at any unload.
    for (Scene* scene : _loadedScenes) {
        // Destroy just marks and queues, so the root lists do not change while these loops walk
        // them. The hooks run later, in DestroyNow.
        for (GameObject* root : scene->_roots) {
            Destroy(*root);
        }
    }
    for (GameObject* root : _templates->_roots) {
        Destroy(*root);
    }
    DestroyNow();
    // Routines of components made by the destroy calls; a frame's destructors may start more.
    for (std::size_t i = 0; i < _routineOrder.size(); ++i) {
        // Read by index, since ending a routine runs destructors that may append to the order
        // list. Entries already ended stay in the list until compaction and are skipped.
        if (_routines[_routineOrder[i]].alive) {
            EndRoutine(_routineOrder[i]);
        }
    }
    // Services go after the objects, newest first.
    while (!_extensions.empty()) {
        _extensions.pop_back();
    }
    if (g_current == this) {
        g_current = nullptr;
    }
}

Engine* Engine::Current() { return g_current; }

// Runs one outside call and keeps its exception from unwinding the engine's own loops, which would
// leave flags such as _inFrame or _destroying set. The name in `what` starts the log line, as in
// "Awake threw: ...".
template <class F>
void Engine::Guard(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        _log.Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        _log.Error(std::string(what) + " threw an unknown exception");
    }
}

// ---------------------------------------------------------------- Registry

void Engine::Register(Object& object) {
    // Takes the slot freed last, or grows the table. The object copies the slot's current
    // generation, which FreeSlot raised when the former holder left. Instance ids just count up
    // and are not reused along with slots.
    std::uint32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    _slots[slot].object = &object;
    object._engine = this;
    object._slot = slot;
    object._generation = _slots[slot].generation;
    object._instanceId = _nextInstanceId++;
    ++_liveObjects;
}

// Turns a slot and generation back into an object, or null when the object is gone. If a handle
// was taken at generation 3 and the slot was freed since, the slot is at 4 or more and the handle
// no longer matches.
Object* Engine::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot == 0 || slot >= _slots.size()) {
        return nullptr;
    }
    const Slot& s = _slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

// Raises the generation before the object goes, so lookups fail from here on. Game objects are
// owned by their slot and are deleted by the reset; components leave `owned` empty and are deleted
// through their object's component list instead.
void Engine::FreeSlot(Object& object) {
    Slot& s = _slots[object._slot];
    s.object = nullptr;
    ++s.generation;
    _freeSlots.push_back(object._slot);
    --_liveObjects;
    s.owned.reset();  // last: may delete `object`
}

// Makes, registers and links an object without running a hook. With a parent, the parent's scene
// wins over the one passed in, so a tree never spans two scenes by this path.
GameObject& Engine::NewGameObject(std::string name, Scene& scene, Transform* parent) {
    auto owned = std::make_unique<GameObject>(GameObject::CreationKey{}, std::move(name), scene);
    GameObject& go = *owned;
    Register(go);
    // Ownership moves into the slot after Register, because the slot number is not known before.
    // The reference `go` stays good, as the move passes on the pointer and not the object.
    _slots[go._slot].owned = std::move(owned);
    if (parent != nullptr) {
        go._scene = parent->_gameObject->_scene;
        go._transform._parent = parent;
        parent->_children.push_back(&go._transform);
        go._activeInHierarchy = parent->_gameObject->_activeInHierarchy;
    } else {
        scene._roots.push_back(&go);
    }
    return go;
}

GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
    // _dead is set when DestroyNow reaches an object, not when Destroy queues it. A parent that is
    // merely queued still takes children, and they are collected and destroyed with it.
    if (parent != nullptr && parent->_gameObject->_dead) {
        _log.Error("CreateGameObject: \"" + name + "\" cannot go under an object being destroyed; made a root");
        parent = nullptr;
    }
    // The scene is chosen in order: the parent's, then the one whose builder is running, then the
    // active one. With none of them there is nowhere to put the object, and the call throws.
    Scene* scene = parent != nullptr ? parent->_gameObject->_scene : (_buildingScene ? _buildingScene : ActiveScene());
    if (scene == nullptr) {
        throw std::logic_error("CreateGameObject: no scene is loaded");
    }
    return NewGameObject(std::move(name), *scene, parent);
}

GameObject& Engine::CreateTemplate(std::string name) { return NewGameObject(std::move(name), *_templates, nullptr); }

// Enters the component into both waiting lists: _pendingAdd for the update loops and _startPending
// for Start. Outside a batch, Awake and OnEnable may run before this returns; inside one they wait
// for EndCreationBatch.
void Engine::AttachComponent(GameObject& owner, std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = &owner;
    Register(c);
    c._sequence = _nextSequence++;
    // The priority is read once and kept, so the sorted lists stay valid even if ExecutionPriority
    // would later answer differently.
    c._priority = c.ExecutionPriority();
    owner._components.push_back(std::move(component));
    _pendingAdd.push_back(&c);
    _startPending.push_back(&c);
    if (_batchDepth > 0) {
        c._inCreationBatch = true;
        _batch.push_back(&c);
        return;
    }
    if (owner._activeInHierarchy) {
        Wake(c);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    GetEngine().AttachComponent(*this, std::move(component));
}

// An index outside 0 to LayerCount - 1 is ignored and the old layer stays.
void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < LayerCount) {
        _layer = layer;
    }
}

// Sets the object's own flag; whether hooks run depends on the parents too. Under an inactive
// parent the flag is stored and takes effect when the parent becomes active.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    GetEngine().OnActiveChanged(*this);
}

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

// OnEnable or OnDisable runs inside this call if the combined state changes. On an inactive
// object, or before Awake, just the flag is kept.
void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    GetEngine().RefreshEnable(*this);
}

// ---------------------------------------------------------------- Lifecycle

bool Engine::ComponentOrder(const Component* a, const Component* b) {
    // Lower priority first, then creation order: priority -10 made seventh comes before priority 0
    // made third. Sequence numbers differ between components, so no two compare equal and
    // std::sort, which is not stable, still gives one fixed order.
    return a->_priority != b->_priority ? a->_priority < b->_priority : a->_sequence < b->_sequence;
}

// Runs Awake at most once, then OnEnable if the component is enabled and active. Components of
// templates stop here, which keeps a template inert however it is activated.
void Engine::Wake(Component& c) {
    if (c._awoken || c._destroyed || c._gameObject->_scene->_holdsTemplates) {
        return;
    }
    // Set before the call, so an Awake that activates its own object cannot get back in here. A
    // throwing Awake counts as done, and the enable step still follows.
    c._awoken = true;
    Guard("Awake", [&] { c.Awake(); });
    RefreshEnable(c);
}

// The one place that calls OnEnable and OnDisable. It works out the state the component should
// have and acts when that differs from the last state notified, so the two hooks alternate
// whatever mix of flags changed.
void Engine::RefreshEnable(Component& c) {
    bool should = c._awoken && c._enabled && !c._destroyed && c._gameObject->_activeInHierarchy;
    if (should == c._enableNotified) {
        return;
    }
    // Stored before the hook runs: if OnEnable disables its own component, the nested call sees
    // true, wants false, and calls OnDisable once.
    c._enableNotified = should;
    if (should) {
        ++c._enableCount;
        Guard("OnEnable", [&] { c.OnEnable(); });
    } else {
        Guard("OnDisable", [&] { c.OnDisable(); });
        // Routines stop with their object's deactivation (not with the component's disabling).
        if (!c._gameObject->_activeInHierarchy && c._routineCount > 0) {
            // During destruction the object usually still counts as active, so this branch is
            // passed over and DestroyNow stops the routines after the destroy hooks.
            StopRoutinesOf(c);
        }
    }
}

// Recomputes the effective flag downwards and calls no hooks. An object whose flag comes out the
// same ends the descent, as its children depend on nothing else above: a child switched off itself
// stays off when its parent comes on.
void Engine::PropagateActiveFlags(GameObject& object, bool parentActive) {
    bool now = parentActive && object._activeSelf;
    if (now == object._activeInHierarchy) {
        return;
    }
    object._activeInHierarchy = now;
    for (Transform* child : object._transform._children) {
        PropagateActiveFlags(*child->_gameObject, now);
    }
}

// Calls the hooks after PropagateActiveFlags has set the flags. Both loops go by index and re-read
// the size, because a hook may add components or children.
void Engine::NotifyActiveTree(GameObject& object) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (!c._awoken) {
            // Components still in a creation batch are left for EndCreationBatch, which wakes them
            // in priority order.
            if (!c._inCreationBatch && object._activeInHierarchy) {
                Wake(c);
            }
        } else {
            RefreshEnable(c);
        }
    }
    for (std::size_t i = 0; i < object._transform._children.size(); ++i) {
        GameObject& child = *object._transform._children[i]->_gameObject;
        // A child switched off itself was inactive before and still is, so nothing below it needs
        // a call.
        if (child._activeSelf) {
            NotifyActiveTree(child);
        }
    }
}

// A root counts as having an active parent. If a higher object is inactive, the effective flag
// does not move and no hook runs.
void Engine::OnActiveChanged(GameObject& object) {
    Transform* parent = object._transform._parent;
    bool parentActive = parent == nullptr || parent->_gameObject->_activeInHierarchy;
    bool before = object._activeInHierarchy;
    PropagateActiveFlags(object, parentActive);
    // Flags of the whole subtree first, so hooks see a consistent tree; then the calls, depth first.
    if (before != object._activeInHierarchy) {
        NotifyActiveTree(object);
    }
}

// Batches nest, and the outermost one does the waking: an Instantiate inside a scene builder
// leaves its components waiting until the whole scene is built.
void Engine::EndCreationBatch() {
    if (--_batchDepth > 0) {
        return;
    }
    // Swapped out first, so hooks that open a batch of their own fill an empty _batch and not the
    // list being walked.
    std::vector<Component*> batch;
    batch.swap(_batch);
    std::sort(batch.begin(), batch.end(), ComponentOrder);
    // Cleared for the whole batch before the first Awake. An Awake may activate another object of
    // the batch, and NotifyActiveTree would pass over components still flagged; one woken early
    // that way is skipped by Wake below.
    for (Component* c : batch) {
        c->_inCreationBatch = false;
    }
    for (Component* c : batch) {
        // Components on inactive objects stay unwoken; NotifyActiveTree wakes them when the object
        // is first activated.
        if (c->_gameObject->_activeInHierarchy) {
            Wake(*c);
        }
    }
    // Keep the storage for the next batch.
    batch.clear();
    if (_batch.empty()) {
        _batch.swap(batch);
    }
}

// Moves new components into the list the update loops walk. Step calls this before those loops, so
// a component made during Update waits in _pendingAdd and gets its first Update in a later frame.
void Engine::MergePending() {
    if (_pendingAdd.empty()) {
        return;
    }
    std::size_t old = _components.size();
    _components.insert(_components.end(), _pendingAdd.begin(), _pendingAdd.end());
    _pendingAdd.clear();
    auto first = _components.begin() + static_cast<std::ptrdiff_t>(old);
    // The old part is already sorted, so checking the seam and the new tail is enough. New
    // components of equal priority have higher sequences and just append; one of priority -5 after
    // a list of zeros forces the full sort.
    bool sorted =
        (old == 0 || !ComponentOrder(*first, *(first - 1))) && std::is_sorted(first, _components.end(), ComponentOrder);
    if (!sorted) {
        std::sort(_components.begin(), _components.end(), ComponentOrder);
    }
}

// Calls Start on waiting components from index `from` on, and compacts the list in place with `w`.
// With from 2 and five entries, if the fourth is disabled, the other two start, and one Start adds
// a component, the list ends with the first two, the disabled one and the new one: size 4.
void Engine::RunStartPass(std::size_t from) {
    if (_startPending.size() <= from) {
        return;
    }
    const auto first = _startPending.begin() + static_cast<std::ptrdiff_t>(from);
    if (!std::is_sorted(first, _startPending.end(), ComponentOrder)) {
        std::sort(first, _startPending.end(), ComponentOrder);
    }
    // The size is fixed before the first Start, which separates the components of this pass from
    // those made during it. Indices are used because a push may move the list's storage.
    std::size_t n = _startPending.size();
    std::size_t w = from;
    for (std::size_t i = from; i < n; ++i) {
        Component* c = _startPending[i];
        if (c->_destroyed || c->_started) {
            continue;
        }
        if (!c->_enableNotified || c->_destroyRequested) {
            _startPending[w++] = c;  // starts once enabled and active
            continue;
        }
        // Set before the call, so a Start that throws is not tried again in the next frame.
        c->_started = true;
        Guard("Start", [c] { c->Start(); });
    }
    // Components made during the pass start in the next frame.
    for (std::size_t i = n; i < _startPending.size(); ++i) {
        _startPending[w++] = _startPending[i];
    }
    _startPending.resize(w);
}

// ---------------------------------------------------------------- Frame

void Engine::Step(float unscaledDeltaSeconds) {
    // A hook that calls Step would run the frame's loops inside themselves, so the nested call is
    // logged and dropped.
    if (_inFrame) {
        _log.Error("Engine::Step called inside a frame");
        return;
    }
    _inFrame = true;
    // A negative delta counts as zero, so neither clock runs backwards.
    float d = std::max(0.0f, unscaledDeltaSeconds);
    _time._frameCount++;
    _time._unscaledDeltaTime = d;
    // With a delta of 0.02 and a scale of 0.5, scaled time moves by 0.01 and unscaled time by
    // 0.02. The total below is summed in double so that small deltas still count after a long run.
    _time._deltaTime = d * _time._timeScale;
    _time._unscaledTime += d;
    _time._time += static_cast<double>(d) * _time._timeScale;

    MergePending();
    // Takes the loads asked for in earlier frames. Merging again afterwards lets the new scenes'
    // components join this frame's Start pass and update loops.
    ArriveScenes(false);
    MergePending();
    RunStartPass();
    // What the first runs opened (the boot's first screen) arrives and starts in this frame, so
    // that frame's picture already shows it. The components made by the first runs themselves
    // still start in the next frame.
    const std::size_t madeBefore = _startPending.size();
    // The second pass also takes loads asked for in this very frame. Starting from madeBefore
    // leaves out the components that were already waiting when the first Start pass ended.
    if (ArriveScenes(true)) {
        MergePending();
        RunStartPass(madeBefore);
    }
    Guard("InputStep", [this] { _inputStep.Invoke(); });
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        // Checked at the moment of the call, since an earlier component's Update may have disabled
        // or destroyed this one.
        if (c->_started && c->_enableNotified && !c->_destroyRequested) {
            Guard("Update", [c] { c->Update(); });
        }
    }
    // Routines and timers run between Update and LateUpdate, so LateUpdate and the render step see
    // what they changed.
    ResumeRoutines(false);
    RunTimers();
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i];
        if (c->_started && c->_enableNotified && !c->_destroyRequested) {
            Guard("LateUpdate", [c] { c->LateUpdate(); });
        }
    }
    Guard("RenderStep", [this] { _renderStep.Invoke(); });
    Guard("Render", [this] { _backend->Render(*this); });
    _time._inEndOfFramePass = true;
    // Resumes the routines waiting for the end of the frame, after rendering and before
    // destruction, so objects destroyed during the frame still exist for them.
    ResumeRoutines(true);
    _time._inEndOfFramePass = false;
    ProcessEndOfFrame();
    _inFrame = false;
}

// Negative scales become 0. At 0, scaled waits and timed callbacks stand still, while unscaled
// waits, frame waits and per-frame callbacks go on.
void Engine::SetTimeScale(float scale) { _time._timeScale = std::max(0.0f, scale); }

void Engine::DispatchApplicationState(bool pause, bool value) {
    // Both lists are walked because a component made since the last merge may already be enabled,
    // though it is not yet in _components. It is in one list at a time, so it is told once.
    for (auto* list : {&_components, &_pendingAdd}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            Component* c = (*list)[i];
            if (!c->_enableNotified || c->_destroyRequested) {
                continue;
            }
            if (pause) {
                Guard("OnApplicationPause", [c, value] { c->OnApplicationPause(value); });
            } else {
                Guard("OnApplicationFocus", [c, value] { c->OnApplicationFocus(value); });
            }
        }
    }
}

// Sent on a change only, as the platform reports transitions.
void Engine::SetApplicationPaused(bool paused) {
    if (_paused != paused) {
        _paused = paused;
        DispatchApplicationState(true, paused);
    }
}

void Engine::SetApplicationFocused(bool focused) {
    if (_focused != focused) {
        _focused = focused;
        DispatchApplicationState(false, focused);
    }
}

// ---------------------------------------------------------------- Destruction

void Engine::MarkDestroyRequested(GameObject& object) {
    // Marks the whole subtree at once, so Start, Update, LateUpdate and application callbacks skip
    // it from now on, though the destroy hooks come later. Routines do not look at this mark and
    // go on until DestroyNow.
    object._destroyRequested = true;
    for (auto& c : object._components) {
        c->_destroyRequested = true;
    }
    for (Transform* child : object._transform._children) {
        MarkDestroyRequested(*child->_gameObject);
    }
}

// Queues the object; it is destroyed by the next DestroyNow. If a child is destroyed first and its
// parent after it, both are in the queue, and CollectTree passes over the child that is already
// dead.
void Engine::Destroy(GameObject& object) {
    if (object._destroyRequested) {
        return;  // already queued, itself or with an ancestor
    }
    MarkDestroyRequested(object);
    _destroyQueue.push_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component._destroyRequested) {
        return;
    }
    component._destroyRequested = true;
    _destroyQueue.push_back(&component);
}

// Lists parents before their children, which gives the order of the hooks. A dead object ends the
// descent, so no object is collected twice.
void Engine::CollectTree(GameObject& root, std::vector<GameObject*>& out) const {
    if (root._dead) {
        return;
    }
    out.push_back(&root);
    for (Transform* child : root._transform._children) {
        CollectTree(*child->_gameObject, out);
    }
}

// Called twice for a component. The first phase sets _destroyed, which makes RefreshEnable want
// the disabled state and call OnDisable if OnEnable was the last call. The second calls OnDestroy,
// but not on a component that never woke. The two flags keep either phase from repeating.
void Engine::NotifyDestroy(Component& c, bool disablePhase) {
    if (disablePhase) {
        if (!c._destroyed) {
            c._destroyed = true;
            c._destroyRequested = true;
            RefreshEnable(c);
        }
        return;
    }
    if (!c._destroyNotified) {
        c._destroyNotified = true;
        if (c._awoken) {
            Guard("OnDestroy", [&c] { c.OnDestroy(); });
        }
    }
}

// Unlinks the object from its parent or, if it has none, from the scene's roots. It is then in no
// list, so the caller must link it again.
void Engine::DetachFromParentOrScene(GameObject& object) {
    Transform& t = object._transform;
    if (t._parent != nullptr) {
        std::erase(t._parent->_children, &t);
        t._parent = nullptr;
    } else {
        std::erase(object._scene->_roots, &object);
    }
}

// Works in strict stages: hooks, stopping routines, purging the lists of raw pointers, unlinking,
// then freeing. A hook that calls this again returns at once, and what it queued is taken up by
// the loop already running.
void Engine::DestroyNow() {
    if (_destroying || _destroyQueue.empty()) {
        return;
    }
    _destroying = true;
    // Disable calls of a whole tree, then its destroy calls; hooks may queue further destroys.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        // Nothing is freed while the queue is walked, so a pointer stays valid even if its object
        // was already handled through an ancestor.
        Object* o = _destroyQueue[i];
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            _scratchTree.clear();
            CollectTree(*go, _scratchTree);
            for (GameObject* g : _scratchTree) {
                // The whole tree is marked dead before the first hook, so a hook that tries to
                // create or instantiate under it gets a root object instead.
                g->_dead = true;
                _deadObjects.push_back(g);
            }
            for (std::size_t k = 0; k < _scratchTree.size(); ++k) {
                GameObject* g = _scratchTree[k];
                for (std::size_t j = 0; j < g->_components.size(); ++j) {
                    NotifyDestroy(*g->_components[j], true);
                }
            }
            for (std::size_t k = 0; k < _scratchTree.size(); ++k) {
                GameObject* g = _scratchTree[k];
                for (std::size_t j = 0; j < g->_components.size(); ++j) {
                    NotifyDestroy(*g->_components[j], false);
                }
            }
        } else {
            auto* c = static_cast<Component*>(o);
            // Already handled with its object or as a queue entry of its own. Skipping it keeps it
            // out of _deadComponents a second time, so its slot is freed once.
            if (c->_gameObject->_dead || c->_destroyNotified) {
                continue;
            }
            NotifyDestroy(*c, true);
            NotifyDestroy(*c, false);
            _deadComponents.push_back(c);
        }
    }
    _destroyQueue.clear();

    // Components added to a dying object by a hook die with it.
    for (GameObject* g : _deadObjects) {
        for (auto& c : g->_components) {
            // The purge below goes by this flag. Without it, _components or _startPending would
            // keep pointers to components that are deleted further down.
            c->_destroyed = true;
        }
    }
    for (GameObject* g : _deadObjects) {
        for (auto& c : g->_components) {
            if (c->_routineCount > 0) {
                // Must come before freeing, because EndRoutine writes to the owner's routine count
                // and destroys locals that may still use the component.
                StopRoutinesOf(*c);
            }
        }
    }
    for (Component* c : _deadComponents) {
        if (c->_routineCount > 0) {
            StopRoutinesOf(*c);
        }
    }
    auto dead = [](const Component* c) { return c->_destroyed; };
    std::erase_if(_components, dead);
    std::erase_if(_pendingAdd, dead);
    std::erase_if(_startPending, dead);
    std::erase_if(_batch, dead);

    // One sweep per touched list, so unloading a scene of n roots costs O(n), not O(n^2).
    for (GameObject* g : _deadObjects) {
        // Just the top of a dead tree needs unlinking from something that lives on; below it,
        // parent and child go together. The dirty flags put a list in the sweep once, however many
        // of its members died.
        Transform* parent = g->_transform._parent;
        if (parent == nullptr) {
            if (!g->_scene->_rootsDirty) {
                g->_scene->_rootsDirty = true;
                _dirtyScenes.push_back(g->_scene);
            }
        } else if (!parent->_gameObject->_dead && !parent->_childrenDirty) {
            parent->_childrenDirty = true;
            _dirtyParents.push_back(parent);
        }
    }
    for (Scene* scene : _dirtyScenes) {
        std::erase_if(scene->_roots, [](const GameObject* g) { return g->_dead; });
        scene->_rootsDirty = false;
    }
    for (Transform* parent : _dirtyParents) {
        std::erase_if(parent->_children, [](const Transform* t) { return t->_gameObject->_dead; });
        parent->_childrenDirty = false;
    }
    _dirtyScenes.clear();
    _dirtyParents.clear();
    for (Component* c : _deadComponents) {
        GameObject& owner = *c->_gameObject;
        // Single components go before whole objects, since their owner may be in _deadObjects too.
        // Removing them from the owner's list keeps the next loop from freeing them again. The
        // slot is freed first, as the erase deletes the component.
        FreeSlot(*c);
        std::erase_if(owner._components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (GameObject* g : _deadObjects) {
        for (auto& c : g->_components) {
            // The components give up their slots while they still exist; freeing the object's slot
            // then deletes the object together with them.
            FreeSlot(*c);
        }
        FreeSlot(*g);
    }
    _deadObjects.clear();
    _deadComponents.clear();
    if (_routinesEnded) {
        CompactRoutines();
    }
    _destroying = false;
}

// Applies the frame's destroys and unloads. With no unload waiting, it just drains the destroy
// queue.
void Engine::ProcessEndOfFrame() {
    if (_pendingUnloads.empty()) {
        DestroyNow();
        return;
    }
    // Unloads asked for by the hooks below wait for the next frame.
    std::vector<std::shared_ptr<SceneOperation>> unloads;
    unloads.swap(_pendingUnloads);
    if (_activeScene != nullptr && _activeScene->_unloadRequested) {
        // Objects the hooks make go to a scene that stays.
        auto stays = std::find_if(_loadedScenes.begin(), _loadedScenes.end(),
                                  [](const Scene* s) { return !s->_unloadRequested; });
        _activeScene = stays == _loadedScenes.end() ? nullptr : *stays;
    }
    // Roots already queued are passed over by Destroy, so a single DestroyNow covers both this
    // frame's destroys and the leaving scenes.
    for (auto& op : unloads) {
        for (GameObject* root : op->_scene->_roots) {
            Destroy(*root);
        }
    }
    DestroyNow();
    for (auto& op : unloads) {
        Scene* s = op->_scene;
        // Cleared after the hooks, so OnDisable and OnDestroy can still find their scene by name.
        s->_loaded = false;
        std::erase(_loadedScenes, s);
        // Checked again because a hook may have called SetActiveScene on a leaving scene, which is
        // allowed while it is loaded.
        if (_activeScene == s) {
            _activeScene = _loadedScenes.empty() ? nullptr : _loadedScenes.front();
        }
        op->_done = true;
    }
}

// ---------------------------------------------------------------- Instantiate

GameObject& Engine::CloneSubtree(const GameObject& original, Scene& scene, Transform* parent, ReferenceMap& map) {
    // Copies one object with its components, then its living children, and records original and
    // copy pairs in the map. It must run inside a creation batch, or the components would wake
    // before the tree is complete.
    GameObject& go = NewGameObject(original._name, scene, parent);
    go._layer = original._layer;
    go._activeSelf = original._activeSelf;
    // NewGameObject took over the parent's state alone. An original switched off itself gives an
    // inactive copy even under an active parent.
    go._activeInHierarchy = (parent == nullptr || parent->_gameObject->_activeInHierarchy) && original._activeSelf;
    go._transform._localPosition = original._transform._localPosition;
    go._transform._localRotation = original._transform._localRotation;
    go._transform._localScale = original._transform._localScale;
    map.Add(&original, &go);
    for (const auto& c : original._components) {
        if (c->_destroyed) {
            continue;
        }
        std::unique_ptr<Component> copy = c->Clone();
        // A component without a copy is logged and left out; the rest of the object is still
        // copied.
        if (!copy) {
            _log.Error("Instantiate: a component of \"" + original._name + "\" gave no copy");
            continue;
        }
        Component& ref = *copy;
        AttachComponent(go, std::move(copy));
        map.Add(c.get(), &ref);
    }
    for (const Transform* child : original._transform._children) {
        if (!child->_gameObject->_dead) {
            CloneSubtree(*child->_gameObject, scene, &go._transform, map);
        }
    }
    return go;
}

// Runs after the whole tree is copied, so the map holds the pairs for objects copied later than
// the component that refers to them.
void Engine::RemapTree(GameObject& object, const ReferenceMap& map) {
    for (auto& c : object._components) {
        Guard("RemapReferences", [&] { c->RemapReferences(map); });
    }
    for (Transform* child : object._transform._children) {
        RemapTree(*child->_gameObject, map);
    }
}

// Copies, joins to the parent, remaps references, and then wakes. Awake therefore sees a finished
// tree whose references have been remapped. Inside an outer batch the waking waits for that batch
// to end.
GameObject& Engine::InstantiateTree(const GameObject& original, Transform* parent, ReferenceMap& map) {
    if (parent != nullptr && parent->_gameObject->_dead) {
        _log.Error("Instantiate: a copy cannot go under an object being destroyed; made a root");
        parent = nullptr;
    }
    Scene* scene = parent != nullptr ? parent->_gameObject->_scene : original._scene;
    if (parent == nullptr && (!scene->_loaded || scene->_unloadRequested)) {
        scene = ActiveScene();  // a template asset's copy, or one whose scene is leaving
    }
    if (scene == nullptr) {
        throw std::logic_error("Instantiate: no scene is loaded");
    }
    BeginCreationBatch();
    // A parent inside the original is joined only after the copy, so the copy never copies itself.
    bool parentInside = parent != nullptr && parent->IsChildOf(original._transform);
    GameObject& root = CloneSubtree(original, *scene, parentInside ? nullptr : parent, map);
    // Example: copying A under its own child B. The copy is first made as a root, then unlinked
    // from the roots and put under B. Its active flags were worked out as for a root, so they are
    // computed again from B.
    if (parentInside) {
        DetachFromParentOrScene(root);
        root._transform._parent = parent;
        parent->_children.push_back(&root._transform);
        PropagateActiveFlags(root, parent->_gameObject->_activeInHierarchy);
    }
    map.Seal();
    RemapTree(root, map);
    EndCreationBatch();
    return root;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
    ReferenceMap map;
    return InstantiateTree(original, parent, map);
}

// Finds active objects in loaded scenes, in load order. "Menu/Panel" looks for a root named Menu
// and hands "Panel" to its transform; a name without a slash is looked for at any depth. A leading
// slash is dropped first, so "/Menu" is searched like "Menu".
GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath.front() == '/') {
        nameOrPath.remove_prefix(1);
    }
    std::size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        for (const Scene* s : _loadedScenes) {
            for (GameObject* root : s->_roots) {
                if (root->_name == first) {
                    // An inactive match does not end the search; another root of the same name may
                    // hold an active one.
                    if (Transform* t = root->_transform.Find(rest);
                        t != nullptr && t->_gameObject->_activeInHierarchy) {
                        return t->_gameObject;
                    }
                }
            }
        }
        return nullptr;
    }
    struct Walker {
        std::string_view name;
        GameObject* Visit(GameObject& g) const {
            // An inactive object has no active descendants, so its subtree is skipped whole.
            // Otherwise an object is tested before its children.
            if (!g.ActiveInHierarchy()) {
                return nullptr;
            }
            if (g.Name() == name) {
                return &g;
            }
            for (Transform* child : g.GetTransform().Children()) {
                if (GameObject* r = Visit(child->GetGameObject())) {
                    return r;
                }
            }
            return nullptr;
        }
    } walker{nameOrPath};
    for (const Scene* s : _loadedScenes) {
        for (GameObject* root : s->_roots) {
            if (GameObject* r = walker.Visit(*root)) {
                return r;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- Layers

void Engine::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < GameObject::LayerCount) {
        _layerNames[static_cast<std::size_t>(layer)] = std::move(name);
    }
}

int Engine::NameToLayer(std::string_view name) const {
    // Answered before the search, because an empty name would match the first layer that has no
    // name. When two layers share a name, the lower index is returned.
    if (name.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < _layerNames.size(); ++i) {
        if (_layerNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::string& Engine::LayerToName(int layer) const {
    if (layer < 0 || layer >= GameObject::LayerCount) {
        return EmptyText();
    }
    return _layerNames[static_cast<std::size_t>(layer)];
}

// ---------------------------------------------------------------- Scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder, std::string path) {
    // Without a path, the name "Menu" gives "Scenes/Menu.scene". This must be done before the name
    // is moved into the map. Registering a name again replaces its builder and path.
    if (path.empty()) {
        path = "Scenes/" + name + ".scene";
    }
    _registeredScenes[std::move(name)] = RegisteredScene{std::move(builder), std::move(path)};
}

bool Engine::HasScene(std::string_view name) const { return _registeredScenes.find(name) != _registeredScenes.end(); }

Scene& Engine::BuildScene(const std::string& name, LoadSceneMode /*mode*/) {
    // The name must be registered, since the iterator is used unchecked: Boot passes a key it has
    // found, and LoadAdditiveAsync checks before it queues.
    auto it = _registeredScenes.find(name);
    auto owned = std::make_unique<Scene>(Scene::CreationKey{}, name, it->second.path, _nextSceneHandle++);
    Scene& scene = *owned;
    _allScenes.push_back(std::move(owned));
    scene._loaded = true;
    _loadedScenes.push_back(&scene);
    // The first scene loaded becomes active before its builder runs; later ones leave the active
    // scene as it is.
    if (_activeScene == nullptr) {
        _activeScene = &scene;
    }
    // Saved and restored, so a scene built inside another's builder hands the outer scene back as
    // the target for new objects.
    Scene* previous = _buildingScene;
    _buildingScene = &scene;
    BeginCreationBatch();
    // If the builder throws, the error is logged and the scene stays loaded with what was built so
    // far, and its components still wake.
    Guard("Scene builder", [&] {
        if (it->second.builder) {
            it->second.builder(*this, scene);
        }
    });
    // Restored before the batch ends, so root objects created in Awake go to the active scene and
    // not automatically to the one just built.
    _buildingScene = previous;
    EndCreationBatch();
    return scene;
}

// Builds the scene at once, without waiting for a frame. Awake and OnEnable have run when
// listeners are told; Start waits for the next Step. An unknown name throws.
Scene& Engine::Boot(std::string_view rootSceneName) {
    auto it = _registeredScenes.find(rootSceneName);
    if (it == _registeredScenes.end()) {
        throw std::out_of_range("Boot: scene \"" + std::string(rootSceneName) + "\" is not registered");
    }
    Scene& scene = BuildScene(it->first, LoadSceneMode::Single);
    _sceneLoaded.Invoke(scene, LoadSceneMode::Single);
    return scene;
}

// Queues the load, or logs and returns null if the name is unknown. Asked for in a Start of frame
// 10, the scene can arrive in frame 10; asked for in an Update of frame 10, it arrives in frame 11
// at the earliest.
std::shared_ptr<SceneOperation> Engine::LoadAdditiveAsync(std::string_view name) {
    if (!HasScene(name)) {
        _log.Error("Scene \"" + std::string(name) + "\" cannot be loaded: it is not registered");
        return nullptr;
    }
    auto op =
        std::make_shared<SceneOperation>(SceneOperation::CreationKey{}, *this, std::string(name), _time._frameCount);
    _pendingLoads.push_back(op);
    return op;
}

// Notes the frame in which a held load was released, so the first pass of ArriveScenes treats the
// release like a new request. Allowing it again while it is already allowed does not move that
// frame.
void SceneOperation::SetAllowActivation(bool allow) {
    if (allow && !_allowActivation) {
        _allowFrame = _engine->GetTime().FrameCount();
    }
    _allowActivation = allow;
}

bool Engine::ArriveScenes(bool sameFrame) {
    long long frame = _time._frameCount;
    bool arrived = false;
    // Loads asked for by the scenes arriving now wait for the next frame, whichever the pass.
    for (std::size_t left = _pendingLoads.size(); left > 0 && !_pendingLoads.empty(); --left) {
        // A counted pointer is copied out and the entry erased before building, because the
        // builder or a listener may append to the list.
        std::shared_ptr<SceneOperation> op = _pendingLoads.front();
        // In request order: a held load holds back the ones behind it.
        if (!op->_allowActivation || (!sameFrame && (op->_requestFrame >= frame || op->_allowFrame >= frame))) {
            break;
        }
        arrived = true;
        _pendingLoads.erase(_pendingLoads.begin());
        Scene& scene = BuildScene(op->_name, LoadSceneMode::Additive);
        op->_scene = &scene;
        // Set before listeners are called, so they find the operation finished and its scene
        // filled in.
        op->_done = true;
        _sceneLoaded.Invoke(scene, LoadSceneMode::Additive);
    }
    return arrived;
}

// Passes over scenes already leaving, so with two loaded scenes of one name a second call reaches
// the second scene.
std::shared_ptr<SceneOperation> Engine::UnloadAsync(std::string_view name) {
    for (Scene* s : _loadedScenes) {
        if (s->_name == name && !s->_unloadRequested) {
            return UnloadAsync(*s);
        }
    }
    _log.Error("Scene \"" + std::string(name) + "\" cannot be unloaded: it is not loaded");
    return nullptr;
}

// The scene stays loaded until the end of a frame; a second request for it gives null. The flag
// also makes InstantiateTree put parentless copies elsewhere and lets ProcessEndOfFrame choose a
// scene that stays.
std::shared_ptr<SceneOperation> Engine::UnloadAsync(Scene& scene) {
    if (!scene._loaded || scene._unloadRequested) {
        return nullptr;
    }
    scene._unloadRequested = true;
    auto op = std::make_shared<SceneOperation>(SceneOperation::CreationKey{}, *this, scene._name, _time._frameCount);
    op->_scene = &scene;
    _pendingUnloads.push_back(op);
    return op;
}

Scene* Engine::GetSceneByName(std::string_view name) const {
    for (Scene* s : _loadedScenes) {
        if (s->_name == name) {
            return s;
        }
    }
    return nullptr;
}

Scene* Engine::ActiveScene() const { return _activeScene; }

// A scene that is not loaded is ignored and the active scene stays as it was.
void Engine::SetActiveScene(Scene& scene) {
    if (scene._loaded) {
        _activeScene = &scene;
    }
}

// ---------------------------------------------------------------- Routines

RoutineHandle Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { GetEngine().StopRoutine(handle); }
void Component::StopAllRoutines() {
    if (_routineCount > 0) {
        GetEngine().StopRoutinesOf(*this);
    }
}

bool RoutineHandle::IsRunning() const { return _engine != nullptr && _engine->IsRoutineRunning(*this); }

// Runs the routine up to its first wait before returning. An empty routine, or an owner that is
// destroyed, inactive or a template, gives an empty handle.
RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) {
        return {};
    }
    if (owner._destroyed || !owner._gameObject->_activeInHierarchy || owner._gameObject->_scene->_holdsTemplates) {
        _log.Warning("A routine cannot start on \"" + owner._gameObject->_name + "\": the object is inactive");
        return {};
    }
    std::uint32_t slot;
    if (!_freeRoutines.empty()) {
        slot = _freeRoutines.back();
        _freeRoutines.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_routines.size());
        _routines.emplace_back();
    }
    RoutineEntry& e = _routines[slot];
    // The entry now owns the coroutine frame, and EndRoutine must destroy it. Root and leaf both
    // start at this frame; ResumeEntry resumes the leaf but checks the root for completion.
    e.handle = routine.Release();
    e.owner = &owner;
    e.alive = true;
    e.running = false;
    e.stopRequested = false;
    Routine::promise_type& p = e.handle.promise();
    p.engine = this;
    p.time = &_time;
    p.root = &p;
    p.leaf = e.handle;
    ++owner._routineCount;
    _routineOrder.push_back(slot);
    // Made before the first resume. If the routine finishes right there, its generation has moved
    // on and the handle correctly reports that it is not running.
    RoutineHandle handle(this, slot, e.generation);
    ResumeEntry(slot);
    return handle;
}

void Engine::ResumeEntry(std::uint32_t slot) {
    Routine::Handle leaf;
    {
        RoutineEntry& e = _routines[slot];
        // While this is set, stop requests are just noted, since a coroutine frame must not be
        // destroyed while it executes.
        e.running = true;
        Routine::promise_type& root = e.handle.promise();
        // Cleared so that an old wait cannot apply again; a suspension that sets no new one is
        // treated as a wait for a frame.
        root.wait = WaitKind::None;
        leaf = root.leaf;
    }
    leaf.resume();
    // Re-read: routines started inside may have moved the entries.
    RoutineEntry& e = _routines[slot];
    e.running = false;
    // Three ways to end: the root finished, an exception marked it failed, or a stop was asked for
    // while it ran.
    if (e.handle.done() || e.handle.promise().failed || e.stopRequested) {
        EndRoutine(slot);
    }
}

// Ends a routine once; later calls find it not alive. The slot is not free yet: it stays in
// _routineOrder until CompactRoutines, so it cannot be reused while a loop still walks over it.
void Engine::EndRoutine(std::uint32_t slot) {
    RoutineEntry& e = _routines[slot];
    if (!e.alive) {
        return;
    }
    e.alive = false;
    ++e.generation;
    Routine::Handle h = std::exchange(e.handle, {});
    if (e.owner != nullptr) {
        --e.owner->_routineCount;
        e.owner = nullptr;
    }
    _routinesEnded = true;
    // Comes last, with the handle already moved out, because the locals' destructors may call back
    // into the engine and start routines that move the entries.
    h.destroy();  // runs the locals' destructors of the whole chain
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!IsRoutineRunning(handle)) {
        return;
    }
    RoutineEntry& e = _routines[handle._slot];
    if (e.running) {
        e.stopRequested = true;  // ends at its next wait
    } else {
        EndRoutine(handle._slot);
    }
}

// Stops early once the owner's count reaches zero. A routine stopping its own component's routines
// is just flagged and keeps its count until it suspends.
void Engine::StopRoutinesOf(Component& owner) {
    for (std::size_t i = 0; i < _routineOrder.size() && owner._routineCount > 0; ++i) {
        std::uint32_t slot = _routineOrder[i];
        RoutineEntry& e = _routines[slot];
        if (e.alive && e.owner == &owner) {
            if (e.running) {
                e.stopRequested = true;
            } else {
                EndRoutine(slot);
            }
        }
    }
}

bool Engine::IsRoutineRunning(const RoutineHandle& handle) const {
    if (handle._engine != this || handle._slot >= _routines.size()) {
        return false;
    }
    const RoutineEntry& e = _routines[handle._slot];
    // A routine with a stop request counts as ended at once, though its code may still be running
    // up to its next wait.
    return e.alive && e.generation == handle._generation && !e.stopRequested;
}

bool Engine::RoutineReady(const Routine::promise_type& root, bool endOfFramePass) const {
    long long frame = _time._frameCount;
    if (root.wait == WaitKind::EndOfFrame) {
        // With waitFrame 5 and waitedInEndPass false, the end pass of frame 5 is enough. With it
        // true, the routine waits for the pass of frame 6, or it would resume over and over in the
        // same one.
        return endOfFramePass && (frame > root.waitFrame || !root.waitedInEndPass);
    }
    // Other waits resume in the ordinary pass and in a frame after waitFrame, so even a wait of
    // zero seconds lasts until the next frame.
    if (endOfFramePass || frame <= root.waitFrame) {
        return false;
    }
    switch (root.wait) {
        case WaitKind::None:  // a bare suspension counts as a frame wait
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return _time._time >= root.waitUntil;
        case WaitKind::UnscaledSeconds:
            return _time._unscaledTime >= root.waitUntil;
        case WaitKind::Until:
            // Asked about once a frame, until it answers true. It is outside code and may throw,
            // which ResumeRoutines handles by ending the routine.
            return root.predicate(root.predicateContext);
        case WaitKind::Routine:
            // A waited-for routine that finished, failed or was stopped releases the waiter alike.
            return !root.waitFor.IsRunning();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

// Goes through the routines in the order they were started. Ended ones are skipped and removed
// after the loop, since removing them inside it would shift the indices.
void Engine::ResumeRoutines(bool endOfFramePass) {
    for (std::size_t i = 0; i < _routineOrder.size(); ++i) {
        std::uint32_t slot = _routineOrder[i];
        RoutineEntry& e = _routines[slot];
        if (!e.alive || e.running) {
            continue;
        }
        bool ready = false;
        try {
            ready = RoutineReady(e.handle.promise(), endOfFramePass);
        } catch (const std::exception& ex) {
            _log.Error(std::string("Routine wait condition threw: ") + ex.what());
            EndRoutine(slot);
            continue;
        } catch (...) {
            _log.Error("Routine wait condition threw an unknown exception");
            EndRoutine(slot);
            continue;
        }
        if (ready) {
            ResumeEntry(slot);
        }
    }
    if (_routinesEnded && !_destroying) {
        CompactRoutines();
    }
}

// Drops ended routines from the order list, keeping the others in order, and gives their slots
// back. This is where a slot becomes reusable.
void Engine::CompactRoutines() {
    _routinesEnded = false;
    std::erase_if(_routineOrder, [this](std::uint32_t slot) {
        if (_routines[slot].alive) {
            return false;
        }
        _freeRoutines.push_back(slot);
        return true;
    });
}

std::size_t Engine::RunningRoutineCount() const {
    std::size_t n = 0;
    for (std::uint32_t slot : _routineOrder) {
        n += _routines[slot].alive ? 1 : 0;
    }
    return n;
}

// Marks the root, so an exception in a nested routine ends the whole chain when ResumeEntry looks
// at it. The bare throw rethrows the current exception just to read its message. The engine
// pointer is set by StartRoutine and may be null before that.
void Routine::promise_type::unhandled_exception() {
    root->failed = true;
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = std::string("Routine threw: ") + e.what();
    } catch (...) {
        message = "Routine threw an unknown exception";
    }
    if (root->engine != nullptr) {
        root->engine->GetLog().Error(message);
    }
}

// ---------------------------------------------------------------- Timers

Subscription Engine::After(double seconds, const Object* owner, std::function<void()> callback) {
    // One call, `seconds` of scaled time from now, so a time scale of 0 holds it back.
    return AddTimer(TimerKind::After, seconds, 0, owner, std::move(callback));
}

Subscription Engine::Every(double first, double interval, const Object* owner, std::function<void()> callback) {
    return AddTimer(TimerKind::Every, first, interval, owner, std::move(callback));
}

Subscription Engine::EachFrame(const Object* owner, std::function<void()> callback) {
    return AddTimer(TimerKind::EachFrame, 0, 0, owner, std::move(callback));
}

Subscription Engine::AddTimer(TimerKind kind, double first, double interval, const Object* owner,
                              std::function<void()> callback) {
    std::uint32_t slot;
    if (!_freeTimers.empty()) {
        slot = _freeTimers.back();
        _freeTimers.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_timers.size());
        _timers.emplace_back();
    }
    TimerEntry& t = _timers[slot];
    t.callback = std::move(callback);
    t.kind = kind;
    // Measured on scaled time at the moment of the call, which during a frame is that frame's
    // time.
    t.due = _time._time + first;
    t.interval = interval;
    t.createdFrame = _time._frameCount;
    t.alive = true;
    t.hasOwner = owner != nullptr;
    if (owner != nullptr) {
        // The owner is kept as slot and generation instead of a pointer, so RunTimers and
        // IsTimerActive can tell that it is gone.
        t.ownerSlot = owner->_slot;
        t.ownerGeneration = owner->_generation;
    }
    _timerOrder.push_back(slot);
    return Subscription(this, slot, t.generation);
}

// Leaves the callback in place, because it may be the one running now; CompactTimers clears it
// later.
void Engine::EndTimer(TimerEntry& timer) {
    if (timer.alive) {
        timer.alive = false;
        ++timer.generation;
        _timersEnded = true;
    }
}

// Calls the callbacks that are due, in the order they were added. One added during this frame,
// even by another callback, waits for the next.
void Engine::RunTimers() {
    long long frame = _time._frameCount;
    double now = _time._time;
    for (std::size_t i = 0; i < _timerOrder.size(); ++i) {
        TimerEntry& t = _timers[_timerOrder[i]];
        if (!t.alive || frame <= t.createdFrame) {
            continue;
        }
        if (t.hasOwner) {
            Object* owner = Resolve(t.ownerSlot, t.ownerGeneration);
            if (owner == nullptr) {
                EndTimer(t);
                continue;
            }
            // The owner is queued for destruction but still exists, so the timer keeps quiet; once
            // the owner is freed, the next pass ends it.
            if (owner->_destroyRequested) {
                continue;
            }
        }
        if (t.kind != TimerKind::EachFrame && now < t.due) {
            continue;
        }
        std::uint32_t generation = t.generation;
        if (t.kind == TimerKind::Every) {
            // Steps from the old due time, so lateness does not add up. Due 1.0 with interval 0.5
            // at time 2.2 fires once and becomes due at 1.5; following frames catch up with one
            // call each. An interval of 0 or less fires once a frame.
            t.due = t.interval > 0 ? t.due + t.interval : now;
        }
        Guard("Timer callback", [&t] { t.callback(); });
        // A single-shot timer ends even if its callback threw, as Guard has caught that. A changed
        // generation means the callback disposed of it itself.
        if (t.kind == TimerKind::After && t.generation == generation) {
            EndTimer(t);
        }
    }
    if (_timersEnded) {
        CompactTimers();
    }
}

void Engine::CompactTimers() {
    _timersEnded = false;
    std::erase_if(_timerOrder, [this](std::uint32_t slot) {
        TimerEntry& t = _timers[slot];
        if (t.alive) {
            return false;
        }
        // Frees what the callback captured. This happens after the loop in RunTimers, when no
        // callback is running from it.
        t.callback = nullptr;
        _freeTimers.push_back(slot);
        return true;
    });
}

bool Engine::IsTimerActive(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= _timers.size()) {
        return false;
    }
    const TimerEntry& t = _timers[slot];
    if (!t.alive || t.generation != generation) {
        return false;
    }
    // An owner that is gone makes the timer inactive at once, before RunTimers has noticed and
    // ended it.
    return !t.hasOwner || Resolve(t.ownerSlot, t.ownerGeneration) != nullptr;
}

// Disposing twice, or after the timer has ended, does nothing, since the generation no longer
// matches.
void Engine::DisposeTimer(std::uint32_t slot, std::uint32_t generation) {
    if (slot < _timers.size() && _timers[slot].generation == generation) {
        EndTimer(_timers[slot]);
    }
}

// Counts through IsTimerActive, so timers whose owner is gone are left out even if they are still
// in the list.
std::size_t Engine::ActiveSubscriptionCount() const {
    std::size_t n = 0;
    for (std::uint32_t slot : _timerOrder) {
        const TimerEntry& t = _timers[slot];
        n += IsTimerActive(slot, t.generation) ? 1 : 0;
    }
    return n;
}

// An empty subscription, with no engine, does nothing here and reports itself inactive.
void Subscription::Dispose() {
    if (_engine != nullptr) {
        _engine->DisposeTimer(_slot, _generation);
    }
}

bool Subscription::IsActive() const { return _engine != nullptr && _engine->IsTimerActive(_slot, _generation); }

}  // namespace Platform::Engine
