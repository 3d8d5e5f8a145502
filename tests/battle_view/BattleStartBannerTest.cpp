// The start banner on a window-sized screen: shown while the start animation plays, each name on
// a row of its own in text a person reads, and gone once the animation ends.

#include "BattleSceneFixture.h"
#include "ScreenCorners.h"
#include "battle_view/finish/BattleStartHUD.h"
#include "battle_view/finish/MatchAnimator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

class BattleStartBanner : public BattleSceneFixture {
protected:
    BattleStartBanner() { engine.GetDevice().SetScreenSize(Width, Height); }
    // Half the window's size: the layout follows the screen, and frames paint quicker.
    static constexpr int Width = 667;
    static constexpr int Height = 375;
};

struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// In screen pixels.
Box BoxOf(const eng::Text& text) {
    const auto corners = ScreenCorners(*text.GetGameObject().GetComponent<eng::RectTransform>());
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

TEST_F(BattleStartBanner, ShowsEveryNameApartInReadableTextWhileTheStartPlaysAndGoesWithIt) {
    BattleSetupOptions setup;
    setup.Players = 4;
    LoadAndSetup(setup);
    ASSERT_NE(screen->matchAnimator, nullptr);
    const Modules::BattleView::BattleStartHUD& banner = *screen->matchAnimator->_battleStartHUD;
    EXPECT_TRUE(banner.GetGameObject().ActiveInHierarchy()) << "shown by the start";
    const std::vector<const eng::Text*> texts{banner._arenaName.Get(), banner._player1Name.Get(), banner._player2Name.Get(),
                                              banner._enemy1Name.Get(), banner._enemy2Name.Get()};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(texts[i], nullptr) << i;
        // The arena's text comes from the string table, which this screen has none of.
        if (i > 0) {
            EXPECT_FALSE(texts[i]->GetText().empty()) << i;
        }
        EXPECT_GE(texts[i]->FontSize(), Height / 30) << i;
        const Box box = BoxOf(*texts[i]);
        EXPECT_GE(box.y1 - box.y0, static_cast<float>(texts[i]->FontSize())) << i << ": the row holds its text";
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(box.Overlaps(BoxOf(*texts[j]))) << texts[i]->GetText() << " over " << texts[j]->GetText();
        }
    }
    // The own side left of the middle, the enemies right of it.
    EXPECT_LT(BoxOf(*texts[1]).x1, Width / 2.0f);
    EXPECT_GT(BoxOf(*texts[3]).x0, Width / 2.0f);
    Frames(150);
    EXPECT_FALSE(banner.GetGameObject().ActiveInHierarchy()) << "the start animation has ended";
}

}  // namespace
}  // namespace BattleViewTest
