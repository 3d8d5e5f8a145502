/*
 * Checks the battle messages by their text, their sequence ids and their life in the pools. Create
 * takes an object of its kind from the BattleObjectPools passed in, stamps it with the next
 * sequence id and returns a handle; dropping that handle clears the object and puts it back in its
 * kind's pool. Several tests keep a raw pointer past that moment to read the cleared fields, which
 * works because the pools still own the object. CreatePools has to run before the first Create, so
 * the fixture does that and sets the id counter.
 */
#include "battle_interface/BackEndMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Modules::BattleInterface;
namespace M = Modules::BattleInterface::BackEndMessages;

// GoogleTest builds a new fixture for each test, so pool counts and sequence ids start the same
// whatever ran before.
class BackEndMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        M::CreatePools(pools);
        pools.ResetSeqId(0);
    }
    // Outlives the local variables of a test body, so handles dropped at the end of a body still
    // have a living pool to return to.
    BattleObjectPools pools;
};

// Gives a fresh message straight back to its pool; the answer is where it now lies, cleared.
template <class T>
T* DropAtOnce(PooledPtr<T> message) {
    // Read before the reset, because afterwards the handle no longer leads to the object. The pool
    // keeps it alive, so its cleared fields stay readable until it is handed out again.
    T* raw = message.get();
    message.reset();
    return raw;
}

