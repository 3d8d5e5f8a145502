/*
 * Turns a grid of painted cells into a flat textured mesh in the XZ plane by tracing outlines,
 * cutting what lies inside them into rectangles and writing one quad per piece. SetupMesh drives a
 * build: Analyse fills the scratch lists and returns the quad count, the buffers are sized from
 * it, and CreateMeshes reads the same lists back through EmitQuads. The scratch storage is one
 * static object, so nothing may run another analysis between those two steps. Corner pieces come
 * from the vertical lines alone; horizontal strips and rectangles are cut short to leave room for
 * them.
 */
#include "battle_view/field/PaintFieldMesh.h"

#include "battle_core/field/PaintCells.h"
#include "platform/engine/render/Mesh.h"

#include <algorithm>
#include <cassert>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// These limits keep the lookups at x - 1, x + 1, y - 1 and y + 1 inside the arrays: column 30
// reads column 31 and row 12 reads row 13, the last valid indices.
constexpr std::int32_t FirstColumn = 1;
constexpr std::int32_t LastColumn = 30;
constexpr std::int32_t FirstRow = 1;
constexpr std::int32_t LastRow = 12;

// For a vertical line, walked upwards, LeftBottomInner and LeftTopOuter are starts, LeftTopInner
// and LeftBottomOuter ends. A convex end lies in a cell that has the edge itself, a concave one in
// the cell just beyond it, so the Inner bit is enough for EmitQuads to choose the strip.
constexpr CornerBits LeftBottomInner = CornerBits::Left | CornerBits::Bottom | CornerBits::Inner;     // 25
constexpr CornerBits LeftTopInner = CornerBits::Left | CornerBits::Top | CornerBits::Inner;           // 21
constexpr CornerBits LeftTopOuter = CornerBits::Left | CornerBits::Top | CornerBits::Outer;           // 22
constexpr CornerBits LeftBottomOuter = CornerBits::Left | CornerBits::Bottom | CornerBits::Outer;     // 26
constexpr CornerBits RightBottomInner = CornerBits::Right | CornerBits::Bottom | CornerBits::Inner;   // 41
constexpr CornerBits RightTopInner = CornerBits::Right | CornerBits::Top | CornerBits::Inner;         // 37
constexpr CornerBits RightTopOuter = CornerBits::Right | CornerBits::Top | CornerBits::Outer;         // 38
constexpr CornerBits RightBottomOuter = CornerBits::Right | CornerBits::Bottom | CornerBits::Outer;   // 42
// Pins the sums of the header's flags, for example 32 + 4 + 2 = 38 for RightTopOuter, so
// renumbering a flag stops the build here.
static_assert(static_cast<int>(LeftBottomInner) == 25 && static_cast<int>(LeftTopInner) == 21 &&
              static_cast<int>(LeftTopOuter) == 22 && static_cast<int>(LeftBottomOuter) == 26 &&
              static_cast<int>(RightBottomInner) == 41 && static_cast<int>(RightTopInner) == 37 &&
              static_cast<int>(RightTopOuter) == 38 && static_cast<int>(RightBottomOuter) == 42);

// Holds null until SetupPool fills it, so other code reaches the storage through ScratchStorage,
// which runs SetupPool first.
std::unique_ptr<PaintFieldMesh::Scratch>& TheScratch() {
    static std::unique_ptr<PaintFieldMesh::Scratch> scratch;
    return scratch;
}

// Both and Neither are not opposites. A cell with exactly one of the two edges satisfies neither
// test: the outline runs straight past it there, with no corner to open or close a line.
bool Both(EdgeBits d, EdgeBits a, EdgeBits b) { return HasAny(d, a) && HasAny(d, b); }
bool Neither(EdgeBits d, EdgeBits a, EdgeBits b) { return !HasAny(d, a) && !HasAny(d, b); }

// The band line (y2, f2) directly follows (y, f) upwards.
bool IsDirectlyAbove(std::int32_t y, FillerYFlag f, std::int32_t y2, FillerYFlag f2) {
    // Bands count upwards as 3 * y + flag, and the test is whether the second is one more than the
    // first: row 4 Top (14) is followed by row 5 Bottom (15).
    switch (f) {
    case FillerYFlag::Bottom:
        return y2 == y && f2 == FillerYFlag::Center;
    case FillerYFlag::Center:
        return y2 == y && f2 == FillerYFlag::Top;
    case FillerYFlag::Top:
        return y2 == y + 1 && f2 == FillerYFlag::Bottom;
    }
    return false;
}

