/*
 * Follows a card from the hand to the field: whether it may be played, what UseHand spends and
 * creates, and where a drop may land. UseHand is called directly on a Battle in most tests; one
 * sends commands through the manager harness to cover the path before it. The placement tests call
 * the drop search and the position adjustments on their own, and the last one feeds the search's
 * answer back into UseHand. A refused card must leave units, energy and hand as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/ManagerTestSupport.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Log.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleInterface::PaintPosition;
using Zorvane::JsonSchema::CardType;

namespace {

// Collects warnings for the life of the object.
class LogCapture {
public:
    // The sink is shared by the whole process and keeps a pointer to this object, so the object
    // must stay in place while it is installed.
    LogCapture() {
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel level, std::string_view line) {
            if (level >= Modules::Common::LogLevel::Warning) {
                // The line arrives as a view, so its text is copied into a string that outlives
                // the call.
                Lines.emplace_back(line);
            }
        });
    }
    // Without this reset, the next log line would call into a destroyed object.
    ~LogCapture() { Modules::Common::Log::SetSink({}); }
    std::vector<std::string> Lines;
};

// A never-decaying building card of cost 4, in slot 1 of player 0's hand.
CardDef& HandCard(Battle& battle, std::int32_t cardId, std::int32_t sortieCount) {
    CardDef& card = battle.MakeCard(cardId);
    card.HitPoint = 100;
    card.RunningTurn = 0;
    card.Cost = 4;
    card.SortieCount = sortieCount;
    card.PlacementTurn = 100;
    PlayerInfo& player = battle.BackEnd->Player(0);
    // Hand and deck point at the one card the battle made, so a test can still change the returned
    // card and UseHand sees it. A second call for the same battle overwrites slot 1.
    player.Hand.Cards[1] = &card;
    player.DeckCards[cardId] = &card;
    return card;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace

TEST(CardUse, AThreeUnitCardTakesFourSummonIdsAndOnlyItsFirstUnitShowsTheTimer) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    HandCard(battle, 801, 3);
    PlayerInfo& player = backEnd.Player(0);
    player.Energy.CurrentEnergy = 7;
    std::vector<std::int32_t> used;
    // Records the arguments of the use event: player, card, the last argument given to UseHand (7
    // here) and the cost.
    auto connection = backEnd.OnUseHand.Connect([&](std::int32_t p, std::int32_t c, std::int32_t r, std::int32_t cost) {
        used = {p, c, r, cost};
    });
    // The towers are already in the list and new units are appended, so the card's units start at
    // this index.
    const std::size_t before = backEnd.UnitList().size();

    backEnd.UseHand(200, 0, 801, 25, 19, 7);

    ASSERT_EQ(backEnd.UnitList().size(), before + 3);
    EXPECT_EQ(used, (std::vector<std::int32_t>{0, 801, 7, 4}));
    // The cost of 4 is paid once for the whole card, not once for each of its three units: 7 - 4 =
    // 3.
    EXPECT_EQ(player.Energy.CurrentEnergy, 3);
    EXPECT_EQ(player.Hand.GetIndexFromCardId(801), -1);
    // Team 0 offsets of a three-unit card of size 3.
    const FieldPosition cells[3] = {{24, 21}, {24, 17}, {26, 19}};
    for (std::int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        UnitStateBase& unit = *backEnd.UnitList()[before + static_cast<std::size_t>(k)];
        const CardStateCore& core = *unit.Core();
        EXPECT_EQ(core.ShowTimer, k == 0);
        EXPECT_EQ(core.CardIndex, k);
        EXPECT_EQ(core.Position, cells[k]);
        EXPECT_EQ(core.BirthTurn, 150) << "a card with a placement time is born 50 turns early";
        EXPECT_TRUE(core.EnablePlacement);
        // The template core took serial 0; the three units 1..3 of the same slot and birth turn.
        EXPECT_EQ(core.SummonId & 0xFF, k + 1);
        EXPECT_EQ(core.SummonId >> 16, 150);
        EXPECT_EQ(backEnd.FindUnitState(core.SummonId), &unit);
    }
}

// The reserved energy is taken off before the cost is compared: 7 - 3 leaves exactly the 4 needed,
// 7 - 4 leaves one too few. The AllCardUsable option skips both the hand and the energy check.
TEST(CardUse, CanUseHandNeedsTheCardInHandAndItsCostAfterTheReservedEnergy) {
    struct Case {
        const char* Name;
        bool AllCardUsable;
        std::int32_t Energy;
        std::int32_t CardId;
        std::int32_t Reserved;
        bool Expected;
    };
    const Case cases[] = {
        {"fits after reserving 3", false, 7, 801, 3, true},
        {"short after reserving 4", false, 7, 801, 4, false},
        {"3 energy for a 4-cost card", false, 3, 801, 0, false},
        {"not in the hand", false, 10, 999, 0, false},
        {"any card when all cards are usable", true, 0, 999, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BattleOptions options;
        options.AllCardUsable = c.AllCardUsable;
        Battle battle(options);
        HandCard(battle, 801, 0);
        battle.BackEnd->Player(0).Energy.CurrentEnergy = c.Energy;
        EXPECT_EQ(battle.BackEnd->CanUseHand(0, c.CardId, c.Reserved), c.Expected);
    }
}

TEST(CardUse, ACardHeldTwiceIsPlayedFromTheLowestSlot) {
    Battle battle;
    CardDef& card = HandCard(battle, 801, 0);
    PlayerInfo& player = battle.BackEnd->Player(0);
    player.Hand.Cards[3] = &card;
    // One use empties one slot, even though both slots point at the same card.
    battle.BackEnd->UseHand(200, 0, 801, 25, 19, 0);
    EXPECT_EQ(player.Hand.Cards[1], nullptr);
    EXPECT_EQ(player.Hand.Cards[3], &card);
}

// Columns 0 and 91 and rows 0 and 37 are the first values refused on each side for this card.
// Being short of energy is refused silently, while the other causes each write one line.
TEST(CardUse, AnInvalidUseCardIsDroppedWithALogLineAndChangesNothing) {
    struct Case {
        const char* Name;
        std::int32_t Player;
        std::int32_t CardId;
        std::int32_t X;
        std::int32_t Y;
        bool Logged;
    };
    const Case cases[] = {
        {"no such player", 2, 801, 25, 19, true},  {"negative player", -1, 801, 25, 19, true},
        {"left of the field", 0, 801, 0, 19, true}, {"right of the field", 0, 801, 91, 19, true},
        {"above the field", 0, 801, 25, 0, true},  {"below the field", 0, 801, 25, 37, true},
        {"not in the hand", 0, 999, 25, 19, true}, {"short of energy", 0, 801, 25, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Battle battle;
        HandCard(battle, 801, 0);
        PlayerInfo& player = battle.BackEnd->Player(0);
        // The unlogged case is the one short of energy, 3 against a cost of 4. The others get 10,
        // so that energy cannot be the reason they are refused.
        player.Energy.CurrentEnergy = c.Logged ? 10 : 3;
        const std::size_t units = battle.BackEnd->UnitList().size();
        // Capturing starts after the setup, so only what UseHand logs is counted.
        LogCapture log;
        battle.BackEnd->UseHand(200, c.Player, c.CardId, c.X, c.Y, 0);
        EXPECT_EQ(battle.BackEnd->UnitList().size(), units);
        EXPECT_EQ(player.Energy.CurrentEnergy, c.Logged ? 10 : 3);
        // The card is still in slot 1, where HandCard put it.
        EXPECT_EQ(player.Hand.GetIndexFromCardId(801), 1);
        EXPECT_EQ(log.Lines.size(), c.Logged ? 1u : 0u);
    }
}

TEST(CardUse, AUseCardOfTheWrongLengthIsDroppedWhereItIsExecuted) {
    ManagerTest::Harness h;
    h.Controller.Start();
    h.RunTo(10);
    LogCapture log;
    // This command has nine values where the one below has eight; the third value is the player.
    // The good command comes second to show that a dropped one does not hold up those behind it.
    h.Manager->AddCommand({2, 250, 0, 0, 2, 10, 10, 250, 99});
    h.Manager->AddCommand({2, 250, 1, 0, 2, 10, 10, 250});
    h.RunTo(202);
    // Only the events that start with "use" are compared, since the front end may have recorded
    // others by now.
    EXPECT_EQ(Starting(h.Front.Events, "use"), std::vector<std::string>{"use p1 r0 @200"});
    EXPECT_EQ(Starting(log.Lines, "battle: dropped UseCard of length"),
              std::vector<std::string>{"battle: dropped UseCard of length 9 from player 0"});
    // The dropped command leaves the queue as well, so it cannot be tried again in a later turn.
    EXPECT_TRUE(h.Manager->ExecutableCommands().empty());
}

TEST(CardUse, AHandUnitQueuesItsPlacementPaintButCard41AndBuildingsDoNot) {
    struct Case {
        std::int32_t CardId;
        CardType Type;
        std::size_t Circles;
    };
    // Card 41 is a ground unit like the first case, so only its id can account for the missing
    // circle.
    for (const Case& c : {Case{802, CardType::UnitGround, 1u}, Case{802, CardType::UnitAir, 1u},
                          Case{41, CardType::UnitGround, 0u}, Case{802, CardType::Building, 0u}}) {
        SCOPED_TRACE(c.CardId);
        Battle battle;
        CardDef& card = HandCard(battle, c.CardId, 0);
        card.Type = c.Type;
        card.CellSize = 1;
        battle.BackEnd->UseHand(200, 0, c.CardId, 25, 19, 0);
        // No turn runs after UseHand, so the queue is read just as that call left it.
        EXPECT_EQ(battle.BackEnd->GetPaintCells().CirclePaintCellQueue().size(), c.Circles);
    }
}

TEST(CardUse, AnEnemyPaintDropSnapsToTheNearestOwnPaintCellInRingOrder) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    PaintCells& paint = backEnd.GetPaintCells();
    for (std::int32_t x = 1; x <= 30; ++x) {
        for (std::int32_t y = 1; y <= 12; ++y) {
            // Cells of a standing fort have a locked owner and cannot change hands, so the lock is
            // lifted before the repaint.
            paint.Cell(x, y).SetOwnerLocked(false);
            paint.Cell(x, y).SetOwnerTeamId(1);
        }
    }
    // Both at distance 2 from (20, 6); the ring order reaches (20, 8) first although (21, 7)
    // comes first row by row.
    paint.Cell(21, 7).SetOwnerTeamId(0);
    paint.Cell(20, 8).SetOwnerTeamId(0);
    CardDef& unit = battle.MakeCard(803);
    unit.Type = CardType::UnitGround;
    CardDef& decoy = battle.MakeCard(17);
    decoy.Type = CardType::UnitGround;
    CardDef& spell = battle.MakeCard(804);
    spell.Type = CardType::Spell;

    const FieldPosition drop(58, 16);  // in paint cell (20, 6)
    FieldPosition found;
    ASSERT_TRUE(backEnd.FindNearestPlacementPosition(0, unit, drop, found));
    // A paint cell is 3 by 3 field cells with its centre at (3x - 1, 3y - 1). Paint cell (20, 8)
    // therefore gives (59, 23).
    EXPECT_EQ(found, FieldPosition(59, 23));
    ASSERT_TRUE(backEnd.FindNearestPlacementPosition(0, decoy, drop, found));
    EXPECT_EQ(found, FieldPosition(59, 17)) << "a decoy stays on its own paint cell";
    ASSERT_TRUE(backEnd.FindNearestPlacementPosition(0, spell, FieldPosition(95, 40), found));
    EXPECT_EQ(found, FieldPosition(95, 41)) << "a spell snaps to its paint cell's centre, unchecked";
    // Field row 0 is off the field for a unit. The search fails and resets the result to (0, 0),
    // so the earlier answer is not left behind.
    EXPECT_FALSE(backEnd.FindNearestPlacementPosition(0, unit, FieldPosition(58, 0), found));
    EXPECT_EQ(found, FieldPosition(0, 0));

    BattleOptions everywhere;
    everywhere.PlaceEveryWhere = true;
    Battle open(everywhere);
    // With placement allowed everywhere the drop keeps its own paint cell (20, 6), whose centre is
    // (59, 17).
    ASSERT_TRUE(open.BackEnd->FindNearestPlacementPosition(0, unit, drop, found));
    EXPECT_EQ(found, FieldPosition(59, 17));
}

TEST(CardUse, ABuildingDropNeedsBuildableGroundAndNoBuildingInTheWay) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& building = battle.MakeCard(805);
    building.HitPoint = 100;
    building.RunningTurn = 0;
    building.GeneratingUnitId = 0;  // may go on any paint
    battle.Place(building, 1, FieldPosition(26, 20));  // centre of paint cell (9, 7)
    // Another building in the way moves the drop to the next cell of the ring.
    EXPECT_TRUE(backEnd.TryFindNearestPlacableCell_Check(-1, building, PaintPosition(8, 7)));
    EXPECT_FALSE(backEnd.TryFindNearestPlacableCell_Check(-1, building, PaintPosition(9, 7)));
    PaintPosition found;
    // The start cell (9, 7) is taken, so the search answers with its left neighbour, which passed
    // the check above.
    ASSERT_TRUE(backEnd.TryFindNearestPlacableCell(-1, building, PaintPosition(9, 7), found));
    EXPECT_EQ(found, PaintPosition(8, 7));
    // No building on the bridges, and nothing outside the scoring cells.
    EXPECT_FALSE(backEnd.TryFindNearestPlacableCell_Check(-1, building, PaintPosition(15, 6)));
    EXPECT_FALSE(backEnd.TryFindNearestPlacableCell_Check(-1, building, PaintPosition(0, 6)));
}

TEST(CardUse, PlacementAdjustmentsKeepUnitsOffHeavierUnitsAndBlockedGround) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& heavy = battle.MakeCard(806);  // a building: weight 100
    heavy.HitPoint = 100;
    heavy.Weight = 100;
    battle.Place(heavy, 1, FieldPosition(30, 19));
    // Equal weights overlap; a lighter unit moves to the first ring cell clear of the building.
    EXPECT_EQ(BattleCoreUtilities::AdjustPlacementPosition(backEnd, FieldPosition(30, 19), 1, 100),
              FieldPosition(30, 19));
    // Rings 0 and 1 around (30, 19) are still blocked by the building, so the first entry of ring
    // 2, (0, -2), decides.
    const FieldPosition moved = BattleCoreUtilities::AdjustPlacementPosition(backEnd, FieldPosition(30, 19), 1, 3);
    EXPECT_EQ(moved, FieldPosition(30, 17)) << "ring 2 starts at dy -2";
    EXPECT_EQ(BattleCoreUtilities::AdjustPositionFromSummonedCards(backEnd, FieldPosition(30, 19), 1, 3), moved);
    // Five columns away the cell is already clear, so the position comes back unchanged.
    EXPECT_EQ(BattleCoreUtilities::AdjustPositionFromSummonedCards(backEnd, FieldPosition(35, 19), 1, 3),
              FieldPosition(35, 19));
    // In the river a unit steps to the nearest walkable cell; the grid's edge is clamped first.
    EXPECT_EQ(BattleCoreUtilities::AdjustPositionByField(backEnd, FieldPosition(44, 12), 1), FieldPosition(42, 12));
    // Column -5 is first brought to column 1, which is walkable, so no further step follows.
    EXPECT_EQ(BattleCoreUtilities::AdjustPositionByField(backEnd, FieldPosition(-5, 19), 1), FieldPosition(1, 19));
}

// Spells may land on columns -1 to 92 and rows -1 to 38, which are the centres of paint columns 0
// and 31 and of paint rows 0 and 13. One cell further is refused with a log line, and the energy
// is kept.
TEST(CardUse, ASpellLandsWhereverTheDropSearchPutsItAndNoFurther) {
    struct Case {
        FieldPosition Cell;
        bool Cast;
    };
    // The paint cells' centres reach one cell past the playable field on every side.
    const Case cases[] = {
        {{-1, 19}, true}, {{92, 19}, true}, {{45, -1}, true}, {{45, 38}, true}, {{-1, 38}, true},
        {{-2, 19}, false}, {{93, 19}, false}, {{45, -2}, false}, {{45, 39}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cell.ToString());
        Battle battle;
        BackEnd& backEnd = *battle.BackEnd;
        CardDef& spell = HandCard(battle, 801, 0);
        spell.Type = CardType::Spell;
        spell.PlacementTurn = 0;
        PlayerInfo& player = backEnd.Player(0);
        player.Energy.CurrentEnergy = 10;
        LogCapture log;
        backEnd.UseHand(200, 0, 801, c.Cell.X, c.Cell.Y, 0);
        EXPECT_EQ(backEnd.SpellList().size(), c.Cast ? 1u : 0u);
        // A cast spell costs 4 of the 10 energy.
        EXPECT_EQ(player.Energy.CurrentEnergy, c.Cast ? 6 : 10);
        EXPECT_EQ(log.Lines.size(), c.Cast ? 0u : 1u);
    }
    // A drop on field column 0 is answered with the centre of paint column 0, and cast there.
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& spell = HandCard(battle, 801, 0);
    spell.Type = CardType::Spell;
    backEnd.Player(0).Energy.CurrentEnergy = 10;
    FieldPosition found;
    ASSERT_TRUE(backEnd.FindNearestPlacementPosition(0, spell, FieldPosition(0, 19), found));
    // Paint column 0 covers field columns -2 to 0 and paint row 7 covers rows 19 to 21, so the
    // centre is (-1, 20).
    EXPECT_EQ(found, FieldPosition(-1, 20));
    backEnd.UseHand(200, 0, 801, found.X, found.Y, 0);
    EXPECT_EQ(backEnd.SpellList().size(), 1u);
    // A unit stays on the playable field.
    HandCard(battle, 802, 0);
    // The spell left 10 - 4 = 6 energy, enough for this card's cost of 4. Column -1 is therefore
    // what refuses it, and the card stays in slot 1.
    backEnd.UseHand(200, 0, 802, -1, 20, 0);
    EXPECT_EQ(backEnd.Player(0).Hand.GetIndexFromCardId(802), 1);
}
