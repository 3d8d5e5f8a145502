#pragma once
// Base of every full screen. The frame controller drives a screen through its transition states
// Nothing -> EnterTransition -> Normal -> LeaveTransition -> Destroy, raising one event at each
// step; its scene is unloaded at the end of the leave half of the next change.

#include "foundation/Event.h"
#include "frame/HandlerBase.h"
#include "frame/SceneMode.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Widgets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

class SceneBase;

// The handle of one screen request.
class SceneHandler : public HandlerBase {
public:
    using SetupDelegate = std::function<void(SceneHandler&)>;
    SceneHandler(std::string name, SetupDelegate setup) : HandlerBase(std::move(name)), _SceneSetupDelegate(std::move(setup)) {}

    // The started screen component; null before it starts or once it is gone.
    SceneBase* SceneObject() const;
    void SetSceneObject(SceneBase& sceneBase);
    // The set-up callback once, then dropped; without one the screen's default set-up.
    void InvokeSetup();
    bool HasSetupDelegate() const { return static_cast<bool>(_SceneSetupDelegate); }

    // "Name:[{0}] Scene:[{1}/{2}] ID:[{3}] OnLoadFrameCount:[{4}]".
    std::string ToString() const;

private:
    Platform::Engine::ObjectRef<SceneBase> _sceneObject;
    SetupDelegate _SceneSetupDelegate;
};

// Hides the footer while a list scrolls down and shows it while it scrolls up; the first position
// after each showing is only recorded. (SceneBase::FooterControllerByScroll.)
class FooterControllerByScroll {
public:
    void Scroll(Platform::Engine::Vector2 pos);
    bool IsValid() const { return _IsValid; }
    void Invalidate() { _IsValid = false; }

private:
    bool _IsValid = false;
    Platform::Engine::Vector2 _LastPos;
};

class SceneBase : public Platform::Engine::Component {
public:
    enum class TransitionState : int { Nothing = 0, EnterTransition = 1, Normal = 2, LeaveTransition = 3, Destroy = 4 };

    using FooterControllerByScroll = Modules::FooterControllerByScroll;

    // "HomeScene" -> "Home"; a name not ending in "Scene" unchanged.
    static std::string TypeNameToSceneName(std::string_view typeName);

    // Scene content: a scroll view whose scrolling drives the footer, or none.
    Platform::Engine::ObjectRef<Platform::Engine::ScrollRect> _FooterControlScroll;

    TransitionState GetTransitionState() const { return _TransitionState; }
    void SetTransitionState(TransitionState state) { _TransitionState = state; }
    SceneMode Mode() const { return _Mode; }
    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>>& ActiveCameraList() const { return _activeCameraList; }
    const FooterControllerByScroll* GetFooterControllerByScroll() const {
        return _FooterControllerByScroll ? &*_FooterControllerByScroll : nullptr;
    }

    Modules::Common::Event<> OnSceneShow;
    Modules::Common::Event<> OnSceneHide;
    Modules::Common::Event<> OnEnterTransitionStart;
    Modules::Common::Event<> OnEnterTransitionFinished;
    Modules::Common::Event<> OnLeaveTransitionStart;
    Modules::Common::Event<> OnLeaveTransitionFinished;

    // The screen class's name ("HomeScene"); scene name and header needs derive from it.
    virtual std::string_view SceneTypeName() const = 0;

    virtual void Unload();
    virtual void SetupSceneMode(SceneMode mode);
    virtual void OnBackKeyPressed();
    virtual bool IsRequireHeaderLeft() const;
    virtual bool IsRequireHeaderRight() const;
    virtual bool IsRequireFooter() const;
    virtual void SceneSetupDirect() = 0;
    virtual Platform::Engine::GameObject& AnimationObject() const { return GetGameObject(); }
    virtual void InvokeOnSceneShow();
    virtual void InvokeOnSceneHide();
    virtual void InvokeOnEnterTransitionStart();
    virtual void InvokeOnEnterTransitionFinished();
    virtual void InvokeOnLeaveTransitionStart();
    virtual void InvokeOnLeaveTransitionFinished();

    // The exit question of the top-level screens (the dialog "CommonBackKey").
    void QueryExit();
    // Puts a tree made after the mode was set on the layers of the current mode.
    void SetupLayer(Platform::Engine::GameObject& tree) const;
    void ResetState();
    void FooterControlScrollOnValueChanged(Platform::Engine::Vector2 pos);

protected:
    SceneBase() = default;
    // A copy keeps the scene content, not the listeners or state.
    SceneBase(const SceneBase& other) : Component(other), _FooterControlScroll(other._FooterControlScroll) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    std::optional<FooterControllerByScroll> _FooterControllerByScroll;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Camera>> _activeCameraList;
    bool _cameraListMade = false;
    bool _Initialized = false;
    SceneMode _Mode = SceneMode::Undefined;
    TransitionState _TransitionState = TransitionState::Nothing;
    Modules::Common::Connection _footerScrollConnection;
};

}  // namespace Modules
