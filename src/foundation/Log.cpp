/*
 * Filters messages by level, then hands each one to the installed sink, or to stderr when none is
 * set. The sink and the minimum level live in one shared state that every function here reaches
 * through State().
 */
#include "foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace Modules::Common {
namespace {

struct LogState {
    std::mutex mutex;  // serialises sink calls so lines from worker threads never interleave
    Log::Sink sink;
    std::atomic<LogLevel> minimum{LogLevel::Info};
};

LogState& State() {
    static LogState state;
    return state;
}

void WriteStderr(LogLevel level, std::string_view message) {
    std::string_view name = Log::LevelName(level);
    // The explicit lengths are needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(message.size()),
                 message.data());
}

}  // namespace

void Log::SetSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

void Log::SetMinimumLevel(LogLevel level) { State().minimum.store(level); }

LogLevel Log::MinimumLevel() { return State().minimum.load(); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    // The level is atomic so that filtered messages return without taking the mutex.
    if (level < state.minimum.load()) return;
    std::lock_guard lock(state.mutex);
    if (state.sink) {
        // Runs with the mutex held: a sink must not call SetSink or log a message that passes the
        // filter, since std::mutex is not recursive.
        state.sink(level, message);
    } else {
        WriteStderr(level, message);
    }
}

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace Modules::Common
