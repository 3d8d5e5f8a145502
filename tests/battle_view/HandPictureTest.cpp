// The hand in a battle frame drawn on the window layer's software surface (no display): each shown
// card's panel is painted in its card's colour (grey while it is not affordable) inside its slot's
// rectangle.

#include "BattleSceneFixture.h"
#include "ScreenCorners.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "frame/CardWidgets.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace BattleViewTest {
namespace {

using Modules::BattleView::HandSetCardHUD;
using Modules::BattleView::HandSetCardHUDContainer;

constexpr int Width = 480;
constexpr int Height = 270;

class HandPicture : public BattleSceneFixture {
protected:
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }

    HandPicture() { engine.GetDevice().SetScreenSize(Width, Height); }
};

// The colour the panel is painted in: its card type's, grey while it is not affordable.
eng::Color Expected(const HandSetCardHUD& card) {
    const eng::Color colour = Modules::Common::CardSetting::GetCardTypeColor(static_cast<std::int32_t>(card.TargetCard->Type));
    if (card.image->GetMaterial() == eng::Material::UIGreyscale()) {
        const float g = colour.Grayscale();
        return {g, g, g, 1};
    }
    return colour;
}

TEST_F(HandPicture, EachShownCardIsPaintedInItsColourInsideItsSlot) {
    BattleSetupOptions options;
    options.Seed = 5;
    // At the battle's own pace: the computers play from the sixth second on.
    options.Speed = 1;
    // Cards of mixed costs: some are affordable while the rest of the hand still waits.
    options.Decks = {{3, 39, 2, 1, 10, 6, 8, 9}};
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    HandSetCardHUDContainer* container = HandSetCardHUDContainer::Instance();
    ASSERT_NE(container, nullptr);
    Frames(480);
    int checked = 0;
    int inColour = 0;
    // Frames in mid-battle where every card is shown and none is shaded over its upper right corner.
    for (int frame = 0; frame < 1200 && (checked == 0 || inColour == 0); ++frame) {
        Frame();
        bool usable = true;
        for (const auto& ref : container->handSetCardHUDs) {
            const HandSetCardHUD& card = *ref.Get();
            usable = usable && card.TargetCard != nullptr && card.contentWrapper->ActiveSelf() &&
                     card.progress->FillAmount() < 0.85f && card.LastStatus() == HandSetCardHUD::Status::Idling;
        }
        if (!usable) {
            continue;
        }
        eng::Texture2D picture(Width, Height);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        bool anyColour = false;
        for (const auto& ref : container->handSetCardHUDs) {
            const HandSetCardHUD& card = *ref.Get();
            SCOPED_TRACE("slot " + std::to_string(card.indexInHandSet) + " frame " + std::to_string(frame));
            const auto corners = ScreenCorners(*card.GetGameObject().GetComponent<eng::RectTransform>());
            const float x0 = corners[0].x;
            const float y0 = corners[0].y;
            const float x1 = corners[1].x;
            const float y1 = corners[1].y;
            ASSERT_GT(x1 - x0, 20);
            ASSERT_GT(y1 - y0, 20);
            EXPECT_GE(x0, 0);
            EXPECT_LE(x1, Width);
            // The upper right corner shows the panel alone; outside the slot lies something else.
            const eng::Color32 pixel = picture.GetPixel(static_cast<int>(x0 + (x1 - x0) * 0.93f), static_cast<int>(y0 + (y1 - y0) * 0.9f));
            const eng::Color32 expected = eng::Color32::From(Expected(card));
            EXPECT_LE(std::abs(pixel.r - expected.r), 2);
            EXPECT_LE(std::abs(pixel.g - expected.g), 2);
            EXPECT_LE(std::abs(pixel.b - expected.b), 2);
            const eng::Color32 beside = picture.GetPixel(static_cast<int>(x1 + 2), static_cast<int>(y0 + (y1 - y0) * 0.9f));
            EXPECT_FALSE(beside.r == expected.r && beside.g == expected.g && beside.b == expected.b);
            anyColour = anyColour || card.LastUseable();
            ++checked;
        }
        inColour += anyColour ? 1 : 0;
    }
    EXPECT_GE(checked, 4);
    EXPECT_GE(inColour, 1);
}

}  // namespace
}  // namespace BattleViewTest
