#pragma once
// Ours beside a peer on the same input: one call of each per iteration, so that a change in the
// machine's load weighs on both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>

namespace BenchHarness {

// Times ours() and peer() alternately over bytes of input and reports both rates and their ratio
// (above 1: we are faster). The peer is nlohmann::json in every benchmark so far.
template <class Ours, class Peer>
void Alternate(benchmark::State& state, std::size_t bytes, Ours&& ours, Peer&& peer) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration peerTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        ours();
        const auto middle = Clock::now();
        peer();
        peerTime += Clock::now() - middle;
        oursTime += middle - start;
    }
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(bytes);
    const double oursRate = total / std::chrono::duration<double>(oursTime).count();
    const double peerRate = total / std::chrono::duration<double>(peerTime).count();
    state.counters["ours_MB_per_s"] = oursRate / 1e6;
    state.counters["nlohmann_MB_per_s"] = peerRate / 1e6;
    state.counters["ratio"] = peerRate > 0 ? oursRate / peerRate : 0;
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

}  // namespace BenchHarness
