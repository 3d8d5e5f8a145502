/*
 * Drives the painted field with hand-set turns and checks its two meshes: a static one for settled
 * paint and one for running paint animations. The fixture's battle source hands the field the
 * paint grid, the pools, the turns, the mirror flag and the play flag. Paint changes owners in the
 * grid, while UnitPaint and AreaPaint send the messages that start animations, so a test that
 * needs both calls both. A per-cell count of running animations links the meshes: a counted cell
 * is left out of the static mesh until its animation ends. Setup has to run before messages are
 * sent.
 */
#include "battle_view/field/PaintFieldBehaviour.h"

#include "BattleSceneFixture.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/field/PaintCells.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewPools.h"
#include "foundation/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace msg = Modules::BattleInterface::BackEndMessages;
namespace core = Modules::BattleCore;
using Modules::BattleInterface::PaintPosition;
using Modules::BattleView::AreaAnimatingState;
using Modules::BattleView::BattleViewPools;
using Modules::BattleView::FieldState;
using Modules::BattleView::PaintFieldBehaviour;
using Modules::BattleView::PaintFieldMesh;

// A painted field on a real battle's paint grid and pools, its turns set by the test.
class PaintFieldBehaviourTest : public ::testing::Test {
protected:
    // Builds the field the way the behaviour finds it in use: filters and renderers are on both
    // objects before it is added, and PaintAnimations is the child that shows the animation mesh.
    // The battle and the view pools exist before the step at the end runs the first frame.
    PaintFieldBehaviourTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        battle = std::make_unique<BattleViewTest::OfflineBattle>(clock, BattleViewTest::BattleSetupOptions{});
        BattleViewPools::Allocate();
        eng::GameObject& object = engine.CreateGameObject("PaintField");
        object.AddComponent<eng::MeshFilter>();
        object.AddComponent<eng::MeshRenderer>();
        eng::GameObject& animations = engine.CreateGameObject("PaintAnimations", &object.GetTransform());
        animations.AddComponent<eng::MeshFilter>();
        animations.AddComponent<eng::MeshRenderer>();
        field = &object.AddComponent<PaintFieldBehaviour>();
        field->PaintAnimations = &animations;
        // The lambda captures this and reads the members at the time of the call, so a test
        // changes what the field sees by assigning currentTurn, lastTurn, mirror or playing.
        field->SetBattleSource([this] {
            PaintFieldBehaviour::BattleFacts facts;
            facts.Cells = &Cells();
            facts.Pools = &Pools();
            facts.CurrentTurn = currentTurn;
            facts.LastTurnOnThisUpdate = lastTurn;
            facts.IsMirror = mirror;
            facts.IsPlay = playing;
            return std::optional<PaintFieldBehaviour::BattleFacts>(facts);
        });
        engine.Step(0.01f);
    }
    // The field goes first, and a frame is stepped before the view pools are released, because
    // running area animations hold lists taken from those pools.
    ~PaintFieldBehaviourTest() override {
        engine.Destroy(field->GetGameObject());
        engine.Step(0.01f);
        BattleViewPools::Release();
    }

    core::PaintCells& Cells() { return battle->Manager->GetBackEnd()->GetPaintCells(); }
    core::BattlePools& Pools() { return battle->Manager->Pools(); }
    void SetUpField() { field->Setup(); }
    // One frame at the given turn; the frame's last turn is the same.
    void Frame(std::int32_t turn) {
        currentTurn = turn;
        lastTurn = turn;
        engine.Step(0.01f);
    }
    // Sends the message without touching the grid's owners. The position and direction are given
    // in battle columns; when mirrored, the field turns them into view columns itself.
    void UnitPaint(std::int32_t turn, std::int32_t team, PaintPosition p, std::int32_t dirX = 1, std::int32_t dirY = 0) {
        auto m = msg::FieldUnitPaint::Create(Pools(), turn, team, p, dirX, dirY);
        field->OnFieldUnitPaint(*m);
    }
    void AreaPaint(std::int32_t turn, std::int32_t team, const std::vector<PaintPosition>& cells) {
        auto m = msg::FieldAreaPaint::Create(Pools(), turn, team, cells);
        field->OnFieldAreaPaint(*m);
    }
    // Writes the owners straight into the grid and tells the field nothing. Team -1 makes cells
    // unowned again.
    void Paint(const std::vector<PaintPosition>& cells, std::int32_t team) {
        for (PaintPosition p : cells) {
            Cells().Cell(p).SetOwnerTeamId(team);
        }
    }
    // Indexed by view column, so in a mirrored battle cell x is found at 31 - x.
    std::int32_t Count(std::int32_t x, std::int32_t y) const {
        return field->AnimatingMap()[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }
    // What the static mesh must hold: the grid's paint, less the animating cells.
    std::vector<eng::Vector3> ExpectedStaticVertices() {
        PaintFieldMesh::FieldGrid grid{};
        PaintFieldMesh::SetPaintField(Cells(), grid, &field->AnimatingMap(), mirror);
        eng::Mesh mesh;
        Modules::BattleView::PooledVector3Array vertices;
        Modules::BattleView::PooledVector2Array uv;
        core::PooledIntArray triangles(Pools());
        PaintFieldMesh::SetupMesh(mesh, grid, vertices, uv, triangles);
        return mesh.Vertices();
    }
    // Analyse gives the number of quads for the grid, and a quad has four vertices. The side does
    // not matter here, so Player is used for all cells.
    std::size_t VertexCountOf(const std::vector<PaintPosition>& cellsOnly) {
        PaintFieldMesh::FieldGrid grid{};
        for (auto& column : grid) column.fill(FieldState::Empty);
        for (PaintPosition p : cellsOnly) grid[static_cast<std::size_t>(p.X)][static_cast<std::size_t>(p.Y)] = FieldState::Player;
        return static_cast<std::size_t>(4 * PaintFieldMesh::Analyse(grid));
    }

    // The order of these members matters: the engine is built on the clock, and the battle,
    // declared after both, is destroyed before them.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    std::unique_ptr<BattleViewTest::OfflineBattle> battle;
    PaintFieldBehaviour* field = nullptr;
    std::int32_t currentTurn = 1000;
    std::int32_t lastTurn = 1000;
    bool mirror = false;
    bool playing = true;
};

TEST_F(PaintFieldBehaviourTest, SetupBuildsBothNamedMeshesOnTheirFilters) {
    Paint({{5, 5}, {6, 5}}, 0);
    SetUpField();
    ASSERT_NE(field->NormalMesh(), nullptr);
    ASSERT_NE(field->AnimatingMesh(), nullptr);
    EXPECT_EQ(field->NormalMesh()->name, "PaintField(Dynamic)");
    EXPECT_EQ(field->AnimatingMesh()->name, "PaintFieldAnimation(Dynamic)");
    EXPECT_TRUE(field->NormalMesh()->IsDynamic());
    EXPECT_TRUE(field->AnimatingMesh()->IsDynamic());
    EXPECT_EQ(field->GetGameObject().GetComponent<eng::MeshFilter>()->GetMesh(), field->NormalMesh());
    EXPECT_EQ(field->PaintAnimations->GetComponent<eng::MeshFilter>()->GetMesh(), field->AnimatingMesh());
    EXPECT_EQ(field->NormalMesh()->Vertices(), ExpectedStaticVertices());
    EXPECT_GT(field->NormalMesh()->VertexCount(), 0u);

    // One material is shared by both renderers, so that a cell does not change its look when it
    // passes from the animation mesh to the static one.
    auto material = std::make_shared<eng::Material>("PaintLine");
    field->SetMaterial(material);
    EXPECT_EQ(field->GetGameObject().GetComponent<eng::MeshRenderer>()->SharedMaterial(), material);
    EXPECT_EQ(field->PaintAnimations->GetComponent<eng::MeshRenderer>()->SharedMaterial(), material);
}

