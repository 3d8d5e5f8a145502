// The result panel on its own layout: crowns and their points, win marks, rows, the reward block
// and the meter, from outcomes the tests write; and the outcome read from a real battle's field.

#include "BattleSceneFixture.h"

#include "battle_core/field/Field.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_view/finish/BattleResultHUD.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace BattleViewTest {
namespace {

using Modules::BattleView::BattleResultHUD;
using Modules::BattleView::BattleResultMeter;
using Modules::BattleView::BattleResultOutcome;
using Modules::BattleView::BattleResultPlayerInfo;
using Modules::BattleView::BattleResultServices;
using Modules::BattleView::BattleReward;
using W = core::BattleCoreConstants::Winner;
using T = core::BattleCoreConstants::BattleType;

// Asks whether the object is active together with everything above it, so a part that is switched
// on inside a hidden block does not count as shown. Null counts as not shown.
bool Shown(const eng::Component* c) { return c != nullptr && c->GetGameObject().ActiveInHierarchy(); }
// Looks only at the parent's own switch, since a point text is shown and hidden with the object
// that holds it. Blocks further up are ignored, and the text must have a parent.
bool ParentShown(const eng::Text* text) {
    return text != nullptr && text->GetTransform().Parent()->GetGameObject().ActiveSelf();
}

// Builds one row's data. A ranking left out stays empty, which is different from a ranking of zero
// and hides the ranking part of the row.
BattleResultPlayerInfo Player(const char* name, std::int32_t team, const char* guild = "", std::int32_t rating = 0,
                              std::optional<std::int32_t> ranking = std::nullopt) {
    BattleResultPlayerInfo p;
    p.Name = name;
    p.TeamId = team;
    p.GuildName = guild;
    p.RatingPoint = rating;
    p.Ranking = ranking;
    return p;
}

class BattleResultPanel : public ::testing::Test {
protected:
    BattleResultPanel() {
        engine.GetDevice().SetScreenSize(1334, 750);
        // The panel is built when the scene is made during Boot, so hud is null until Boot has
        // returned.
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            hud = &Modules::BattleView::BuildBattleResultHUD(e, nullptr);
        });
        engine.Boot();
        hud->GetGameObject().SetActive(true);
        auto& s = BattleResultServices::Current();
        // Returns the key in angle brackets, so an expected text names the key that was asked for.
        // Format adds the value: 40 under Common_Possession reads "<Common_Possession:40>".
        s.Text = [](const std::string& key) { return "<" + key + ">"; };
        s.Format = [](const std::string& key, const std::string& value) { return "<" + key + ":" + value + ">"; };
        // Only chest 7 exists here, with type 2. Any other id plays the part of a chest that the
        // list lacks.
        s.ChestType = [](std::int32_t id) -> std::optional<std::int32_t> {
            if (id == 7) return 2;
            return std::nullopt;
        };
        // Both answers are read from the fixture at the time of the call, so a test can change
        // slots or remaining between two set-ups.
        s.ChestSlotsHeld = [this] { return slots; };
        s.TodayRemainingBattleRewardCount = [this] { return remaining; };
        Step();
    }
    // The services outlive the fixture and their functions hold a pointer to it, so they must be
    // cleared before it goes.
    ~BattleResultPanel() override { BattleResultServices::Reset(); }

    // Moves the clock and the engine on by the same time in each step, so that what reads the
    // clock and what counts frame time stay together.
    void Step(int frames = 1, float seconds = FrameSeconds) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(Modules::Common::TimeSpan::FromSeconds(seconds));
            engine.Step(seconds);
        }
    }

    // A two-player rating battle the local side (team 0) won 300 to 100.
    static BattleResultOutcome Outcome() {
        // The base that the tests alter. It names no broken buildings, so a test about crowns has
        // to set the counts itself.
        BattleResultOutcome o;
        o.Type = T::Rating;
        o.Winner = W::PlayerSide;
        o.WinnerTeamId = 0;
        o.BattlePoint = {300, 100};
        o.Players = {Player("Me", 0, "", 1200), Player("Them", 1, "Guild <b>", 1100, 12)};
        return o;
    }

    // Declared before the engine, which takes it by reference: members are built in this order and
    // destroyed in reverse.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    BattleResultHUD* hud = nullptr;
    std::vector<bool> slots{true, false, true, true};
    std::int32_t remaining = 5;
};

