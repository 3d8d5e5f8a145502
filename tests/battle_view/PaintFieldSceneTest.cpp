// The painted field on the battle screen, through whole battles.

#include "BattleSceneFixture.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_view/PaintFieldBehaviour.h"
#include "platform/engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace BattleViewTest {
namespace {

using Modules::BattleView::PaintFieldBehaviour;
using Modules::BattleView::PaintFieldMesh;

TEST_F(BattleSceneFixture, TheStaticPaintMeshFollowsThePaintGridLessTheAnimatingCellsOnEitherSeat) {
    for (const int seat : {0, 1}) {
        SCOPED_TRACE("seat team " + std::to_string(seat));
        BattleSetupOptions options;
        options.Seed = 7;
        options.SeatTeam = seat;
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

        eng::Mesh expected;
        Modules::BattleView::PooledVector3Array vertices;
        Modules::BattleView::PooledVector2Array uv;
        core::PooledIntArray triangles(manager->Pools());
        PaintFieldMesh::FieldGrid grid{};
        int mismatches = 0;
        int animatedFrames = 0;
        int paintedFrames = 0;
        RunToFinish([&] {
            if (!manager->IsPlay()) {
                return;
            }
            PaintFieldMesh::SetPaintField(manager->GetBackEnd()->GetPaintCells(), grid, &paint->AnimatingMap(),
                                          manager->IsMirror());
            PaintFieldMesh::SetupMesh(expected, grid, vertices, uv, triangles);
            const bool same = paint->NormalMesh()->Vertices() == expected.Vertices() &&
                              paint->NormalMesh()->UV() == expected.UV() &&
                              paint->NormalMesh()->Triangles() == expected.Triangles();
            mismatches += same ? 0 : 1;
            animatedFrames += paint->AnimatingMesh()->VertexCount() > 0 ? 1 : 0;
            paintedFrames += paint->NormalMesh()->VertexCount() > 0 ? 1 : 0;
        });
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(animatedFrames, 0);
        EXPECT_GT(paintedFrames, 0);
        // The grid's own side is drawn in the local tile row: the local team's paint is Player.
        EXPECT_EQ(paint->GetFieldStateFromTeamID(seat), Modules::BattleView::FieldState::Player);
        vertices.Release();
        uv.Release();
        triangles.Release();

        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest
