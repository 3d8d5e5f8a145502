/*
 * Feeds battle records to the fuzz target's entry point as plain bytes and checks its answer: true
 * for a record that was accepted and played, false for text that is refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../../fuzz/battle/BattleFuzzBody.h"
#include "debug/ReplayRun.h"
#include "schema/BattleRecordValidation.h"

namespace {

using Modules::Debug::BattleData;

const BattleData& Data() {
    // A function-local static, so the sample data is loaded once, on first use, and serves both
    // tests.
    static const BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

bool Play(const std::string& text) {
    return BattleFuzz::RunOne(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), Data());
}

// The fuzz target's seeds: every golden record is accepted and played to its end.
TEST(BattleFuzzBody, GoldenRecordsPlayToTheirEnd) {
    std::size_t count = 0;
    const std::filesystem::path folder = std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "fixtures" / "records";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = Modules::Debug::ReadTextFile(
            entry.path(), Zorvane::JsonSchema::BattleRecordLimits::MaxTextBytes);
        EXPECT_TRUE(Play(text)) << entry.path();
        ++count;
    }
    // An empty folder would skip the loop and pass without this check.
    EXPECT_GT(count, 0u);
}

TEST(BattleFuzzBody, RefusedRecordsPlayNothing) {
    for (const char* text : {"", "{", "{}", "[1, 2]", "{\"players\": [], \"commands\": []}"}) {
        EXPECT_FALSE(Play(text)) << text;
    }
}

}  // namespace
