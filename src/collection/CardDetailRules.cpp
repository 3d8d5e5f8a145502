/*
 * Turns a card's battle definitions and the player's record of it into display texts, flags and
 * positions. For the detailed view, OptionalRows builds all candidates with a flag each, and
 * PlacedRows then keeps those that fit the rows on screen. The level-up dialog works in two steps
 * as well: LevelUpCandidates compares two definitions, and LevelUpRowTexts words a single row.
 * UpgradeBlockOf settles the flags first and derives the messages from them. The functions keep no
 * state between calls; SwipeState::Drag alone changes the object it is called on.
 */
#include "collection/CardDetailRules.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace Modules::Collection {

namespace JS = Zorvane::JsonSchema;
using Param = Common::CardSetting::CardParameter;

// The g format drops trailing zeros and turns to an exponent from eight integer digits on:
// 12345678 reads 1.234568e+07. The buffer is ample for seven digits with sign, point and exponent.
std::string FloatText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

// For example 0.25 becomes 2.5, then 2, and returns 0.2, while 0.75 becomes 7.5, then 8, and
// returns 0.8.
double RoundOneDecimal(double value) {
    // nearbyint rounds halves to even under the default rounding mode.
    return std::nearbyint(value * 10.0) / 10.0;
}

float TurnToSeconds(std::int32_t turns) { return static_cast<float>(turns) * 10.0f / 1000.0f; }

// From 100 to 112 the text is 100 followed by a coloured +12. An equal or lower next value, or
// none, leaves the plain number.
std::string UpgradeForm(std::int64_t value, std::optional<std::int64_t> next, bool canLevelUp) {
    std::string text = std::to_string(value);
    if (canLevelUp && next && *next - value >= 1) text += " <color=#FF7E00>+" + std::to_string(*next - value) + "</color>";
    return text;
}

// A range of 3 or less, zero included, reads as proximity; 4 reads 1.333333.
std::string AttackRangeText(std::int32_t attackRange, const CardTexts& texts) {
    const float cells = static_cast<float>(attackRange) / 3.0f;
    return cells <= 1 ? texts.Text("Card_Proximity") : FloatText(cells);
}

// The area test comes first, so a card with a radius but no damage still reads as a range attack
// and not as a dash.
std::string AttackTypeText(const BattleCore::CardDef& def, const CardTexts& texts) {
    if (def.CardId == 48 || def.AttackRadius > 0) return texts.Text("MasterData_Range");
    return def.Damage < 1 ? "-" : texts.Text("MasterData_SimpleSubstance");
}

namespace {

std::string Seconds(double seconds, const CardTexts& texts) { return texts.Format("Common_Seconds", {FloatText(seconds)}); }

// Rounds after the conversion: 125 turns are 1.25 seconds and read 1.2.
std::string RoundedSeconds(std::int32_t turns, const CardTexts& texts) {
    return Seconds(RoundOneDecimal(TurnToSeconds(turns)), texts);
}

}  // namespace

// Def must be set, as it is read without a test. All the value texts are worked out before row
// looks at its flag, so the helpers also run on the zeros of inactive rows; row then blanks those
// values but keeps the titles. The two death damage rows exclude each other through CanLevelUp, so
// at most nine of the ten are active.
std::array<ParameterElement, 10> OptionalRows(const CardFigures& f, const CardTexts& texts) {
    const BattleCore::CardDef& d = *f.Def;
    const auto row = [&](bool active, const char* key, std::string value, Param icon, bool info = false, bool deathInfo = false) {
        return ParameterElement{active, texts.Text(key), active ? std::move(value) : std::string(), icon, info, deathInfo};
    };
    const auto nextDeath = f.Next != nullptr ? std::optional<std::int64_t>(f.NextDeathDamage) : std::nullopt;
    const std::int32_t id = d.CardId;
    // For these card ids the running time row stays hidden even when the definition has a running
    // time.
    const bool timedOut = id == 39 || id == 43 || id == 44 || id == 45 || id == 48;
    return {
        row(d.AttackTurnPerCycle > 0, "MasterData_second_per_cycle", RoundedSeconds(d.AttackTurnPerCycle, texts), Param::AttackTurnPerCycle),
        row(d.AttackTarget != JS::AttackTarget::Undefined, "MasterData_attack_target",
            Common::CardSetting::GetAttackTargetString(static_cast<std::int32_t>(d.AttackTarget)), Param::AttackTarget),
        row(f.MasterMoveSpeed != JS::MoveSpeed::Undefined, "MasterData_move_speed",
            Common::CardSetting::GetMoveSpeedString(static_cast<std::int32_t>(f.MasterMoveSpeed)), Param::MoveSpeed),
        row(d.AttackRange > 0, "MasterData_fire_range", AttackRangeText(d.AttackRange, texts), Param::AttackRange),
        row(d.PlacementTurn > 0, "MasterData_placement_time", Seconds(TurnToSeconds(d.PlacementTurn), texts), Param::PlacementTurn),
        row(d.SortieCount > 1, "MasterData_sortie_count", "x" + std::to_string(d.SortieCount), Param::SortieCount),
        row(d.GeneratingTurn >= 1 && d.GeneratingUnitId != 0, "MasterData_generating_speed", RoundedSeconds(d.GeneratingTurn, texts),
            Param::GeneratingTurn, true),
        row(f.DeathDamage >= 1 && !f.CanLevelUp, "MasterData_death_damage", std::to_string(f.DeathDamage), Param::DeathDamage, false, true),
        row(f.DeathDamage >= 1 && f.CanLevelUp, "MasterData_death_damage", UpgradeForm(f.DeathDamage, nextDeath, f.CanLevelUp),
            Param::DeathDamage, false, true),
        row(d.RunningTurn >= 1 && !timedOut, "MasterData_running_time", RoundedSeconds(d.RunningTurn, texts), Param::RunningTurn),
    };
}

