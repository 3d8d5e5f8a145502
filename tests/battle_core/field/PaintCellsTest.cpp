// The paint grid: initial paint, painting by units and circles, the enclosed-area fill and its
// messages, the special effects that clear, coat and lock cells.

#include "battle_core/field/PaintCells.h"

#include <gtest/gtest.h>

#include <random>

#include "battle_core/BattleTestContext.h"
#include "battle_core/ReferencePaintFill.h"
#include "foundation/Errors.h"

namespace {

using namespace BattleTest;
using bc::CollisionFlag;
using bc::PaintCell;
using bi::FieldPosition;
using bi::PaintPosition;
using Cells = std::vector<PaintPosition>;

// Paints by team alone, so these cells get no owning player. Paint has to succeed: a cell that is
// locked, coated or already the team's fails the assertion. That assertion leaves just this
// helper, and the calling test runs on.
void Own(FieldBattle& battle, int team, std::initializer_list<PaintPosition> cells) {
    for (const PaintPosition p : cells) {
        ASSERT_TRUE(battle.Paint().Cell(p).Paint(team, battle.BackEnd->CurrentTurn())) << p.ToString();
    }
}

// A unit of the player standing on the centre of a paint cell.
TestUnit* UnitOn(FieldBattle& battle, int playerIndex, PaintPosition cell) {
    // The centre matters because a unit paints only from the centre row or column. Each player
    // gets a separate card id.
    return battle.Unit(battle.Card(9100 + playerIndex, 1, CollisionFlag::Ground), playerIndex, cell.ToCellPosition());
}

TEST(PaintCells, StartsFromTheMapWith72CellsEach) {
    FieldBattle battle;
    const bc::PaintCells& paint = battle.Paint();
    EXPECT_EQ(paint.CountTeamPoint(0), 72);
    EXPECT_EQ(paint.CountTeamPoint(1), 72);
    // The count takes in the 30 x 12 = 360 cells inside the outer ring. The 216 without a team
    // include the locked walls between the two sides.
    EXPECT_EQ(paint.CountTeamPoint(-1), 360 - 144);
    // Back columns and walls locked by the system; the painted blocks owned but free; bridges nobody's.
    EXPECT_EQ(paint.Cell(1, 5).ToString(), "Owner=0 OwnerLocked=True SystemLocked=True");
    EXPECT_EQ(paint.Cell(30, 5).ToString(), "Owner=1 OwnerLocked=True SystemLocked=True");
    EXPECT_EQ(paint.Cell(3, 3).ToString(), "Owner=0 OwnerLocked=False SystemLocked=False");
    EXPECT_EQ(paint.Cell(15, 2).ToString(), "Owner=-1 OwnerLocked=False SystemLocked=False");
    EXPECT_EQ(paint.Cell(15, 4).ToString(), "Owner=-1 OwnerLocked=True SystemLocked=True");
    EXPECT_EQ(paint.Cell(0, 0).ToString(), "Owner=-1 OwnerLocked=True SystemLocked=True");
    // Cells painted by the map have a team but no player, so code that follows OwnerPlayer must
    // expect null on an owned cell.
    EXPECT_EQ(paint.Cell(1, 5).OwnerPlayer, nullptr);
}

TEST(PaintCell, PaintRefusesOwnTeamLockedAndCoatedCells) {
    FieldBattle battle;
    bc::PlayerInfo& red = battle.Player(1);
    PaintCell cell(10, 6);
    EXPECT_TRUE(cell.Paint(&red, 0));
    EXPECT_EQ(cell.OwnerTeamId(), 1);
    EXPECT_EQ(cell.OwnerPlayer, &red);
    // A cell already held by the team is refused, whether asked by player or by team. The return
    // value thus means that the owner changed.
    EXPECT_FALSE(cell.Paint(&red, 0));
    EXPECT_FALSE(cell.Paint(1, 0));
    cell.Coating(50);
    EXPECT_TRUE(cell.IsCoatingLocked(49));
    // The literal 0 matches the int overload exactly, so it names team 0 and not a null player.
    EXPECT_FALSE(cell.Paint(0, 49));
    // A coating also holds off a reset while it lasts; turn 49 is still before its end turn of 50.
    cell.Reset(49);
    EXPECT_EQ(cell.OwnerTeamId(), 1);
    EXPECT_TRUE(cell.Paint(0, 50));  // the coating ends at its end turn
    EXPECT_EQ(cell.OwnerPlayer, &red);  // painting by team alone leaves the player
    cell.SetOwnerLocked(true);
    cell.SetOwnerTeamId(1);
    EXPECT_EQ(cell.OwnerTeamId(), 0);  // ignored while locked
    EXPECT_FALSE(cell.Paint(&red, 60));
    // The coating is over by turn 60, so it is the owner lock alone that stops this reset.
    cell.Reset(60);
    EXPECT_EQ(cell.OwnerTeamId(), 0);
    cell.SetOwnerLocked(false);
    cell.Reset(60);
    // A reset clears both the team and the player, unlike painting by team.
    EXPECT_EQ(cell.OwnerTeamId(), -1);
    EXPECT_EQ(cell.OwnerPlayer, nullptr);
    EXPECT_THROW(cell.Paint(nullptr, 60), Modules::Common::NullReferenceError);

    PaintCell wall(0, 3);
    // Column 0 is locked by the system, and that lock outlasts any attempt to lift the owner lock.
    wall.SetOwnerLocked(false);
    EXPECT_TRUE(wall.OwnerLocked());
    EXPECT_FALSE(wall.Paint(0, 0));
}

TEST(PaintCells, ClosingARingClaimsItsInsideWithOneUnitPaintThenOneAreaPaint) {
    FieldBattle battle;
    battle.StartTurn(300);
    // With (10, 7) these cells form a diamond around (10, 6) that touches only at the corners.
    // That is enough to close it, because the fill moves in four directions and does not slip
    // through diagonally.
    Own(battle, 0, {{10, 5}, {9, 6}, {11, 6}});
    // Forget what was said during the setup, so that the indexes below start at the unit's paint.
    battle.Heard.clear();
    battle.Paint().PaintByMove(*UnitOn(battle, 0, {10, 7}), 0, 1);
    ASSERT_EQ(battle.Heard.size(), 2u);
    const Said& unitPaint = battle.Heard[0];
    EXPECT_EQ(unitPaint.Kind, "FieldUnitPaint");
    EXPECT_EQ(unitPaint.Turn, 300);
    EXPECT_EQ(unitPaint.TeamId, 0);
    EXPECT_EQ(unitPaint.Position, PaintPosition(10, 7));
    EXPECT_EQ(unitPaint.DirX, 0);
    EXPECT_EQ(unitPaint.DirY, 1);
    const Said& areaPaint = battle.Heard[1];
    EXPECT_EQ(areaPaint.Kind, "FieldAreaPaint");
    EXPECT_EQ(areaPaint.Turn, 300);
    EXPECT_EQ(areaPaint.TeamId, 0);
    EXPECT_EQ(areaPaint.Cells, (Cells{{10, 6}}));
    // The two messages must follow each other without a gap: first the cell that closes the ring,
    // then what it enclosed.
    EXPECT_EQ(areaPaint.SeqId, unitPaint.SeqId + 1);
    EXPECT_EQ(battle.Paint().Cell(10, 6).OwnerPlayer, &battle.Player(0));
    // Five new cells: the three painted above, the unit's own and the one enclosed.
    EXPECT_EQ(battle.Paint().CountTeamPoint(0), 72 + 5);
}

TEST(PaintCells, EnclosedRegionTakesEnemyCellsButLeavesLockedAndCoatedOnes) {
    FieldBattle battle;
    battle.StartTurn(100);
    // Inside: (10,6) enemy, (11,6) locked, (12,6) coated, (13,6) free; S = (14,6) closes the ring.
    Own(battle, 0, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {10, 7}, {11, 7}, {12, 7}, {13, 7}, {9, 6}});
    Own(battle, 1, {{10, 6}});
    battle.Paint().Cell(11, 6).SetOwnerLocked(true);
    // At turn 100 an end turn of 101 keeps the coating in force for this turn.
    battle.Paint().Cell(12, 6).Coating(101);
    Own(battle, 0, {{14, 6}});
    const Cells claimed = battle.Paint().FillEnclosedAreas({14, 6}, &battle.Player(0));
    // The search starts at (13, 6), next to the closing cell, and goes on to (10, 6). It has to
    // pass through the coated and the locked cell on the way, so those are part of the region
    // although they are not claimed.
    EXPECT_EQ(claimed, (Cells{{13, 6}, {10, 6}}));
    EXPECT_EQ(battle.Paint().Cell(10, 6).OwnerTeamId(), 0);
    EXPECT_EQ(battle.Paint().Cell(11, 6).OwnerTeamId(), -1);
    EXPECT_EQ(battle.Paint().Cell(12, 6).OwnerTeamId(), -1);
}

