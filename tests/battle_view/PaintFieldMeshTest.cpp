/*
 * Checks how a grid of painted cells becomes mesh quads. Build runs SetupMesh, which finds the
 * left, right, top and bottom border lines and the fill rectangles, leaves them in shared scratch
 * storage, and writes vertices, UVs and indices. Quads come out in a fixed order the tests index
 * into: three for each left line, three for each right line, then one for each top line, bottom
 * line and rectangle. The scratch storage describes the latest build, so values needed from an
 * earlier one must be saved before building again.
 */
#include "battle_view/field/PaintFieldMesh.h"

#include "battle_core/backend/BattlePools.h"
#include "battle_view/scene/BattleViewPools.h"
#include "platform/engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleCore::BattlePools;
using Modules::BattleCore::PooledIntArray;
using Modules::BattleView::BattleViewPools;
using Modules::BattleView::CornerBits;
using Modules::BattleView::FieldState;
using Modules::BattleView::FillerYFlag;
using Modules::BattleView::FillRectDef;
using Modules::BattleView::PaintFieldMesh;
using Modules::BattleView::PooledVector2Array;
using Modules::BattleView::PooledVector3Array;
using Grid = PaintFieldMesh::FieldGrid;

// A default-initialised array holds indeterminate values, so the columns are filled before use.
Grid EmptyGrid() {
    Grid grid;
    for (auto& column : grid) {
        column.fill(FieldState::Empty);
    }
    return grid;
}

// Coordinates are (column, row). They are not range-checked, so callers keep to the 32 columns and
// the rows of the grid.
Grid GridOf(std::initializer_list<std::pair<int, int>> cells, FieldState side = FieldState::Player) {
    Grid grid = EmptyGrid();
    for (auto [x, y] : cells) {
        grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = side;
    }
    return grid;
}

void Set(Grid& grid, int x, int y, FieldState s) { grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = s; }

// The box is taken from corner 0, at low x and low z, and corner 3, at high x and high z. The two
// UVs belong to those same corners.
struct QuadBox {
    float x0, z0, x1, z1;
    eng::Vector2 uv0, uv3;
};

class PaintFieldMeshTest : public ::testing::Test {
protected:
    // The index holder is bound to the pools in the initialiser list, which works because pools is
    // declared before it. The pools are allocated before a test asks for arrays.
    PaintFieldMeshTest() : triangles(pools) {
        pools.Allocate();
        BattleViewPools::Allocate();
    }
    ~PaintFieldMeshTest() override {
        // The holders hand their arrays back while the pools still exist; the releases of the
        // pools have to come last.
        vertices.Release();
        uv.Release();
        triangles.Release();
        BattleViewPools::Release();
        pools.Release();
    }

    // Reuses the fixture's mesh and holders, so a second call replaces the results of the first.
    // The corner order is checked on all quads here, because the index pattern and QuadBox depend
    // on it.
    std::vector<QuadBox> Build(const Grid& grid) {
        PaintFieldMesh::SetupMesh(mesh, grid, vertices, uv, triangles);
        const auto& v = mesh.Vertices();
        const auto& t = mesh.UV();
        std::vector<QuadBox> quads;
        for (std::size_t k = 0; k + 3 < v.size(); k += 4) {
            // The four corners come as (low x, low z), (low x, high z), (high x, low z), (high x, high z).
            EXPECT_EQ(v[k].x, v[k + 1].x);
            EXPECT_EQ(v[k + 2].x, v[k + 3].x);
            EXPECT_EQ(v[k].z, v[k + 2].z);
            EXPECT_EQ(v[k + 1].z, v[k + 3].z);
            quads.push_back({v[k].x, v[k].z, v[k + 3].x, v[k + 3].z, t[k], t[k + 3]});
        }
        return quads;
    }
    const PaintFieldMesh::Scratch& Scratch() { return PaintFieldMesh::ScratchStorage(); }

