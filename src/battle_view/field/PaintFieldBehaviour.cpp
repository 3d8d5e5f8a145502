/*
 * Turns paint messages into animation records and, frame by frame, turns those records and the
 * paint grid into two meshes. A handler converts cells to view columns, raises their counts in
 * _AnimatingMap and stores a record. Update drops expired records, lowers the counts again, and
 * passes grid and counts to SetPaintField when _MeshInvalid is set. The counts tie the two meshes
 * together: adding or removing a record must change the count of its cells by the same amount, or
 * a cell stays hidden or is drawn twice. OnSetup has to build the meshes before Update does any
 * work.
 */
#include "battle_view/field/PaintFieldBehaviour.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/field/PaintCells.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::PaintPosition;

namespace {

// Initial list capacities, not limits: with more animations the vectors grow.
constexpr std::size_t StartUnitAnimations = 100;
constexpr std::size_t StartAreaAnimations = 10;
// The area highlight is tile row 2: the local side's pieces lie two rows above it, the other's one.
constexpr float PlayerHighlightShift = 0.375f;
// One tile row is 48 / 256 = 0.1875 of the atlas height and two rows are 0.375, so both shifts
// depend on PaintFieldAtlas::Tile and Size.
constexpr float EnemyHighlightShift = 0.1875f;

using UVRow = std::array<eng::Vector2, 4>;
// A whole tile of tile column 0 per tile row, in vertex order.
constexpr std::array<UVRow, 3> MakeUnitUVDef() {
    std::array<UVRow, 3> def{};
    for (std::int32_t r = 0; r < 3; ++r) {
        auto& row = def[static_cast<std::size_t>(r)];
        // Pixels 1 and 47 cut off the tile's one-pixel transparent margin, so the border line
        // reaches the edge of the quad. The order is bottom left, top left, bottom right, top
        // right, as UnitAnimatingState::SetupMesh writes its vertices.
        row[0] = {PaintFieldMesh::GetMeshU(0, 1), PaintFieldMesh::GetMeshV(r, 1)};
        row[1] = {PaintFieldMesh::GetMeshU(0, 1), PaintFieldMesh::GetMeshV(r, 47)};
        row[2] = {PaintFieldMesh::GetMeshU(0, 47), PaintFieldMesh::GetMeshV(r, 1)};
        row[3] = {PaintFieldMesh::GetMeshU(0, 47), PaintFieldMesh::GetMeshV(r, 47)};
    }
    return def;
}
constexpr std::array<UVRow, 3> _UnitUVDef = MakeUnitUVDef();

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- UnitAnimatingState

UnitAnimatingState::UnitAnimatingState(std::int32_t turn, PaintPosition position, std::int32_t moveDirectionX,
                                       std::int32_t moveDirectionY, BattleView::FieldState fieldState)
    : StartTurn(turn), Position(position), FieldState(fieldState) {
    // The 32 x 14 grid is centred on the origin with cells one unit wide: column 0 spans -16 to
    // -15 and column 31 spans 15 to 16; row 0 starts seven tile heights below the centre.
    const auto x = static_cast<float>(position.X);
    const auto y = static_cast<float>(position.Y);
    const float left = x - 16;
    const float right = x - 15;
    const float bottom = (y - 7) * PaintFieldMesh::_DisplayTileHeight;
    const float top = (y - 6) * PaintFieldMesh::_DisplayTileHeight;
    EndBottomLeft = {left, 0, bottom};
    EndTopRight = {right, 0, top};
    StartBottomLeft = EndBottomLeft;
    StartTopRight = EndTopRight;
    // Moving right collapses the start rectangle onto the left edge, moving left onto the right
    // one. For column 16 and direction 1 the quad starts with no width at x = 0 and reaches x = 1.
    // Two non-zero directions grow it from a corner; two zeros leave start and end equal, so the
    // cell shows whole at once.
    if (moveDirectionX > 0) {
        StartTopRight.x = left;
    } else if (moveDirectionX < 0) {
        StartBottomLeft.x = right;
    }
    if (moveDirectionY > 0) {
        StartTopRight.z = bottom;
    } else if (moveDirectionY < 0) {
        StartBottomLeft.z = top;
    }
}

std::int32_t UnitAnimatingState::SetupMesh(std::int32_t currentTurn, std::int32_t vertexIndex, std::span<eng::Vector3> vertices,
                                           std::span<eng::Vector2> uv, std::span<eng::Color> colors) const {
    // Progress from 0 to 1: 20 turns after the start it is 0.5. At exactly 40 turns the record is
    // not finished yet and draws the whole cell.
    const float t = std::clamp(static_cast<float>(currentTurn - StartTurn) / static_cast<float>(_UnitAnimationTurn), 0.0f, 1.0f);
    const float left = Lerp(StartBottomLeft.x, EndBottomLeft.x, t);
    const float bottom = Lerp(StartBottomLeft.z, EndBottomLeft.z, t);
    const float right = Lerp(StartTopRight.x, EndTopRight.x, t);
    const float top = Lerp(StartTopRight.z, EndTopRight.z, t);
    const auto k = static_cast<std::size_t>(vertexIndex);
    vertices[k] = {left, 0, bottom};
    vertices[k + 1] = {left, 0, top};
    vertices[k + 2] = {right, 0, bottom};
    vertices[k + 3] = {right, 0, top};
    // The whole tile is mapped onto the quad at each size, so the picture is squeezed and
    // stretches as the cell grows. A state other than Player takes the other side's row.
    const UVRow& row = _UnitUVDef[FieldState == BattleView::FieldState::Player ? 0 : 1];
    for (std::size_t i = 0; i < 4; ++i) {
        uv[k + i] = row[i];
        colors[k + i] = eng::Color::White();
    }
    return vertexIndex + 4;
}

// ---- AreaAnimatingState

std::int32_t AreaAnimatingState::GetNumQuads(std::int32_t currentTurn) const {
    const auto count = static_cast<std::int32_t>(Vertices ? Vertices->size() : 0);
    // Must choose the same turns as the second layer in SetupMesh, because the buffers are sized
    // from this result. With 12 stored vertices it gives 3 quads up to 30 turns after the start
    // and 6 from turn 31 on; an Empty area stays at 3.
    if (StartTurn + _AreaAnimationTurnHalf >= currentTurn || FieldState == BattleView::FieldState::Empty) {
        return count / 4;
    }
    return count / 2;
}

std::int32_t AreaAnimatingState::SetupMesh(std::int32_t currentTurn, std::int32_t vertexIndex, std::span<eng::Vector3> vertices,
                                           std::span<eng::Vector2> uv, std::span<eng::Color> colors) const {
    if (!Vertices || !UV) {
        return vertexIndex;
    }
    const std::vector<eng::Vector3>& stored = *Vertices;
    const std::vector<eng::Vector2>& storedUV = *UV;
    const std::size_t n = stored.size();
    const std::int32_t e = currentTurn - StartTurn;
    const bool empty = FieldState == BattleView::FieldState::Empty;
    float alpha1 = 1;
    // The highlight's alpha rises to 1 over the first half, 0.5 at turn 15. After that it stays at
    // 1 under the side's colour, or for an Empty area falls back, 0.5 at turn 45 and 0 at turn 60.
    if (e <= _AreaAnimationTurnHalf) {
        alpha1 = static_cast<float>(e) / _AreaAnimationTurnHalf;
    } else if (empty) {
        alpha1 = static_cast<float>(_AreaAnimationTurn - e) / _AreaAnimationTurnHalf;
    }
    const float shift = FieldState == BattleView::FieldState::Player ? PlayerHighlightShift : EnemyHighlightShift;
    auto k = static_cast<std::size_t>(vertexIndex);
    for (std::size_t i = 0; i < n; ++i, ++k) {
        vertices[k] = stored[i];
        // The stored coordinates point at the side's own tile row; the shift moves them to the
        // same piece in the highlight row, so one geometry serves both layers.
        uv[k] = {storedUV[i].x, storedUV[i].y - shift};
        colors[k] = {1, 1, 1, alpha1};
    }
    // The second layer repeats the quads with unshifted coordinates and fades in over the
    // highlight: at turn 45 its alpha is 15 / 30 = 0.5.
    if (e > _AreaAnimationTurnHalf && !empty) {
        const float alpha2 = static_cast<float>(e - _AreaAnimationTurnHalf) / _AreaAnimationTurnHalf;
        for (std::size_t i = 0; i < n; ++i, ++k) {
            vertices[k] = stored[i];
            uv[k] = storedUV[i];
            colors[k] = {1, 1, 1, alpha2};
        }
    }
    return static_cast<std::int32_t>(k);
}

void AreaAnimatingState::BuildGeometry(const PaintFieldMesh::FieldGrid& grid) {
    // CreateMeshes reads the rectangles and lines that Analyse leaves in the shared scratch
    // storage, so the two calls must stay in this order and work on the same grid.
    const std::int32_t quads = PaintFieldMesh::Analyse(grid);
    const PaintFieldMesh::Scratch& s = PaintFieldMesh::ScratchStorage();
    Vertices = BattleViewPools::Vector3ListPool().Get(4 * quads);
    UV = BattleViewPools::Vector2ListPool().Get(4 * quads);
    PaintFieldMesh::CreateMeshes(*Vertices, *UV, s._ResultRectPool, s._LinesLeftPool, s._LinesRightPool, s._LinesBottomPool,
                                 s._LinesTopPool, grid);
}

// Positions goes back to the battle's pools, the other two to the view pools. Each optional is
// reset after the move, so a second call saves nothing twice.
void AreaAnimatingState::ReturnLists(BattleCore::BattlePools& pools) {
    if (Positions) {
        pools.IntListPool().Save(std::move(*Positions));
        Positions.reset();
    }
    if (Vertices) {
        BattleViewPools::Vector3ListPool().Save(std::move(*Vertices));
        Vertices.reset();
    }
    if (UV) {
        BattleViewPools::Vector2ListPool().Save(std::move(*UV));
        UV.reset();
    }
}

// ---- PaintFieldBehaviour

std::optional<PaintFieldBehaviour::BattleFacts> PaintFieldBehaviour::CurrentBattle() {
    // The result holds plain pointers into the running battle, so callers fetch it anew and do not
    // store it.
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return std::nullopt;
    }
    BattleFacts facts;
    facts.Cells = &manager->GetBackEnd()->GetPaintCells();
    facts.Pools = &manager->Pools();
    facts.CurrentTurn = manager->GetBackEnd()->CurrentTurn();
    facts.LastTurnOnThisUpdate = manager->Controller().TurnManager().LastTurnOnThisUpdate();
    facts.IsMirror = manager->IsMirror();
    facts.IsPlay = manager->IsPlay();
    return facts;
}

