#include "frame/FrameStandIns.h"

#include "platform/engine/Engine.h"

namespace Modules {

}  // namespace Modules