// Any state but Enemy yields the player's row, so callers must pass a painted cell. Line starts
// and rectangle corners always are, because the passes skip Empty cells.
std::int32_t TileRow(const PaintFieldMesh::FieldGrid& field, std::int32_t x, std::int32_t y) {
    return field[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] == FieldState::Enemy ? PaintFieldMesh::TIndex_Enemy
                                                                                                 : PaintFieldMesh::TIndex_Player;
}

// One quad: (low x, low z), (low x, high z), (high x, low z), (high x, high z), and the texture
// coordinates (u0, v0), (u0, v1), (u1, v0), (u1, v1) in the same order.
struct Quad {
    float x0, z0, x1, z1;
    // v0 belongs to z0 and v1 to z1. GetMeshV falls as the texel row grows, so v0 is the larger
    // one on border pieces: texel rows 1 and 22 of tile row 0 give 255/256 and 234/256.
    float u0, v0, u1, v1;
};

// Emits every quad of the scratch lists in order through put(quad).
template <class Put>
void EmitQuads(const std::vector<FillRectDef>& rects, const std::vector<LineDef>& linesLeft,
               const std::vector<LineDef>& linesRight, const std::vector<LineDef>& linesBottom,
               const std::vector<LineDef>& linesTop, const PaintFieldMesh::FieldGrid& field, Put&& put) {
    using P = PaintFieldMesh;
    // Makes three quads of a left or right line: start corner, stretched strip, end corner. The
    // caller supplies the x range and the texel columns, so both sides share the code.
    auto vertical = [&](const LineDef& line, float x0, float x1, std::int32_t convexSU, std::int32_t convexEU,
                        std::int32_t concaveSU, std::int32_t concaveEU) {
        const std::int32_t r = TileRow(field, line.Start.X, line.Start.Y);
        const std::int32_t ys = line.Start.Y;
        const std::int32_t ye = line.End.Y;
        Quad start{};
        if (HasAny(line.Start.Bits, CornerBits::Inner)) {
            // A convex start fills the bottom strip of its own cell, where the area's bottom edge
            // turns upwards.
            start = {x0, P::GetBottomMeshSY(ys), x1, P::GetBottomMeshEY(ys), P::GetMeshU(0, convexSU),
                     P::GetMeshV(r, P::_UVSubTileBottomSV), P::GetMeshU(0, convexEU), P::GetMeshV(r, P::_UVSubTileBottomEV)};
        } else {
            // A concave start lies in the top strip of the cell below the first edge cell, hence
            // the Top functions for a line's lower end and tile column 1 for the texture.
            start = {x0, P::GetTopMeshSY(ys), x1, P::GetTopMeshEY(ys), P::GetMeshU(1, concaveSU),
                     P::GetMeshV(r, P::_UVSubTileTopSV), P::GetMeshU(1, concaveEU), P::GetMeshV(r, P::_UVSubTileTopEV)};
        }
        Quad end{};
        if (HasAny(line.End.Bits, CornerBits::Inner)) {
            end = {x0, P::GetTopMeshSY(ye), x1, P::GetTopMeshEY(ye), P::GetMeshU(0, convexSU),
                   P::GetMeshV(r, P::_UVSubTileTopSV), P::GetMeshU(0, convexEU), P::GetMeshV(r, P::_UVSubTileTopEV)};
        } else {
            // Mirrors the concave start: the line ends in the bottom strip of the cell above its
            // last edge cell.
            end = {x0, P::GetBottomMeshSY(ye), x1, P::GetBottomMeshEY(ye), P::GetMeshU(1, concaveSU),
                   P::GetMeshV(r, P::_UVSubTileBottomSV), P::GetMeshU(1, concaveEU), P::GetMeshV(r, P::_UVSubTileBottomEV)};
        }
        const float stripV = P::GetMeshV(r, P::_UVSubTileCenterV);
        // Spans exactly the gap between the two corners, whatever their kinds. Both v values are
        // equal, so the strip repeats one texel row over any length without distorting the border.
        // In a single-cell line the gap is still positive, since two strips take 2 * 0.4565 of the
        // cell's height.
        const Quad middle{x0, start.z1, x1, end.z0, P::GetMeshU(0, convexSU), stripV, P::GetMeshU(0, convexEU), stripV};
        put(start);
        put(middle);
        put(end);
    };
    for (const LineDef& line : linesLeft) {
        vertical(line, P::GetLeftMeshSX(line.Start.X), P::GetLeftMeshEX(line.Start.X), P::_UVSubTileLeftSU,
                 P::_UVSubTileLeftEU, P::_UVSubTileLeftSU, P::_UVSubTileLeftEU);
    }
    for (const LineDef& line : linesRight) {
        vertical(line, P::GetRightMeshSX(line.Start.X), P::GetRightMeshEX(line.Start.X), P::_UVSubTileRightSU,
                 P::_UVSubTileRightEU, P::_UVSubTileRightSU, P::_UVSubTileRightEU);
    }
    // Emits only the strip, since the vertical lines have already drawn the corners at both ends.
    auto horizontal = [&](const LineDef& line, float z0, float z1, std::int32_t sv, std::int32_t ev) {
        const std::int32_t r = TileRow(field, line.Start.X, line.Start.Y);
        // Next to a convex corner the strip begins after the corner piece; next to a concave one
        // it begins at the cell's outer border, because the corner lies wholly inside that cell.
        // Concave ends at columns 3 and 6 give x from -12 to -10, which is columns 4 and 5.
        const float x0 = HasAny(line.Start.Bits, CornerBits::Inner) ? P::GetLeftMeshEX(line.Start.X) : P::GetRightMeshEX(line.Start.X);
        const float x1 = HasAny(line.End.Bits, CornerBits::Inner) ? P::GetRightMeshSX(line.End.X) : P::GetLeftMeshSX(line.End.X);
        const float u = P::GetMeshU(0, P::_UVSubTileCenterU);
        put(Quad{x0, z0, x1, z1, u, P::GetMeshV(r, sv), u, P::GetMeshV(r, ev)});
    };
    for (const LineDef& line : linesTop) {
        horizontal(line, P::GetTopMeshSY(line.Start.Y), P::GetTopMeshEY(line.Start.Y), P::_UVSubTileTopSV, P::_UVSubTileTopEV);
    }
    for (const LineDef& line : linesBottom) {
        horizontal(line, P::GetBottomMeshSY(line.Start.Y), P::GetBottomMeshEY(line.Start.Y), P::_UVSubTileBottomSV,
                   P::_UVSubTileBottomEV);
    }
    for (const FillRectDef& rect : rects) {
        // One cell can speak for the whole rectangle: a change of state puts an edge between
        // cells, which interrupts the fill there.
        const std::int32_t r = TileRow(field, rect.Left, rect.Top);
        float z0 = 0;
        // Picks the lower border of the rectangle's first band, and the next switch the upper
        // border of its last. A rectangle that is only the Center band of one row runs from
        // GetBottomMeshEY to GetTopMeshSY.
        switch (rect.BottomFlag) {
        case FillerYFlag::Bottom: z0 = P::GetBottomMeshSY(rect.Bottom); break;
        case FillerYFlag::Center: z0 = P::GetBottomMeshEY(rect.Bottom); break;
        case FillerYFlag::Top: z0 = P::GetTopMeshSY(rect.Bottom); break;
        }
        float z1 = 0;
        switch (rect.TopFlag) {
        case FillerYFlag::Bottom: z1 = P::GetBottomMeshEY(rect.Top); break;
        case FillerYFlag::Center: z1 = P::GetTopMeshSY(rect.Top); break;
        case FillerYFlag::Top: z1 = P::GetTopMeshEY(rect.Top); break;
        }
        // All four corners share one texture point, so the fill is a flat colour at any size.
        const float u = P::GetMeshU(0, P::_UVSubTileCenterU);
        const float v = P::GetMeshV(r, P::_UVSubTileCenterV);
        put(Quad{P::GetLeftMeshEX(rect.Left), z0, P::GetRightMeshSX(rect.Right), z1, u, v, u, v});
    }
}

}  // namespace

