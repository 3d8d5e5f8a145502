// Taking over one reply's eight sync sections (about 50 KB of JSON each) with the preference writes on
// the real file store, per reply: median and p99 in milliseconds, and bytes of section JSON per second.
// Peers measured in the same run: the same reply on the in-memory store (no disk), and the eight stored
// texts written one save each (what a reply cost before its writes shared one save).

#include "foundation/Clock.h"
#include "json/JsonMapper.h"
#include "platform/prefstore/FilePrefStore.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace JS = Zorvane::JsonSchema;
using Platform::PrefStore::FilePrefStore;
using Platform::PrefStore::IPrefStore;
using Platform::PrefStore::MemoryPrefStore;
using PP = Modules::PlayerPrefs;

// A lower limit rather than an exact size: Fill checks it only between batches, so a section ends
// up at or somewhat above 51,200 bytes.
constexpr std::size_t kSectionBytes = 50 * 1024;

// Gives the preferences a fixed server code, the same text that Measure sets as the server
// variant.
class BenchHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// Entries made by make(i) until the section's JSON reaches kSectionBytes.
template <class T, class Make>
std::vector<T> Fill(Make make) {
    std::vector<T> list;
    // Each check turns the whole list into JSON, which is why entries are added 50 at a time. The
    // cost falls in the preparation, before any timing starts.
    while (Zorvane::Json::JsonMapper::ToJson(list).size() < kSectionBytes) {
        // The index is the list size before the push, so it runs on across batches: the second
        // batch starts at 50, not at 0.
        for (int k = 0; k < 50; ++k) list.push_back(make(static_cast<int>(list.size())));
    }
    return list;
}

// Fills all eight sections, which JsonBytes, Bump and EightSaves dereference without a check. Each
// emplace() creates the optional section before its Data is assigned; the versions are left for
// Bump to set.
JS::SyncData Reply() {
    JS::SyncData s;
    s.CardShop.emplace().Data = Fill<JS::CardShop>([](int i) {
        // Every third entry has an empty date. The others stay within days 1 to 7, so a single
        // digit after the "0" is enough: i = 4 gives {4, "2024-05-05", 0}.
        return JS::CardShop{i % 120, i % 3 == 0 ? "" : "2024-05-0" + std::to_string(1 + i % 7), i % 4};
    });
    // Only the fields set here vary from the type's defaults; the running Id and Title keep the
    // entries distinct.
    s.Present.emplace().Data = Fill<JS::PlayerPresents>([](int i) {
        JS::PlayerPresents p;
        p.Id = i;
        p.Title = "Present " + std::to_string(i);
        p.Description = "A reward for the season";
        p.Gold = 100;
        p.EndDatetime = "2024-06-01 00:00:00";
        return p;
    });
    s.Information.emplace().Data = Fill<JS::CommonPlayerInformationDefinitionsPlayerInformation>([](int i) {
        JS::CommonPlayerInformationDefinitionsPlayerInformation p;
        p.Id = i;
        p.FromPlayerName = "Player " + std::to_string(i);
        return p;
    });
    s.PackShop.emplace().Data = Fill<JS::CommonPlayerPackShopsDefinitionsPlayerPackShop>([](int i) {
        JS::CommonPlayerPackShopsDefinitionsPlayerPackShop p;
        p.PlayerId = i;
        p.PublishDate = "2024-05-02 10:00:00";
        return p;
    });
    s.SpecialCardShop.emplace().Data =
        Fill<JS::CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop>([](int i) {
            JS::CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop p;
            p.ShopSpecialCardId = i;
            p.StartDatetime = "2024-05-01 00:00:00";
            p.EndDatetime = "2024-05-08 00:00:00";
            return p;
        });
    s.RankingReward.emplace().Data = Fill<JS::CommonPlayerRankingsDefinitionsRankingReward>([](int i) {
        JS::CommonPlayerRankingsDefinitionsRankingReward p;
        p.Ranking = i;
        return p;
    });
    // Ids run on without repeating, while the second value cycles through 0 to 9.
    s.Mission.emplace().Data = Fill<JS::PlayerMission>([](int i) { return JS::PlayerMission{i, i % 10, 1, 0}; });
    s.ChatEngine.emplace().Data = Fill<JS::CommonResponseDefinitionsChatEngine>([](int i) {
        return JS::CommonResponseDefinitionsChatEngine{"socketio", "wss://chat.example/" + std::to_string(i), 0};
    });
    return s;
}

// Measures the Data lists alone, without the versions, so the result stays the same however often
// Bump runs.
std::size_t JsonBytes(const JS::SyncData& s) {
    using Zorvane::Json::JsonMapper;
    return JsonMapper::ToJson(s.CardShop->Data).size() + JsonMapper::ToJson(s.Present->Data).size() +
           JsonMapper::ToJson(s.Information->Data).size() + JsonMapper::ToJson(s.PackShop->Data).size() +
           JsonMapper::ToJson(s.SpecialCardShop->Data).size() + JsonMapper::ToJson(s.RankingReward->Data).size() +
           JsonMapper::ToJson(s.Mission->Data).size() + JsonMapper::ToJson(s.ChatEngine->Data).size();
}

