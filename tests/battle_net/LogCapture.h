/*
 * Redirects the shared log sink for the length of a scope so that a test can search what was
 * logged.
 */
#pragma once
// Collects the warning and error lines logged while it lives.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Log.h"

namespace BattleNetTest {

struct LogCapture {
    LogCapture() {
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel level, std::string_view line) {
            if (level >= Modules::Common::LogLevel::Warning) Lines.emplace_back(line);
        });
    }
    // The sink holds a pointer to this object, so it must be removed before Lines is destroyed.
    ~LogCapture() { Modules::Common::Log::SetSink(nullptr); }
    // A copy's destructor would remove the original's sink.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(const std::string& part) const {
        return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> Lines;
};

}  // namespace BattleNetTest