// Turns are padded with zeros to five digits and grow wider when needed; a minus sign comes before
// the padding, so -42 reads -00042. Ids follow in brackets as eight uppercase hexadecimal digits:
// 255 reads 000000FF and -1 reads FFFFFFFF. BattleFinish, BattleRemainingSec and the Field kinds
// print no id. The printed word can differ from the type name: CreateItem prints CreateCard, and
// JumpStart, Jumping and JumpEnd all print Jumping.
TEST_F(BackEndMessagesTest, TextFormsOfEveryFamily) {
    // Declared outside the table because the lambdas capture by reference and run only in the loop
    // below.
    std::vector<PaintPosition> cells{{3, 4}};
    struct Case {
        std::string expected;
        // Makes the message when called, not when the table is built, so the table itself holds no
        // pooled objects.
        std::function<BackEndMessagePtr()> make;
    };
    const std::vector<Case> cases = {
        {"  00007 [000000FF] Stay", [&] { return M::Stay::Create(pools, 7, 255); }},
        {"  18000 BattleFinish 2", [&] { return M::BattleFinish::Create(pools, 18000, 2); }},
        {"  11900 BattleRemainingSec 60", [&] { return M::BattleRemainingSec::Create(pools, 11900, 60); }},
        {"  00000 [FFFFFFFF] CreateUnit King KingModel",
         [&] { return M::CreateUnit::Create(pools, 0, -1, -1, 0, -1, 0, "King", "KingModel", {7, 19}); }},
        {"  00042 [0000001A] CreateUnit  ", [&] { return M::CreateUnit::Create(pools, 42, 3, 26, 0, 1, 0, "", "", {}); }},
        {"  00100 [00640102] CreateSpell Fireball",
         [&] { return M::CreateSpell::Create(pools, 100, 50, 1, 0x00640102, 0, 0, "Fireball", {}, {}, 0, 30, -1, 3); }},
        {"  00100 [00000010] CreateCard",
         [&] { return M::CreateItem::Create(pools, 100, 16, 0, 0, 9, 8, {}, {}, "Arrow", "Archer", 0, 20); }},
        {"  00005 [00000001] DestroyUnit", [&] { return M::DestroyUnit::Create(pools, 5, 1); }},
        {"  00005 [00000001] DestroySpell", [&] { return M::DestroySpell::Create(pools, 5, 1); }},
        {"  00005 [00000001] DestroyItem", [&] { return M::DestroyItem::Create(pools, 5, 1); }},
        {"  00001 [00000002] AttackStart", [&] { return M::AttackStart::Create(pools, 1, 2, 3, 1.0f, {}); }},
        {"  00001 [00000002] AttackStay", [&] { return M::AttackStay::Create(pools, 1, 2, 3); }},
        {"  00001 [00000002] Attacked", [&] { return M::Attacked::Create(pools, 1, 2, 3); }},
        {"  00001 [00000002] AttackFinished", [&] { return M::AttackFinished::Create(pools, 1, 2, true); }},
        {"  00001 [00000002] Damaged", [&] { return M::Damaged::Create(pools, 1, 2, 3); }},
        {"  00001 [00000002] Died", [&] { return M::Died::Create(pools, 1, 2, false); }},
        {"  00001 [00000002] EffectedFlagsChanged Stun => Stun|MoveSpeedDown",
         [&] {
             // The flags after the change are passed before the earlier ones, while the text
             // prints the earlier ones first: Stun => Stun|MoveSpeedDown.
             return M::StatusFlagsChanged::Create(pools, 1, 2, 5, StatusFlags::Stun | StatusFlags::MoveSpeedDown,
                                                  StatusFlags::Stun, 1, 100);
         }},
        {"  00001 [00000002] GeneratingCard", [&] { return M::GeneratingCard::Create(pools, 1, 2); }},
        {"  00001 [00000002] GeneratingCardLeaved", [&] { return M::GeneratingCardLeft::Create(pools, 1, 2); }},
        {"  00001 [00000002] GettingOffVehicle", [&] { return M::GettingOffVehicle::Create(pools, 1, 2); }},
        {"  00001 [00000002] Jumping", [&] { return M::JumpStart::Create(pools, 1, 2, {}, {}, 51, 151); }},
        {"  00001 [00000002] Jumping", [&] { return M::Jumping::Create(pools, 1, 2, {}, {}, 100, 9.8f); }},
        {"  00001 [00000002] JumpingEntry", [&] { return M::JumpingEntry::Create(pools, 1, 2, {}, {}, 51, 151); }},
        {"  00001 [00000002] Jumping", [&] { return M::JumpEnd::Create(pools, 1, 2, {}, {}, 51, 101); }},
        {"  00001 [00000002] Moving Duration=80 (10,5)=>(13,5) KB=True PS=False OV=False",
         [&] { return M::Moving::Create(pools, 1, 2, 80, {10, 5}, {13, 5}, true, false, false); }},
        {"  00001 [00000002] InvokeSpell", [&] { return M::InvokeSpell::Create(pools, 1, 2); }},
        {"  00009 FieldUnitPaint", [&] { return M::FieldUnitPaint::Create(pools, 9, 1, {3, 4}, 1, 0); }},
        {"  00009 FieldAreaPaint", [&] { return M::FieldAreaPaint::Create(pools, 9, 1, cells); }},
        {"  00009 FieldResetPaint", [&] { return M::FieldResetPaint::Create(pools, 9, {3, 4}); }},
        {"  00009 FieldCoating", [&] { return M::FieldCoating::Create(pools, 9, {3, 4}, 500); }},
        {"  123456 [7FFFFFFF] Stay", [&] { return M::Stay::Create(pools, 123456, 0x7FFFFFFF); }},
        // Both sides of the five-digit turn and every hexadecimal digit.
        {"  99999 [89ABCDEF] Stay",
         [&] { return M::Stay::Create(pools, 99999, static_cast<std::int32_t>(0x89ABCDEFu)); }},
        {"  100000 [01234567] Stay", [&] { return M::Stay::Create(pools, 100000, 0x01234567); }},
        {"  -00042 [80000000] Stay", [&] { return M::Stay::Create(pools, -42, static_cast<std::int32_t>(0x80000000u)); }},
    };
    for (const Case& c : cases) {
        // The handle is a temporary that lives through the comparison and then drops, so each case
        // gives its message back before the next one is made.
        EXPECT_EQ(c.make()->ToString(), c.expected);
    }
}

// Lines are built in a bounded buffer: they must land after what the text holds, and pieces
// longer than the buffer (names are not bounded) must arrive whole and in order.
TEST_F(BackEndMessagesTest, AppendedLinesFollowTheTextAndKeepLongNamesWhole) {
    const std::string card(150, 'c');
    const std::string unit(400, 'u');
    std::string text = "earlier\n";
    // AppendText adds no line break of its own, which is why the expected text runs straight from
    // the unit name into the two leading spaces of the next message.
    M::CreateUnit::Create(pools, 3, 0, 26, 0, 1, 0, card, unit, {})->AppendText(text);
    M::Moving::Create(pools, 4, 26, 1, {-1, 37}, {90, 0}, false, true, true)->AppendText(text);
    EXPECT_EQ(text, "earlier\n  00003 [0000001A] CreateUnit " + card + " " + unit +
                        "  00004 [0000001A] Moving Duration=1 (-1,37)=>(90,0) KB=False PS=True OV=True");
}

