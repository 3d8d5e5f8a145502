#pragma once
// The headless engine: one object owns the scenes, scene objects, components, frame time,
// routines, timers, resources, log and device. Nothing here reads the real clock: the host steps
// frames with the delta it chooses and injects the device clock.
//
// One frame, `Step(delta)`, in this order:
//   1. time: the frame number goes up; the scaled delta is the unscaled one times the time scale;
//   2. scene arrivals: pending loads arrive in request order, each at the earliest in the frame
//      after it was requested and after its activation was allowed (a held load holds back the
//      loads behind it). An arriving scene is built, its components get their creation and enable
//      calls, then the scene-loaded event fires;
//   3. first run (Start) of every enabled component on an active object that has not run yet;
//      then the loads asked for or allowed before this pass ended arrive when nothing holds them
//      back, and the components of those scenes have their first run too (one round: loads their
//      first runs ask for wait for the next frame). So the screen a boot's first run opens is
//      there in the first drawn frame;
//   3b. the input step: hooks connected to InputStep() run (pointer and key delivery);
//   4. per-frame call (Update) of every started, enabled component on an active object;
//   5. routines waiting for a frame, for seconds or for a condition resume;
//   6. timers (After, Every) and frame streams (EachFrame) fire;
//   7. after-frame call (LateUpdate);
//   8. the render step: hooks connected to RenderStep() run (cameras draw), then the render
//      backend sees the frame;
//   9. routines waiting for the end of the frame resume;
//  10. scene unloads and destroys asked for so far take effect: disable calls of the whole tree,
//      then destroy calls, then the objects go and their handles read as empty.
// Calls among components follow (execution priority, creation order). A component added at run
// time gets its creation and enable calls at once; those of a scene build or an Instantiate come
// once the whole tree is made, so references can be wired first. A component made during a frame
// (other than by a scene arriving in step 3) has its first run in the next frame and no per-frame
// call before it. A destroyed component gets
// no more per-frame calls in the frame of its destroy. Routines stop when their component is
// destroyed or its object goes inactive; disabling the component alone does not stop them.
//
// Lifecycle of a component: Awake (creation: once, when its object is first active in the
// hierarchy) -> OnEnable (every time it becomes enabled and active; IsFirstEnable tells the first)
// -> Start (once) -> Update / LateUpdate (each frame) -> OnDisable -> OnDestroy (only if it woke).
// OnApplicationPause and OnApplicationFocus reach every enabled component on an active object.
// Every call is guarded: an exception is logged as an error and never leaves the engine.

#include "foundation/Clock.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RenderBackend.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace Platform::Engine {

// Handle of a timer or frame stream. Dropping it does not end the subscription; Dispose or the
// destruction of the owner does.
class Subscription {
public:
    Subscription() = default;
    void Dispose();
    bool IsActive() const;

private:
    friend class Engine;
    Subscription(Engine* engine, std::uint32_t slot, std::uint32_t generation)
        : _engine(engine), _slot(slot), _generation(generation) {}
    Engine* _engine = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

class Engine {
public:
    static constexpr const char* RootSceneName = "Root";

