// The displays along the top edge grow with a tall screen by whole steps: the clock, the points
// meter and the name plates keep their texts readable, and a plate's rows never run into each other.

#include "BattleSceneFixture.h"
#include "ScreenCorners.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace BattleViewTest {
namespace {

class TopDisplays : public BattleSceneFixture {
protected:
    const eng::Text& TextAt(const std::string& path) {
        eng::GameObject* object = engine.Find(path);
        EXPECT_NE(object, nullptr) << path;
        static const eng::Text none;
        const eng::Text* text = object != nullptr ? object->GetComponent<eng::Text>() : nullptr;
        return text != nullptr ? *text : none;
    }
    // The size the letters are drawn at: the text's own size times its rectangle's scale on screen.
    static float DrawnSize(const eng::Text& text) {
        const auto* rect = text.GetGameObject().GetComponent<eng::RectTransform>();
        const auto corners = ScreenCorners(*rect);
        return static_cast<float>(text.FontSize()) * (corners[1].y - corners[0].y) / rect->GetRect().height;
    }
    static std::pair<float, float> Rows(const eng::Text& text) {
        const auto corners = ScreenCorners(*text.GetGameObject().GetComponent<eng::RectTransform>());
        return {corners[0].y, corners[1].y};
    }
};

TEST_F(TopDisplays, GrowByWholeStepsWithTheScreenAndKeepThePlatesRowsApart) {
    const struct {
        int width, height, scale;
    } cases[] = {{160, 90, 1}, {480, 270, 1}, {1000, 560, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        if (screen != nullptr) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
        }
        engine.GetDevice().SetScreenSize(c.width, c.height);
        LoadAndSetup({});
        EXPECT_NEAR(DrawnSize(TextAt("BattleScene/HUD/RemainingTimeHUD/Text")), 8.0f * c.scale, 0.01f);
        EXPECT_NEAR(DrawnSize(TextAt("BattleScene/HUD/CanvasHeaderFooter/HeaderBattlePoint/PlayerPointText")), 4.0f * c.scale, 0.01f);
        const std::string plate = "BattleScene/HUD/PlayerDescriptionHUD0/";
        const eng::Text& name = TextAt(plate + "PlayerName");
        const eng::Text& guild = TextAt(plate + "GuildName");
        const eng::Text& points = TextAt(plate + "LeaguePoint");
        EXPECT_NEAR(DrawnSize(name), 4.0f * c.scale, 0.01f);
        EXPECT_FALSE(name.GetText().empty());
        // The name above, the guild and the league points beside each other below it, each text
        // no taller than its row.
        EXPECT_LE(Rows(guild).second, Rows(name).first);
        EXPECT_LE(Rows(points).second, Rows(name).first);
        const auto guildCorners = ScreenCorners(*guild.GetGameObject().GetComponent<eng::RectTransform>());
        const auto pointCorners = ScreenCorners(*points.GetGameObject().GetComponent<eng::RectTransform>());
        EXPECT_LE(guildCorners[1].x, pointCorners[0].x);
        for (const eng::Text* row : {&name, &guild, &points}) {
            EXPECT_LE(DrawnSize(*row), Rows(*row).second - Rows(*row).first + 0.01f);
        }
    }
}

}  // namespace
}  // namespace BattleViewTest
