// Units drawn on the window layer's software surface (no display), in the order a person reads a
// tilted field: the unit lower on the screen stands in front, whole, where two overlap; and a
// tower's hit-point number stays readable with a unit and its bar standing right over it.

#include "BattleSceneFixture.h"
#include "battle_view/units/CardFollowerUIBase.h"
#include "battle_view/units/SortingOrderUpdaterByY.h"
#include "battle_view/units/UnitObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::CardFollowerUIBase;
using Modules::BattleView::SortingOrderUpdaterByY;
using Modules::BattleView::UnitObject;

constexpr int Width = 480;
constexpr int Height = 270;

class UnitOrderPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    UnitOrderPicture() { engine.GetDevice().SetScreenSize(Width, Height); }

    static UnitObject* ObjectOf(UnitBehaviourBase& view) { return dynamic_cast<UnitObject*>(view.UnitObject()); }

    static void Show(UnitBehaviourBase& view, bool shown) {
        std::vector<eng::Renderer*> renderers;
        ObjectOf(view)->GetGameObject().GetComponentsInChildren<eng::Renderer>(false, renderers);
        for (eng::Renderer* r : renderers) {
            r->SetEnabled(shown);
        }
    }

    // The unit stands where its place says, sorted for it.
    static void Place(UnitBehaviourBase& view, eng::Vector3 position) {
        ObjectOf(view)->RootTrns()->SetPosition(position);
        ObjectOf(view)->GetComponent<SortingOrderUpdaterByY>()->UpdateSortingOrder();
    }

    // The field camera's picture now, and with the moving canvas over it when asked.
    std::vector<eng::Color32> Picture(bool withCanvas) {
        auto& renderer = engine.Extension<eng::SoftwareRenderer>();
        renderer.RenderCamera(*screen->battleFieldCamera);
        if (withCanvas) {
            renderer.RenderCamera(*screen->movingCanvasCamera);
        }
        eng::Texture2D picture(Width, Height);
        renderer.ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture.Pixels();
    }

    static bool Same(eng::Color32 a, eng::Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    // Seed 3's towers and, for the label case, the first unit that walks with a display (decks of
    // walking units and buildings).
    void Start() {
        BattleSetupOptions options;
        options.Seed = 3;
        options.Speed = 1;
        options.Decks = {{2, 3, 5, 7, 9, 10, 18, 19}, {2, 3, 5, 7, 9, 10, 18, 19}};
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        Frames(60);
    }
};

TEST_F(UnitOrderPicture, TheUnitLowerOnTheScreenDrawsWholeInFrontWhereTwoOverlap) {
    Start();
    if (HasFatalFailure()) {
        return;
    }
    // A tall fort and the wide king of the local side: their parts interleave by depth alone.
    UnitBehaviourBase* fort = nullptr;
    UnitBehaviourBase* king = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
        if (v.TeamId() != manager->MyTeamId() || ObjectOf(v) == nullptr) return;
        if (v.UnitName() == "BattleTower" && fort == nullptr) fort = &v;
        if (v.UnitName() == "MagicTower") king = &v;
    });
    ASSERT_NE(fort, nullptr);
    ASSERT_NE(king, nullptr);
    const eng::Vector3 at = ObjectOf(*fort)->RootTrns()->Position();
    // Rows run away from the camera along world z: a smaller z is lower on the screen.
    struct Case {
        const char* name;
        float kingDz;
        bool kingInFront;
    };
    const Case cases[] = {{"king just below the fort", -1.2f, true}, {"king just above the fort", 1.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(*fort, at);
        Place(*king, at + eng::Vector3{0.3f, 0, c.kingDz});
        Show(*fort, false);
        Show(*king, false);
        const auto empty = Picture(false);
        Show(*fort, true);
        const auto fortAlone = Picture(false);
        Show(*fort, false);
        Show(*king, true);
        const auto kingAlone = Picture(false);
        Show(*fort, true);
        const auto both = Picture(false);
        const auto& front = c.kingInFront ? kingAlone : fortAlone;
        const auto& back = c.kingInFront ? fortAlone : kingAlone;
        int overlap = 0;
        int covered = 0;
        for (std::size_t i = 0; i < both.size(); ++i) {
            if (Same(front[i], empty[i])) continue;
            overlap += Same(back[i], empty[i]) ? 0 : 1;
            covered += Same(both[i], front[i]) ? 0 : 1;
        }
        EXPECT_GT(overlap, 100) << "the two overlap on the screen";
        EXPECT_EQ(covered, 0) << "pixels of the lower unit covered by the higher one, of " << overlap << " overlapping";
    }
}