    explicit Engine(Modules::Common::IClock& clock, std::unique_ptr<IRenderBackend> backend = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine made last (null once it is destroyed): for glue code with no other way to reach it.
    static Engine* Current();

    // ---- Scenes
    // Path defaults to "Scenes/<name>.scene", the place a scene file would have on disk.
    void RegisterScene(std::string name, SceneBuilder builder, std::string path = {});
    bool HasScene(std::string_view name) const;
    // Builds the root scene at once (creation and enable calls, the loaded event in mode Single);
    // its components run first in frame 1. Call once, before the first Step.
    Scene& Boot(std::string_view rootSceneName = RootSceneName);
    // Null (and an error logged) for a scene that is not registered.
    std::shared_ptr<SceneOperation> LoadAdditiveAsync(std::string_view name);
    // The first loaded scene of that name leaves at the end of the frame; null when none is loaded.
    std::shared_ptr<SceneOperation> UnloadAsync(std::string_view name);
    std::shared_ptr<SceneOperation> UnloadAsync(Scene& scene);
    // Loaded scenes in load order.
    const std::vector<Scene*>& LoadedScenes() const { return _loadedScenes; }
    std::size_t SceneCount() const { return _loadedScenes.size(); }
    Scene* GetSceneAt(std::size_t index) const { return _loadedScenes.at(index); }
    Scene* GetSceneByName(std::string_view name) const;
    // Where objects made with no parent outside a scene build go; the first scene loaded by default.
    Scene* ActiveScene() const;
    void SetActiveScene(Scene& scene);
    // Fires (scene, mode) after the creation and enable calls of the scene's objects.
    Modules::Common::Event<Scene&, LoadSceneMode>& SceneLoaded() { return _sceneLoaded; }
    // Headless there is nothing to free; the calls are counted.
    void UnloadUnusedAssets() { ++_unloadUnusedAssetsCount; }
    int UnloadUnusedAssetsCount() const { return _unloadUnusedAssetsCount; }

    // ---- Objects
    // A new active object under `parent`, or a root of the scene being built (else the active scene).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // A template asset: an object outside every loaded scene, found by no search, whose components
    // never get lifecycle calls; Instantiate copies it into a scene. Children are made with
    // CreateGameObject under it. Its scene has an empty name.
    GameObject& CreateTemplate(std::string name);
    // Copies `original` and its subtree under `parent` (its scene's root when null) keeping the
    // local position, rotation and scale. Component state is copied, references inside the tree
    // point at the copies; creation and enable calls follow once the whole tree is made.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    // The same, answering the copy of `component`.
    template <class T>
    T& Instantiate(const T& component, Transform* parent = nullptr) {
        ReferenceMap map;
        InstantiateTree(component.GetGameObject(), parent, map);
        return *map.Map(const_cast<T*>(&component));
    }
    // Deferred to the end of the frame. Destroying an object destroys its components and subtree.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // An active object by name, or by path from a root ("Root/Canvas/Button"); null when none.
    GameObject* Find(std::string_view nameOrPath) const;
    // A live (woken) component of type T on an active object, the first in per-frame order; a walk
    // of the engine's registry, not of the scenes.
    template <class T>
    T* FindObjectOfType() const {
        for (auto* list : {&_components, &_pendingAdd}) {
            for (Component* c : *list) {
                if (c->_awoken && !c->_destroyed && c->GetGameObject().ActiveInHierarchy()) {
                    if (auto* t = dynamic_cast<T*>(c)) {
                        return t;
                    }
                }
            }
        }
        return nullptr;
    }
    std::size_t LiveObjectCount() const { return _liveObjects; }

    // ---- Layers: 32 numbered layers; layer 0 is named "Default".
    void SetLayerName(int layer, std::string name);
    // -1 for a name no layer has.
    int NameToLayer(std::string_view name) const;
    // Empty for an unnamed or invalid layer.
    const std::string& LayerToName(int layer) const;

    // ---- Frame loop and time
    void Step(float unscaledDeltaSeconds);
    const FrameTime& GetTime() const { return _time; }
    // 0 freezes scaled time (deltas, scaled waits, timers); negative values are taken as 0.
    void SetTimeScale(float scale);
    bool InFrame() const { return _inFrame; }

    // ---- Application state: calls reach every enabled component on an active object.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocused(bool focused);
    bool ApplicationPaused() const { return _paused; }
    bool ApplicationFocused() const { return _focused; }

    // ---- Timers and frame streams (scaled time; main thread). `owner` may be null; its
    // destruction ends the subscription. A subscription made during frame F first fires in F+1.
    // Fires once at the first frame whose time has reached now + seconds.
    Subscription After(double seconds, const Object* owner, std::function<void()> callback);
    // Fires at now + first, then every `interval` after that; at most once per frame, keeping the
    // cadence (a late frame does not shift the later due times).
    Subscription Every(double first, double interval, const Object* owner, std::function<void()> callback);
    // Fires once in every frame.
    Subscription EachFrame(const Object* owner, std::function<void()> callback);

    // ---- Services
    Modules::Common::IClock& Clock() const { return *_clock; }
    // 100-ns ticks since 0001-01-01: UTC, and local through the device's offset.
    std::int64_t UtcTicks() const { return _clock->UtcNow().Ticks(); }
    std::int64_t LocalTicks() const { return _clock->UtcNow().Ticks() + _device.UtcOffset().Ticks(); }
    Resources& GetResources() { return _resources; }
    EngineLog& GetLog() { return _log; }
    const EngineLog& GetLog() const { return _log; }
    Device& GetDevice() { return _device; }
    IRenderBackend& GetRenderBackend() const { return *_backend; }

    // A per-engine service of type T (default constructible from Engine&), made on first use and
    // kept until every object of the engine is gone: registries of cameras, canvases, input.
    template <class T>
    T& Extension() {
        for (auto& [type, ptr] : _extensions) {
            if (type == std::type_index(typeid(T))) {
                return *static_cast<T*>(ptr.get());
            }
        }
        auto made = std::make_shared<T>(*this);
        T& ref = *made;
        _extensions.emplace_back(std::type_index(typeid(T)), std::move(made));
        return ref;
    }
    // Fires once per frame after the first-run pass, before the per-frame calls.
    Modules::Common::Event<>& InputStep() { return _inputStep; }
    // Fires once per frame after the after-frame calls, before the render backend.
    Modules::Common::Event<>& RenderStep() { return _renderStep; }

    // Number of routines running (for tests and benchmarks).
    std::size_t RunningRoutineCount() const;
    std::size_t ActiveSubscriptionCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Subscription;
    friend class RoutineHandle;
    friend class SceneOperation;
    friend Object* detail::ResolveObject(const Engine*, std::uint32_t, std::uint32_t);

    struct Slot {
        Object* object = nullptr;
        std::unique_ptr<GameObject> owned;  // set for scene objects
        std::uint32_t generation = 1;
    };
    struct RegisteredScene {
        SceneBuilder builder;
        std::string path;
    };
    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
    };
    enum class TimerKind : std::uint8_t { After, Every, EachFrame };
    struct TimerEntry {
        std::function<void()> callback;
        std::uint32_t ownerSlot = 0;
        std::uint32_t ownerGeneration = 0;
        bool hasOwner = false;
        TimerKind kind = TimerKind::After;
        double due = 0;
        double interval = 0;
        long long createdFrame = 0;
        std::uint32_t generation = 1;
        bool alive = false;
    };

