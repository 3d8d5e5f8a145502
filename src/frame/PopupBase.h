#pragma once
// Base of every dialog. A popup lives in an engine scene of its own loaded over the screen (the
// template dialog is copied from a template object instead). The frame controller keeps the open
// popups on a stack: the top one is in front over a blurred picture of what was shown, the one
// directly below may show behind it while it animates, all others are hidden.
//
// `T::Popup(args...)` asks the controller for T's scene (T's class name without "Scene"); at the
// popup's first run the controller takes the request, pushes it, runs `PopupSetup` with the
// arguments on every live T on the scene's root objects, then animates the opening.
//
// T must name its class: `static constexpr std::string_view TypeName = "MenuDialogScene";`.

#include "foundation/Event.h"
#include "frame/CapturedTexture.h"
#include "frame/HandlerBase.h"
#include "frame/SceneMode.h"
#include "frame/SceneObjectUtilities.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Modules {

class PopupBase;

// The handle of one popup request.
class PopupHandler : public HandlerBase {
public:
    using SetupDelegate = std::function<void(PopupHandler&)>;
    PopupHandler(std::string name, SetupDelegate setup) : HandlerBase(std::move(name)), _popupSetupDelegate(std::move(setup)) {}

    // The started popup; null before it starts or once it is gone.
    PopupBase* PopupObject() const;
    void SetPopupObject(PopupBase* popup);
    // The set-up callback once (dropped before it runs, so also when it throws); without one the
    // popup's default set-up.
    void InvokeSetup();
    bool HasSetupDelegate() const { return static_cast<bool>(_popupSetupDelegate); }

    // "Name:[{0}] Scene:[{1}/{2}] ID:[{3}] OnLoadFrameCount[{4}]".
    std::string ToString() const;

private:
    Platform::Engine::ObjectRef<PopupBase> _popupObject;
    SetupDelegate _popupSetupDelegate;
};

class PopupBase : public Platform::Engine::Component {
public:
    // Popup content, set by the scene's builder.
    Platform::Engine::ObjectRef<Modules::CapturedTexture> CapturedTexture;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> RootCamera;
    // Scaled by the opening and closing; none scales nothing.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> AnimationObject;
    bool ShowGolds = false;
    bool ShowExp = false;
    // Drawn above everything of the frame when in front.
    bool IsErrorLayer = false;

    Modules::Common::Event<> OnPopupShow;
    Modules::Common::Event<> OnPopupHide;
    Modules::Common::Event<> OnOpenPopupStart;
    Modules::Common::Event<> OnOpenPopupFinished;
    Modules::Common::Event<> OnClosePopupStart;
    Modules::Common::Event<> OnClosePopupFinished;

    // "MenuDialogScene" -> "MenuDialog"; a name not ending in "Scene" unchanged.
    static std::string TypeNameToPopupName(std::string_view typeName);
    // The popup class's name.
    virtual std::string_view PopupTypeName() const = 0;
    std::string PopupName() const { return TypeNameToPopupName(PopupTypeName()); }

    virtual void Unload();
    virtual void OnClickBackground() {}
    // Presses the popup's first active close-button invoker when it has one, else the toast.
    virtual void OnBackKeyPressed();
    virtual void SetupSceneMode(SceneMode mode, float bgAlpha);
    virtual std::vector<Platform::Engine::GameObject*> GetSceneObjects() const;
    virtual void PopupSetupDirect() = 0;
    virtual void PopupTerminate() = 0;

    // Closes this popup, then flushes the web request queue.
    void ClosePopup();
    void SetBackgroundTexture(std::shared_ptr<Platform::Engine::Bitmap> texture);
    void SetBackgroundAlpha(float alpha);
    // Each camera to `depth` + its own depth's last digit (2, 5, 8 -> 52, 55, 58 at base 50).
    void SetCameraDepth(int depth);
    void CreateCameraList();
    void SetupLayer(Platform::Engine::GameObject& tree) const;
    void DestroyCapturedTexture();

    SceneMode Mode() const { return _Mode; }
    float BGAlpha() const { return _BGAlpha; }
    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>>& ActiveCameraList() const { return _activeCameraList; }

    void InvokeOnPopupShow() { OnPopupShow.Invoke(); }
    void InvokeOnPopupHide() { OnPopupHide.Invoke(); }
    void InvokeOnOpenPopupStart() { OnOpenPopupStart.Invoke(); }
    void InvokeOnOpenPopupFinished() { OnOpenPopupFinished.Invoke(); }
    void InvokeOnClosePopupStart() { OnClosePopupStart.Invoke(); }
    void InvokeOnClosePopupFinished() { OnClosePopupFinished.Invoke(); }

protected:
    PopupBase() = default;
    // A copy keeps the popup content, not the listeners or state.
    PopupBase(const PopupBase& other)
        : Component(other),
          CapturedTexture(other.CapturedTexture),
          RootCamera(other.RootCamera),
          AnimationObject(other.AnimationObject),
          ShowGolds(other.ShowGolds),
          ShowExp(other.ShowExp),
          IsErrorLayer(other.IsErrorLayer) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;
    // A popup derived from PopupBase directly only cleans up.
    void OnDestroy() override {
        PopupTerminate();
        DestroyCapturedTexture();
    }

private:
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>> _activeCameraList;
    bool _cameraListMade = false;
    bool _Initialized = false;
    SceneMode _Mode = SceneMode::Undefined;
    float _BGAlpha = -1;
};

// Calls the web request queue's flush when it is bound.
void FlushRequestQueue();
// The controller's popup request; null without a controller.
std::shared_ptr<PopupHandler> RequestPopup(std::string_view typeName, PopupHandler::SetupDelegate setup);
// Reports a popup's first run to the controller.
void ReportPopupStart(PopupBase& popup);

template <class T>
class PopupSingleton : public PopupBase {
public:
    // The open popup of class T, searched for among the loaded objects while none is known.
    static T* Instance() { return HeldOrFound(_Instance); }

    std::string_view PopupTypeName() const override { return T::TypeName; }

    // Calls `f` on every live T on the loaded scene's root objects (the launchers' set-up).
    template <class F>
    static void ForEachPopup(PopupHandler& handle, F&& f) {
        handle.template ForEachRootComponent<T>(std::forward<F>(f));
    }

protected:
    PopupSingleton() = default;
    PopupSingleton(const PopupSingleton& other) : PopupBase(other) {}

    void Awake() override { _Instance = static_cast<T*>(this); }
    void Start() override {
        FlushRequestQueue();
        ReportPopupStart(*this);
    }
    void OnDestroy() override {
        _Instance = nullptr;
        PopupBase::OnDestroy();
    }

private:
    static inline Platform::Engine::ObjectRef<T> _Instance;
};

template <class T>
class Popup0Arg : public PopupSingleton<T> {
public:
    static std::shared_ptr<PopupHandler> Popup() {
        // One shared callback per popup class.
        static const PopupHandler::SetupDelegate setup = [](PopupHandler& handle) {
            PopupSingleton<T>::ForEachPopup(handle, [](T& popup) { static_cast<Popup0Arg&>(popup).PopupSetup(); });
        };
        return RequestPopup(T::TypeName, setup);
    }
    virtual void PopupSetup() = 0;
    void PopupSetupDirect() override { PopupSetup(); }

protected:
    using PopupSingleton<T>::PopupSingleton;
};

namespace detail {
template <class T, class Base, class... A>
std::shared_ptr<PopupHandler> PopupWith(A... args) {
    return RequestPopup(T::TypeName, [args = std::make_tuple(std::move(args)...)](PopupHandler& handle) {
        PopupSingleton<T>::ForEachPopup(handle, [&](T& popup) {
            std::apply([&](const auto&... a) { static_cast<Base&>(popup).PopupSetup(a...); }, args);
        });
    });
}
}  // namespace detail

// A popup opened with arguments, given to its PopupSetup once the popup has loaded.
template <class T, class... A>
class PopupWithArgs : public PopupSingleton<T> {
public:
    static std::shared_ptr<PopupHandler> Popup(A... args) {
        return detail::PopupWith<T, PopupWithArgs>(std::move(args)...);
    }
    virtual void PopupSetup(A... args) = 0;
    void PopupSetupDirect() override { PopupSetup(A{}...); }

protected:
    using PopupSingleton<T>::PopupSingleton;
};

template <class T, class A1>
using Popup1Arg = PopupWithArgs<T, A1>;
template <class T, class A1, class A2>
using Popup2Arg = PopupWithArgs<T, A1, A2>;
template <class T, class A1, class A2, class A3>
using Popup3Arg = PopupWithArgs<T, A1, A2, A3>;

}  // namespace Modules
