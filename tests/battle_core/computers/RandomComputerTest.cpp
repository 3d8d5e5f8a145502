/*
 * Checks how computer players decide when to act, which hand card to choose and where to drop it.
 * Most tests call Update by hand on a computer tied to a real back end and feed it scripted
 * numbers. The draws come in the order card, x, y, or card, target for an attack spell, and
 * scripts follow that order. Results are read from the bounds asked for, the requests seen by the
 * recording front and the manager's queued commands. The last tests run whole battles through the
 * manager and check the back end's summon id collisions.
 */
#include "battle_core/computers/RandomComputer.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_core/ManagerTestSupport.h"
#include "foundation/Log.h"

using namespace ManagerTest;
using Modules::BattleInterface::FieldPosition;
using Zorvane::JsonSchema::CardType;

namespace {

// Answers scripted values (modulo the bound) and records every bound asked for.
class ScriptedRandom final : public IRandomGenerator {
public:
    // The bound is recorded before the value is picked, so a test can tell which decision steps
    // were reached. An exhausted script answers 0. The bound must not be 0, because the value is
    // taken modulo it.
    std::int32_t Get(std::int32_t maxValue) override {
        Bounds.push_back(maxValue);
        std::int32_t value = 0;
        if (!Script.empty()) {
            value = Script.front();
            Script.pop_front();
        }
        return value % maxValue;
    }
    void UpdateTurn() override {}
    void Reset() override {}

    std::deque<std::int32_t> Script;
    std::vector<std::int32_t> Bounds;
};

// A battle whose back end is driven by hand, one computer set up on a chosen player.
struct ComputerFixture {
    // The computer is set up with the manager and its player before the controller starts, and the
    // battle is then run to turn 1. It is not handed to the manager, so it acts only when a test
    // calls Update.
    explicit ComputerFixture(std::size_t players = 2, std::size_t computerIndex = 1) : H(Players(players)) {
        Player = &H.Manager->GetBackEnd()->Player(computerIndex);
        Computer.Setup(*H.Manager, *Player);
        H.Controller.Start();
        H.RunTo(1);
    }

