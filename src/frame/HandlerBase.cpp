/*
 * Starts an additive scene load with activation held back until Activate releases it, and records
 * the arrived scene with its frame, which CheckOrphan later compares with the current one.
 */
#include "frame/HandlerBase.h"

#include "platform/engine/Engine.h"

namespace Modules {

void HandlerBase::LoadAsync(Platform::Engine::Engine& engine) {
    _AsyncOperation = engine.LoadAdditiveAsync(Name);
    if (_AsyncOperation) {
        _AsyncOperation->SetAllowActivation(false);
    }
}

void HandlerBase::Activate() {
    if (_AsyncOperation) {
        _AsyncOperation->SetAllowActivation(true);
    }
}

void HandlerBase::OnLoaded(Platform::Engine::Scene& scene, long long frame) {
    Scene = &scene;
    _OnLoadFrameCount = frame;
}

}  // namespace Modules
