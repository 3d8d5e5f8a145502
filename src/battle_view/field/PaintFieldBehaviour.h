#pragma once
// field/: the painted field with its mesh and atlas, the coating marks, the field camera and its
// shake, and what a stage model hands over. It reaches only scene/.
//
// The painted field: the simulation's paint grid on the battle field, in the local player's view
// (the local side is Player, the grid mirrored left to right when the local seat is on team 1).
//
// One static mesh holds all settled paint; a child object's animation mesh shows new paint: a
// unit's cell grows out of the edge it entered from over 40 turns, a claimed area fades in as a
// highlight over 30 turns and then over to its side's colour in the next 30. Cells covered by a
// running animation (a count per cell) are left out of the static mesh; when a cell's last
// animation ends the static mesh is rebuilt with it.
//
// The message handlers only record work. Once per frame, after the battle screen has run the
// turns of the frame: finished animations end, the static mesh is rebuilt when marked, and the
// animation mesh is rebuilt while any animation runs. Nothing happens while the battle is not
// playing; animations then stay frozen. All buffers and lists come from the battle's pools and
// the view pools, so a steady quad count allocates nothing.

#include "battle_core/backend/BattlePools.h"
#include "battle_interface/FieldPosition.h"
#include "battle_view/scene/BattleObject.h"
#include "battle_view/scene/BattleViewPools.h"
#include "battle_view/field/PaintFieldMesh.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class GameObject;
class Material;
class Mesh;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class PaintCells;
}  // namespace Modules::BattleCore

namespace Modules::BattleInterface::BackEndMessages {
class FieldUnitPaint;
class FieldAreaPaint;
class FieldResetPaint;
}  // namespace Modules::BattleInterface::BackEndMessages

namespace Modules::BattleView {

// A unit's newly painted cell: a quad growing from the start rectangle to the whole cell.
struct UnitAnimatingState {
    static constexpr std::int32_t _UnitAnimationTurn = 40;

    std::int32_t StartTurn = 0;
    BattleInterface::PaintPosition Position;
    BattleView::FieldState FieldState = BattleView::FieldState::Empty;
    Platform::Engine::Vector3 StartBottomLeft;
    Platform::Engine::Vector3 StartTopRight;
    Platform::Engine::Vector3 EndBottomLeft;
    Platform::Engine::Vector3 EndTopRight;

    // position in view columns; the start rectangle collapses onto the edge the unit came from.
    UnitAnimatingState(std::int32_t turn, BattleInterface::PaintPosition position, std::int32_t moveDirectionX,
                       std::int32_t moveDirectionY, BattleView::FieldState fieldState);

    static bool AnimationIsFinished(std::int32_t startTurn, std::int32_t currentTurn) {
        return startTurn + _UnitAnimationTurn < currentTurn;
    }
    bool IsFinished(std::int32_t currentTurn) const { return AnimationIsFinished(StartTurn, currentTurn); }
    // Writes one quad at vertexIndex; returns the next free vertex index.
    std::int32_t SetupMesh(std::int32_t currentTurn, std::int32_t vertexIndex, std::span<Platform::Engine::Vector3> vertices,
                           std::span<Platform::Engine::Vector2> uv, std::span<Platform::Engine::Color> colors) const;
};

// A claimed area: its quads are built once and drawn as the highlight, then the side's pieces over
// it. The three lists are pooled and owned from construction of the geometry to ReturnLists.
struct AreaAnimatingState {
    static constexpr std::int32_t _AreaAnimationTurn = 60;
    static constexpr std::int32_t _AreaAnimationTurnHalf = 30;

    std::int32_t StartTurn = 0;
    // The claimed cells as x, y pairs in view columns.
    std::optional<std::vector<std::int32_t>> Positions;
    BattleView::FieldState FieldState = BattleView::FieldState::Empty;
    std::optional<std::vector<Platform::Engine::Vector3>> Vertices;
    std::optional<std::vector<Platform::Engine::Vector2>> UV;

    AreaAnimatingState(std::int32_t turn, BattleView::FieldState fieldState) : StartTurn(turn), FieldState(fieldState) {}

    static bool AnimationIsFinished(std::int32_t startTurn, std::int32_t currentTurn) {
        return startTurn + _AreaAnimationTurn < currentTurn;
    }
    bool IsFinished(std::int32_t currentTurn) const { return AnimationIsFinished(StartTurn, currentTurn); }
    std::int32_t GetNumQuads(std::int32_t currentTurn) const;
    // Writes one or two layers at vertexIndex; returns the next free vertex index.
    std::int32_t SetupMesh(std::int32_t currentTurn, std::int32_t vertexIndex, std::span<Platform::Engine::Vector3> vertices,
                           std::span<Platform::Engine::Vector2> uv, std::span<Platform::Engine::Color> colors) const;
    // Builds the quads of grid (the area alone) into lists taken from the view pools.
    void BuildGeometry(const PaintFieldMesh::FieldGrid& grid);
    // Gives the three lists back to their pools; the state holds none afterwards.
    void ReturnLists(BattleCore::BattlePools& pools);
};

class PaintFieldBehaviour : public Platform::Engine::Cloneable<PaintFieldBehaviour, BattleObject>, public PaintFieldMesh {
public:
    static constexpr std::string_view NormalMeshName = "PaintField(Dynamic)";
    static constexpr std::string_view AnimatingMeshName = "PaintFieldAnimation(Dynamic)";