    // Overwrites the fields the computer's choice depends on, so the card's kind and cost come
    // from the arguments. Each definition is held by its own pointer in Made, so references
    // returned earlier stay valid when the vector grows.
    CardDef& MakeCard(std::int32_t cardId, CardType type, std::int32_t cost, std::int32_t damage,
                      std::int32_t generatingUnitId = 0) {
        Made.push_back(std::make_unique<CardDef>(H.Lists.Cards, H.Lists.Levels, H.Lists.Ranks, cardId, 1));
        CardDef& card = *Made.back();
        card.Type = type;
        card.Cost = cost;
        card.Damage = damage;
        card.GeneratingUnitId = generatingUnitId;
        card.CellSize = 3;
        card.DevCardName = card.DevUnitName = "Test" + std::to_string(cardId);
        return card;
    }
    // Puts one card into all four slots directly, past deck and queue, so the outcome does not
    // depend on which slot is drawn.
    void FillHand(const CardDef& card) { Player->Hand.Cards.fill(&card); }
    // Creates a unit that belongs to a team but to no player, at the given cell. The caller has to
    // check for null.
    UnitStateBase* Place(const CardDef& card, std::int32_t teamId, FieldPosition cell) {
        BackEnd* backEnd = H.Manager->GetBackEnd();
        CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None,
                                                 backEnd->CurrentTurn(), backEnd, -1, teamId, nullptr, -1, false, cell);
        return backEnd->CreateUnitState(core, nullptr);
    }
    // "x,y" of the cell the back end offers this player for a drop near position.
    std::string DropCell(const CardDef& card, FieldPosition position) {
        FieldPosition found;
        EXPECT_TRUE(H.Manager->GetBackEnd()->FindNearestPlacementPosition(Player->TeamId, card, position, found));
        // Player 1 holds the high-X half.
        EXPECT_GE(found.X, 49);
        return std::to_string(found.X) + "," + std::to_string(found.Y);
    }
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        // Finding the prefix at position 0 means the event starts with it; other events of the
        // front are skipped.
        for (const auto& e : H.Front.Events) {
            if (e.rfind("requested", 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }

    Harness H;
    // Points into the back end owned by H and is not owned here.
    PlayerInfo* Player;
    RandomComputer Computer;
    ScriptedRandom Random;
    std::vector<std::unique_ptr<CardDef>> Made;
};

}  // namespace

TEST(RandomComputer, DecidesFromTurnSixHundredAndAtMostOnceEveryHundredTurns) {
    ComputerFixture f;
    // A full meter takes the cost out of the question, leaving the turn as the condition under
    // test.
    f.Player->Energy.CurrentEnergy = 10;
    // Turn 599: nothing drawn. Turn 600: card, x, y; the drop (y 0) is off the placement rows, so
    // nothing is requested, and the decision still counts.
    f.Random.Script = {0, 40, 0};
    f.Computer.Update(599, f.Random);
    EXPECT_TRUE(f.Random.Bounds.empty());
    f.Computer.Update(600, f.Random);
    // 4 is the number of cards to choose from; 90 and 36 are the bounds for x and y.
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4, 90, 36}));
    EXPECT_TRUE(f.Requests().empty());
    EXPECT_EQ(f.Computer.LastUseCardTurn(), 600);
    // The choice is dropped together with the failed drop, so the next decision draws a new card.
    EXPECT_EQ(f.Computer.NextCard(), nullptr);

    f.Random.Bounds.clear();
    // 99 turns after the last decision is one too few; 700 is the first turn that qualifies.
    f.Computer.Update(699, f.Random);
    EXPECT_TRUE(f.Random.Bounds.empty());
    f.Random.Script = {2, 40, 20};
    f.Computer.Update(700, f.Random);
    EXPECT_EQ(f.Random.Bounds.size(), 3u);
    // Third hand card, at the drop cell the back end finds for this computer's team near (40, 20).
    const CardDef& card = *f.Player->Hand.Cards[2];
    EXPECT_EQ(f.Requests(), (std::vector<std::string>{"requested p1 card" + std::to_string(card.CardId) + " " +
                                                      f.DropCell(card, FieldPosition(40, 20)) + " r0"}));
    // Queued as a computer command: executed later, never logged.
    ASSERT_EQ(f.H.Manager->ExecutableCommands().size(), 1u);
}

TEST(RandomComputer, WaitsForAFullHandAndKeepsACardItCannotAffordYet) {
    ComputerFixture f;
    const CardDef& dear = f.MakeCard(9, CardType::UnitGround, 7, 10);
    f.FillHand(dear);
    // One empty slot is enough to hold back the whole decision, before a card is drawn.
    f.Player->Hand.Cards[3] = nullptr;
    f.Player->Energy.CurrentEnergy = 10;
    f.Computer.Update(600, f.Random);
    EXPECT_TRUE(f.Random.Bounds.empty()) << "a slot is still empty";

    f.Player->Hand.Cards[3] = &dear;
    f.Player->Energy.CurrentEnergy = 5;
    // Coming one turn later, this draw shows that waiting for the hand did not count as a
    // decision; otherwise the computer would be silent until turn 700.
    f.Computer.Update(601, f.Random);
    // The card was drawn, but x and y were not: with cost 7 and energy 5 the decision stops after
    // the choice.
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(f.Computer.NextCard(), &dear);
    // Kept: later turns draw nothing until the energy is there, and then play at once.
    f.Computer.Update(602, f.Random);
    // One point short of the cost, so still no draw; at 7, equal to the cost, the card is played.
    f.Player->Energy.CurrentEnergy = 6;
    f.Computer.Update(603, f.Random);
    EXPECT_EQ(f.Random.Bounds.size(), 1u);
    f.Player->Energy.CurrentEnergy = 7;
    // The script holds only x and y because the card is already chosen. The bounds add up over the
    // whole test: 4 from turn 601, then 90 and 36 from this turn.
    f.Random.Script = {10, 10};
    f.Computer.Update(604, f.Random);
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4, 90, 36}));
    EXPECT_EQ(f.Requests(),
              (std::vector<std::string>{"requested p1 card9 " + f.DropCell(dear, FieldPosition(10, 10)) + " r0"}));
    // The interval counts from the turn the card is played, 604, not from turn 601 when it was
    // chosen.
    EXPECT_EQ(f.Computer.LastUseCardTurn(), 604);
}

TEST(RandomComputer, ChoosesAmongUsableCardsOrAnySlotWhenNoneIsUsable) {
    ComputerFixture f;
    // A spell without damage and a building that neither does damage nor generates units count as
    // not usable. The building at 654 has no damage either but generates unit 3, which makes it
    // usable.
    const CardDef& heal = f.MakeCard(1, CardType::Spell, 1, 0);
    const CardDef& fighter = f.MakeCard(6, CardType::UnitAir, 1, 5);
    const CardDef& generator = f.MakeCard(8, CardType::Building, 1, 0, 3);
    const CardDef& tower = f.MakeCard(7, CardType::Building, 1, 9);
    const CardDef& wall = f.MakeCard(10, CardType::Building, 1, 0);
    EXPECT_TRUE(RandomComputer::IsNotUseCard(heal));
    EXPECT_TRUE(RandomComputer::IsNotUseCard(wall));
    EXPECT_TRUE(RandomComputer::IsFighter(fighter));
    EXPECT_TRUE(RandomComputer::IsGenerateBuilding(generator));
    EXPECT_TRUE(RandomComputer::IsAttackBuilding(tower));

    // Usable cards in slot order: fighter (slot 1), tower (slot 3); the draw is over those two.
    f.Player->Hand.Cards = {&heal, &fighter, &wall, &tower};
    // Index 1 counts within the usable cards, not the slots: of fighter and tower it picks the
    // tower, although slot 1 holds the fighter.
    f.Random.Script = {1};
    EXPECT_EQ(f.Computer.GetRandomHandCard(f.Random), &tower);
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{2}));

    // Nothing usable: a draw over all four slots still yields a card, which is then played on the
    // computer's own field like any other card.
    f.FillHand(heal);
    f.Player->Energy.CurrentEnergy = 10;
    f.Random.Bounds.clear();
    // 3 picks the last slot, then x 60 and y 30. The bound of 4 shows that the draw fell back from
    // the empty list of usable cards to all the slots.
    f.Random.Script = {3, 60, 30};
    f.Computer.Update(600, f.Random);
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4, 90, 36}));
    EXPECT_EQ(f.Requests(), (std::vector<std::string>{"requested p1 card1 59,29 r0"}));

    // With no card at all the answer is null and no number is drawn; a draw over zero cards would
    // have no valid bound.
    f.Player->Hand.Cards.fill(nullptr);
    f.Random.Bounds.clear();
    EXPECT_EQ(f.Computer.GetRandomHandCard(f.Random), nullptr);
    EXPECT_TRUE(f.Random.Bounds.empty());
}

TEST(RandomComputer, AnAttackSpellWithOnlyTowersToHitIsNotPlayedAndTheDecisionCounts) {
    ComputerFixture f;
    // Damage makes this spell an attack spell, which needs an enemy unit as its target instead of
    // a random cell.
    f.FillHand(f.MakeCard(48, CardType::Spell, 2, 100));
    f.Player->Energy.CurrentEnergy = 10;
    f.Computer.Update(600, f.Random);
    // Only the card was drawn; with no candidate unit there is no second draw.
    EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4}));
    EXPECT_TRUE(f.Requests().empty());
    EXPECT_EQ(f.Computer.LastUseCardTurn(), 600);
    // Unlike a card that is too expensive, a spell without a target is not kept, and the next
    // choice waits for the full interval.
    EXPECT_EQ(f.Computer.NextCard(), nullptr);
}