    // Registry
    void Register(Object& object);
    Object* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    GameObject& NewGameObject(std::string name, Scene& scene, Transform* parent);
    void AttachComponent(GameObject& owner, std::unique_ptr<Component> component);

    // Lifecycle
    static bool ComponentOrder(const Component* a, const Component* b);
    template <class F>
    void Guard(const char* what, F&& f);
    void Wake(Component& c);
    void RefreshEnable(Component& c);
    void OnActiveChanged(GameObject& root);
    void PropagateActiveFlags(GameObject& object, bool parentActive);
    void NotifyActiveTree(GameObject& object);
    void RemapTree(GameObject& object, const ReferenceMap& map);
    void MarkDestroyRequested(GameObject& object);
    void FreeSlot(Object& object);
    void ResumeEntry(std::uint32_t slot);
    void CompactTimers();
    void EndTimer(TimerEntry& timer);
    void BeginCreationBatch() { ++_batchDepth; }
    void EndCreationBatch();
    void MergePending();
    // Starts the waiting components from index `from` of the start list on.
    void RunStartPass(std::size_t from = 0);
    void ProcessEndOfFrame();
    void CollectTree(GameObject& root, std::vector<GameObject*>& out) const;
    void DestroyNow();
    void NotifyDestroy(Component& c, bool disablePhase);
    void DetachFromParentOrScene(GameObject& object);
    GameObject& InstantiateTree(const GameObject& original, Transform* parent, ReferenceMap& map);
    GameObject& CloneSubtree(const GameObject& original, Scene& scene, Transform* parent, ReferenceMap& map);

    // Scenes
    // False: only loads asked for and allowed before this frame. True (after the first-run pass):
    // also those of this frame. Answers whether a scene arrived.
    bool ArriveScenes(bool sameFrame);
    Scene& BuildScene(const std::string& name, LoadSceneMode mode);

    // Routines
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(Component& owner);
    void EndRoutine(std::uint32_t slot);
    void ResumeRoutines(bool endOfFramePass);
    bool RoutineReady(const Routine::promise_type& root, bool endOfFramePass) const;
    bool IsRoutineRunning(const RoutineHandle& handle) const;
    void CompactRoutines();

    // Timers
    Subscription AddTimer(TimerKind kind, double first, double interval, const Object* owner,
                          std::function<void()> callback);
    void RunTimers();
    void DisposeTimer(std::uint32_t slot, std::uint32_t generation);
    bool IsTimerActive(std::uint32_t slot, std::uint32_t generation) const;

    void DispatchApplicationState(bool pause, bool value);

    Modules::Common::IClock* _clock;
    std::unique_ptr<IRenderBackend> _backend;
    FrameTime _time;
    EngineLog _log;
    Device _device;
    Resources _resources;

    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _freeSlots;
    int _nextInstanceId = 1;
    std::uint64_t _nextSequence = 1;
    std::size_t _liveObjects = 0;

    // Components in per-frame order, and those made since the last merge.
    std::vector<Component*> _components;
    std::vector<Component*> _pendingAdd;
    std::vector<Component*> _startPending;
    int _batchDepth = 0;
    std::vector<Component*> _batch;
    std::vector<Object*> _destroyQueue;
    std::vector<GameObject*> _scratchTree;
    std::vector<GameObject*> _deadObjects;
    std::vector<Component*> _deadComponents;
    std::vector<Scene*> _dirtyScenes;
    std::vector<Transform*> _dirtyParents;
    bool _destroying = false;

    std::map<std::string, RegisteredScene, std::less<>> _registeredScenes;
    std::vector<std::unique_ptr<Scene>> _allScenes;
    std::vector<Scene*> _loadedScenes;
    Scene* _activeScene = nullptr;
    Scene* _templates = nullptr;
    Scene* _buildingScene = nullptr;
    std::vector<std::shared_ptr<SceneOperation>> _pendingLoads;
    std::vector<std::shared_ptr<SceneOperation>> _pendingUnloads;
    Modules::Common::Event<Scene&, LoadSceneMode> _sceneLoaded;
    int _unloadUnusedAssetsCount = 0;
    int _nextSceneHandle = 1;

    std::array<std::string, GameObject::LayerCount> _layerNames;

    std::vector<RoutineEntry> _routines;
    std::vector<std::uint32_t> _routineOrder;
    std::vector<std::uint32_t> _freeRoutines;
    bool _routinesEnded = false;

    std::deque<TimerEntry> _timers;  // stable: a callback may add timers while it runs
    std::vector<std::uint32_t> _timerOrder;
    std::vector<std::uint32_t> _freeTimers;
    bool _timersEnded = false;

    Modules::Common::Event<> _inputStep;
    Modules::Common::Event<> _renderStep;
    // Last: destroyed after the objects that may still reach them from their destroy calls.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> _extensions;

    bool _inFrame = false;
    bool _paused = false;
    bool _focused = true;
};

}  // namespace Platform::Engine