void PaintFieldMesh::SetupPool() {
    auto& scratch = TheScratch();
    if (scratch) {
        return;
    }
    scratch = std::make_unique<Scratch>();
    // The capacities only avoid early growth; the lists are vectors and may exceed them.
    for (auto* lines : {&scratch->_LinesLeftPool, &scratch->_LinesRightPool, &scratch->_LinesTopPool, &scratch->_LinesBottomPool}) {
        lines->reserve(ScratchCapacity);
    }
    scratch->_FillerEdgePool.reserve(ScratchCapacity);
    scratch->_ResultRectPool.reserve(ScratchCapacity);
    scratch->_CurScanLinePool.reserve(ScanLineCapacity);
    scratch->_PrevScanLinePool.reserve(ScanLineCapacity);
}

// The reference stays valid for later builds, since SetupPool never replaces storage that exists.
PaintFieldMesh::Scratch& PaintFieldMesh::ScratchStorage() {
    SetupPool();
    return *TheScratch();
}

// Mirroring swaps the two sides: team 1 becomes Player and team 0 Enemy. The -1 that SetPaintField
// passes for a missing cell falls through to Empty.
FieldState PaintFieldMesh::FieldStateFromTeamId(std::int32_t teamId, bool isMirror) {
    if (teamId == 1) {
        return isMirror ? FieldState::Player : FieldState::Enemy;
    }
    if (teamId == 0) {
        return isMirror ? FieldState::Enemy : FieldState::Player;
    }
    return FieldState::Empty;
}