TEST_F(PaintFieldBehaviourTest, TheGridReadsTeamsAsSidesInViewColumnsAndLeavesAnimatingCellsOut) {
    Paint({{8, 4}, {9, 4}}, 0);
    Paint({{12, 2}}, 1);
    // Counts are in view columns.
    PaintFieldMesh::CountGrid animating{};
    animating[9][4] = 1;
    animating[23][4] = 2;
    struct Case {
        bool mirror;
        std::size_t x8, x9, x12;
        FieldState team0, team1;
        std::size_t hidden, shown;
    };
    // Mirroring swaps the sides as well as the columns: cells 8, 9 and 12 move to 23, 22 and 19,
    // and team 0 turns from Player into Enemy.
    for (const Case& c : {Case{false, 8, 9, 12, FieldState::Player, FieldState::Enemy, 9, 8},
                          Case{true, 23, 22, 19, FieldState::Enemy, FieldState::Player, 23, 22}}) {
        SCOPED_TRACE(c.mirror ? "mirrored" : "plain");
        PaintFieldMesh::FieldGrid grid{};
        PaintFieldMesh::SetPaintField(Cells(), grid, nullptr, c.mirror);
        EXPECT_EQ(grid[c.x8][4], c.team0);
        EXPECT_EQ(grid[c.x9][4], c.team0);
        EXPECT_EQ(grid[c.x12][2], c.team1);
        EXPECT_EQ(grid[15][7], FieldState::Empty);
        PaintFieldMesh::SetPaintField(Cells(), grid, &animating, c.mirror);
        EXPECT_EQ(grid[c.hidden][4], FieldState::Empty);
        EXPECT_EQ(grid[c.shown][4], c.team0);
        EXPECT_EQ(grid[c.x12][2], c.team1);
    }
    // A mesh made on its own shows the same grid with nothing animating.
    auto initial = PaintFieldMesh::CreateInitialMesh(Cells(), false, Pools());
    EXPECT_EQ(initial->name, "PaintField");
    EXPECT_EQ(initial->Vertices(), ExpectedStaticVertices());
}

TEST_F(PaintFieldBehaviourTest, PaintsOlderThanTheirAnimationAreDrawnByTheStaticMeshAtOnce) {
    struct Case {
        const char* name;
        bool area;
        std::int32_t age;
        bool animates;
    };
    for (const Case& c : {Case{"unit at +40", false, 40, true}, Case{"unit at +41", false, 41, false},
                          Case{"area at +60", true, 60, true}, Case{"area at +61", true, 61, false}}) {
        SCOPED_TRACE(c.name);
        SetUpField();
        const std::vector<PaintPosition> cells = {{8, 4}, {9, 4}};
        Paint(cells, 0);
        // Setting the last turn 5 ahead shows which turn the age is measured from. In the first
        // round a unit paint aged 41 by the last turn would be just 36 old by the current turn and
        // would still animate; it must not.
        lastTurn = currentTurn + 5;
        const std::int32_t turn = lastTurn - c.age;
        if (c.area) {
            AreaPaint(turn, 0, cells);
        } else {
            UnitPaint(turn, 0, cells[0]);
        }
        // Old paint needs the rebuild as much as new paint does, since the static mesh has to take
        // it in at once.
        EXPECT_TRUE(field->MeshInvalid());
        const std::size_t running = c.area ? field->AreaAnimatingList().size() : field->UnitAnimatingList().size();
        EXPECT_EQ(running, c.animates ? 1u : 0u);
        EXPECT_EQ(Count(8, 4), c.animates ? 1 : 0);
        // One turn after the paint the animation is still running, so the static mesh built in
        // this step must leave out the cells it covers.
        currentTurn = turn + 1;
        engine.Step(0.01f);
        EXPECT_FALSE(field->MeshInvalid());
        EXPECT_EQ(field->NormalMesh()->Vertices(), ExpectedStaticVertices());
        // An animating cell is left out of the static mesh; an old paint is in it at once.
        const bool cellDrawn = field->FieldMap()[8][4] == FieldState::Player;
        EXPECT_EQ(cellDrawn, !c.animates);
        // Back to a clean field for the next case.
        Paint(cells, -1);
        field->ReSetup();
        engine.Step(0.01f);
    }
}

