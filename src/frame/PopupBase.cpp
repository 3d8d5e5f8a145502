/*
 * Carries a popup from its request to its unloading. A request goes to the scene controller and
 * comes back as a handler, which later holds the started popup and runs its set-up once. The popup
 * itself applies the mode and background alpha it is given to its cameras, its scene objects and
 * its captured picture, and remembers both so that only changes cost work. Most calls to the
 * controller are guarded, so without one they do nothing or return null.
 */
#include "frame/PopupBase.h"

#include "frame/FrameServices.h"
#include "frame/GenericWidgets.h"
#include "frame/SceneController.h"
#include "platform/engine/Engine.h"

#include <cmath>

namespace Modules {

namespace eng = Platform::Engine;

// ---- PopupHandler

PopupBase* PopupHandler::PopupObject() const { return _popupObject.Get(); }

// Null clears only the popup; Scene keeps its last value, so ToString can still name it.
void PopupHandler::SetPopupObject(PopupBase* popup) {
    _popupObject = popup;
    if (popup != nullptr) {
        Scene = &popup->GetGameObject().GetScene();
    }
}

void PopupHandler::InvokeSetup() {
    if (_popupSetupDelegate) {
        SetupDelegate setup = std::move(_popupSetupDelegate);
        // A moved-from std::function has an unspecified state, so this null is what sends a second
        // call to the default set-up.
        _popupSetupDelegate = nullptr;
        setup(*this);
        return;
    }
    if (PopupBase* popup = PopupObject()) {
        popup->PopupSetupDirect();
    }
}

std::string PopupHandler::ToString() const {
    const PopupBase* popup = PopupObject();
    return "Name:[" + Name + "] Scene:[" + (Scene != nullptr ? Scene->Name() : std::string()) + "/" +
           (Scene != nullptr ? Scene->Path() : std::string()) + "] ID:[" +
           std::to_string(popup != nullptr ? popup->GetGameObject().GetInstanceID() : 0) + "] OnLoadFrameCount[" +
           std::to_string(_OnLoadFrameCount) + "]";
}

// ---- PopupBase

std::string PopupBase::TypeNameToPopupName(std::string_view typeName) {
    constexpr std::string_view suffix = "Scene";
    // The size test comes first because the subtraction is unsigned and would wrap on a shorter
    // name. "Scene" alone becomes an empty string.
    if (typeName.size() >= suffix.size() && typeName.substr(typeName.size() - suffix.size()) == suffix) {
        typeName.remove_suffix(suffix.size());
    }
    return std::string(typeName);
}

void PopupBase::Unload() {
    eng::Scene& scene = GetGameObject().GetScene();
    // The unload finishes later, so the popup's object goes inactive now and does not stay active
    // in the meantime.
    GetGameObject().SetActive(false);
    GetEngine().UnloadAsync(scene);
}

void PopupBase::OnBackKeyPressed() {
    // Roots are searched in scene order and only the first match is pressed; the toast appears
    // when no root has one.
    for (eng::GameObject* root : GetSceneObjects()) {
        const auto invokers = root->GetComponentsInChildren<Common::CloseButtonKeyInvoker>(false);
        if (!invokers.empty()) {
            invokers.front()->InvokeButton();
            return;
        }
    }
    if (SceneController* controller = SceneController::Instance()) {
        controller->ShowBackKeyToast();
    }
}

std::vector<eng::GameObject*> PopupBase::GetSceneObjects() const { return GetGameObject().GetScene().GetRootGameObjects(); }

void PopupBase::CreateCameraList() {
    _activeCameraList = SceneController::GetSceneCamera(GetSceneObjects());
    _cameraListMade = true;
}

void PopupBase::SetupSceneMode(SceneMode mode, float bgAlpha) {
    // The list is built once, on the first mode change, so a camera added afterwards needs another
    // CreateCameraList call to be included.
    if (!_cameraListMade) {
        CreateCameraList();
    }
    if (mode == SceneMode::Hide) {
        bgAlpha = 0;
    }
    // _Initialized makes the first call do the full set-up whatever the mode. _BGAlpha likewise
    // starts at -1, so even a first Hide with alpha 0 reaches the widget.
    const bool sameMode = _Initialized && mode == _Mode;
    if (sameMode && bgAlpha == _BGAlpha) {
        return;
    }
    if (!sameMode) {
        _Initialized = true;
        if (mode != SceneMode::Hide) {
            // Prev is tested before the error flag, so an error popup that is no longer in front
            // drops to the back base like the others.
            const int base = mode == SceneMode::Prev ? SceneController::BackDialogDepthBase
                             : IsErrorLayer          ? SceneController::ErrorDialogDepthBase
                                                     : SceneController::FrontDialogDepthBase;
            if (eng::Camera* root = RootCamera.Get()) {
                // A solid clear wipes what lower cameras drew; a depth clear keeps that picture
                // under the popup.
                root->SetClearFlags(mode == SceneMode::FrontWithNoPrev || mode == SceneMode::Prev
                                        ? eng::CameraClearFlags::SolidColor
                                        : eng::CameraClearFlags::Depth);
            }
            SetCameraDepth(base);
        }
        SceneController::SetupSceneMode(GetSceneObjects(), &_activeCameraList, mode);
        _Mode = mode;
    }
    if (bgAlpha != _BGAlpha) {
        SetBackgroundAlpha(bgAlpha);
        _BGAlpha = bgAlpha;
    }
}

// With bases that are multiples of ten, repeated moves do not add up: a camera at 52 sent to base
// 30 gets 30 + 52 % 10 = 32. A camera at -3 sent to base 50 gets 47.
void PopupBase::SetCameraDepth(int depth) {
    for (const auto& ref : _activeCameraList) {
        if (eng::Camera* camera = ref.Get()) {
            // Truncation, and the remainder keeps its sign: the last digit is the camera's place.
            camera->SetDepth(static_cast<float>(depth + static_cast<int>(camera->Depth()) % 10));
        }
    }
}

void PopupBase::SetupLayer(eng::GameObject& tree) const { SceneController::SetupSceneLayer(tree, _Mode); }

void PopupBase::ClosePopup() {
    if (SceneController* controller = SceneController::Instance()) {
        controller->ClosePopup(*this);
    }
    // Runs even when there was no controller to close the popup.
    FlushRequestQueue();
}

void PopupBase::SetBackgroundTexture(std::shared_ptr<eng::Bitmap> texture) {
    if (Modules::CapturedTexture* widget = CapturedTexture.Get()) {
        widget->SetTexture(std::move(texture));
    }
}

void PopupBase::SetBackgroundAlpha(float alpha) {
    if (Modules::CapturedTexture* widget = CapturedTexture.Get()) {
        widget->SetAlpha(alpha);
    }
}

void PopupBase::DestroyCapturedTexture() {
    Modules::CapturedTexture* widget = CapturedTexture.Get();
    if (widget == nullptr || !widget->Texture()) {
        return;
    }
    // This reference keeps the picture alive after the widget lets go of it, so a render texture
    // is released only once the widget no longer shows it. Other bitmaps are simply dropped.
    std::shared_ptr<eng::Bitmap> picture = widget->Texture();
    widget->SetTexture(nullptr);
    if (auto* render = dynamic_cast<eng::RenderTexture*>(picture.get())) {
        render->Release();
    }
}

// The camera list needs no remapping: a copy starts with an empty one and builds it from its own
// scene.
void PopupBase::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(CapturedTexture);
    map.Remap(RootCamera);
    map.Remap(AnimationObject);
}

// ---- Launcher support

void FlushRequestQueue() {
    if (const auto& flush = FrameServices::Current().FlushRequests) {
        flush();
    }
}

std::shared_ptr<PopupHandler> RequestPopup(std::string_view typeName, PopupHandler::SetupDelegate setup) {
    SceneController* controller = SceneController::Instance();
    if (controller == nullptr) {
        return nullptr;
    }
    return controller->PopupDialog(typeName, std::move(setup));
}

void ReportPopupStart(PopupBase& popup) {
    if (SceneController* controller = SceneController::Instance()) {
        controller->OnStartPopup(popup);
    }
}

}  // namespace Modules
