// Card definitions from master rows: unit conversions, level and rank scaling, effects, and the
// rows that must fail instead of reading outside a table or dividing by zero.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "battle_core/CardTestData.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"

namespace {

using namespace CardTest;
using Modules::BattleCore::CardDataError;
using Modules::BattleCore::CardDef;
using Modules::BattleCore::CollisionFlag;
using Modules::Common::FixedInt;
namespace js = Zorvane::JsonSchema;

// A small ground unit; `more` adds further fields (never the type or size again: the builder
// takes each field once).
CardFill Unit(std::int32_t id, std::function<void(fb::CardDataBuilder&)> more = {}) {
    // Both captures are copies, because the returned fill is stored and runs later, when the
    // caller's arguments and any temporary lambda passed as `more` are already gone.
    return [id, more](fb::CardDataBuilder& b) {
        b.add_card_id(id);
        b.add_type(fb::CardType::UnitGround);
        b.add_size(fb::Size::Small);
        // A default `more` is an empty std::function, and calling one throws
        // std::bad_function_call.
        if (more) {
            more(b);
        }
    };
}

// The message names the card, so a bad row can be found in the data.
void ExpectCardDataError(const Master& master, std::int32_t cardId, std::int32_t level) {
    // Only CardDataError is caught. Any other exception leaves the helper and fails the calling
    // test as unexpected.
    try {
        (void)master.Def(cardId, level);
        // FAIL returns from this helper only, so a test that checks several cards goes on to the
        // next one.
        FAIL() << "card " << cardId << " was accepted";
    } catch (const CardDataError& e) {
        // This equality pins the exact id. The text search below would also find "card 1" inside
        // "card 10".
        EXPECT_EQ(e.CardId(), cardId);
        EXPECT_NE(std::string(e.what()).find("card " + std::to_string(cardId)), std::string::npos) << e.what();
    }
}

// A battle second is 100 turns and raw fixed-point 4096 is 1.0, so a raw time becomes raw x 100 /
// 4096 turns with the fraction dropped. The expected values here and in the tests below follow
// from that.
TEST(CardDef, SampleKnightConvertsTimesSpeedsAndNames) {
    const auto master = SampleMaster();
    const CardDef knight = master->Def(2, 1);
    EXPECT_EQ(knight.CardId, 2);
    EXPECT_EQ(knight.Level, 1);
    EXPECT_EQ(knight.Type, js::CardType::UnitGround);
    // 100 turns / 3.333 cells per second = 30.003, cut to 30.
    EXPECT_EQ(knight.TurnPerCellMove, 30);      // Normal: 3333 cells per 1000 s
    // Raw 4915 is 1.19995 s, just under 1.2, so 119.995 turns are cut to 119 and not rounded to
    // 120.
    EXPECT_EQ(knight.AttackTurnPerCycle, 119);  // raw 4915 s = 1.2 s
    EXPECT_EQ(knight.CellSize, 3);              // Normal size
    EXPECT_EQ(knight.Weight, 3);
    EXPECT_EQ(knight.SortieCount, 1);
    EXPECT_EQ(knight.CollisionFlags, CollisionFlag::Ground);
    EXPECT_EQ(knight.DevUnitName, "Knight");
    // This is an ASSERT because the next check dereferences the optional.
    ASSERT_TRUE(knight.DevCardName.has_value());
    EXPECT_EQ(knight.DefaultItemName, *knight.DevCardName + "Item");
    // A card with no firing speed must end with 0 turns per bullet cell, with no division by that
    // speed. ListAttackTarget in the search index test likewise takes a speed above zero as the
    // sign of a bullet unit.
    EXPECT_EQ(knight.FiringSpeed, FixedInt::Zero);
    EXPECT_EQ(knight.TurnPerBulletMove, 0);

    const CardDef musketeer = master->Def(10, 1);
    EXPECT_EQ(musketeer.FiringSpeed, FixedInt(16));
    EXPECT_EQ(musketeer.TurnPerBulletMove, 6);  // 100 / 16 cells per second, truncated
}

TEST(CardDef, MoveSpeedClassesGiveTurnsPerCell) {
    // An undefined speed gives 0 turns per cell and is accepted. The classes after it go from
    // fastest to slowest, so their turns rise.
    const std::vector<std::pair<fb::MoveSpeed, std::int32_t>> cases{
        {fb::MoveSpeed::Undefined, 0}, {fb::MoveSpeed::VeryFast, 17}, {fb::MoveSpeed::Fast, 21},
        {fb::MoveSpeed::Normal, 30},   {fb::MoveSpeed::Slow, 37},     {fb::MoveSpeed::VerySlow, 51}};
    std::vector<CardFill> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto speed = cases[i].first;
        // Card ids start at 1, so card i + 1 carries cases[i]; the checking loop below uses the
        // same shift. The speed is captured by value because the fill outlives this iteration.
        rows.push_back(Unit(static_cast<std::int32_t>(i + 1), [speed](auto& b) { b.add_move_speed(speed); }));
    }
    const auto master = MasterOf(rows);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(master->Def(static_cast<std::int32_t>(i + 1), 1).TurnPerCellMove, cases[i].second)
            << "move speed " << static_cast<int>(cases[i].first);
    }
}