void PaintFieldMesh::SetPaintField(const BattleCore::PaintCells& cells, FieldGrid& field, const CountGrid* animating,
                                   bool isMirror) {
    for (std::int32_t i = 0; i < GridWidth; ++i) {
        // The simulation is read at column i, while field and animating are both indexed by the
        // view column b. Mirrored, simulation column 1 lands in view column 30.
        const auto b = static_cast<std::size_t>(isMirror ? GridWidth - 1 - i : i);
        for (std::int32_t j = 0; j < GridHeight; ++j) {
            const auto y = static_cast<std::size_t>(j);
            if (animating != nullptr && (*animating)[b][y] != 0) {
                field[b][y] = FieldState::Empty;
                continue;
            }
            const BattleCore::PaintCell* cell = cells.Find(i, j);
            field[b][y] = FieldStateFromTeamId(cell != nullptr ? cell->OwnerTeamId() : -1, isMirror);
        }
    }
}

// Border entries are not written. In the scratch grid they keep their initial zero,
// EdgeBits::Empty, so a border neighbour never reports the edge that marks a concave corner.
void PaintFieldMesh::CreateEdgeBuffer(EdgeGrid& edgeBuffer, const FieldGrid& field) {
    for (std::size_t x = FirstColumn; x <= LastColumn; ++x) {
        for (std::size_t y = FirstRow; y <= LastRow; ++y) {
            const FieldState s = field[x][y];
            // Empty cells must be reset too, because the grid still holds the previous build's
            // bits.
            if (s == FieldState::Empty) {
                edgeBuffer[x][y] = EdgeBits::Empty;
                continue;
            }
            auto bits = static_cast<std::int32_t>(EdgeBits::Empty);
            if (field[x - 1][y] != s) bits |= static_cast<std::int32_t>(EdgeBits::Left);
            if (field[x + 1][y] != s) bits |= static_cast<std::int32_t>(EdgeBits::Right);
            if (field[x][y + 1] != s) bits |= static_cast<std::int32_t>(EdgeBits::Top);
            if (field[x][y - 1] != s) bits |= static_cast<std::int32_t>(EdgeBits::Bottom);
            edgeBuffer[x][y] = static_cast<EdgeBits>(bits);
        }
    }
}

