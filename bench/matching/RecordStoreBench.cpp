// The local replay store with 20 stored records of 180 s two-player battles (about 6 KB of JSON
// each), on a scratch folder of the build machine's temporary folder:
// - one add: the oldest record out, the new one in, the whole file replaced through a flushed
//   temporary file (the frame budget is 16 ms); beside it the same file written in place without
//   a flush, the form it replaced, as the ratio "safe_over_in_place";
// - one load of the file with all 20 records parsed;
// - one id-list test at 10, 1,000 and 10,000 stored ids, against splitting the stored text at every
//   test (the stored form's own rule), as "split_over_set".

#include "foundation/Log.h"
#include "json/JsonMapper.h"
#include "matching/BattleRecordManager.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "support/BattleRecordTexts.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Modules::PlayerPrefs;
using Modules::Matching::BattleRecordManager;

class BenchHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

struct Prefs {
    Prefs() { PlayerPrefs::Attach(store, clock, host); }
    ~Prefs() { PlayerPrefs::Detach(); }
    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock;
    BenchHost host;
};

std::vector<std::string> Records(int count) {
    // A fresh store logs that its file is not made yet; that is not what is measured.
    Modules::Common::Log::SetMinimumLevel(Modules::Common::LogLevel::Warning);
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) records.push_back(TestSupport::BattleRecordText(180, i));
    return records;
}

template <class F>
double NanosecondsPerCall(int calls, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

void BM_AddSingleRecord(benchmark::State& state) {
    TestSupport::TempDir dir("records-bench");
    const auto records = Records(40);
    BattleRecordManager manager;
    manager.SetFolderPath((dir.Path() / "Record").string());
    for (int i = 0; i < 20; ++i) manager.AddSingleRecord(records[i]);
    std::size_t next = 20;
    for (auto _ : state) {
        manager.AddSingleRecord(records[next++ % records.size()]);
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(manager.SingleFilePath()));
    state.counters["file_bytes"] = fileBytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(fileBytes) * state.iterations());

    // The in-place write of the same text, measured in the same run.
    const std::string text = Zorvane::Json::JsonMapper::ToJson(*manager.SingleBattleRecordList);
    const auto inPlace = (dir.Path() / "in_place.json").string();
    const double inPlaceNs = NanosecondsPerCall(50, [&](int) {
        std::ofstream out(inPlace, std::ios::binary | std::ios::trunc);
        out << text;
    });
    const double safeNs = NanosecondsPerCall(50, [&](int i) { manager.AddSingleRecord(records[(next + i) % records.size()]); });
    state.counters["in_place_ms"] = inPlaceNs / 1e6;
    state.counters["safe_over_in_place"] = inPlaceNs > 0 ? safeNs / inPlaceNs : 0;
}
BENCHMARK(BM_AddSingleRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSingleRecord(benchmark::State& state) {
    TestSupport::TempDir dir("records-bench");
    const auto records = Records(20);
    BattleRecordManager manager;
    manager.SetFolderPath((dir.Path() / "Record").string());
    for (const auto& record : records) manager.AddSingleRecord(record);
    for (auto _ : state) {
        manager.LoadSingleRecord();
        benchmark::DoNotOptimize(manager.SingleBattleRecordList->size());
    }
    if (manager.SingleBattleRecordList->size() != 20) state.SkipWithError("not all 20 records were parsed");
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(manager.SingleFilePath()));
    state.SetBytesProcessed(fileBytes * state.iterations());
}
BENCHMARK(BM_LoadSingleRecord)->Unit(benchmark::kMillisecond);

// The stored form's rule at every test: read the text, split it at ",", compare each piece.
bool SplitTest(std::int32_t id) {
    const std::string stored = PlayerPrefs::RecommendBattleReplayShowIds();
    if (stored.empty()) return false;
    const std::string idText = std::to_string(id);
    std::string_view rest(stored);
    while (true) {
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == idText) return true;
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
    }
}

void BM_IdListTest(benchmark::State& state) {
    Prefs prefs;
    const auto count = static_cast<std::int32_t>(state.range(0));
    std::string text;
    for (std::int32_t id = 0; id < count; ++id) {
        if (!text.empty()) text += ',';
        text += std::to_string(100000 + id * 7);
    }
    PlayerPrefs::SetRecommendBattleReplayShowIds(text);
    BattleRecordManager manager;
    // Half the tests hit (spread over the list), half miss.
    const auto probe = [count](int i) { return i % 2 == 0 ? 100000 + (i * 7919 % count) * 7 : 1 + i; };
    manager.IsViewingRecord(probe(0));  // the set is built once, before the timed loop
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.IsViewingRecord(probe(i++)));
    }
    const int calls = count >= 10000 ? 2000 : 20000;
    bool sink = false;
    const double setNs = NanosecondsPerCall(calls, [&](int k) { sink ^= manager.IsViewingRecord(probe(k)); });
    const double splitNs = NanosecondsPerCall(calls, [&](int k) { sink ^= SplitTest(probe(k)); });
    benchmark::DoNotOptimize(sink);
    state.counters["split_ns"] = splitNs;
    state.counters["split_over_set"] = setNs > 0 ? splitNs / setNs : 0;
}
BENCHMARK(BM_IdListTest)->ArgName("ids")->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

}  // namespace