    BattlePools pools;
    eng::Mesh mesh;
    PooledVector3Array vertices;
    PooledVector2Array uv;
    PooledIntArray triangles;
};

// Every rectangle covers, in every band it spans, only cells of the side it is drawn in.
void ExpectRectsCoverOnlyTheirSide(const Grid& grid, const std::vector<FillRectDef>& rects) {
    for (const FillRectDef& r : rects) {
        const FieldState side = grid[static_cast<std::size_t>(r.Left)][static_cast<std::size_t>(r.Top)];
        for (int y = r.Bottom; y <= r.Top; ++y) {
            for (int x = r.Left; x <= r.Right; ++x) {
                EXPECT_EQ(grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)], side)
                    << "rectangle " << r.Left << ".." << r.Right << " x " << r.Bottom << ".." << r.Top << " covers (" << x
                    << ", " << y << ")";
            }
        }
    }
}

TEST_F(PaintFieldMeshTest, ASingleCellGivesNineQuadsWithConvexCornersAndTheFillBetweenTheStrips) {
    for (FieldState side : {FieldState::Player, FieldState::Enemy}) {
        SCOPED_TRACE(static_cast<int>(side));
        // A lone cell has one line on each border and one rectangle: 3 + 3 + 1 + 1 + 1 = 9 quads.
        const auto quads = Build(GridOf({{5, 5}}, side));
        ASSERT_EQ(quads.size(), 9u);
        EXPECT_EQ(Scratch()._LinesLeftPool.size(), 1u);
        EXPECT_EQ(Scratch()._LinesRightPool.size(), 1u);
        EXPECT_EQ(Scratch()._LinesTopPool.size(), 1u);
        EXPECT_EQ(Scratch()._LinesBottomPool.size(), 1u);
        ASSERT_EQ(Scratch()._ResultRectPool.size(), 1u);
        EXPECT_EQ(Scratch()._ResultRectPool[0], (FillRectDef{5, 5, 5, 5, FillerYFlag::Center, FillerYFlag::Center}));

        const auto& v = mesh.Vertices();
        const auto& t = mesh.UV();
        // The two sides use tile rows 48 pixels apart in a 256-pixel texture, so Enemy has the
        // same geometry with its V lowered by 48/256.
        const float rowShift = side == FieldState::Enemy ? 48.0f / 256 : 0;
        // Column 5 begins at 5 - 16 = -11, and row 5 at (5 - 7) * 1.27272 = -2.54544. The corner
        // piece takes 21 of the 46 pixels drawn across a tile: 21/46 is 0.456522, giving
        // -10.543478 in x, and 21/46 of 1.27272 gives -1.9644156 in z. Its UVs run from pixel 1 to
        // pixel 22 to match.
        EXPECT_FLOAT_EQ(v[0].x, -11);
        EXPECT_FLOAT_EQ(v[0].z, -2.54544f);
        EXPECT_FLOAT_EQ(v[1].x, -11);
        EXPECT_FLOAT_EQ(v[1].z, -1.9644156f);
        EXPECT_FLOAT_EQ(v[2].x, -10.543478f);
        EXPECT_FLOAT_EQ(v[2].z, -2.54544f);
        EXPECT_FLOAT_EQ(v[3].x, -10.543478f);
        EXPECT_FLOAT_EQ(v[3].z, -1.9644156f);
        for (const auto& p : v) {
            EXPECT_EQ(p.y, 0);
        }
        EXPECT_FLOAT_EQ(t[0].x, 0.00390625f);
        EXPECT_FLOAT_EQ(t[0].y, 0.99609375f - rowShift);
        EXPECT_FLOAT_EQ(t[1].x, 0.00390625f);
        EXPECT_FLOAT_EQ(t[1].y, 0.9140625f - rowShift);
        EXPECT_FLOAT_EQ(t[2].x, 0.0859375f);
        EXPECT_FLOAT_EQ(t[2].y, 0.99609375f - rowShift);
        EXPECT_FLOAT_EQ(t[3].x, 0.0859375f);
        EXPECT_FLOAT_EQ(t[3].y, 0.9140625f - rowShift);
        // The middle strip spans the centre band, the end piece the top band.
        EXPECT_FLOAT_EQ(quads[1].z0, -1.9644156f);
        EXPECT_FLOAT_EQ(quads[1].z1, -1.8537444f);
        EXPECT_FLOAT_EQ(quads[2].z0, -1.8537444f);
        EXPECT_FLOAT_EQ(quads[2].z1, -1.27272f);
        // Top and bottom lines and the rectangle run between the side strips.
        for (std::size_t q : {6u, 7u, 8u}) {
            EXPECT_FLOAT_EQ(quads[q].x0, PaintFieldMesh::GetLeftMeshEX(5));
            EXPECT_FLOAT_EQ(quads[q].x1, PaintFieldMesh::GetRightMeshSX(5));
        }
        EXPECT_FLOAT_EQ(quads[8].z0, PaintFieldMesh::GetBottomMeshEY(5));
        EXPECT_FLOAT_EQ(quads[8].z1, PaintFieldMesh::GetTopMeshSY(5));
        // The fill samples the tile centre: one flat colour.
        EXPECT_EQ(quads[8].uv0, quads[8].uv3);
        EXPECT_FLOAT_EQ(quads[8].uv0.x, 24.0f / 256);
        EXPECT_FLOAT_EQ(quads[8].uv0.y, 1 - 24.0f / 256 - rowShift);
    }
}