TEST(CardDef, WeightSortieCountSizeAndCollisionFollowTheRow) {
    const auto master = MasterOf({
        Unit(1, [](auto& b) { b.add_weight(fb::Weight::Heavy); }),  // no sortie count: 0 in the row
        [](fb::CardDataBuilder& b) {
            // This row is written out by hand because Unit() already sets a type and a size, and
            // the builder takes each field once.
            b.add_card_id(2);
            b.add_type(fb::CardType::Building);
            b.add_weight(fb::Weight::VeryLight);
            b.add_size(fb::Size::Tower);
            b.add_has_air_coll(true);
            // A building that is not a tower needs a running time, or its definition is rejected,
            // as card 5 shows in the failing-rows test below.
            b.add_running_time(4096);
        },
        [](fb::CardDataBuilder& b) {
            b.add_card_id(3);
            b.add_type(fb::CardType::UnitAir);
            b.add_sortie_count(3);
            b.add_has_air_coll(true);
        },
        [](fb::CardDataBuilder& b) {
            b.add_card_id(4);
            b.add_type(fb::CardType::Spell);
            b.add_size(fb::Size::Large);
        },
    });
    const CardDef unit = master->Def(1, 1);
    // A count of 0 in the row means one unit, not none.
    EXPECT_EQ(unit.SortieCount, 1);
    EXPECT_EQ(unit.Weight, 4);
    EXPECT_EQ(unit.CellSize, 1);
    EXPECT_EQ(unit.CollisionFlags, CollisionFlag::Ground);

    const CardDef building = master->Def(2, 1);
    // The row says VeryLight, but a building gets the fixed building weight whatever its class.
    EXPECT_EQ(building.Weight, CardDef::BuildingWeight);
    EXPECT_TRUE(CardDef::IsMaxWeight(building.Type));
    EXPECT_EQ(building.CellSize, 6);
    // The air-collision field adds the air layer to a building's ground layer. On the air unit
    // below the same field changes nothing.
    EXPECT_EQ(building.CollisionFlags, CollisionFlag::Ground | CollisionFlag::Air);

    const CardDef air = master->Def(3, 1);
    EXPECT_EQ(air.SortieCount, 3);
    EXPECT_EQ(air.CollisionFlags, CollisionFlag::Air);  // HasAirColl adds nothing to an air unit
    EXPECT_FALSE(CardDef::IsMaxWeight(air.Type));

    const CardDef spell = master->Def(4, 1);
    // A spell collides on no layer, though it still takes a cell size from its row.
    EXPECT_EQ(spell.CollisionFlags, CollisionFlag::None);
    EXPECT_EQ(spell.CellSize, 5);
}

