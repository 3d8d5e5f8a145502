// One whole data set-up on a large synthetic set: holder construction (string table, dialogs,
// sounds) plus LoadExtra (every other list, the card cache and the hint), read from disk. Reports
// the time per set-up, the allocations it makes and the peak of heap bytes it holds at once.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "HeapCounter.h"
#include "localization/LocalizeList.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterData.h"

namespace md = Modules::MasterDataDefs;

namespace {

const char* const LargeSet = ZV_MASTERDATA_LARGE_SET;

Modules::MasterDataServices Services(std::unique_ptr<md::LocalizeList>& table) {
    Modules::MasterDataServices services;
    services.Files = md::Loader::FolderSource(LargeSet);
    // What the string table does on a load: read the rows, keep one language.
    services.LoadLocalize = [&table] { table = std::make_unique<md::LocalizeList>(md::LocalizeFile::Load(LargeSet), "ja"); };
    services.Locale = [] { return std::string("ja"); };
    services.Os = [] { return std::int32_t{3}; };
    return services;
}

void BM_WholeSetUpOfTheLargeSet(benchmark::State& state) {
    std::unique_ptr<md::LocalizeList> table;
    const auto services = Services(table);
    long long allocations = 0;
    long long peak = 0;
    for (auto _ : state) {
        const long long before = BenchHeap::Allocations();
        const long long base = BenchHeap::LiveBytes();
        BenchHeap::ResetPeak();
        {
            Modules::MasterData data(services);
            data.LoadExtra();
            benchmark::DoNotOptimize(data.Hint());
            table.reset();
        }
        allocations += BenchHeap::Allocations() - before;
        peak = std::max(peak, BenchHeap::PeakLiveBytes() - base);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_setup"] = static_cast<double>(allocations) / n;
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeSetUpOfTheLargeSet)->Unit(benchmark::kMillisecond);

}  // namespace
