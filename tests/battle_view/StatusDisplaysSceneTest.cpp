/*
 * Checks the status displays on a built battle screen against the simulation behind it: energy,
 * clock, points, name plates and tower pop-ups. The shared fixture loads a battle and steps it
 * frame by frame, while the tests look up displays among the screen's set-up behaviours and
 * compare their texts and sizes with the back end's values. The pop-up tests also call the point
 * meter directly and follow a pop-up by whether its game object is active: an inactive one is free
 * for the next tower.
 */
#include "BattleSceneFixture.h"

#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/Energy.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/hud/BattlePointHUD.h"
#include "battle_view/hud/EnergyHUD.h"
#include "battle_view/hud/PlayerDescriptionHUD.h"
#include "battle_view/hud/RemainingTimeHUD.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/hud/StatusDisplaysContent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>

namespace BattleViewTest {
namespace {

using Modules::BattleView::BattleHudServices;
using Modules::BattleView::BattlePointHUD;
using Modules::BattleView::EnergyHUD;
using Modules::BattleView::PlayerDescriptionHUD;
using Modules::BattleView::RemainingTimeHUD;
using Modules::BattleView::StatusDisplaysLayout;
using Modules::BattleView::TagPartnerHUD;
using Modules::BattleView::TowerPointHUD;
namespace msg = Modules::BattleInterface::BackEndMessages;

// ---- On the battle screen.

template <class T>
T* FindDisplay(const BattleScene& screen, std::size_t nth = 0) {
    // The count goes down only after a successful cast, so behaviours of other types do not use it
    // up. With nth = 1 the first match lowers it to 0 and the second is returned. Types derived
    // from T match too, and too few matches give nullptr.
    for (auto* object : screen.setupBehaviours) {
        if (auto* display = dynamic_cast<T*>(object); display != nullptr && nth-- == 0) {
            return display;
        }
    }
    return nullptr;
}

TEST_F(BattleSceneFixture, EnergyPointsAndTheClockMatchTheSimulationInEveryFrame) {
    LoadAndSetup({});
    auto* energy = FindDisplay<EnergyHUD>(*screen);
    auto* clockHud = FindDisplay<RemainingTimeHUD>(*screen);
    auto* points = screen->battlePointHUD;
    ASSERT_NE(energy, nullptr);
    ASSERT_NE(clockHud, nullptr);
    ASSERT_NE(points, nullptr);
    eng::GameObject* fineObject = engine.Find("BattleScene/HUD/EnergyHUD/EnergyGaugeNonInteger");
    ASSERT_NE(fineObject, nullptr);
    auto* fineGauge = fineObject->GetComponent<eng::RectTransform>();
    core::BackEnd& backEnd = *manager->GetBackEnd();
    int checked = 0;
    int pointChanges = 0;
    std::int32_t lastPlayer = 0;
    // The checks run as a callback of the battle loop. A failed ASSERT in here returns from the
    // lambda only, so the battle still plays on to its end after a mismatch.
    RunToFinish([&] {
        if (!manager->IsPlay()) {
            return;
        }
        // Counts the frames that were really compared. Without it, a battle that never reached
        // play would skip every check above and still pass.
        ++checked;
        const core::Energy& meter = manager->MyBackEndPlayer()->Energy;
        ASSERT_EQ(energy->energyCountText->GetText(), core::BattlePools::IntToString(meter.CurrentEnergy));
        // The fine gauge's width is its share of the meter (at least 1 unit wide).
        const float fine = EnergyHUD::FineGaugeValue(StatusDisplaysLayout::FineGaugeMaxValue, meter.CurrentEnergy,
                                                     meter.MaxEnergy, meter.IncrementationProgress());
        // The expected width scales linearly: a fine value at half of FineGaugeMaxValue gives half
        // of EnergyGaugeWidth. The lower clamp matters for an empty meter, whose value of 0 still
        // leaves a gauge 1 unit wide.
        ASSERT_FLOAT_EQ(fineGauge->SizeDelta().x,
                        std::clamp(fine * StatusDisplaysLayout::EnergyGaugeWidth / StatusDisplaysLayout::FineGaugeMaxValue, 1.0f,
                                   StatusDisplaysLayout::EnergyGaugeWidth));
        ASSERT_EQ(clockHud->text->GetText(),
                  RemainingTimeHUD::TextOfSeconds(RemainingTimeHUD::WholeSeconds(backEnd.RemainingTurn())));
        const std::int32_t p = backEnd.GetBattlePoint(manager->MyTeamId());
        // One minus the own team gives the other side, which works because the team ids are 0 and
        // 1.
        const std::int32_t q = backEnd.GetBattlePoint(1 - manager->MyTeamId());
        // The comparison adds 1 for each frame whose points differ from the frame before. The
        // final check on this counter shows that the texts were compared with moving points and
        // not just with a constant 0.
        pointChanges += p != lastPlayer;
        lastPlayer = p;
        // The meter may still be animating a change; once its queue is empty it shows the points.
        if (points->QueueCount() == 0) {
            ASSERT_EQ(points->playerPointText->GetText(), core::BattlePools::IntToString(p));
            ASSERT_EQ(points->enemyPointText->GetText(), core::BattlePools::IntToString(q));
        }
        // Later changes wait behind an animated one, so the queue may grow for a while. This bound
        // catches a meter that falls further and further behind the battle.
        ASSERT_LE(points->QueueCount(), 3u);
    });
    EXPECT_GT(checked, 100);
    EXPECT_GT(pointChanges, 0) << "the battle changed the points";
}

// Plays the local seat on team 1 too: the displays read the local team, not team 0.
TEST_F(BattleSceneFixture, TheNamePlatesShowTheOnlyEnemyAndNoPartnerInATwoPlayerBattle) {
    // The text hook is shared state that outlives this test. A destructor resets it even when an
    // ASSERT leaves the test early, so later tests do not see the replacement.
    struct Unbind {
        ~Unbind() { BattleHudServices::Reset(); }
    } unbind;
    // The prefix shows that a text went through the lookup: a plate that wrote the bare key would
    // fail the guild check below.
    BattleHudServices::Current().Text = [](std::string_view key) { return "text:" + std::string(key); };
    BattleSetupOptions options;
    options.SeatTeam = 1;
    LoadAndSetup(options, false);
    auto* first = FindDisplay<PlayerDescriptionHUD>(*screen, 0);
    auto* second = FindDisplay<PlayerDescriptionHUD>(*screen, 1);
    auto* partner = FindDisplay<TagPartnerHUD>(*screen);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(partner, nullptr);
    // With the local seat on team 1, player 0 is the only enemy. The next check confirms that
    // before the plates are compared with this player.
    const core::PlayerInfo& enemy = manager->GetBackEnd()->Player(0);
    ASSERT_NE(enemy.TeamId, manager->MyTeamId());
    EXPECT_EQ(first->playerNameText->GetText(), enemy.Name);
    EXPECT_EQ(first->guildNameText->GetText(), "text:Player_GuildUnassigned");
    EXPECT_EQ(first->leaguePointText->GetText(), core::BattlePools::IntToString(enemy.RatingPoint));
    EXPECT_FALSE(first->rankingValueText->GetGameObject().ActiveSelf()) << "no ranking leaves the ranking hidden";
    // The second plate has no second enemy to show, so its name stays empty; it must not repeat
    // the first enemy.
    EXPECT_EQ(second->playerNameText->GetText(), "");
    EXPECT_FALSE(partner->GetGameObject().ActiveSelf()) << "no partner, no empty plate";
}

TEST_F(BattleSceneFixture, APartnerAndTwoEnemiesFillTheirPlatesAndARankingShows) {
    BattleSetupOptions options;
    options.Players = 4;
    LoadAndSetup(options, false);
    core::BackEnd& backEnd = *manager->GetBackEnd();
    // The second enemy in player order carries a guild and a ranking.
    std::vector<core::PlayerInfo*> enemies;
    core::PlayerInfo* mate = nullptr;
    // Splits the players in back-end order: those of the other team become enemies, and the first
    // team mate who is not the local player becomes the mate. The list holds pointers to the back
    // end's own players, so the guild and ranking written below change the battle's data.
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        core::PlayerInfo& player = backEnd.Player(i);
        if (player.TeamId != manager->MyTeamId()) {
            enemies.push_back(&player);
        } else if (static_cast<std::int32_t>(i) != manager->MyPlayerIndex() && mate == nullptr) {
            mate = &player;
        }
    }
    ASSERT_EQ(enemies.size(), 2u);
    ASSERT_NE(mate, nullptr);
    enemies[1]->GuildName = "Guild";
    enemies[1]->BattlePlayer.Player.Ranking = 12;
    auto* second = FindDisplay<PlayerDescriptionHUD>(*screen, 1);
    ASSERT_NE(second, nullptr);
    // The plates were filled at set-up; a fresh screen set-up is what reads them, so the test
    // reads the same players through a second plate.
    eng::GameObject& object = engine.CreateGameObject("Plate");
    auto& plate = object.AddComponent<PlayerDescriptionHUD>();
    // The index counts within the enemy side from 0, so 1 picks the same player as enemies[1].
    plate.playerIndexInSide = 1;
    // Iterates over the addresses of the four fields so that each is pointed at its own new label.
    // This has to happen before Setup, which writes into them.
    for (auto* field : {&plate.playerNameText, &plate.guildNameText, &plate.leaguePointText, &plate.rankingValueText}) {
        eng::GameObject& label = engine.CreateGameObject("Label", &object.GetTransform());
        *field = &label.AddComponent<eng::Text>();
    }
    // Hidden beforehand, so that the active label seen at the end can only come from Setup finding
    // a ranking.
    plate.rankingValueText->GetGameObject().SetActive(false);
    Frame();
    plate.Setup();
    EXPECT_EQ(second->playerNameText->GetText(), enemies[1]->Name);
    EXPECT_EQ(FindDisplay<PlayerDescriptionHUD>(*screen, 0)->playerNameText->GetText(), enemies[0]->Name);
    EXPECT_EQ(FindDisplay<TagPartnerHUD>(*screen)->_playerNameText->GetText(), mate->Name);
    EXPECT_EQ(plate.guildNameText->GetText(), "Guild");
    EXPECT_TRUE(plate.rankingValueText->GetGameObject().ActiveSelf());
    EXPECT_EQ(plate.rankingValueText->GetText(), "12");
}

// Fixture for the tower pop-ups: a loaded battle with the point meter, one fort of each side and
// the enemy king ready to use. The pointers refer to objects of the screen and are not owned here.
// A fatal check in SetUp keeps the test body from running, so the tests use them without checking
// again.
class TowerPopups : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, true);
        Frames(2);
        hud = screen->battlePointHUD;
        ASSERT_NE(hud, nullptr);
        // Where a side has several forts, the last one visited is kept; the tests need just one of
        // each side.
        screen->ForEachUnitView([this](std::int32_t, UnitBehaviourBase& view) {
            if (auto* fort = dynamic_cast<Modules::BattleView::FortBehaviour*>(&view)) {
                (fort->IsEnemy() ? enemyFort : myFort) = fort;
            }
        });
        ASSERT_NE(enemyFort, nullptr);
        ASSERT_NE(myFort, nullptr);
        enemyKing = screen->King(1 - manager->MyTeamId());
        ASSERT_NE(enemyKing, nullptr);
    }
    static bool Shown(const eng::ObjectRef<TowerPointHUD>& popup) { return popup->GetGameObject().ActiveSelf(); }
    static std::string Score(const eng::ObjectRef<TowerPointHUD>& popup) { return popup->_scoreText->GetText(); }
    // Scaled seconds until `done`, frame by frame; -1 when it never happens.
    float SecondsUntil(const std::function<bool()>& done) {
        float seconds = 0;
        // The limit of 2000 frames turns a condition that never holds into -1 instead of an
        // endless loop. The condition is asked after each step and not before the first, so
        // callers test for a result above 0 to know that it was met.
        for (int i = 0; i < 2000; ++i) {
            Frame();
            seconds += engine.GetTime().DeltaTime();
            if (done()) {
                return seconds;
            }
        }
        return -1;
    }
    BattlePointHUD* hud = nullptr;
    UnitBehaviourBase* enemyFort = nullptr;
    UnitBehaviourBase* myFort = nullptr;
    UnitBehaviourBase* enemyKing = nullptr;
};