TEST(CardDef, TimesRangesAndGrowthAreInBattleUnits) {
    const auto master = MasterOf({Unit(1, [](auto& b) {
        b.add_running_time(4096);              // 1 s
        // Growth is multiplied by the level itself, not by level - 1, so even a level 1 card has
        // one step of it: 4096 + 2 x 2048 = 8192 raw at level 2, which is 2 s.
        b.add_running_time_growth_value(2048); // + 0.5 s per level
        b.add_generating_speed(2048);
        b.add_placement_time(4096);
        b.add_second_to_fire(1024);
        b.add_fire_range(5);
        b.add_radius(3);
        b.add_generating_unit_id(7);
        b.add_generating_unit_level(-1);
        b.add_death_generating_unit_id(8);
        b.add_death_generating_unit_level(2);
    })});
    const CardDef def = master->Def(1, 2);
    EXPECT_EQ(def.RunningTurn, 200);  // 1 s + 2 x 0.5 s
    EXPECT_EQ(def.GeneratingTurn, 50);
    EXPECT_EQ(def.PlacementTurn, 100);
    // 1024 raw is 0.25 s, hence 25 turns.
    EXPECT_EQ(def.TurnToFire, 25);
    EXPECT_EQ(def.AttackRange, 5);
    // Range and radius are also kept squared, so that they can be compared with squared distances
    // without a root. ListAttackTarget checks GetDistance2 against AttackRange2 in this way.
    EXPECT_EQ(def.AttackRange2, 25);
    EXPECT_EQ(def.AttackRadius, 3);
    EXPECT_EQ(def.AttackRadius2, 9);
    // The level fields of generated units are offsets from the card's own level: 2 - 1 = 1 here
    // and 2 + 2 = 4 for the death unit.
    EXPECT_EQ(def.GeneratingUnitLevel, 1);
    EXPECT_EQ(def.DeathGeneratingUnitLevel, 4);
}

TEST(CardDef, LevelFactorsCompoundAndRoundUpOnceAtTheEnd) {
    const auto master = SampleMaster();
    // 660 x 1.0 x 1.1001 x 1.1001 = 798.7: one round-up gives 799; rounding each level would give 800.
    const CardDef knight = master->Def(2, 3);
    EXPECT_EQ(knight.HitPoint, 799);
    EXPECT_EQ(knight.Damage, 91);
    EXPECT_EQ(master->Def(2, 1).HitPoint, 660);
    // Level 0 applies no factor and level 1 applies 1.0, so both leave the row's 660.
    EXPECT_EQ(master->Def(2, 0).HitPoint, 660);
}

TEST(CardDef, ALevelBeyondOrMissingFromTheTableEndsTheScaling) {
    const auto master = SampleMaster();  // levels 1..13
    EXPECT_EQ(master->Def(2, 13).HitPoint, 2074);
    // Past the last level the card keeps the values of level 13 and raises no error. A tower's
    // rank is stricter, as the rank test below shows.
    EXPECT_EQ(master->Def(2, 14).HitPoint, 2074);
    EXPECT_EQ(master->Def(2, 1000000).HitPoint, 2074);

    // A gap at level 2 stops the scaling there, even though level 3 has a row.
    Master gap(Cards({Unit(1, [](auto& b) {
                   // The level 1 factors are 8192 / 4096 = 2 for hit points and 12288 / 4096 = 3
                   // for damage. They differ so that each result shows which column it used.
                   b.add_hit_point(100);
                   b.add_shield_hit_point(10);
                   b.add_damage(50);
                   b.add_tower_damage(20);
               })}),
               Levels({{1, 8192, 12288}, {3, 8192, 8192}}), Ranks({{1, 4096, 4096, 4096, 4096}}));
    const CardDef def = gap.Def(1, 3);
    // 100 x 2 = 200. Had the level 3 row been applied across the gap, this would be 400.
    EXPECT_EQ(def.HitPoint, 200);
    EXPECT_EQ(def.ShieldHitPoint, 20);  // hit-point factors
    EXPECT_EQ(def.Damage, 150);
    EXPECT_EQ(def.TowerDamage, 60);  // damage factors
}

