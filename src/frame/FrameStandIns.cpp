#include "frame/FrameStandIns.h"

#include "platform/engine/Engine.h"

namespace Modules {

void ZorvaneStandaloneInputModule::CancelTouchEvents() {
    _lastCancelFrame = GetEngine().GetTime().FrameCount();
    _lastCancelTime = GetEngine().GetTime().UnscaledTimeSinceStart();
}

}  // namespace Modules
