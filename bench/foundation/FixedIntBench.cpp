// FixedInt multiply and divide against the same work in plain int64 arithmetic. Each benchmark
// iteration times one block of FixedInt operations and one block of the int64 peer back to back,
// so both share the machine's state; the counters report ns per operation of each and their ratio
// ("ratio" = FixedInt / int64). The benchmark's own time is the FixedInt block's (manual time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/FixedInt.h"

using Modules::Common::FixedInt;

namespace {

constexpr int kValues = 4096;

// Operands over the magnitudes the battle uses (about +-128.0), never zero since they divide too.
std::vector<std::int32_t> MakeOperands(std::uint32_t seed) {
    std::vector<std::int32_t> values(kValues);
    std::uint32_t state = seed;
    for (auto& v : values) {
        state = state * 1664525u + 1013904223u;
        std::int32_t raw = static_cast<std::int32_t>(state >> 12) - (1 << 19);
        v = raw == 0 ? 1 : raw;
    }
    return values;
}

template <class Fixed, class Plain>
void Compare(benchmark::State& state, Fixed fixedOp, Plain plainOp) {
    const std::vector<std::int32_t> a = MakeOperands(1);
    const std::vector<std::int32_t> b = MakeOperands(2);
    using Clock = std::chrono::steady_clock;
    double fixedSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kValues; ++i) {
            benchmark::DoNotOptimize(fixedOp(FixedInt::FromRaw(a[i]), FixedInt::FromRaw(b[i])));
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kValues; ++i) {
            benchmark::DoNotOptimize(plainOp(static_cast<std::int64_t>(a[i]), static_cast<std::int64_t>(b[i])));
        }
        auto t2 = Clock::now();
        double fixed = std::chrono::duration<double>(t1 - t0).count();
        fixedSeconds += fixed;
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(fixed);
    }
    double ops = static_cast<double>(state.iterations()) * kValues;
    state.SetItemsProcessed(static_cast<std::int64_t>(ops));
    state.counters["fixed_ns"] = benchmark::Counter(fixedSeconds * 1e9 / ops);
    state.counters["int64_ns"] = benchmark::Counter(plainSeconds * 1e9 / ops);
    state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? fixedSeconds / plainSeconds : 0);
}

void FixedIntMultiplyVsInt64(benchmark::State& state) {
    Compare(
        state, [](FixedInt x, FixedInt y) { return x * y; },
        [](std::int64_t x, std::int64_t y) { return (x * y) >> 12; });
}

void FixedIntDivideVsInt64(benchmark::State& state) {
    Compare(
        state, [](FixedInt x, FixedInt y) { return x / y; },
        [](std::int64_t x, std::int64_t y) { return (x * 4096) / y; });
}

}  // namespace

BENCHMARK(FixedIntMultiplyVsInt64)->UseManualTime();
BENCHMARK(FixedIntDivideVsInt64)->UseManualTime();