PaintFieldBehaviour::PaintFieldBehaviour() = default;

// The mesh base is built fresh and the remaining members keep their initial values, so the copy
// shares no buffers, records or counts with its source. Until its own OnSetup has run, its Update
// returns early.
PaintFieldBehaviour::PaintFieldBehaviour(const PaintFieldBehaviour& other)
    : Cloneable(other), PaintFieldMesh(), PaintAnimations(other.PaintAnimations), _source(other._source) {}

PaintFieldBehaviour::~PaintFieldBehaviour() = default;

std::optional<PaintFieldBehaviour::BattleFacts> PaintFieldBehaviour::Facts() const {
    return _source ? _source() : CurrentBattle();
}

bool PaintFieldBehaviour::IsMirror() const {
    const auto facts = Facts();
    return facts && facts->IsMirror;
}

FieldState PaintFieldBehaviour::GetFieldStateFromTeamID(std::int32_t teamId) const {
    return FieldStateFromTeamId(teamId, IsMirror());
}

void PaintFieldBehaviour::SetMaterial(std::shared_ptr<eng::Material> mat) {
    if (auto* renderer = GetGameObject().GetComponent<eng::MeshRenderer>()) {
        renderer->SetSharedMaterial(mat);
    }
    if (PaintAnimations != nullptr) {
        if (auto* renderer = PaintAnimations->GetComponent<eng::MeshRenderer>()) {
            renderer->SetSharedMaterial(std::move(mat));
        }
    }
}

bool PaintFieldBehaviour::InGrid(PaintPosition position, std::string_view what) {
    const bool inside = position.X >= 0 && position.X < GridWidth && position.Y >= 0 && position.Y < GridHeight;
    // The simulation never sends such a cell; in release builds the message is dropped.
    assert(inside && "paint message for a cell outside the paint grid");
    if (!inside) {
        Common::Log::Error("paint field: dropped a " + std::string(what) + " message for cell " + position.ToString() +
                           " outside the 32 x 14 grid");
    }
    return inside;
}

// Takes view columns, so callers mirror first. Area animations on the cell stay, and its count may
// therefore remain above zero.
void PaintFieldBehaviour::RemoveUnitAnimationsOn(std::int32_t x, std::int32_t y) {
    std::erase_if(_UnitAnimatingList, [&](const UnitAnimatingState& state) {
        if (state.Position.X == x && state.Position.Y == y) {
            --Count(x, y);
            return true;
        }
        return false;
    });
}

void PaintFieldBehaviour::OnFieldUnitPaint(const msg::FieldUnitPaint& message) {
    if (!InGrid(message.Position(), "unit paint")) {
        return;
    }
    const auto facts = Facts();
    const std::int32_t lastTurn = facts ? facts->LastTurnOnThisUpdate : 0;
    // The same test as AnimationIsFinished, against the last turn of this update: a message of
    // turn 100 still animates at turn 140, but at 141 the paint goes straight to the static mesh.
    if (message.Turn() + UnitAnimatingState::_UnitAnimationTurn < lastTurn) {
        _MeshInvalid = true;
        return;
    }
    const bool mirror = facts && facts->IsMirror;
    PaintPosition position = message.Position();
    std::int32_t dirX = message.DirX();
    if (mirror) {
        // Mirroring maps column 3 to 28 and reverses the horizontal direction, so the cell still
        // grows from the edge the unit entered by. Rows are unaffected.
        position.X = GridWidth - 1 - position.X;
        dirX = -dirX;
    }
    // A newer paint replaces the older unit animation on its cell. This must come before the new
    // record is added, or it would be erased too.
    RemoveUnitAnimationsOn(position.X, position.Y);
    ++Count(position.X, position.Y);
    _UnitAnimatingList.emplace_back(message.Turn(), position, dirX, message.DirY(),
                                    FieldStateFromTeamId(message.TeamId(), mirror));
    _MeshInvalid = true;
}