TEST_F(PaintFieldBehaviourTest, ASecondUnitPaintOnACellReplacesTheFirst) {
    SetUpField();
    UnitPaint(currentTurn, 0, {7, 7});
    // The other team, the later turn and the opposite direction make the replacement visible in
    // the stored state. The count must stay at 1: at 2, the cell would remain hidden after the
    // single remaining animation had ended.
    UnitPaint(currentTurn + 10, 1, {7, 7}, -1);
    ASSERT_EQ(field->UnitAnimatingList().size(), 1u);
    EXPECT_EQ(field->UnitAnimatingList()[0].StartTurn, currentTurn + 10);
    EXPECT_EQ(field->UnitAnimatingList()[0].FieldState, FieldState::Enemy);
    EXPECT_EQ(Count(7, 7), 1);
}

TEST_F(PaintFieldBehaviourTest, AnAreaTakesTheCellsOfRunningUnitAnimations) {
    SetUpField();
    Paint({{7, 7}, {8, 7}}, 0);
    UnitPaint(currentTurn, 0, {7, 7});
    EXPECT_EQ(Count(7, 7), 1);
    AreaPaint(currentTurn, 0, {{7, 7}, {8, 7}});
    // The unit's animation goes with its count; the area holds the cell once.
    EXPECT_TRUE(field->UnitAnimatingList().empty());
    EXPECT_EQ(Count(7, 7), 1);
    EXPECT_EQ(Count(8, 7), 1);
    // An area runs through turn 60 and is gone at 61. The count then drops to 0, which lets the
    // static mesh draw the cell.
    Frame(currentTurn + 61);
    EXPECT_TRUE(field->AreaAnimatingList().empty());
    EXPECT_EQ(Count(7, 7), 0);
    EXPECT_EQ(field->FieldMap()[7][7], FieldState::Player);
}

TEST_F(PaintFieldBehaviourTest, MirroredAUnitMovingRightGrowsFromTheRightEdgeOfItsColumn) {
    mirror = true;
    SetUpField();
    // Column 4 becomes 31 - 4 = 27, and view column 27 spans x 11 to 12. A move to the right runs
    // to the left in the mirrored view, so the quad starts with no width at x 12 and its left edge
    // travels to 11.
    UnitPaint(currentTurn, 1, {4, 6}, 1, 0);
    ASSERT_EQ(field->UnitAnimatingList().size(), 1u);
    const auto& state = field->UnitAnimatingList()[0];
    EXPECT_EQ(state.Position, (PaintPosition{27, 6}));
    EXPECT_EQ(state.FieldState, FieldState::Player);
    EXPECT_FLOAT_EQ(state.StartBottomLeft.x, 12);
    EXPECT_FLOAT_EQ(state.StartTopRight.x, 12);
    EXPECT_FLOAT_EQ(state.EndBottomLeft.x, 11);
    EXPECT_FLOAT_EQ(state.EndTopRight.x, 12);
    EXPECT_EQ(Count(27, 6), 1);
    // Halfway the quad covers the right half of the cell, with the whole tile squeezed into it.
    Frame(currentTurn + 20);
    const auto& v = field->AnimatingMesh()->Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 11.5f);
    EXPECT_FLOAT_EQ(v[2].x, 12);
    EXPECT_FLOAT_EQ(v[0].z, (6 - 7) * 1.27272f);
    EXPECT_FLOAT_EQ(v[1].z, (6 - 6) * 1.27272f);
    EXPECT_FLOAT_EQ(field->AnimatingMesh()->UV()[0].x, 1.0f / 256);
    EXPECT_FLOAT_EQ(field->AnimatingMesh()->UV()[3].x, 47.0f / 256);
    EXPECT_FLOAT_EQ(field->AnimatingMesh()->UV()[3].y, 1 - 47.0f / 256);
}