TEST(CardDef, TowersScaleByPlayerRankAndKeepShieldAndTowerDamage) {
    const auto sample = SampleMaster();
    // For the king and the fort, the second argument of Def is looked up as a player rank in the
    // rank table, not as a card level.
    EXPECT_EQ(sample->Def(CardDef::KingCardId, 3).HitPoint, 2647);
    EXPECT_EQ(sample->Def(CardDef::KingCardId, 3).Damage, 100);
    EXPECT_EQ(sample->Def(CardDef::FortCardId, 3).HitPoint, 1544);

    // Distinct factors per table show which one each tower reads; the card-level table doubles
    // everything and must not be used.
    const auto tower = [](std::int32_t id) {
        return [id](fb::CardDataBuilder& b) {
            b.add_card_id(id);
            b.add_type(fb::CardType::Building);
            b.add_size(fb::Size::Tower);
            b.add_hit_point(1000);
            b.add_shield_hit_point(100);
            b.add_damage(100);
            b.add_tower_damage(10);
        };
    };
    // Each rank row holds the king's hit-point and damage factors, then the fort's. Rank 2 is 6144
    // / 4096 = 1.5, 5120 / 4096 = 1.25, 4506 / 4096 = 1.1001 and 4915 / 4096 = 1.19995.
    Master master(Cards({tower(CardDef::KingCardId), tower(CardDef::FortCardId)}),
                  Levels({{1, 8192, 8192}, {2, 8192, 8192}}),
                  Ranks({{1, 4096, 4096, 4096, 4096}, {2, 6144, 5120, 4506, 4915}}));
    const CardDef king = master.Def(CardDef::KingCardId, 2);
    EXPECT_EQ(king.HitPoint, 1500);     // x 1.5
    EXPECT_EQ(king.Damage, 125);        // x 1.25
    // The shield keeps the row's value. The two doubling level rows would have made it 400.
    EXPECT_EQ(king.ShieldHitPoint, 100);
    EXPECT_EQ(king.TowerDamage, 10);
    EXPECT_EQ(king.RunningTurn, 0);     // towers do not decay, so no running time is needed
    const CardDef fort = master.Def(CardDef::FortCardId, 2);
    EXPECT_EQ(fort.HitPoint, 1101);     // 1000 x 1.1001, rounded up
    EXPECT_EQ(fort.Damage, 120);        // 100 x 1.19995, rounded up
    EXPECT_EQ(fort.ShieldHitPoint, 100);
    EXPECT_EQ(fort.TowerDamage, 10);
}

TEST(CardDef, ARankOutsideTheRankTableFailsNamingTheTower) {
    const auto master = SampleMaster();  // ranks 1..13
    // The last rank in the table must still work, which puts the limit exactly between 13 and 14.
    EXPECT_NO_THROW((void)master->Def(CardDef::KingCardId, 13));
    ExpectCardDataError(*master, CardDef::KingCardId, 14);
    ExpectCardDataError(*master, CardDef::FortCardId, 200);
}

TEST(CardDef, RowsThatWouldIndexOutsideATableOrDivideByZeroFail) {
    const auto master = MasterOf({
        [](fb::CardDataBuilder& b) {
            b.add_card_id(1);
            // The cast puts a number into the row that has no place in the size table. This card
            // tries the upper side and the next one a negative index.
            b.add_size(static_cast<fb::Size>(5));
        },
        [](fb::CardDataBuilder& b) {
            b.add_card_id(2);
            b.add_size(static_cast<fb::Size>(-1));
        },
        Unit(3, [](auto& b) { b.add_weight(static_cast<fb::Weight>(6)); }),
        Unit(4, [](auto& b) { b.add_move_speed(static_cast<fb::MoveSpeed>(6)); }),
        // A building decays its hit points over its running time.
        [](fb::CardDataBuilder& b) {
            // No running time is set, so the turns to decay over would be 0.
            b.add_card_id(5);
            b.add_type(fb::CardType::Building);
            b.add_size(fb::Size::Large);
        },
        // Speed effects divide the unit's turns by their value; this one is 0 at level 2.
        Unit(6, [](auto& b) {
            b.add_second_special_effect(fb::SpecialEffect::EffectMoveSpeedDown);
            b.add_second_special_effect_target(fb::SpecialEffectTarget::Hitted);
            b.add_second_special_effect_initial_value(4096);
            // The value is 4096 - 2048 = 2048 raw (0.5) at level 1 and 4096 - 2 x 2048 = 0 at
            // level 2, so the same row is good at one level and bad at the next.
            b.add_second_special_effect_growth_value(-2048);
        }),
        // Unit counts beyond the placement offsets of their size, or of generated units.
        [](fb::CardDataBuilder& b) {
            b.add_card_id(8);
            b.add_type(fb::CardType::UnitGround);
            b.add_size(fb::Size::Normal);
            // The limit depends on the size: 7 is too many for a Normal unit, while card 12 below
            // places 16 Small ones.
            b.add_sortie_count(7);
        },
        Unit(9, [](auto& b) { b.add_sortie_count(17); }),
        Unit(10, [](auto& b) { b.add_sortie_count(-1); }),
        Unit(11, [](auto& b) {
            b.add_generating_unit_id(1);
            // Generated units have their own, lower limit: 5 fails here and 4 passes on card 14.
            b.add_generating_sortie_count(5);
        }),
        // The largest counts with offsets, and a spell, whose count places nothing.
        Unit(12, [](auto& b) { b.add_sortie_count(16); }),
        [](fb::CardDataBuilder& b) {
            b.add_card_id(13);
            b.add_type(fb::CardType::Spell);
            b.add_size(fb::Size::Large);
            b.add_sortie_count(9);
        },
        Unit(14, [](auto& b) {
            b.add_generating_unit_id(1);
            b.add_generating_sortie_count(4);
        }),
        // A building's weight is never read, so its weight class may be anything.
        [](fb::CardDataBuilder& b) {
            b.add_card_id(7);
            b.add_type(fb::CardType::Building);
            b.add_weight(static_cast<fb::Weight>(99));
            b.add_running_time(4096);
        },
    });
    // The bad rows share one master with the good ones, so a bad row fails when its own card is
    // requested and does not stop the others from loading.
    for (const auto id : {1, 2, 3, 4, 5, 8, 9, 10, 11}) {
        ExpectCardDataError(*master, id, 1);
    }
    for (const auto id : {12, 13, 14}) {
        EXPECT_NO_THROW((void)master->Def(id, 1)) << id;
    }
    // The effect value is checked at the requested level, so this row passes before it fails.
    EXPECT_NO_THROW((void)master->Def(6, 1));
    ExpectCardDataError(*master, 6, 2);
    EXPECT_EQ(master->Def(7, 1).Weight, CardDef::BuildingWeight);
}