void PaintFieldBehaviour::OnFieldAreaPaint(const msg::FieldAreaPaint& message) {
    // All cells are checked before anything is changed, so one bad cell drops the whole message
    // without leaving counts raised or a half-built record.
    for (const PaintPosition& position : message.PaintPositions()) {
        if (!InGrid(position, "area paint")) {
            return;
        }
    }
    const auto facts = Facts();
    const std::int32_t lastTurn = facts ? facts->LastTurnOnThisUpdate : 0;
    // An area that is already over, or has no pools to take lists from, gets no record; the static
    // mesh is still marked and shows the paint directly.
    if (facts && facts->Pools != nullptr && message.Turn() + AreaAnimatingState::_AreaAnimationTurn >= lastTurn) {
        const bool mirror = facts->IsMirror;
        AreaAnimatingState& state = _AreaAnimatingList.emplace_back(message.Turn(), FieldStateFromTeamId(message.TeamId(), mirror));
        state.Positions = facts->Pools->IntListPool().Get(2 * static_cast<std::int32_t>(message.PaintPositions().size()));
        // The grid is reused between messages; cells left from the previous area would otherwise
        // become part of this one's geometry.
        for (auto& column : _TmpFieldPool) {
            column.fill(FieldState::Empty);
        }
        for (PaintPosition position : message.PaintPositions()) {
            if (mirror) {
                position.X = GridWidth - 1 - position.X;
            }
            RemoveUnitAnimationsOn(position.X, position.Y);
            state.Positions->push_back(position.X);
            state.Positions->push_back(position.Y);
            _TmpFieldPool[static_cast<std::size_t>(position.X)][static_cast<std::size_t>(position.Y)] = state.FieldState;
            // A cell listed twice is counted twice, and also stored twice in Positions, so
            // EndFinishedAnimations takes off the same amount.
            ++Count(position.X, position.Y);
        }
        // Runs after the loop because the outline can be worked out only when the area is
        // complete.
        state.BuildGeometry(_TmpFieldPool);
    }
    _MeshInvalid = true;
}

