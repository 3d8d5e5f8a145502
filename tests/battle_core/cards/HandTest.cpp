// The hand cycles the eight deck cards through four slots and the next card, refilling one
// emptied slot every 201 hand updates in emptying order.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle_core/CardTestData.h"
#include "battle_core/cards/Deck.h"
#include "battle_core/cards/Hand.h"

namespace {

using namespace CardTest;
using Modules::BattleCore::CardDef;
using Modules::BattleCore::Deck;
using Modules::BattleCore::Hand;

// Must stay in ascending order without repeats, because ExpectWholeDeck compares a sorted list
// directly with this array.
constexpr int DeckIds[] = {1, 2, 3, 5, 6, 7, 9, 10};

class HandTest : public ::testing::Test {
protected:
    HandTest() : _master(SampleMaster()) {
        for (const int id : DeckIds) {
            // The deck keeps pointers to definitions held by the manager's cache. _master is
            // declared before _deck and so is destroyed after it.
            _deck.Back(&_master->Manager->GetCardDef(id, 1));
        }
    }

    // Turns cards into ids for readable comparisons; a null card becomes 0, which is not an id in
    // DeckIds.
    static std::vector<int> Ids(const std::vector<const CardDef*>& cards) {
        std::vector<int> ids;
        for (const auto* card : cards) {
            ids.push_back(card == nullptr ? 0 : card->CardId);
        }
        return ids;
    }
    static std::vector<int> Slots(const Hand& hand) { return Ids({hand.Cards.begin(), hand.Cards.end()}); }

    // Every deck card is in exactly one place: a slot, the next card or the queue.
    static void ExpectWholeDeck(const Hand& hand) {
        // Collects the ids from all three places and sorts them, so a lost card and a doubled card
        // both show up as a difference.
        std::vector<int> all = Slots(hand);
        all.push_back(hand.NextCard == nullptr ? 0 : hand.NextCard->CardId);
        for (const int id : Ids(hand.Deck.CardDefList)) {
            all.push_back(id);
        }
        // Zeros stand for empty slots or an absent next card and would otherwise break the
        // comparison.
        all.erase(std::remove(all.begin(), all.end(), 0), all.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, std::vector<int>(std::begin(DeckIds), std::end(DeckIds)));
    }

