#pragma once
// The paint mesh builder: turns a 32 x 14 grid of cell states into one mesh that draws every
// connected painted area with a soft border. Each area's outline becomes vertical lines (a corner
// piece at each end and a stretched strip between), horizontal lines (one strip each) and interior
// rectangles of flat fill, one textured quad per piece, all cut from one 256 x 256 atlas of 48 x 48
// tiles (tile row 0 the local side, 1 the other side, 2 the area-claim highlight; tile column 0
// the convex corners and strips, column 1 the concave corners).
//
// A build runs, in order: the edge grid (which neighbours differ), the vertical pass (left and right
// lines, and the fill edges where each band of fill starts and ends), the horizontal pass (top and
// bottom lines), a sort of the fill edges by row, band and column, the rectangle merge (runs of fill
// of the same columns in consecutive bands become one rectangle), then quad emission in the order
// left lines, right lines, top lines, bottom lines, rectangles. A rectangle only ever spans bands
// that carry fill edges: it ends as soon as the next band line is not the one directly above.
//
// Only cells 1..30 x 1..12 are drawn; the border cells are neighbours only. The scratch storage is
// shared by every build and pre-sized, so a build allocates nothing once its buffers have been
// seen at the same size. Builds are not re-entrant (main thread only).

#include "battle_core/backend/BattlePools.h"
#include "battle_view/scene/BattleViewPools.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Platform::Engine {
class Mesh;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class PaintCells;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

enum class FieldState : std::int32_t { Empty = -1, Player = 0, Enemy = 1 };

// Flags: the neighbour on that side has a different state.
enum class EdgeBits : std::int32_t { Empty = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };

// Flags naming a corner of a cell and its kind: Inner convex, Outer concave.
enum class CornerBits : std::int32_t { Empty = 0, Inner = 1, Outer = 2, Top = 4, Bottom = 8, Left = 16, Right = 32 };

enum class FillerXFlag : std::int32_t { Left = 0, Right = 1 };
// The three bands of a cell row: bottom strip, centre, top strip.
enum class FillerYFlag : std::int32_t { Bottom = 0, Center = 1, Top = 2 };

