/*
 * Checks the battle's emotes on a loaded battle scene: how many may be sent, how the panel opens
 * and shuts, whose balloons show and in which battle types the button is there. A tap on the
 * button opens the panel, a tap on an emote sends a command, and the balloon plays once that
 * command has run, so the test runs frames in between. The fixture replaces the HUD's service
 * hooks before a battle loads, and tests steer them through its league and showEnemy fields.
 */
#include "BattleSceneFixture.h"

#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/hud/EmotionController.h"
#include "battle_view/hud/EmotionInputHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <optional>

namespace BattleViewTest {
namespace {

using Modules::BattleView::BattleHudServices;
using Modules::BattleView::EmotionController;
using Modules::BattleView::EmotionInputHandler;
using BattleType = core::BattleCoreConstants::BattleType;

struct Toast {
    std::string Message;
    eng::Color Color;
};

// Binds the emote hooks to what the test observes: texts are their keys, toasts are kept.
class EmoteFixture : public BattleSceneFixture {
protected:
    // The hooks read league and showEnemy through this at each call, so a test may change either
    // one after construction, before the code under test asks for it.
    EmoteFixture() {
        BattleHudServices::Current().Text = [](std::string_view key) { return std::string(key); };
        BattleHudServices::Current().Toast = [this](const std::string& m, eng::Color c) { toasts.push_back({m, c}); };
        BattleHudServices::Current().PlayerLeague = [this] { return league; };
        BattleHudServices::Current().SettingEmotion = [this] { return showEnemy; };
    }
    // Three of the hooks capture this, so they have to go before the fixture does; left in place
    // they would point into a destroyed test.
    ~EmoteFixture() override { BattleHudServices::Reset(); }
    EmotionInputHandler& Input() { return *screen->emotionInputHandler; }
    EmotionController& Emotions() { return *screen->emotionController; }
    eng::GameObject& PanelButton() { return *Emotions().emotionBotton.Get(); }
    // Returns the lowest player index on the wanted side, skipping the local player, or -1 when
    // nobody fits, as when a two-player battle is asked for a partner.
    std::int32_t PlayerOf(bool sameTeam) const {
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            const bool mate = manager->GetBackEnd()->Player(p).TeamId == manager->MyTeamId();
            if (mate == sameTeam && static_cast<std::int32_t>(p) != manager->MyPlayerIndex()) {
                return static_cast<std::int32_t>(p);
            }
        }
        return -1;
    }

    std::vector<Toast> toasts;
    std::optional<std::int32_t> league = 1;
    bool showEnemy = true;
};

TEST_F(EmoteFixture, TheCapFollowsTheLeagueAndARecordWithoutOneGetsTheFirstLeaguesCap) {
    struct Case {
        std::optional<std::int32_t> League;
        std::int32_t MyLeague, Cap;
    };
    // A new handler is made for each case, and its values are checked with no frame in between, so
    // they are set as the component is added. League 7 gets the same 20 as league 3, and the empty
    // record falls back to league 1 with its 5.
    for (const Case c : {Case{1, 1, 5}, Case{2, 2, 10}, Case{3, 3, 20}, Case{7, 7, 20}, Case{std::nullopt, 1, 5}}) {
        SCOPED_TRACE(c.League.value_or(-1));
        league = c.League;
        auto& handler = engine.CreateGameObject("Panel").AddComponent<EmotionInputHandler>();
        EXPECT_EQ(handler.MyLeague, c.MyLeague);
        EXPECT_EQ(handler.MaxSendEmotionNum, c.Cap);
        EXPECT_EQ(handler.SendEmotionNum, 0);
    }
}

TEST_F(EmoteFixture, TapsOnTheButtonAndAnEmoteSendItAndItsBalloonShowsUntilTheCapRefusesWithAToast) {
    BattleSetupOptions options;
    options.Type = BattleType::Rating;
    LoadAndSetup(options);
    ASSERT_TRUE(PanelButton().ActiveSelf()) << "a rating battle shows the emote button";
    eng::GameObject& panel = *Input().Panel.Get();
    EXPECT_FALSE(panel.ActiveSelf());
    Frames(2);

    eng::PointerDriver pointer(engine);
    pointer.TapObject(PanelButton());
    ASSERT_TRUE(panel.ActiveSelf());
    const auto& balloon = *Emotions().PlayerEmotions[0];
    pointer.TapObject(Input().EmotionButtons[2]->GetGameObject());
    EXPECT_FALSE(panel.ActiveSelf()) << "sending hides the panel";
    EXPECT_EQ(Input().SendEmotionNum, 1);
    // The balloon need not play in the frame of the tap. The bound of 400 frames turns a lost
    // command into a failed check instead of an endless loop.
    for (int i = 0; i < 400 && balloon.PlayCount == 0; ++i) {
        Frame();
    }
    ASSERT_EQ(balloon.PlayCount, 1) << "the command ran and showed its balloon";
    EXPECT_TRUE(balloon.IsShowing());
    EXPECT_TRUE(balloon.EmotionImage->Enabled());
    EXPECT_EQ(balloon.EmotionAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash,
              eng::Animator::StringToHash("ShowEmotionEmoji_3"));
    EXPECT_EQ(balloon.AnimationName, "ShowEmotionEmoji_3");
    EXPECT_EQ(balloon.Sprite, Emotions().PlayerEmotionSprites[2]);

    // Four more reach the cap of league 1; the sixth is refused in red and sends nothing.
    for (std::int32_t id : {4, 5, 6, 9}) {
        // These calls bypass the panel, which is already hidden. With the tapped emote they make 1
        // + 4 = 5 sends, exactly the cap of league 1.
        Input().OnClick_SendEmotion(id);
    }
    EXPECT_TRUE(toasts.empty());
    Input().OnClick_SendEmotion(0);
    EXPECT_EQ(Input().SendEmotionNum, 5);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].Message, "Emotion_Over");
    EXPECT_EQ(toasts[0].Color, (eng::Color{1, 0, 0, 1}));
    for (int i = 0; i < 400 && balloon.PlayCount < 5; ++i) {
        Frame();
    }
    Frames(200);
    EXPECT_EQ(balloon.PlayCount, 5);
    // Id 9 was the last accepted send. The text hook returns its key unchanged, so the balloon
    // holds the key itself.
    EXPECT_EQ(balloon.Text, "Emotion_6");
    EXPECT_FALSE(balloon.IsShowing()) << "the balloon hides once its animation has played through";
    EXPECT_FALSE(balloon.EmotionImage->Enabled());

    // Once the battle is over the panel stays shut; the battle's end shuts a shown one.
    panel.SetActive(true);
    // The panel was shown directly, past the toggle, so that this call has something to shut.
    Input().OnBattleFinish();
    EXPECT_FALSE(panel.ActiveSelf());
    RunToFinish();
    Input().OnClick_TogglePanelButton();
    EXPECT_FALSE(panel.ActiveSelf());
}