void PaintFieldBehaviour::OnFieldResetPaint(const msg::FieldResetPaint&) { _MeshInvalid = true; }

void PaintFieldBehaviour::OnStart() {
    _UnitAnimatingList.reserve(StartUnitAnimations);
    _AreaAnimatingList.reserve(StartAreaAnimations);
}

void PaintFieldBehaviour::OnSetup() {
    const auto facts = Facts();
    // Comes before the early return, so old records and counts are gone even when no battle is
    // found.
    DiscardAnimations(facts ? facts->Pools : nullptr);
    if (!facts || facts->Cells == nullptr || facts->Pools == nullptr) {
        return;
    }
    _FieldMap = {};
    _AnimatingMap = {};
    // No counts are passed: nothing is animating yet, so the static mesh takes in the whole grid.
    SetPaintField(*facts->Cells, _FieldMap, nullptr, facts->IsMirror);
    _NormalTriangles = std::make_unique<BattleCore::PooledIntArray>(*facts->Pools);
    _AnimatingTriangles = std::make_unique<BattleCore::PooledIntArray>(*facts->Pools);
    _NormalMesh = std::make_shared<eng::Mesh>();
    _NormalMesh->name = NormalMeshName;
    _NormalMesh->MarkDynamic();
    SetupMesh(*_NormalMesh, _FieldMap, _NormalVertices, _NormalUV, *_NormalTriangles);
    if (auto* filter = GetGameObject().GetComponent<eng::MeshFilter>()) {
        filter->SetMesh(_NormalMesh);
    }
    _AnimatingMesh = std::make_shared<eng::Mesh>();
    _AnimatingMesh->name = AnimatingMeshName;
    _AnimatingMesh->MarkDynamic();
    if (PaintAnimations != nullptr) {
        if (auto* filter = PaintAnimations->GetComponent<eng::MeshFilter>()) {
            filter->SetMesh(_AnimatingMesh);
        }
    }
    _TmpFieldPool = {};
    _MeshInvalid = false;
}

// Keeps the meshes and buffers of OnSetup and leaves the rebuild from the current grid to the next
// Update that finds the battle playing.
void PaintFieldBehaviour::OnReSetup() {
    _MeshInvalid = true;
    const auto facts = Facts();
    DiscardAnimations(facts ? facts->Pools : nullptr);
}

void PaintFieldBehaviour::DiscardAnimations(BattleCore::BattlePools* pools) {
    // The area lists belong to the pools: dropping them would drain the pools on every rejoin.
    if (pools != nullptr) {
        // Without pools the area lists are simply freed together with their records.
        for (AreaAnimatingState& state : _AreaAnimatingList) {
            state.ReturnLists(*pools);
        }
    }
    _UnitAnimatingList.clear();
    _AreaAnimatingList.clear();
    // Zeroed together with the lists; a count left behind would keep its cell out of the static
    // mesh with no animation to show it.
    _AnimatingMap = {};
}

void PaintFieldBehaviour::EndFinishedAnimations(std::int32_t currentTurn, BattleCore::BattlePools& pools) {
    std::erase_if(_UnitAnimatingList, [&](const UnitAnimatingState& state) {
        if (!state.IsFinished(currentTurn)) {
            return false;
        }
        // While an area still covers the cell the count stays above zero and the static mesh would
        // not change, so no rebuild is requested.
        if (--Count(state.Position.X, state.Position.Y) == 0) {
            _MeshInvalid = true;
        }
        return true;
    });
    std::erase_if(_AreaAnimatingList, [&](AreaAnimatingState& state) {
        if (!state.IsFinished(currentTurn)) {
            return false;
        }
        if (state.Positions) {
            // The cells must be counted down before ReturnLists, which gives Positions away.
            const std::vector<std::int32_t>& cells = *state.Positions;
            for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
                --Count(cells[i], cells[i + 1]);
            }
        }
        state.ReturnLists(pools);
        _MeshInvalid = true;
        return true;
    });
}

