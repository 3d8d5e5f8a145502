#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Modules::Common;

TEST(Log, SinkReceivesMessagesAtOrAboveTheMinimumLevel) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    Log::SetSink([&](LogLevel level, std::string_view message) { lines.emplace_back(level, std::string(message)); });
    Log::SetMinimumLevel(LogLevel::Info);

    Log::Debug("dropped");
    Log::Info("kept");
    Log::Warning("warned");
    Log::SetMinimumLevel(LogLevel::Error);
    Log::Warning("dropped too");
    Log::Error("failed");

    Log::SetMinimumLevel(LogLevel::Info);
    Log::SetSink(nullptr);
    Log::Info("to stderr, not to the old sink");

    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "kept"}, {LogLevel::Warning, "warned"}, {LogLevel::Error, "failed"}};
    EXPECT_EQ(lines, expected);
}