TEST_F(BattleResultPanel, EachSideShowsTheCrownsItBrokeWithTheirPointsAndTheBonusWhenTheDefenceFell) {
    // The texts are the points expected on the crowns from the first onwards, so their number is
    // also the number of crowns shown.
    struct Case {
        const char* name;
        std::int32_t broken;
        bool bonus;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"two forts, king standing", 2, true, {"50", "50"}},
        {"one fort", 1, false, {"50"}},
        {"the king fell", 3, true, {"50", "50", "200"}},
        {"nothing broken", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh panel per case: set-up only switches parts on.
        engine.Destroy(hud->GetGameObject());
        Step();
        hud = &Modules::BattleView::BuildBattleResultHUD(engine, nullptr);
        hud->GetGameObject().SetActive(true);
        BattleResultOutcome o = Outcome();
        o.BrokenTowerNum = {0, c.broken};  // the enemy team's buildings: the local side's crowns
        o.BrokenTowerBonus = {false, c.bonus};
        hud->Setup(o, nullptr);
        for (std::size_t i = 0; i < 3; ++i) {
            // With two buildings broken, crowns 0 and 1 show 50 each and crown 2 stays hidden. The
            // third crown, worth 200, appears only when the king has fallen.
            const bool shown = i < c.texts.size();
            EXPECT_EQ(ParentShown(hud->_myTowerAddPotinTexts[i]), shown) << i;
            if (shown) {
                EXPECT_EQ(hud->_myTowerAddPotinTexts[i]->GetText(), c.texts[i]);
            }
            EXPECT_FALSE(ParentShown(hud->_enemyTowerAddPotinTexts[i])) << "the enemy broke nothing";
        }
        // The bonus has a text of its own and is not added to any crown's points.
        EXPECT_EQ(ParentShown(hud->_myTowerBonusPotinText), c.bonus);
        if (c.bonus) {
            EXPECT_EQ(hud->_myTowerBonusPotinText->GetText(), "100");
        }
        EXPECT_FALSE(ParentShown(hud->_enemyTowerBonusPotinText));
        EXPECT_EQ(hud->GetBrokenTowerNum(1), c.broken);
        // The meter's crown point texts follow the same counts.
        for (std::size_t i = 0; i < hud->_meter->_myTowerPointTexts.size(); ++i) {
            EXPECT_EQ(Shown(hud->_meter->_myTowerPointTexts[i]), static_cast<std::int32_t>(i) < c.broken);
        }
    }
}

TEST_F(BattleResultPanel, ACrownBreaksOnlyWithinItsSidesCountItsImageLightingAfterTheParticles) {
    BattleResultOutcome o = Outcome();
    o.BrokenTowerNum = {1, 2};  // the enemy broke one local fort, the local side two enemy forts
    hud->Setup(o, nullptr);
    // Indexes 0 to 2 are the local side's crowns and 3 to 5 the enemy's. With two crowns for the
    // local side and one for the enemy, only 0, 1 and 3 may break. Index 2 and indexes 4 and 5 lie
    // past their side's count, and -1 is outside the range.
    for (const std::int32_t index : {-1, 2, 4, 5}) hud->OnTowerBreakDown(index);
    // The frames give an image that lights late the time to show itself before the check.
    Step(60);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(hud->_myTowers[i]->_activeImage)) << i;
        EXPECT_FALSE(Shown(hud->_enemyTowers[i]->_activeImage)) << i;
    }
    hud->OnTowerBreakDown(1);
    hud->OnTowerBreakDown(3);
    EXPECT_TRUE(hud->_myTowers[1]->_activeParticle->IsPlaying());
    EXPECT_TRUE(hud->_enemyTowers[0]->_activeParticle->IsPlaying());
    // The image waits for its delay (300 ms) on the scaled clock.
    Step(1, 0.2f);
    EXPECT_FALSE(Shown(hud->_myTowers[1]->_activeImage));
    Step(1, 0.2f);
    EXPECT_TRUE(Shown(hud->_myTowers[1]->_activeImage));
    EXPECT_TRUE(Shown(hud->_enemyTowers[0]->_activeImage));
    // This crown is within the count but was never told to break. The count only permits a crown
    // to light; the call is what lights it.
    EXPECT_FALSE(Shown(hud->_myTowers[0]->_activeImage));
}

