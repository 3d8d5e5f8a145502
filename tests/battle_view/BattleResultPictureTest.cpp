// A whole fixture battle played to its end and its result shown on the battle screen, drawn on the
// window layer's software surface (no display): the winner's mark and the broken crowns' images
// light at their rectangles, the crowns left standing stay dark.

#include "BattleSceneFixture.h"

#include "battle_view/finish/BattleResultHUD.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace BattleViewTest {
namespace {

using Modules::BattleView::BattleResultHUD;
using W = core::BattleCoreConstants::Winner;

constexpr int Width = 667;
constexpr int Height = 375;

class BattleResultPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }
    BattleResultPicture() { engine.GetDevice().SetScreenSize(Width, Height); }

    eng::Color32 PixelAt(const eng::Texture2D& picture, const eng::Component& c) const {
        // On the screen, through the camera of the canvas it draws on.
        const eng::Vector2 centre = eng::ScreenCenterOf(*c.GetGameObject().GetComponent<eng::RectTransform>());
        return picture.GetPixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    }
};

// The panel's gold: strong red and green, little blue.
bool IsGold(eng::Color32 p) { return p.r > 200 && p.g > 160 && p.b < 110; }

TEST_F(BattleResultPicture, AFinishedBattlesResultShowsTheWinnersMarkAndTheBrokenCrownsAtTheirRectangles) {
    BattleSetupOptions options;
    options.Seed = 1;
    options.Speed = 40;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    BattleResultHUD* hud = screen->GetGameObject().GetComponentInChildren<BattleResultHUD>(true);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->GetGameObject().ActiveSelf()) << "hidden through the battle";
    RunToFinish();
    ASSERT_FALSE(HasFatalFailure());
    // The end of the battle plays the result: the blur, then the panel and its events.
    Frames(60 * 8);
    ASSERT_TRUE(hud->GetGameObject().ActiveSelf()) << "the result animation shows the panel";

    const auto& outcome = hud->Outcome();
    ASSERT_NE(outcome.Winner, W::Draw) << "the seed is chosen for a decided battle";
    ASSERT_NE(outcome.Winner, W::None);
    eng::Texture2D picture(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
    if (const char* dir = std::getenv("ZV_TEST_PICTURES")) {
        dynamic_cast<Platform::Window::SdlPictureBackend&>(engine.GetRenderBackend())
            .SaveScreenshot(std::string(dir) + "/battle_result.png");
    }

    // The field's blurred picture fills the screen behind the panel, out to its edges, though the
    // field's own camera is off by now.
    for (const auto& [x, y] : {std::pair{3, Height / 2}, std::pair{Width * 7 / 8, Height / 2}}) {
        const eng::Color32 p = picture.GetPixel(x, y);
        EXPECT_GT(p.r + p.g + p.b, 40) << x << "," << y;
    }

    const bool localWon = outcome.Winner == W::PlayerSide;
    eng::GameObject* winMark = localWon ? hud->_singleMyWinGO : hud->_singleEnemyWinGO;
    eng::GameObject* loseMark = localWon ? hud->_singleEnemyWinGO : hud->_singleMyWinGO;
    EXPECT_TRUE(winMark->ActiveInHierarchy());
    EXPECT_FALSE(loseMark->ActiveInHierarchy());
    EXPECT_TRUE(IsGold(PixelAt(picture, *winMark->GetComponent<eng::Image>())));
    EXPECT_FALSE(IsGold(PixelAt(picture, *loseMark->GetComponent<eng::Image>())));

    // Crowns a side won: the other team's broken buildings.
    const std::int32_t myCrowns = outcome.BrokenTowerNum[static_cast<std::size_t>(outcome.EnemyTeamId)];
    const std::int32_t enemyCrowns = outcome.BrokenTowerNum[static_cast<std::size_t>(outcome.MyTeamId)];
    EXPECT_GT(myCrowns + enemyCrowns, 0) << "a decided battle broke something";
    for (std::size_t i = 0; i < 3; ++i) {
        for (const bool mine : {true, false}) {
            SCOPED_TRACE((mine ? "local crown " : "enemy crown ") + std::to_string(i));
            const auto* tower = (mine ? hud->_myTowers : hud->_enemyTowers)[i];
            const bool broken = static_cast<std::int32_t>(i) < (mine ? myCrowns : enemyCrowns);
            EXPECT_EQ(tower->_activeImage->GetGameObject().ActiveSelf(), broken);
            EXPECT_EQ(IsGold(PixelAt(picture, *tower->_activeImage)), broken);
        }
    }
    BattleScene::Unload();
    Frames(2);
}

}  // namespace
}  // namespace BattleViewTest
