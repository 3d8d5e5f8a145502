#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Log lines, console output and error messages are in English. The sources hold no Japanese text:
// game text lives in the string tables and the localized data, never in code.
TEST(Log, TheSourcesWriteNoJapaneseText) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZV_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // UTF-8 lead bytes of kana (U+3040-30FF: E3 81-83) and of the common ideographs (U+4E00-9FFF: E4-E9).
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                const auto lead = static_cast<unsigned char>(line[i]);
                const auto next = static_cast<unsigned char>(line[i + 1]);
                if ((lead == 0xE3 && next >= 0x81 && next <= 0x83) || (lead >= 0xE4 && lead <= 0xE9)) {
                    found.push_back(fs::relative(entry.path(), ZV_SOURCE_DIR).string() + ":" + std::to_string(number));
                    break;
                }
            }
        }
    }
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
}
