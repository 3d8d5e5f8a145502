#pragma once
// What the card detail and the card level-up dialogs write for a card, as plain functions over the
// card's battle definitions, so the texts and rows are checked without a scene. Texts come through
// a lookup (key -> text) and a formatter (key, values -> text); numbers are written in the short
// float form (at most seven significant digits: 5 / 3 reads 1.666667, 120 reads 120).

#include "battle_core/cards/CardDef.h"
#include "frame/CardWidgets.h"
#include "schema/CardDetail.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Collection {

using TextLookup = std::function<std::string(const std::string& key)>;
using TextFormat = std::function<std::string(const std::string& key, const std::vector<std::string>& values)>;

struct CardTexts {
    TextLookup Text;
    TextFormat Format;
};

// The short float form described above.
std::string FloatText(double value);
// One decimal place, halves to the even digit (4.25 -> 4.2, 4.35 -> 4.4 as the double reads it).
double RoundOneDecimal(double value);
// Battle turns of 10 ms in seconds, in single precision.
float TurnToSeconds(std::int32_t turns);

// `value`, followed by the difference in orange markup when the card can level up and the next
// level's value is at least one higher.
std::string UpgradeForm(std::int64_t value, std::optional<std::int64_t> next, bool canLevelUp);
// "Card_Proximity" up to one cell, else the range in cells (range / 3).
std::string AttackRangeText(std::int32_t attackRange, const CardTexts& texts);
// "MasterData_Range" for card 48 or an area attack, "-" without damage, else "MasterData_SimpleSubstance".
std::string AttackTypeText(const BattleCore::CardDef& def, const CardTexts& texts);

// One optional row of the detailed view.
struct ParameterElement {
    bool Active = false;
    std::string Title;
    std::string Value;
    std::optional<Common::CardSetting::CardParameter> Sprite;
    bool IsInfo = false;
    bool IsDeathTowerDamageInfo = false;
};

// The figures of the card shown and of its next level.
struct CardFigures {
    const BattleCore::CardDef* Def = nullptr;
    const BattleCore::CardDef* Next = nullptr;  // set only when the card can level up
    std::int32_t DeathDamage = 0;
    std::int32_t NextDeathDamage = 0;
    std::int32_t DeathTowerDamage = 0;
    std::int32_t NextDeathTowerDamage = 0;
    Zorvane::JsonSchema::MoveSpeed MasterMoveSpeed = Zorvane::JsonSchema::MoveSpeed::Undefined;
    bool CanLevelUp = false;
};

// The ten candidate rows in their order, shown or not.
std::array<ParameterElement, 10> OptionalRows(const CardFigures& figures, const CardTexts& texts);
// The shown rows, in order, cut to `rowObjects`.
std::vector<ParameterElement> PlacedRows(const std::array<ParameterElement, 10>& rows, std::size_t rowObjects);

// Icon of a star bar by the detail row's parameter name.
Common::CardSetting::CardParameter StarBarIcon(const std::string& parameterName);

// The generated unit's balloon beside row `paramCount`: body height, plate height, plate turn.
struct BalloonPlace {
    float InfoY = 0;
    float BackgroundY = 0;
    float BackgroundRotationX = 0;
};
std::optional<BalloonPlace> BalloonPlaceOf(std::int32_t paramCount);

// The upgrade block of a card.
struct UpgradeBlock {
    bool HasNextRow = false;
    bool CanLevelUp = false;
    bool CanAfford = false;
    float BarValue = 0;
    std::string CountLabel;
    std::string PriceLabel;
    bool PriceRed = false;
    std::string DisabledMessage;
    std::string ExperienceLabel;  // empty: no badge
};
// `nextGold` and `nextExperience` are the next level row's (none at the highest level).
UpgradeBlock UpgradeBlockOf(const Common::CardRecord& record, std::optional<std::int32_t> nextGold,
                            std::optional<std::int32_t> nextExperience, std::int64_t playerGold, bool isUpgradeEnable,
                            const CardTexts& texts);

// ---- The level-up dialog's rows.

struct StatusElement {
    bool Active = false;
    std::string Title;
    float BeforeValue = 0;
    float AfterValue = 0;
    Common::CardSetting::CardParameter Icon = Common::CardSetting::CardParameter::HitPoint;
};
// The eight candidates, in order. The death damages are the definitions' (CardDef.GetDeathDamage).
std::array<StatusElement, 8> LevelUpCandidates(const BattleCore::CardDef& before, const BattleCore::CardDef& after,
                                               std::int32_t deathBefore, std::int32_t deathAfter, std::int32_t deathTowerBefore,
                                               std::int32_t deathTowerAfter, const CardTexts& texts);
// The before and after texts of one row: "120(+12)→" and "132"; the running time in seconds.
std::pair<std::string, std::string> LevelUpRowTexts(const std::string& title, float before, float after, const CardTexts& texts);

// ---- The model view.

// Motion `count` of the detail row: 0 "Idling", 1..5 the row's names, else empty; empty without a row.
std::string MotionName(const Zorvane::JsonSchema::CardDetail* detail, std::int32_t count);

// The drag-to-turn arithmetic: the tilt (0..30 degrees) and the turn about the vertical axis.
struct SwipeState {
    float BeforX = 0;
    float BeforY = 0;
    float MoveY = 0;
    float Yaw = 0;
    void Reset(float yaw) {
        BeforX = 0;
        BeforY = 0;
        MoveY = 0;
        Yaw = yaw;
    }
    // Begin-drag: the pointer's x and its height / 5, so the first move tilts only by what it moved.
    void Begin(float x, float y) {
        BeforX = x;
        BeforY = y / 5;
    }
    void Drag(float x, float y);
    void End() {
        BeforX = 0;
        BeforY = 0;
    }
};

}  // namespace Modules::Collection