TEST_F(TowerPopups, TheLastFortShowsFiftyAndTheBonusASecondLaterAKingTwoHundredEachOnTheWinningSide) {
    // The fort's own fall reaches the meter the screen was built with.
    enemyFort->OnMessage(Modules::BattleInterface::BackEndMessagePtr(
        msg::Died::Create(manager->Pools(), 1, enemyFort->SummonId(), true).release()));
    // The pop-up need not appear in the call that delivers the message, so up to ten frames are
    // allowed; the check after the loop reports one that never came.
    for (int i = 0; i < 10 && !Shown(hud->_playerTowerPointHUDs[0]); ++i) {
        Frame();
    }
    ASSERT_TRUE(Shown(hud->_playerTowerPointHUDs[0]));
    EXPECT_EQ(Score(hud->_playerTowerPointHUDs[0]), "50");
    EXPECT_TRUE(hud->_playerTowerPointHUDs[0]->IsMove()) << "the battle is undecided";
    EXPECT_FALSE(Shown(hud->_playerTowerBonusPointHUD));
    // Timing starts in the frame where the first pop-up was seen, and the result is a sum of whole
    // frames, hence the tolerance of a tenth of a second.
    const float delay = SecondsUntil([this] { return Shown(hud->_playerTowerBonusPointHUD); });
    EXPECT_NEAR(delay, 1.0f, 0.1f);
    EXPECT_EQ(Score(hud->_playerTowerBonusPointHUD), "100");

    // With true the meter uses the player's pop-ups, with false the enemy's. Slot 0 is still
    // active with the fort's 50, so the king's 200 has to land in slot 1.
    hud->OnTowerDied(true, *enemyKing, false);
    EXPECT_EQ(Score(hud->_playerTowerPointHUDs[1]), "200") << "the first pop-up is still busy";
    hud->OnTowerDied(false, *myFort, false);
    ASSERT_TRUE(Shown(hud->_enemyTowerPointHUDs[0]));
    EXPECT_EQ(Score(hud->_enemyTowerPointHUDs[0]), "50");
    EXPECT_FALSE(Shown(hud->_enemyTowerBonusPointHUD));

    // Each pop-up flies to the meter, which pops for its side, and then frees itself.
    eng::Animator* meter = hud->GetComponent<eng::Animator>();
    bool poppedPlayer = false;
    bool poppedEnemy = false;
    // A pop state can be over before the last pop-up is freed, so every frame looks at the meter
    // and each flag stays set once seen. The wait ends when all four pop-ups used here are
    // inactive.
    const float freed = SecondsUntil([&] {
        const int state = meter->GetCurrentAnimatorStateInfo(0).shortNameHash;
        poppedPlayer = poppedPlayer || state == eng::Animator::StringToHash("PopPlayer");
        poppedEnemy = poppedEnemy || state == eng::Animator::StringToHash("PopEnemy");
        return !Shown(hud->_playerTowerPointHUDs[0]) && !Shown(hud->_playerTowerPointHUDs[1]) &&
               !Shown(hud->_enemyTowerPointHUDs[0]) && !Shown(hud->_playerTowerBonusPointHUD);
    });
    EXPECT_GT(freed, 0);
    EXPECT_TRUE(poppedPlayer);
    EXPECT_TRUE(poppedEnemy);
}