// Walks each column upwards, keeping one open left line and one open right line, and emits a line
// when its upper end is found. The fill edges come from the same walk: wherever a vertical border
// piece or strip runs beside fill, the band gets an entry. It needs border cells that differ from
// the painted cells beside them; otherwise a line at the rim would lack a start or an end.
void PaintFieldMesh::CreateVerticalLineBufferAndFillEdgeBuffer(std::vector<LineDef>& linesLeft, std::vector<LineDef>& linesRight,
                                                               std::vector<FillEdgeDef>& fill, const EdgeGrid& edge,
                                                               const FieldGrid& field) {
    using X = FillerXFlag;
    using Y = FillerYFlag;
    // Starts of the open left and right lines. They are overwritten rather than cleared, so each
    // is meaningful only between a start and its matching end.
    CornerDef ls{};
    CornerDef rs{};
    for (std::int32_t b = FirstColumn; b <= LastColumn; ++b) {
        const auto bx = static_cast<std::size_t>(b);
        for (std::int32_t i = FirstRow; i <= LastRow; ++i) {
            const auto iy = static_cast<std::size_t>(i);
            if (field[bx][iy] == FieldState::Empty) {
                continue;
            }
            const EdgeBits d = edge[bx][iy];
            const EdgeBits el = edge[bx - 1][iy];
            const EdgeBits er = edge[bx + 1][iy];
            // Left, bottom end.
            if (Both(d, EdgeBits::Left, EdgeBits::Bottom)) {
                // Bottom ends are handled before top ends because one cell can hold both. A lone
                // cell opens its line here and closes it below; a cell with two concave corners
                // must first close the line from beneath and then open the next.
                ls = {b, i, LeftBottomInner};
            } else if (Neither(d, EdgeBits::Left, EdgeBits::Bottom) && HasAny(el, EdgeBits::Bottom)) {
                // The left neighbour belongs to the same area, as this cell has no left edge, and
                // its bottom edge shows that the cell diagonally below is different. The line
                // rising from below therefore ends in this cell's bottom strip.
                linesLeft.emplace_back(ls, b, i, LeftBottomOuter);
                fill.push_back({b, i, X::Left, Y::Bottom});
                // Adds the bands of the start cell, which could not be known when the line was
                // opened. A concave start occupies only the Top band; a convex one has fill beside
                // its Center band too, while its Bottom band is taken by the horizontal strip.
                fill.push_back({b, ls.Y, X::Left, Y::Top});
                if (HasAny(ls.Bits, CornerBits::Inner)) fill.push_back({b, ls.Y, X::Left, Y::Center});
            }
            // Right, bottom end.
            if (Both(d, EdgeBits::Right, EdgeBits::Bottom)) {
                rs = {b, i, RightBottomInner};
            } else if (Neither(d, EdgeBits::Right, EdgeBits::Bottom) && HasAny(er, EdgeBits::Bottom)) {
                linesRight.emplace_back(rs, b, i, RightBottomOuter);
                fill.push_back({b, i, X::Right, Y::Bottom});
                fill.push_back({b, rs.Y, X::Right, Y::Top});
                if (HasAny(rs.Bits, CornerBits::Inner)) fill.push_back({b, rs.Y, X::Right, Y::Center});
            }
            // Left, top end.
            if (Neither(d, EdgeBits::Left, EdgeBits::Top)) {
                // Opens a line in this cell's top strip. With cells (5,4), (6,4) and (6,5)
                // painted, (6,4) has no left or top edge but (5,4) has a top edge, so the left
                // line runs from (6,4) LeftTopOuter to (6,5) LeftTopInner.
                if (HasAny(el, EdgeBits::Top)) ls = {b, i, LeftTopOuter};
            } else if (Both(d, EdgeBits::Left, EdgeBits::Top)) {
                linesLeft.emplace_back(ls, b, i, LeftTopInner);
                fill.push_back({b, i, X::Left, Y::Center});
                // In a one-cell line start and end are the same cell, and its Center band was just
                // added. Adding the start's bands again would duplicate that edge and break the
                // pairing in the merge.
                if (i != ls.Y) {
                    fill.push_back({b, i, X::Left, Y::Bottom});
                    fill.push_back({b, ls.Y, X::Left, Y::Top});
                    if (HasAny(ls.Bits, CornerBits::Inner)) fill.push_back({b, ls.Y, X::Left, Y::Center});
                }
            }
            // Right, top end.
            if (Neither(d, EdgeBits::Right, EdgeBits::Top)) {
                if (HasAny(er, EdgeBits::Top)) rs = {b, i, RightTopOuter};
            } else if (Both(d, EdgeBits::Right, EdgeBits::Top)) {
                linesRight.emplace_back(rs, b, i, RightTopInner);
                fill.push_back({b, i, X::Right, Y::Center});
                if (i != rs.Y) {
                    fill.push_back({b, i, X::Right, Y::Bottom});
                    fill.push_back({b, rs.Y, X::Right, Y::Top});
                    if (HasAny(rs.Bits, CornerBits::Inner)) fill.push_back({b, rs.Y, X::Right, Y::Center});
                }
            }
            // The three bands of a cell between the ends of its lines.
            if (Neither(d, EdgeBits::Top, EdgeBits::Bottom)) {
                // Cells with a top or bottom edge are excluded because their bands are added where
                // the line closes.
                if (HasAny(d, EdgeBits::Left)) {
                    fill.push_back({b, i, X::Left, Y::Top});
                    fill.push_back({b, i, X::Left, Y::Center});
                    fill.push_back({b, i, X::Left, Y::Bottom});
                }
                if (HasAny(d, EdgeBits::Right)) {
                    fill.push_back({b, i, X::Right, Y::Top});
                    fill.push_back({b, i, X::Right, Y::Center});
                    fill.push_back({b, i, X::Right, Y::Bottom});
                }
            }
        }
    }
}

