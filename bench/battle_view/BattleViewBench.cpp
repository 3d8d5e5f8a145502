// The battle view's per-frame helpers: the turn timer's update with many timers pending, and the
// painted field's buffer resizing through the pools against fresh arrays in the same run. Each
// reports allocations per call after warm-up; the goal for the timer and the pools is 0.

#include "battle_core/AllocationCounter.h"
#include "battle_view/scene/BattleViewPools.h"
#include "battle_view/scene/TurnTimer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::BattleViewPools;
using Modules::BattleView::TurnTimer;

// Every turn a tenth of the timers comes due; each fired timer is set again ten turns on, so the
// number pending stays the same.
void BM_TurnTimerUpdate(benchmark::State& state) {
    const int pending = static_cast<int>(state.range(0));
    TurnTimer timer;
    long long fired = 0;
    auto connection = timer.OnTimer.Connect([&](int id, int turn, int value) {
        ++fired;
        timer.AddTimer(id, turn + 10, value);
    });
    for (int i = 0; i < pending; ++i) {
        timer.AddTimer(i, 1 + i % 10, i);
    }
    int turn = 1;
    for (int warm = 0; warm < 30; ++warm) {
        timer.Update(turn++);
    }
    fired = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        timer.Update(turn++);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    state.counters["fired_per_call"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * pending);
}
BENCHMARK(BM_TurnTimerUpdate)->Arg(40)->Arg(400)->Arg(4000);

// Quad counts of successive rebuilds of the painted field: a few lengths that keep recurring.
constexpr std::array<int, 8> QuadCounts{200, 236, 212, 236, 200, 260, 212, 236};

template <class Span, class T>
void Fill(Span span, T value) {
    for (auto& e : span) e = value;
}

// Vertices, texture coordinates and colours, four of each per quad, as the field's animation mesh.
void BM_MeshBuffersPooled(benchmark::State& state) {
    BattleViewPools::Allocate();
    {
        Modules::BattleView::PooledVector3Array vertices;
        Modules::BattleView::PooledVector2Array uvs;
        Modules::BattleView::PooledColorArray colors;
        std::size_t step = 0;
        auto rebuild = [&] {
            const int n = 4 * QuadCounts[step++ % QuadCounts.size()];
            vertices.SetSize(n);
            uvs.SetSize(n);
            colors.SetSize(n);
            Fill(vertices.Array(), eng::Vector3{1, 0, 2});
            Fill(uvs.Array(), eng::Vector2{0.5f, 0.5f});
            Fill(colors.Array(), eng::Color{1, 1, 1, 0.5f});
            benchmark::DoNotOptimize(colors.Array().data());
            return n;
        };
        for (std::size_t warm = 0; warm < 2 * QuadCounts.size(); ++warm) rebuild();
        long long elements = 0;
        const long long before = BenchAllocations::Count();
        for (auto _ : state) {
            elements += rebuild();
        }
        state.counters["allocs_per_call"] =
            static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
        state.SetItemsProcessed(elements);
    }
    BattleViewPools::Release();
}
BENCHMARK(BM_MeshBuffersPooled);

// The peer: a fresh array of each kind for every rebuild.
void BM_MeshBuffersFresh(benchmark::State& state) {
    std::vector<eng::Vector3> vertices;
    std::vector<eng::Vector2> uvs;
    std::vector<eng::Color> colors;
    std::size_t step = 0;
    long long elements = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        const int n = 4 * QuadCounts[step++ % QuadCounts.size()];
        vertices = std::vector<eng::Vector3>(static_cast<std::size_t>(n));
        uvs = std::vector<eng::Vector2>(static_cast<std::size_t>(n));
        colors = std::vector<eng::Color>(static_cast<std::size_t>(n));
        Fill(std::span(vertices), eng::Vector3{1, 0, 2});
        Fill(std::span(uvs), eng::Vector2{0.5f, 0.5f});
        Fill(std::span(colors), eng::Color{1, 1, 1, 0.5f});
        benchmark::DoNotOptimize(colors.data());
        elements += n;
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(elements);
}
BENCHMARK(BM_MeshBuffersFresh);

}  // namespace
