/*
 * Runs the fuzz seed files through the fuzz body and then through ReadBattleRecord, so an ordinary
 * test run covers them too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../fuzz/records/RecordsFuzzBody.h"

namespace {

// The record fuzz target's seeds run through the same checks; the sound ones must load.
TEST(RecordsFuzzCorpus, SeedsRunCleanAndTheSoundOnesLoad) {
    const std::filesystem::path dir = std::string(ZV_SOURCE_DIR) + "/fuzz/records/corpus";
    size_t loaded = 0;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        RecordsFuzz::RunOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
        // A BattleRecordError is an accepted outcome for an unsound seed; another exception type
        // escapes and fails the test.
        try {
            Zorvane::JsonSchema::ReadBattleRecord(bytes, RecordsFuzz::KnownCard, RecordsFuzz::MaxRank);
            ++loaded;
        } catch (const Zorvane::JsonSchema::BattleRecordError&) {
        }
    }
    // Both totals are fixed, so adding or removing a seed means updating them.
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(loaded, 3u);
}

}  // namespace
