/*
 * Pins down the static table of unit motions: which names can be found, how hashes and clip names
 * come from a state name, which motions each group holds and what each row carries. Motions are
 * compared by address, because lookups and groups hand out pointers to the same static objects and
 * not copies. Adding, removing or moving a motion changes the counts and positions expected here.
 */
#include "unit_models/UnitMotionDescriptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Modules::UnitModels::UnitMotionDescriptions;
using M = UnitMotionDescriptions;
namespace eng = Platform::Engine;

TEST(UnitMotionDescriptions, FindSeesOnlyTheMembersOfAllByExactName) {
    EXPECT_EQ(M::Find("Damaged"), &M::Damaged);
    EXPECT_EQ(M::Find("Damaged")->Layer, M::AdditiveMotionLayer);
    EXPECT_EQ(M::Find("Moving"), &M::Moving);
    EXPECT_EQ(M::Find("MovingStart"), &M::MovingStart);
    // Damaged_00 and AttackMove have descriptions of their own but are not in the searched list,
    // so being defined is not enough to be found. The last three show that case, a trailing space
    // and an empty name all fail to match.
    for (const char* absent : {"Damaged_00", "Damaged_02", "AttackMove", "Remove", "idling", "Idling ", ""}) {
        EXPECT_EQ(M::Find(absent), nullptr) << absent;
    }
}

TEST(UnitMotionDescriptions, NamesAndHashesDeriveFromTheStateName) {
    EXPECT_EQ(M::Damaged00.Name, "Damaged_00");
    // Only the effect clip gets a suffix; the motion clip keeps the bare state name.
    EXPECT_EQ(M::Damaged00.EffectAnmClipName(), "Damaged_00Effect");
    EXPECT_EQ(M::Damaged00.MotionAnmClipName(), "Damaged_00");
    EXPECT_EQ(M::GettingOffVehicle.EffectAnmClipName(), "GettingOffVehicleEffect");
    EXPECT_EQ(M::Idling.CustomPlaySpeedParamHash(), eng::Animator::StringToHash("IdlingPlaySpeed"));
    EXPECT_EQ(M::MovingOnVehicle.CustomPlaySpeedParamHash(), eng::Animator::StringToHash("MovingOnVehiclePlaySpeed"));
    EXPECT_EQ(M::Idling.StateHash(), eng::Animator::StringToHash("Idling"));
    EXPECT_EQ(M::CloseableHash, eng::Animator::StringToHash("Closeable"));
    // Fails the build instead of the test if the hash can no longer be worked out at compile time.
    static_assert(M::Damaged.StateHash() == eng::Animator::StringToHash("Damaged"), "known while compiling");
}

TEST(UnitMotionDescriptions, GroupsHoldTheirMotionsInTableOrder) {
    // An assertion, not an expectation, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(M::GetAll().size(), 27u);
    EXPECT_EQ(M::GetAll().front(), &M::Idling);
    EXPECT_EQ(M::GetAll()[9], &M::Damaged);
    EXPECT_EQ(M::GetAll().back(), &M::MovingStart);
    // A set drops repeats, so the same count of 27 proves that the names are distinct.
    std::set<std::string_view> names;
    for (const auto* d : M::GetAll()) names.insert(d->Name);
    EXPECT_EQ(names.size(), 27u) << "no motion twice";

    ASSERT_EQ(M::GetStandards().size(), 8u);
    EXPECT_EQ(M::GetStandards()[0], &M::Idling);
    EXPECT_EQ(M::GetStandards()[7], &M::Stay);
    ASSERT_EQ(M::GetEffects().size(), 4u);
    EXPECT_EQ(M::GetEffects()[0], &M::Default);
    EXPECT_EQ(M::GetEffects()[3], &M::Damaged);
    // The addresses are equal, so this is another name for Idling and not a copy.
    EXPECT_EQ(&M::SnapshotMotion, &M::Idling);
    EXPECT_EQ(M::Layers, (std::array<int, 3>{0, 1, 2}));
}

TEST(UnitMotionDescriptions, RowsCarryLayerLoopSpeedAndMovement) {
    struct Case {
        const M::Description& d;
        int layer, loop;
        float speed;
        bool moving;
    };
    // Names do not settle the values. MovingStart loops but is not a moving motion, and neither is
    // AttackMove, which plays at speed 3. Damaged01 is on layer 0 although Damaged is on layer 1,
    // and Corpse is the row here with a Loop of -1.
    const Case cases[] = {
        {M::Idling, 0, 1, 1, false},       {M::Moving, 0, 1, 1, true},     {M::MovingRush, 0, 1, 1, true},
        {M::MovingOnVehicle, 0, 1, 1, true}, {M::Corpse, 0, -1, 1, false},  {M::Damaged, 1, 0, 1, false},
        {M::GenerateUnit, 2, 0, 1, false}, {M::Open, 2, 0, 1, false},       {M::Close, 2, 0, 1, false},
        {M::AttackMove, 0, 1, 3, false},   {M::MovingStart, 0, 1, 1, false}, {M::Damaged01, 0, 0, 1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.d.Name));
        EXPECT_EQ(k.d.Layer, k.layer);
        EXPECT_EQ(k.d.Loop, k.loop);
        EXPECT_EQ(k.d.PlaySpeed, k.speed);
        EXPECT_EQ(k.d.IsMovingMotion, k.moving);
    }
}

}  // namespace