TEST_F(EmoteFixture, WithEnemyEmotesOffAPartnersStillShowAndTheSwitchTurnsThemOnForTheBattle) {
    showEnemy = false;
    BattleSetupOptions options;
    // Four players give the local player a partner, whose emotes have to show even while the
    // enemy's are switched off.
    options.Players = 4;
    options.Type = BattleType::Rating;
    LoadAndSetup(options, false);
    EXPECT_FALSE(Emotions().IsShowEnemyEmotion);
    auto& toggle = *Emotions().ShowEmotionToggle[0].Get();
    EXPECT_FALSE(toggle.IsOn()) << "the switch starts from the stored setting";
    const auto& mine = *Emotions().PlayerEmotions[0];
    const auto& theirs = *Emotions().EnemyEmotions[0];
    screen->OnShowEmotion(1, PlayerOf(true), 1);
    EXPECT_EQ(mine.PlayCount, 1) << "the partner's emote shows on the local side";
    screen->OnShowEmotion(2, PlayerOf(false), 1);
    EXPECT_EQ(theirs.PlayCount, 0);

    toggle.SetIsOn(true);
    EXPECT_TRUE(Emotions().IsShowEnemyEmotion);
    // The same kind of call left the count at 0 before the switch was turned on.
    screen->OnShowEmotion(3, PlayerOf(false), 1);
    EXPECT_EQ(theirs.PlayCount, 1);
}

TEST_F(EmoteFixture, TheTextButtonsCaptionsAreTheTextEmotesInOrder) {
    LoadAndSetup({}, false);
    ASSERT_EQ(Emotions().EmotionCaption.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Emotions().EmotionCaption[i]->GetText(), "Emotion_" + std::to_string(i + 1));
    }
}

class EmoteButtonByBattle : public EmoteFixture, public ::testing::WithParamInterface<std::pair<BattleType, bool>> {};

TEST_P(EmoteButtonByBattle, ShowsInRatingGuildAndFreeBattlesAndNeverInAReplayOrOffline) {
    BattleSetupOptions options;
    options.Type = GetParam().first;
    LoadAndSetup(options, false);
    EXPECT_EQ(PanelButton().ActiveSelf(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Battles, EmoteButtonByBattle,
                         ::testing::Values(std::pair{BattleType::Rating, true}, std::pair{BattleType::Guild, true},
                                           std::pair{BattleType::Free, true}, std::pair{BattleType::Record, false},
                                           std::pair{BattleType::Computer, false}));

}  // namespace
}  // namespace BattleViewTest
