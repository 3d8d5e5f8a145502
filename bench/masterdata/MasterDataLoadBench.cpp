// Loading the sample master data: from disk (read + verify + convert), from bytes already in
// memory (verify + convert, the share the file system does not decide), and the lookups the
// battle set-up makes per card. Throughput in files or lookups per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "masterdata/AudioidList.h"
#include "masterdata/BattleRewardList.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardDetailList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/ChestList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/Loader.h"
#include "masterdata/PlayerRankInfoList.h"

namespace md = Modules::MasterDataDefs;

namespace {

// The path comes from a macro, so the folder is fixed at compile time; the disk loads and the
// one-off byte reads both use it and so work on the same files.
const char* const Samples = ZV_MASTERDATA_SAMPLES;
// Nine files for eight lists, because CardLevelInfoList is built from two of them, the common and
// the rarity file. Both load benchmarks multiply by this number, so it has to change together with
// their load calls and with SampleBytes.
constexpr int FilesInSet = 9;

// Reads each file once, at construction, and keeps the raw bytes, so a loop that builds lists from
// them does no file access of its own.
struct SampleBytes {
    std::vector<std::uint8_t> Cards, Details, Common, Rarity, Ranks, Leagues, Rewards, Chests, Sounds;
    // Members are initialised in the order of their declaration, not of this list; keep the two in
    // step when a file is added.
    SampleBytes()
        : Cards(Read(md::CardDefList::BinFile)),
          Details(Read(md::CardDetailList::BinFile)),
          Common(Read(md::CardLevelInfoList::BinFileCommon)),
          Rarity(Read(md::CardLevelInfoList::BinFileRarity)),
          Ranks(Read(md::PlayerRankInfoList::BinFile)),
          Leagues(Read(md::LeagueInfoList::BinFile)),
          Rewards(Read(md::BattleRewardList::BinFile)),
          Chests(Read(md::ChestList::BinFile)),
          Sounds(Read(md::AudioidList::BinFile)) {}
    // Static, because the constructor calls it while the members are still being initialised.
    static std::vector<std::uint8_t> Read(std::string_view name) { return md::Loader::ReadFromBinaryFile(Samples, name); }
};

// Each list is a temporary that dies at the end of its statement, so the measured time covers
// freeing it as well as loading it.
void BM_LoadSampleSetFromDisk(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(md::CardDefList::Load(Samples));
        benchmark::DoNotOptimize(md::CardDetailList::Load(Samples));
        benchmark::DoNotOptimize(md::CardLevelInfoList::Load(Samples));
        benchmark::DoNotOptimize(md::PlayerRankInfoList::Load(Samples));
        benchmark::DoNotOptimize(md::LeagueInfoList::Load(Samples));
        benchmark::DoNotOptimize(md::BattleRewardList::Load(Samples));
        benchmark::DoNotOptimize(md::ChestList::Load(Samples));
        benchmark::DoNotOptimize(md::AudioidList::Load(Samples));
    }
    // Counts files, not passes: 100 iterations report 900 items.
    state.SetItemsProcessed(state.iterations() * FilesInSet);
}
BENCHMARK(BM_LoadSampleSetFromDisk);

void BM_BuildSampleSetFromBytes(benchmark::State& state) {
    // Built before the loop, which keeps the disk reads out of the measured time.
    const SampleBytes bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(md::CardDefList::FromBytes(bytes.Cards));
        benchmark::DoNotOptimize(md::CardDetailList::FromBytes(bytes.Details));
        // The one list that takes two byte blocks, common first and rarity second.
        benchmark::DoNotOptimize(md::CardLevelInfoList::FromBytes(bytes.Common, bytes.Rarity));
        benchmark::DoNotOptimize(md::PlayerRankInfoList::FromBytes(bytes.Ranks));
        benchmark::DoNotOptimize(md::LeagueInfoList::FromBytes(bytes.Leagues));
        benchmark::DoNotOptimize(md::BattleRewardList::FromBytes(bytes.Rewards));
        benchmark::DoNotOptimize(md::ChestList::FromBytes(bytes.Chests));
        benchmark::DoNotOptimize(md::AudioidList::FromBytes(bytes.Sounds));
    }
    state.SetItemsProcessed(state.iterations() * FilesInSet);
}
BENCHMARK(BM_BuildSampleSetFromBytes);

// What building one card definition asks of the lists: the card row and the level rows 1..L.
void BM_CardAndLevelLookups(benchmark::State& state) {
    const auto cards = md::CardDefList::Load(Samples);
    const auto levels = md::CardLevelInfoList::Load(Samples);
    // The ids are copied out first, so the timed loop walks plain integers and reaches the cards
    // only through the lookup being measured.
    std::vector<std::int32_t> ids;
    for (const auto& c : cards.List) {
        ids.push_back(c.CardId);
    }
    // Every card asks for rows 1 to 9, both ends included.
    constexpr int Level = 9;
    std::int64_t lookups = 0;
    for (auto _ : state) {
        for (const auto id : ids) {
            benchmark::DoNotOptimize(cards.GetCardByCardId(id));
            for (int l = 1; l <= Level; ++l) {
                benchmark::DoNotOptimize(levels.Get(l));
            }
        }
        // One card row plus nine level rows for each id: 20 cards would add 20 * (1 + 9) = 200
        // lookups per iteration.
        lookups += static_cast<std::int64_t>(ids.size()) * (1 + Level);
    }
    state.SetItemsProcessed(lookups);
}
BENCHMARK(BM_CardAndLevelLookups);

}  // namespace
