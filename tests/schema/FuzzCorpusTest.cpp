/*
 * Feeds each stored fuzz input to JsonFuzz::RunOne as raw bytes, so that known inputs are replayed
 * in an ordinary test run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/json/JsonFuzzBody.h"

namespace {

// The fuzz target's seeds and every input it ever crashed on, run through the same checks.
TEST(JsonFuzzCorpus, SeedsAndRegressionsRunClean) {
    size_t count = 0;
    for (const char* dir : {"/fuzz/json/corpus", "/fuzz/json/regressions"}) {
        const std::filesystem::path path = std::string(ZV_SOURCE_DIR) + dir;
        // Either directory may be absent. The count at the end still fails the test if both are.
        if (!std::filesystem::exists(path)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
            // Binary mode passes the bytes on exactly as they were stored.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            JsonFuzz::RunOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    // Guards against a wrong source path, with which the loops would find nothing and the test
    // would pass without running any input.
    EXPECT_GT(count, 0u);
}

}  // namespace
