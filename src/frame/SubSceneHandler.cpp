/*
 * Ties one sub-scene load to its started component: the component and its scene are recorded, and
 * the setup callback is handed the handle at most once.
 */
#include "frame/SubSceneHandler.h"

#include "platform/engine/GameObject.h"

namespace Modules {

void SubSceneHandler::SetSubSceneObject(SubSceneBase& subSceneBase) {
    _subSceneObject = &subSceneBase;
    if (Scene == nullptr) {
        Scene = &subSceneBase.GetGameObject().GetScene();
    }
}

void SubSceneHandler::InvokeSetup() {
    if (_SceneSetupDelegate) {
        // Moved out and cleared before the call, so a callback that re-enters InvokeSetup finds
        // nothing left to run.
        SetupDelegate setup = std::move(_SceneSetupDelegate);
        _SceneSetupDelegate = nullptr;
        setup(*this);
    }
}

std::string SubSceneHandler::ToString() const {
    const SubSceneBase* object = SubSceneObject();
    return "Name:[" + Name + "] Scene:[" + (Scene != nullptr ? Scene->Name() : std::string()) + "/" +
           (Scene != nullptr ? Scene->Path() : std::string()) + "] ID:[" +
           std::to_string(object != nullptr ? object->GetGameObject().GetInstanceID() : 0) + "] OnLoadFrameCount:[" +
           std::to_string(_OnLoadFrameCount) + "]";
}

}  // namespace Modules
