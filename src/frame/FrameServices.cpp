/*
 * Keeps one shared set of hooks; Reset overwrites it in place, so references stay valid.
 */
#include "frame/FrameServices.h"

namespace Modules {

FrameServices& FrameServices::Current() {
    static FrameServices services;
    return services;
}

void FrameServices::Reset() { Current() = FrameServices{}; }

}  // namespace Modules