// Inactive rows leave no gap: with rows 0, 2 and 3 active and two row objects, rows 0 and 2 are
// placed. The limit is tested before adding, so zero row objects give an empty list.
std::vector<ParameterElement> PlacedRows(const std::array<ParameterElement, 10>& rows, std::size_t rowObjects) {
    std::vector<ParameterElement> placed;
    for (const ParameterElement& row : rows) {
        if (placed.size() >= rowObjects) break;
        if (row.Active) placed.push_back(row);
    }
    return placed;
}

// Names must match exactly, including the space in the effect range's name. An unknown name gets
// the same icon as an empty one.
Param StarBarIcon(const std::string& name) {
    if (name.empty() || name == "hit_point") return Param::HitPoint;
    if (name == "damage") return Param::Damage;
    if (name == "running_time") return Param::RunningTurn;
    if (name == "effect range") return Param::EffectRange;
    return Param::HitPoint;
}

// Rows 0 to 2 use a plate turned by 180, rows 3 to 5 an unturned one. An index outside 0 to 5
// yields no place, which the caller has to handle.
std::optional<BalloonPlace> BalloonPlaceOf(std::int32_t paramCount) {
    static constexpr BalloonPlace places[] = {
        {-140, 10, 180}, {-200, 10, 180}, {-265, 10, 180}, {70, -20, 0}, {10, -20, 0}, {-55, -20, 0},
    };
    if (paramCount < 0 || paramCount >= static_cast<std::int32_t>(std::size(places))) return std::nullopt;
    return places[paramCount];
}

UpgradeBlock UpgradeBlockOf(const Common::CardRecord& r, std::optional<std::int32_t> nextGold, std::optional<std::int32_t> nextExperience,
                            std::int64_t playerGold, bool isUpgradeEnable, const CardTexts& texts) {
    UpgradeBlock b;
    // Each flag builds on the one before: levelling up needs a next row, and affording needs
    // levelling up. That order also ensures nextGold is read only when it holds a value.
    b.HasNextRow = nextGold.has_value();
    b.CanLevelUp = r.NumberToNextLevel >= 1 && r.Count >= r.NumberToNextLevel && b.HasNextRow;
    b.CanAfford = b.CanLevelUp && playerGold >= *nextGold;
    if (isUpgradeEnable && b.HasNextRow && nextExperience) {
        b.ExperienceLabel = texts.Text("CardDeck_Upgrade") + " +" + std::to_string(*nextExperience);
    }
    // Zero cards needed stands for the highest level, shown as a full bar, which also avoids a
    // division by zero. The ratio isn't capped: 30 cards of 20 give 1.5.
    b.BarValue = r.NumberToNextLevel == 0 ? 1.0f : static_cast<float>(r.Count) / static_cast<float>(r.NumberToNextLevel);
    const std::string need = r.NumberToNextLevel == 0 ? texts.Text("CardDeck_Max") : std::to_string(r.NumberToNextLevel);
    b.CountLabel = texts.Format("Common_Fraction", {Common::CardIcon::CountText(r.Count), need});
    b.PriceLabel = b.HasNextRow ? std::to_string(*nextGold) : " - ";
    // Red means that gold is the one thing lacking; with too few cards the price keeps its usual
    // colour.
    b.PriceRed = b.CanLevelUp && !b.CanAfford;
    // The first obstacle found gives the message: highest level, then cards, then gold. If none
    // applies, it stays empty.
    if (!b.HasNextRow) {
        b.DisabledMessage = texts.Text("Card_ToastCharacterLevelMax");
    } else if (r.Count < r.NumberToNextLevel) {
        b.DisabledMessage = texts.Format("Card_CharacterShortage", {std::to_string(r.NumberToNextLevel)});
    } else if (!b.CanAfford) {
        b.DisabledMessage = texts.Text("Card_GoldShortage");
    }
    return b;
}