// Teams of four players: 0 and 1 are team 0, 2 and 3 team 1; the local player is index 0.
TEST(RandomComputer, AttackSpellsAimAtTheTeamOpposingTheComputerWhateverTheLocalPlayersTeam) {
    // Index 1 plays for the local player's team and index 2 against it, so aiming by the local
    // team instead of the computer's own would fail for one of them.
    for (const std::size_t computerIndex : {1u, 2u}) {
        ComputerFixture f(4, computerIndex);
        ASSERT_EQ(f.H.Manager->MyTeamId(), 0);
        const CardDef& soldier = f.MakeCard(13, CardType::Building, 1, 1);
        // The two teams are placed alternately, so the second candidate of a team is not the
        // second unit placed. For team 0 these are (20, 10) and (22, 14), for team 1 (70, 12) and
        // (72, 16).
        for (const auto& [team, cell] : {std::pair{0, FieldPosition(20, 10)}, std::pair{1, FieldPosition(70, 12)},
                                         std::pair{0, FieldPosition(22, 14)}, std::pair{1, FieldPosition(72, 16)}}) {
            ASSERT_NE(f.Place(soldier, team, cell), nullptr);
        }
        f.FillHand(f.MakeCard(48, CardType::Spell, 2, 100));
        f.Player->Energy.CurrentEnergy = 10;
        // 0 picks the slot and 1 the second candidate.
        f.Random.Script = {0, 1};
        // No turn runs between placing and this call, so the units still stand on the cells given
        // above.
        f.Computer.Update(600, f.Random);
        // Two candidate units (the towers never are); the second of them is hit.
        EXPECT_EQ(f.Random.Bounds, (std::vector<std::int32_t>{4, 2})) << computerIndex;
        // Computer 1 is on team 0 and hits the second unit of team 1; computer 2 is on team 1 and
        // hits the second unit of team 0. The spell lands on the unit's own cell.
        const std::string target = computerIndex == 1 ? "72,16" : "22,14";
        EXPECT_EQ(f.Requests(), (std::vector<std::string>{"requested p" + std::to_string(computerIndex) +
                                                          " card48 " + target + " r0"}));
    }
}

TEST(RandomComputer, SetupForgetsTheChosenCardAndTheLastDecision) {
    ComputerFixture f;
    f.FillHand(f.MakeCard(2, CardType::UnitGround, 9, 1));
    // With no energy the card of cost 9 is chosen but cannot be played, which leaves a kept choice
    // for Setup to clear.
    f.Player->Energy.CurrentEnergy = 0;
    f.Computer.Update(800, f.Random);
    ASSERT_NE(f.Computer.NextCard(), nullptr);
    f.Computer.Setup(*f.H.Manager, *f.Player);
    EXPECT_EQ(f.Computer.NextCard(), nullptr);
    EXPECT_EQ(f.Computer.LastUseCardTurn(), 0);
}

TEST(EmptyComputer, NeverDrawsNorPlays) {
    Harness h;
    EmptyComputer computer;
    computer.Setup(*h.Manager, h.Manager->GetBackEnd()->Player(1));
    ScriptedRandom random;
    // Forty updates from turn 0 to 1950 go well past turn 600, where a random computer would begin
    // to draw.
    for (std::int32_t turn = 0; turn < 2000; turn += 50) {
        computer.Update(turn, random);
    }
    EXPECT_TRUE(random.Bounds.empty());
    EXPECT_TRUE(h.Manager->ExecutableCommands().empty());
}