    std::unique_ptr<Master> _master;
    Deck _deck;
};

TEST_F(HandTest, SetupDealsFourSlotsThenTheNextCardAndCopiesTheDeck) {
    Hand hand(_deck);
    hand.Setup();
    EXPECT_EQ(Slots(hand), (std::vector<int>{1, 2, 3, 5}));
    ASSERT_NE(hand.NextCard, nullptr);
    EXPECT_EQ(hand.NextCard->CardId, 6);
    EXPECT_EQ(Ids(hand.Deck.CardDefList), (std::vector<int>{7, 9, 10}));
    EXPECT_EQ(_deck.CardDefList.size(), 8u);  // the player's deck is never drawn from
    EXPECT_EQ(hand.EmptySlotIndex(), -1);
    // The interval is 200, but the refill needs one update more: the counter first has to reach
    // 200, and the following update draws.
    EXPECT_EQ(hand.DrawInterval(), 200);
}

TEST_F(HandTest, ASmallDeckLeavesSlotsAndNextCardEmpty) {
    Deck small;
    small.Back(_deck.CardDefList[0]);
    small.Back(_deck.CardDefList[1]);
    Hand hand(small);
    hand.Setup();
    // Two cards fill slots 0 and 1; drawing from the exhausted queue yields null, so the rest
    // stays empty without failing.
    EXPECT_EQ(Slots(hand), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(hand.NextCard, nullptr);
    EXPECT_EQ(Deck().Draw(), nullptr);
}

TEST_F(HandTest, APlayedCardGoesBackAtOnceAndItsSlotRefillsOnThe201stUpdate) {
    Hand hand(_deck);
    hand.Setup();
    // Put hands back the card, clears the slot and appends the card to the queue, so card 2 can be
    // drawn again after 7, 9 and 10.
    const CardDef* played = hand.Put(1);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->CardId, 2);
    EXPECT_EQ(hand.Cards[1], nullptr);
    EXPECT_EQ(Ids(hand.Deck.CardDefList), (std::vector<int>{7, 9, 10, 2}));
    ExpectWholeDeck(hand);

    for (int update = 1; update <= 200; ++update) {
        ASSERT_FALSE(hand.UpdateTurn()) << "update " << update;
    }
    EXPECT_EQ(hand.EmptySlotIndex(), 1);
    EXPECT_EQ(hand.DrawCount(), 200);
    EXPECT_TRUE(hand.UpdateTurn());
    // The slot takes the old next card, 6, and the front of the queue, 7, moves up to be the next
    // card.
    EXPECT_EQ(Slots(hand), (std::vector<int>{1, 6, 3, 5}));
    EXPECT_EQ(hand.NextCard->CardId, 7);
    EXPECT_EQ(hand.EmptySlotIndex(), -1);
    EXPECT_EQ(hand.DrawCount(), 0);
    ExpectWholeDeck(hand);
    // Nothing pending: the timer stands still.
    EXPECT_FALSE(hand.UpdateTurn());
    EXPECT_EQ(hand.DrawCount(), 0);
}

TEST_F(HandTest, TwoSlotsEmptiedInOneTurnRefillInEmptyingOrder201UpdatesApart) {
    Hand hand(_deck);
    hand.Setup();
    // Slot 3 is emptied before slot 0 on purpose, so that refilling by emptying order differs from
    // refilling by slot number.
    ASSERT_NE(hand.Put(3), nullptr);
    ASSERT_NE(hand.Put(0), nullptr);
    std::vector<int> drawnAt;
    std::vector<int> slotOrder;
    for (int update = 1; update <= 402; ++update) {
        // The pending slot has to be read before the update, since a draw removes it from the
        // front of the waiting slots.
        const int pending = hand.EmptySlotIndex();
        if (hand.UpdateTurn()) {
            drawnAt.push_back(update);
            slotOrder.push_back(pending);
        }
    }
    // The timer starts over after the first draw, so the second comes at 201 + 201 = 402 and not
    // straight afterwards.
    EXPECT_EQ(drawnAt, (std::vector<int>{201, 402}));
    EXPECT_EQ(slotOrder, (std::vector<int>{3, 0}));
    // Slot 3 was first and got the next card, 6; slot 0 then got 7.
    EXPECT_EQ(Slots(hand), (std::vector<int>{7, 2, 3, 6}));
    ExpectWholeDeck(hand);
}

TEST_F(HandTest, PutRefusesBadIndicesAndEmptySlots) {
    Hand hand(_deck);
    hand.Setup();
    EXPECT_EQ(hand.Put(-1), nullptr);
    EXPECT_EQ(hand.Put(4), nullptr);
    ASSERT_NE(hand.Put(2), nullptr);
    EXPECT_EQ(hand.Put(2), nullptr);  // already empty: not queued twice
    // One refill interval is enough to clear everything pending. Had the second Put queued slot 2
    // again, it would still be waiting here.
    for (int update = 0; update < 201; ++update) {
        hand.UpdateTurn();
    }
    EXPECT_FALSE(hand.UpdateTurn());
    EXPECT_EQ(hand.EmptySlotIndex(), -1);
    // Draw throws on a slot number outside 0 to 3, while Put answers the same mistake with null.
    EXPECT_THROW(hand.Draw(4), std::out_of_range);
}

// Cards are played every 50 updates but refilled one per 201, so slots run empty and several wait
// at once. That is the state in which a card could get lost or doubled.
TEST_F(HandTest, LongPlayKeepsTheWholeDeckCycling) {
    Hand hand(_deck);
    hand.Setup();
    // Play the lowest non-empty slot every 50 updates.
    for (int update = 0; update < 5000; ++update) {
        if (update % 50 == 0) {
            for (int slot = 0; slot < Hand::SlotCount; ++slot) {
                // Put returns null for an empty slot, which lets the loop move on to the next one;
                // with all four empty, nothing is played.
                if (hand.Put(slot) != nullptr) {
                    break;
                }
            }
        }
        hand.UpdateTurn();
    }
    ExpectWholeDeck(hand);
}

TEST_F(HandTest, GetIndexFromCardIdFindsTheLowestSlot) {
    Deck twice;
    // Card 5 is dealt to slots 0 and 2 and card 9 becomes the next card, giving a repeated id and
    // one outside the slots.
    for (const int id : {5, 2, 5, 3, 9}) {
        twice.Back(&_master->Manager->GetCardDef(id, 1));
    }
    Hand hand(twice);
    hand.Setup();
    EXPECT_EQ(hand.GetIndexFromCardId(5), 0);
    EXPECT_EQ(hand.GetIndexFromCardId(3), 3);
    EXPECT_EQ(hand.GetIndexFromCardId(9), -1);  // the next card is not in a slot
    ASSERT_NE(hand.Put(0), nullptr);
    // With slot 0 emptied, the search passes over the null and finds the other copy.
    EXPECT_EQ(hand.GetIndexFromCardId(5), 2);
}

}  // namespace