TEST_F(BattleResultPanel, TheWinMarksFollowTheWinnerAndADrawLeavesThemAsTheyWere) {
    struct Case {
        W winner;
        std::int32_t winnerTeam;
        bool tag;
        bool myMark, enemyMark;
    };
    const Case cases[] = {
        {W::PlayerSide, 0, false, true, false},
        {W::EnemySide, 1, false, false, true},
        {W::EnemySide, 1, true, false, true},
        {W::Draw, 2, false, true, true},  // as the marks were set before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.winner));
        // Every mark starts switched on, so a hidden mark must have been switched off by the
        // set-up, and a draw can be seen to touch none.
        for (auto* mark : {hud->_singleMyWinGO, hud->_singleEnemyWinGO, hud->_tagMyWinGO, hud->_tagEnemyWinGO}) {
            mark->SetActive(true);
        }
        BattleResultOutcome o = Outcome();
        o.Winner = c.winner;
        o.WinnerTeamId = c.winnerTeam;
        o.IsTag = c.tag;
        // A tag battle needs four rows, and the teams alternate in player order.
        if (c.tag) o.Players = {Player("A", 0), Player("B", 1), Player("C", 0), Player("D", 1)};
        hud->Setup(o, nullptr);
        EXPECT_EQ(hud->_singleGO->ActiveSelf(), !c.tag);
        EXPECT_EQ(hud->_tagGO->ActiveSelf(), c.tag);
        EXPECT_EQ((c.tag ? hud->_tagMyWinGO : hud->_singleMyWinGO)->ActiveSelf(), c.myMark);
        EXPECT_EQ((c.tag ? hud->_tagEnemyWinGO : hud->_singleEnemyWinGO)->ActiveSelf(), c.enemyMark);
        const auto& rows = c.tag ? hud->_tagPlayers : hud->_singlePlayers;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Local rows first: they won exactly when the local side did.
            const bool localRow = i < rows.size() / 2;
            // A draw marks no row as won. The draw case comes after a single battle won by the
            // enemy, which lit row 1 of the same panel, so the rows' marks must be switched off
            // again, unlike the marks of the sides.
            const bool won = c.winner == W::PlayerSide ? localRow : (c.winner == W::EnemySide ? !localRow : false);
            EXPECT_EQ(rows[i]->_winnerGO->ActiveSelf(), won) << "row " << i;
        }
    }
}

TEST_F(BattleResultPanel, RowsTakeTheLocalTeamFirstInPlayerOrderWithGuildsAndRankings) {
    BattleResultOutcome o = Outcome();
    o.IsTag = true;
    // With team 1 as the local side, a panel that simply sorted by team number would fail. Players
    // 1 and 3 come first, then 0 and 2, each pair in its original order.
    o.MyTeamId = 1;
    o.EnemyTeamId = 0;
    o.Players = {Player("P0", 0, "", 10), Player("P1", 1, "Owls", 11, 5), Player("P2", 0, "", 12), Player("P3", 1, "", 13)};
    o.Players[1].GuildIcon = 3;
    hud->Setup(o, nullptr);
    const char* order[] = {"P1", "P3", "P0", "P2"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hud->_tagPlayers[i]->_playerNameText->GetText(), order[i]);
    EXPECT_EQ(hud->_tagPlayers[0]->_guildNameText->GetText(), "Owls");
    // A player without a guild gets the text for having none, not an empty line.
    EXPECT_EQ(hud->_tagPlayers[1]->_guildNameText->GetText(), "<Player_GuildUnassigned>");
    EXPECT_EQ(hud->_tagPlayers[0]->_totalLeaguePointText->GetText(), "11");
    EXPECT_TRUE(hud->_tagPlayers[0]->_rankingGO->ActiveSelf());
    EXPECT_EQ(hud->_tagPlayers[0]->_rankingValueText->GetText(), "5");
    EXPECT_FALSE(hud->_tagPlayers[1]->_rankingGO->ActiveSelf());
    // Names another player chose are drawn as typed.
    EXPECT_FALSE(hud->_tagPlayers[0]->_playerNameText->SupportRichText());
}

