// The painted field in a battle frame drawn on the window layer's software surface (no display).

#include "BattleSceneFixture.h"
#include "battle_view/field/PaintFieldAtlas.h"
#include "battle_view/field/PaintFieldBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace BattleViewTest {
namespace {

using Modules::BattleInterface::PaintPosition;
using Modules::BattleView::FieldState;
using Modules::BattleView::PaintFieldAtlasColors;
using Modules::BattleView::PaintFieldBehaviour;

// One size serves both the device's screen and the texture that PixelAt reads back, so a point
// from WorldToScreenPoint is a pixel coordinate without any scaling.
constexpr int Width = 480;
constexpr int Height = 270;

class PaintFieldPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        // gtest calls this before it builds the suite's first fixture object, so the factory is
        // already set when the constructors run.
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    // The factory outlives this suite, so it is cleared here; suites run later in the same process
    // would otherwise inherit the picture backend.
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    PaintFieldPicture() { engine.GetDevice().SetScreenSize(Width, Height); }

    // A view cell of the side whose 3 x 3 block is settled paint of that side and far from every
    // unit view (its plate and the health bar over its head included), so nothing but the fill
    // covers its centre.
    std::optional<PaintPosition> SettledCell(const PaintFieldBehaviour& paint, FieldState side) {
        const auto& map = paint.FieldMap();
        // The ranges leave room for the 3 x 3 block: the neighbours read below stay within columns
        // 1 to 30 and rows 1 to 12.
        for (int x = 2; x <= 29; ++x) {
            for (int y = 2; y <= 11; ++y) {
                bool settled = true;
                for (int dx = -1; dx <= 1 && settled; ++dx) {
                    for (int dy = -1; dy <= 1 && settled; ++dy) {
                        settled = map[static_cast<std::size_t>(x + dx)][static_cast<std::size_t>(y + dy)] == side;
                    }
                }
                if (!settled) {
                    continue;
                }
                const eng::Vector3 centre = CellCentre(paint, {x, y});
                bool clear = true;
                screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
                    const eng::Vector3 d = view.GetTransform().Position() - centre;
                    // The distance is measured on the ground plane, with height ignored. A view
                    // offset by 3 and 4 is exactly 5 away and still rejects the cell. The result
                    // is and-ed with the earlier ones, so a distant view cannot undo a near one.
                    clear = clear && std::sqrt(d.x * d.x + d.z * d.z) > 5;
                });
                if (clear) {
                    return PaintPosition{x, y};
                }
            }
        }
        return std::nullopt;
    }
    static eng::Vector3 CellCentre(const PaintFieldBehaviour& paint, PaintPosition cell) {
        // Cells are 1 wide and 1.27272 deep in the field's local space, with the origin between
        // columns 15 and 16 and rows 6 and 7. Cell {2, 2} gives x = -13.5 and z = -4.5 * 1.27272,
        // about -5.73, before the field's transform is applied.
        return paint.GetTransform().TransformPoint(
            {static_cast<float>(cell.X) - 15.5f, 0, (static_cast<float>(cell.Y) - 6.5f) * 1.27272f});
    }
    eng::Color32 PixelAt(eng::Vector3 world) {
        const eng::Vector3 s = screen->battleFieldCamera->WorldToScreenPoint(world);
        eng::Texture2D picture(Width, Height);
        // Nothing is drawn here: the pixels are those of the last Frame(), so the cell must have
        // been picked from the state of that same frame.
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

void ExpectColor(eng::Color32 actual, eng::Color expected, const std::string& what) {
    // Each channel may differ by 3 of 255, so an expected 100 accepts 97 to 103. Alpha is not
    // compared.
    const eng::Color32 e = eng::Color32::From(expected);
    EXPECT_NEAR(actual.r, e.r, 3) << what;
    EXPECT_NEAR(actual.g, e.g, 3) << what;
    EXPECT_NEAR(actual.b, e.b, 3) << what;
}

TEST_F(PaintFieldPicture, BothSidesPaintShowsTheAtlasFillColoursAtTheirCellCentres) {
    for (const int seat : {0, 1}) {
        SCOPED_TRACE("seat team " + std::to_string(seat));
        BattleSetupOptions options;
        options.Seed = 7;
        options.SeatTeam = seat;
        options.Speed = 4;
        // Units only: a spell's area would lie over the paint it is measured on.
        options.Decks = {{2, 3, 5, 7, 9, 10, 18, 19}, {2, 3, 5, 7, 9, 10, 18, 19}};
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        // A fatal assertion inside LoadAndSetup returns only from that helper, so the test has to
        // stop itself before it uses the screen.
        if (HasFatalFailure()) {
            return;
        }
        PaintFieldBehaviour* paint = screen->paintFieldBehaviour;
        ASSERT_NE(paint, nullptr);
        std::optional<PaintPosition> local;
        std::optional<PaintPosition> enemy;
        // Some play first, so the frame holds the units' paint beside the initial paint.
        Frames(300);
        // Both cells are searched anew after every frame, and the loop ends only when one frame
        // yields both. A cell kept from an earlier frame could have been repainted or covered by a
        // unit since.
        for (int frame = 0; frame < 3000 && !(local && enemy) && !manager->IsFinished(); ++frame) {
            Frame();
            local = SettledCell(*paint, FieldState::Player);
            enemy = SettledCell(*paint, FieldState::Enemy);
        }
        ASSERT_TRUE(local && enemy) << "no frame with settled paint of both sides";
        const PaintFieldAtlasColors colours;
        // The fill goes by the viewer, not the team number: the local cell must show PlayerFill on
        // seat 1 as well as on seat 0.
        ExpectColor(PixelAt(CellCentre(*paint, *local)), colours.PlayerFill, "local cell " + local->ToString());
        ExpectColor(PixelAt(CellCentre(*paint, *enemy)), colours.EnemyFill, "enemy cell " + enemy->ToString());
        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest
