#pragma once
// Shared pieces of the service wrapper tests: a player state the test fills, and a log capture.

#include "foundation/Log.h"
#include "services/PlayerStateView.h"

#include <string>
#include <vector>

namespace ServicesTest {

class TestPlayerState final : public Modules::IPlayerStateView {
public:
    Zorvane::JsonSchema::Player player;
    std::vector<Zorvane::JsonSchema::ChestSlot> slots;

    const Zorvane::JsonSchema::Player& Player() const override { return player; }
    const std::vector<Zorvane::JsonSchema::ChestSlot>& ChestSlots() const override { return slots; }
};

// Collects every log line while it lives.
class LogCapture {
public:
    struct Line {
        Modules::Common::LogLevel level;
        std::string text;
    };

    LogCapture() {
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Modules::Common::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view part) const {
        for (const auto& line : lines) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    int Count(Modules::Common::LogLevel level) const {
        int n = 0;
        for (const auto& line : lines) n += line.level == level;
        return n;
    }

    std::vector<Line> lines;
};

}  // namespace ServicesTest
