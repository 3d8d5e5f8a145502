/*
 * Pins down how a sorter turns an object's height into the sorting order of its renderers: the
 * offset minus a hundred times the height, cut to a whole number. The fixture boots a bare engine
 * without a battle, and Unit builds an object with a sprite of its own and one on a child. The
 * tests differ in when sorting happens, which renderers take part and along which axis height is
 * measured.
 */
#include "battle_view/units/SortingOrderUpdaterByY.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Renderer.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::SortingOrderUpdaterByY;

class SortingOrderTest : public ::testing::Test {
protected:
    SortingOrderTest() {
        // The scene has to be registered before Boot, and its builder is empty, so the objects
        // under test are those that Unit and the tests create.
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }

    // An object with a sprite of its own and one on a child.
    eng::GameObject& Unit(float height) {
        auto& root = engine.CreateGameObject("Unit");
        root.GetTransform().SetPosition({3, height, 4});
        // Both pointers are overwritten by the next call, so a test with two units must copy the
        // first unit's pointers before making the second.
        own = &root.AddComponent<eng::SpriteRenderer>();
        child = &engine.CreateGameObject("Shadow", &root.GetTransform()).AddComponent<eng::SpriteRenderer>();
        return root;
    }

    // Declared before the engine, which is constructed from it and is destroyed first.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    eng::SpriteRenderer* own = nullptr;
    eng::SpriteRenderer* child = nullptr;
};

TEST_F(SortingOrderTest, LowerObjectsGetLargerOrdersTruncatedTowardZero) {
    struct Case {
        float height, offset;
        int order;
    };
    // Height 1.234 gives -123.4, cut to -123. Height 0.009 gives -0.9, cut to 0 where rounding
    // down would give -1. Height 1 with offset 1000 gives 900.
    const Case cases[] = {{1.234f, 0, -123}, {-0.5f, 0, 50}, {0.009f, 0, 0}, {-0.009f, 0, 0}, {1.0f, 1000, 900}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.height);
        auto& unit = Unit(k.height);
        auto& sorter = unit.AddComponent<SortingOrderUpdaterByY>();
        sorter.offset = k.offset;
        // Adding the component already sorted once with the default offset, so the new offset
        // needs this explicit call.
        sorter.UpdateSortingOrder();
        EXPECT_EQ(own->SortingOrder(), k.order);
        EXPECT_EQ(child->SortingOrder(), k.order);
    }
}

TEST_F(SortingOrderTest, SortsEveryFrameOrOnlyAtTheFirstEnable) {
    auto& everyFrame = Unit(1);
    everyFrame.AddComponent<SortingOrderUpdaterByY>();
    auto* everyFrameSprite = own;
    EXPECT_EQ(everyFrameSprite->SortingOrder(), -100) << "sorted when first enabled";

    auto& once = Unit(1);
    // Inactive while the component is added, so that its first enable comes after the flag has
    // been cleared.
    once.SetActive(false);
    once.AddComponent<SortingOrderUpdaterByY>().updateAtEveryFrame = false;
    once.SetActive(true);
    auto* onceSprite = own;
    EXPECT_EQ(onceSprite->SortingOrder(), -100);

    everyFrame.GetTransform().SetPosition({0, 2, 0});
    once.GetTransform().SetPosition({0, 2, 0});
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(everyFrameSprite->SortingOrder(), -200);
    EXPECT_EQ(onceSprite->SortingOrder(), -100);
    once.SetActive(false);
    once.SetActive(true);
    EXPECT_EQ(onceSprite->SortingOrder(), -100) << "a later enable does not sort again";
}

TEST_F(SortingOrderTest, SpritesInactiveOrAddedAfterTheFirstSortAreNeverSorted) {
    auto& unit = Unit(0.5f);
    // The first sort runs when the sorter is added, so the child has to be hidden before that to
    // be left out.
    child->GetGameObject().SetActive(false);
    auto& sorter = unit.AddComponent<SortingOrderUpdaterByY>();
    auto& late = engine.CreateGameObject("Late", &unit.GetTransform()).AddComponent<eng::SpriteRenderer>();
    child->GetGameObject().SetActive(true);
    engine.Step(0.1f);
    EXPECT_EQ(own->SortingOrder(), -50);
    EXPECT_EQ(child->SortingOrder(), 0);
    EXPECT_EQ(late.SortingOrder(), 0);
    // A direct call works on the same sprites as the first sort, so the late one keeps order 0.
    sorter.UpdateSortingOrder();
    EXPECT_EQ(late.SortingOrder(), 0);
}

// The units' form: the height along a tilted camera's up, given to every renderer under the
// object, meshes and renderers that came in after the first sort included.
TEST_F(SortingOrderTest, AlongAnAxisEveryRendererMeshesAndLateOnesGetTheOrder) {
    auto& unit = Unit(0);  // at (3, 0, 4)
    auto& sorter = unit.AddComponent<SortingOrderUpdaterByY>();
    // The position's product with the axis is 4 * 0.8 = 3.2, hence -5000 - 320 = -5320. The axis
    // is used as given: scaled to length 1 it would give about 3.39.
    sorter.heightAxis = {0, 0.5f, 0.8f};
    sorter.everyRenderer = true;
    sorter.offset = -5000;
    auto& mesh = engine.CreateGameObject("Model", &unit.GetTransform()).AddComponent<eng::MeshRenderer>();
    sorter.UpdateSortingOrder();
    for (const eng::Renderer* r : {static_cast<eng::Renderer*>(own), static_cast<eng::Renderer*>(child), static_cast<eng::Renderer*>(&mesh)}) {
        EXPECT_EQ(r->SortingOrder(), -5320);
    }
    // The height drops to 3 * 0.8 = 2.4, which gives -5240.
    unit.GetTransform().SetPosition({3, 0, 3});
    engine.Step(0.1f);
    EXPECT_EQ(mesh.SortingOrder(), -5240) << "lower on the screen, drawn later";
}

}  // namespace