std::array<StatusElement, 8> LevelUpCandidates(const BattleCore::CardDef& b, const BattleCore::CardDef& a, std::int32_t deathBefore,
                                               std::int32_t deathAfter, std::int32_t deathTowerBefore, std::int32_t deathTowerAfter,
                                               const CardTexts& texts) {
    // Values pass into float, which is exact for whole numbers up to 16777216. Running time stays
    // in turns here; LevelUpRowTexts converts it.
    const auto row = [&](bool active, const char* key, std::int32_t before, std::int32_t after, Param icon) {
        return StatusElement{active, texts.Text(key), static_cast<float>(before), static_cast<float>(after), icon};
    };
    return {
        row(b.HitPoint != a.HitPoint, "MasterData_hit_point", b.HitPoint, a.HitPoint, Param::HitPoint),
        row(b.ShieldHitPoint != a.ShieldHitPoint, "MasterData_shield_hit_point", b.ShieldHitPoint, a.ShieldHitPoint, Param::ShieldHitPoint),
        row(b.Damage != a.Damage, "MasterData_damage", b.Damage, a.Damage, Param::Damage),
        row(b.TowerDamage != a.TowerDamage, "MasterData_tower_damage", b.TowerDamage, a.TowerDamage, Param::TowerDamage),
        row(deathBefore != deathAfter, "MasterData_death_damage", deathBefore, deathAfter, Param::DeathDamage),
        row(deathTowerBefore != deathTowerAfter && b.AttackTurnPerCycle > 0, "MasterData_death_tower_damage", deathTowerBefore,
            deathTowerAfter, Param::DeathTowerDamage),
        row(b.GeneratingUnitId >= 1 && b.GeneratingUnitLevel != a.GeneratingUnitLevel, "MasterData_generating_unit_level",
            b.GeneratingUnitLevel, a.GeneratingUnitLevel, Param::GeneratingUnitLevel),
        row(b.RunningTurn != a.RunningTurn, "MasterData_running_time", b.RunningTurn, a.RunningTurn, Param::RunningTurn),
    };
}

// Recognises the running time row by its translated title, so the title has to come from the same
// lookup as texts.
std::pair<std::string, std::string> LevelUpRowTexts(const std::string& title, float before, float after, const CardTexts& texts) {
    if (title != texts.Text("MasterData_running_time")) {
        return {FloatText(before) + "(+" + FloatText(after - before) + ")\u2192", FloatText(after)};
    }
    // A hundred turns make a second. The gain is taken from the rounded figures so that it agrees
    // with them: 124 and 136 turns read 1.2 and 1.4 with a gain of 0.2, where the raw difference
    // would round to 0.1.
    const double b = RoundOneDecimal(static_cast<double>(before / 100));
    const double a = RoundOneDecimal(static_cast<double>(after / 100));
    return {Seconds(b, texts) + "(+" + FloatText(RoundOneDecimal(a - b)) + ")\u2192", Seconds(a, texts)};
}

// A name missing from the row comes back empty, just like a count out of range, so callers can't
// tell the two apart.
std::string MotionName(const JS::CardDetail* detail, std::int32_t count) {
    if (detail == nullptr) return {};
    const auto name = [](const JS::MasterText& t) { return t.value_or(std::string()); };
    switch (count) {
        case 0: return "Idling";
        case 1: return name(detail->CardDetailFirstMotionName);
        case 2: return name(detail->CardDetailSecondMotionName);
        case 3: return name(detail->CardDetailThirdMotionName);
        case 4: return name(detail->CardDetailFourthMotionName);
        case 5: return name(detail->CardDetailFifthMotionName);
        default: return {};
    }
}

// Needs Begin first, or the opening move would count from zero. After Begin(100, 200), Drag(90,
// 150) adds 40 - 30 = 10 to the tilt and 10 to the turn.
void SwipeState::Drag(float x, float y) {
    MoveY = MoveY + BeforY - y / 5;
    if (MoveY < 0) MoveY = 0;
    if (MoveY > 30) MoveY = 30;
    Yaw = Yaw + (BeforX - x);
    // The last position is stored even when the tilt was clamped, so movement past a limit isn't
    // saved up and dragging back takes effect at once.
    BeforX = x;
    BeforY = y / 5;
}

}  // namespace Modules::Collection