TEST_F(BattleResultPanel, TheRatingChangeShowsWithItsSignInItsColourAndZeroOrNoRewardHidesIt) {
    struct Case {
        std::optional<std::int32_t> rating;  // none: no reward
        const char* text;
    };
    const Case cases[] = {{-12, "-12"}, {15, "+15"}, {0, nullptr}, {std::nullopt, nullptr}};
    for (const Case& c : cases) {
        // The 999 only labels the case without a reward in a failure message.
        SCOPED_TRACE(c.rating ? *c.rating : 999);
        // Switched on beforehand, so that a hidden text is the work of this set-up and not left
        // from the case before.
        for (auto* row : hud->_singlePlayers) row->_getLeaguePointText->GetGameObject().SetActive(true);
        BattleReward reward;
        if (c.rating) reward.RatingPoint = *c.rating;
        // Passing null is what stands for no reward. A reward with a change of zero is passed on
        // as such, and both must hide the text.
        hud->Setup(Outcome(), c.rating ? &reward : nullptr);
        for (auto* row : hud->_singlePlayers) {
            const eng::Text* text = row->_getLeaguePointText;
            ASSERT_EQ(text->GetGameObject().ActiveSelf(), c.text != nullptr);
            if (c.text == nullptr) continue;
            EXPECT_EQ(text->GetText(), c.text);
            // Zero never gets this far, so the sign alone picks the colour: 15 takes the colour
            // for a gain and -12 the one for a loss.
            const eng::Color expected = *c.rating > 0 ? row->_increaseGetLeaguePointColor : row->_decreaseGetLeaguePointColor;
            EXPECT_EQ(text->GetColor().r, expected.r);
            EXPECT_EQ(text->GetColor().g, expected.g);
        }
    }
}