TEST_F(PaintFieldMeshTest, IndicesRunTwoTrianglesPerQuad) {
    Build(GridOf({{5, 5}}));
    std::vector<int> expected;
    for (int k = 0; k < 9; ++k) {
        // Corners 1 and 2 are the shared diagonal. Quad 2, for example, starts at vertex 8 and
        // gives 8, 9, 10, 9, 11, 10.
        for (int i : {0, 1, 2, 1, 3, 2}) {
            expected.push_back(4 * k + i);
        }
    }
    EXPECT_EQ(mesh.Triangles(), expected);
    // Plain paint carries no vertex colours.
    EXPECT_TRUE(mesh.Colors().empty());
}

TEST_F(PaintFieldMeshTest, AHorizontalPairSharesItsLinesAndOneRectangle) {
    const auto quads = Build(GridOf({{5, 5}, {6, 5}}));
    // Still nine quads: the border between the two cells produces no lines, and the top line,
    // bottom line and rectangle stretch over both instead of being repeated.
    ASSERT_EQ(quads.size(), 9u);
    // Left line, right line, then the top line, the bottom line and the rectangle across both.
    EXPECT_FLOAT_EQ(quads[0].x0, PaintFieldMesh::GetLeftMeshSX(5));
    EXPECT_FLOAT_EQ(quads[3].x1, PaintFieldMesh::GetRightMeshEX(6));
    for (std::size_t q : {6u, 7u, 8u}) {
        EXPECT_FLOAT_EQ(quads[q].x0, PaintFieldMesh::GetLeftMeshEX(5));
        EXPECT_FLOAT_EQ(quads[q].x1, PaintFieldMesh::GetRightMeshSX(6));
    }
    EXPECT_FLOAT_EQ(quads[8].z0, PaintFieldMesh::GetBottomMeshEY(5));
    EXPECT_FLOAT_EQ(quads[8].z1, PaintFieldMesh::GetTopMeshSY(5));
}

