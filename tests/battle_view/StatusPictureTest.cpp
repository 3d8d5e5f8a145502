// The status displays in a battle frame drawn on the window layer's software surface (no
// display): the energy gauge's fill is as wide as the local player's energy, and the clock's text
// is painted inside its rectangle.

#include "BattleSceneFixture.h"
#include "ScreenCorners.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/hud/RemainingTimeHUD.h"
#include "battle_view/hud/StatusDisplaysContent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace BattleViewTest {
namespace {

using Modules::BattleView::StatusDisplaysLayout;

constexpr int Width = 480;
constexpr int Height = 270;

// The whole-points gauge's colour in the content.
constexpr eng::Color32 WholeGauge{140, 38, 217, 255};

// The three channel differences are added up, so 40 is one budget shared by red, green and blue
// and not a limit for each. Against WholeGauge {140, 38, 217} a pixel {150, 50, 230} is off by 10
// + 12 + 13 = 35 and counts as near; a sum of exactly 40 does not. Alpha is ignored.
bool Near(eng::Color32 pixel, eng::Color32 expected) {
    return std::abs(pixel.r - expected.r) + std::abs(pixel.g - expected.g) + std::abs(pixel.b - expected.b) < 40;
}

class StatusPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        // gtest runs this before it constructs the first fixture object, so the factory is already
        // in place when the BattleSceneFixture base is built. It is shared by the whole program:
        // without the reset in TearDownTestSuite later suites would still see it.
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    StatusPicture() { engine.GetDevice().SetScreenSize(Width, Height); }

    eng::RectTransform& Rect(const char* path) {
        eng::GameObject* object = engine.Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->GetComponent<eng::RectTransform>();
    }
    // Screen pixels of a rectangle: left, bottom, right, top.
    static std::array<int, 4> ScreenBox(const eng::RectTransform& rect) {
        // Rounds to the nearest pixel, since a cast alone would turn an edge at 99.9999 into 99.
        const auto [low, high] = ScreenCorners(rect);
        return {static_cast<int>(std::lround(low.x)), static_cast<int>(std::lround(low.y)),
                static_cast<int>(std::lround(high.x)), static_cast<int>(std::lround(high.y))};
    }
};

TEST_F(StatusPicture, TheGaugeFillsTheShareOfTheEnergyAndTheClocksTextIsPaintedInItsRectangle) {
    BattleSetupOptions options;
    // At the battle's own pace: 300 frames are its first five seconds.
    options.Speed = 1;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    Frames(300);
    eng::RectTransform& whole = Rect("BattleScene/HUD/EnergyHUD/EnergyGaugeInteger");
    // Past any running gain or use animation, the fill is the energy's share.
    auto expectedWidth = [this] {
        const float energy = static_cast<float>(manager->MyBackEndPlayer()->Energy.CurrentEnergy);
        // Ten points fill the whole width, so 4 points take 0.4 of it. The floor of 1 is what an
        // empty gauge is expected to show.
        return std::max(1.0f, energy * StatusDisplaysLayout::EnergyGaugeWidth / 10);
    };
    // Energy may change while frames pass, so the share is worked out again for each comparison.
    // The match is exact: the gauge has to settle on the very same float within 120 frames.
    for (int i = 0; i < 120 && whole.SizeDelta().x != expectedWidth(); ++i) {
        Frame();
    }
    ASSERT_EQ(whole.SizeDelta().x, expectedWidth());

    eng::Texture2D picture(Width, Height);
    // No frame may run between the match above and this read, because the picture, the fill's
    // width and the energy are compared as one moment.
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);

    const auto gauge = ScreenBox(whole);
    const int row = (gauge[1] + gauge[3]) / 2;
    int rightmost = -1;
    // Scans the full gauge width and 4 pixels more, so a fill that is too long is noticed as well
    // as one that is too short. If nothing matches, rightmost stays -1.
    for (int x = gauge[0]; x < gauge[0] + static_cast<int>(StatusDisplaysLayout::EnergyGaugeWidth) + 4; ++x) {
        if (Near(picture.GetPixel(x, row), WholeGauge)) {
            rightmost = x;
        }
    }
    SCOPED_TRACE("energy " + std::to_string(manager->MyBackEndPlayer()->Energy.CurrentEnergy));
    // The last filled column plus one is the end of the fill: a gauge from 20 whose last match is
    // 59 is 40 wide.
    EXPECT_NEAR(rightmost + 1 - gauge[0], expectedWidth(), 1.0f);

    eng::RectTransform& clockText = Rect("BattleScene/HUD/RemainingTimeHUD/Text");
    EXPECT_EQ(clockText.GetComponent<eng::Text>()->GetText(),
              Modules::BattleView::RemainingTimeHUD::TextOfSeconds(
                  Modules::BattleView::RemainingTimeHUD::WholeSeconds(manager->GetBackEnd()->RemainingTurn())));
    const auto box = ScreenBox(clockText);
    int bright = 0;
    for (int y = box[1]; y < box[3]; ++y) {
        for (int x = box[0]; x < box[2]; ++x) {
            const eng::Color32 p = picture.GetPixel(x, y);
            bright += p.r > 180 && p.g > 180 && p.b > 180;
        }
    }
    EXPECT_GT(bright, 10) << "the clock's glyphs are painted inside its rectangle";
}

// On a window-sized screen the displays grow by a whole factor about their corners, letters too.
TEST_F(StatusPicture, OnAWindowSizedScreenTheDisplaysAndTheirLettersGrowAboutTheirCorners) {
    constexpr int W = 1334;
    constexpr int H = 750;
    // Replaces the constructor's 480 by 270 before the scene is loaded.
    engine.GetDevice().SetScreenSize(W, H);
    LoadAndSetup({});
    ASSERT_FALSE(HasFatalFailure());
    Frames(60);
    const float scale = StatusDisplaysLayout::ScaleFor(H);
    ASSERT_EQ(scale, 4);
    const auto clock = ScreenBox(Rect("BattleScene/HUD/RemainingTimeHUD"));
    EXPECT_EQ(clock[2], W - 8) << "2 units from the right edge";
    EXPECT_EQ(clock[3], H - 8) << "2 units from the top";
    // 10 units at scale 4.
    EXPECT_EQ(clock[3] - clock[1], 40);

    eng::Texture2D picture(W, H);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, W, H}, 0, 0);
    int rows = 0;
    // Counts rows with at least one near-white pixel, which measures the digits' height and not
    // their area.
    for (int y = clock[1]; y < clock[3]; ++y) {
        bool lit = false;
        for (int x = clock[0]; x < clock[2] && !lit; ++x) {
            const eng::Color32 p = picture.GetPixel(x, y);
            lit = p.r > 180 && p.g > 180 && p.b > 180;
        }
        rows += lit ? 1 : 0;
    }
    EXPECT_GT(rows, 15) << "the clock's digits are drawn at the grown size";
}

}  // namespace
}  // namespace BattleViewTest