    // What the field reads of the running battle, anew at each use.
    struct BattleFacts {
        BattleCore::PaintCells* Cells = nullptr;
        BattleCore::BattlePools* Pools = nullptr;
        std::int32_t CurrentTurn = 0;
        std::int32_t LastTurnOnThisUpdate = 0;
        bool IsMirror = false;
        bool IsPlay = false;
    };
    // None when no battle runs.
    using BattleSource = std::function<std::optional<BattleFacts>()>;
    // The battle manager's instance.
    static std::optional<BattleFacts> CurrentBattle();

    // The child object that shows the animation mesh (scene content).
    Platform::Engine::GameObject* PaintAnimations = nullptr;

    PaintFieldBehaviour();
    // Copies the content references and the source; the copy starts with no meshes.
    PaintFieldBehaviour(const PaintFieldBehaviour& other);
    ~PaintFieldBehaviour() override;

    void OnFieldUnitPaint(const BattleInterface::BackEndMessages::FieldUnitPaint& message);
    void OnFieldAreaPaint(const BattleInterface::BackEndMessages::FieldAreaPaint& message);
    void OnFieldResetPaint(const BattleInterface::BackEndMessages::FieldResetPaint& message);
    // Gives mat to this object's renderer and to PaintAnimations'; null leaves both without one.
    void SetMaterial(std::shared_ptr<Platform::Engine::Material> mat);
    FieldState GetFieldStateFromTeamID(std::int32_t teamId) const;
    bool IsMirror() const;

    // Replaces where the field reads the battle (tests drive turns through it).
    void SetBattleSource(BattleSource source) { _source = std::move(source); }

    const std::vector<UnitAnimatingState>& UnitAnimatingList() const { return _UnitAnimatingList; }
    const std::vector<AreaAnimatingState>& AreaAnimatingList() const { return _AreaAnimatingList; }
    const CountGrid& AnimatingMap() const { return _AnimatingMap; }
    const FieldGrid& FieldMap() const { return _FieldMap; }
    bool MeshInvalid() const { return _MeshInvalid; }
    const std::shared_ptr<Platform::Engine::Mesh>& NormalMesh() const { return _NormalMesh; }
    const std::shared_ptr<Platform::Engine::Mesh>& AnimatingMesh() const { return _AnimatingMesh; }

    // The animation mesh for currentTurn: areas first, then units, in list order.
    void SetupAnimationMeshes(std::int32_t currentTurn);

protected:
    void OnStart() override;
    void OnSetup() override;
    void OnReSetup() override;
    void Update() override;

private:
    std::optional<BattleFacts> Facts() const;
    // False (and a log line) for a cell outside the grid: a fault of the message's sender.
    static bool InGrid(BattleInterface::PaintPosition position, std::string_view what);
    void RemoveUnitAnimationsOn(std::int32_t x, std::int32_t y);
    void EndFinishedAnimations(std::int32_t currentTurn, BattleCore::BattlePools& pools);
    // Drops every running animation, giving the area lists back, and zeroes the counts.
    void DiscardAnimations(BattleCore::BattlePools* pools);
    std::int32_t& Count(std::int32_t x, std::int32_t y) {
        return _AnimatingMap[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }

    BattleSource _source;
    bool _MeshInvalid = false;
    std::shared_ptr<Platform::Engine::Mesh> _NormalMesh;
    PooledVector3Array _NormalVertices;
    PooledVector2Array _NormalUV;
    std::unique_ptr<BattleCore::PooledIntArray> _NormalTriangles;
    std::shared_ptr<Platform::Engine::Mesh> _AnimatingMesh;
    PooledVector3Array _AnimatingVertices;
    PooledVector2Array _AnimatingUV;
    PooledColorArray _AnimatingColors;
    std::unique_ptr<BattleCore::PooledIntArray> _AnimatingTriangles;
    FieldGrid _FieldMap{};
    CountGrid _AnimatingMap{};
    std::vector<UnitAnimatingState> _UnitAnimatingList;
    std::vector<AreaAnimatingState> _AreaAnimatingList;
    FieldGrid _TmpFieldPool{};
};

}  // namespace Modules::BattleView
