/*
 * Hands each message to exactly one destination, picked per call, so swapping the sink affects the
 * next line written.
 */
#include "platform/engine/EngineLog.h"

#include "foundation/Log.h"

namespace Platform::Engine {

void EngineLog::Write(LogType type, std::string_view message) const {
    if (_sink) {
        _sink(type, message);
        return;
    }
    using Modules::Common::Log;
    // A new LogType needs its own case here, or its messages vanish whenever no sink is set.
    switch (type) {
        case LogType::Info:
            Log::Info(message);
            break;
        case LogType::Warning:
            Log::Warning(message);
            break;
        case LogType::Error:
            Log::Error(message);
            break;
    }
}

}  // namespace Platform::Engine