TEST(CardDef, ACardWithoutARowHasOnlyItsIdAndLevel) {
    const auto master = SampleMaster();
    // A missing row is not an error, unlike a bad one: the caller gets a definition with default
    // values and has to notice that itself.
    const CardDef none = master->Def(4242, 3);
    EXPECT_EQ(none.CardId, 4242);
    EXPECT_EQ(none.Level, 3);
    EXPECT_EQ(none.HitPoint, 0);
    // This stays 0, whereas a unit row without a count gets 1.
    EXPECT_EQ(none.SortieCount, 0);
    EXPECT_EQ(none.Type, js::CardType::Undefined);
    EXPECT_TRUE(none.DevUnitName.empty());
    EXPECT_TRUE(none.DefaultItemName.empty());
    EXPECT_TRUE(none.CardEffects.empty());
}

TEST(CardDef, EffectsKeepRowOrderGrowWithLevelAndAreFoundByTypeAndTarget) {
    const auto master = MasterOf({Unit(1, [](auto& b) {
        b.add_first_special_effect(fb::SpecialEffect::Stun);
        b.add_first_special_effect_target(fb::SpecialEffectTarget::Ranging);
        b.add_first_special_effect_initial_value(4096);
        // 1024 raw is 0.25 per level, so level 2 gives 1.0 + 2 x 0.25 = 1.5.
        b.add_first_special_effect_growth_value(1024);
        // The second slot is empty and is skipped.
        b.add_third_special_effect(fb::SpecialEffect::Stun);
        b.add_third_special_effect_target(fb::SpecialEffectTarget::Hitted);
        b.add_third_special_effect_initial_value(100);
    })});
    const CardDef def = master->Def(1, 2);
    // This is an ASSERT because the checks below index both elements. The empty slot leaves no
    // gap, so the third slot's effect sits at index 1.
    ASSERT_EQ(def.CardEffects.size(), 2u);
    EXPECT_EQ(def.CardEffects[0].EffectValue, FixedInt::FromRaw(4096 + 2 * 1024));
    EXPECT_EQ(def.CardEffects[1].EffectTarget, js::SpecialEffectTarget::Hitted);

    // An undefined target matches any target, so the first Stun in row order is returned.
    // Comparing addresses shows that the result points into this definition's own list and is
    // valid only as long as that list.
    EXPECT_EQ(def.FindCardEffect(js::SpecialEffect::Stun, js::SpecialEffectTarget::Undefined), &def.CardEffects[0]);
    EXPECT_EQ(def.FindCardEffect(js::SpecialEffect::Stun, js::SpecialEffectTarget::Hitted), &def.CardEffects[1]);
    EXPECT_EQ(def.FindCardEffect(js::SpecialEffect::Stun, js::SpecialEffectTarget::MySelf), nullptr);
    EXPECT_EQ(def.FindCardEffect(js::SpecialEffect::Coating, js::SpecialEffectTarget::Undefined), nullptr);
}

