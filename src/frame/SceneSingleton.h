#pragma once
// Screen bases with typed launchers. `T::Go(args...)` asks the frame controller for a change to
// T's scene (T's class name without "Scene"); once that scene has loaded and its screen started,
// the same arguments reach `SceneSetup` of the live T on the scene's root objects, exactly once.
// A screen started without Go gets `SceneSetup` with the zero values of its argument types.
//
// T must name its class: `static constexpr std::string_view TypeName = "HomeScene";` (there is
// no reflection to ask).

#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "frame/SceneObjectUtilities.h"
#include "platform/engine/Engine.h"

#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

namespace Modules {

template <class T>
class SceneSingleton : public SceneBase {
public:
    // The live screen of class T, searched for among the loaded objects while none is known.
    static T* Instance() { return HeldOrFound(_Instance); }

    std::string_view SceneTypeName() const override { return T::TypeName; }
    // The screen's own clean-up, when its object is destroyed.
    virtual void SceneTerminate() = 0;

    // Calls `f` on every live T on the loaded scene's root objects (the launchers' set-up).
    template <class F>
    static void ForEachScreen(SceneHandler& handle, F&& f) {
        handle.template ForEachRootComponent<T>(std::forward<F>(f));
    }

protected:
    SceneSingleton() = default;
    SceneSingleton(const SceneSingleton& other) : SceneBase(other) {}

    void Awake() override { _Instance = static_cast<T*>(this); }
    void Start() override {
        Flush();
        ResetState();
        if (SceneController* controller = SceneController::Instance()) {
            controller->OnStartScene(*this);
        }
    }
    void OnDestroy() override {
        _Instance = nullptr;
        SceneTerminate();
        Flush();
    }

private:
    static void Flush() {
        if (const auto& flush = FrameServices::Current().FlushRequests) {
            flush();
        }
    }
    static inline Platform::Engine::ObjectRef<T> _Instance;
};

template <class T>
class Scene0Arg : public SceneSingleton<T> {
public:
    static std::shared_ptr<SceneHandler> Go() {
        SceneController* controller = SceneController::Instance();
        if (controller == nullptr) {
            return nullptr;
        }
        // One shared callback per screen class.
        static const SceneHandler::SetupDelegate setup = [](SceneHandler& handle) {
            SceneSingleton<T>::ForEachScreen(handle, [](T& screen) { static_cast<Scene0Arg&>(screen).SceneSetup(); });
        };
        return controller->ChangeScene(T::TypeName, setup);
    }
    virtual void SceneSetup() = 0;
    void SceneSetupDirect() override { SceneSetup(); }

protected:
    using SceneSingleton<T>::SceneSingleton;
};

namespace detail {
template <class T, class Base, class... A>
std::shared_ptr<SceneHandler> GoWith(A... args) {
    SceneController* controller = SceneController::Instance();
    if (controller == nullptr) {
        return nullptr;
    }
    return controller->ChangeScene(T::TypeName, [args = std::make_tuple(std::move(args)...)](SceneHandler& handle) {
        SceneSingleton<T>::ForEachScreen(handle, [&](T& screen) {
            std::apply([&](const auto&... a) { static_cast<Base&>(screen).SceneSetup(a...); }, args);
        });
    });
}
}  // namespace detail

// A screen opened with arguments, given to its SceneSetup once the screen has loaded.
template <class T, class... A>
class SceneWithArgs : public SceneSingleton<T> {
public:
    static std::shared_ptr<SceneHandler> Go(A... args) { return detail::GoWith<T, SceneWithArgs>(std::move(args)...); }
    virtual void SceneSetup(A... args) = 0;
    void SceneSetupDirect() override { SceneSetup(A{}...); }

protected:
    using SceneSingleton<T>::SceneSingleton;
};

template <class T, class A1>
using Scene1Arg = SceneWithArgs<T, A1>;
template <class T, class A1, class A2>
using Scene2Arg = SceneWithArgs<T, A1, A2>;
template <class T, class A1, class A2, class A3>
using Scene3Arg = SceneWithArgs<T, A1, A2, A3>;

}  // namespace Modules
