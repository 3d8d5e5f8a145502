// Re-simulating a whole recorded battle (turns 0..18000) from its record text: validation, set-up
// and every turn with the message front and a state digest every 1000 turns, for the golden two-
// and four-player records (humans and computers). Reported per battle and as a ratio to real time
// (a battle lasts 180 s); the goal is under 60 ms per battle (3000x real time).

#include <benchmark/benchmark.h>

#include <string>

#include "debug/GoldenRecords.h"
#include "debug/ReplayRun.h"
#include "schema/BattleRecordValidation.h"

namespace {

using namespace Modules::Debug;

constexpr double BattleSeconds = 180.0;

void BM_ReplayRecordedBattle(benchmark::State& state) {
    static const BattleData data(ZV_MASTERDATA_SAMPLES);
    const char* file = state.range(0) == 4 ? "humans-with-computers-4p.json" : "human-vs-computer-2p.json";
    const std::string text = ReadTextFile(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/records/" + file,
                                          Zorvane::JsonSchema::BattleRecordLimits::MaxTextBytes);
    ReplayOptions options;
    // Large frames: the clock's rate does not change the battle, only the frame count.
    options.Speed = 1000.0f;
    options.MakeComputer = GoldenComputers();
    std::int64_t turns = 0;
    for (auto _ : state) {
        const ReplayResult result = ReplayRecord(text, data, options);
        benchmark::DoNotOptimize(result.FinalDigest);
        turns += result.LastTurn + 1;
    }
    state.SetLabel(std::to_string(state.range(0)) + " players");
    state.counters["turns_per_battle"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
    // Battle seconds re-simulated per wall-clock second.
    state.counters["x_real_time"] =
        benchmark::Counter(BattleSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayRecordedBattle)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
