// The painted field: the static mesh build on fixed grids (builds and quads per second, the quad
// count, allocations per build after warm-up; the goal is 0), the animation mesh per frame with
// many unit and area animations, and building one area animation's state for a small and a large
// area.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewPools.h"
#include "battle_view/field/PaintFieldBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleInterface::PaintPosition;
using Modules::BattleView::BattleViewPools;
using Modules::BattleView::FieldState;
using Modules::BattleView::PaintFieldBehaviour;
using Modules::BattleView::PaintFieldMesh;

// The values travel as plain integers through the benchmark's arguments and are cast back in
// BM_PaintSetupMesh.
enum GridKind { Empty, OneCell, FullSide, TwoHalves, Checkerboard, RandomMix, Stripes };

// Fills columns 1..30 and rows 1..12 with the chosen pattern. Everything outside that range stays
// Empty, since the whole grid is cleared first.
PaintFieldMesh::FieldGrid MakeGrid(GridKind kind) {
    PaintFieldMesh::FieldGrid grid;
    for (auto& column : grid) column.fill(FieldState::Empty);
    // A fixed seed makes RandomMix the same grid in each run, so its quad counts and times can be
    // compared.
    std::mt19937 random(2024);
    for (int x = 1; x <= 30; ++x) {
        for (int y = 1; y <= 12; ++y) {
            FieldState s = FieldState::Empty;
            switch (kind) {
            case Empty: break;
            case OneCell: s = x == 15 && y == 6 ? FieldState::Player : FieldState::Empty; break;
            case FullSide: s = FieldState::Player; break;
            // Columns 1..15 against 16..30, 180 cells a side.
            case TwoHalves: s = x <= 15 ? FieldState::Player : FieldState::Enemy; break;
            // Cell (1,1) sums to 2 and is Player, (2,1) sums to 3 and is Enemy: no two cells that
            // share an edge have the same state.
            case Checkerboard: s = (x + y) % 2 == 0 ? FieldState::Player : FieldState::Enemy; break;
            case RandomMix: {
                const auto r = random() % 3;
                s = r == 0 ? FieldState::Empty : r == 1 ? FieldState::Player : FieldState::Enemy;
                break;
            }
            // Row 1 is Player, row 2 Enemy, row 3 Empty, and so on: four full rows of each state
            // over the twelve.
            case Stripes: s = y % 3 == 0 ? FieldState::Empty : (y % 3 == 1 ? FieldState::Player : FieldState::Enemy); break;
            }
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = s;
        }
    }
    return grid;
}

// Builds the mesh of one unchanging grid over and over into the same mesh and buffers, so the
// counters show the cost of a repeated build and not of the first one.
void BM_PaintSetupMesh(benchmark::State& state) {
    core::BattlePools pools;
    // Both sets of pools are allocated before the pooled arrays below are declared.
    pools.Allocate();
    BattleViewPools::Allocate();
    const auto grid = MakeGrid(static_cast<GridKind>(state.range(0)));
    eng::Mesh mesh;
    Modules::BattleView::PooledVector3Array vertices;
    Modules::BattleView::PooledVector2Array uv;
    core::PooledIntArray triangles(pools);
    // The first builds may grow the buffers and the mesh; running them here keeps that out of the
    // allocation count.
    for (int warm = 0; warm < 3; ++warm) {
        PaintFieldMesh::SetupMesh(mesh, grid, vertices, uv, triangles);
    }
    // A quad has four vertices. The grid does not change, so one reading before the loop holds for
    // every iteration.
    const auto quads = static_cast<double>(mesh.VertexCount() / 4);
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        PaintFieldMesh::SetupMesh(mesh, grid, vertices, uv, triangles);
        benchmark::DoNotOptimize(mesh.Vertices().data());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_build"] = static_cast<double>(BenchAllocations::Count() - before) / iterations;
    state.counters["quads"] = quads;
    // The rate counter divides the total by the measured time: 100 quads over 1000 builds in 0.5 s
    // give 200000 a second.
    state.counters["quads_per_s"] = benchmark::Counter(quads * iterations, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations());
    // The arrays give their buffers back by hand because their destructors run only at the end of
    // the function, after the pools have been released.
    vertices.Release();
    uv.Release();
    triangles.Release();
    BattleViewPools::Release();
    pools.Release();
}
BENCHMARK(BM_PaintSetupMesh)
    ->ArgName("grid")
    ->Arg(Empty)
    ->Arg(OneCell)
    ->Arg(FullSide)
    ->Arg(TwoHalves)
    ->Arg(Checkerboard)
    ->Arg(RandomMix)
    ->Arg(Stripes);

// A real battle's paint grid and pools under a painted field whose turns the benchmark sets.
struct PaintFieldRig {
    // Boots an engine with an empty root and puts the field on an object with its own mesh, with a
    // child object for the animation mesh. The battle is neither started nor updated here; it
    // supplies the paint cells and the pools.
    PaintFieldRig() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        BattleViewPools::Allocate();
        eng::GameObject& object = engine.CreateGameObject("PaintField");
        object.AddComponent<eng::MeshFilter>();
        object.AddComponent<eng::MeshRenderer>();
        eng::GameObject& animations = engine.CreateGameObject("PaintAnimations", &object.GetTransform());
        animations.AddComponent<eng::MeshFilter>();
        animations.AddComponent<eng::MeshRenderer>();
        Field = &object.AddComponent<PaintFieldBehaviour>();
        Field->PaintAnimations = &animations;
        // The callback reads the rig through this each time it is called, so a change to Turn
        // shows in the next set of facts, and the rig must stay where it was built.
        Field->SetBattleSource([this] {
            PaintFieldBehaviour::BattleFacts facts;
            facts.Cells = &Manager->GetBackEnd()->GetPaintCells();
            facts.Pools = &Manager->Pools();
            facts.CurrentTurn = Turn;
            facts.LastTurnOnThisUpdate = Turn;
            facts.IsPlay = true;
            return std::optional<PaintFieldBehaviour::BattleFacts>(facts);
        });
        engine.Step(0.01f);
        Field->Setup();
    }
    // The field is destroyed and the engine stepped before the view pools go. The battle and the
    // engine are members, so they are still alive while this body runs.
    ~PaintFieldRig() {
        engine.Destroy(Field->GetGameObject());
        engine.Step(0.01f);
        BattleViewPools::Release();
    }

    Modules::Common::ManualClock clock;
    // The order of these members matters: the battle and the engine both take the clock, and
    // Manager is read out of the finished battle. Destruction runs the other way, so the engine
    // goes before the battle.
    BattleViewBench::ComputerBattle battle{clock};
    core::BattleManager* Manager = battle.Manager.get();
    eng::Engine engine{clock};
    PaintFieldBehaviour* Field = nullptr;
    std::int32_t Turn = 1000;
};

// Units paint rows 1..4, areas of 2 x 2 cells sit side by side in rows 9 and 10.
void BM_PaintAnimationMeshes(benchmark::State& state) {
    const auto units = static_cast<int>(state.range(0));
    const auto areas = static_cast<int>(state.range(1));
    PaintFieldRig rig;
    core::BattlePools& pools = rig.Manager->Pools();
    for (int i = 0; i < units; ++i) {
        // Units fill a row of 30 before starting the next: i = 0 lands on (1,1) and i = 99 on
        // (10,4), with the third argument alternating between 0 and 1.
        auto m = msg::FieldUnitPaint::Create(pools, rig.Turn, i % 2, PaintPosition(1 + i % 30, 1 + i / 30), 1, 0);
        rig.Field->OnFieldUnitPaint(*m);
    }
    for (int k = 0; k < areas; ++k) {
        // A step of three leaves one free column between neighbouring areas. The tenth area starts
        // at x = 28 and ends at 29, still inside the 30 columns; an eleventh would start at 31.
        const int x = 1 + 3 * k;
        auto m = msg::FieldAreaPaint::Create(pools, rig.Turn, k % 2,
                                             {PaintPosition(x, 9), PaintPosition(x + 1, 9), PaintPosition(x, 10),
                                              PaintPosition(x + 1, 10)});
        rig.Field->OnFieldAreaPaint(*m);
    }
    // Past the half-way turn: areas draw both layers and units are still growing.
    const std::int32_t turn = rig.Turn + 35;
    // The turn is the same for every call, so the warm-up already brings the buffers to the size
    // the measured calls need.
    for (int warm = 0; warm < 3; ++warm) {
        rig.Field->SetupAnimationMeshes(turn);
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        rig.Field->SetupAnimationMeshes(turn);
        benchmark::DoNotOptimize(rig.Field->AnimatingMesh()->Vertices().data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    // Read after the loop from the last mesh built, again at four vertices a quad.
    state.counters["quads"] = static_cast<double>(rig.Field->AnimatingMesh()->VertexCount() / 4);
    state.SetItemsProcessed(state.iterations());
}
// The product gives nine runs, each unit count with each area count.
BENCHMARK(BM_PaintAnimationMeshes)->ArgNames({"units", "areas"})->ArgsProduct({{10, 50, 100}, {1, 5, 10}});

// One area message builds its state (cells, analysis, quads into pooled lists); a reset gives the
// lists back for the next round.
void BM_PaintAreaStateConstruction(benchmark::State& state) {
    const auto cellCount = static_cast<int>(state.range(0));
    PaintFieldRig rig;
    std::vector<PaintPosition> cells;
    for (int i = 0; i < cellCount; ++i) {
        // Cells run along rows of 20 from column 3: four cells are the strip (3,1) to (6,1), a
        // hundred fill columns 3..22 of rows 1..5.
        cells.emplace_back(3 + i % 20, 1 + i / 20);
    }
    // One message serves every round, so creating it counts neither in the time nor in the
    // allocations.
    auto message = msg::FieldAreaPaint::Create(rig.Manager->Pools(), rig.Turn, 0, cells);
    for (int warm = 0; warm < 3; ++warm) {
        rig.Field->OnFieldAreaPaint(*message);
        rig.Field->ReSetup();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        rig.Field->OnFieldAreaPaint(*message);
        // The reset is inside the timed loop, so the reported time covers building the state and
        // clearing it again.
        rig.Field->ReSetup();
    }
    state.counters["allocs_per_area"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintAreaStateConstruction)->ArgName("cells")->Arg(4)->Arg(100);

}  // namespace
