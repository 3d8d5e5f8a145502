/*
 * Checks how UI rectangles are laid out and how points travel between a rectangle, the world and
 * the screen. Layout runs from the canvas down: anchors pick a part of the parent's rectangle, and
 * size, position and pivot then place the child against it, which the tests read back as world
 * corners. The camera tests put a canvas in front of a camera, where the same pixels map to scaled
 * world units. No test steps a frame, so a change must show in the next read.
 */
#include "UiFixture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <array>
#include <cmath>
#include <string>

namespace EngineTesting {
namespace {

// One row of layout input with the corners it must give. sizeDelta is added to the anchored span:
// with anchors from 0 to 1, -20 makes the width 200 - 20 = 180.
struct LayoutCase {
    eng::Vector2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    eng::Vector3 lowerLeft, upperRight;  // world corners on the 200 x 100 overlay canvas
};

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, AnchorsPositionAndSizeGiveTheWorldCorners) {
    const LayoutCase cases[] = {
        // centred 100 x 100 box at the canvas centre
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, {50, 0, 0}, {150, 100, 0}},
        // stretched over the whole canvas with a 10 px inset
        {{0, 0}, {1, 1}, {0, 0}, {-20, -20}, {0.5f, 0.5f}, {10, 10, 0}, {190, 90, 0}},
        // anchored to the lower-left corner, pivot lower-left, moved by (5, 7)
        {{0, 0}, {0, 0}, {5, 7}, {30, 20}, {0, 0}, {5, 7, 0}, {35, 27, 0}},
        // right half, pivot upper-right
        {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {1, 1}, {100, 0, 0}, {200, 100, 0}},
    };
    for (const auto& c : cases) {
        eng::GameObject& o = MakeRect("R", *canvas, c.sizeDelta);
        auto& r = *o.GetComponent<eng::RectTransform>();
        // The size was set by MakeRect before the anchors. Changing anchors or pivot must leave
        // the stored size and position as they are, or the rows would not come out.
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.SetAnchoredPosition(c.anchoredPosition);
        r.SetPivot(c.pivot);
        // The corners run from the lower left by way of the upper left to the upper right, so 0
        // and 2 span the box and 1 mixes their coordinates.
        auto corners = r.GetWorldCorners();
        EXPECT_EQ(corners[0], c.lowerLeft);
        EXPECT_EQ(corners[2], c.upperRight);
        EXPECT_EQ(corners[1], (eng::Vector3{c.lowerLeft.x, c.upperRight.y, 0}));
    }
}

TEST_F(RectTransformTest, ChildFollowsItsParentsSizeAndPlace) {
    eng::GameObject& panel = MakeRect("Panel", *canvas, {100, 50}, {-20, 0});
    eng::GameObject& child = MakeRect("Child", panel, {0, 0});
    child.GetComponent<eng::RectTransform>()->StretchToParent();
    EXPECT_EQ(child.GetComponent<eng::RectTransform>()->ParentRect(), panel.GetComponent<eng::RectTransform>());
    EXPECT_EQ(panel.GetTransform().ChildCount(), 1u);
    // The panel's centre is at 100 - 20 = 80, and half its width is 50, so its left edge is at 30.
    // The stretched child shares that corner.
    EXPECT_EQ(child.GetComponent<eng::RectTransform>()->GetWorldCorners()[0], (eng::Vector3{30, 25, 0}));
    panel.GetComponent<eng::RectTransform>()->SetSizeDelta({60, 50});
    // Only the panel was resized: with a half width of 30 around the same centre, the child's left
    // edge moves to 50.
    EXPECT_EQ(child.GetComponent<eng::RectTransform>()->GetWorldCorners()[0], (eng::Vector3{50, 25, 0}));
}

