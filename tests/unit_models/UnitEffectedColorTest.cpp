/*
 * Checks how a unit's status flags pick a tint colour and an alpha curve from an ordered table.
 * Statuses are first folded into stun, speed-up and speed-down flags; the rows are then tried from
 * the top and the first match is used. GetColor and GetAnimationCurve must agree on the row, and
 * each has its own answer when none matches: the caller's colour and a null curve.
 */
#include "unit_models/UnitEffectedColor.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleInterface::StatusFlags;
using Modules::UnitModels::ColorFlags;
using Modules::UnitModels::UnitEffectedColor;

// A row requiring the given statuses, for the card, tinted with a colour that names it.
UnitEffectedColor::Flags Row(bool stun, bool up, bool down, int cardId, float tag) {
    UnitEffectedColor::Flags row;
    row.Stun = stun;
    row.SpeedUp = up;
    row.SpeedDown = down;
    row.CardId = cardId;
    // The tag goes into the red channel and into a flat curve, so either result tells which row
    // was chosen.
    row.Color = {tag, 0, 0, 1};
    row.Curve = eng::AnimationCurve::Linear(0, tag, 1, tag);
    return row;
}

TEST(UnitEffectedColor, StatusesFoldIntoColourFlags) {
    struct Case {
        StatusFlags status;
        ColorFlags flags;
    };
    // Attack and move speed share a flag, so the table cannot tell them apart. Opposite changes do
    // not cancel out: both flags are set. A status with no tint of its own gives None.
    const Case cases[] = {
        {StatusFlags::None, ColorFlags::None},
        {StatusFlags::Stun, ColorFlags::Stun},
        {StatusFlags::AttackSpeedUp, ColorFlags::SpeedUp},
        {StatusFlags::MoveSpeedUp, ColorFlags::SpeedUp},
        {StatusFlags::AttackSpeedDown, ColorFlags::SpeedDown},
        {StatusFlags::MoveSpeedDown, ColorFlags::SpeedDown},
        {StatusFlags::AttackSpeedUp | StatusFlags::MoveSpeedDown, ColorFlags::SpeedUp | ColorFlags::SpeedDown},
        {StatusFlags::Invinsible, ColorFlags::None},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(UnitEffectedColor::GetColorFlags(k.status), k.flags) << static_cast<int>(k.status);
    }
}

TEST(UnitEffectedColor, TheFirstRowWhoseStatusesArePresentWinsAndStunRowsNeedStun) {
    const StatusFlags upAndDown = StatusFlags::AttackSpeedUp | StatusFlags::MoveSpeedDown;
    const eng::Color fallback{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        std::vector<UnitEffectedColor::Flags> rows;
        float tag;  // 0: the default colour
    };
    // The unit has speed-up and speed-down but no stun. Order beats precision: in the second case
    // the row asking just for speed-up wins because it stands before the one asking for both. A
    // row asking for nothing matches too, as tag 4 shows, so rows placed after it are never
    // reached.
    const Case cases[] = {
        {{Row(true, false, false, 0, 1), Row(false, true, true, 0, 2), Row(false, true, false, 0, 3)}, 2},
        {{Row(true, true, false, 0, 1), Row(false, true, false, 0, 3), Row(false, true, true, 0, 2)}, 3},
        {{Row(true, false, false, 0, 1), Row(false, false, false, 0, 4), Row(false, true, true, 0, 2)}, 4},
        {{Row(true, false, false, 0, 1), Row(true, true, true, 0, 5)}, 0},
        {{Row(false, false, true, 0, 6)}, 6},
        {{}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag);
        UnitEffectedColor table;
        table.EffectedFlags = k.rows;
        const eng::Color got = table.GetColor(fallback, upAndDown, 7);
        const eng::AnimationCurve* curve = table.GetAnimationCurve(upAndDown, 7);
        if (k.tag == 0) {
            EXPECT_EQ(got, fallback);
            EXPECT_EQ(curve, nullptr);
        } else {
            EXPECT_EQ(got.r, k.tag);
            // Stops the test before the null pointer would be used in the next line.
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->Evaluate(0.5f), k.tag);
        }
    }
}

TEST(UnitEffectedColor, ACardRowMatchesOnlyItsCardAndOthersFallThrough) {
    UnitEffectedColor table;
    // Card id 0 in a row means every card. Card 12 gets its own row because that stands first;
    // cards 13 and 0 skip it and take the general one.
    table.EffectedFlags = {Row(false, false, true, 12, 1), Row(false, false, true, 0, 2)};
    EXPECT_EQ(table.GetColor({}, StatusFlags::MoveSpeedDown, 12).r, 1);
    EXPECT_EQ(table.GetColor({}, StatusFlags::MoveSpeedDown, 13).r, 2);
    EXPECT_EQ(table.GetColor({}, StatusFlags::MoveSpeedDown, 0).r, 2);
    // With the general row gone, card 13 matches nothing and keeps the colour passed in.
    table.EffectedFlags = {Row(false, false, true, 12, 1)};
    EXPECT_EQ(table.GetColor({0.25f, 0, 0, 1}, StatusFlags::MoveSpeedDown, 13).r, 0.25f);
    EXPECT_EQ(table.GetAnimationCurve(StatusFlags::MoveSpeedDown, 13), nullptr);
}

}  // namespace