constexpr EdgeBits operator|(EdgeBits a, EdgeBits b) {
    return static_cast<EdgeBits>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasAny(EdgeBits bits, EdgeBits mask) {
    return (static_cast<std::int32_t>(bits) & static_cast<std::int32_t>(mask)) != 0;
}
constexpr CornerBits operator|(CornerBits a, CornerBits b) {
    return static_cast<CornerBits>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasAny(CornerBits bits, CornerBits mask) {
    return (static_cast<std::int32_t>(bits) & static_cast<std::int32_t>(mask)) != 0;
}

struct CornerDef {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    CornerBits Bits = CornerBits::Empty;
    friend constexpr bool operator==(const CornerDef&, const CornerDef&) = default;
};

// An outline run from one corner to another.
struct LineDef {
    CornerDef Start;
    CornerDef End;
    constexpr LineDef() = default;
    constexpr LineDef(CornerDef start, std::int32_t endX, std::int32_t endY, CornerBits endBits)
        : Start(start), End{endX, endY, endBits} {}
    friend constexpr bool operator==(const LineDef&, const LineDef&) = default;
};

// In band YFlag of row Y the fill starts (Left) or ends (Right) in column X.
struct FillEdgeDef {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    FillerXFlag XFlag = FillerXFlag::Left;
    FillerYFlag YFlag = FillerYFlag::Bottom;
    friend constexpr bool operator==(const FillEdgeDef&, const FillEdgeDef&) = default;
};
static_assert(sizeof(FillEdgeDef) == 16, "fill edges are sorted in place as 16-byte values");

// Fill from column Left to column Right, from band BottomFlag of row Bottom to band TopFlag of row Top.
struct FillRectDef {
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
    FillerYFlag TopFlag = FillerYFlag::Bottom;
    FillerYFlag BottomFlag = FillerYFlag::Bottom;
    friend constexpr bool operator==(const FillRectDef&, const FillRectDef&) = default;
};

// The static operations of the painted field: the builder and its constants.
class PaintFieldMesh {
public:
    static constexpr std::int32_t GridWidth = 32;
    static constexpr std::int32_t GridHeight = 14;

    // Grids are indexed [x][y]: x the paint column after mirroring, y the row (0 at the bottom).
    using FieldGrid = std::array<std::array<FieldState, GridHeight>, GridWidth>;
    using EdgeGrid = std::array<std::array<EdgeBits, GridHeight>, GridWidth>;
    using CountGrid = std::array<std::array<std::int32_t, GridHeight>, GridWidth>;

    static constexpr float _DisplayTileWidth = 1.0f;
    static constexpr float _DisplayTileHeight = 1.27272f;
    static constexpr float _CellCountHalfWidth = 15.0f;
    static constexpr float _CellCountHalfHeight = 6.0f;
    static constexpr float _SubTileLeftRightWidth = 0.45652175f;
    static constexpr float _SubTileTopBottomHeight = 0.45652175f;
    static constexpr std::int32_t _ImageWidth = 256;
    static constexpr std::int32_t _ImageHeight = 256;
    static constexpr std::int32_t _UVTileWidth = 48;
    static constexpr std::int32_t _UVTileHeight = 48;
    static constexpr std::int32_t _UVSubTileLeftRightMargin = 1;
    static constexpr std::int32_t _UVSubTileTopBottomMargin = 1;
    static constexpr std::int32_t _UVSubTileLeftRightSize = 21;
    static constexpr std::int32_t _UVSubTileTopBottomSize = 21;
    static constexpr std::int32_t _UVSubTileLeftSU = 1;
    static constexpr std::int32_t _UVSubTileLeftEU = 22;
    static constexpr std::int32_t _UVSubTileRightSU = 26;
    static constexpr std::int32_t _UVSubTileRightEU = 47;
    static constexpr std::int32_t _UVSubTileBottomSV = 1;
    static constexpr std::int32_t _UVSubTileBottomEV = 22;
    static constexpr std::int32_t _UVSubTileTopSV = 26;
    static constexpr std::int32_t _UVSubTileTopEV = 47;
    static constexpr std::int32_t _UVSubTileCenterU = 24;
    static constexpr std::int32_t _UVSubTileCenterV = 24;
    static constexpr std::int32_t TIndex_Player = 0;
    static constexpr std::int32_t TIndex_Enemy = 1;
    // The scratch lists' starting sizes: lines, fill edges and rectangles, and scan lines.
    static constexpr std::size_t ScratchCapacity = 360;
    static constexpr std::size_t ScanLineCapacity = 64;

    // The shared scratch storage: created once by SetupPool and kept for the run.
    struct Scratch {
        EdgeGrid _EdgeBitsPool{};
        std::vector<LineDef> _LinesLeftPool;
        std::vector<LineDef> _LinesRightPool;
        std::vector<LineDef> _LinesTopPool;
        std::vector<LineDef> _LinesBottomPool;
        std::vector<FillEdgeDef> _FillerEdgePool;
        std::vector<FillRectDef> _ResultRectPool;
        std::vector<FillRectDef> _CurScanLinePool;
        std::vector<FillRectDef> _PrevScanLinePool;
    };

    // Creates the scratch storage; later calls keep the one there is.
    static void SetupPool();
    // The scratch storage, created when missing.
    static Scratch& ScratchStorage();

    // Fills field from the simulation's grid in view columns (x' = 31 - x when mirrored); cells
    // with a non-zero count in animating (when given) are left Empty.
    static void SetPaintField(const BattleCore::PaintCells& cells, FieldGrid& field, const CountGrid* animating,
                              bool isMirror);
    // Team 0 is the local side unless mirrored, team 1 the other; any other team is Empty.
    static FieldState FieldStateFromTeamId(std::int32_t teamId, bool isMirror);

    // Builds the static mesh of field into mesh; the holders keep the buffers between builds. An
    // all-empty field leaves every holder without an array and the mesh empty.
    static void SetupMesh(Platform::Engine::Mesh& mesh, const FieldGrid& field, PooledVector3Array& meshVertices,
                          PooledVector2Array& meshUV, BattleCore::PooledIntArray& meshTriangles);

    // The analysis steps. The edge grid's border entries are left as they are.
    static void CreateEdgeBuffer(EdgeGrid& edgeBuffer, const FieldGrid& field);
    static void CreateVerticalLineBufferAndFillEdgeBuffer(std::vector<LineDef>& linesLeft, std::vector<LineDef>& linesRight,
                                                          std::vector<FillEdgeDef>& fillerEdgeBuffer,
                                                          const EdgeGrid& edgeBuffer, const FieldGrid& field);
    static void CreateHorizontalLineBuffer(std::vector<LineDef>& linesBottom, std::vector<LineDef>& linesTop,
                                           const EdgeGrid& edgeBuffer, const FieldGrid& field);
    // By Y, then YFlag, then X, then XFlag, ascending.
    static void SortFillEdges(std::vector<FillEdgeDef>& fillerEdgeBuffer);
    // fillerEdgeBuffer must be sorted. Uses the scan-line scratch lists.
    static void CreateMergedRectBuffer(std::vector<FillRectDef>& rectBuffer, const std::vector<FillEdgeDef>& fillerEdgeBuffer);

    // Runs the analysis of field into the scratch storage; returns the quad count.
    static std::int32_t Analyse(const FieldGrid& field);
    // The quad count of what the scratch storage holds.
    static std::int32_t QuadCount(const Scratch& scratch);

    // Writes 4 vertices and coordinates per quad into arrays of exactly that size.
    static void CreateMeshes(std::span<Platform::Engine::Vector3> vertices, std::span<Platform::Engine::Vector2> uv,
                             const std::vector<FillRectDef>& resultRect, const std::vector<LineDef>& linesLeft,
                             const std::vector<LineDef>& linesRight, const std::vector<LineDef>& linesBottom,
                             const std::vector<LineDef>& linesTop, const FieldGrid& field);
    // The same quads in the same order, appended.
    static void CreateMeshes(std::vector<Platform::Engine::Vector3>& vertices, std::vector<Platform::Engine::Vector2>& uv,
                             const std::vector<FillRectDef>& resultRect, const std::vector<LineDef>& linesLeft,
                             const std::vector<LineDef>& linesRight, const std::vector<LineDef>& linesBottom,
                             const std::vector<LineDef>& linesTop, const FieldGrid& field);
    // Quad k: 4k, 4k+1, 4k+2, 4k+1, 4k+3, 4k+2. indices holds 6 per quad.
    static void WriteQuadIndices(std::span<std::int32_t> indices);

    // A new mesh "PaintField" of cells with nothing animating, on fresh holders. Needs the view
    // pools and the battle's pools allocated.
    static std::shared_ptr<Platform::Engine::Mesh> CreateInitialMesh(const BattleCore::PaintCells& cells, bool isMirror,
                                                                    BattleCore::BattlePools& pools);

    static constexpr float GetMeshU(std::int32_t index, std::int32_t u) {
        return static_cast<float>(_UVTileWidth * index + u) / static_cast<float>(_ImageWidth);
    }
    static constexpr float GetMeshV(std::int32_t voffset, std::int32_t v) {
        return 1.0f - static_cast<float>(_UVTileHeight * voffset + v) / static_cast<float>(_ImageHeight);
    }
    static constexpr float GetLeftMeshSX(std::int32_t x) {
        return (static_cast<float>(x) - 1.0f - _CellCountHalfWidth) * _DisplayTileWidth;
    }
    static constexpr float GetLeftMeshEX(std::int32_t x) {
        return (static_cast<float>(x) - 1.0f - _CellCountHalfWidth + _SubTileLeftRightWidth) * _DisplayTileWidth;
    }
    static constexpr float GetRightMeshSX(std::int32_t x) {
        return (static_cast<float>(x) - _CellCountHalfWidth - _SubTileLeftRightWidth) * _DisplayTileWidth;
    }
    static constexpr float GetRightMeshEX(std::int32_t x) {
        return (static_cast<float>(x) - _CellCountHalfWidth) * _DisplayTileWidth;
    }
    static constexpr float GetBottomMeshSY(std::int32_t y) {
        return (static_cast<float>(y) - 1.0f - _CellCountHalfHeight) * _DisplayTileHeight;
    }
    static constexpr float GetBottomMeshEY(std::int32_t y) {
        return (static_cast<float>(y) - 1.0f - _CellCountHalfHeight + _SubTileTopBottomHeight) * _DisplayTileHeight;
    }
    static constexpr float GetTopMeshSY(std::int32_t y) {
        return (static_cast<float>(y) - _CellCountHalfHeight - _SubTileTopBottomHeight) * _DisplayTileHeight;
    }
    static constexpr float GetTopMeshEY(std::int32_t y) {
        return (static_cast<float>(y) - _CellCountHalfHeight) * _DisplayTileHeight;
    }
};

}  // namespace Modules::BattleView