TEST(PaintCells, RegionsReachingTheOuterRowsOrColumnsAreNeverClaimed) {
    struct Case {
        const char* Name;
        int Player;
        std::vector<PaintPosition> Ring;
        PaintPosition Start;
        PaintPosition Hole;
    };
    const Case cases[] = {
        {"row 1", 0, {{9, 1}, {11, 1}}, {10, 2}, {10, 1}},
        {"row 12", 0, {{9, 12}, {11, 12}}, {10, 11}, {10, 12}},
        // Team 0's locked back column is inside team 1's region and touches the outside. (Rows 6
        // and 7 next to the back columns lie under the kings, which lock them.)
        {"column 1", 1, {{2, 8}, {2, 10}, {3, 9}}, {2, 9}, {2, 9}},
        {"column 30", 0, {{28, 9}, {29, 8}}, {29, 10}, {29, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FieldBattle battle;
        for (const PaintPosition p : c.Ring) {
            ASSERT_TRUE(battle.Paint().Cell(p).Paint(&battle.Player(c.Player), 0)) << p.ToString();
        }
        // Read before the start is painted, so that the hole can be compared with its state before
        // the fill.
        const int before = battle.Paint().Cell(c.Hole).OwnerTeamId();
        ASSERT_TRUE(battle.Paint().Cell(c.Start).Paint(&battle.Player(c.Player), 0));
        if (c.Hole == c.Start) {
            // The start itself was the gap: its neighbours are what is tried.
            EXPECT_TRUE(battle.Paint().FillEnclosedAreas(c.Start, &battle.Player(c.Player)).empty());
            // Team 0's back column is the neighbour at risk here: it must not pass to team 1.
            EXPECT_EQ(battle.Paint().Cell(1, 9).OwnerTeamId(), 0);
            continue;
        }
        EXPECT_TRUE(battle.Paint().FillEnclosedAreas(c.Start, &battle.Player(c.Player)).empty());
        EXPECT_EQ(battle.Paint().Cell(c.Hole).OwnerTeamId(), before);
    }
}

TEST(PaintCells, RegionNextToTwoSeedsIsClaimedOnce) {
    for (const bool coatSecondSeed : {false, true}) {
        SCOPED_TRACE(coatSecondSeed ? "second seed coated" : "plain");
        FieldBattle battle;
        battle.StartTurn(10);
        // The L-shaped region (10,6) (11,6) (11,7) touches S = (10,7) above and to the right.
        Own(battle, 0, {{10, 5}, {11, 5}, {9, 6}, {12, 6}, {12, 7}, {11, 8}, {10, 7}});
        if (coatSecondSeed) {
            // A coated seed is not claimed by the first search and so still looks open when its
            // own turn comes. The region must nevertheless not be reported a second time.
            battle.Paint().Cell(11, 7).Coating(11);
        }
        const Cells claimed = battle.Paint().FillEnclosedAreas({10, 7}, &battle.Player(0));
        EXPECT_EQ(claimed, coatSecondSeed ? (Cells{{10, 6}, {11, 6}}) : (Cells{{10, 6}, {11, 6}, {11, 7}}));
    }
}

TEST(PaintCells, UnitPaintsOnlyOnTheCentreRowOrColumnOfItsPaintCell) {
    struct Case {
        FieldPosition At;
        bool Paints;
    };
    // Paint cell (2, 2) covers field 4..6 x 4..6, centre (5, 5); it is team 0's, so team 1 repaints it.
    for (const Case& c : {Case{{4, 6}, false}, Case{{5, 6}, true}, Case{{6, 5}, true}, Case{{4, 4}, false},
                          Case{{0, 0}, false}}) {
        SCOPED_TRACE(c.At.ToString());
        FieldBattle battle;
        TestUnit* unit = battle.Unit(battle.Card(9200, 1, CollisionFlag::Ground), 1, c.At);
        battle.Heard.clear();
        battle.Paint().PaintByMove(*unit, -1, 0);
        ASSERT_EQ(battle.Heard.size(), c.Paints ? 1u : 0u);
        if (c.Paints) {
            EXPECT_EQ(battle.Heard[0].Position, PaintPosition(2, 2));
            EXPECT_EQ(battle.Paint().Cell(2, 2).OwnerTeamId(), 1);
        }
    }
}

TEST(PaintCells, UnitWhoseCoreIsGonePaintsNothing) {
    FieldBattle battle;
    TestUnit* unit = UnitOn(battle, 1, {10, 6});
    // A unit without its core is skipped quietly here, in contrast to AddCollision, which throws
    // for one.
    bc::CardStateCore::Save(unit->Core());
    battle.Heard.clear();
    battle.Paint().PaintByMove(*unit, 1, 0);
    EXPECT_TRUE(battle.Heard.empty());
    EXPECT_EQ(battle.Paint().Cell(10, 6).OwnerTeamId(), -1);
}

TEST(PaintCells, CirclePaintsEachPaintCellOnceInVisitingOrderWithItsFirstOffset) {
    FieldBattle battle;
    battle.StartTurn(100);
    // Centre at the low column of paint cell (10, 6): offset -4 would reach paint column 8, but
    // only dx² + dy² < 16 counts, so that column stays untouched.
    battle.Paint().PaintCircleArea(*battle.Core(battle.Card(9300, 1, CollisionFlag::Ground), 0, {28, 17}), 4, 25);
    battle.Heard.clear();
    battle.StartTurn(124);
    EXPECT_TRUE(battle.Heard.empty());
    battle.StartTurn(125);
    struct Expect {
        PaintPosition Cell;
        int DirX, DirY;
    };
    // Offsets run by column and then by row, and a paint cell keeps the first one that hits it.
    // Column offset -3 gives field column 25 in paint column 9; there dy must satisfy 9 + dy² <
    // 16, so it starts at -2, which is field row 15 in paint row 5. In the centre column dy can
    // start at -3.
    const Expect expected[] = {{{9, 5}, -3, -2}, {{9, 6}, -3, -1}, {{9, 7}, -3, 2},
                               {{10, 5}, 0, -3}, {{10, 6}, 0, -1}, {{10, 7}, 0, 2},
                               {{11, 5}, 3, -2}, {{11, 6}, 3, -1}, {{11, 7}, 3, 2}};
    ASSERT_EQ(battle.Heard.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(battle.Heard[i].Kind, "FieldUnitPaint");
        EXPECT_EQ(battle.Heard[i].Turn, 125);
        EXPECT_EQ(battle.Heard[i].Position, expected[i].Cell);
        EXPECT_EQ(battle.Heard[i].DirX, expected[i].DirX);
        EXPECT_EQ(battle.Heard[i].DirY, expected[i].DirY);
    }
    EXPECT_EQ(battle.Paint().Cell(8, 6).OwnerTeamId(), -1);
    // A circle leaves the queue once it has painted, otherwise it would be due again.
    EXPECT_TRUE(battle.Paint().CirclePaintCellQueue().empty());
}

TEST(PaintCells, DueCircleClaimsWhatItEnclosesDuringTheTurn) {
    FieldBattle battle;
    battle.StartTurn(1);
    // (12, 6) is walled in by team 0 on three sides; the circle's cell (11, 6) closes it.
    Own(battle, 0, {{12, 5}, {12, 7}, {13, 6}});
    battle.Paint().PaintCircleArea(*battle.Core(battle.Card(9303, 1, CollisionFlag::Ground), 0, {28, 17}), 4, 25);
    battle.Heard.clear();
    battle.StartTurn(26);
    // Collected only to make a wrong message count readable.
    std::vector<std::string> kinds;
    for (const Said& said : battle.Heard) {
        kinds.push_back(said.Kind + " " + said.Position.ToString());
    }
    // Nine circle cells and one area claim. (11, 6) is the eighth cell painted, and the claim
    // follows it at once, before (11, 7) is painted; the fill does not wait for the end of the
    // circle.
    ASSERT_EQ(battle.Heard.size(), 10u) << testing::PrintToString(kinds);
    EXPECT_EQ(battle.Heard[7].Kind, "FieldUnitPaint");
    EXPECT_EQ(battle.Heard[7].Position, PaintPosition(11, 6));
    EXPECT_EQ(battle.Heard[8].Kind, "FieldAreaPaint");
    EXPECT_EQ(battle.Heard[8].Turn, 26);
    EXPECT_EQ(battle.Heard[8].Cells, (Cells{{12, 6}}));
    EXPECT_EQ(battle.Paint().Cell(12, 6).OwnerPlayer, &battle.Player(0));
    // 72 from the map, 3 from the fence, 9 from the circle and 1 enclosed cell, 85 in all.
    EXPECT_EQ(battle.BackEnd->GetBattlePoint(0), 72 + 3 + 9 + 1);
}

TEST(PaintCells, CircleNearTheEdgeIsClampedOntoTheField) {
    FieldBattle battle;
    // Around (1, 1) the offsets go down to -3, which would be field position -2. The delay of 0
    // makes the circle due in turn 0.
    battle.Paint().PaintCircleArea(*battle.Core(battle.Card(9301, 1, CollisionFlag::Ground), 1, {1, 1}), 4, 0);
    battle.Heard.clear();
    battle.StartTurn(0);
    // Clamped cells land on paint (1, 1) (team 0's locked corner) and its neighbours.
    for (const Said& said : battle.Heard) {
        EXPECT_TRUE(said.Position.Valid());
    }
    EXPECT_EQ(battle.Paint().Cell(2, 1).OwnerTeamId(), 1);
    // The corner is locked, so the clamped offsets that land on it leave it with team 0.
    EXPECT_EQ(battle.Paint().Cell(1, 1).OwnerTeamId(), 0);
}

TEST(PaintCells, CirclesDueInTheSameTurnPaintLastQueuedFirst) {
    FieldBattle battle;
    battle.StartTurn(10);
    const bc::CardDef& card = battle.Card(9302, 1, CollisionFlag::Ground);
    battle.Paint().PaintCircleArea(*battle.Core(card, 0, {28, 17}), 4, 5);
    battle.Paint().PaintCircleArea(*battle.Core(card, 1, {28, 17}), 4, 5);
    battle.Paint().PaintCircleArea(*battle.Core(card, 1, {60, 17}), 4, 6);
    battle.Heard.clear();
    battle.StartTurn(15);
    // Two circles of nine cells. The later one finds the cells free, and the earlier one then
    // repaints them for the other team, so both say nine messages.
    ASSERT_EQ(battle.Heard.size(), 18u);
    EXPECT_EQ(battle.Heard[0].TeamId, 1);
    EXPECT_EQ(battle.Heard[17].TeamId, 0);
    // Since the last queued paints first, the first queued has the final word on shared cells.
    // Changing the order of the queue would change who owns them.
    EXPECT_EQ(battle.Paint().Cell(10, 6).OwnerTeamId(), 0);
    ASSERT_EQ(battle.Paint().CirclePaintCellQueue().size(), 1u);
    EXPECT_EQ(battle.Paint().CirclePaintCellQueue()[0].Turn, 16);
}

TEST(PaintCells, CoatingStopsAtColumn28AndRow10WhileResetClearsTheWholeBlock) {
    FieldBattle battle;
    battle.StartTurn(100);
    battle.Heard.clear();
    battle.Paint().Coating({29, 11}, 500);
    for (int x = 28; x <= 30; ++x) {
        for (int y = 10; y <= 12; ++y) {
            // The block is 3 x 3 around (29, 11), but just its corner (28, 10) takes the coating;
            // even the centre stays without.
            EXPECT_EQ(battle.Paint().Cell(x, y).CoatingLockedEndTurn(), x == 28 && y == 10 ? 500 : 0) << x << "," << y;
        }
    }
    // Team 1's cells around (29, 11): e at 28..29, locked E at 30; team 0 resets them.
    battle.Paint().ResetPaint({29, 11}, 0);
    for (int x = 28; x <= 30; ++x) {
        for (int y = 10; y <= 12; ++y) {
            // Column 30 keeps its team through the system lock, and (28, 10) through the coating
            // applied just before.
            const bool keeps = x == 30 || (x == 28 && y == 10);
            EXPECT_EQ(battle.Paint().Cell(x, y).OwnerTeamId(), keeps ? 1 : -1) << x << "," << y;
        }
    }
    // One message for each call, with the centre of the block, however many cells changed.
    ASSERT_EQ(battle.Heard.size(), 2u);
    EXPECT_EQ(battle.Heard[0].Kind, "FieldCoating");
    EXPECT_EQ(battle.Heard[0].Position, PaintPosition(29, 11));
    EXPECT_EQ(battle.Heard[0].EndTurn, 500);
    EXPECT_EQ(battle.Heard[1].Kind, "FieldResetPaint");
    EXPECT_EQ(battle.Heard[1].Position, PaintPosition(29, 11));

    // System-locked cells are never coated; the team's own cells are not reset.
    battle.Paint().Coating({1, 1}, 700);
    EXPECT_EQ(battle.Paint().Cell(1, 1).CoatingLockedEndTurn(), 0);
    // The block around (1, 1) reaches (2, 2), which is owned but not locked and so takes the
    // coating.
    EXPECT_EQ(battle.Paint().Cell(2, 2).CoatingLockedEndTurn(), 700);
    battle.Paint().ResetPaint({3, 3}, 0);
    EXPECT_EQ(battle.Paint().Cell(3, 3).OwnerTeamId(), 0);
}

TEST(PaintCells, VerticalResetClearsOneColumnAndSaysNothingOffTheField) {
    FieldBattle battle;
    battle.StartTurn(100);
    Own(battle, 1, {{10, 5}, {10, 6}, {10, 7}, {10, 8}});
    battle.Paint().Cell(10, 7).Coating(200);
    battle.Heard.clear();
    // A reach of 1 around row 6 covers rows 5..7. Row 7 keeps its team through the coating, row 8
    // because it is out of reach.
    battle.Paint().ResetPaintVirtical({10, 6}, 1, 0);
    EXPECT_EQ(battle.Paint().Cell(10, 5).OwnerTeamId(), -1);
    EXPECT_EQ(battle.Paint().Cell(10, 6).OwnerTeamId(), -1);
    EXPECT_EQ(battle.Paint().Cell(10, 7).OwnerTeamId(), 1);
    EXPECT_EQ(battle.Paint().Cell(10, 8).OwnerTeamId(), 1);
    ASSERT_EQ(battle.Heard.size(), 1u);
    EXPECT_EQ(battle.Heard[0].Kind, "FieldResetPaint");
    // Columns 0 and 31 belong to the outer ring. A centre there ends the call before the message,
    // so the count stays at one.
    battle.Paint().ResetPaintVirtical({0, 6}, 1, 0);
    battle.Paint().ResetPaintVirtical({31, 6}, 1, 0);
    EXPECT_EQ(battle.Heard.size(), 1u);
    // Rows outside 1..12 are skipped, the message still goes out.
    battle.Paint().ResetPaintVirtical({10, 12}, 2, 0);
    EXPECT_EQ(battle.Heard.size(), 2u);
}

TEST(PaintCells, FortLocksTheScoringCellsUnderItsRectangle) {
    FieldBattle battle;
    // Team 0's top fort at (16, 7), locked since its set-up: cells 13..18 x 4..9, paint (5, 2) .. (6, 3).
    bc::FortState& unit = battle.Fort(0, 0);
    ASSERT_EQ(unit.Position(), FieldPosition(16, 7));
    for (int x = 4; x <= 7; ++x) {
        for (int y = 1; y <= 4; ++y) {
            const bool under = x >= 5 && x <= 6 && y >= 2 && y <= 3;
            EXPECT_EQ(battle.Paint().Cell(x, y).OwnerLocked(), under) << x << "," << y;
        }
    }
    EXPECT_FALSE(battle.Paint().Cell(5, 2).Paint(&battle.Player(1), 0));
    // Lifting the lock makes the cells paintable again for the other team; locking them later does
    // not ask who owns them by then.
    battle.Paint().LockRect(unit, 0, false);
    EXPECT_FALSE(battle.Paint().Cell(5, 2).OwnerLocked());
    EXPECT_TRUE(battle.Paint().Cell(5, 2).Paint(&battle.Player(1), 0));
    battle.Paint().LockRect(unit, 0, true);
    EXPECT_TRUE(battle.Paint().Cell(6, 3).OwnerLocked());
    const bc::CardDef& fort = battle.Card(10001, 6, CollisionFlag::Ground, js::CardType::Building);
    // Over the back column the system lock stays.
    TestUnit* back = battle.Unit(fort, -1, {3, 19});
    battle.Paint().LockRect(*back, 0, false);
    EXPECT_TRUE(battle.Paint().Cell(1, 6).OwnerLocked());
}

TEST(PaintCells, FillWithoutAPlayerFails) {
    FieldBattle battle;
    // The missing player is an error even on a field where nothing is enclosed, and not an empty
    // result.
    EXPECT_THROW(battle.Paint().FillEnclosedAreas({10, 6}, nullptr), Modules::Common::NullReferenceError);
}

// The grid's fill against the plain one that searches its visited list: same cells, same order,
// same grid afterwards, on many random fields with locks and coatings.
TEST(PaintCells, FillMatchesTheLinearSearchOnRandomFields) {
    // The fixed seed makes the sequence the same in each run, and the trace names the round, so a
    // failing field can be built again.
    std::mt19937 random(20240611);
    PaintReference::LinearFiller reference;
    int claimedFields = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        FieldBattle fast;
        FieldBattle plain;
        // Between 30 and 69 percent for team 0: low shares leave regions open, high ones close
        // many small ones.
        const int team0Percent = 30 + static_cast<int>(random() % 40);
        for (int x = 1; x <= 30; ++x) {
            for (int y = 1; y <= 12; ++y) {
                // Drawn once per cell, outside the loop over the two battles, so that both get the
                // same field. A draw inside it would make the grids differ before the fills start.
                const int roll = static_cast<int>(random() % 100);
                const int mark = static_cast<int>(random() % 20);
                for (FieldBattle* b : {&fast, &plain}) {
                    PaintCell& cell = b->Paint().Cell(x, y);
                    if (roll < team0Percent) {
                        cell.Paint(0, 0);
                    } else if (roll < team0Percent + 15) {
                        cell.Paint(1, 0);
                    } else {
                        // The remaining share is cleared, since the map had already given some
                        // cells an owner. Cells locked by the system ignore all three branches.
                        cell.Reset(0);
                    }
                    // One cell in twenty is locked and one in twenty coated. This comes after the
                    // painting, because a marked cell would refuse it.
                    if (mark == 0) {
                        cell.SetOwnerLocked(true);
                    } else if (mark == 1) {
                        cell.Coating(10);
                    }
                }
            }
        }
        // The start is drawn from the inner cells and need not belong to team 0, so fills from
        // foreign or free cells are compared as well.
        const PaintPosition start(1 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 12));
        const Cells got = fast.Paint().FillEnclosedAreas(start, &fast.Player(0));
        // The fill runs at turn 0, so the coatings ending at turn 10 are in force on both sides.
        const Cells want = reference.Fill(plain.Paint(), start, plain.Player(0), 0);
        // Vectors compare element by element, so the order of the claimed cells has to agree too,
        // not just the set.
        EXPECT_EQ(got, want);
        claimedFields += got.empty() ? 0 : 1;
        for (int x = 0; x < 32; ++x) {
            for (int y = 0; y < 14; ++y) {
                // The text holds the team and both locks. The outer ring is included, to catch a
                // fill that writes beyond the inner cells.
                ASSERT_EQ(fast.Paint().Cell(x, y).ToString(), plain.Paint().Cell(x, y).ToString()) << x << "," << y;
            }
        }
    }
    // The random fields must exercise claims, not only open regions.
    EXPECT_GT(claimedFields, 30);
}

}  // namespace
