#pragma once
// A request for a scene the frame loads additively: its name, the scene once it has arrived and
// the frame of its arrival. A handle whose scene arrived in an earlier frame and that nothing has
// started yet is an orphan, which the frame controller starts itself.

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

#include <memory>
#include <string>

namespace Platform::Engine {
class Engine;
}

namespace Modules {

class HandlerBase {
public:
    explicit HandlerBase(std::string name) : Name(std::move(name)) {}
    virtual ~HandlerBase() = default;
    HandlerBase(const HandlerBase&) = delete;
    HandlerBase& operator=(const HandlerBase&) = delete;

    // Absent until the scene has arrived. Scene records live as long as the engine.
    Platform::Engine::Scene* Scene = nullptr;
    std::string Name;
    long long _OnLoadFrameCount = 0;
    std::shared_ptr<Platform::Engine::SceneOperation> _AsyncOperation;

    // Additive load with activation held back.
    void LoadAsync(Platform::Engine::Engine& engine);
    void Activate();
    void OnLoaded(Platform::Engine::Scene& scene, long long frame);
    bool CheckOrphan(long long frame) const { return Scene != nullptr && _OnLoadFrameCount != frame; }

    // Calls `f` on every live T on the arrived scene's root objects (the launchers' set-up).
    template <class T, class F>
    void ForEachRootComponent(F&& f) const {
        if (Scene == nullptr) {
            return;
        }
        for (Platform::Engine::GameObject* root : Scene->GetRootGameObjects()) {
            if (T* component = root->GetComponent<T>(); component != nullptr && !component->IsDestroyRequested()) {
                f(*component);
            }
        }
    }
};

}  // namespace Modules