TEST_F(PaintFieldMeshTest, AnLShapeGetsConcavePiecesAtItsInnerCorner) {
    const auto quads = Build(GridOf({{5, 5}, {6, 5}, {5, 6}}));
    // One left line and two right lines give 9 quads, and two top lines, one bottom line and two
    // rectangles give 5 more, 14 in all.
    ASSERT_EQ(quads.size(), 14u);
    const auto& s = Scratch();
    ASSERT_EQ(s._LinesLeftPool.size(), 1u);
    ASSERT_EQ(s._LinesRightPool.size(), 2u);
    ASSERT_EQ(s._LinesTopPool.size(), 2u);
    ASSERT_EQ(s._LinesBottomPool.size(), 1u);
    EXPECT_EQ(s._ResultRectPool.size(), 2u);
    // The inner corner is the top-right corner of (5, 5): a right line and a top line start there.
    const auto concaveStart = [](const auto& line) {
        return line.Start.X == 5 && line.Start.Y == 5 && line.Start.Bits == (CornerBits::Right | CornerBits::Top | CornerBits::Outer);
    };
    EXPECT_EQ(std::count_if(s._LinesRightPool.begin(), s._LinesRightPool.end(), concaveStart), 1);
    EXPECT_EQ(std::count_if(s._LinesTopPool.begin(), s._LinesTopPool.end(), concaveStart), 1);
    // Right lines follow the one left line (3 quads); the concave one's start piece lies in the
    // top band of (5, 5), on its right strip, cut from tile column 1.
    bool found = false;
    // The test does not assume which of the two right lines comes first, so it looks at the start
    // piece of both. Tile column 0 ends at 48/256, below 0.25, while the concave piece begins at
    // 74/256, about 0.29.
    for (std::size_t line = 0; line < 2; ++line) {
        const QuadBox& start = quads[3 + 3 * line];
        if (start.uv0.x > 0.25f) {
            found = true;
            EXPECT_FLOAT_EQ(start.x0, PaintFieldMesh::GetRightMeshSX(5));
            EXPECT_FLOAT_EQ(start.x1, PaintFieldMesh::GetRightMeshEX(5));
            EXPECT_FLOAT_EQ(start.z0, PaintFieldMesh::GetTopMeshSY(5));
            EXPECT_FLOAT_EQ(start.z1, PaintFieldMesh::GetTopMeshEY(5));
            EXPECT_FLOAT_EQ(start.uv0.x, 74.0f / 256);
            EXPECT_FLOAT_EQ(start.uv3.x, 95.0f / 256);
        }
    }
    EXPECT_TRUE(found);
    // The top line from the inner corner starts at the right edge of (5, 5).
    const QuadBox& fromCorner = concaveStart(s._LinesTopPool[0]) ? quads[9] : quads[10];
    EXPECT_FLOAT_EQ(fromCorner.x0, PaintFieldMesh::GetRightMeshEX(5));
    EXPECT_FLOAT_EQ(fromCorner.x1, PaintFieldMesh::GetRightMeshSX(6));
    ExpectRectsCoverOnlyTheirSide(GridOf({{5, 5}, {6, 5}, {5, 6}}), s._ResultRectPool);
}

TEST_F(PaintFieldMeshTest, TouchingSidesKeepTheirOwnStrips) {
    Grid grid = GridOf({{5, 5}});
    Set(grid, 6, 5, FieldState::Enemy);
    const auto quads = Build(grid);
    ASSERT_EQ(quads.size(), 18u);
    // Each cell has both side strips, in its own tile row, meeting at the shared edge x = -10.
    const float playerStripV = PaintFieldMesh::GetMeshV(0, 24);
    const float enemyStripV = PaintFieldMesh::GetMeshV(1, 24);
    int playerRightStrips = 0;
    int enemyLeftStrips = 0;
    for (const QuadBox& q : quads) {
        // Exact float comparison works here because both values come from the same functions as
        // the mesh.
        if (q.x1 == PaintFieldMesh::GetRightMeshEX(5) && q.uv0.y == playerStripV) ++playerRightStrips;
        if (q.x0 == PaintFieldMesh::GetLeftMeshSX(6) && q.uv0.y == enemyStripV) ++enemyLeftStrips;
        // No quad reaches over the boundary.
        EXPECT_TRUE(q.x1 <= -10 || q.x0 >= -10);
    }
    EXPECT_EQ(playerRightStrips, 1);
    EXPECT_EQ(enemyLeftStrips, 1);
}