// Walks each row from left to right with the same corner tests, so here left corners decide first
// and right corners second. No fill edges are added, as the vertical pass has supplied them.
void PaintFieldMesh::CreateHorizontalLineBuffer(std::vector<LineDef>& linesBottom, std::vector<LineDef>& linesTop,
                                                const EdgeGrid& edge, const FieldGrid& field) {
    CornerDef bs{};
    CornerDef ts{};
    for (std::int32_t i = FirstRow; i <= LastRow; ++i) {
        const auto iy = static_cast<std::size_t>(i);
        for (std::int32_t j = FirstColumn; j <= LastColumn; ++j) {
            const auto jx = static_cast<std::size_t>(j);
            if (field[jx][iy] == FieldState::Empty) {
                continue;
            }
            const EdgeBits d = edge[jx][iy];
            const EdgeBits el = edge[jx - 1][iy];
            const EdgeBits er = edge[jx + 1][iy];
            if (Both(d, EdgeBits::Left, EdgeBits::Bottom)) {
                // Opens the bottom line at a convex left corner. A cell painted alone closes it
                // again further down in the same iteration, which is why the right-hand tests come
                // last.
                bs = {j, i, LeftBottomInner};
            } else if (Neither(d, EdgeBits::Left, EdgeBits::Bottom) && HasAny(el, EdgeBits::Bottom)) {
                linesBottom.emplace_back(bs, j, i, LeftBottomOuter);
            }
            if (Both(d, EdgeBits::Left, EdgeBits::Top)) {
                ts = {j, i, LeftTopInner};
            } else if (Neither(d, EdgeBits::Left, EdgeBits::Top) && HasAny(el, EdgeBits::Top)) {
                linesTop.emplace_back(ts, j, i, LeftTopOuter);
            }
            if (Neither(d, EdgeBits::Right, EdgeBits::Bottom)) {
                // The right neighbour has the bottom edge, so the strip starts in the next column;
                // this cell is recorded only as the place of the concave corner.
                if (HasAny(er, EdgeBits::Bottom)) bs = {j, i, RightBottomOuter};
            } else if (Both(d, EdgeBits::Right, EdgeBits::Bottom)) {
                linesBottom.emplace_back(bs, j, i, RightBottomInner);
            }
            if (Neither(d, EdgeBits::Right, EdgeBits::Top)) {
                if (HasAny(er, EdgeBits::Top)) ts = {j, i, RightTopOuter};
            } else if (Both(d, EdgeBits::Right, EdgeBits::Top)) {
                linesTop.emplace_back(ts, j, i, RightTopInner);
            }
        }
    }
}

void PaintFieldMesh::SortFillEdges(std::vector<FillEdgeDef>& fill) {
    // Putting XFlag last places Left before Right in the same column, so a run one cell wide still
    // reads as a pair. Edges 3 Left, 3 Right, 5 Left, 8 Right give the runs 3..3 and 5..8. The key
    // covers every field, so an unstable sort cannot change the result.
    std::sort(fill.begin(), fill.end(), [](const FillEdgeDef& a, const FillEdgeDef& b) {
        if (a.Y != b.Y) return a.Y < b.Y;
        if (a.YFlag != b.YFlag) return a.YFlag < b.YFlag;
        if (a.X != b.X) return a.X < b.X;
        return a.XFlag < b.XFlag;
    });
}

