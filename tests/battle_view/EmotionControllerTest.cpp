/*
 * Checks how an emotion id becomes what a balloon shows, first as a plain mapping and then through
 * a loaded battle screen. Describe turns the id into a picture index, a text key, an animation and
 * a sound. OnShowEmotion picks the side from the player index and plays the emotion on that side's
 * balloon. The scene test reads the balloon's fields back together with its play count, which
 * tells a new play from values left by the last one.
 */
#include "BattleSceneFixture.h"
#include "battle_view/scene/BattleHudServices.h"

#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/hud/EmotionController.h"

namespace BattleViewTest {
namespace {

using Modules::BattleView::EmotionController;

TEST(EmotionController, PicturesForZeroToThreeTextsForFourToNineAndAnEmptySilentBalloonOtherwise) {
    struct Case {
        std::int32_t Id;
        std::int32_t Picture;
        const char* Text;
        const char* Animation;
        const char* Sound;
    };
    // A picture's index is the id itself and its animation number is id + 1, so 2 gives
    // ShowEmotionEmoji_3. Text keys are numbered id - 3, so 9 gives Emotion_6. The ids -1 and 10
    // lie just outside the valid range.
    for (const Case c : {
             Case{0, 0, "", "ShowEmotionEmoji_1", "Se_Battle_GladVoice0"},
             Case{1, 1, "", "ShowEmotionEmoji_2", "Se_Battle_SmileVoice0"},
             Case{2, 2, "", "ShowEmotionEmoji_3", "Se_Battle_AngryVoice0"},
             Case{3, 3, "", "ShowEmotionEmoji_4", "Se_Battle_CryVoice0"},
             Case{4, -1, "Emotion_1", "ShowEmotionText", ""},
             Case{9, -1, "Emotion_6", "ShowEmotionText", ""},
             // Another player's id is outside input: no picture path for a negative one, no
             // index past the pictures, no sound.
             Case{-1, -1, "", "ShowEmotionText", ""},
             Case{10, -1, "", "ShowEmotionText", ""},
             Case{-2147483647 - 1, -1, "", "ShowEmotionText", ""},
         }) {
        SCOPED_TRACE(c.Id);
        const auto playback = EmotionController::Describe(c.Id);
        EXPECT_EQ(playback.Picture, c.Picture);
        EXPECT_EQ(playback.TextKey, c.Text);
        EXPECT_EQ(playback.AnimationName, c.Animation);
        EXPECT_EQ(playback.SoundId, c.Sound);
    }
}

class EmotionPlayback : public BattleSceneFixture {
protected:
    void SetUp() override {
        // Texts are their keys, whatever string table an earlier test left behind.
        Modules::BattleView::BattleHudServices::Current().Text = [](std::string_view key) { return std::string(key); };
        LoadAndSetup({}, false);
    }
    // The text service is shared beyond this fixture, so the replacement is removed here;
    // otherwise later tests would keep getting keys as texts.
    void TearDown() override {
        Modules::BattleView::BattleHudServices::Current().Text = nullptr;
        BattleSceneFixture::TearDown();
    }
    EmotionController& Emotions() { return *screen->emotionController; }
    // Returns the first player whose team differs from the local one, or -1 when there is none.
    std::int32_t EnemyIndex() const {
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            if (manager->GetBackEnd()->Player(p).TeamId != manager->MyTeamId()) {
                return static_cast<std::int32_t>(p);
            }
        }
        return -1;
    }
};

TEST_F(EmotionPlayback, EachSideShowsItsOwnBubbleAndAnEnemyEmoteCanBeHidden) {
    auto& player = *Emotions().PlayerEmotions[0];
    auto& enemy = *Emotions().EnemyEmotions[0];
    screen->OnShowEmotion(0, manager->MyPlayerIndex(), 2);
    EXPECT_EQ(player.PlayCount, 1);
    EXPECT_EQ(player.Sprite, Emotions().PlayerEmotionSprites[2]);
    EXPECT_EQ(player.AnimationName, "ShowEmotionEmoji_3");
    EXPECT_EQ(enemy.PlayCount, 0);

    screen->OnShowEmotion(1, EnemyIndex(), 9);
    EXPECT_EQ(enemy.PlayCount, 1);
    EXPECT_EQ(enemy.Sprite, Emotions().EnemyTextBgSprite);
    EXPECT_EQ(enemy.Text, "Emotion_6");

    // Id 10 has no text but still plays: the count rises to 2 and the Emotion_6 of the previous
    // play is cleared.
    screen->OnShowEmotion(2, EnemyIndex(), 10);
    EXPECT_EQ(enemy.PlayCount, 2);
    EXPECT_EQ(enemy.Sprite, Emotions().EnemyTextBgSprite);
    EXPECT_EQ(enemy.Text, "");
    EXPECT_EQ(enemy.AnimationName, "ShowEmotionText");

    // With enemy emotes hidden the count has to stay at 2; a play would have made it 3.
    Emotions().IsShowEnemyEmotion = false;
    screen->OnShowEmotion(3, EnemyIndex(), 3);
    EXPECT_EQ(enemy.PlayCount, 2);
    // A player index outside the battle shows nothing.
    screen->OnShowEmotion(4, 9, 1);
    EXPECT_EQ(player.PlayCount, 1);
}

}  // namespace
}  // namespace BattleViewTest
