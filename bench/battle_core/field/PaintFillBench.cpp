// The enclosed-area fill on its worst cases: the largest region that can be enclosed (a ring along
// rows 2 and 11 and columns 2 and 29 around an emptied inside: 208 cells, 200 of them paintable)
// and the same region left open by one gap the search reaches late, so it walks far before giving
// up. Each is measured against the plain fill that searches its visited list, and a queued circle
// paint with its messages shows the whole painting path. Allocations are counted through the
// replaced global operator new (AllocationCounter.cpp).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../../tests/battle_core/ReferencePaintFill.h"
#include "battle_core/AllocationCounter.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleOptions.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/cards/PlayerInfo.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace {

namespace bc = Modules::BattleCore;
namespace bi = Modules::BattleInterface;
namespace md = Modules::MasterDataDefs;
using bi::PaintPosition;

struct Master {
    md::CardDefList Cards = md::CardDefList::Load(ZV_MASTERDATA_SAMPLES);
    md::CardLevelInfoList Levels = md::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES);
    md::PlayerRankInfoList Ranks = md::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES);
    bc::CardManager Manager{Cards, Levels, Ranks};
};

Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer Record() {
    Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer record;
    record.Player.Rank = 1;
    for (const auto& [id, level] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 2}, {9, 1}}) {
        record.Deck.push_back({id, level});
    }
    return record;
}

// A battle whose team 0 has painted the ring around an emptied inside; with gap, (29, 10) stays open.
class RingField {
public:
    explicit RingField(bool gap) {
        const std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players{Record(), Record()};
        bc::BattleOptions options;
        // The circle benchmark runs more turns than a battle has.
        options.TimeLimitDisabled = true;
        BackEnd = std::make_unique<bc::BackEnd>(_pools, _master.Manager, players,
                                                std::span<const bc::IOverridePlayerParams* const>(),
                                                [](bi::BackEndMessagePtr) {}, options);
        bc::PaintCells& paint = BackEnd->GetPaintCells();
        // The towers lock the cells under them; the ring runs across them.
        for (int x = 1; x <= 30; ++x) {
            for (int y = 1; y <= 12; ++y) {
                paint.Cell(x, y).SetOwnerLocked(false);
            }
        }
        for (int x = 2; x <= 29; ++x) {
            for (int y = 2; y <= 11; ++y) {
                const bool ring = x == 2 || x == 29 || y == 2 || y == 11;
                if (!ring) {
                    // An empty inside (walls stay): the region the search must walk.
                    paint.Cell(x, y).Reset(0);
                } else if (!(gap && x == 29 && y == 10)) {
                    paint.Cell(x, y).Paint(0, 0);
                }
            }
        }
        for (int x = 0; x < 32; ++x) {
            for (int y = 0; y < 14; ++y) {
                _owners.push_back(paint.Cell(x, y).OwnerTeamId());
            }
        }
    }

    bc::PlayerInfo& Painter() { return BackEnd->Player(0); }

    // Gives the cells a fill claimed back to their earlier owners.
    void Restore(const std::vector<PaintPosition>& claimed) {
        bc::PaintCells& paint = BackEnd->GetPaintCells();
        for (const PaintPosition p : claimed) {
            bc::PaintCell& cell = paint.Cell(p);
            cell.Reset(0);
            const int owner = _owners[static_cast<std::size_t>(p.X * 14 + p.Y)];
            if (owner != -1) {
                cell.Paint(owner, 0);
            }
        }
    }

private:
    Master _master;
    bc::BattlePools _pools;
    std::vector<int> _owners;

public:
    // Declared last: going, it gives its towers back to the pools and needs the card manager.
    std::unique_ptr<bc::BackEnd> BackEnd;
};

constexpr PaintPosition Start{3, 2};

void Report(benchmark::State& state, long long allocations, std::size_t claimed) {
    state.counters["allocs_per_fill"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["claimed"] = static_cast<double>(claimed);
}

void BM_FillLargestEnclosed(benchmark::State& state) {
    RingField field(false);
    bc::PaintCells& paint = field.BackEnd->GetPaintCells();
    std::vector<PaintPosition> claimed;
    claimed.reserve(400);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        const std::vector<PaintPosition>& result = paint.FillEnclosedAreas(Start, &field.Painter());
        allocations += BenchAllocations::Count() - before;
        state.PauseTiming();
        claimed.assign(result.begin(), result.end());
        field.Restore(claimed);
        state.ResumeTiming();
    }
    Report(state, allocations, claimed.size());
}
BENCHMARK(BM_FillLargestEnclosed);

void BM_FillLargestEnclosedLinearSearch(benchmark::State& state) {
    RingField field(false);
    PaintReference::LinearFiller filler;
    std::vector<PaintPosition> claimed;
    claimed.reserve(400);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        const std::vector<PaintPosition>& result = filler.Fill(field.BackEnd->GetPaintCells(), Start, field.Painter(), 0);
        allocations += BenchAllocations::Count() - before;
        state.PauseTiming();
        claimed.assign(result.begin(), result.end());
        field.Restore(claimed);
        state.ResumeTiming();
    }
    Report(state, allocations, claimed.size());
}
BENCHMARK(BM_FillLargestEnclosedLinearSearch);

// Nothing is claimed, so the field stays as it is between iterations.
void BM_FillLargeOpen(benchmark::State& state) {
    RingField field(true);
    bc::PaintCells& paint = field.BackEnd->GetPaintCells();
    std::size_t claimed = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        claimed = paint.FillEnclosedAreas(Start, &field.Painter()).size();
        benchmark::DoNotOptimize(claimed);
    }
    Report(state, BenchAllocations::Count() - before, claimed);
}
BENCHMARK(BM_FillLargeOpen);

void BM_FillLargeOpenLinearSearch(benchmark::State& state) {
    RingField field(true);
    PaintReference::LinearFiller filler;
    std::size_t claimed = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        claimed = filler.Fill(field.BackEnd->GetPaintCells(), Start, field.Painter(), 0).size();
        benchmark::DoNotOptimize(claimed);
    }
    Report(state, BenchAllocations::Count() - before, claimed);
}
BENCHMARK(BM_FillLargeOpenLinearSearch);

// A due circle of radius 4 painted at the start of an otherwise idle turn (the towers' passes
// included): nine cell paints, their fills and their messages (handed to a sink that drops them
// back into their pools).
void BM_CirclePaintWithMessages(benchmark::State& state) {
    RingField field(false);
    bc::BackEnd& backEnd = *field.BackEnd;
    Master master;
    const bc::CardDef& card = master.Manager.GetCardDef(1, 1);
    bc::CardStateCore* core = bc::CardStateCore::Get(&card, bc::BattleCoreConstants::CardGeneratedType::Hand, 0,
                                                     &backEnd, -1, -1, &backEnd.Player(1), -1, false, {28, 17});
    const std::vector<PaintPosition> circle{{9, 5}, {9, 6}, {9, 7}, {10, 5}, {10, 6}, {10, 7}, {11, 5}, {11, 6}, {11, 7}};
    long long allocations = 0;
    int turn = 1;
    for (auto _ : state) {
        const long long before = BenchAllocations::Count();
        backEnd.GetPaintCells().PaintCircleArea(*core, 4, 0);
        backEnd.TurnUpdate(turn++);
        allocations += BenchAllocations::Count() - before;
        state.PauseTiming();
        field.Restore(circle);
        state.ResumeTiming();
    }
    Report(state, allocations, circle.size());
}
BENCHMARK(BM_CirclePaintWithMessages);

}  // namespace
