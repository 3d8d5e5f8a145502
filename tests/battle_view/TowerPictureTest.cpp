// The towers in a battle frame drawn on the window layer's software surface (no display): each
// tower's stand-in colour shows where the field camera sees its cell.

#include "BattleSceneFixture.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/scene/PositionConverter.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace BattleViewTest {
namespace {

namespace eng = Platform::Engine;

constexpr int Width = 480;
constexpr int Height = 270;

// The shipped stand-ins' player colours (data/assetbundles/models.txt); the enemy's lean to red
// as the asset tool makes them.
struct Rgb {
    float r, g, b;
};
Rgb PlayerColour(const std::string& name) { return name == "MagicTower" ? Rgb{0.95f, 0.80f, 0.20f} : Rgb{0.55f, 0.60f, 0.75f}; }
Rgb EnemyColour(const std::string& name) {
    // Red moves halfway to full and the other two are halved: {0.55, 0.60, 0.75} becomes {0.775,
    // 0.30, 0.375}.
    const Rgb p = PlayerColour(name);
    return {std::min(1.0f, p.r * 0.5f + 0.5f), p.g * 0.5f, p.b * 0.5f};
}

// Shading changes brightness, not hue: compare the pixel's colour direction.
float HueDistance(eng::Color32 pixel, Rgb expected) {
    // Each colour is divided by its own channel sum, so the pixel's 0 to 255 and the table's 0 to
    // 1 need no common scale: {50, 100, 50} and {100, 200, 100} both give the shares {0.25, 0.5,
    // 0.25}.
    const float sum = static_cast<float>(pixel.r + pixel.g + pixel.b);
    const float esum = expected.r + expected.g + expected.b;
    // Black has no hue and would divide by zero. Two sets of shares are at most 2 apart, so 3 is
    // farther than any real colour.
    if (sum <= 0 || esum <= 0) return 3;
    return std::abs(pixel.r / sum - expected.r / esum) + std::abs(pixel.g / sum - expected.g / esum) +
           std::abs(pixel.b / sum - expected.b / esum);
}

class TowerPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    TowerPicture() { engine.GetDevice().SetScreenSize(Width, Height); }
};

TEST_F(TowerPicture, EachTowersStandInColourShowsWhereTheFieldCameraSeesItsCell) {
    for (const int seat : {0, 1}) {
        SCOPED_TRACE("seat team " + std::to_string(seat));
        BattleSetupOptions options;
        options.Seed = 3;
        options.SeatTeam = seat;
        // At the battle's own pace: 300 frames are its first five seconds.
        options.Speed = 1;
        // Both seats run in one fixture object, so what the first battle left in these members is
        // cleared before the second is loaded.
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        // A fatal failure inside LoadAndSetup returns only from that function, so the test has to
        // stop itself here.
        if (HasFatalFailure()) {
            return;
        }
        Frames(300);
        eng::Texture2D picture(Width, Height);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        const auto* converter = screen->GetPositionConverter();
        ASSERT_NE(converter, nullptr);
        int towers[2] = {0, 0};
        screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase& view) {
            const std::string& name = view.UnitName();
            if (name != "BattleTower" && name != "MagicTower") {
                return;
            }
            const auto* state = manager->GetBackEnd()->FindUnitState(id);
            ASSERT_NE(state, nullptr);
            const bool local = view.TeamId() == manager->MyTeamId();
            ++towers[local ? 0 : 1];
            // The path is field cell to world to screen, through the same camera that drew the
            // picture; the casts below pick the pixel that contains the point.
            const eng::Vector3 s =
                screen->battleFieldCamera->WorldToScreenPoint(converter->ToWorldPosition(state->Position(), {0, 0}));
            const eng::Color32 pixel = picture.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
            const Rgb own = local ? PlayerColour(name) : EnemyColour(name);
            const Rgb other = local ? EnemyColour(name) : PlayerColour(name);
            SCOPED_TRACE(name + (local ? " local" : " enemy") + " at " + std::to_string(static_cast<int>(s.x)) + "," +
                         std::to_string(static_cast<int>(s.y)) + " pixel " + std::to_string(pixel.r) + "," +
                         std::to_string(pixel.g) + "," + std::to_string(pixel.b));
            // The first check asks for the right hue, the second for the right team. For a
            // BattleTower the two teams' colours are about 0.49 apart, far more than the 0.08
            // allowed.
            EXPECT_LT(HueDistance(pixel, own), 0.08f);
            EXPECT_LT(HueDistance(pixel, own), HueDistance(pixel, other));
        });
        // Also catches a walk that found no towers and so compared no pixels.
        EXPECT_EQ(towers[0], 3);
        EXPECT_EQ(towers[1], 3);
        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest
