#pragma once
// A sub-scene: an engine scene loaded beside the current screen, without a fade or input lock,
// that may outlive the screen that loaded it. SubSceneHandler is the handle of one load.

#include "frame/HandlerBase.h"
#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace Modules {

class SubSceneBase : public Platform::Engine::Component {
protected:
    SubSceneBase() = default;
    SubSceneBase(const SubSceneBase& other) : Component(other) {}
};

class SubSceneHandler : public HandlerBase {
public:
    using SetupDelegate = std::function<void(SubSceneHandler&)>;
    SubSceneHandler(std::string name, SetupDelegate setup)
        : HandlerBase(std::move(name)), _SceneSetupDelegate(std::move(setup)) {}

    // The started sub-scene component; null before (and for an orphan start).
    SubSceneBase* SubSceneObject() const { return _subSceneObject.Get(); }
    void SetSubSceneObject(SubSceneBase& subSceneBase);
    // The callback once, then dropped; without one nothing.
    void InvokeSetup();
    // "Name:[{0}] Scene:[{1}/{2}] ID:[{3}] OnLoadFrameCount:[{4}]".
    std::string ToString() const;

private:
    Platform::Engine::ObjectRef<SubSceneBase> _subSceneObject;
    SetupDelegate _SceneSetupDelegate;
};

// An empty component scene content may carry.
class SceneLoadHookOnEditor : public Platform::Engine::Cloneable<SceneLoadHookOnEditor> {};

}  // namespace Modules