TEST_F(BattleResultPanel, TheChestBlockShowsTheChestOrTheFullSlotsNoticeOnlyWhereItApplies) {
    struct Case {
        const char* name;
        T type;
        W winner;
        std::int32_t chestId;
        bool video;
        std::vector<bool> slots;
        bool shown;
        const char* text;
        bool grey;
    };
    const std::vector<bool> full{true, true, true, true};
    const std::vector<bool> open{true, false, true, true};
    // The notice about full slots needs four things at once: a rating battle, a result that is not
    // a loss, no chest given and no free slot. Each hidden case with chest 0 breaks just one of
    // them. A chest that was given shows by its type, so chest 7 reads as type 2, while the
    // unknown chest 8 hides the block.
    const Case cases[] = {
        {"a chest", T::Rating, W::PlayerSide, 7, true, open, true, "<ChestName_ChestType2>", false},
        {"a chest the list lacks", T::Rating, W::PlayerSide, 8, false, open, false, nullptr, false},
        {"rating win, slots full", T::Rating, W::PlayerSide, 0, false, full, true, "<Battle_VictoryNoAcquisition>", true},
        {"rating draw, slots full", T::Rating, W::Draw, 0, false, full, true, "<Battle_VictoryNoAcquisition>", true},
        {"rating loss, slots full", T::Rating, W::EnemySide, 0, false, full, false, nullptr, false},
        {"guild win, slots full", T::Guild, W::PlayerSide, 0, false, full, false, nullptr, false},
        {"free win, slots full", T::Free, W::PlayerSide, 0, false, full, false, nullptr, false},
        {"rating win, a slot open", T::Rating, W::PlayerSide, 0, false, open, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so the set-up has to switch it in every
        // case.
        hud->_singleReward->_chestGO->SetActive(!c.shown);
        // The grey of an earlier case would otherwise still be on the icon and could pass for this
        // one's.
        hud->_singleReward->_chestIconImage->SetMaterial(nullptr);
        slots = c.slots;
        BattleResultOutcome o = Outcome();
        o.Type = c.type;
        o.Winner = c.winner;
        BattleReward reward;
        reward.ChestId = c.chestId;
        reward.IsVideoChest = c.video;
        hud->Setup(o, &reward);
        const auto* block = hud->_singleReward;
        ASSERT_EQ(block->_chestGO->ActiveSelf(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(block->_chestNameText->GetText(), c.text);
        // Compares in both directions: the notice must have the grey material, and a real chest
        // must not.
        EXPECT_EQ(block->_chestIconImage->GetMaterial() == block->_materialUIGrayScale, c.grey);
        EXPECT_EQ(block->_chestVideoImage->GetGameObject().ActiveSelf(), c.video);
    }
}

TEST_F(BattleResultPanel, GoldShowsItsCountOrTheUpperLimitAndNoRewardHidesTheWholeBlock) {
    BattleReward reward;
    reward.Gold = 40;
    reward.BonusGold = 15;
    hud->Setup(Outcome(), &reward);
    const auto* block = hud->_singleReward;
    EXPECT_TRUE(block->_goldGO->ActiveSelf());
    EXPECT_EQ(block->_goldValueText->GetText(), "<Common_Possession:40>");
    // The 5 is the number of rewards left today as the service gives it, not an amount of gold.
    EXPECT_EQ(block->_goldValueCountText->GetText(), "<Battle_VictoryAcquisitionCount:5>");
    EXPECT_EQ(block->_goldIconImage->GetMaterial(), nullptr);
    EXPECT_TRUE(block->_bonusGO->ActiveSelf());
    EXPECT_EQ(block->_bonusValueText->GetText(), "<Common_Possession:15>");

    // The reward still holds 40 gold, yet with no rewards left today the limit text takes the
    // place of the amount, the count goes empty and the icon turns grey.
    remaining = 0;
    reward.BonusGold = 0;
    hud->Setup(Outcome(), &reward);
    EXPECT_EQ(block->_goldValueText->GetText(), "<Battle_VictoryUpperLimit>");
    EXPECT_EQ(block->_goldValueCountText->GetText(), "");
    EXPECT_EQ(block->_goldIconImage->GetMaterial(), block->_materialUIGrayScale);
    EXPECT_FALSE(block->_bonusGO->ActiveSelf());

    // Set up on the same panel after gold was shown, so the blocks have to be switched off, not
    // just left off.
    hud->Setup(Outcome(), nullptr);
    EXPECT_FALSE(block->_chestGO->ActiveSelf());
    EXPECT_FALSE(block->_goldGO->ActiveSelf());
    EXPECT_FALSE(block->_bonusGO->ActiveSelf());
    EXPECT_FALSE(hud->Reward().has_value());
}

TEST_F(BattleResultPanel, TheMeterGrowsToEachTeamsShareOfTheWidthAndCountsUpToThePoints) {
    struct Case {
        std::array<std::int32_t, 2> points;
        float myWidth, enemyWidth;
        const char *myText, *enemyText;
    };
    // Each width is the team's share of both teams' points times the full width of 400. For 300
    // and 100 that is 300 of 400 and 100 of 400, so the widths equal the points. For 0 and 250 the
    // enemy takes all 400 while its text still says 250. With no points at all both widths must be
    // 0, although the sum to divide by is zero.
    const Case cases[] = {{{300, 100}, 300, 100, "300", "100"}, {{0, 0}, 0, 0, "0", "0"}, {{0, 250}, 0, 400, "0", "250"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myText);
        BattleResultMeter& meter = *hud->_meter;
        meter._meterMaxWidth = 400;
        // A straight curve makes the meter grow evenly, so it is partly grown in the middle of the
        // move.
        meter._moveCurve = eng::AnimationCurve::Linear(0, 0, 1, 1);
        BattleResultOutcome o = Outcome();
        // One broken enemy building brings up the first local crown, whose point text is read at
        // the end.
        o.BrokenTowerNum = {0, 1};
        o.BattlePoint = c.points;
        hud->Setup(o, nullptr);
        hud->OnMeterMove();
        Step(30);
        // Half-way the count is under way on both sides.
        EXPECT_LT(meter._myMeterTrns->SizeDelta().x, c.myWidth + 0.01f);
        // A side without points never grows, so only a side with a share can be asked for a width
        // above zero.
        if (c.myWidth > 0) {
            EXPECT_GT(meter._myMeterTrns->SizeDelta().x, 0);
        }
        EXPECT_TRUE(meter.IsMoving());
        // With the 30 frames before, 70 have passed. The move must have ended by then with the
        // exact widths and points.
        Step(40);
        EXPECT_FALSE(meter.IsMoving());
        EXPECT_NEAR(meter._myMeterTrns->SizeDelta().x, c.myWidth, 0.01f);
        EXPECT_NEAR(meter._enemyMeterTrns->SizeDelta().x, c.enemyWidth, 0.01f);
        EXPECT_EQ(meter._myPointText->GetText(), c.myText);
        EXPECT_EQ(meter._enemyPointText->GetText(), c.enemyText);
        // The local crowns' point texts count with the local points.
        EXPECT_EQ(meter._myTowerPointTexts[0]->GetText(), c.myText);
    }
}

TEST_F(BattleResultPanel, TheResultEventsBreakTheBrokenCrownsAndMoveTheMeterOnTheirOwn) {
    BattleResultOutcome o = Outcome();
    o.BrokenTowerNum = {0, 3};
    o.BrokenTowerBonus = {false, true};
    hud->GetGameObject().SetActive(false);
    // Unlike the tests above, this one never calls the crown or meter handlers. The panel starts
    // hidden, and this one call has to show it, fill it and set off the events that do the rest.
    hud->ShowResult(o, nullptr);
    EXPECT_TRUE(hud->GetGameObject().ActiveSelf());
    Step(60 * 5);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(hud->_myTowers[i]->_activeImage)) << i;
        // The enemy broke nothing, so its crowns must stay dark through the whole run of events.
        EXPECT_FALSE(Shown(hud->_enemyTowers[i]->_activeImage)) << i;
    }
    EXPECT_EQ(hud->_meter->_myPointText->GetText(), "300");
    EXPECT_FALSE(hud->_meter->IsMoving());
}

// The outcome read from a real battle's field: broken buildings and the bonus per team.
TEST(BattleResultOutcome, BrokenBuildingsAndTheBonusFollowTheKingAndTheFortsOfEachTeam) {
    Modules::Common::ManualClock clock;
    BattleSetupOptions options;
    options.Type = core::BattleCoreConstants::BattleType::Rating;
    OfflineBattle battle(clock, options);
    ASSERT_TRUE(battle.Manager);
    battle.Controller.Start();
    // The battle runs for ten updates before its field is read, and the assertions below make sure
    // that the king and both forts are there.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        battle.Manager->Update();
    }
    core::FieldBase& base = battle.Manager->GetBackEnd()->GetField().GetFieldBaseOfTeam(1);
    ASSERT_NE(base.KingState, nullptr);
    ASSERT_NE(base.FortState[0], nullptr);
    ASSERT_NE(base.FortState[1], nullptr);
    // The flags say which buildings still stand, so false means that the building has fallen.
    struct Case {
        bool fort0, fort1, king;
        std::int32_t broken;
        bool bonus;
    };
    // Each fallen fort counts one. A fallen king makes the count 3 whatever the forts do, so one
    // fort and the king give 3, not 2. The bonus comes with both forts down or with the king down,
    // but not with a single fort.
    const Case cases[] = {
        {true, true, true, 0, false}, {false, true, true, 1, false}, {false, false, true, 2, true},
        {true, true, false, 3, true}, {false, true, false, 3, true},
    };
    // The full hit points are kept so that each case can set all three buildings afresh and
    // nothing carries over from the case before.
    const std::int32_t hp[] = {base.FortState[0]->HitPoint, base.FortState[1]->HitPoint, base.KingState->HitPoint};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        base.FortState[0]->HitPoint = c.fort0 ? hp[0] : 0;
        base.FortState[1]->HitPoint = c.fort1 ? hp[1] : 0;
        base.KingState->HitPoint = c.king ? hp[2] : 0;
        // The outcome is read straight after the hit points are written, with no update between,
        // so the battle has no chance to react to a fallen king.
        const BattleResultOutcome outcome = BattleResultOutcome::FromBattle(*battle.Manager);
        EXPECT_EQ(outcome.BrokenTowerNum[1], c.broken);
        EXPECT_EQ(outcome.BrokenTowerBonus[1], c.bonus);
        // Only team 1's buildings were changed, so a count here would mean that the teams had been
        // mixed up.
        EXPECT_EQ(outcome.BrokenTowerNum[0], 0);
        EXPECT_EQ(outcome.Type, core::BattleCoreConstants::BattleType::Rating);
        ASSERT_EQ(outcome.Players.size(), 2u);
        EXPECT_EQ(outcome.Players[1].TeamId, 1);
    }
    // A missing fort counts as broken.
    base.FortState[0]->HitPoint = hp[0];
    base.FortState[1]->HitPoint = hp[1];
    base.KingState->HitPoint = hp[2];
    // The pointer is kept and put back after the check, so that the controller ends the battle
    // with its field whole. The other buildings have their full hit points again, so the count of
    // 1 can come only from the missing fort.
    core::FortState* fort = base.FortState[0];
    base.FortState[0] = nullptr;
    EXPECT_EQ(BattleResultOutcome::GetBrokenTowerNum(base), 1);
    base.FortState[0] = fort;
    battle.Controller.Exit();
}

}  // namespace
}  // namespace BattleViewTest