// Small numbers take a shortcut around the general decimal writer: every width either side of
// its bounds must read as std::to_string writes it.
TEST_F(BackEndMessagesTest, NumbersReadAsDecimalAtEveryWidth) {
    // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
    // and a wider literal would give the braced list mixed types that cannot be deduced.
    for (const std::int32_t v : {0, 1, 9, 10, 11, 99, 100, 101, 999, 1000, -1, -9, -10, -99, -100, 2147483647,
                                 -2147483647 - 1}) {
        const std::string n = std::to_string(v);
        // The value goes into the duration, the source X and the target Y, so it is tried before a
        // space, a comma and a closing bracket: -10 gives Duration=-10 (-10,5)=>(7,-10).
        EXPECT_EQ(M::Moving::Create(pools, 1, 2, v, {v, 5}, {7, v}, false, false, false)->ToString(),
                  "  00001 [00000002] Moving Duration=" + n + " (" + n + ",5)=>(7," + n + ") KB=False PS=False OV=False")
            << v;
    }
}

// Pools come in three sizes: one object for BattleFinish and BattleRemainingSec, five for
// InvokeSpell and the four Field kinds, ten for the other 22. Comparing the number of pools with
// KindCount catches a kind that was counted but given no pool.
TEST_F(BackEndMessagesTest, EveryKindPoolStartsWithItsCount) {
    // The typed null pointer only carries the message type into the lambda and is never followed.
    auto count = [&](auto* kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        Modules::Common::ObjectPool<Kind>* pool = pools.FindPool<Kind>();
        // -1 tells a pool that was never made from an empty one, which would count 0.
        return pool == nullptr ? -1 : pool->GetCount();
    };
    EXPECT_EQ(pools.PoolCount(), M::KindCount);
    EXPECT_EQ(count(static_cast<M::BattleFinish*>(nullptr)), 1);
    EXPECT_EQ(count(static_cast<M::BattleRemainingSec*>(nullptr)), 1);
    EXPECT_EQ(count(static_cast<M::InvokeSpell*>(nullptr)), 5);
    EXPECT_EQ(count(static_cast<M::FieldUnitPaint*>(nullptr)), 5);
    EXPECT_EQ(count(static_cast<M::FieldAreaPaint*>(nullptr)), 5);
    EXPECT_EQ(count(static_cast<M::FieldResetPaint*>(nullptr)), 5);
    EXPECT_EQ(count(static_cast<M::FieldCoating*>(nullptr)), 5);
    std::vector<int> tens = {
        count(static_cast<M::CreateUnit*>(nullptr)),        count(static_cast<M::CreateSpell*>(nullptr)),
        count(static_cast<M::CreateItem*>(nullptr)),        count(static_cast<M::DestroyUnit*>(nullptr)),
        count(static_cast<M::DestroySpell*>(nullptr)),      count(static_cast<M::DestroyItem*>(nullptr)),
        count(static_cast<M::AttackStart*>(nullptr)),       count(static_cast<M::AttackStay*>(nullptr)),
        count(static_cast<M::Attacked*>(nullptr)),          count(static_cast<M::AttackFinished*>(nullptr)),
        count(static_cast<M::Damaged*>(nullptr)),           count(static_cast<M::Died*>(nullptr)),
        count(static_cast<M::StatusFlagsChanged*>(nullptr)), count(static_cast<M::GeneratingCard*>(nullptr)),
        count(static_cast<M::GeneratingCardLeft*>(nullptr)), count(static_cast<M::GettingOffVehicle*>(nullptr)),
        count(static_cast<M::JumpStart*>(nullptr)),         count(static_cast<M::Jumping*>(nullptr)),
        count(static_cast<M::JumpingEntry*>(nullptr)),      count(static_cast<M::JumpEnd*>(nullptr)),
        count(static_cast<M::Moving*>(nullptr)),            count(static_cast<M::Stay*>(nullptr)),
    };
    // Round brackets matter: they mean 22 elements of value 10, where braces would mean the two
    // elements 22 and 10.
    EXPECT_EQ(tens, std::vector<int>(22, 10));
}

// Five messages of mixed kinds take ids 0 to 4 in order of creation, so the next one gets 5 even
// though the five were dropped before it.
TEST_F(BackEndMessagesTest, SequenceIdsRiseByOneAcrossKindsAndRestartOnReset) {
    std::vector<BackEndMessagePtr> held;
    held.push_back(M::CreateUnit::Create(pools, 0, -1, 0x40000, 0, -1, 0, "King", "King", {7, 19}));
    held.push_back(M::Stay::Create(pools, 1, 2));
    held.push_back(M::FieldCoating::Create(pools, 1, {1, 1}, 9));
    // A message the front end makes for its own views numbers from the same counter.
    held.push_back(M::Died::Create(pools, 0, 0, false));
    held.push_back(M::BattleFinish::Create(pools, 3, 0));
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i]->SeqId(), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(held[1]->Turn(), 1);
    // Dropping messages does not give numbers back.
    held.clear();
    EXPECT_EQ(M::Stay::Create(pools, 1, 2)->SeqId(), 5);
    // Only the explicit reset restarts the numbering; the Stay above used up 5 although it was
    // dropped at once.
    pools.ResetSeqId(0);
    EXPECT_EQ(M::Stay::Create(pools, 1, 2)->SeqId(), 0);
}

TEST_F(BackEndMessagesTest, DroppedMessageReturnsClearedToItsKindsPool) {
    auto& pool = pools.Pool<M::CreateUnit>();
    M::CreateUnit* raw = nullptr;
    {
        // Held through the general message handle, so the drop at the closing brace has to find
        // the CreateUnit pool without the caller naming the kind. The pool goes from 10 to 9 here
        // and back to 10 after the block.
        BackEndMessagePtr generic = M::CreateUnit::Create(pools, 12, 4, 99, 2, 1, 0, "Card", "Unit", {5, 6});
        raw = static_cast<M::CreateUnit*>(generic.get());
        EXPECT_EQ(pool.GetCount(), 9);
    }
    EXPECT_EQ(pool.GetCount(), 10);
    // Cleared does not mean all zero: ids go back to -1, while the turn and position go back to
    // zero and the names to empty text.
    EXPECT_EQ(raw->SeqId(), -1);
    EXPECT_EQ(raw->Turn(), 0);
    EXPECT_EQ(raw->SummonId(), -1);
    EXPECT_EQ(raw->RequestId(), -1);
    EXPECT_EQ(raw->GroupId(), -1);
    EXPECT_EQ(raw->PlayerId(), -1);
    EXPECT_EQ(raw->TeamId(), -1);
    EXPECT_EQ(raw->DevCardName(), "");
    EXPECT_EQ(raw->DevUnitName(), "");
    EXPECT_EQ(raw->Position(), FieldPosition(0, 0));
    // Last in, first out: the next message of the kind is the one just given back.
    auto again = M::CreateUnit::Create(pools, 13, 5, 100, 0, 0, 1, "A", "B", {1, 1});
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->RequestId(), 5);
    EXPECT_EQ(again->DevUnitName(), "B");
}

// The blank value of a field depends on the kind: SummonId clears to 0 in Damaged but to -1 in
// DestroyUnit. Messages are made with other values first, so a field that clearing left alone
// would show.
TEST_F(BackEndMessagesTest, ClearingFollowsEachKind) {
    M::Damaged* damaged = DropAtOnce(M::Damaged::Create(pools, 1, 2, 3));
    EXPECT_EQ(damaged->AttackedSummonId(), 0);
    EXPECT_EQ(damaged->SummonId(), 0);
    M::DestroyUnit* destroy = DropAtOnce(M::DestroyUnit::Create(pools, 1, 2));
    EXPECT_EQ(destroy->SummonId(), -1);
    M::AttackStart* start = DropAtOnce(M::AttackStart::Create(pools, 1, 2, 3, 1.5f, {4, 4}));
    EXPECT_EQ(start->Target(), -1);
    EXPECT_EQ(start->Speed(), 0.0f);
    M::BattleFinish* finish = DropAtOnce(M::BattleFinish::Create(pools, 1, 1));
    EXPECT_EQ(finish->WinnerId(), -1);
    M::StatusFlagsChanged* flags =
        DropAtOnce(M::StatusFlagsChanged::Create(pools, 1, 2, 3, StatusFlags::Stun, StatusFlags::None, 0, 0));
    EXPECT_EQ(flags->StatusFlags(), StatusFlags::None);
    M::JumpEnd* jump = DropAtOnce(M::JumpEnd::Create(pools, 1, 2, {3, 3}, {9, 9}, 51, 101));
    EXPECT_EQ(jump->Source(), FieldPosition(0, 0));
    EXPECT_EQ(jump->FinishTurn(), 0);
}

