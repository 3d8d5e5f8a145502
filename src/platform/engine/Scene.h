#pragma once
// A loaded scene: a name, a path and its root objects in order. Scene records stay allocated for
// the engine's life (one small record per load), so a pointer to an unloaded scene stays safe
// and reads as not loaded with no roots. Template assets live in one more scene record that has
// no name and is never loaded: its objects are copied, never run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Engine {

class Engine;
class GameObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _path; }
    // Distinct per load; a scene loaded twice gives two handles.
    int Handle() const { return _handle; }
    bool IsLoaded() const { return _loaded; }
    // An unload has been asked for; the scene goes at the end of a later frame.
    bool IsUnloadRequested() const { return _unloadRequested; }
    // The holder of template assets (empty name, never loaded).
    bool HoldsTemplates() const { return _holdsTemplates; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }
    std::size_t RootCount() const { return _roots.size(); }

    // Only the engine can make one.
    class CreationKey {
        friend class Engine;
        CreationKey() = default;
    };
    Scene(CreationKey, std::string name, std::string path, int handle)
        : _name(std::move(name)), _path(std::move(path)), _handle(handle) {}

private:
    friend class Engine;
    friend class Transform;
    std::string _name;
    std::string _path;
    int _handle;
    bool _loaded = false;
    bool _unloadRequested = false;
    bool _holdsTemplates = false;
    bool _rootsDirty = false;  // holds objects being destroyed
    std::vector<GameObject*> _roots;
};

// Builds a scene's content: creates its root objects and their components.
using SceneBuilder = std::function<void(Engine&, Scene&)>;

// A scene load or unload under way.
class SceneOperation {
public:
    bool IsDone() const { return _done; }
    // A load arrives only while this is true; unloads ignore it.
    bool AllowActivation() const { return _allowActivation; }
    void SetAllowActivation(bool allow);
    // The scene once it has arrived (or the scene being unloaded); null before.
    Scene* GetScene() const { return _scene; }
    const std::string& SceneName() const { return _name; }

    class CreationKey {
        friend class Engine;
        CreationKey() = default;
    };
    SceneOperation(CreationKey, Engine& engine, std::string name, long long frame)
        : _engine(&engine), _name(std::move(name)), _requestFrame(frame), _allowFrame(frame) {}

private:
    friend class Engine;
    Engine* _engine;
    std::string _name;
    Scene* _scene = nullptr;
    long long _requestFrame;
    long long _allowFrame;  // frame in which activation was last allowed
    bool _allowActivation = true;
    bool _done = false;
};

}  // namespace Platform::Engine