TEST(CardDef, IsTargetTeamIdRelatesObjectsByEffectTarget) {
    using T = fb::SpecialEffectTarget;
    const auto withTargets = [](std::int32_t id, std::vector<T> targets) {
        // The targets are copied into the fill, since the parameter is gone by the time the row is
        // built.
        return Unit(id, [targets](fb::CardDataBuilder& b) {
            if (targets.size() > 0) {
                b.add_first_special_effect(fb::SpecialEffect::Stun);
                b.add_first_special_effect_target(targets[0]);
            }
            // The second slot is a different effect on purpose: the team check looks at targets,
            // not at the kind of effect.
            if (targets.size() > 1) {
                b.add_second_special_effect(fb::SpecialEffect::Coating);
                b.add_second_special_effect_target(targets[1]);
            }
        });
    };
    // Ranged reaches the own team, Hitted the enemy, and MySelf only the same summon id. Card 2
    // has two effects, and one matching effect is enough: Ranged accepts the own team and Ranging
    // the enemy. An undefined target or no effect at all matches nobody.
    const auto master = MasterOf({withTargets(1, {T::Ranged}), withTargets(2, {T::Ranging, T::Ranged}),
                                  withTargets(3, {T::Hitted}), withTargets(4, {T::MySelf}),
                                  withTargets(5, {T::Undefined}), withTargets(6, {})});
    // (card, my team, my summon id, target team, target summon id, expected)
    const std::vector<std::tuple<int, int, int, int, int, bool>> cases{
        {1, 0, 10, 0, 11, true},  {1, 0, 10, 1, 11, false}, {2, 0, 10, 0, 11, true}, {2, 0, 10, 1, 11, true},
        {3, 0, 10, 1, 11, true},  {3, 1, 10, 1, 11, false}, {4, 0, 10, 0, 10, true}, {4, 0, 10, 0, 11, false},
        {5, 0, 10, 1, 10, false}, {6, 0, 10, 1, 11, false},
    };
    for (const auto& [id, myTeam, mySummon, targetTeam, targetSummon, expected] : cases) {
        EXPECT_EQ(master->Def(id, 1).IsTargetTeamId(myTeam, mySummon, targetTeam, targetSummon), expected)
            << "card " << id << " teams " << myTeam << "/" << targetTeam;
    }
}

TEST(CardDef, DeathDamageCountsOnlyAOneShotBlast) {
    const auto master = MasterOf({
        Unit(1, [](auto& b) {
            b.add_death_generating_unit_id(10);
            // The death unit's level is an offset here too: 1 + 1 = 2, checked below.
            b.add_death_generating_unit_level(1);
        }),
        Unit(2, [](auto& b) { b.add_death_generating_unit_id(11); }),
        Unit(3, [](auto& b) { b.add_death_generating_unit_id(12); }),
        Unit(4),
        // Blast: no hit points, damage, no attack cycle.
        [](fb::CardDataBuilder& b) {
            b.add_card_id(10);
            // No hit points and no attack cycle are set, and both must stay unset for this card to
            // count as a blast.
            b.add_type(fb::CardType::Spell);
            b.add_damage(100);
            b.add_tower_damage(40);
        },
        // A unit with hit points is no blast.
        Unit(11, [](auto& b) {
            b.add_hit_point(50);
            b.add_damage(100);
        }),
        // Nor is anything that attacks in cycles.
        Unit(12, [](auto& b) {
            b.add_damage(100);
            b.add_second_per_cycle(4096);
        }),
    });
    // The death damage belongs to another card, the one generated on death, so these calls need
    // the manager to look it up.
    auto& manager = *master->Manager;
    // This reference is held while its own methods use the same manager to find card 10, so it has
    // to stay valid through that lookup.
    const CardDef& first = manager.GetCardDef(1, 1);
    EXPECT_EQ(first.GetDeathDamage(manager), 100);
    EXPECT_EQ(first.GetDeathTowerDamage(manager), 40);
    EXPECT_EQ(manager.GetCardDef(1, 1).DeathGeneratingUnitLevel, 2);
    // The death unit deals 100 damage but has 50 hit points, so it fights as a unit and none of
    // its damage counts as death damage.
    EXPECT_EQ(manager.GetCardDef(2, 1).GetDeathDamage(manager), 0);
    EXPECT_EQ(manager.GetCardDef(3, 1).GetDeathDamage(manager), 0);
    // Card 4 generates nothing on death, which gives 0 and no error.
    EXPECT_EQ(manager.GetCardDef(4, 1).GetDeathDamage(manager), 0);
}

}  // namespace
