#pragma once
// Process-wide log with levels and one replaceable sink (stderr by default).
// Never pass secrets (tokens, keys, transfer codes) in a message: sinks may forward lines anywhere.

#include <functional>
#include <string_view>

namespace Modules::Common {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    Log() = delete;

    // Replaces the sink; an empty function restores the stderr sink. Safe from any thread.
    static void SetSink(Sink sink);
    // Messages below this level are dropped before they reach the sink (default Info).
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    static std::string_view LevelName(LogLevel level);
};

}  // namespace Modules::Common
