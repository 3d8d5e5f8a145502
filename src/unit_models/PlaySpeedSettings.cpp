/*
 * Resolves a motion from its name on demand and feeds the stored speed into that motion's animator
 * parameter.
 */
#include "unit_models/PlaySpeedSettings.h"

#include "platform/engine/anim/Animator.h"

namespace Modules::UnitModels {

const UnitMotionDescription* PlaySpeedSettings::Description() const {
    // Null covers both "not looked up yet" and "not found".
    if (_description == nullptr) {
        _description = UnitMotionDescriptions::Find(_motionName);
    }
    return _description;
}

void PlaySpeedSettings::ApplyCustomPlaySpeedTo(Platform::Engine::Animator& animator) const {
    if (const UnitMotionDescription* description = Description()) {
        animator.SetFloat(description->CustomPlaySpeedParamHash(), _customPlaySpeed);
    }
}

}  // namespace Modules::UnitModels