TEST(TutorialComputer, ChargesAtOneThirdAndTwoThirdsAndDecidesAsTheRandomComputer) {
    TutorialComputer tutorial;
    // One third of 4096 is 1365.33 and two thirds are 2730.67; both are cut down to whole raw
    // units.
    EXPECT_EQ(tutorial.EnergyChargeSpeedRate().Raw(), 1365);
    EXPECT_EQ(tutorial.EnergyChargeSpeedRateByRemaining60Sec().Raw(), 2730);

    // In a battle the manager hands it to the back end as its player's override.
    ComputerFixture plain;
    ManagerTest::Lists lists;
    CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
    Modules::Common::ManualClock clock;
    OfflineBattleController controller(clock);
    BattleEnvironment env;
    env.Cards = &cards;
    env.CardDefs = &lists.Cards;
    env.LocalPlayerId = 100;
    auto manager = BattleManager::Init(controller, BattleCoreConstants::BattleType::Computer, Players(2),
                                       {nullptr, &tutorial}, env, "v", "r", 7, nullptr);
    ASSERT_NE(manager, nullptr);
    BackEnd* backEnd = manager->GetBackEnd();
    EXPECT_EQ(tutorial.Player, &backEnd->Player(1));
    // With 10,000 turns left the slower rate applies. One third of the normal rate makes the
    // threshold about three times as high, roughly 9000 against 3000, so it must exceed double.
    EXPECT_GT(backEnd->Player(1).Energy.ChargeThreshold(false, 10'000),
              backEnd->Player(0).Energy.ChargeThreshold(false, 10'000) * 2);

    // Same hand, same draws: the same request as a random computer's.
    backEnd->Player(1).Hand.Cards = plain.Player->Hand.Cards;
    backEnd->Player(1).Energy.CurrentEnergy = plain.Player->Energy.CurrentEnergy = 10;
    ScriptedRandom a;
    ScriptedRandom b;
    // Slot 1, x 30, y 30. Each computer gets its own copy of the script because drawing uses it
    // up.
    a.Script = b.Script = {1, 30, 30};
    plain.Computer.Update(600, a);
    tutorial.Update(600, b);
    EXPECT_EQ(a.Bounds, b.Bounds);
    ASSERT_EQ(manager->ExecutableCommands().size(), 1u);
    ASSERT_EQ(plain.H.Manager->ExecutableCommands().size(), 1u);
    const auto& mine = manager->ExecutableCommands()[0];
    const auto& theirs = plain.H.Manager->ExecutableCommands()[0];
    // Only elements 4 to 6 are compared. The turn stamp in element 1 is left out, since the two
    // battles were not run alike.
    EXPECT_EQ(std::vector<std::int32_t>(mine.begin() + 4, mine.begin() + 7),
              std::vector<std::int32_t>(theirs.begin() + 4, theirs.begin() + 7));
}

namespace {

// A battle whose places are all random computers, run by the manager on the offline clock.
struct ComputerBattle {
    explicit ComputerBattle(std::size_t players) : Cards(L.Cards, L.Levels, L.Ranks), Controller(Clock),
                                                   Front(Controller.TurnManager()) {
        std::vector<Computer*> places;
        for (std::size_t i = 0; i < players; ++i) {
            Computers.push_back(std::make_unique<RandomComputer>());
            // The manager receives plain pointers; the computers stay owned by this struct.
            places.push_back(Computers.back().get());
        }
        BattleEnvironment env;
        env.Cards = &Cards;
        env.CardDefs = &L.Cards;
        env.LocalPlayerId = 100;
        Manager = BattleManager::Init(Controller, BattleCoreConstants::BattleType::Computer, Players(players), places,
                                      env, "v", "r", 4321, nullptr);
        // The front is attached before the start, so no event of the battle is missed.
        Manager->SetFront(&Front);
        Controller.Start();
    }
    // Moves the clock by one turn's ticks and then updates, until the wanted turn is reached. It
    // ends only if the updates move the turn forward, so the controller must have been started.
    void RunTo(std::int32_t last) {
        while (Controller.TurnManager().LastTurn() < last) {
            Clock.Advance(Modules::Common::TimeSpan(TurnTicks));
            Manager->Update();
        }
    }

    ManagerTest::Lists L;
    CardManager Cards;
    Modules::Common::ManualClock Clock;
    OfflineBattleController Controller;
    RecordingFront Front;
    std::vector<std::unique_ptr<RandomComputer>> Computers;
    std::unique_ptr<BattleManager> Manager;
};

}  // namespace

TEST(RandomComputer, ComputersPlayThroughTheManagerUnloggedAndStampedAheadOfTheirTurn) {
    // Runs a battle of two and one of four players, so the team case is covered as well.
    for (const std::size_t players : {2u, 4u}) {
        ComputerBattle battle(players);
        battle.RunTo(3000);
        std::vector<std::string> requests;
        std::vector<std::string> uses;
        for (const auto& e : battle.Front.Events) {
            (e.rfind("requested", 0) == 0 ? requests : uses).push_back(e);
        }
        // This bounds the total, not the share of one player; the loop below checks each computer
        // by its last decision.
        EXPECT_GE(requests.size(), players) << players;
        // Computer commands are executed but never logged.
        EXPECT_TRUE(battle.Manager->CommandLog().empty());
        for (std::size_t i = 0; i < players; ++i) {
            const auto& c = *battle.Computers[i];
            EXPECT_GE(c.LastUseCardTurn(), RandomComputer::_useCardStartTurn) << players << " p" << i;
            EXPECT_EQ(c.Player, &battle.Manager->GetBackEnd()->Player(i));
        }
        // Every queued command waits 100 or 150 turns minus the 50 of early execution.
        for (const auto& cmd : battle.Manager->ExecutableCommands()) {
            // Element 1 is the stamped turn. A stamp of 2901 gives 2851 and passes; 2900 gives
            // exactly 2850 and fails.
            EXPECT_GT(cmd[1] - 50, 3000 - 150) << players;
            // The latest possible stamp comes from a request at turn 3000 with a wait of 150: 3150
            // - 50 = 3100, which is just allowed.
            EXPECT_LE(cmd[1] - 50, 3000 + 100) << players;
        }
    }
}

TEST(BackEnd, DebugBuildsCountAndLogSummonIdsThatCollideWithLiveObjects) {
#ifdef NDEBUG
    GTEST_SKIP() << "the summon id check is compiled into debug builds only";
#else
    Harness h;
    BackEnd& backEnd = *h.Manager->GetBackEnd();
    CardDef card(h.Lists.Cards, h.Lists.Levels, h.Lists.Ranks, 7, 1);
    card.Type = CardType::Building;
    card.CollisionFlags = CollisionFlag::Ground;
    card.CellSize = 3;
    // Places the same card for the same player on the same cell, so only the birth turn and the
    // back end's serial could make two ids differ. It returns -1 if no unit was created.
    const auto place = [&](std::int32_t birthTurn) {
        CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::Hand, birthTurn,
                                                 &backEnd, -1, 0, &backEnd.Player(0), -1, false, FieldPosition(10, 10));
        UnitStateBase* unit = backEnd.CreateUnitState(core, nullptr);
        return unit != nullptr ? unit->SummonId() : -1;
    };
    std::vector<std::string> lines;
    // The sink writes into the local vector by reference, so it has to be replaced before the
    // vector goes out of scope.
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { lines.emplace_back(line); });
    const std::int32_t first = place(300);
    backEnd.TurnUpdate(0);  // the per-turn serials start again at 0
    // One turn has passed with a single unit placed, so there is nothing yet for its id to collide
    // with.
    EXPECT_EQ(backEnd.SummonIdCollisions(), 0);
    // The birth turn is again 300 although the back end has moved on. Together with the restarted
    // serial this rebuilds the id of the first unit, which is still live.
    const std::int32_t second = place(300);
    backEnd.TurnUpdate(1);
    const std::int32_t third = place(300);
    Modules::Common::Log::SetSink({});
    // The battle goes on: every client makes the same ids, so they are told, not fatal.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    // Three units share one id: the first takes it freely, and the second and third each count as
    // a collision.
    EXPECT_EQ(backEnd.SummonIdCollisions(), 2);
    ASSERT_EQ(lines.size(), 2u);
    // The id is printed as eight hexadecimal digits. The turn shown is the back end's own, 0, and
    // not the birth turn of 300.
    EXPECT_EQ(lines[0], "battle: new summon id 00FA0100 is held by a live object (turn 0, collision 1)");
    EXPECT_NE(lines[1].find("collision 2"), std::string::npos) << lines[1];
    // A collision does not take the id out of the live set.
    EXPECT_TRUE(backEnd.IsLiveSummonId(first));
#endif
}