// New versions, so every section is an effective write.
void Bump(JS::SyncData& s, int n) {
    // Measure counts n up from 1, so the texts are "v1", "v2" and so on, and no two iterations
    // share a version.
    const std::string v = "v" + std::to_string(n);
    s.CardShop->Version = s.Present->Version = s.Information->Version = s.PackShop->Version = v;
    s.SpecialCardShop->Version = s.RankingReward->Version = s.Mission->Version = s.ChatEngine->Version = v;
}

// The shared frame of the three benchmarks: attach the preferences, create the player data, time
// one step per iteration, then undo both in reverse. The caller owns the store and must keep it
// alive throughout; the step receives the player data and the reply.
template <class Step>
void Measure(benchmark::State& state, IPrefStore& store, Step step) {
    Modules::Common::ManualClock clock(Modules::Common::DateTime(2024, 5, 2, 9, 0, 0));
    BenchHost host;
    PP::Attach(store, clock, host);
    PP::SetServerVariant("production");
    Modules::PlayerDataManager::Init();
    JS::SyncData reply = Reply();
    // Taken once, since the iterations change only versions and leave the lists alone.
    const std::size_t bytes = JsonBytes(reply);
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        // Done before the clock is read, so the new version texts don't count towards the step's
        // own time.
        Bump(reply, ++n);
        // Each step is timed by hand because the median and p99 need the single samples, while the
        // benchmark library's own loop gives a total.
        const auto start = std::chrono::steady_clock::now();
        step(*Modules::PlayerDataManager::Instance()->PlayerData, reply);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The picks below index into sorted samples and need at least one; the fixed iteration counts
    // at the registrations provide them.
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the two middle samples: index 100 of 200.
    state.counters["median_ms"] = ms[ms.size() / 2];
    // Integer arithmetic: 200 samples give index 198, the second slowest, and 100 samples give
    // index 99, the slowest.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    // The mean size over the eight sections, in units of 1024 bytes.
    state.counters["section_kb"] = static_cast<double>(bytes) / 8.0 / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // The player data goes first and the preferences after it, the reverse of the set-up, and both
    // before the local clock and host are destroyed.
    Modules::PlayerDataManager::Kill();
    PP::Detach();
}

// Wraps the member call in a free function, so that it can be passed to Measure in the same form
// as EightSaves.
void TakeOver(Modules::PlayerData& data, const JS::SyncData& reply) { data.UpdateSyncData(reply); }

// The stored texts of a reply, each written on its own and so saved on its own.
void EightSaves(Modules::PlayerData&, const JS::SyncData& s) {
    using Modules::PlayerData;
    // The text is built inside the step, so the measured time holds the conversion to JSON as well
    // as the write. The player data argument is left unused, as these calls go straight to the
    // preferences.
    PP::SetSyncDataCardShop(PlayerData::ToSyncDataJson(s.CardShop->Version, s.CardShop->Data));
    PP::SetSyncDataPresent(PlayerData::ToSyncDataJson(s.Present->Version, s.Present->Data));
    PP::SetSyncDataInformation(PlayerData::ToSyncDataJson(s.Information->Version, s.Information->Data));
    PP::SetSyncDataPackShop(PlayerData::ToSyncDataJson(s.PackShop->Version, s.PackShop->Data));
    PP::SetSyncDataSpecialCardShop(PlayerData::ToSyncDataJson(s.SpecialCardShop->Version, s.SpecialCardShop->Data));
    PP::SetSyncDataRankingReward(PlayerData::ToSyncDataJson(s.RankingReward->Version, s.RankingReward->Data));
    PP::SetSyncDataMission(PlayerData::ToSyncDataJson(s.Mission->Version, s.Mission->Data));
    PP::SetSyncDataChatEngine(PlayerData::ToSyncDataJson(s.ChatEngine->Version, s.ChatEngine->Data));
}

void BM_UpdateSyncDataFileStore(benchmark::State& state) {
    // Declared before the store, so the store is destroyed first and the folder outlives it.
    TestSupport::TempDir dir("zv-playerdatabench");
    FilePrefStore store(dir.Path() / "prefs.bin");
    Measure(state, store, TakeOver);
    // Read after the last iteration, while the temporary folder still exists.
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(store.File())) / 1024.0;
}

// Same step and same reply as the file version, so the difference between the two is the cost of
// the store.
void BM_UpdateSyncDataMemoryStore(benchmark::State& state) {
    MemoryPrefStore store;
    Measure(state, store, TakeOver);
}

// Uses the file store like the first benchmark and swaps only the step, so the two compare one
// take-over with eight single writes.
void BM_EightSeparateSavesFileStore(benchmark::State& state) {
    TestSupport::TempDir dir("zv-playerdatabench");
    FilePrefStore store(dir.Path() / "prefs.bin");
    Measure(state, store, EightSaves);
}

}  // namespace

// The fixed count also sets how fine the p99 is: 200 samples leave one above it.
BENCHMARK(BM_UpdateSyncDataFileStore)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_UpdateSyncDataMemoryStore)->Unit(benchmark::kMillisecond)->Iterations(200);
// At 100 samples the p99 is simply the slowest one.
BENCHMARK(BM_EightSeparateSavesFileStore)->Unit(benchmark::kMillisecond)->Iterations(100);