TEST_F(PaintFieldMeshTest, AMirroredGridGivesTheReflectionWithLeftAndRightPiecesSwapped) {
    Grid grid = GridOf({{5, 5}, {6, 5}, {5, 6}, {9, 8}, {10, 8}, {10, 9}});
    Set(grid, 20, 3, FieldState::Enemy);
    Set(grid, 21, 3, FieldState::Enemy);
    Grid mirrored = EmptyGrid();
    for (int x = 0; x < 32; ++x) {
        mirrored[static_cast<std::size_t>(31 - x)] = grid[static_cast<std::size_t>(x)];
    }
    // Reflection negates x and also swaps the two ends, so that the first stays the lower. The
    // boxes are sorted because the mirrored grid emits its quads in another order.
    auto boxes = [](std::vector<QuadBox> quads, bool reflect) {
        std::vector<std::array<float, 4>> out;
        for (const QuadBox& q : quads) {
            out.push_back(reflect ? std::array<float, 4>{-q.x1, q.z0, -q.x0, q.z1} : std::array<float, 4>{q.x0, q.z0, q.x1, q.z1});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto plain = boxes(Build(grid), false);
    // Saved before the second build, which overwrites the scratch lists. A left border of the
    // plain grid is a right border of the mirrored one, so the counts must trade places.
    const auto left = Scratch()._LinesLeftPool.size();
    const auto right = Scratch()._LinesRightPool.size();
    const auto reflected = boxes(Build(mirrored), true);
    ASSERT_EQ(plain.size(), reflected.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(plain[i][c], reflected[i][c], 1e-5f) << i;
        }
    }
    EXPECT_EQ(Scratch()._LinesLeftPool.size(), right);
    EXPECT_EQ(Scratch()._LinesRightPool.size(), left);
}

TEST_F(PaintFieldMeshTest, AnEmptyGridGivesNoQuadsAndEmptyHolders) {
    // A filled grid comes first, so that the holders own arrays and the empty build can be seen to
    // give them up.
    Build(GridOf({{5, 5}}));
    ASSERT_TRUE(vertices.HasArray());
    const auto quads = Build(EmptyGrid());
    EXPECT_TRUE(quads.empty());
    EXPECT_FALSE(vertices.HasArray());
    EXPECT_FALSE(uv.HasArray());
    EXPECT_FALSE(triangles.HasArray());
    EXPECT_EQ(mesh.VertexCount(), 0u);
    EXPECT_TRUE(mesh.Triangles().empty());
}

TEST_F(PaintFieldMeshTest, TheListFormEmitsTheSameQuadsAsTheArrayForm) {
    const Grid grid = GridOf({{5, 5}, {6, 5}, {5, 6}, {7, 7}, {8, 7}, {8, 8}, {7, 9}});
    // This build fills the scratch lists that the list form is then given; another build in
    // between would make the two outputs describe different grids.
    Build(grid);
    const auto& s = Scratch();
    std::vector<eng::Vector3> listVertices;
    std::vector<eng::Vector2> listUV;
    // The bottom lines go in before the top lines, the reverse of the order their quads are
    // emitted in. Both lists have the same type, so a swap would compile.
    PaintFieldMesh::CreateMeshes(listVertices, listUV, s._ResultRectPool, s._LinesLeftPool, s._LinesRightPool,
                                 s._LinesBottomPool, s._LinesTopPool, grid);
    EXPECT_EQ(listVertices, mesh.Vertices());
    EXPECT_EQ(listUV, mesh.UV());
}

// Rectangles end where a band line has no fill edges at all, instead of reaching over the gap.
TEST_F(PaintFieldMeshTest, RectanglesEndAtABandLineWithoutFillEdges) {
    struct Case {
        const char* name;
        Grid grid;
        std::size_t quads;
    };
    Grid otherAbove = GridOf({{5, 5}, {6, 5}});
    Set(otherAbove, 5, 6, FieldState::Enemy);
    Set(otherAbove, 6, 6, FieldState::Enemy);
    // Each case consists of two separate runs of nine quads, hence 18, with one rectangle to a
    // run. A rectangle joining both would fail the count as well as the check that top and bottom
    // are the same band.
    const std::vector<Case> cases = {
        {"stacked runs with an empty row between", GridOf({{5, 5}, {6, 5}, {5, 7}, {6, 7}}), 18},
        {"a run of the other side directly above", otherAbove, 18},
        {"stacked single cells two rows apart", GridOf({{9, 2}, {9, 5}}), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quads = Build(c.grid);
        EXPECT_EQ(quads.size(), c.quads);
        EXPECT_EQ(Scratch()._ResultRectPool.size(), 2u);
        ExpectRectsCoverOnlyTheirSide(c.grid, Scratch()._ResultRectPool);
        for (const FillRectDef& r : Scratch()._ResultRectPool) {
            EXPECT_EQ(r.Top, r.Bottom);
        }
    }
    // The other side's run keeps its own colour: the lower rectangle is drawn in the local row.
    Build(otherAbove);
    const auto& rects = Scratch()._ResultRectPool;
    ASSERT_EQ(rects.size(), 2u);
    const float playerFill = PaintFieldMesh::GetMeshV(0, 24);
    const auto& uvs = mesh.UV();
    // Rectangles are emitted last, so the two of them own the final 8 UVs: of 72, the first starts
    // at 64 and the second at 68. They follow the order of the scratch list, which tells which one
    // is the lower run.
    const std::size_t firstRect = uvs.size() - 8;
    const std::size_t lower = rects[0].Bottom == 5 ? firstRect : firstRect + 4;
    EXPECT_FLOAT_EQ(uvs[lower].y, playerFill);
}

// Whatever the grid, no rectangle covers a cell that is not of its side.
TEST_F(PaintFieldMeshTest, SeededRandomGridsKeepEveryRectangleOnItsOwnSide) {
    // The fixed seed repeats the same grids in each run. The output of mt19937 is set by the C++
    // standard, and the plain remainder keeps library-specific distributions out of it.
    std::mt19937 random(44);
    for (int round = 0; round < 200; ++round) {
        Grid grid = EmptyGrid();
        // Density goes from 1 to 4 in turn. At 1 just r = 0 paints, so about a sixth of the cells
        // are filled, all Player; at 4, r from 0 to 3 fills about two thirds, split between the
        // sides.
        const int density = 1 + round % 4;
        // The outermost columns 0 and 31 and row 0 are left empty.
        for (int x = 1; x <= 30; ++x) {
            for (int y = 1; y <= 12; ++y) {
                const auto r = static_cast<int>(random() % 6);
                if (r < density) Set(grid, x, y, r % 2 == 0 ? FieldState::Player : FieldState::Enemy);
            }
        }
        Build(grid);
        ExpectRectsCoverOnlyTheirSide(grid, Scratch()._ResultRectPool);
        // Stops at the first failing round and names it, since the seed and the round number are
        // enough to rebuild that grid.
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

TEST_F(PaintFieldMeshTest, TheScratchStorageIsPreSized) {
    // Looks at capacity and not size: the lists may be empty, but they must have room reserved so
    // that ordinary builds need not grow them.
    PaintFieldMesh::SetupPool();
    const auto& s = Scratch();
    for (const auto* lines : {&s._LinesLeftPool, &s._LinesRightPool, &s._LinesTopPool, &s._LinesBottomPool}) {
        EXPECT_GE(lines->capacity(), 360u);
    }
    EXPECT_GE(s._FillerEdgePool.capacity(), 360u);
    EXPECT_GE(s._ResultRectPool.capacity(), 360u);
    EXPECT_GE(s._CurScanLinePool.capacity(), 64u);
    EXPECT_GE(s._PrevScanLinePool.capacity(), 64u);
}

}  // namespace