TEST_F(UnitOrderPicture, ATowersHitPointNumberIsNeverCoveredByAUnitStandingOverIt) {
    Start();
    if (HasFatalFailure()) {
        return;
    }
    UnitBehaviourBase* walker = nullptr;
    for (int i = 0; i < 1800 && walker == nullptr; ++i) {
        Frame();
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            const std::string& name = v.UnitName();
            if (walker == nullptr && name != "BattleTower" && name != "MagicTower" && ObjectOf(v) != nullptr && !v.IsDying() &&
                dynamic_cast<CardFollowerUIBase*>(v.FollowerUI()) != nullptr) {
                walker = &v;
            }
        });
    }
    ASSERT_NE(walker, nullptr) << "a unit with a display came on the field";
    Frames(2);  // its display settled
    int towers = 0;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& tower) {
        auto* display = dynamic_cast<CardFollowerUIBase*>(tower.FollowerUI());
        eng::Text* label = nullptr;
        if (auto* fort = dynamic_cast<Modules::BattleView::FortFollowerUI*>(display)) label = fort->HPText.Get();
        if (auto* king = dynamic_cast<Modules::BattleView::KingFollowerUI*>(display)) label = king->HPText.Get();
        if (label == nullptr || ObjectOf(tower) == nullptr) return;
        SCOPED_TRACE(tower.UnitName() + " " + label->GetText());
        ++towers;
        auto* bar = dynamic_cast<CardFollowerUIBase*>(walker->FollowerUI());
        auto* barRect = bar->GetComponent<eng::RectTransform>();
        const eng::Vector2 barWas = barRect->AnchoredPosition();
        const eng::Vector3 walkerWas = ObjectOf(*walker)->RootTrns()->Position();
        Show(*walker, false);
        barRect->SetAnchoredPosition({-10000, -10000});
        label->SetEnabled(false);
        const auto unlabelled = Picture(true);
        label->SetEnabled(true);
        const auto labelled = Picture(true);
        // Where the number's pixels are.
        int x0 = Width, y0 = Height, x1 = -1, y1 = -1;
        for (std::size_t i = 0; i < labelled.size(); ++i) {
            if (Same(labelled[i], unlabelled[i])) continue;
            const int x = static_cast<int>(i % Width), y = static_cast<int>(i / Width);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        ASSERT_GE(x1, 0) << "the number shows";
        const float cx = static_cast<float>(x0 + x1) / 2, cy = static_cast<float>(y0 + y1) / 2;
        // The walker's body over the number (half a unit up from its feet)...
        const eng::Vector3 towerAt = ObjectOf(tower)->RootTrns()->Position();
        eng::Vector3 best = towerAt;
        float bestOff = 1e9f;
        for (float dx = -3; dx <= 3; dx += 0.1f) {
            for (float dz = -4; dz <= 4; dz += 0.1f) {
                const eng::Vector3 p = towerAt + eng::Vector3{dx, 0, dz};
                const eng::Vector3 s = screen->battleFieldCamera->WorldToScreenPoint(p + eng::Vector3{0, 0.5f, 0});
                const float off = std::abs(s.y - cy) + std::abs(s.x - cx);
                if (off < bestOff) {
                    bestOff = off;
                    best = p;
                }
            }
        }
        Show(*walker, true);
        Place(*walker, best);
        // ...and its bar right on it.
        barRect->SetAnchoredPosition(display->GetComponent<eng::RectTransform>()->AnchoredPosition() +
                                     label->GetComponent<eng::RectTransform>()->AnchoredPosition());
        const auto crowded = Picture(true);
        // The glyphs' own pixels (their soft edges take in whatever lies under them).
        const eng::Color32 ink = eng::Color32::From(label->GetColor());
        auto inked = [&](eng::Color32 p) { return std::abs(p.r - ink.r) + std::abs(p.g - ink.g) + std::abs(p.b - ink.b) <= 12; };
        int glyph = 0;
        int lost = 0;
        int crowdedAround = 0;
        for (std::size_t i = 0; i < labelled.size(); ++i) {
            const int x = static_cast<int>(i % Width), y = static_cast<int>(i / Width);
            if (Same(labelled[i], unlabelled[i])) {
                crowdedAround += x >= x0 - 2 && x <= x1 + 2 && y >= y0 - 2 && y <= y1 + 2 && !Same(crowded[i], labelled[i]) ? 1 : 0;
                continue;
            }
            if (!inked(labelled[i])) continue;
            ++glyph;
            lost += inked(crowded[i]) ? 0 : 1;
        }
        EXPECT_GT(glyph, 20) << "the number shows";
        EXPECT_GT(crowdedAround, (x1 - x0) * (y1 - y0) / 4) << "the unit and its bar stand over the number";
        // A pixel at a glyph's edge may read as ink over a pale ground only: allow one in twenty.
        EXPECT_LE(lost * 20, glyph) << lost << " of " << glyph << " pixels of the number covered";
        Place(*walker, walkerWas);
        barRect->SetAnchoredPosition(barWas);
    });
    EXPECT_EQ(towers, 6);
}

}  // namespace
}  // namespace BattleViewTest