TEST_F(PaintFieldBehaviourTest, AnAreaShowsTheHighlightThenItsSideOverItAndJoinsTheStaticMesh) {
    const std::vector<PaintPosition> cells = {{10, 3}, {11, 3}, {10, 4}};
    Paint(cells, 0);
    SetUpField();
    // Saved because Frame moves currentTurn, while the steps below are counted from the start of
    // the area.
    const std::int32_t start = currentTurn;
    AreaPaint(start, 0, cells);
    ASSERT_EQ(field->AreaAnimatingList().size(), 1u);
    // Refers into the field's list, so it must not be read once the area has ended at +61. The
    // mesh taken below stays usable, as the field clears and refills the same one.
    const AreaAnimatingState& area = field->AreaAnimatingList()[0];
    const std::size_t n = VertexCountOf(cells);
    ASSERT_EQ(area.Vertices->size(), n);
    // Three cells stored as an x and a y each make six integers.
    ASSERT_EQ(area.Positions->size(), 6u);

    Frame(start + 30);
    EXPECT_EQ(area.GetNumQuads(start + 30), static_cast<std::int32_t>(n / 4));
    const auto& mesh = *field->AnimatingMesh();
    ASSERT_EQ(mesh.VertexCount(), n);
    for (const auto& c : mesh.Colors()) {
        EXPECT_FLOAT_EQ(c.a, 1);
    }
    // The first layer samples the highlight row, 96 pixels below the local side's pieces.
    EXPECT_FLOAT_EQ(mesh.UV()[0].y, (*area.UV)[0].y - 0.375f);
    EXPECT_FALSE(field->FieldMap()[10][3] == FieldState::Player);

    Frame(start + 31);
    // From +31 on there are two layers of n vertices each. The highlight comes first at full
    // alpha, and the side's own pieces follow from index n, fading in by 1/30 a turn from +30.
    EXPECT_EQ(area.GetNumQuads(start + 31), static_cast<std::int32_t>(n / 2));
    ASSERT_EQ(mesh.VertexCount(), 2 * n);
    EXPECT_FLOAT_EQ(mesh.Colors()[0].a, 1);
    EXPECT_FLOAT_EQ(mesh.Colors()[n].a, 1.0f / 30);
    EXPECT_EQ(mesh.UV()[n], (*area.UV)[0]);
    EXPECT_EQ(mesh.Triangles().size(), 6 * (2 * n / 4));

    // At +61 the animation ends before drawing: the animation mesh is cleared and the static mesh
    // takes the cells in the same frame.
    Frame(start + 61);
    EXPECT_TRUE(field->AreaAnimatingList().empty());
    EXPECT_EQ(mesh.VertexCount(), 0u);
    EXPECT_EQ(field->FieldMap()[10][3], FieldState::Player);
    EXPECT_EQ(field->NormalMesh()->Vertices(), ExpectedStaticVertices());
}

TEST_F(PaintFieldBehaviourTest, AnAreaOfTwoRunsWithAnEmptyRowBetweenFillsOnlyItsRuns) {
    SetUpField();
    const std::vector<PaintPosition> cells = {{5, 5}, {6, 5}, {5, 7}, {6, 7}};
    AreaPaint(currentTurn, 0, cells);
    ASSERT_EQ(field->AreaAnimatingList().size(), 1u);
    // Corner k has the low z of a quad and k + 1 the high z. A quad therefore keeps out of row 6
    // when its high z is at or below the row's bottom or its low z at or above the row's top.
    const auto& v = *field->AreaAnimatingList()[0].Vertices;
    // Two runs of 9 quads each; no quad reaches into row 6 (z from -1.27272 to 0).
    EXPECT_EQ(v.size(), 4u * 18);
    const float row6Bottom = (6 - 7) * 1.27272f;
    const float row6Top = (6 - 6) * 1.27272f;
    for (std::size_t k = 0; k + 3 < v.size(); k += 4) {
        EXPECT_TRUE(v[k + 1].z <= row6Bottom + 1e-5f || v[k].z >= row6Top - 1e-5f) << "quad " << k / 4;
    }
}