// Sweeps the bands upwards. prev holds the rectangles open from the band below, read is the first
// not yet handled, and cur collects those of the present band. For the cells (5,4), (6,4) and
// (6,5), row 4 Center gives 5..6, which closes when row 4 Top gives 6..6; that run then grows
// through row 5 Bottom to row 5 Center, leaving two rectangles.
void PaintFieldMesh::CreateMergedRectBuffer(std::vector<FillRectDef>& rects, const std::vector<FillEdgeDef>& fill) {
    Scratch& scratch = ScratchStorage();
    std::vector<FillRectDef>& prev = scratch._PrevScanLinePool;
    std::vector<FillRectDef>& cur = scratch._CurScanLinePool;
    prev.clear();
    cur.clear();
    std::size_t read = 0;
    bool started = false;
    std::int32_t lineY = 0;
    FillerYFlag lineFlag = FillerYFlag::Bottom;
    // Takes the edges two at a time as the left and right end of a run, which relies on the sort
    // and on every band having as many Left as Right edges.
    for (std::size_t k = 0; k + 1 < fill.size(); k += 2) {
        const FillEdgeDef& first = fill[k];
        const FillEdgeDef& second = fill[k + 1];
        if (!started || first.Y != lineY || first.YFlag != lineFlag) {
            // A new band begins: whatever the finished band did not continue is complete and goes
            // to the result.
            rects.insert(rects.end(), prev.begin() + static_cast<std::ptrdiff_t>(read), prev.end());
            prev.clear();
            // Open rectangles continue only into the band directly above: a band line without
            // fill edges in between is covered by strips, other cells or nothing.
            if (started && IsDirectlyAbove(lineY, lineFlag, first.Y, first.YFlag)) {
                // The finished band's rectangles become the candidates to extend. After the swap
                // cur is the emptied prev, so both lists keep their capacity.
                prev.swap(cur);
            } else {
                rects.insert(rects.end(), cur.begin(), cur.end());
            }
            cur.clear();
            read = 0;
            started = true;
            lineY = first.Y;
            lineFlag = first.YFlag;
        }
        const std::int32_t left = first.X;
        const std::int32_t right = second.X;
        // Both lists ascend by Left, so an open rectangle left of this run can match no later run
        // either.
        while (read < prev.size() && prev[read].Left < left) {
            rects.push_back(prev[read++]);
        }
        // Both ends must agree for a rectangle to grow. One with the same Left but another Right
        // stays unread and is closed by a later run or at the next band.
        if (read < prev.size() && prev[read].Left == left && prev[read].Right == right) {
            // The reference points into prev and only cur grows here, so it stays valid for the
            // push.
            const FillRectDef& open = prev[read++];
            cur.push_back({left, right, first.Y, open.Bottom, first.YFlag, open.BottomFlag});
        } else {
            cur.push_back({left, right, first.Y, first.Y, first.YFlag, first.YFlag});
        }
    }
    // No further band arrives to close the last ones, so both lists are flushed here.
    rects.insert(rects.end(), prev.begin() + static_cast<std::ptrdiff_t>(read), prev.end());
    rects.insert(rects.end(), cur.begin(), cur.end());
    prev.clear();
    cur.clear();
}

// Must match what EmitQuads puts out, since the buffers are sized from it: three quads per
// vertical line, one for each other piece. A single painted cell gives 3 * 2 + 1 + 1 + 1 = 9.
std::int32_t PaintFieldMesh::QuadCount(const Scratch& s) {
    return static_cast<std::int32_t>(3 * (s._LinesLeftPool.size() + s._LinesRightPool.size()) + s._LinesTopPool.size() +
                                     s._LinesBottomPool.size() + s._ResultRectPool.size());
}

std::int32_t PaintFieldMesh::Analyse(const FieldGrid& field) {
    Scratch& s = ScratchStorage();
    CreateEdgeBuffer(s._EdgeBitsPool, field);
    // The passes only append, so leftovers of an earlier build would be drawn again unless
    // cleared.
    s._LinesLeftPool.clear();
    s._LinesRightPool.clear();
    s._LinesTopPool.clear();
    s._LinesBottomPool.clear();
    s._FillerEdgePool.clear();
    CreateVerticalLineBufferAndFillEdgeBuffer(s._LinesLeftPool, s._LinesRightPool, s._FillerEdgePool, s._EdgeBitsPool, field);
    CreateHorizontalLineBuffer(s._LinesBottomPool, s._LinesTopPool, s._EdgeBitsPool, field);
    SortFillEdges(s._FillerEdgePool);
    s._ResultRectPool.clear();
    CreateMergedRectBuffer(s._ResultRectPool, s._FillerEdgePool);
    return QuadCount(s);
}

void PaintFieldMesh::CreateMeshes(std::span<eng::Vector3> vertices, std::span<eng::Vector2> uv,
                                  const std::vector<FillRectDef>& resultRect, const std::vector<LineDef>& linesLeft,
                                  const std::vector<LineDef>& linesRight, const std::vector<LineDef>& linesBottom,
                                  const std::vector<LineDef>& linesTop, const FieldGrid& field) {
    std::size_t k = 0;
    EmitQuads(resultRect, linesLeft, linesRight, linesBottom, linesTop, field, [&](const Quad& q) {
        // Checked only in builds with assertions on; elsewhere the caller's sizes must already
        // come from the quad count of these same lists.
        assert(k + 4 <= vertices.size() && k + 4 <= uv.size());
        vertices[k] = {q.x0, 0, q.z0};
        vertices[k + 1] = {q.x0, 0, q.z1};
        vertices[k + 2] = {q.x1, 0, q.z0};
        vertices[k + 3] = {q.x1, 0, q.z1};
        uv[k] = {q.u0, q.v0};
        uv[k + 1] = {q.u0, q.v1};
        uv[k + 2] = {q.u1, q.v0};
        uv[k + 3] = {q.u1, q.v1};
        k += 4;
    });
}

