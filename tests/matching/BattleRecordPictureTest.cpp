// The replay list's first tab with two stored replays, painted on the window layer's software
// surface (no display needed): both players' names of each item show where their texts stand.

#include "BattleRecordFixture.h"

#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/window/SdlPictureBackend.h"

#include <algorithm>
#include <memory>

namespace BattleRecordTesting {
namespace {

// The screen, the picture read back and the bounds of the pixel count share this size, so a text's
// screen position is also its pixel position.
constexpr int Width = 1334;
constexpr int Height = 750;

// The engine takes ownership of the backend. The plain pointer left in out is for saving the
// screenshot and is valid only while the engine keeps the backend.
std::unique_ptr<eng::IRenderBackend> MakePictureBackend(Platform::Window::SdlPictureBackend*& out) {
    auto backend = std::make_unique<Platform::Window::SdlPictureBackend>();
    out = backend.get();
    return backend;
}

class BattleRecordPicture : public BattleRecordTest {
protected:
    BattleRecordPicture() : BattleRecordTest(MakePictureBackend(backend), Width, Height) {}

    // White letter pixels inside the text's rectangle on the screen.
    int LetterPixels(const eng::Texture2D& screen, const eng::Camera& camera, const eng::Text& text) {
        // Corners 0 and 2 are opposite ones, the low and the high end of the rectangle. The loops
        // cut the area to the screen, so a text that lies outside counts no pixels.
        const auto corners = text.GetGameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
        const eng::Vector3 low = camera.WorldToScreenPoint(corners[0]);
        const eng::Vector3 high = camera.WorldToScreenPoint(corners[2]);
        int lit = 0;
        for (int y = std::max(0, static_cast<int>(low.y)); y < std::min(Height, static_cast<int>(high.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(low.x)); x < std::min(Width, static_cast<int>(high.x)); ++x) {
                const eng::Color32 c = screen.GetPixel(x, y);
                // A pixel counts when red, green and blue are each above 200, so strongly coloured
                // pixels stay out.
                lit += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
            }
        }
        return lit;
    }

    // Static because the base class constructor's argument already writes to it. A normal member
    // with this initialiser would be set back to null once the base was built.
    static inline Platform::Window::SdlPictureBackend* backend = nullptr;
};

TEST_F(BattleRecordPicture, TheFirstTabsTwoItemsShowBothPlayersNames) {
    AddSingle(MakeRecord(2, 1, "2026-12-14 10:00:00", {kLocalPlayer, 77}));
    AddSingle(MakeRecord(2, 2, "2026-12-14 11:00:00", {kLocalPlayer, 88}));
    BattleRecordScene& screen = Open(RecordType::Single);
    // Gives the items a few more frames to be laid out and painted before the picture is read.
    Frames(4);
    const auto items = screen.SingleObjects();
    ASSERT_EQ(items.size(), 2u);
    std::string error;
    EXPECT_TRUE(backend->SaveScreenshot(std::string(ZV_BINARY_DIR) + "/replay_list.png", &error)) << error;
    eng::Texture2D picture(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
    const eng::Camera* camera = screen.GetGameObject().GetComponentInChildren<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    for (const auto* item : items) {
        for (std::size_t side = 0; side < 2; ++side) {
            const eng::Text* name = item->playerRecord[side].UserNameText.Get();
            ASSERT_NE(name, nullptr);
            // More than a few stray bright pixels, so an empty or hidden name fails.
            EXPECT_GT(LetterPixels(picture, *camera, *name), 30) << name->GetText();
        }
    }
    // Battle 2 was added last and stands on top, with player 88 on its second side.
    EXPECT_EQ(items[0]->playerRecord[1].UserNameText->GetText(), "P88") << "newest first";
    // Each tab button carries its label from the string table, drawn on the button.
    const std::pair<const char*, const char*> tabs[] = {
        {"SingleTab", "Record_Single"}, {"TagTab", "Record_Tag"}, {"RecommendTab", "Record_Recommended"}};
    for (const auto& [tab, key] : tabs) {
        // Looks up a path such as "Canvas/SingleTab/Label" below the screen's own object.
        const eng::Transform* label = screen.GetTransform().Find(std::string("Canvas/") + tab + "/Label");
        ASSERT_NE(label, nullptr) << tab;
        const eng::Text* text = label->GetGameObject().GetComponent<eng::Text>();
        ASSERT_NE(text, nullptr) << tab;
        // The fixture has no filled text for these keys, so the label shows the key itself.
        EXPECT_EQ(text->GetText(), MenuServices::GetText(key)) << tab;
        EXPECT_GT(LetterPixels(picture, *camera, *text), 100) << tab;
    }

    // The laid-out item's buttons: a name opens the player's panel, a card its deck, the watch
    // button the replay.
    items[0]->playerRecord[1].UserNameText->GetGameObject().GetComponent<eng::Button>()->Click();
    // The second side of the top item is player 88, whose panel has to open.
    EXPECT_EQ(screen.PlayerDetailPlayerId(), 88);
    items[0]->playerRecord[0].CardIconImages[2]->GetGameObject().GetComponent<eng::Button>()->Click();
    ASSERT_EQ(cardDetails.size(), 1u);
    // The card's position is passed on: the third icon has index 2, and the detail has to start
    // there.
    EXPECT_EQ(cardDetails[0].First, 2);
    items[1]->GetGameObject().GetTransform().Find("ShowButton")->GetGameObject().GetComponent<eng::Button>()->Click();
    ASSERT_EQ(replays.size(), 1u);
    // The replay was started from the first tab, so it has to lead back to that tab.
    EXPECT_EQ(replays[0].Back, BattleRecordServices::LoadScene::BattleRecordSingle);
}

}  // namespace
}  // namespace BattleRecordTesting