TEST_F(PaintFieldBehaviourTest, ReSetupDuringAnimationsGivesTheAreaListsBackToTheirPools) {
    SetUpField();
    UnitPaint(currentTurn, 0, {3, 3});
    AreaPaint(currentTurn, 0, {{12, 6}, {13, 6}});
    AreaPaint(currentTurn, 1, {{20, 6}});
    Frame(currentTurn + 10);
    ASSERT_EQ(field->AreaAnimatingList().size(), 2u);
    // Sizes are taken while both areas still hold their lists. An area has one list each for
    // positions, vertices and UVs, so two areas give back two to each pool; the unit animation
    // running beside them adds none.
    const std::size_t ints = Pools().IntListPool().GetPoolList(100).size();
    const std::size_t vertexLists = BattleViewPools::Vector3ListPool().GetPoolList(100).size();
    const std::size_t uvLists = BattleViewPools::Vector2ListPool().GetPoolList(100).size();

    field->ReSetup();
    EXPECT_TRUE(field->UnitAnimatingList().empty());
    EXPECT_TRUE(field->AreaAnimatingList().empty());
    EXPECT_EQ(Count(3, 3), 0);
    EXPECT_EQ(Count(12, 6), 0);
    EXPECT_EQ(Pools().IntListPool().GetPoolList(100).size(), ints + 2);
    EXPECT_EQ(BattleViewPools::Vector3ListPool().GetPoolList(100).size(), vertexLists + 2);
    EXPECT_EQ(BattleViewPools::Vector2ListPool().GetPoolList(100).size(), uvLists + 2);
    // The next frame shows the grid as it stands, without animations.
    Paint({{12, 6}}, 0);
    Frame(currentTurn + 1);
    EXPECT_EQ(field->NormalMesh()->Vertices(), ExpectedStaticVertices());
    EXPECT_EQ(field->FieldMap()[12][6], FieldState::Player);
}

TEST_F(PaintFieldBehaviourTest, NothingChangesWhileTheBattleIsNotPlaying) {
    SetUpField();
    UnitPaint(currentTurn, 0, {3, 3});
    playing = false;
    // Takes the turn from 1000 to 1100, far past the unit's 40. The animation survives because the
    // field does nothing while play is off, and the next frame, still at 1100, ends it.
    Frame(currentTurn + 100);
    EXPECT_TRUE(field->MeshInvalid());
    EXPECT_EQ(field->UnitAnimatingList().size(), 1u);
    playing = true;
    Frame(currentTurn);
    EXPECT_FALSE(field->MeshInvalid());
    EXPECT_TRUE(field->UnitAnimatingList().empty());
}

// Column 32, row -1 and row 14 lie outside the grid. Builds with assertions stop on such a
// message, so the check there is a death test, whose statement runs in a child process. With
// NDEBUG the message is logged and dropped.
TEST_F(PaintFieldBehaviourTest, APaintMessageForACellOutsideTheGridIsDroppedWithALogLine) {
#ifndef NDEBUG
    SetUpField();
    EXPECT_DEATH(UnitPaint(currentTurn, 0, {32, 3}), "outside the paint grid");
    EXPECT_DEATH(AreaPaint(currentTurn, 0, {{4, 4}, {4, 14}}), "outside the paint grid");
#else
    SetUpField();
    std::vector<std::string> lines;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { lines.emplace_back(line); });
    UnitPaint(currentTurn, 0, {32, 3});
    UnitPaint(currentTurn, 0, {3, -1});
    // One bad cell drops the whole area: (4, 4) is valid by itself, yet its count stays 0. The
    // three messages give one log line each.
    AreaPaint(currentTurn, 0, {{4, 4}, {4, 14}});
    // The sink holds a reference to the local lines, so it is taken out again before that vector
    // goes away.
    Modules::Common::Log::SetSink({});
    EXPECT_TRUE(field->UnitAnimatingList().empty());
    EXPECT_TRUE(field->AreaAnimatingList().empty());
    EXPECT_FALSE(field->MeshInvalid());
    EXPECT_EQ(Count(4, 4), 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("(32,3)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("(4,14)"), std::string::npos) << lines[2];
#endif
}

}  // namespace