// Create for Attacked takes no speed, so Speed has to read 0. The message drops at the end of each
// pass, which lets later passes check an object that has already been through the pool.
TEST_F(BackEndMessagesTest, AttackedSpeedIsNeverSet) {
    for (int i = 0; i < 3; ++i) {
        auto attacked = M::Attacked::Create(pools, i, 2, 3);
        EXPECT_EQ(attacked->Speed(), 0.0f);
        EXPECT_EQ(attacked->Target(), 3);
    }
}

TEST_F(BackEndMessagesTest, AreaPaintKeepsItsCellsPastTheNextFillAndIsClearedInItsPool) {
    std::vector<PaintPosition> gridResult{{1, 1}, {1, 2}};
    auto message = M::FieldAreaPaint::Create(pools, 4, 0, gridResult);
    // Replacing the content and asking the vector to shrink disturbs the storage the message was
    // made from, so a message that merely pointed at the list would no longer read its two cells.
    gridResult.assign({{7, 7}});  // the next area fill
    gridResult.shrink_to_fit();
    EXPECT_EQ(message->PaintPositions(), (std::vector<PaintPosition>{{1, 1}, {1, 2}}));
    {
        // The grid's list gone (a reset): the kept message still reads its own cells.
        auto gone = std::make_unique<std::vector<PaintPosition>>(std::vector<PaintPosition>{{3, 4}});
        auto kept = M::FieldAreaPaint::Create(pools, 5, 1, *gone);
        gone.reset();
        EXPECT_EQ(kept->PaintPositions(), (std::vector<PaintPosition>{{3, 4}}));
    }
    const M::FieldAreaPaint* raw = message.get();
    message.reset();
    // The list is emptied on return, so old cells cannot mix with those of the next message that
    // uses the object.
    EXPECT_TRUE(raw->PaintPositions().empty());
    // Taken again, with a full grid's worth of cells.
    std::vector<PaintPosition> all;
    // Columns 1 to 30 by rows 1 to 12 give 360 cells, far more than the two this object held
    // before.
    for (std::int32_t x = 1; x <= 30; ++x) {
        for (std::int32_t y = 1; y <= 12; ++y) {
            all.emplace_back(x, y);
        }
    }
    auto again = M::FieldAreaPaint::Create(pools, 6, 1, all);
    // The message of the inner block went back earlier, so this object was returned last and comes
    // out first.
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->PaintPositions(), all);
}

// The BattleFinish pool starts with one object, so 24 of these 25 are made on demand. The count
// covers only objects waiting in the pool: 0 while all are held, 25 once they are back, since the
// extra ones are kept.
TEST_F(BackEndMessagesTest, PoolsGrowOnDemand) {
    std::vector<BackEndMessagePtr> held;
    for (int i = 0; i < 25; ++i) {
        held.push_back(M::BattleFinish::Create(pools, i, 0));
    }
    EXPECT_EQ(pools.Pool<M::BattleFinish>().GetCount(), 0);
    held.clear();
    EXPECT_EQ(pools.Pool<M::BattleFinish>().GetCount(), 25);
}

// A message returns to the pool that is current for its kind when it is dropped, not to the one it
// was taken from. It stays alive through the replacement and joins the ten new objects to make 11.
TEST_F(BackEndMessagesTest, MessageHeldAcrossNewPoolsJoinsTheNewPool) {
    BackEndMessagePtr old = M::Stay::Create(pools, 1, 2);
    M::CreatePools(pools);
    EXPECT_EQ(pools.Pool<M::Stay>().GetCount(), 10);
    M::Stay* raw = static_cast<M::Stay*>(old.get());
    old.reset();
    EXPECT_EQ(pools.Pool<M::Stay>().GetCount(), 11);
    // The adopted object was returned last, so it is handed out before the ten the new pool made
    // itself.
    EXPECT_EQ(M::Stay::Create(pools, 3, 4).get(), raw);
}

// Having pools is a precondition of Create: it does not make a missing pool on the spot but throws
// std::logic_error.
TEST_F(BackEndMessagesTest, CreateWithoutPoolsFails) {
    BattleObjectPools empty;
    EXPECT_THROW(M::Stay::Create(empty, 1, 2), std::logic_error);
}

}  // namespace
