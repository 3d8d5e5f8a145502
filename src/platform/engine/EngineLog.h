#pragma once
// The engine's console: info, warnings and errors. Without a sink lines go to the foundation log;
// tests install a sink to capture them.

#include <functional>
#include <string_view>

namespace Platform::Engine {

enum class LogType { Info = 0, Warning = 1, Error = 2 };

class EngineLog {
public:
    using Sink = std::function<void(LogType, std::string_view)>;

    // An empty sink restores the foundation log.
    void SetSink(Sink sink) { _sink = std::move(sink); }
    void Write(LogType type, std::string_view message) const;
    void Info(std::string_view message) const { Write(LogType::Info, message); }
    void Warning(std::string_view message) const { Write(LogType::Warning, message); }
    void Error(std::string_view message) const { Write(LogType::Error, message); }

private:
    Sink _sink;
};

}  // namespace Platform::Engine
