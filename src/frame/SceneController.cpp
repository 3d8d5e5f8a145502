/*
 * Runs screen changes and popups, queueing the requests that arrive while the busy flag is held. A
 * change has two halves that overlap: the old screen fades out while the new scene loads, and the
 * enter half begins once both _LeaveIsDone and _StartIsDone are set, whichever comes last. Popups
 * live on a stack and open and close through routines. What is visible is decided by layers:
 * SetupCamera gives screens and popups a mode, and the mode moves their objects and cameras
 * between three sets of layers. Start must resolve the layer numbers before any of this works.
 */
#include "frame/SceneController.h"

#include "frame/BlurTexture.h"
#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "localization/LocalizedStrings.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"

#include <algorithm>
#include <exception>
#include <map>

namespace Modules {

namespace eng = Platform::Engine;

namespace {

constexpr std::size_t InitialListCapacity = 10;
eng::Engine* CurrentEngine() { return eng::Engine::Current(); }

// The loading request of kind H for the scene `name`; null when none waits.
template <class H>
std::shared_ptr<H> LoadingHandle(const std::vector<std::shared_ptr<HandlerBase>>& loading, const std::string& name) {
    // Name and kind must both match, and the search goes on past a handle of the right name but
    // the wrong kind.
    for (const auto& h : loading) {
        if (h->Name == name) {
            if (auto handle = std::dynamic_pointer_cast<H>(h)) {
                return handle;
            }
        }
    }
    return nullptr;
}

bool IsLoaded(std::string_view name) {
    eng::Engine* engine = CurrentEngine();
    return engine != nullptr && engine->GetSceneByName(name) != nullptr;
}

// A layer outside 0 to 31 gives an empty mask, which matches nothing, where a plain shift would be
// undefined.
std::uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

// One mode switch as three independent moves: objects on a layer in orig[i] go to layer target[i].
// The index is kept, so content on Active1 lands on Prev1 or Inactive1, not on level 0 or 2.
struct LayerMove {
    std::uint32_t orig[3];
    int target[3];
};

LayerMove MoveOf(SceneMode mode) {
    using C = SceneController;
    const int active[3] = {C::Active0Layer, C::Active1Layer, C::Active2Layer};
    const int inactive[3] = {C::Inactive0Layer, C::Inactive1Layer, C::Inactive2Layer};
    const int prev[3] = {C::Prev0Layer, C::Prev1Layer, C::Prev2Layer};
    LayerMove m{};
    for (int i = 0; i < 3; ++i) {
        // The two sets that are not the target form the source, so the move works from either
        // earlier mode and changes nothing when repeated. With Active0 at 8, Inactive0 at 11 and
        // Prev0 at 14, Prev gives orig[0] = 0x900 and target[0] = 14.
        switch (mode) {
            case SceneMode::Prev:
                m.orig[i] = Bit(active[i]) | Bit(inactive[i]);
                m.target[i] = prev[i];
                break;
            case SceneMode::Hide:
                m.orig[i] = Bit(prev[i]) | Bit(active[i]);
                m.target[i] = inactive[i];
                break;
            default:
                m.orig[i] = Bit(prev[i]) | Bit(inactive[i]);
                m.target[i] = active[i];
                break;
        }
    }
    return m;
}

void Show(const std::function<void(bool)>& hook, bool show) {
    if (hook) {
        hook(show);
    }
}

void Call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

}  // namespace

SceneController::SceneController() {
    _QueueList.reserve(InitialListCapacity);
    _LoadingList.reserve(InitialListCapacity);
    _orphans.reserve(InitialListCapacity);
}

// A copy takes the configuration and the scene references only. Requests, the popup stack, running
// animations and the busy flag belong to the original and are not carried over.
SceneController::SceneController(const SceneController& other)
    : Cloneable(other),
      InputMask(other.InputMask),
      ChangeSceneMask(other.ChangeSceneMask),
      PopupMessageController(other.PopupMessageController),
      DialogShowAnimationScaleAnimation(other.DialogShowAnimationScaleAnimation),
      DialogHideAnimationScaleAnimation(other.DialogHideAnimationScaleAnimation),
      DialogAnimationDuration(other.DialogAnimationDuration),
      SceneEffectDuration(other.SceneEffectDuration) {
    _QueueList.reserve(InitialListCapacity);
    _LoadingList.reserve(InitialListCapacity);
    _orphans.reserve(InitialListCapacity);
}

void SceneController::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(InputMask);
    map.Remap(ChangeSceneMask);
    map.Remap(PopupMessageController);
}

// ---- Start-up

void SceneController::ResolveLayers(const eng::Engine& engine) {
    // MoveOf, and with it each mode switch, reads these numbers, so they must be set before the
    // first SetupCamera.
    Active0Layer = engine.NameToLayer(Active0LayerName);
    Active1Layer = engine.NameToLayer(Active1LayerName);
    Active2Layer = engine.NameToLayer(Active2LayerName);
    Inactive0Layer = engine.NameToLayer(Inactive0LayerName);
    Inactive1Layer = engine.NameToLayer(Inactive1LayerName);
    Inactive2Layer = engine.NameToLayer(Inactive2LayerName);
    Prev0Layer = engine.NameToLayer(Prev0LayerName);
    Prev1Layer = engine.NameToLayer(Prev1LayerName);
    Prev2Layer = engine.NameToLayer(Prev2LayerName);
}

void SceneController::Start() {
    eng::Engine& engine = GetEngine();
    ResolveLayers(engine);
    _sceneLoadedConnection = engine.SceneLoaded().Connect(
        [this](eng::Scene& scene, eng::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    const FrameServices& services = FrameServices::Current();
    Call(services.SetupSystem);
    Call(services.InvokeOnAppOpen);
    bool root = false;
    bool other = false;
    for (const eng::Scene* scene : engine.LoadedScenes()) {
        (scene->Name() == RootSceneName ? root : other) = true;
    }
    // Only a start from the root scene alone opens the title. When another scene is loaded beside
    // it, that scene's screen reports through OnStartScene and becomes the first change itself.
    if (root && !other) {
        // The title screen takes no arguments, so its default set-up is its launcher's set-up.
        ChangeScene(TitleSceneTypeName, nullptr);
    }
}

void SceneController::UserOnDestroy() { _sceneLoadedConnection.Disconnect(); }

void SceneController::OnSceneLoaded(eng::Scene& scene, eng::LoadSceneMode /*mode*/) {
    // The first waiting request of this name without a scene takes it, and the return keeps one
    // loaded scene from going to two requests. Scenes that no request waits for fall through.
    for (const auto& handle : _LoadingList) {
        if (handle->Scene == nullptr && handle->Name == scene.Name()) {
            handle->OnLoaded(scene, GetEngine().GetTime().FrameCount());
            return;
        }
    }
}

// ---- Requests

std::shared_ptr<SceneHandler> SceneController::ChangeScene(std::string_view sceneTypeName,
                                                           SceneHandler::SetupDelegate postProcessor) {
    auto handle = std::make_shared<SceneHandler>(SceneBase::TypeNameToSceneName(sceneTypeName), std::move(postProcessor));
    if (_IsBusy) {
        _QueueList.push_back(handle);
    } else {
        ChangeSceneInternal(handle);
    }
    GetEngine().SetTimeScale(1);
    return handle;
}

void SceneController::Update() {
    if (!_LoadingList.empty()) {
        const long long frame = GetEngine().GetTime().FrameCount();
        _orphans.clear();
        // Collected first and started in a second loop, because a start erases its handle from
        // _LoadingList and would break this iteration.
        for (const auto& handle : _LoadingList) {
            if (handle->CheckOrphan(frame)) {
                _orphans.push_back(handle);
            }
        }
        for (const auto& handle : _orphans) {
            // These starts come from the handle, not from a component reporting itself, so the
            // screen or popup object may be null in them. A set-up callback still runs, and a
            // screen change still completes.
            if (auto scene = std::dynamic_pointer_cast<SceneHandler>(handle)) {
                OnStartSceneInternal(scene);
            } else if (auto sub = std::dynamic_pointer_cast<SubSceneHandler>(handle)) {
                OnStartSubSceneInternal(sub);
            } else if (auto popup = std::dynamic_pointer_cast<PopupHandler>(handle)) {
                OnStartPopupInternal(popup);
            }
        }
        _orphans.clear();
    }
    // At most one request leaves the queue per frame, in order of arrival. It is taken out before
    // it runs, since its callbacks may queue further requests and so move the vector's elements.
    if (!_IsBusy && !_QueueList.empty()) {
        std::shared_ptr<HandlerBase> next = std::move(_QueueList.front());
        _QueueList.erase(_QueueList.begin());
        if (auto scene = std::dynamic_pointer_cast<SceneHandler>(next)) {
            ChangeSceneInternal(scene);
        } else if (auto popup = std::dynamic_pointer_cast<PopupHandler>(next)) {
            PopupDialogInternal(popup);
        }
    }
    BackKey();
}

// The key goes to one receiver: the top popup, else the current screen. It is ignored while the
// input mask blocks. A missing IsTutorialFinished hook counts as finished; during the tutorial the
// key only shows the toast.
void SceneController::BackKey() {
    const FrameServices& services = FrameServices::Current();
    const auto* mask = InputMask.Get();
    // The engine's own back key: a window's Escape and the test drivers both queue it there.
    if ((mask != nullptr && mask->Blocked()) || !GetEngine().Extension<eng::EventSystem>().BackKeyDown()) {
        return;
    }
    if (!services.IsTutorialFinished || services.IsTutorialFinished()) {
        if (PopupBase* popup = CurrentPopupObject()) {
            popup->OnBackKeyPressed();
        } else if (_CurrentScene) {
            if (SceneBase* screen = _CurrentScene->SceneObject()) {
                screen->OnBackKeyPressed();
            }
        }
        return;
    }
    ShowBackKeyToast();
}

void SceneController::ShowBackKeyToast() {
    const FrameServices& services = FrameServices::Current();
    if (auto* toast = PopupMessageController.Get()) {
        toast->Popup(services.ToastBackKeyText ? services.ToastBackKeyText()
                                               : Zorvane::Common::LocalizedStrings::Instance().Get("Common_ToastBackKey"),
                     eng::Color::White());
    }
}

// ---- One change

void SceneController::ChangeSceneInternal(const std::shared_ptr<SceneHandler>& handle) {
    _IsBusy = true;
    _TransitionScene = handle;
    _LeaveIsDone = false;
    _StartIsDone = false;
    // The handle must be listed before its load starts, or OnSceneLoaded could not match the scene
    // to it.
    _LoadingList.push_back(handle);
    if (auto* mask = InputMask.Get()) {
        // The lock is held under the scene's name, and SceneOnEnterTransitionFinished gives it
        // back under the same name; the cover below is paired in the same way.
        mask->BlockInput(handle->Name, false, nullptr);
    }
    if (auto* cover = ChangeSceneMask.Get()) {
        cover->SetChangeSceneMask(handle->Name, true);
    }
    eng::Engine& engine = GetEngine();
    // Only scenes not loaded yet are requested: for an ordinary screen with the root scene present
    // the list is empty.
    for (const std::string& name : GetDependSceneList(handle->Name, true)) {
        engine.LoadAdditiveAsync(name);
    }
    handle->LoadAsync(engine);
    SceneOnLeaveTransitionStart();
}

void SceneController::SceneOnLeaveTransitionStart() {
    const FrameServices& services = FrameServices::Current();
    const std::string& name = _TransitionScene->Name;
    if (!IsRequireHeader(name)) {
        Show(services.HeaderLeft, false);
        Show(services.HeaderRight, false);
    }
    if (!IsRequireFooter(name)) {
        Show(services.Footer, false);
    }
    // With no screen to fade out, the cover goes black in one step and the leave half ends within
    // this call.
    if (!_CurrentScene) {
        SetCoverAlpha(1, true);
        SceneOnLeaveTransitionFinished();
        return;
    }
    if (SceneBase* screen = _CurrentScene->SceneObject()) {
        screen->InvokeOnSceneHide();
        screen->InvokeOnLeaveTransitionStart();
    }
    SetCoverAlpha(0, false);
    StartRoutine(LeaveFade());
}

eng::Routine SceneController::LeaveFade() {
    const eng::FrameTime& t = GetEngine().GetTime();
    float total = 0;
    float preview = 0;
    float time = 0;
    while (total <= SceneEffectDuration) {
        time += t.DeltaTime();
        // The first step counts as 0.01 s whatever its frame's length.
        total = preview == 0 ? 0.01f : total + time - preview;
        preview = time;
        SetCoverAlpha(total / SceneEffectDuration, false);
        co_await eng::NextFrame{};
    }
    SetCoverAlpha(1, false);
    SceneOnLeaveTransitionFinished();
}

// The same clock as LeaveFade with the alpha reversed: at a duration of 0.5 the first step gives 1
// - 0.01 / 0.5 = 0.98, and the call after the loop sets exactly 0.
eng::Routine SceneController::EnterFade() {
    const eng::FrameTime& t = GetEngine().GetTime();
    float total = 0;
    float preview = 0;
    float time = 0;
    while (total <= SceneEffectDuration) {
        time += t.DeltaTime();
        total = preview == 0 ? 0.01f : total + time - preview;
        preview = time;
        SetCoverAlpha(1 - total / SceneEffectDuration, false);
        co_await eng::NextFrame{};
    }
    SetCoverAlpha(0, false);
    SceneOnEnterTransitionFinished();
}

void SceneController::SetCoverAlpha(float alpha, bool isBlack) {
    if (auto* cover = ChangeSceneMask.Get()) {
        cover->SetChangeSceneMaskAlpha(alpha, isBlack);
    }
}

void SceneController::SceneOnLeaveTransitionFinished() {
    const FrameServices& services = FrameServices::Current();
    eng::Engine& engine = GetEngine();
    const std::string name = _TransitionScene->Name;
    // The request is activated only now, with the cover full, so that the swap of the two screens
    // is not seen.
    _TransitionScene->Activate();
    if (_CurrentScene) {
        if (SceneBase* screen = _CurrentScene->SceneObject()) {
            // _CurrentScene keeps the leaving request until the enter half has finished; below and
            // in SceneOnEnterTransitionStart it still tells the first change from a later one.
            screen->InvokeOnLeaveTransitionFinished();
            screen->Unload();
        }
    }
    SetupUIAudio(&name);
    for (const std::string& leaving : GetUndependSceneList(name, true)) {
        engine.UnloadAsync(leaving);
    }
    if (IsRequireHeader(name)) {
        Show(services.HeaderLeft, true);
        Show(services.HeaderRight, true);
    }
    if (IsRequireFooter(name)) {
        Show(services.Footer, true);
    }
    // Unused assets are dropped on the first change and when the group changes: "Home" to "Shop"
    // stays in "Menu" and skips this, "Home" to the main battle screen does not.
    if (!_CurrentScene || GetSceneGroup(_CurrentScene->Name) != GetSceneGroup(name)) {
        engine.UnloadUnusedAssets();
    }
    // One side of the meeting point: if the new screen has already started, the enter half begins
    // here, otherwise OnStartSceneInternal begins it. Each side sets its own flag before testing
    // the other's, so the later one gets through.
    _LeaveIsDone = true;
    if (_StartIsDone) {
        SceneOnEnterTransitionStart();
    }
}

void SceneController::OnStartScene(SceneBase& sceneObject) {
    if (!_TransitionScene) {
        // A screen loaded beside "Root" before start-up: a change of its own, with no fades.
        auto handle = std::make_shared<SceneHandler>(sceneObject.GetGameObject().GetScene().Name(), nullptr);
        // SceneOnLeaveTransitionStart reads the name from _TransitionScene, so the handle is
        // installed first. With no current screen that call runs the whole leave half and sets
        // _LeaveIsDone, and the start below goes straight on to the enter half.
        _TransitionScene = handle;
        _LeaveIsDone = false;
        _StartIsDone = false;
        if (auto* mask = InputMask.Get()) {
            mask->BlockInput(handle->Name, false, nullptr);
        }
        if (auto* cover = ChangeSceneMask.Get()) {
            cover->SetChangeSceneMask(handle->Name, true);
        }
        SceneOnLeaveTransitionStart();
    }
    // Held by a local copy, because a change without fades ends inside OnStartSceneInternal and
    // empties _TransitionScene.
    std::shared_ptr<SceneHandler> handle = _TransitionScene;
    handle->SetSceneObject(sceneObject);
    OnStartSceneInternal(handle);
}

void SceneController::OnStartSceneInternal(const std::shared_ptr<SceneHandler>& handle) {
    const std::shared_ptr<SceneHandler> transition = _TransitionScene;
    _LoadingList.erase(std::remove_if(_LoadingList.begin(), _LoadingList.end(),
                                      [&](const std::shared_ptr<HandlerBase>& h) { return h == transition; }),
                       _LoadingList.end());
    // A failing set-up must not hold the input lock and the cover for ever: it is logged and the
    // change goes on.
    try {
        handle->InvokeSetup();
    } catch (const std::exception& e) {
        GetEngine().GetLog().Error("Screen set-up of " + handle->Name + " failed: " + e.what());
    } catch (...) {
        GetEngine().GetLog().Error("Screen set-up of " + handle->Name + " failed");
    }
    // Raised after the set-up, so the enter half cannot show a screen that is not prepared yet.
    _StartIsDone = true;
    if (_LeaveIsDone) {
        SceneOnEnterTransitionStart();
    }
}

void SceneController::SceneEnterTransitionIfEnabled() {
    if (_LeaveIsDone && _StartIsDone) {
        SceneOnEnterTransitionStart();
    }
}

void SceneController::SceneOnEnterTransitionStart() {
    // Both flags stay set after a change has ended, so a late call can still arrive here with no
    // request left to enter.
    if (!_TransitionScene) {
        return;
    }
    if (SceneBase* screen = _TransitionScene->SceneObject()) {
        screen->InvokeOnEnterTransitionStart();
    }
    // SetupCamera prefers the transition's screen to the current one, so with no popup open this
    // puts the new screen on the active layers while the cover still hides it.
    SetupCamera(false, true, 1);
    if (!_CurrentScene) {
        SetCoverAlpha(0, true);
        SceneOnEnterTransitionFinished();
        return;
    }
    SetCoverAlpha(1, false);
    StartRoutine(EnterFade());
}

void SceneController::SceneOnEnterTransitionFinished() {
    const std::string name = _TransitionScene->Name;
    if (SceneBase* screen = _TransitionScene->SceneObject()) {
        screen->InvokeOnEnterTransitionFinished();
        screen->InvokeOnSceneShow();
    }
    if (auto* mask = InputMask.Get()) {
        mask->UnblockInput(name);
    }
    if (auto* cover = ChangeSceneMask.Get()) {
        cover->SetChangeSceneMask(name, false);
    }
    // Only now does the new screen become the current one. _TransitionScene must be empty before
    // ReleaseBusy, which counts it as a holder of the busy flag.
    _CurrentScene = std::move(_TransitionScene);
    _TransitionScene.reset();
    ReleaseBusy();
}

// ---- Sub-scenes

std::shared_ptr<SubSceneHandler> SceneController::LoadSubScene(const std::string& name,
                                                               SubSceneHandler::SetupDelegate onSceneLoadDelegate) {
    // A waiting request with this name blocks a second one, whatever its kind, and the caller gets
    // null. Once the sub-scene has started, its handle is off the list and the name can be
    // requested again.
    for (const auto& handle : _LoadingList) {
        if (handle->Name == name) {
            return nullptr;
        }
    }
    auto handle = std::make_shared<SubSceneHandler>(name, std::move(onSceneLoadDelegate));
    // Listed before the load, as for a screen. A sub-scene takes neither the busy flag nor the
    // input lock nor the cover, and it is activated at once.
    _LoadingList.push_back(handle);
    handle->LoadAsync(GetEngine());
    handle->Activate();
    return handle;
}

void SceneController::UnloadSubScene(const std::string& name) { GetEngine().UnloadAsync(name); }

void SceneController::OnStartSubScene(SubSceneBase& subSceneObject) {
    const std::string& name = subSceneObject.GetGameObject().GetScene().Name();
    std::shared_ptr<SubSceneHandler> handle = LoadingHandle<SubSceneHandler>(_LoadingList, name);
    if (!handle) {
        // Loaded as a dependent scene of a screen, or present from the start.
        handle = std::make_shared<SubSceneHandler>(name, nullptr);
    }
    handle->SetSubSceneObject(subSceneObject);
    OnStartSubSceneInternal(handle);
}

void SceneController::OnStartSubSceneInternal(const std::shared_ptr<SubSceneHandler>& handle) {
    // Erasing a handle that was never listed does nothing. The argument must not refer to an
    // element of _LoadingList itself, because remove shifts the elements while it still compares
    // with it; callers pass a local or an entry of _orphans.
    _LoadingList.erase(std::remove(_LoadingList.begin(), _LoadingList.end(), handle), _LoadingList.end());
    handle->InvokeSetup();
}

// ---- Popups

std::shared_ptr<PopupHandler> SceneController::PopupDialog(std::string_view popupTypeName,
                                                           PopupHandler::SetupDelegate postProcessor) {
    auto handle = std::make_shared<PopupHandler>(PopupBase::TypeNameToPopupName(popupTypeName), std::move(postProcessor));
    if (_IsBusy) {
        _QueueList.push_back(handle);
    } else {
        PopupDialogInternal(handle);
    }
    return handle;
}

void SceneController::PopupDialogInternal(const std::shared_ptr<PopupHandler>& handle) {
    if (Template::HasTemplate(handle->Name)) {
        // The template dialog is made by its callback, so it opens at once and never waits.
        if (auto* mask = InputMask.Get()) {
            // The lock is keyed by the popup's name; OnStartPopupInternal releases it once the
            // dialog exists, and the branch for no dialog does so itself.
            mask->BlockInput(handle->Name);
        }
        try {
            handle->InvokeSetup();
        } catch (const std::exception& e) {
            GetEngine().GetLog().Error("Popup set-up of " + handle->Name + " failed: " + e.what());
        } catch (...) {
            GetEngine().GetLog().Error("Popup set-up of " + handle->Name + " failed");
        }
        if (handle->PopupObject() == nullptr) {
            // No dialog was made: nothing to push, and the request's lock goes.
            if (auto* mask = InputMask.Get()) {
                mask->UnblockInput(handle->Name);
            }
            return;
        }
        OnStartPopupInternal(handle);
        return;
    }
    _IsBusy = true;
    _LoadingList.push_back(handle);
    if (auto* mask = InputMask.Get()) {
        mask->BlockInput(handle->Name);
    }
    handle->LoadAsync(GetEngine());
    handle->Activate();
}

void SceneController::OnStartPopup(PopupBase& popupObject) {
    const std::string& sceneName = popupObject.GetGameObject().GetScene().Name();
    std::shared_ptr<PopupHandler> handle = LoadingHandle<PopupHandler>(_LoadingList, sceneName);
    if (!handle) {
        handle = std::make_shared<PopupHandler>(popupObject.PopupName(), nullptr);
    }
    handle->SetPopupObject(&popupObject);
    OnStartPopupInternal(handle);
}

void SceneController::OnStartPopupInternal(const std::shared_ptr<PopupHandler>& handle) {
    _LoadingList.erase(std::remove(_LoadingList.begin(), _LoadingList.end(), handle), _LoadingList.end());
    if (auto* mask = InputMask.Get()) {
        // The request's lock ends here, and the opening animation takes its own under another key
        // further down in the same call.
        mask->UnblockInput(handle->Name);
    }
    // Pushed before the header and camera steps, which take the top of the stack as the popup in
    // front.
    _PopupStack.push_back(handle);
    // Only what was in front until now is told that it is hidden: the popup below, or the screen
    // when this is the first popup.
    if (_PopupStack.size() > 1) {
        if (PopupBase* below = _PopupStack[_PopupStack.size() - 2]->PopupObject()) {
            below->InvokeOnPopupHide();
        }
    } else if (_CurrentScene) {
        if (SceneBase* screen = _CurrentScene->SceneObject()) {
            screen->InvokeOnSceneHide();
        }
    }
    // A failing set-up still opens the popup, but the failure is logged.
    try {
        handle->InvokeSetup();
    } catch (const std::exception& e) {
        GetEngine().GetLog().Error("Popup set-up of " + handle->Name + " failed: " + e.what());
    } catch (...) {
        GetEngine().GetLog().Error("Popup set-up of " + handle->Name + " failed");
    }
    // After the set-up, so that ShowExp and ShowGolds values chosen there count.
    SetupHeaderFooter();
    PopupBase* popup = handle->PopupObject();
    if (popup == nullptr) {
        SetupCamera(false, true, 1);
        ReleaseBusy();
        return;
    }
    // While the blurred picture is taken, what lies behind is on the Prev layers and the new popup
    // is hidden, which keeps the popup out of the picture.
    SetupCamera(true, false, 1);
    popup->InvokeOnOpenPopupStart();
    const int id = _nextPopupAnimationId++;
    PopupAnimation& entry = _popupAnimations.emplace_back();
    entry.id = id;
    entry.lockKey = "PopupOpenAnimation " + handle->Name;
    // A loaded popup set the busy flag itself; a template dialog opened while idle did not, and
    // its animation then does not hold back the queue.
    entry.holdsBusy = _IsBusy;
    if (auto* mask = InputMask.Get()) {
        mask->BlockInput(entry.lockKey);
    }
    eng::RoutineHandle routine = StartRoutine(OpenPopupAnimation(handle, id));
    // Searched by id instead of writing through entry: if the vector changed during StartRoutine
    // the reference would dangle, and an entry already gone is simply not found.
    for (PopupAnimation& a : _popupAnimations) {
        if (a.id == id) {
            a.routine = routine;
        }
    }
}

void SceneController::SetAnimationScale(PopupBase& popup, float scale) {
    if (eng::GameObject* object = popup.AnimationObject.Get()) {
        object->GetTransform().SetLocalScale(eng::Vector3(scale, scale, scale));
    }
}

// Waits for the blurred picture, then shows the popup over it and animates its scale. The handle
// is taken by value because the routine outlives the call that started it, and the popup is
// fetched anew after waits since it may be gone by then.
eng::Routine SceneController::OpenPopupAnimation(std::shared_ptr<PopupHandler> handle, int id) {
    const eng::FrameTime& time = GetEngine().GetTime();
    // Shared with the capture's callback, which may answer after this routine was stopped.
    struct Capture {
        bool arrived = false;
        std::shared_ptr<eng::Bitmap> picture;
    };
    auto capture = std::make_shared<Capture>();
    const auto& captureBlur = FrameServices::Current().CaptureBlur;
    // The first source available is used: the blur component, then the CaptureBlur hook. With
    // neither, arrived is set at once and the picture stays null, so the wait below cannot hang.
    if (BlurTexture::Instance() != nullptr) {
        BlurTexture::CaptureBlur(
            [capture](std::shared_ptr<eng::RenderTexture> picture) {
                capture->picture = std::move(picture);
                capture->arrived = true;
            },
            BlurTexture::Mode::Normal);
    } else if (captureBlur) {
        captureBlur([capture](std::shared_ptr<eng::Bitmap> picture) {
            capture->picture = std::move(picture);
            capture->arrived = true;
        });
    } else {
        capture->arrived = true;
    }
    auto arrived = eng::WaitUntil([capture] { return capture->arrived; });
    co_await arrived;
    co_await eng::NextFrame{};
    SetupCamera(true, true, 0);
    PopupBase* popup = handle->PopupObject();
    if (popup != nullptr) {
        if (!_CurrentScene && _PopupStack.size() == 1) {
            // Nothing was on screen to blur: a plain grey picture.
            auto grey = std::make_shared<eng::Texture2D>(1, 1, eng::TextureFormat::RGBA32);
            grey->SetPixel(0, 0, eng::Color32::From(eng::Color{0.5f, 0.5f, 0.5f, 1}));
            grey->Apply();
            popup->SetBackgroundTexture(std::move(grey));
        } else {
            popup->SetBackgroundTexture(capture->picture);
        }
        SetAnimationScale(*popup, DialogShowAnimationScaleAnimation.Evaluate(0));
    }
    // SetupCamera and the start of a popup animation both raise _sceneAge. If it still equals this
    // value at the end, nothing has rearranged the display in between, and only then may this
    // routine set the cameras; otherwise it would undo a newer view.
    const int age = ++_sceneAge;
    float elapsed = 0;
    // With DialogAnimationDuration 0.2 and frames of 0.06 s, u is 0, 0.3, 0.6 and 0.9; the lines
    // after the loop supply the end values. A duration of 0 skips the loop and with it the
    // division.
    while (elapsed < DialogAnimationDuration) {
        const float u = elapsed / DialogAnimationDuration;
        if (PopupBase* p = handle->PopupObject()) {
            p->SetBackgroundAlpha(u);
            SetAnimationScale(*p, DialogShowAnimationScaleAnimation.Evaluate(u));
        }
        co_await eng::NextFrame{};
        elapsed += time.DeltaTime();
    }
    if (age == _sceneAge) {
        SetupCamera(false, true, 1);
    }
    // The input lock and the entry go before the events, so listeners find this lock released, and
    // ReleaseBusy below no longer counts this animation.
    EndPopupAnimation(id);
    if (PopupBase* p = handle->PopupObject()) {
        SetAnimationScale(*p, 1);
        p->InvokeOnOpenPopupFinished();
        p->InvokeOnPopupShow();
    }
    ReleaseBusy();
}

void SceneController::ClosePopup(PopupBase& popupObject) {
    auto onStack = [&](const std::shared_ptr<PopupHandler>& h) { return h->PopupObject() == &popupObject; };
    // Compared by object, so a second close of a popup whose handle has left the stack only leaves
    // a warning.
    if (std::none_of(_PopupStack.begin(), _PopupStack.end(), onStack)) {
        GetEngine().GetLog().Warning("ClosePopup of a popup that is not open: " + popupObject.PopupName());
        return;
    }
    if (!onStack(_PopupStack.back())) {
        std::erase_if(_PopupStack, onStack);
        popupObject.InvokeOnClosePopupFinished();
        popupObject.InvokeOnPopupHide();
        popupObject.Unload();
        return;
    }
    _IsBusy = true;
    // Must run before the pop: it takes the closing popup as the front and the next one, or the
    // screen, as the view behind, and shows both.
    SetupCamera(true, true, 1);
    std::shared_ptr<PopupHandler> handle = std::move(_PopupStack.back());
    _PopupStack.pop_back();
    // After the pop, so the header and footer already suit what the closing popup uncovers.
    SetupHeaderFooter();
    popupObject.InvokeOnClosePopupStart();
    const int id = _nextPopupAnimationId++;
    PopupAnimation& entry = _popupAnimations.emplace_back();
    entry.id = id;
    entry.lockKey = "PopupCloseAnimation " + popupObject.GetGameObject().GetScene().Name();
    // The popup is off the stack, so StopPopupAnimations needs this reference to find and unload
    // it.
    entry.closing = &popupObject;
    entry.holdsBusy = true;
    if (auto* mask = InputMask.Get()) {
        mask->BlockInput(entry.lockKey);
    }
    SetAnimationScale(popupObject, DialogHideAnimationScaleAnimation.Evaluate(1));
    eng::RoutineHandle routine = StartRoutine(ClosePopupAnimation(handle, id));
    for (PopupAnimation& a : _popupAnimations) {
        if (a.id == id) {
            a.routine = routine;
        }
    }
}

// The opening in reverse: v runs from 1 towards 0, so at 0.05 s of 0.2 s it is 0.75. The popup has
// left the stack already, so the SetupCamera after the loop brings what it covered to the front.
eng::Routine SceneController::ClosePopupAnimation(std::shared_ptr<PopupHandler> handle, int id) {
    const eng::FrameTime& time = GetEngine().GetTime();
    const int age = ++_sceneAge;
    float elapsed = 0;
    while (elapsed < DialogAnimationDuration) {
        const float v = 1 - elapsed / DialogAnimationDuration;
        if (PopupBase* p = handle->PopupObject()) {
            SetAnimationScale(*p, DialogHideAnimationScaleAnimation.Evaluate(v));
            p->SetBackgroundAlpha(v);
        }
        co_await eng::NextFrame{};
        elapsed += time.DeltaTime();
    }
    if (age == _sceneAge) {
        SetupCamera(false, true, 1);
    }
    EndPopupAnimation(id);
    if (PopupBase* p = handle->PopupObject()) {
        SetAnimationScale(*p, 0);
        p->InvokeOnClosePopupFinished();
        p->InvokeOnPopupHide();
        p->Unload();
    }
    // Counterpart of the hide event in OnStartPopupInternal: the screen hears of it only when the
    // last popup has gone, otherwise the new top popup does.
    if (_PopupStack.empty()) {
        if (_CurrentScene) {
            if (SceneBase* screen = _CurrentScene->SceneObject()) {
                screen->InvokeOnSceneShow();
            }
        }
    } else if (PopupBase* top = CurrentPopupObject()) {
        top->InvokeOnPopupShow();
    }
    ReleaseBusy();
}

void SceneController::EndPopupAnimation(int id) {
    // An id that is no longer listed is ignored. The iterator is invalid after the erase, hence
    // the immediate return.
    for (auto it = _popupAnimations.begin(); it != _popupAnimations.end(); ++it) {
        if (it->id == id) {
            if (auto* mask = InputMask.Get()) {
                mask->UnblockInput(it->lockKey);
            }
            _popupAnimations.erase(it);
            return;
        }
    }
}

void SceneController::ReleaseBusy() {
    // Each holder ends on its own: a popup animation ending mid-change, or a change ending while
    // a popup animates, must not let the queue start the next request under the other.
    const bool popupLoading = std::any_of(_LoadingList.begin(), _LoadingList.end(), [](const auto& h) {
        return std::dynamic_pointer_cast<PopupHandler>(h) != nullptr;
    });
    const bool popupAnimating =
        std::any_of(_popupAnimations.begin(), _popupAnimations.end(), [](const PopupAnimation& a) { return a.holdsBusy; });
    // This can only clear the flag, never set it. If a popup's opening ends while a screen change
    // is under way, _TransitionScene is still set and the flag stays.
    _IsBusy = _IsBusy && (_TransitionScene != nullptr || popupLoading || popupAnimating);
}

void SceneController::StopPopupAnimations() {
    if (_popupAnimations.empty()) {
        return;
    }
    // The list is emptied before anything is stopped, so Unload and ReleaseBusy do not see the old
    // entries. A stopped routine never reaches EndPopupAnimation, so the loop gives its input lock
    // back.
    std::vector<PopupAnimation> running = std::move(_popupAnimations);
    _popupAnimations.clear();
    for (PopupAnimation& a : running) {
        StopRoutine(a.routine);
        if (auto* mask = InputMask.Get()) {
            mask->UnblockInput(a.lockKey);
        }
        // A closing popup is already off the stack: nothing else would unload it.
        if (PopupBase* closing = a.closing.Get()) {
            closing->Unload();
        }
    }
    // The stopped animations give back their hold on the busy flag, not a screen change's.
    ReleaseBusy();
}

void SceneController::CloseAllPopups() {
    if (_PopupStack.empty() && _popupAnimations.empty()) {
        return;
    }
    StopPopupAnimations();
    if (!_PopupStack.empty()) {
        // Only the top popup is told; those below got their hide event when they were covered.
        if (PopupBase* top = CurrentPopupObject()) {
            top->InvokeOnPopupHide();
        }
        while (!_PopupStack.empty()) {
            std::shared_ptr<PopupHandler> handle = std::move(_PopupStack.back());
            _PopupStack.pop_back();
            if (PopupBase* popup = handle->PopupObject()) {
                popup->Unload();
            }
        }
    }
    // Also after a stopped closing of the last popup: what its end would have shown.
    SetupHeaderFooter();
    SetupCamera(false, true, 1);
    if (_CurrentScene) {
        if (SceneBase* screen = _CurrentScene->SceneObject()) {
            screen->InvokeOnSceneShow();
        }
    }
}

PopupBase* SceneController::CurrentPopupObject() const {
    return _PopupStack.empty() ? nullptr : _PopupStack.back()->PopupObject();
}

// ---- Display

void SceneController::SetupCamera(bool showPrev, bool showCur, float curPopupBGAlpha) {
    // With three popups the oldest and the screen are hidden, the middle one takes the mode behind
    // and the top one the mode front. With one popup the screen is behind, with none it is in
    // front. During a change the new screen stands in for the current one.
    SceneBase* screen = nullptr;
    if (_TransitionScene) {
        screen = _TransitionScene->SceneObject();
    } else if (_CurrentScene) {
        screen = _CurrentScene->SceneObject();
    }
    const std::size_t count = _PopupStack.size();
    // Element 0 is the top popup.
    auto popupAt = [&](std::size_t i) { return _PopupStack[count - 1 - i]->PopupObject(); };
    for (std::size_t i = 2; i < count; ++i) {
        if (PopupBase* popup = popupAt(i)) {
            popup->SetupSceneMode(SceneMode::Hide, 0);
        }
    }
    if (count > 1 && screen != nullptr) {
        screen->SetupSceneMode(SceneMode::Hide);
    }
    const SceneMode behind = showPrev ? SceneMode::Prev : SceneMode::Hide;
    if (count > 1) {
        if (PopupBase* popup = popupAt(1)) {
            popup->SetupSceneMode(behind, showPrev ? (showCur ? 1.0f : curPopupBGAlpha) : 0.0f);
        }
    } else if (count == 1 && screen != nullptr) {
        screen->SetupSceneMode(behind);
    }
    const SceneMode front = !showCur ? SceneMode::Hide : showPrev ? SceneMode::Front : SceneMode::FrontWithNoPrev;
    if (count > 0) {
        if (PopupBase* popup = popupAt(0)) {
            popup->SetupSceneMode(front, curPopupBGAlpha);
        }
    } else if (screen != nullptr) {
        screen->SetupSceneMode(front);
    }
    ++_sceneAge;
}

void SceneController::SetupHeaderFooter() {
    const FrameServices& services = FrameServices::Current();
    bool left = false;
    bool right = false;
    bool footer = false;
    SceneBase* screen = _CurrentScene ? _CurrentScene->SceneObject() : nullptr;
    if (services.HeaderRightInputEnabled) {
        services.HeaderRightInputEnabled(_PopupStack.empty());
    }
    if (!_PopupStack.empty()) {
        if (const PopupBase* top = CurrentPopupObject()) {
            left = top->ShowExp;
            right = top->ShowGolds;
        }
    } else if (screen != nullptr) {
        left = screen->IsRequireHeaderLeft();
        right = screen->IsRequireHeaderRight();
        footer = screen->IsRequireFooter();
    } else {
        // Without a screen object the name list decides; "Dummy" is not in it, so before the first
        // screen all three are hidden.
        const std::string name = _CurrentScene ? _CurrentScene->Name : "Dummy";
        left = right = IsRequireHeader(name);
        footer = IsRequireFooter(name);
    }
    Show(services.HeaderLeft, left);
    Show(services.HeaderRight, right);
    Show(services.Footer, footer);
}

// ---- Static operations

bool SceneController::IsRequireBattle(std::string_view sceneName) { return sceneName == BattleMainSceneName; }

std::vector<std::string> SceneController::GetSceneNames() {
    std::vector<std::string> names;
    if (eng::Engine* engine = CurrentEngine()) {
        for (const eng::Scene* scene : engine->LoadedScenes()) {
            names.push_back(scene->Name());
        }
    }
    return names;
}

// Gives a name only when exactly one loaded scene is neither the root nor the battle scene. "Root"
// with "Home" gives "Home"; with "Home" and "Shop" both loaded, or with neither, the result is
// empty.
std::optional<std::string> SceneController::GetMainSceneName() {
    std::optional<std::string> main;
    for (std::string& name : GetSceneNames()) {
        if (name == RootSceneName || name == BattleSceneName) {
            continue;
        }
        if (main) {
            return std::nullopt;
        }
        main = std::move(name);
    }
    return main;
}

std::vector<std::string> SceneController::GetDependSceneList(std::string_view mainScene, bool noExistsOnly) {
    std::vector<std::string> list{RootSceneName};
    if (IsRequireBattle(mainScene)) {
        list.emplace_back(BattleSceneName);
    }
    if (noExistsOnly) {
        std::erase_if(list, [](const std::string& n) { return IsLoaded(n); });
    }
    return list;
}

std::vector<std::string> SceneController::GetUndependSceneList(std::string_view mainScene, bool existsOnly) {
    std::vector<std::string> list;
    // Of the scenes a screen can depend on, only the battle scene is ever given up, and the main
    // battle screen keeps it. With existsOnly it is listed only when loaded, so no needless
    // unloading is asked for.
    if (mainScene != BattleMainSceneName) {
        list.emplace_back(BattleSceneName);
    }
    if (existsOnly) {
        std::erase_if(list, [](const std::string& n) { return !IsLoaded(n); });
    }
    return list;
}

std::string_view SceneController::GetSceneGroup(std::string_view sceneName) {
    if (sceneName == RootSceneName || sceneName == TopSceneName) {
        return "Top";
    }
    if (sceneName == BattleMainSceneName) {
        return "Battle";
    }
    return "Menu";
}

void SceneController::SetupUIAudio(const std::string* sceneName) {
    if (sceneName == nullptr) {
        return;
    }
    enum class Audio { Top, Menu, Battle };
    static const std::map<std::string, Audio, std::less<>> table = {
        {"Top", Audio::Top},   {"Home", Audio::Menu},         {"Deck", Audio::Menu},          {"Shop", Audio::Menu},
        {"Guild", Audio::Menu}, {"BattleRecord", Audio::Menu}, {"BattleMain", Audio::Battle},
    };
    // A scene not in the table, like a null name, leaves the audio as it was.
    auto it = table.find(*sceneName);
    if (it == table.end()) {
        return;
    }
    const FrameServices& services = FrameServices::Current();
    auto unload = [&](const std::string& clip) {
        if (services.UnloadAudioClip) {
            services.UnloadAudioClip(clip);
        }
    };
    switch (it->second) {
        case Audio::Top:
        case Audio::Menu:
            Call(services.SetupUiBgm);
            Call(services.SetupCommonUiSe);
            if (it->second == Audio::Menu && services.PlayBgm) {
                services.PlayBgm("Bgm_Home");
            }
            break;
        case Audio::Battle:
            Call(services.StopAllAudio);
            unload("UiBgm");
            unload("UiSe");
            break;
    }
}

bool SceneController::IsRequireHeader(std::string_view sceneName) {
    // "TemplateScene" is kept as the list has always had it, though the template screen's scene
    // is named "Template".
    static constexpr std::string_view names[] = {"Home", "Deck", "Shop", "Guild", "BattleRecord", "TemplateScene"};
    // Compares whole scene names, so a type name such as "HomeScene" gives false.
    return std::find(std::begin(names), std::end(names), sceneName) != std::end(names);
}

bool SceneController::IsRequireFooter(std::string_view sceneName) { return IsRequireHeader(sceneName); }

void SceneController::SetupSceneMode(const std::vector<eng::GameObject*>& objects,
                                     const std::vector<eng::ObjectRef<eng::Camera>>* cameras, SceneMode mode) {
    const LayerMove m = MoveOf(mode);
    // Objects and cameras make the same move, so a camera goes on seeing on the new layers what it
    // saw before.
    ReplaceLayer(objects, m.orig[0], m.target[0], m.orig[1], m.target[1], m.orig[2], m.target[2]);
    if (cameras == nullptr) {
        return;
    }
    for (const auto& ref : *cameras) {
        eng::Camera* camera = ref.Get();
        if (camera == nullptr) {
            continue;
        }
        camera->SetEnabled(mode != SceneMode::Hide);
        for (int i = 0; i < 3; ++i) {
            // Read again on each pass, because the previous one may have changed it. With Active0
            // at 8 and Prev0 at 14, a mask of 0x100 becomes 0x4000 in mode Prev; bits outside
            // orig[i] are kept.
            const std::uint32_t mask = camera->CullingMask();
            if ((mask & m.orig[i]) != 0) {
                camera->SetCullingMask((mask & ~m.orig[i]) | Bit(m.target[i]));
            }
        }
    }
}

void SceneController::SetupSceneLayer(eng::GameObject& tree, SceneMode mode) {
    // Moves the objects only; cameras in the tree keep their masks. Before the first mode is set,
    // Undefined leads to the active layers.
    const LayerMove m = MoveOf(mode);
    ReplaceLayerRecursively(tree, m.orig[0], m.target[0], m.orig[1], m.target[1], m.orig[2], m.target[2]);
}

void SceneController::ReplaceLayer(const std::vector<eng::GameObject*>& objects, std::uint32_t origLayerMask0,
                                   int newLayer0, std::uint32_t origLayerMask1, int newLayer1,
                                   std::uint32_t origLayerMask2, int newLayer2) {
    for (eng::GameObject* object : objects) {
        if (object != nullptr) {
            ReplaceLayerRecursively(*object, origLayerMask0, newLayer0, origLayerMask1, newLayer1, origLayerMask2,
                                    newLayer2);
        }
    }
}

void SceneController::ReplaceLayerRecursively(eng::GameObject& tree, std::uint32_t origLayerMask0, int newLayer0,
                                              std::uint32_t origLayerMask1, int newLayer1,
                                              std::uint32_t origLayerMask2, int newLayer2) {
    // The first matching mask wins, so one call moves an object once at most. Objects on none of
    // these layers keep theirs, but their children are still visited.
    const std::uint32_t bit = Bit(tree.Layer());
    if ((bit & origLayerMask0) != 0) {
        tree.SetLayer(newLayer0);
    } else if ((bit & origLayerMask1) != 0) {
        tree.SetLayer(newLayer1);
    } else if ((bit & origLayerMask2) != 0) {
        tree.SetLayer(newLayer2);
    }
    for (eng::Transform* child : tree.GetTransform().Children()) {
        ReplaceLayerRecursively(child->GetGameObject(), origLayerMask0, newLayer0, origLayerMask1, newLayer1,
                                origLayerMask2, newLayer2);
    }
}

std::vector<eng::ObjectRef<eng::Camera>> SceneController::GetSceneCamera(const std::vector<eng::GameObject*>& objects) {
    std::vector<eng::ObjectRef<eng::Camera>> list;
    list.reserve(5);
    std::vector<eng::Camera*> found;
    for (eng::GameObject* object : objects) {
        // found is reused for each root; clearing it keeps the cameras of one root from being
        // listed again under the next.
        found.clear();
        object->GetComponentsInChildren(false, found);
        for (eng::Camera* camera : found) {
            list.emplace_back(camera);
        }
    }
    return list;
}

// Makes a camera that sees a single layer, which must lie between 0 and 31 for the shift. On one
// of the nine frame layers, its mask follows the mode once the camera is in a list given to
// SetupSceneMode.
Platform::Engine::Camera& AddScreenCamera(Platform::Engine::Engine& e, Platform::Engine::Transform& parent, int layer,
                                          Platform::Engine::Color background) {
    Platform::Engine::GameObject& cameraObject = e.CreateGameObject("Camera", &parent);
    cameraObject.SetLayer(layer);
    auto& camera = cameraObject.AddComponent<Platform::Engine::Camera>();
    camera.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
    camera.SetCullingMask(1u << layer);
    camera.SetClearFlags(Platform::Engine::CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(background);
    // Half the screen's height, 540 for a screen 1080 high, so that one unit corresponds to one
    // pixel.
    camera.SetOrthographicSize(static_cast<float>(e.GetDevice().ScreenHeight()) / 2);
    camera.GetTransform().SetPosition({0, 0, -10});
    return camera;
}

}  // namespace Modules
