/*
 * Tests a grid that places the children of its object in rows of five, in sibling order. Children
 * for which the hint function gives a key are remembered with their cell, so a later layout can
 * slide them from the old cell to the new one, while the others jump. Layout takes two flags: the
 * first also resizes the parent, the second places everything at once without a slide. The
 * expected numbers follow from a cell step of 136 across and 193 down, starting at (12, 5).
 */
#include "frame/SimpleGrid.h"

#include "FrameFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

using namespace FrameTesting;
using Modules::Common::SimpleGrid;

// The number the hint function reads from an item. The default -1 stands for an item without a
// key.
class Keyed : public eng::Cloneable<Keyed> {
public:
    int key = -1;
};

class SimpleGridTest : public FrameTest {
protected:
    // The container is a plain object without a rectangle, which the resize test relies on to
    // provoke its exception.
    SimpleGridTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        container = &engine.CreateGameObject("List");
        grid = &container->AddComponent<SimpleGrid>();
    }
    eng::GameObject& AddItem(int key) {
        auto& item = engine.CreateGameObject("Item" + std::to_string(key), &container->GetTransform());
        item.AddComponent<Keyed>().key = key;
        return item;
    }
    // Looks up by sibling index and not by key, so the answer changes when items are reordered.
    eng::Vector3 At(std::size_t i) const { return container->GetTransform().GetChild(i).LocalPosition(); }
    void UseKeys() {
        grid->SetHintFunc([](const eng::GameObject& go) { return go.GetComponent<Keyed>()->key; });
    }

    eng::GameObject* container = nullptr;
    SimpleGrid* grid = nullptr;
};

TEST_F(SimpleGridTest, SevenChildrenWithTheDefaultsLieInRowsOfFive) {
    for (int i = 0; i < 7; ++i) {
        AddItem(i);
    }
    grid->Layout(false, false);
    // Cell i lies at x = 12 + 136 * (i % 5) and y = 5 - 193 * (i / 5). Item 6 is in column 1 of
    // row 1, which gives (148, -188).
    const eng::Vector3 expected[] = {{12, 5, 0}, {148, 5, 0}, {284, 5, 0}, {420, 5, 0}, {556, 5, 0}, {12, -188, 0}, {148, -188, 0}};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(At(i), expected[i]) << i;
    }
    EXPECT_FALSE(grid->OnTween());
}

TEST_F(SimpleGridTest, AKeyedItemSlidesFromItsOldCellAndAnUnkeyedOneJumps) {
    UseKeys();
    auto& moved = AddItem(3);
    for (int k : {10, 11, 12, 13, 14}) {
        AddItem(k);
    }
    auto& loose = AddItem(-1);
    // The immediate layout records the first cell of each keyed item, which is where the later
    // slide starts.
    grid->Layout(false, true);
    EXPECT_EQ(moved.GetTransform().LocalPosition(), (eng::Vector3{12, 5, 0}));
    // Item 3 goes to the end, the unkeyed item to index 5.
    moved.GetTransform().SetSiblingIndex(6);
    grid->Layout(false, false);
    // Right after the call the keyed item still stands in its old cell and only begins to move,
    // while the unkeyed one is already at index 5.
    EXPECT_TRUE(grid->OnTween());
    EXPECT_EQ(moved.GetTransform().LocalPosition(), (eng::Vector3{12, 5, 0}));
    EXPECT_EQ(loose.GetTransform().LocalPosition(), (eng::Vector3{12, -188, 0}));
    engine.Step(0.15f);  // half way: the sine ease is at one half
    const auto half = moved.GetTransform().LocalPosition();
    // From (12, 5) to index 6 at (148, -188), so half way is (80, -91.5).
    EXPECT_NEAR(half.x, (12 + 148) / 2.0f, 1e-3);
    EXPECT_NEAR(half.y, (5 - 188) / 2.0f, 1e-3);
    engine.Step(0.15f);
    // Two steps of 0.15 s may add up to slightly less than the full 0.3 s, so a small extra step
    // carries the slide past its end.
    engine.Step(0.05f);
    EXPECT_FALSE(grid->OnTween());
    EXPECT_EQ(moved.GetTransform().LocalPosition(), (eng::Vector3{148, -188, 0}));
    // The finished slide is the start of the next layout.
    moved.GetTransform().SetSiblingIndex(0);
    grid->Layout(false, false);
    EXPECT_EQ(moved.GetTransform().LocalPosition(), (eng::Vector3{148, -188, 0}));
}

TEST_F(SimpleGridTest, ALayoutDuringASlideStartsFromTheLastCompletedLayout) {
    UseKeys();
    auto& a = AddItem(1);
    AddItem(2);
    grid->Layout(false, true);
    a.GetTransform().SetSiblingIndex(1);
    grid->Layout(false, false);  // a: (12, 5) -> (148, 5)
    // A third of the way into the slide, so the item stands between its two cells. The next layout
    // must take it back to the recorded cell and not start from this place in between.
    engine.Step(0.1f);
    grid->Layout(false, false);  // again before the end: still from the recorded (12, 5)
    EXPECT_EQ(a.GetTransform().LocalPosition(), (eng::Vector3{12, 5, 0}));
}

TEST_F(SimpleGridTest, ResizeParentCountsRowsAndNeedsRectangles) {
    for (int i = 0; i < 11; ++i) {
        AddItem(i);
    }
    // The container has no rectangle to measure, so resizing throws, but only after the children
    // were placed: index 10 is row 2, and 5 - 2 * 193 = -381.
    EXPECT_THROW(grid->Layout(true, true), std::logic_error);
    EXPECT_EQ(At(10), (eng::Vector3{12, -381, 0}));  // laid out before the resize is tried

    auto& parent = engine.CreateGameObject("Viewport");
    auto& parentRect = parent.AddComponent<eng::RectTransform>();
    parentRect.SetSizeDelta({700, 10});
    auto& list = engine.CreateGameObject("List2", &parent.GetTransform());
    list.AddComponent<eng::RectTransform>();  // pivot at the centre, 100 high: top edge at +50
    auto& grid2 = list.AddComponent<SimpleGrid>();
    for (int i = 0; i < 11; ++i) {
        engine.CreateGameObject("Cell", &list.GetTransform());
    }
    grid2.Layout(true, true);
    EXPECT_EQ(parentRect.SizeDelta().x, 700);
    // Eleven cells make three rows, so the height is -10 - 50 + 579 = 519. The width of 700 set
    // above must stay as it was.
    EXPECT_FLOAT_EQ(parentRect.SizeDelta().y, 2 * -5.0f - 50 + 193 * 3);
}

TEST_F(SimpleGridTest, RectangleChildrenAreMovedThroughTheirLayout) {
    auto& parent = container->AddComponent<eng::RectTransform>();
    (void)parent;
    auto& item = engine.CreateGameObject("Cell", &container->GetTransform());
    auto& rect = item.AddComponent<eng::RectTransform>();
    // Anchored to the parent's top left corner, while the parent's own origin is at its centre.
    // Anchored and local positions therefore differ, and the grid has to allow for that.
    rect.SetAnchors({0, 1}, {0, 1});
    grid->Layout(false, true);
    // The cell position must still hold after the rectangle has worked out its place again.
    rect.ApplyLayout();
    EXPECT_EQ(item.GetTransform().LocalPosition(), (eng::Vector3{12, 5, 0}));
}

}  // namespace
