/*
 * Carries one screen request from its handle to its running component, and turns the frame
 * controller's calls into state changes and events. The handle keeps the set-up callback until the
 * screen has started, then runs it or the screen's default set-up. Header and footer needs are
 * looked up under the scene name made from the screen's type name. A scroll view can also drive
 * the footer: its listener is connected in InvokeOnSceneShow and dropped in InvokeOnSceneHide,
 * once ResetState has made the tracker.
 */
#include "frame/SceneBase.h"

#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "platform/engine/Engine.h"

namespace Modules {

namespace eng = Platform::Engine;

// ---- SceneHandler

SceneBase* SceneHandler::SceneObject() const { return _sceneObject.Get(); }

void SceneHandler::SetSceneObject(SceneBase& sceneBase) {
    _sceneObject = &sceneBase;
    // A handle that already has its scene from the load keeps it; one made for a screen that
    // started unrequested takes the screen's own scene here.
    if (Scene == nullptr) {
        Scene = &sceneBase.GetGameObject().GetScene();
    }
}

void SceneHandler::InvokeSetup() {
    if (_SceneSetupDelegate) {
        // Dropped before the call, so that it runs once even when it throws.
        SetupDelegate setup = std::move(_SceneSetupDelegate);
        _SceneSetupDelegate = nullptr;
        setup(*this);
        return;
    }
    if (SceneBase* screen = SceneObject()) {
        screen->SceneSetupDirect();
    }
}

std::string SceneHandler::ToString() const {
    const SceneBase* screen = SceneObject();
    return "Name:[" + Name + "] Scene:[" + (Scene != nullptr ? Scene->Name() : std::string()) + "/" +
           (Scene != nullptr ? Scene->Path() : std::string()) + "] ID:[" +
           std::to_string(screen != nullptr ? screen->GetGameObject().GetInstanceID() : 0) + "] OnLoadFrameCount:[" +
           std::to_string(_OnLoadFrameCount) + "]";
}

// ---- SceneBase

std::string SceneBase::TypeNameToSceneName(std::string_view typeName) {
    constexpr std::string_view suffix = "Scene";
    if (typeName.size() >= suffix.size() && typeName.substr(typeName.size() - suffix.size()) == suffix) {
        typeName.remove_suffix(suffix.size());
    }
    return std::string(typeName);
}

// A falling y hides the footer: after an Invalidate, 0.8 is only recorded, 0.7 then calls
// footer(false), and a further 0.7 calls nothing. Positions outside 0 to 1 return before _LastPos
// changes, so the rebound is compared with the last position inside the range.
void FooterControllerByScroll::Scroll(eng::Vector2 pos) {
    if (pos.y < 0 || pos.y > 1) {
        return;  // overscroll
    }
    if (_IsValid) {
        const auto& footer = FrameServices::Current().Footer;
        if (pos.y < _LastPos.y) {
            if (footer) {
                footer(false);
            }
        } else if (pos.y > _LastPos.y) {
            if (footer) {
                footer(true);
            }
        }
    }
    _IsValid = true;
    _LastPos = pos;
}

void SceneBase::Unload() {
    eng::Scene& scene = GetGameObject().GetScene();
    // Unloading is asynchronous, so the screen is switched off first and does not stay active
    // until its scene goes.
    GetGameObject().SetActive(false);
    GetEngine().UnloadAsync(scene);
}

// Cameras are collected once per screen and reused for each mode. A repeated mode returns early,
// so objects added since the last switch are not moved here; SetupLayer does that for them.
void SceneBase::SetupSceneMode(SceneMode mode) {
    const std::vector<eng::GameObject*>& roots = GetGameObject().GetScene().GetRootGameObjects();
    if (!_cameraListMade) {
        _activeCameraList = SceneController::GetSceneCamera(roots);
        _cameraListMade = true;
    }
    if (_Initialized && mode == _Mode) {
        return;
    }
    _Initialized = true;
    _Mode = mode;
    SceneController::SetupSceneMode(roots, &_activeCameraList, mode);
}

void SceneBase::OnBackKeyPressed() {
    if (SceneController* controller = SceneController::Instance()) {
        controller->ShowBackKeyToast();
    }
}

bool SceneBase::IsRequireHeaderLeft() const { return SceneController::IsRequireHeader(TypeNameToSceneName(SceneTypeName())); }
bool SceneBase::IsRequireHeaderRight() const { return SceneController::IsRequireHeader(TypeNameToSceneName(SceneTypeName())); }
bool SceneBase::IsRequireFooter() const { return SceneController::IsRequireFooter(TypeNameToSceneName(SceneTypeName())); }

void SceneBase::InvokeOnSceneShow() {
    if (_FooterControllerByScroll) {
        // Dropping the old connection first keeps a second show, with no hide between, from
        // driving the footer twice per scroll.
        _footerScrollConnection.Disconnect();
        if (auto* scroll = _FooterControlScroll.Get()) {
            _footerScrollConnection =
                scroll->OnValueChanged().Connect([this](eng::Vector2 pos) { FooterControlScrollOnValueChanged(pos); });
        }
        _FooterControllerByScroll->Invalidate();
    }
    OnSceneShow.Invoke();
}

void SceneBase::InvokeOnSceneHide() {
    if (_FooterControllerByScroll) {
        _footerScrollConnection.Disconnect();
    }
    OnSceneHide.Invoke();
}

void SceneBase::InvokeOnEnterTransitionStart() {
    // The state changes before the event is raised, so listeners already read the new one; the
    // three methods below keep the same order.
    _TransitionState = TransitionState::EnterTransition;
    OnEnterTransitionStart.Invoke();
}

void SceneBase::InvokeOnEnterTransitionFinished() {
    _TransitionState = TransitionState::Normal;
    OnEnterTransitionFinished.Invoke();
}

void SceneBase::InvokeOnLeaveTransitionStart() {
    _TransitionState = TransitionState::LeaveTransition;
    OnLeaveTransitionStart.Invoke();
}

void SceneBase::InvokeOnLeaveTransitionFinished() {
    _TransitionState = TransitionState::Destroy;
    OnLeaveTransitionFinished.Invoke();
}

void SceneBase::QueryExit() {
    const FrameServices& services = FrameServices::Current();
    // The callbacks capture the engine, not this screen, which may be gone when the player
    // answers.
    eng::Engine* engine = &GetEngine();
    if (!services.CommonBackKey) {
        // The dialog "CommonBackKey": its second button quits, the other two close it.
        CommonDialog::CommonBackKey([engine](PopupBase& dialog, ButtonCode code) {
            if (code == ButtonCode::SecondButton) {
                engine->GetDevice().Quit();
            } else {
                dialog.ClosePopup();
            }
        });
        return;
    }
    services.CommonBackKey([engine](DialogResult result) {
        if (result == DialogResult::SecondButton) {
            engine->GetDevice().Quit();
        } else if (const auto& close = FrameServices::Current().ClosePopup) {
            close();
        }
    });
}

void SceneBase::SetupLayer(eng::GameObject& tree) const { SceneController::SetupSceneLayer(tree, _Mode); }

void SceneBase::ResetState() {
    _TransitionState = TransitionState::Nothing;
    if (_FooterControlScroll) {
        // emplace replaces an earlier tracker, so the first position is recorded anew; a screen
        // with no scroll view gets none.
        _FooterControllerByScroll.emplace();
    }
}

void SceneBase::FooterControlScrollOnValueChanged(eng::Vector2 pos) {
    if (_FooterControllerByScroll) {
        _FooterControllerByScroll->Scroll(pos);
    }
}

void SceneBase::RemapReferences(const eng::ReferenceMap& map) { map.Remap(_FooterControlScroll); }

}  // namespace Modules