TEST_F(TowerPopups, EachPopupShakesTheFieldCameraFromTheStartAsItAppears) {
    eng::Animator* camera = screen->battleFieldCamera->GetGameObject().GetComponent<eng::Animator>();
    ASSERT_NE(camera, nullptr);
    const int shake = eng::Animator::StringToHash("Shake");
    // Makes sure the camera is not shaking already; otherwise the state found after the first
    // pop-up would prove nothing.
    ASSERT_NE(camera->GetCurrentAnimatorStateInfo(0).shortNameHash, shake);
    // Either side's pop-up, and a second one while the first shake still runs, which starts again.
    hud->OnTowerDied(true, *enemyFort, false);
    ASSERT_TRUE(Shown(hud->_playerTowerPointHUDs[0]));
    EXPECT_EQ(camera->GetCurrentAnimatorStateInfo(0).shortNameHash, shake);
    EXPECT_EQ(camera->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // Six frames carry the shake past its start, so the 0 read after the second pop-up can only
    // mean that it began again. No frame runs between that call and the reading.
    Frames(6);
    EXPECT_GT(camera->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    hud->OnTowerDied(false, *myFort, false);
    ASSERT_TRUE(Shown(hud->_enemyTowerPointHUDs[0]));
    EXPECT_EQ(camera->GetCurrentAnimatorStateInfo(0).shortNameHash, shake);
    EXPECT_EQ(camera->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(TowerPopups, EveryPopupBusyShowsNoMoreAndOnceTheBattleIsWonTheyStayInPlace) {
    // No frame passes in this loop, so no pop-up frees itself and each call has to take the next
    // slot in order. Afterwards all of them are busy.
    for (const auto& popup : hud->_playerTowerPointHUDs) {
        hud->OnTowerDied(true, *enemyFort, false);
        EXPECT_TRUE(Shown(popup));
    }
    // The king brings another score than the fort, so a busy pop-up taken over by mistake would
    // show a changed text.
    const std::string before = Score(hud->_playerTowerPointHUDs[0]);
    hud->OnTowerDied(true, *enemyKing, false);
    EXPECT_EQ(Score(hud->_playerTowerPointHUDs[0]), before) << "no free pop-up, none shown";
    ASSERT_GT(SecondsUntil([this] { return !Shown(hud->_playerTowerPointHUDs[0]); }), 0);

    RunToFinish();
    ASSERT_NE(manager->Winner(), core::BattleCoreConstants::Winner::None);
    // A pop-up of the battle's last broken tower may still fly; the one after the win needs a free one.
    SecondsUntil([this] {
        for (const auto& shown : hud->_playerTowerPointHUDs) {
            if (Shown(shown)) {
                return false;
            }
        }
        return true;
    });
    eng::Animator* meter = hud->GetComponent<eng::Animator>();
    // Puts the meter into a known state, so that any other state seen during the wait below means
    // that it popped.
    meter->Play("Idle", 0, 0);
    hud->OnTowerDied(true, *enemyKing, false);
    const eng::ObjectRef<TowerPointHUD>& popup = hud->_playerTowerPointHUDs[0];
    ASSERT_TRUE(Shown(popup));
    EXPECT_FALSE(popup->IsMove());
    // Read before any frame has run, this is the place the pop-up must keep until it is freed.
    const eng::Vector2 at = popup->GetComponent<eng::RectTransform>()->AnchoredPosition();
    bool popped = false;
    EXPECT_GT(SecondsUntil([&] {
                  popped = popped || meter->GetCurrentAnimatorStateInfo(0).shortNameHash != eng::Animator::StringToHash("Idle");
                  EXPECT_EQ(popup->GetComponent<eng::RectTransform>()->AnchoredPosition().x, at.x);
                  return !Shown(popup);
              }),
              0);
    EXPECT_FALSE(popped);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

TEST_F(BattleSceneFixture, TheClockRewritesItsTextOnlyWhenTheSecondChangesOrTheScreenResets) {
    BattleSetupOptions options;
    // At the battle's own pace a frame is under two turns, a second a hundred.
    options.Speed = 1;
    LoadAndSetup(options);
    auto* clockHud = FindDisplay<RemainingTimeHUD>(*screen);
    ASSERT_NE(clockHud, nullptr);
    core::BackEnd& backEnd = *manager->GetBackEnd();
    auto seconds = [&backEnd] { return RemainingTimeHUD::WholeSeconds(backEnd.RemainingTurn()); };
    // Just after a second has turned.
    const std::int32_t start = seconds();
    // Stops in the first frame of a new second. A second lasts more than 50 frames at this pace,
    // so the next frame stays inside it and 200 frames are plenty to reach a change.
    for (int i = 0; i < 200 && seconds() == start; ++i) {
        Frame();
    }
    ASSERT_NE(seconds(), start);
    ASSERT_EQ(clockHud->text->GetText(), RemainingTimeHUD::TextOfSeconds(seconds()));
    // A marker the clock would never write itself: it survives only as long as the display leaves
    // its text alone.
    clockHud->text->SetText("kept");
    const std::int32_t shown = seconds();
    Frame();
    ASSERT_EQ(seconds(), shown);
    EXPECT_EQ(clockHud->text->GetText(), "kept");
    clockHud->ReSetup();
    EXPECT_EQ(clockHud->text->GetText(), RemainingTimeHUD::TextOfSeconds(shown)) << "a reset redraws at once";
    for (int i = 0; i < 200 && seconds() == shown; ++i) {
        Frame();
    }
    EXPECT_EQ(clockHud->text->GetText(), RemainingTimeHUD::TextOfSeconds(seconds()));
}

}  // namespace
}  // namespace BattleViewTest
