// The drop-cell search the card input and the computer players run: its worst case, a field with
// no legal cell for the card, so every ring out to distance 45 is walked; against it, the common
// case of a drop on a legal cell.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/field/PaintCells.h"
#include "battle_core/units/UnitStateBase.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace {

namespace md = Modules::MasterDataDefs;
using namespace Modules::BattleCore;
using Modules::BattleInterface::FieldPosition;

// Everything one search needs, built afresh by each benchmark so that neither sees the other's
// paint or buildings. Members are initialised from top to bottom, so the three lists must stay
// above Manager and Building, which are constructed from them. Battle comes last and is therefore
// destroyed first, while the pools, manager and card definition it was given still exist.
struct Field {
    md::CardDefList Cards = md::CardDefList::Load(ZV_MASTERDATA_SAMPLES);
    md::CardLevelInfoList Levels = md::CardLevelInfoList::Load(ZV_MASTERDATA_SAMPLES);
    md::PlayerRankInfoList Ranks = md::PlayerRankInfoList::Load(ZV_MASTERDATA_SAMPLES);
    CardManager Manager{Cards, Levels, Ranks};
    BattlePools Pools;
    CardDef Building{Cards, Levels, Ranks, 9999, 1};
    std::unique_ptr<BackEnd> Battle;

    Field() {
        std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> players(2);
        // Two players with ids 100 and 101, both rank 1 and holding the same eight level-1 cards.
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].Player.Id = static_cast<std::int32_t>(100 + i);
            players[i].Player.Rank = 1;
            for (std::int32_t id : {2, 3, 5, 6, 9, 10, 11, 13}) {
                Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
                item.CardId = id;
                item.Level = 1;
                players[i].Deck.push_back(item);
            }
        }
        Battle = std::make_unique<BackEnd>(Pools, Manager, players, std::span<const IOverridePlayerParams* const>(),
                                           nullptr, BattleOptions());
        // These fields are overwritten after loading, so the search is timed for a ground building
        // of cell size 3 whatever the sample row says.
        Building.Type = Zorvane::JsonSchema::CardType::Building;
        Building.CollisionFlags = CollisionFlag::Ground;
        Building.CellSize = 3;
        Building.HitPoint = 100;
        Building.GeneratingUnitId = 1;  // must go on its own paint
    }

    // Team 0 paints everything it can; buildings then stand on every cell team 1 still owns.
    void LeaveNoLegalCellForTeam1() {
        // Two full passes over the 30 by 12 paint cells, 360 in all. The first unlocks each cell
        // before handing it to team 0. The second must wait until that is finished, because it
        // reads the owners back and builds only where team 1 is still reported.
        PaintCells& paint = Battle->GetPaintCells();
        for (std::int32_t x = 1; x <= 30; ++x) {
            for (std::int32_t y = 1; y <= 12; ++y) {
                paint.Cell(x, y).SetOwnerLocked(false);
                paint.Cell(x, y).SetOwnerTeamId(0);
            }
        }
        for (std::int32_t x = 1; x <= 30; ++x) {
            for (std::int32_t y = 1; y <= 12; ++y) {
                if (paint.Cell(x, y).OwnerTeamId() == 1) {
                    const FieldPosition centre = Modules::BattleInterface::PaintPosition(x, y).ToCellPosition();
                    // Every blocking building points at the same Building member, so the
                    // definition must outlive the units made from it.
                    CardStateCore* core = CardStateCore::Get(&Building, BattleCoreConstants::CardGeneratedType::None,
                                                             0, Battle.get(), -1, 1, nullptr, -1, false, centre);
                    Battle->CreateUnitState(core, nullptr);
                }
            }
        }
    }
};

void BM_FindNearestPlacementPosition_NoLegalCell(benchmark::State& state) {
    Field field;
    field.LeaveNoLegalCellForTeam1();
    FieldPosition found;
    // An untimed search first proves the set-up: if it finds a cell, the walk would stop early and
    // the figure would not be the worst case, so the run is skipped with an error.
    if (field.Battle->FindNearestPlacementPosition(1, field.Building, FieldPosition(2, 2), found)) {
        state.SkipWithError("a legal cell was left");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.Battle->FindNearestPlacementPosition(1, field.Building, FieldPosition(2, 2), found));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindNearestPlacementPosition_NoLegalCell);

// Searches for team 0 on the field as constructed, without the repainting and blocking buildings
// of the other benchmark.
void BM_FindNearestPlacementPosition_OwnCell(benchmark::State& state) {
    Field field;
    FieldPosition found;
    for (auto _ : state) {
        // The result and the found position both go through DoNotOptimize, so the compiler cannot
        // drop the search as unused work.
        benchmark::DoNotOptimize(field.Battle->FindNearestPlacementPosition(0, field.Building, FieldPosition(20, 19), found));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindNearestPlacementPosition_OwnCell);

}  // namespace
