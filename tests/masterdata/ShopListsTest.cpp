// The shop lists: rarity and league slots, store codes, rows that cannot be placed or keyed, and
// the card shop's remaining capacity.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "MasterFileBuilder.h"
#include "masterdata/CardDefList.h"
#include "masterdata/ShopCardsList.h"
#include "masterdata/ShopChestsList.h"
#include "masterdata/ShopGemsList.h"
#include "masterdata/ShopGoldsList.h"
#include "masterdata/ShopPacksList.h"
#include "masterdata/schema/cards_generated.h"
#include "masterdata/schema/shop_cards_generated.h"
#include "masterdata/schema/shop_chests_generated.h"
#include "masterdata/schema/shop_gems_generated.h"
#include "masterdata/schema/shop_golds_generated.h"
#include "masterdata/schema/shop_packs_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace js = Zorvane::JsonSchema;
namespace md = Modules::MasterDataDefs;
using MasterDataTest::BuildFile;
using MasterDataTest::Rows;

namespace {

// Builds one row for each pair, in the given order and without checks, so tests can pass
// duplicates, gaps and negative rarities.
std::vector<std::uint8_t> ShopCards(const std::vector<std::pair<int, int>>& rarityAndQuantity) {
    std::vector<std::function<void(fb::ShopCardsDataBuilder&)>> fills;
    for (const auto& entry : rarityAndQuantity) {
        const auto rarity = std::get<0>(entry);
        const auto quantity = std::get<1>(entry);
        // Captures by value, because the step runs inside BuildFile, after the loop variables are
        // gone.
        fills.push_back([=](auto& b) {
            b.add_rarity_id(static_cast<fb::RarityId>(rarity));
            b.add_quantity(quantity);
            // Rarity 2 gives 20. The remainder is taken first so that the product cannot overflow:
            // INT_MAX leaves 47 and gives 470.
            b.add_initial_gold(rarity % 100 * 10);
        });
    }
    return BuildFile<fb::ShopCardsData, fb::ShopCardsListBuilder>(
        "7dLf", Rows<fb::ShopCardsData, fb::ShopCardsDataBuilder>(fills));
}

// Sets just the id and the rarity, which is what the shop lookup by card needs; the other fields
// stay absent and read as their defaults.
std::vector<std::uint8_t> CardsOfRarity(const std::vector<std::pair<int, int>>& idAndRarity) {
    std::vector<std::function<void(fb::CardDataBuilder&)>> fills;
    for (const auto& entry : idAndRarity) {
        const auto id = std::get<0>(entry);
        const auto rarity = std::get<1>(entry);
        fills.push_back([=](auto& b) {
            b.add_card_id(id);
            b.add_rarity_id(static_cast<fb::RarityId>(rarity));
        });
    }
    return BuildFile<fb::CardData, fb::CardListBuilder>("Card", Rows<fb::CardData, fb::CardDataBuilder>(fills));
}

using Code = std::optional<const char*>;

// A code without a value leaves its field out of the row, which is how the tests make a product
// that lacks a store code.
std::vector<std::uint8_t> Gems(const std::vector<std::tuple<int, Code, Code>>& countIosAndroid) {
    // Rows does not fit here: it opens the table before its step runs, and FlatBuffers does not
    // allow a string to be created while a table is open. Capturing by reference is fine, since
    // BuildFile calls the function before it returns.
    return BuildFile<fb::ShopGemsData, fb::ShopGemsListBuilder>("ZE87", [&](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<fb::ShopGemsData>> rows;
        for (const auto& entry : countIosAndroid) {
            const auto count = std::get<0>(entry);
            const auto ios = std::get<1>(entry);
            const auto android = std::get<2>(entry);
            // Both strings are finished before the row's builder starts. A missing code gets an
            // empty offset that is never added.
            const auto i = ios ? fbb.CreateString(*ios) : flatbuffers::Offset<flatbuffers::String>();
            const auto a = android ? fbb.CreateString(*android) : flatbuffers::Offset<flatbuffers::String>();
            fb::ShopGemsDataBuilder b(fbb);
            b.add_gem_count(count);
            b.add_price(count * 2);
            if (ios) b.add_ios_item_code(i);
            if (android) b.add_android_item_code(a);
            rows.push_back(b.Finish());
        }
        return rows;
    });
}

// Works like Gems, with the strings made ahead of each row. The league is written unchecked, so -1
// and INT_MAX reach the loader.
std::vector<std::uint8_t> Packs(const std::vector<std::tuple<int, int, Code, Code>>& leagueChestIosAndroid) {
    return BuildFile<fb::ShopPacksData, fb::ShopPacksListBuilder>("DSC9", [&](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<fb::ShopPacksData>> rows;
        for (const auto& entry : leagueChestIosAndroid) {
            const auto league = std::get<0>(entry);
            const auto chest = std::get<1>(entry);
            const auto ios = std::get<2>(entry);
            const auto android = std::get<3>(entry);
            const auto i = ios ? fbb.CreateString(*ios) : flatbuffers::Offset<flatbuffers::String>();
            const auto a = android ? fbb.CreateString(*android) : flatbuffers::Offset<flatbuffers::String>();
            fb::ShopPacksDataBuilder b(fbb);
            b.add_league(league);
            b.add_chest_id(chest);
            if (ios) b.add_ios_item_code(i);
            if (android) b.add_android_item_code(a);
            rows.push_back(b.Finish());
        }
        return rows;
    });
}

// Keeps the order of the pairs, which the grouping test relies on when it checks the chests within
// a league.
std::vector<std::uint8_t> ShopChests(const std::vector<std::pair<int, int>>& leagueAndChest) {
    std::vector<std::function<void(fb::ShopChestsDataBuilder&)>> fills;
    for (const auto& entry : leagueAndChest) {
        const auto league = std::get<0>(entry);
        const auto chest = std::get<1>(entry);
        fills.push_back([=](auto& b) {
            b.add_league(league);
            b.add_chest_id(chest);
        });
    }
    return BuildFile<fb::ShopChestsData, fb::ShopChestsListBuilder>(
        "WEBW", Rows<fb::ShopChestsData, fb::ShopChestsDataBuilder>(fills));
}

// The pairs are gold count, then gem price. A repeated count is written as a second row, so the
// loader has to settle which one wins.
std::vector<std::uint8_t> Golds(const std::vector<std::pair<int, int>>& countAndPrice) {
    std::vector<std::function<void(fb::ShopGoldsDataBuilder&)>> fills;
    for (const auto& entry : countAndPrice) {
        const auto count = std::get<0>(entry);
        const auto price = std::get<1>(entry);
        fills.push_back([=](auto& b) {
            b.add_gold_count(count);
            b.add_gem_price(price);
        });
    }
    return BuildFile<fb::ShopGoldsData, fb::ShopGoldsListBuilder>(
        "wjAw", Rows<fb::ShopGoldsData, fb::ShopGoldsDataBuilder>(fills));
}

}  // namespace

TEST(ShopLists, CardRowOfTheCardsRarity) {
    const auto shop = md::ShopCardsList::FromBytes(ShopCards({{1, 50}, {2, 20}, {3, 4}, {4, 1}}));
    const auto cards = md::CardDefList::FromBytes(CardsOfRarity({{7, 2}, {8, 5}, {9, 0}}));
    // The highest rarity in the file is 4, and slot 0 is counted too, which makes 5.
    EXPECT_EQ(shop.RaritySlotCount(), 5);
    // The lookup takes two steps: card 7 has rarity 2 in the card list, and rarity 2 has the shop
    // row with quantity 20.
    ASSERT_NE(shop.GetByCardId(7, cards), nullptr);
    EXPECT_EQ(shop.GetByCardId(7, cards)->Quantity, 20);
    // Collaboration lies outside the array, Undefined is an empty slot, 99 is no card at all.
    EXPECT_EQ(shop.GetByCardId(8, cards), nullptr);
    EXPECT_EQ(shop.GetByCardId(9, cards), nullptr);
    EXPECT_EQ(shop.GetByCardId(99, cards), nullptr);
    // The values are one below the range, the empty slot 0, the first rarity past the five slots,
    // and the largest int.
    for (const std::int64_t rarity : {-1, 0, 5, INT_MAX}) {
        EXPECT_EQ(shop.GetByRarityId(rarity), nullptr) << rarity;
    }
    // Slot 0 is counted even when the file has no rows.
    EXPECT_EQ(md::ShopCardsList::FromBytes(ShopCards({})).RaritySlotCount(), 1);
    // One negative rarity rejects the whole file, although the row before it is valid.
    EXPECT_THROW(md::ShopCardsList::FromBytes(ShopCards({{1, 5}, {-1, 5}})), std::out_of_range);
}

