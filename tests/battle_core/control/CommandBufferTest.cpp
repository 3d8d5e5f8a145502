/*
 * Checks how player actions are packed into flat integer arrays and read back. The slots hold the
 * kind, turn, player index and request id, then the values of that kind. Creation takes the turn
 * from the manager's back end, or 0 before there is one, and draws the player's next request id,
 * so the order of the create calls decides the ids expected here.
 */
#include "battle_core/control/CommandBuffer.h"

#include <gtest/gtest.h>

#include "battle_core/ManagerTestSupport.h"

using namespace ManagerTest;
using Modules::BattleCore::Command::CommandArray;
using Modules::BattleCore::Command::CommandBuffer;

namespace {

constexpr std::int32_t Knight = 2;    // has a placement time
constexpr std::int32_t Fireball = 1;  // has none

}  // namespace

TEST(CommandBuffer, CardUseIsStampedAheadByPlacementTime) {
    Harness h;
    h.Controller.Start();
    h.Frame();  // turn 0
    h.Frame(999 * TurnTicks);
    ASSERT_EQ(h.Manager->GetBackEnd()->CurrentTurn(), 999);
    h.Frame();
    ASSERT_EQ(h.Manager->GetBackEnd()->CurrentTurn(), 1000);
    // Knight is stamped 150 turns ahead, 1000 + 150 = 1150, and Fireball 100 ahead. The stamped
    // turn is repeated in the last slot, and player 1's request ids count 0, then 1.
    EXPECT_EQ(CommandBuffer::CreateUseCard(*h.Manager, 1, Knight, 30, 12),
              (CommandArray{2, 1150, 1, 0, Knight, 30, 12, 1150}));
    EXPECT_EQ(CommandBuffer::CreateUseCard(*h.Manager, 1, Fireball, 5, 6),
              (CommandArray{2, 1100, 1, 1, Fireball, 5, 6, 1100}));
    EXPECT_THROW(CommandBuffer::CreateUseCard(*h.Manager, 1, 9999, 5, 6), std::out_of_range);
}

TEST(CommandBuffer, BeforeAnyBackEndCommandsAreStampedFromTurnZero) {
    ManagerTest::Lists lists;
    CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
    Modules::Common::ManualClock clock;
    OfflineBattleController controller(clock);
    BattleEnvironment env;
    env.Cards = &cards;
    env.CardDefs = &lists.Cards;
    BattleManager manager(controller, BattleCoreConstants::BattleType::Computer, env, "", "", 1);
    ASSERT_EQ(manager.GetBackEnd(), nullptr);
    EXPECT_EQ(CommandBuffer::GetTurn(CommandBuffer::CreateUseCard(manager, 0, Knight, 1, 1)), 150);
    EXPECT_EQ(CommandBuffer::GetTurn(CommandBuffer::CreateUseCard(manager, 0, Fireball, 1, 1)), 100);
    EXPECT_EQ(CommandBuffer::CreateSelectCard(manager, 1, 3), (CommandArray{3, 0, 1, 0, 3}));
    // Player 0 already drew ids 0 and 1 for the two cards, so the emotion gets 2. Player 1 counts
    // separately, which is why the selection above has 0.
    EXPECT_EQ(CommandBuffer::CreateShowEmotion(manager, 0, 7), (CommandArray{4, 0, 0, 2, 7}));
    // A sync check draws no request id.
    EXPECT_EQ(CommandBuffer::CreateSyncCheck(manager, 0, -5), (CommandArray{1, 0, 0, 0, -5}));
    EXPECT_EQ(manager.CreateRequestID(0), 3);
    EXPECT_EQ(manager.CreateRequestID(1), 1);
    EXPECT_THROW(manager.CreateRequestID(4), std::out_of_range);
    EXPECT_THROW(manager.CreateRequestID(-1), std::out_of_range);
}

TEST(CommandBuffer, ReadersAndValueContains) {
    // The turn (250) and the original turn (240) differ, so a reader that picks the wrong slot
    // shows up.
    const CommandArray use{2, 250, 1, 4, 13, 20, 30, 240};
    EXPECT_EQ(CommandBuffer::GetID(use), Modules::BattleCore::Command::CommandID::UseCard);
    EXPECT_EQ(CommandBuffer::GetTurn(use), 250);
    EXPECT_EQ(CommandBuffer::GetPIndex(use), 1);
    EXPECT_EQ(CommandBuffer::GetReqID(use), 4);
    EXPECT_EQ(CommandBuffer::GetUseCard_CardID(use), 13);
    EXPECT_EQ(CommandBuffer::GetUseCard_X(use), 20);
    EXPECT_EQ(CommandBuffer::GetUseCard_Y(use), 30);
    EXPECT_EQ(CommandBuffer::GetUseCard_OrigTurn(use), 240);

    const std::vector<CommandArray> list{{3, 10, 0, 1, 2}, use};
    const CommandArray copy = use;
    EXPECT_TRUE(CommandBuffer::Contains(list, copy));
    // A match needs the same length and the same values: a prefix, an extra trailing zero and a
    // changed last value all miss.
    EXPECT_FALSE(CommandBuffer::Contains(list, CommandArray{3, 10, 0, 1}));
    EXPECT_FALSE(CommandBuffer::Contains(list, CommandArray{3, 10, 0, 1, 2, 0}));
    EXPECT_FALSE(CommandBuffer::Contains(list, CommandArray{3, 10, 0, 1, 3}));
}

// A peer may send more values than any kind has; they survive queueing, copies and the log.
TEST(CommandBuffer, ArraysLongerThanTheLongestKindKeepEveryValue) {
    const std::vector<std::int32_t> values{2, 250, 0, 0, 2, 10, 10, 250, 99, -7};
    const CommandArray longer(values);
    ASSERT_EQ(longer.size(), values.size());
    EXPECT_EQ(longer.ToVector(), values);
    CommandArray copy = longer;
    CommandArray moved = std::move(copy);
    EXPECT_EQ(moved, longer);
    // Writing to the moved copy must leave the source alone, so the two may not share storage.
    moved[9] = 5;
    EXPECT_EQ(longer[9], -7);
    EXPECT_NE(moved, longer);
    // The first eight values agree; only the length tells the two apart.
    EXPECT_NE(longer, (CommandArray{2, 250, 0, 0, 2, 10, 10, 250}));
    EXPECT_TRUE(CommandArray{}.empty());
}
