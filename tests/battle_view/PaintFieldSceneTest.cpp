// The painted field on the battle screen, through whole battles.

#include "BattleSceneFixture.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/field/PaintFieldBehaviour.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace BattleViewTest {
namespace {

using Modules::BattleView::PaintFieldBehaviour;
using Modules::BattleView::PaintFieldMesh;

// Builds a second mesh from the simulation's paint cells in every playing frame and compares it
// with the one the view keeps. Both seats are run because the grid is filled according to the
// manager's mirroring.
TEST_F(BattleSceneFixture, TheStaticPaintMeshFollowsThePaintGridLessTheAnimatingCellsOnEitherSeat) {
    for (const int seat : {0, 1}) {
        SCOPED_TRACE("seat team " + std::to_string(seat));
        BattleSetupOptions options;
        options.Seed = 7;
        options.SeatTeam = seat;
        // The fixture is reused for the second seat, so what the first battle left in it is
        // cleared before loading again.
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        PaintFieldBehaviour* paint = screen->paintFieldBehaviour;
        ASSERT_NE(paint, nullptr);
        ASSERT_NE(paint->NormalMesh(), nullptr);

        // The mesh, the buffers and the grid are made once per battle and refilled in every frame
        // by the callback below.
        eng::Mesh expected;
        Modules::BattleView::PooledVector3Array vertices;
        Modules::BattleView::PooledVector2Array uv;
        core::PooledIntArray triangles(manager->Pools());
        PaintFieldMesh::FieldGrid grid{};
        int mismatches = 0;
        int animatedFrames = 0;
        int paintedFrames = 0;
        // Mismatches are only counted in the callback, so a mesh that is wrong for a whole battle
        // gives one failure with a count instead of one per frame.
        RunToFinish([&] {
            if (!manager->IsPlay()) {
                return;
            }
            // Passing the view's animating map leaves those cells out of the expected grid, as
            // they belong to the animating mesh.
            PaintFieldMesh::SetPaintField(manager->GetBackEnd()->GetPaintCells(), grid, &paint->AnimatingMap(),
                                          manager->IsMirror());
            PaintFieldMesh::SetupMesh(expected, grid, vertices, uv, triangles);
            // The comparison is exact and includes the order of vertices and triangles, so the
            // view has to build its mesh in the same sequence as SetupMesh.
            const bool same = paint->NormalMesh()->Vertices() == expected.Vertices() &&
                              paint->NormalMesh()->UV() == expected.UV() &&
                              paint->NormalMesh()->Triangles() == expected.Triangles();
            mismatches += same ? 0 : 1;
            animatedFrames += paint->AnimatingMesh()->VertexCount() > 0 ? 1 : 0;
            paintedFrames += paint->NormalMesh()->VertexCount() > 0 ? 1 : 0;
        });
        EXPECT_EQ(mismatches, 0);
        // Two empty meshes would also compare equal. These counts prove that the battle had frames
        // with static paint and frames with animating cells.
        EXPECT_GT(animatedFrames, 0);
        EXPECT_GT(paintedFrames, 0);
        // The grid's own side is drawn in the local tile row: the local team's paint is Player.
        EXPECT_EQ(paint->GetFieldStateFromTeamID(seat), Modules::BattleView::FieldState::Player);
        // The triangle buffer comes from this manager's pools, so the buffers are given back
        // before the scene is unloaded.
        vertices.Release();
        uv.Release();
        triangles.Release();

        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

// Hands hand-made messages straight to the screen and checks what reaches the field, without
// waiting for the simulation to send such messages itself.
TEST_F(BattleSceneFixture, TheScreenHandsPaintMessagesAndResetsToThePaintedField) {
    namespace msg = Modules::BattleInterface::BackEndMessages;
    using Modules::BattleInterface::BackEndMessagePtr;
    LoadAndSetup({});
    if (HasFatalFailure()) {
        return;
    }
    Frames(5);
    ASSERT_TRUE(manager->IsPlay());
    PaintFieldBehaviour* paint = screen->paintFieldBehaviour;
    ASSERT_NE(paint, nullptr);
    // The stage's paint material, with the atlas, reaches both renderers.
    const auto* renderer = paint->GetGameObject().GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer->SharedMaterial(), nullptr);
    EXPECT_NE(renderer->SharedMaterial()->MainTexture(), nullptr);
    EXPECT_EQ(paint->PaintAnimations->GetComponent<eng::MeshRenderer>()->SharedMaterial(), renderer->SharedMaterial());

    core::BattlePools& pools = manager->Pools();
    const std::int32_t turn = manager->Controller().TurnManager().LastTurnOnThisUpdate();
    // The battle is already running and may have started animations of its own, so the sizes are
    // taken first and the checks below expect one more than that.
    const std::size_t units = paint->UnitAnimatingList().size();
    const std::size_t areas = paint->AreaAnimatingList().size();
    // release() gives up the created message's first owner, so the BackEndMessagePtr is the only
    // one left to free it.
    screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldUnitPaint::Create(pools, turn, 0, {9, 5}, 1, 0).release()));
    // The message names two cells but counts as one area, so the list must grow by 1, not 2.
    screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldAreaPaint::Create(pools, turn, 1, {{20, 5}, {21, 5}}).release()));
    EXPECT_EQ(paint->UnitAnimatingList().size(), units + 1);
    EXPECT_EQ(paint->AreaAnimatingList().size(), areas + 1);
    Frame();
    // The frame has to leave the mesh valid first; only then does the invalid mesh after the next
    // message show that the reset caused it.
    EXPECT_FALSE(paint->MeshInvalid());
    screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldResetPaint::Create(pools, turn, {9, 5}).release()));
    EXPECT_TRUE(paint->MeshInvalid());
    // A reset of the simulation re-sets the field up: no animation survives it.
    screen->OnReset();
    EXPECT_TRUE(paint->UnitAnimatingList().empty());
    EXPECT_TRUE(paint->AreaAnimatingList().empty());
}

}  // namespace
}  // namespace BattleViewTest
