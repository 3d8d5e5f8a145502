#pragma once
// One motion's custom play speed, as a unit's visual settings list it. The motion is looked up by
// name on first use and kept; a name the motion table lacks is looked up again at the next read.

#include "unit_models/UnitMotionDescriptions.h"

#include <string>

namespace Platform::Engine {
class Animator;
}

namespace Modules::UnitModels {

class PlaySpeedSettings {
public:
    PlaySpeedSettings() = default;
    PlaySpeedSettings(std::string motionName, float customPlaySpeed)
        : _motionName(std::move(motionName)), _customPlaySpeed(customPlaySpeed) {}

    const std::string& MotionName() const { return _motionName; }
    float PlaySpeed() const { return _customPlaySpeed; }
    // The motion of that name, or null.
    const UnitMotionDescription* Description() const;

    // Sets the motion's play-speed parameter (its name + "PlaySpeed") to the speed; nothing for a
    // name the motion table lacks.
    void ApplyCustomPlaySpeedTo(Platform::Engine::Animator& animator) const;

private:
    std::string _motionName;
    float _customPlaySpeed = 1;
    mutable const UnitMotionDescription* _description = nullptr;
};

}  // namespace Modules::UnitModels
