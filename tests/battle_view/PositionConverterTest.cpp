/*
 * Checks the conversions between field cells, world points, screen points and canvas positions on
 * a bare engine, without a battle. Going out, a cell lies X - 45.5 widths and Y - 18.5 heights
 * from the centre node, so the centre falls between columns 45 and 46 and rows 18 and 19. Coming
 * back, the row is read along the node's own up axis, so the node's rotation decides whether a
 * cell survives the round trip. Most tests need only a node and a mirror flag; the last one adds a
 * camera and a canvas.
 */
#include "battle_view/scene/PositionConverter.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleView::PositionConverter;

class PositionConverterTest : public ::testing::Test {
protected:
    PositionConverterTest() {
        // The scene's builder does nothing, so each test starts without field objects and creates
        // just the nodes it needs. The scene is registered before Boot, which starts the engine.
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }

    // A field-centre node at `position` turned by `euler` degrees.
    eng::Transform& Node(eng::Vector3 position, eng::Vector3 euler = {}) {
        auto& t = engine.CreateGameObject("BattleField").GetTransform();
        t.SetPosition(position);
        t.SetEulerAngles(euler);
        return t;
    }
    PositionConverter Converter(const eng::Transform& node, bool mirror) {
        // Camera and canvas pointers are null here, so converters made this way serve only the
        // cell, corner and limit checks. Canvas conversions need the full constructor call.
        return PositionConverter(node, nullptr, nullptr, nullptr, mirror);
    }

