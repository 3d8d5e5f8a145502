#pragma once
// Sub-scene bases: `T::Load(cb)` loads T's scene (its class name without "Scene") beside the
// current screen; `cb` gets the T once its own start has run. A second Load while the first is
// pending answers null and its callback never runs. T names its class as the screens do:
// `static constexpr std::string_view TypeName = "BattleScene";`.

#include "frame/SceneController.h"
#include "frame/SubSceneHandler.h"
#include "platform/engine/Engine.h"

#include <functional>
#include <memory>

namespace Modules {

template <class T>
class SubScene : public SubSceneBase {
public:
    static std::shared_ptr<SubSceneHandler> Load(std::function<void(T*)> onSceneLoadDelegate) {
        SceneController* controller = SceneController::Instance();
        if (controller == nullptr) {
            return nullptr;
        }
        return controller->LoadSubScene(TypeNameToSceneName(T::TypeName), [cb = std::move(onSceneLoadDelegate)](
                                                                               SubSceneHandler& handle) {
            if (cb) {
                cb(dynamic_cast<T*>(handle.SubSceneObject()));
            }
        });
    }
    static void Unload() {
        if (SceneController* controller = SceneController::Instance()) {
            controller->UnloadSubScene(TypeNameToSceneName(T::TypeName));
        }
    }
    static T* Instance() {
        if (T* held = _Instance.Get()) {
            return held;
        }
        if (auto* engine = Platform::Engine::Engine::Current()) {
            _Instance = engine->template FindObjectOfType<T>();
        }
        return _Instance.Get();
    }
    static T* InstanceNoWarn() { return Instance(); }
    static std::string TypeNameToSceneName(std::string_view typeName) { return SceneBase::TypeNameToSceneName(typeName); }

    virtual void SubSceneStart() = 0;
    virtual void SubSceneOnDestroy() = 0;

protected:
    SubScene() = default;
    SubScene(const SubScene& other) : SubSceneBase(other) {}

    void Awake() override { _Instance = static_cast<T*>(this); }
    void Start() override {
        SubSceneStart();
        if (SceneController* controller = SceneController::Instance()) {
            controller->OnStartSubScene(*this);
        }
    }
    void OnDestroy() override {
        _Instance = nullptr;
        SubSceneOnDestroy();
    }

private:
    static inline Platform::Engine::ObjectRef<T> _Instance;
};

}  // namespace Modules
