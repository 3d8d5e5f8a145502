/*
 * Checks how a set of flags is written as text and that the effect mask leaves Invinsible out.
 */
#include "battle_interface/StatusFlags.h"

#include <gtest/gtest.h>

namespace {

using Modules::BattleInterface::StatusFlags;

TEST(StatusFlags, TextNamesTheSetFlags) {
    EXPECT_EQ(ToString(StatusFlags::None), "None");
    EXPECT_EQ(ToString(StatusFlags::Stun), "Stun");
    EXPECT_EQ(ToString(StatusFlags::EffectFlags),
              "Stun|AttackSpeedDown|AttackSpeedUp|MoveSpeedDown|MoveSpeedUp");
    EXPECT_EQ(ToString(StatusFlags::Invinsible | StatusFlags::MoveSpeedUp), "MoveSpeedUp|Invinsible");
    // 32 has no name here, so it is printed as a number after the named flags.
    EXPECT_EQ(ToString(static_cast<StatusFlags>(32 | 1)), "Stun|32");
    EXPECT_EQ(StatusFlags::EffectFlags & StatusFlags::Invinsible, StatusFlags::None);
}

}  // namespace