void PaintFieldBehaviour::SetupAnimationMeshes(std::int32_t currentTurn) {
    if (!_AnimatingMesh || !_AnimatingTriangles) {
        return;
    }
    // A unit is one quad, an area one or two layers of quads. An area of 3 quads in its second
    // half and 2 units make 8 quads: 32 vertices and 48 indices.
    auto n = static_cast<std::int32_t>(_UnitAnimatingList.size());
    for (const AreaAnimatingState& state : _AreaAnimatingList) {
        n += state.GetNumQuads(currentTurn);
    }
    _AnimatingVertices.SetSize(4 * n);
    _AnimatingUV.SetSize(4 * n);
    _AnimatingColors.SetSize(4 * n);
    _AnimatingTriangles->SetSize(6 * n);
    std::int32_t vertexIndex = 0;
    // Each call continues at the index the last one returned, so the writers together fill exactly
    // the 4 * n vertices reserved above.
    for (const AreaAnimatingState& state : _AreaAnimatingList) {
        vertexIndex = state.SetupMesh(currentTurn, vertexIndex, _AnimatingVertices.Array(), _AnimatingUV.Array(),
                                      _AnimatingColors.Array());
    }
    for (const UnitAnimatingState& state : _UnitAnimatingList) {
        vertexIndex = state.SetupMesh(currentTurn, vertexIndex, _AnimatingVertices.Array(), _AnimatingUV.Array(),
                                      _AnimatingColors.Array());
    }
    WriteQuadIndices(_AnimatingTriangles->Array());
    _AnimatingMesh->Clear();
    _AnimatingMesh->SetVertices(std::span<const eng::Vector3>(_AnimatingVertices.Array()));
    _AnimatingMesh->SetUVs(std::span<const eng::Vector2>(_AnimatingUV.Array()));
    _AnimatingMesh->SetColors(std::span<const eng::Color>(_AnimatingColors.Array()));
    _AnimatingMesh->SetTriangles(std::span<const int>(_AnimatingTriangles->Array()));
}

void PaintFieldBehaviour::Update() {
    // OnSetup makes _NormalTriangles before _NormalMesh, so a mesh here also means that the index
    // array used below exists.
    if (State() != BattleObjectState::Setup || !_NormalMesh) {
        return;
    }
    const auto facts = Facts();
    // Leaving here keeps _MeshInvalid and the records, so the work is picked up once the battle
    // plays.
    if (!facts || !facts->IsPlay || facts->Cells == nullptr || facts->Pools == nullptr) {
        return;
    }
    const std::int32_t currentTurn = facts->CurrentTurn;
    if (!_UnitAnimatingList.empty() || !_AreaAnimatingList.empty()) {
        // Must run before the rebuild below: it sets _MeshInvalid, so a settled cell enters the
        // static mesh in the same frame in which its animated quad goes, without a gap.
        EndFinishedAnimations(currentTurn, *facts->Pools);
        // SetupAnimationMeshes is not called once both lists are empty, so the last quads have to
        // be cleared here.
        if (_UnitAnimatingList.empty() && _AreaAnimatingList.empty() && _AnimatingMesh) {
            _AnimatingMesh->Clear();
        }
    }
    if (_MeshInvalid) {
        SetPaintField(*facts->Cells, _FieldMap, &_AnimatingMap, facts->IsMirror);
        SetupMesh(*_NormalMesh, _FieldMap, _NormalVertices, _NormalUV, *_NormalTriangles);
        if (auto* filter = GetGameObject().GetComponent<eng::MeshFilter>()) {
            filter->SetMesh(_NormalMesh);
        }
        _MeshInvalid = false;
    }
    if (!_UnitAnimatingList.empty() || !_AreaAnimatingList.empty()) {
        SetupAnimationMeshes(currentTurn);
    }
}

}  // namespace Modules::BattleView