// Does not clear the vectors, so WriteQuadIndices fits the result only if they were empty before.
void PaintFieldMesh::CreateMeshes(std::vector<eng::Vector3>& vertices, std::vector<eng::Vector2>& uv,
                                  const std::vector<FillRectDef>& resultRect, const std::vector<LineDef>& linesLeft,
                                  const std::vector<LineDef>& linesRight, const std::vector<LineDef>& linesBottom,
                                  const std::vector<LineDef>& linesTop, const FieldGrid& field) {
    EmitQuads(resultRect, linesLeft, linesRight, linesBottom, linesTop, field, [&](const Quad& q) {
        vertices.emplace_back(q.x0, 0.0f, q.z0);
        vertices.emplace_back(q.x0, 0.0f, q.z1);
        vertices.emplace_back(q.x1, 0.0f, q.z0);
        vertices.emplace_back(q.x1, 0.0f, q.z1);
        uv.emplace_back(q.u0, q.v0);
        uv.emplace_back(q.u0, q.v1);
        uv.emplace_back(q.u1, q.v0);
        uv.emplace_back(q.u1, q.v1);
    });
}

// The two triangles share the diagonal from vertex 1 to vertex 2 and turn the same way, clockwise
// with x to the right and z up. The second quad gets 4, 5, 6, 5, 7, 6. A remainder of fewer than
// six entries is left unwritten.
void PaintFieldMesh::WriteQuadIndices(std::span<std::int32_t> indices) {
    for (std::size_t i = 0, v = 0; i + 6 <= indices.size(); i += 6, v += 4) {
        const auto base = static_cast<std::int32_t>(v);
        indices[i] = base;
        indices[i + 1] = base + 1;
        indices[i + 2] = base + 2;
        indices[i + 3] = base + 1;
        indices[i + 4] = base + 3;
        indices[i + 5] = base + 2;
    }
}

void PaintFieldMesh::SetupMesh(eng::Mesh& mesh, const FieldGrid& field, PooledVector3Array& meshVertices,
                               PooledVector2Array& meshUV, BattleCore::PooledIntArray& meshTriangles) {
    const std::int32_t n = Analyse(field);
    // The same storage Analyse has just filled; field must also be unchanged, as EmitQuads looks
    // up each piece's tile row in it.
    const Scratch& s = ScratchStorage();
    meshVertices.SetSize(4 * n);
    meshUV.SetSize(4 * n);
    meshTriangles.SetSize(6 * n);
    CreateMeshes(meshVertices.Array(), meshUV.Array(), s._ResultRectPool, s._LinesLeftPool, s._LinesRightPool,
                 s._LinesBottomPool, s._LinesTopPool, field);
    WriteQuadIndices(meshTriangles.Array());
    // The old contents go before the new arrays are set, and the triangles come last because their
    // indices refer to the new vertices.
    mesh.Clear();
    mesh.SetVertices(std::span<const eng::Vector3>(meshVertices.Array()));
    mesh.SetUVs(std::span<const eng::Vector2>(meshUV.Array()));
    mesh.SetTriangles(std::span<const int>(meshTriangles.Array()));
}

std::shared_ptr<eng::Mesh> PaintFieldMesh::CreateInitialMesh(const BattleCore::PaintCells& cells, bool isMirror,
                                                            BattleCore::BattlePools& pools) {
    // Value-initialised entries are 0, which is Player and not Empty; SetPaintField writes every
    // entry, so none of them survives.
    FieldGrid field{};
    SetPaintField(cells, field, nullptr, isMirror);
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = "PaintField";
    PooledVector3Array vertices;
    PooledVector2Array uv;
    BattleCore::PooledIntArray triangles(pools);
    SetupMesh(*mesh, field, vertices, uv, triangles);
    // The mesh holds copies: the buffers go back to their pools.
    vertices.Release();
    uv.Release();
    triangles.Release();
    return mesh;
}

}  // namespace Modules::BattleView