TEST_F(RectTransformTest, WorldToScreenToRectangleLocalRoundTripsThroughACamera) {
    eng::GameObject& camObject = engine.CreateGameObject("Camera");
    auto& cam = camObject.AddComponent<eng::Camera>();
    cam.SetOrthographicSize(5);
    // Off the origin on purpose, so a conversion that forgot the camera's position would miss.
    camObject.GetTransform().SetPosition({3, -2, -10});
    eng::GameObject& camCanvas = MakeCanvas("CameraCanvas", &cam);
    eng::GameObject& box = MakeRect("Box", camCanvas, {40, 20}, {30, -10});
    auto& rect = *box.GetComponent<eng::RectTransform>();

    // The centre, two opposite corners of the 40 x 20 box and an uneven point inside it.
    const eng::Vector2 locals[] = {{0, 0}, {20, 10}, {-20, -10}, {7.5f, -3.25f}};
    for (eng::Vector2 local : locals) {
        eng::Vector3 world = box.GetTransform().TransformPoint({local.x, local.y, 0});
        eng::Vector2 screen = eng::WorldToScreenPoint(&cam, world);
        eng::Vector2 back;
        ASSERT_TRUE(eng::ScreenPointToLocalPointInRectangle(rect, screen, &cam, back));
        EXPECT_NEAR(back.x, local.x, 1e-3f);
        EXPECT_NEAR(back.y, local.y, 1e-3f);
    }
    // The canvas fills the camera's view: its centre is the screen centre, one unit a pixel.
    eng::Vector2 centre = eng::ScreenCenterOf(rect);
    EXPECT_NEAR(centre.x, 130, 1e-3f);
    EXPECT_NEAR(centre.y, 40, 1e-3f);
    // The box reaches from 110 to 150 across and from 30 to 50 up, so 149 is just inside and 151
    // just outside.
    EXPECT_TRUE(eng::RectangleContainsScreenPoint(rect, {149, 49}, &cam));
    EXPECT_FALSE(eng::RectangleContainsScreenPoint(rect, {151, 40}, &cam));
}

TEST_F(RectTransformTest, ARayAlongTheRectanglesPlaneFindsNoPoint) {
    eng::GameObject& camObject = engine.CreateGameObject("Camera");
    auto& cam = camObject.AddComponent<eng::Camera>();
    eng::GameObject& box = MakeRect("Box", *canvas, {40, 20});
    // A quarter turn about y puts the box edge-on to the camera. The ray through the screen's
    // centre then runs parallel to its plane and never meets it, which must give false rather than
    // a division by zero.
    box.GetTransform().SetLocalEulerAngles({0, 90, 0});
    eng::Vector2 local;
    EXPECT_FALSE(eng::ScreenPointToLocalPointInRectangle(*box.GetComponent<eng::RectTransform>(), {100, 50}, &cam, local));
}

// A canvas whose camera sits under it on its plane, as the battle screen's displays are built: a
// screen without height (a minimised window) leaves the canvas where it was instead of making its
// scale infinite and its place NaN, and every later size lays it out anew.
TEST_F(RectTransformTest, AScreenWithoutWidthOrHeightLeavesACameraCanvasWhereItWas) {
    eng::GameObject& camCanvas = MakeCanvas("CameraCanvas", nullptr);
    camCanvas.GetTransform().SetPosition({3, -2, 0});
    // The camera is a child of the canvas that is placed by it. A NaN place would pass down to the
    // camera and from there into the next layout, so it could not heal by itself.
    auto& cam = engine.CreateGameObject("CanvasCamera", &camCanvas.GetTransform()).AddComponent<eng::Camera>();
    cam.SetOrthographicSize(5);
    auto& canvasComponent = *camCanvas.GetComponent<eng::Canvas>();
    canvasComponent.SetPlaneDistance(0);
    canvasComponent.SetWorldCamera(&cam);
    auto& rect = *MakeRect("Box", camCanvas, {40, 20}, {30, -10}).GetComponent<eng::RectTransform>();
    // The reference from the healthy 200 x 100 screen, which each round below must get back to.
    const auto full = rect.GetWorldCorners();
    const auto finite = [](const std::array<eng::Vector3, 4>& corners) {
        for (const auto& c : corners) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return false;
        }
        return true;
    };
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{200, 0}, Size{0, 100}, Size{0, 0}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        engine.GetDevice().SetScreenSize(size.width, size.height);
        // The result is dropped; the call makes sure the rectangle is read while the screen has no
        // area.
        rect.GetWorldCorners();
        // One pixel now spans the whole height of the view, so the scale is 100 times that at
        // height 100: extreme, but still finite.
        engine.GetDevice().SetScreenSize(200, 1);
        EXPECT_TRUE(finite(rect.GetWorldCorners()));
        engine.GetDevice().SetScreenSize(200, 100);
        const auto again = rect.GetWorldCorners();
        for (std::size_t i = 0; i < again.size(); ++i) {
            // The sizes run one after another on the same canvas, so an error left over from one
            // round would show in the next as well.
            EXPECT_NEAR(again[i].x, full[i].x, 1e-3f);
            EXPECT_NEAR(again[i].y, full[i].y, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace EngineTesting
