// Compiled on its own by CTest, never linked (see ../CMakeLists.txt). As it stands it must
// compile; with REFUSED_FORM set it awaits a wait that is not named, which must not.
#include "platform/engine/Routine.h"

#include <memory>
#include <utility>

namespace eng = Platform::Engine;

eng::Routine Named(std::shared_ptr<int> gate) {
    auto open = eng::WaitUntil([gate] { return *gate > 0; });
    co_await open;
}

#if REFUSED_FORM == 1
eng::Routine Temporary(std::shared_ptr<int> gate) {
    co_await eng::WaitUntil([gate] { return *gate > 0; });
}
#elif REFUSED_FORM == 2
eng::Routine MovedFrom(std::shared_ptr<int> gate) {
    auto open = eng::WaitUntil([gate] { return *gate > 0; });
    co_await std::move(open);
}
#endif
