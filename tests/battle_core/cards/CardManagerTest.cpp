// The card cache: one shared definition per (card id, level), failures not cached.

#include <gtest/gtest.h>

#include "battle_core/CardTestData.h"
#include "battle_core/cards/CardManager.h"

namespace {

using namespace CardTest;
using Modules::BattleCore::CardDataError;

// Identity is checked by address, not by content, because decks and hands keep pointers to these
// definitions.
TEST(CardManager, SamePairGivesTheSameDefinitionAndAnotherLevelANewOne) {
    const auto master = SampleMaster();
    auto& manager = *master->Manager;
    const auto& first = manager.GetCardDef(2, 1);
    EXPECT_EQ(&manager.GetCardDef(2, 1), &first);
    const auto& next = manager.GetCardDef(2, 2);
    EXPECT_NE(&next, &first);
    EXPECT_EQ(next.Level, 2);
    // Cards without a row are cached like any other; earlier definitions stay where they were.
    for (int id = 5000; id < 5200; ++id) {
        (void)manager.GetCardDef(id, 1);
    }
    EXPECT_EQ(&manager.GetCardDef(2, 1), &first);
    EXPECT_EQ(&manager.GetCardDef(5000, 1), &manager.GetCardDef(5000, 1));
    // Card 2 at two levels plus ids 5000 to 5199 make 2 + 200 = 202 entries; the repeated lookups
    // add none.
    EXPECT_EQ(manager.CachedCount(), 202u);
}

TEST(CardManager, ARowThatCannotBeDefinedFailsEveryTimeAndIsNotCached) {
    const auto master = MasterOf({[](fb::CardDataBuilder& b) {
        b.add_card_id(1);
        // The cast stores a number that the definition step refuses, so the row exists but cannot
        // be turned into a definition.
        b.add_size(static_cast<fb::Size>(9));
    }});
    auto& manager = *master->Manager;
    EXPECT_THROW((void)manager.GetCardDef(1, 1), CardDataError);
    // The second call has to fail like the first one, not return a half-built entry.
    EXPECT_THROW((void)manager.GetCardDef(1, 1), CardDataError);
    EXPECT_EQ(manager.CachedCount(), 0u);
}

TEST(CardManager, MasterRecordLookup) {
    const auto master = SampleMaster();
    const auto* knight = master->Manager->GetMasterDataByCardId(2);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->HitPoint, 660);
    // An unknown id gives null here, whereas GetCardDef still builds and caches a definition for
    // one.
    EXPECT_EQ(master->Manager->GetMasterDataByCardId(4242), nullptr);
}

}  // namespace