TEST(ShopLists, RemainingCardCapacity) {
    js::ShopCards five;
    five.Quantity = 5;
    js::ShopCards lowest;
    lowest.Quantity = INT_MIN;
    struct Case {
        // May be null, as the rarity lookups return for a card without a shop row; the capacity is
        // then 0.
        const js::ShopCards* row;
        std::int32_t bought;
        // Needs 64 bits: the last case is -2147483648 - 2147483647 = -4294967295, which does not
        // fit in an int.
        std::int64_t capacity;
    };
    const Case cases[] = {
        {&five, 0, 5},   {&five, 2, 3},  {&five, 5, 0},
        // More bought than the quantity: the capacity goes negative; a negative count has none.
        {&five, 7, -2},  {&five, -1, 0}, {&five, INT_MIN, 0},
        {nullptr, 0, 0}, {&lowest, INT_MAX, std::int64_t{INT_MIN} - INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(md::ShopCardsList::RemainingCapacity(c.row, c.bought), c.capacity) << c.bought;
    }
}

TEST(ShopLists, GemCodesAreBothKeysCaseSensitiveAndLaterRowsTakeOver) {
    // Row 0 has "B" as its Android code and row 1 has it as its iOS code. Both kinds share one set
    // of keys, so the later row 1 takes "B" over.
    const auto list = md::ShopGemsList::FromBytes(Gems({{80, "A", "B"}, {500, "B", "C"}, {80, "", "D"}}));
    ASSERT_EQ(list.List.size(), 3u);
    // Row 0 stays reachable by "A" even though row 2 has taken over its gem count of 80. The
    // pointers lead into list.List, so they are valid only as long as the list.
    EXPECT_EQ(list.GetByItemCode("A"), &list.List[0]);
    EXPECT_EQ(list.GetByItemCode("B"), &list.List[1]);
    EXPECT_EQ(list.GetByItemCode("C"), &list.List[1]);
    EXPECT_EQ(list.GetByItemCode("a"), nullptr);
    EXPECT_EQ(list.GetByItemCode(""), &list.List[2]);
    EXPECT_EQ(list.GetByItemCode("E"), nullptr);
    EXPECT_EQ(list.GetByGemCount(80), &list.List[2]);
    EXPECT_EQ(list.GetByGemCount(81), nullptr);
}

TEST(ShopLists, AProductWithoutAStoreCodeFailsTheLoad) {
    // The first row is complete, so this also shows that one incomplete row fails the whole file.
    EXPECT_THROW(md::ShopGemsList::FromBytes(Gems({{80, "A", "B"}, {500, std::nullopt, "C"}})), std::invalid_argument);
    EXPECT_THROW(md::ShopGemsList::FromBytes(Gems({{80, "A", std::nullopt}})), std::invalid_argument);
    EXPECT_THROW(md::ShopPacksList::FromBytes(Packs({{0, 1, std::nullopt, "x"}})), std::invalid_argument);
    EXPECT_THROW(md::ShopPacksList::FromBytes(Packs({{0, 1, "x", std::nullopt}})), std::invalid_argument);
    try {
        md::ShopGemsList::FromBytes(Gems({{80, "A", "B"}, {500, "C", std::nullopt}}));
        // Reached only when nothing was thrown; without it a load that succeeds would pass
        // unnoticed.
        FAIL();
    } catch (const std::invalid_argument& e) {
        // Rows are counted from 0 in the message, so the second product is row 1.
        EXPECT_STREQ(e.what(), "shop_gems.bin: row 1 has no android_item_code");
    }
}

TEST(ShopLists, PacksOnePerLeagueLaterRowWins) {
    const auto list =
        md::ShopPacksList::FromBytes(Packs({{0, 10, "p0", "a0"}, {2, 20, "p2", "a2"}, {2, 21, "q2", "b2"}}));
    // The replaced row stays in List; just the lookup by league moves on to the later one.
    ASSERT_EQ(list.List.size(), 3u);
    EXPECT_EQ(list.GetByLeague(0)->ChestId, 10);
    // League 1 lies in the gap between 0 and 2. It gives null just like the leagues outside the
    // range, so callers must check before they use the row.
    EXPECT_EQ(list.GetByLeague(1), nullptr);
    EXPECT_EQ(list.GetByLeague(2)->ChestId, 21);
    EXPECT_EQ(list.GetByLeague(3), nullptr);
    EXPECT_EQ(list.GetByLeague(-1), nullptr);
    // The first pack of league 2 lost its league to the later row but is still found by its own
    // code, because the codes are separate keys.
    EXPECT_EQ(list.GetByItemCode("p2")->ChestId, 20);
    EXPECT_EQ(list.GetByItemCode("b2")->ChestId, 21);
    EXPECT_THROW(md::ShopPacksList::FromBytes(Packs({{-1, 1, "x", "y"}})), std::out_of_range);
}

TEST(ShopLists, ChestsGroupedByLeagueWithNoGroupForAnEmptyLeague) {
    // The leagues are interleaved on purpose, so grouping must collect rows that do not stand next
    // to each other.
    const auto list = md::ShopChestsList::FromBytes(ShopChests({{3, 30}, {0, 1}, {3, 31}, {0, 2}}));
    // The highest league is 3 and league 0 counts as well, so there are 4 slots, including the
    // unused 1 and 2.
    EXPECT_EQ(list.LeagueSlotCount(), 4);
    ASSERT_NE(list.GetByLeague(0), nullptr);
    EXPECT_EQ(list.GetByLeague(0)->size(), 2u);
    // An unused league gives null and not an empty group, so a caller cannot loop over the result
    // unchecked.
    EXPECT_EQ(list.GetByLeague(1), nullptr);
    ASSERT_NE(list.GetByLeague(3), nullptr);
    ASSERT_EQ(list.GetByLeague(3)->size(), 2u);
    // Within a group the chests keep their order in the file, 30 before 31.
    EXPECT_EQ((*list.GetByLeague(3))[0].ChestId, 30);
    EXPECT_EQ((*list.GetByLeague(3))[1].ChestId, 31);
    EXPECT_EQ(list.GetByLeague(4), nullptr);
    EXPECT_EQ(list.GetByLeague(-1), nullptr);
    EXPECT_EQ(md::ShopChestsList::FromBytes(ShopChests({})).LeagueSlotCount(), 1);
    EXPECT_THROW(md::ShopChestsList::FromBytes(ShopChests({{0, 1}, {-2, 1}})), std::out_of_range);
}

TEST(ShopLists, GoldOffersLaterRowWins) {
    const auto list = md::ShopGoldsList::FromBytes(Golds({{1000, 60}, {10000, 500}, {1000, 70}}));
    // The earlier offer for 1000 gold stays in List with its price of 60; the lookup returns the
    // later one with 70.
    ASSERT_EQ(list.List.size(), 3u);
    EXPECT_EQ(list.GetByGoldCount(1000)->GemPrice, 70);
    EXPECT_EQ(list.GetByGoldCount(10000)->GemPrice, 500);
    EXPECT_EQ(list.GetByGoldCount(5), nullptr);
}

TEST(ShopLists, HugeLeaguesAndRaritiesLoadWithoutAllocatingTheWholeRange) {
    const auto chests = md::ShopChestsList::FromBytes(ShopChests({{INT_MAX, 9}}));
    // The slot count is 64-bit because the highest league plus one is 2147483648, one more than an
    // int can hold. A table with an entry for each slot would need that many for a single row.
    EXPECT_EQ(chests.LeagueSlotCount(), std::int64_t{INT_MAX} + 1);
    EXPECT_EQ((*chests.GetByLeague(INT_MAX))[0].ChestId, 9);
    // League 0 is inside the range but has no chests, so the lookup must tell an unused slot from
    // a filled one without storing it.
    EXPECT_EQ(chests.GetByLeague(0), nullptr);
    const auto packs = md::ShopPacksList::FromBytes(Packs({{INT_MAX, 4, "x", "y"}}));
    EXPECT_EQ(packs.GetByLeague(INT_MAX)->ChestId, 4);
    const auto cards = md::ShopCardsList::FromBytes(ShopCards({{INT_MAX, 3}}));
    EXPECT_EQ(cards.RaritySlotCount(), std::int64_t{INT_MAX} + 1);
    EXPECT_EQ(cards.GetByRarityId(INT_MAX)->Quantity, 3);
}