    // Must stay declared before the engine, which is constructed from it: members are built in
    // this order and destroyed in reverse, so the clock outlives the engine.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

void ExpectNear(eng::Vector3 actual, eng::Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(PositionConverterTest, CellSizesAreTheSinglePrecisionConstants) {
    auto c = Converter(Node({}), false);
    // Compared exactly, because the width is the float one step below 1.0f / 3.0f. Replacing the
    // constant by the division would change it and fail here.
    EXPECT_EQ(c.CellWidth, std::nextafter(1.0f / 3.0f, 0.0f));  // just below one third
    EXPECT_EQ(c.CellWidth, 0.3333333f);
    EXPECT_EQ(c.CellHeight, 0.424264f);
    // A radius of 2 gives 2 * 0.3333333 = 0.6666666 across and 2 * 0.424264 = 0.848528 up: the
    // radius times the cell size, not the diameter.
    const eng::Vector2 scale = c.RadiusToDisplayScale(2);
    EXPECT_EQ(scale.x, 0.6666666f);
    EXPECT_EQ(scale.y, 0.848528f);
}

TEST_F(PositionConverterTest, CellsLieAroundTheCentreOnTheGroundAndMirrorInX) {
    // The node's height is dropped, its rotation ignored in this direction.
    const eng::Vector3 centre{2, 0, -1};
    auto& node = Node({2, 5, -1}, {0, 30, 0});
    struct Case {
        bool mirror;
        FieldPosition cell;
        eng::Vector2 offset;
        float widths, heights;
    };
    // Expected distances from the centre in cells. Column 10 gives 10 - 45.5 = -35.5, and row 30
    // with offset -0.5 gives 30 - 18.5 - 0.5 = 11. Mirroring negates the whole x distance, offset
    // included, so 0.75 becomes -0.75, while z keeps its sign.
    const Case cases[] = {
        {false, {46, 19}, {0, 0}, 0.5f, 0.5f},     {false, {1, 1}, {0, 0}, -44.5f, -17.5f},
        {false, {46, 19}, {0.25f, 0}, 0.75f, 0.5f}, {false, {10, 30}, {0, -0.5f}, -35.5f, 11.0f},
        {true, {46, 19}, {0, 0}, -0.5f, 0.5f},     {true, {1, 1}, {0, 0}, 44.5f, -17.5f},
        {true, {46, 19}, {0.25f, 0}, -0.75f, 0.5f}, {true, {46, 19}, {0, 0.25f}, -0.5f, 0.75f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << k.mirror << " cell " << k.cell.X << "," << k.cell.Y);
        auto c = Converter(node, k.mirror);
        ExpectNear(c.ToWorldPosition(k.cell, k.offset),
                   centre + eng::Vector3(k.widths * c.CellWidth, 0, k.heights * c.CellHeight));
    }
}

// The corners are cell centres, not outer edges. Row 38 gives 38 - 18.5 = 19.5 heights, two rows
// above row 36, the last one the round trip below covers; column 90 gives 90 - 45.5 = 44.5 widths.
TEST_F(PositionConverterTest, CornersUseRowThirtyEightAtTheTopAndRowOneAtTheBottom) {
    auto c = Converter(Node({}), false);
    ExpectNear(c.TopLeftDisplayPosition(), c.ToWorldPosition({1, 38}, {0, 0}));
    ExpectNear(c.TopLeftDisplayPosition(), {-44.5f * c.CellWidth, 0, 19.5f * c.CellHeight});
    ExpectNear(c.BottomRightDisplayPosition(), {44.5f * c.CellWidth, 0, -17.5f * c.CellHeight});
}

TEST_F(PositionConverterTest, LimitRectangleIncludesItsEdgesAndClampsYThenX) {
    auto c = Converter(Node({}), false);
    struct Case {
        eng::Vector2 p;
        bool inside;
        eng::Vector2 clamped;
    };
    // The rectangle runs from -760 to 760 in x but from -200 to 295 in y, so the two y limits are
    // not interchangeable. A point on an edge is inside and comes back unchanged, one 0.001 beyond
    // is pulled onto the edge, and a point off in both directions lands on the corner.
    const Case cases[] = {
        {{760, 0}, true, {760, 0}},
        {{760.001f, 0}, false, {760, 0}},
        {{-760, 295}, true, {-760, 295}},
        {{-760.001f, 0}, false, {-760, 0}},
        {{0, -200}, true, {0, -200}},
        {{0, -200.001f}, false, {0, -200}},
        {{0, 295.001f}, false, {0, 295}},
        {{900, 400}, false, {760, 295}},
        {{-900, -400}, false, {-760, -200}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << "," << k.p.y);
        EXPECT_EQ(c.InDisplayPositionHUDLimitRect(k.p), k.inside);
        EXPECT_EQ(c.ReapDisplayPositionHUDLimitRect(k.p), k.clamped);
    }
}

// Without rotation the node's up axis is the world's height, which ToWorldPosition leaves at 0.
// Whatever row went in, 19 comes out, the row just above the centre line; the column still
// survives. Raising the point by two cell heights gives 19 + 2 = 21.
TEST_F(PositionConverterTest, AnUnrotatedNodeReadsTheRowFromTheHeight) {
    auto c = Converter(Node({}), false);
    for (FieldPosition cell : {FieldPosition{1, 1}, FieldPosition{46, 36}, FieldPosition{90, 5}}) {
        const FieldPosition read = c.DisplayPositionToFieldCellPosition(c.ToWorldPosition(cell, {0, 0}));
        EXPECT_EQ(read.X, cell.X);
        EXPECT_EQ(read.Y, 19) << "the ground plane has height 0";
    }
    EXPECT_EQ(c.DisplayPositionToFieldCellPosition({0, 2 * c.CellHeight, 0}).Y, 21);
}

TEST_F(PositionConverterTest, ThroughTheContentsNodeEveryPlayableCellRoundTrips) {
    // The battle screen's node turns its local y onto world z.
    auto& node = Node({1.5f, 2, -3}, {90, 0, 0});
    // The premise of the loop below: with up on world z, the row that ToWorldPosition writes into
    // z can be read back.
    ExpectNear(node.Up(), {0, 0, 1});
    for (bool mirror : {false, true}) {
        auto c = Converter(node, mirror);
        int wrong = 0;
        for (int x = 1; x <= 90; ++x) {
            for (int y = 1; y <= 36; ++y) {
                // The second offset goes almost to the cell's border, which lies at 0.5, so the
                // reading must hold across the cell and not just at its centre.
                for (eng::Vector2 offset : {eng::Vector2{0, 0}, eng::Vector2{-0.45f, 0.45f}}) {
                    const FieldPosition read =
                        c.DisplayPositionToFieldCellPosition(c.ToWorldPosition({x, y}, offset));
                    // Mismatches are counted, so a broken conversion reports one failure per
                    // mirror setting and not one for each of the 90 * 36 * 2 = 6480 readings.
                    wrong += read.X != x || read.Y != y ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "mirror " << mirror;
    }
}

TEST_F(PositionConverterTest, CellsAreFlooredSoPointsJustOffTheGridReadMinusOne) {
    auto& node = Node({}, {90, 0, 0});
    auto c = Converter(node, false);
    // Half a cell below index 0 is where a reading turns from 0 to -1. Rounding towards zero would
    // still give 0 just outside it, so these points tell flooring and truncation apart.
    const eng::Vector3 leftEdge = c.ToWorldPosition({0, 1}, {-0.5f, 0});
    const eng::Vector3 bottomEdge = c.ToWorldPosition({1, 0}, {0, -0.5f});
    EXPECT_EQ(c.DisplayPositionToFieldCellPosition(leftEdge + eng::Vector3(-0.001f, 0, 0)).X, -1);
    EXPECT_EQ(c.DisplayPositionToFieldCellPosition(leftEdge + eng::Vector3(0.001f, 0, 0)).X, 0);
    EXPECT_EQ(c.DisplayPositionToFieldCellPosition(bottomEdge + eng::Vector3(0, 0, -0.001f)).Y, -1);
    // Far off the grid nothing is clamped.
    EXPECT_EQ(c.DisplayPositionToFieldCellPosition(c.ToWorldPosition({120, 50}, {0, 0})).X, 120);
}

TEST_F(PositionConverterTest, ScenePointsReachTheCanvasThroughBothCameras) {
    // The battle camera looks down +z at the field; the canvas is an overlay over the whole screen.
    auto& cameraObject = engine.CreateGameObject("BattleCamera");
    cameraObject.GetTransform().SetPosition({0, 0, -10});
    auto& battleCamera = cameraObject.AddComponent<eng::Camera>();
    auto& canvasObject = engine.CreateGameObject("Canvas");
    auto& canvasRect = canvasObject.AddComponent<eng::RectTransform>();
    canvasObject.AddComponent<eng::Canvas>();
    const auto& device = engine.GetDevice();
    const eng::Vector2 screenCentre{device.ScreenWidth() / 2.0f, device.ScreenHeight() / 2.0f};

    auto& node = Node({});
    PositionConverter c(node, &battleCamera, nullptr, &canvasRect, false);
    const eng::Vector3 seenAtCentre{0, 0, 0};
    const eng::Vector2 atCentre = c.WorldPositionToCanvasPosition(seenAtCentre);
    // The expected position comes from the screen's centre through the other conversion, so the
    // test does not assume where the canvas has its origin. The checks that follow compare
    // differences for the same reason.
    const eng::Vector2 fromScreen = c.ScreenPointToCanvasPosition(canvasRect, screenCentre);
    EXPECT_NEAR(atCentre.x, fromScreen.x, 1e-3f);
    EXPECT_NEAR(atCentre.y, fromScreen.y, 1e-3f);
    // One world unit up is a tenth of the view's height (orthographic size 5) above the centre.
    const eng::Vector2 above = c.WorldPositionToCanvasPosition({0, 1, 0});
    // Orthographic size 5 is half the view's height, so 10 world units fill the screen; on a
    // screen 1000 high, one unit would be 100.
    EXPECT_NEAR(above.y - atCentre.y, device.ScreenHeight() / 10.0f, 1e-2f);
    EXPECT_NEAR(above.x - atCentre.x, 0, 1e-3f);
    const eng::Vector2 cell = c.FieldPositionToCanvasPosition({46, 19});
    const eng::Vector2 cellCentre = c.WorldPositionToCanvasPosition(c.ToWorldPosition({46, 19}, {0, 0}));
    // Exact equality holds because the shortcut must give the same result as the two conversions
    // in a row with no offset in the cell.
    EXPECT_EQ(cell, cellCentre);
    const eng::Vector2 screenRight = c.ScreenPointToCanvasPosition(canvasRect, screenCentre + eng::Vector2{100, 0});
    // 100 screen pixels are 100 canvas units, so this canvas applies no scaling of its own.
    EXPECT_NEAR(screenRight.x - fromScreen.x, 100, 1e-3f);
}

}  // namespace
