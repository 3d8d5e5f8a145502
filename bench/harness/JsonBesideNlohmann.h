#pragma once
// Our JSON records beside nlohmann::json on the same text: one call of each per iteration, so that a
// change in the machine's load weighs on both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "json/JsonMapper.h"

namespace BenchHarness {

// Times ours() and peer() alternately over bytes of input and reports both rates and their ratio
// (above 1: we are faster).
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

// Ours reads the text into records; the peer parses it into its DOM.
template <class Record>
void ReadBesideNlohmann(benchmark::State& state, const std::string& text) {
    Alternate(
        state, text.size(),
        [&] {
            auto reply = Zorvane::Json::JsonMapper::ToObject<Record>(text);
            benchmark::DoNotOptimize(reply);
        },
        [&] {
            auto doc = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(doc);
        });
}

// Ours writes the records; the peer dumps its DOM.
template <class Record>
void WriteBesideNlohmann(benchmark::State& state, const std::string& text) {
    const auto reply = Zorvane::Json::JsonMapper::ToObject<Record>(text);
    const auto doc = nlohmann::json::parse(text);
    Alternate(
        state, text.size(),
        [&] {
            auto out = Zorvane::Json::JsonMapper::ToJson(reply);
            benchmark::DoNotOptimize(out);
        },
        [&] {
            auto out = doc.dump(-1, ' ', true);  // ASCII output, as ours
            benchmark::DoNotOptimize(out);
        });
}

}  // namespace BenchHarness
