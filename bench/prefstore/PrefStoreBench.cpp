// Save latency of the preference file (60 keys) and the cost of storing one reply's eight sync
// sections through the typed preferences, each against the in-memory store as the no-disk peer.

#include "foundation/Clock.h"
#include "platform/prefstore/FilePrefStore.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Platform::PrefStore::FilePrefStore;
using Platform::PrefStore::IPrefStore;
using Platform::PrefStore::MemoryPrefStore;
using PP = Modules::PlayerPrefs;

// Supplies "production" as the server code, matching the variant set in WriteReplySections and the
// prefix of the keys written directly to the store.
class BenchHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// A JSON-like section text of about the given size.
std::string Section(int version, std::size_t bytes) {
    // The version leads the text, so two versions give different texts even at the same size.
    std::string text = std::to_string(version) + ",[";
    // Stops at the first entry that reaches the size, so the text may run over by part of an
    // entry. For i = 3 the entry is {"id":3,"name":"item 3","count":21} and a comma.
    for (int i = 0; text.size() < bytes; ++i) {
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) + "\",\"count\":" +
                std::to_string(i * 7 % 100) + "},";
    }
    // Turns the last entry's comma into the closing bracket. That needs at least one entry, which
    // the sizes used here, 200 and up, ensure.
    text.back() = ']';
    return text;
}

// 60 keys: 8 guarded sync sections, 26 integers, 26 short texts, as a played account has.
void FillSixtyKeys(IPrefStore& store) {
    // These keys go to the store directly and not through a typed setter, so GuardText is applied
    // by hand.
    for (int i = 0; i < 8; ++i) store.SetString("production.SyncData." + std::to_string(i), PP::GuardText(Section(1, 3000)));
    for (int i = 0; i < 26; ++i) store.SetInt("production.Int." + std::to_string(i), i);
    for (int i = 0; i < 26; ++i) store.SetString("production.Text." + std::to_string(i), "2024-03-01 00:30:00");
}

// Each iteration changes one value and saves, so the measured work is a save of the full set after
// a small change.
void SaveSixtyKeys(benchmark::State& state, IPrefStore& store) {
    FillSixtyKeys(store);
    int n = 0;
    for (auto _ : state) {
        // Overwrites a key that FillSixtyKeys made, so the count stays at 60. The first pass
        // writes 1 over the stored 0, and every later pass a new number.
        store.SetInt("production.Int.0", ++n);
        store.Save();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FileStoreSave60Keys(benchmark::State& state) {
    TestSupport::TempDir dir("zv-prefbench");
    FilePrefStore store(dir.Path() / "prefs.bin");
    SaveSixtyKeys(state, store);
    // The size after the last save, which the loop has made by then.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(store.File()));
}

void BM_MemoryStoreSave60Keys(benchmark::State& state) {
    MemoryPrefStore store;
    SaveSixtyKeys(state, store);
}

// One reply carrying all eight sections (sizes of a busy account); each write is effective, so each
// reaches the store and its save.
void WriteReplySections(benchmark::State& state, IPrefStore& store) {
    // Clock and host are locals, so Detach has to run before this function returns.
    Modules::Common::ManualClock clock;
    BenchHost host;
    PP::Attach(store, clock, host);
    PP::SetServerVariant("production");
    int version = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        ++version;
        // Building the eight texts is kept out of the measured time; only the setters below are
        // meant to count.
        state.PauseTiming();
        // The requested sizes add up to 38,200 bytes per reply, spread unevenly from 200 to
        // 16,000.
        const std::string sections[8] = {Section(version, 2000), Section(version, 8000), Section(version, 16000),
                                         Section(version, 3000), Section(version, 2000), Section(version, 1000),
                                         Section(version, 6000), Section(version, 200)};
        state.ResumeTiming();
        PP::SetSyncDataCardShop(sections[0]);
        PP::SetSyncDataPresent(sections[1]);
        PP::SetSyncDataInformation(sections[2]);
        PP::SetSyncDataPackShop(sections[3]);
        PP::SetSyncDataSpecialCardShop(sections[4]);
        PP::SetSyncDataRankingReward(sections[5]);
        PP::SetSyncDataMission(sections[6]);
        PP::SetSyncDataChatEngine(sections[7]);
        // Adds the real lengths, since Section may run past the size asked for.
        for (const auto& s : sections) bytes += s.size();
    }
    PP::Detach();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_FileStoreReplySyncSections(benchmark::State& state) {
    // The folder is declared before the store and so outlives it.
    TestSupport::TempDir dir("zv-prefbench");
    FilePrefStore store(dir.Path() / "prefs.bin");
    WriteReplySections(state, store);
}

void BM_MemoryStoreReplySyncSections(benchmark::State& state) {
    MemoryPrefStore store;
    WriteReplySections(state, store);
}

}  // namespace

// Wall-clock time, because waiting for the disk does not show up in CPU time; the in-memory peer
// has no such wait and keeps the default.
BENCHMARK(BM_FileStoreSave60Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MemoryStoreSave60Keys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileStoreReplySyncSections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryStoreReplySyncSections)->Unit(benchmark::kMillisecond);
