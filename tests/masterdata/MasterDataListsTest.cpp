// Lookups of the typed lists: duplicate keys, array bounds, empty slots, rows that cannot be placed.

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <tuple>

#include "MasterFileBuilder.h"
#include "masterdata/AudioidList.h"
#include "masterdata/BattleRewardList.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardDetailList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/ChestList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "masterdata/schema/audioid_list_generated.h"
#include "masterdata/schema/battle_reward_generated.h"
#include "masterdata/schema/card_detail_generated.h"
#include "masterdata/schema/card_level_generated.h"
#include "masterdata/schema/card_level_rarity_generated.h"
#include "masterdata/schema/cards_generated.h"
#include "masterdata/schema/chests_generated.h"
#include "masterdata/schema/league_generated.h"
#include "masterdata/schema/player_ranks_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;
using MasterDataTest::BuildFile;
using MasterDataTest::Rows;

namespace {

// Builds each list's file from short tuples of keys and values, loads it and checks the lookups.
// The builders write a second value next to the key, so a test can tell which of several rows with
// the same key was kept. Lookups return a pointer to the row or null, and a key outside the range
// gives null as well, whereas a row whose own key cannot be placed fails the load. Which duplicate
// wins differs between lookups: the later row for most keys, the first for card names and for
// chests by league and type.
std::vector<std::uint8_t> CardsFile(const std::vector<std::pair<std::int32_t, const char*>>& idAndUnitName) {
    return BuildFile<fb::CardData, fb::CardListBuilder>("Card", [&](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<fb::CardData>> rows;
        for (const auto& entry : idAndUnitName) {
            const auto id = std::get<0>(entry);
            const auto name = std::get<1>(entry);
            // The string has to be finished before the row's builder opens; a null name creates
            // none and leaves the field absent.
            const auto text = name ? fbb.CreateString(name) : flatbuffers::Offset<flatbuffers::String>();
            fb::CardDataBuilder b(fbb);
            b.add_card_id(id);
            if (name) {
                b.add_dev_unit_name(text);
            }
            rows.push_back(b.Finish());
        }
        return rows;
    });
}

// The rows capture their values by init-capture: clang 14 cannot capture structured bindings.
std::vector<std::uint8_t> CommonLevels(const std::vector<std::pair<std::int32_t, std::int32_t>>& levelAndQuantity) {
    // One function for each row, collected first and run later by Rows with an open builder, hence
    // the copies in the capture.
    std::vector<std::function<void(fb::CardLevelCommonInfoDataBuilder&)>> fills;
    for (const auto& [level, quantity] : levelAndQuantity) {
        fills.push_back([level = level, quantity = quantity](auto& b) {
            b.add_card_level(level);
            b.add_card_quantity(quantity);
        });
    }
    return BuildFile<fb::CardLevelCommonInfoData, fb::CardLevelCommonInfoListBuilder>(
        "flMl", Rows<fb::CardLevelCommonInfoData, fb::CardLevelCommonInfoDataBuilder>(fills));
}

std::vector<std::uint8_t> RarityLevels(const std::vector<std::pair<std::int32_t, std::int32_t>>& levelAndRarity) {
    std::vector<std::function<void(fb::CardLevelRarityInfoDataBuilder&)>> fills;
    for (const auto& [level, rarity] : levelAndRarity) {
        fills.push_back([level = level, rarity = rarity](auto& b) {
            b.add_card_level(level);
            // The cast lets a test write numbers the enum would not offer by name, such as -1.
            b.add_rarity_id(static_cast<fb::RarityId>(rarity));
            // Encodes the cell in the value: level 13 with rarity 4 gives 134. The remainder keeps
            // the product from overflowing at level 2147483647, where it gives 647 * 10 + 5 = 6475
            // for rarity 5.
            b.add_gold_quantity(level % 1000 * 10 + rarity);
        });
    }
    return BuildFile<fb::CardLevelRarityInfoData, fb::CardLevelRarityInfoListBuilder>(
        "LnS4", Rows<fb::CardLevelRarityInfoData, fb::CardLevelRarityInfoDataBuilder>(fills));
}

// Each tuple is league, class and rating threshold, in file order.
std::vector<std::uint8_t> Leagues(const std::vector<std::tuple<int, int, int>>& rows) {
    std::vector<std::function<void(fb::LeagueInfoDataBuilder&)>> fills;
    for (const auto& [league, classNo, points] : rows) {
        fills.push_back([league = league, classNo = classNo, points = points](auto& b) {
            b.add_league(league);
            b.add_class_no(classNo);
            b.add_rating_point_quantity(points);
        });
    }
    return BuildFile<fb::LeagueInfoData, fb::LeagueInfoListBuilder>(
        "PI8V", Rows<fb::LeagueInfoData, fb::LeagueInfoDataBuilder>(fills));
}

std::vector<std::uint8_t> Ranks(std::vector<int> ranks) {
    std::vector<std::function<void(fb::PlayerRankInfoDataBuilder&)>> fills;
    for (const int rank : ranks) {
        fills.push_back([rank](auto& b) {
            b.add_player_rank(rank);
            // Rank 40 gives 4000. For rank 2147483647 the remainder is 647, which gives 64700
            // instead of an overflow.
            b.add_experience_quantity(rank % 1000 * 100);
        });
    }
    return BuildFile<fb::PlayerRankInfoData, fb::PlayerRankInfoListBuilder>(
        "7stg", Rows<fb::PlayerRankInfoData, fb::PlayerRankInfoDataBuilder>(fills));
}

// The gold value marks the row, so two rows of one league can be told apart.
std::vector<std::uint8_t> Rewards(std::vector<std::pair<int, int>> leagueAndGold) {
    std::vector<std::function<void(fb::BattleRewardDataBuilder&)>> fills;
    for (const auto& [league, gold] : leagueAndGold) {
        fills.push_back([league = league, gold = gold](auto& b) {
            b.add_league(league);
            b.add_gold(gold);
        });
    }
    return BuildFile<fb::BattleRewardData, fb::BattleRewardListBuilder>(
        "uYFU", Rows<fb::BattleRewardData, fb::BattleRewardDataBuilder>(fills));
}

// Each tuple is id, league, type, acquisition class and minimum gold; the gold is there to tell
// rows with the same id apart.
std::vector<std::uint8_t> Chests(const std::vector<std::tuple<int, int, int, int, int>>& idLeagueTypeClassGold) {
    std::vector<std::function<void(fb::ChestsDataBuilder&)>> fills;
    for (const auto& [id, league, type, acquisition, gold] : idLeagueTypeClassGold) {
        fills.push_back([id = id, league = league, type = type, acquisition = acquisition, gold = gold](auto& b) {
            b.add_chest_id(id);
            b.add_league(league);
            b.add_chest_type(type);
            b.add_acquisition_class(acquisition);
            b.add_gold_min(gold);
        });
    }
    return BuildFile<fb::ChestsData, fb::ChestsListBuilder>("r5Zn",
                                                            Rows<fb::ChestsData, fb::ChestsDataBuilder>(fills));
}

}  // namespace

TEST(MasterDataLists, CardListKeepsDuplicateRowsAndMapsTheLater) {
    const auto list = md::CardDefList::FromBytes(CardsFile({{7, "Cat"}, {3, nullptr}, {7, "cat"}}));
    ASSERT_EQ(list.List.size(), 3u);
    // Compares addresses, not contents: the lookup points into List, so the result says exactly
    // which row is mapped and is valid no longer than the list.
    EXPECT_EQ(list.GetCardByCardId(7), &list.List[2]);
    EXPECT_EQ(list.GetCardByCardId(3), &list.List[1]);
    EXPECT_EQ(list.GetCardByCardId(4), nullptr);
    // Case is ignored and the earlier row in file order wins; a row without a name never matches.
    EXPECT_EQ(list.GetCardByDevNameSLOW("cat"), &list.List[0]);
    EXPECT_EQ(list.GetCardByDevNameSLOW("CAT"), &list.List[0]);
    // An empty name must not match row 1, whose name is absent, and the next line shows that a
    // beginning such as "ca" is not enough either.
    EXPECT_EQ(list.GetCardByDevNameSLOW(""), nullptr);
    EXPECT_EQ(list.GetCardByDevNameSLOW("ca"), nullptr);
}

TEST(MasterDataLists, CardDetailLaterRowWins) {
    const auto bytes = BuildFile<fb::CardDetailData, fb::CardDetailListBuilder>(
        "oiR4", [](flatbuffers::FlatBufferBuilder& fbb) {
            std::vector<flatbuffers::Offset<fb::CardDetailData>> rows;
            // Two rows with the same card id and different texts, so the text read back names the
            // winner.
            for (const char* name : {"first", "second"}) {
                const auto text = fbb.CreateString(name);
                fb::CardDetailDataBuilder b(fbb);
                b.add_card_id(4);
                b.add_card_detail_first_motion_name(text);
                rows.push_back(b.Finish());
            }
            return rows;
        });
    const auto list = md::CardDetailList::FromBytes(bytes);
    ASSERT_NE(list.GetByCardId(4), nullptr);
    EXPECT_EQ(list.GetByCardId(4)->CardDetailFirstMotionName, "second");
    // Not written by the builder, so it reads as no text.
    EXPECT_EQ(list.GetByCardId(4)->CardDetailSecondMotionName, std::nullopt);
    EXPECT_EQ(list.GetByCardId(5), nullptr);
}

TEST(MasterDataLists, CardLevelGridBoundsAndEmptyCells) {
    std::vector<std::pair<std::int32_t, std::int32_t>> common, rarity;
    // A full grid of 13 levels and 4 rarities: 13 common rows and 52 rarity rows. The common
    // quantity is twice the level, 26 for level 13.
    for (int level = 1; level <= 13; ++level) {
        common.emplace_back(level, level * 2);
        for (int r = 1; r <= 4; ++r) {
            rarity.emplace_back(level, r);
        }
    }
    const auto list = md::CardLevelInfoList::FromBytes(CommonLevels(common), RarityLevels(rarity));
    // The levels have one spare slot at the end, the rarities none: 13 + 2 = 15 for levels 0 to
    // 14, and 4 + 1 = 5 for rarities 0 to 4.
    EXPECT_EQ(list.LevelSlotCount(), 15);
    EXPECT_EQ(list.RaritySlotCount(), 5);
    ASSERT_NE(list.Get(13), nullptr);
    EXPECT_EQ(list.Get(13)->CardQuantity, 26);
    ASSERT_NE(list.Get(13, 4), nullptr);
    EXPECT_EQ(list.Get(13, 4)->Rarity.GoldQuantity, 134);
    // A cell brings the common row of its level along, so a caller needs no second lookup.
    EXPECT_EQ(list.Get(13, 4)->Common->CardQuantity, 26);
    // Two kinds of miss. (14, 1), (0, 1) and (1, 0) lie inside the grid but no row filled them;
    // (13, 5), (1, -1), (-1, 1) and (INT_MAX, 1) lie outside it.
    const std::pair<int, int> misses[] = {{14, 1}, {13, 5}, {1, -1}, {-1, 1}, {0, 1}, {1, 0}, {INT_MAX, 1}};
    for (const auto& entry : misses) {
        const auto level = std::get<0>(entry);
        const auto r = std::get<1>(entry);
        EXPECT_EQ(list.Get(level, r), nullptr) << "level " << level << " rarity " << r;
    }
    EXPECT_EQ(list.Get(14), nullptr);
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
}

TEST(MasterDataLists, CardLevelRarityRowBeyondCommonLevelsHasNoCommonRow) {
    // The common file ends at level 3 and the rarity file at 16.
    const auto list = md::CardLevelInfoList::FromBytes(CommonLevels({{1, 1}, {3, 5}, {3, 7}}),
                                                       RarityLevels({{3, 1}, {16, 2}}));
    // The higher level of the two files sets the size: 16 + 2 = 18.
    EXPECT_EQ(list.LevelSlotCount(), 18);
    ASSERT_NE(list.Get(16, 2), nullptr);
    // The cell exists without its common half, so Common has to be tested before it is used.
    EXPECT_FALSE(list.Get(16, 2)->Common.has_value());
    // Level 17 is the spare slot: within range, but empty.
    EXPECT_EQ(list.Get(17, 2), nullptr);
    // Two common rows of level 3: the later one, also in every cell of that level.
    EXPECT_EQ(list.Get(3)->CardQuantity, 7);
    EXPECT_EQ(list.Get(3, 1)->Common->CardQuantity, 7);
}

TEST(MasterDataLists, EmptyCardLevelFilesStillGiveTheMinimalGrid) {
    const auto list = md::CardLevelInfoList::FromBytes(CommonLevels({}), RarityLevels({}));
    // Without rows both maxima count as 0, which gives 0 + 2 levels and 0 + 1 rarities.
    EXPECT_EQ(list.LevelSlotCount(), 2);
    EXPECT_EQ(list.RaritySlotCount(), 1);
    EXPECT_EQ(list.Get(1), nullptr);
    // Slot (0, 0) is part of this grid, yet it has no row and so gives null.
    EXPECT_EQ(list.Get(0, 0), nullptr);
}

TEST(MasterDataLists, RowsThatCannotBePlacedFailOutOfRange) {
    // The first three lines take the three numbers used as an index in turn: the level of the
    // common file, the level of the rarity file and the rarity. A negative one stops the whole
    // load, whereas a negative lookup just gives null.
    EXPECT_THROW(md::CardLevelInfoList::FromBytes(CommonLevels({{-1, 1}}), RarityLevels({})), std::out_of_range);
    EXPECT_THROW(md::CardLevelInfoList::FromBytes(CommonLevels({}), RarityLevels({{-2, 1}})), std::out_of_range);
    EXPECT_THROW(md::CardLevelInfoList::FromBytes(CommonLevels({}), RarityLevels({{1, -1}})), std::out_of_range);
    EXPECT_THROW(md::PlayerRankInfoList::FromBytes(Ranks({1, -3})), std::out_of_range);
    EXPECT_THROW(md::BattleRewardList::FromBytes(Rewards({{-1, 5}})), std::out_of_range);
    EXPECT_THROW(md::LeagueInfoList::FromBytes(Leagues({{-1, 1, 0}})), std::out_of_range);
    // Only a class-1 row is placed by league, so another class may carry any league number.
    EXPECT_NO_THROW(md::LeagueInfoList::FromBytes(Leagues({{-1, 2, 0}})));
}

TEST(MasterDataLists, HugeIndexNumbersLoadWithoutAllocatingTheWholeRange) {
    const auto levels = md::CardLevelInfoList::FromBytes(CommonLevels({{INT_MAX, 3}}), RarityLevels({{INT_MAX, 5}}));
    // The count is 2147483649, which does not fit a 32-bit int, so the sum is made in 64 bits.
    EXPECT_EQ(levels.LevelSlotCount(), std::int64_t{INT_MAX} + 2);
    EXPECT_EQ(levels.Get(INT_MAX)->CardQuantity, 3);
    // The join with the common row also works at the largest level.
    EXPECT_EQ(levels.Get(INT_MAX, 5)->Common->CardQuantity, 3);
    // Level 1 is far inside the range and rarity 5 is in use, but no row has both.
    EXPECT_EQ(levels.Get(1, 5), nullptr);

    const auto ranks = md::PlayerRankInfoList::FromBytes(Ranks({INT_MAX}));
    // 2147483647 % 1000 * 100 = 64700, as the builder wrote it.
    EXPECT_EQ(ranks.GetByRank(INT_MAX)->ExperienceQuantity, 64700);
    const auto leagues = md::LeagueInfoList::FromBytes(Leagues({{INT_MAX, 1, 0}}));
    EXPECT_EQ(leagues.GetMaxLeague(), INT_MAX);
    EXPECT_EQ(leagues.GetByLeague(INT_MAX)->League, INT_MAX);
}

TEST(MasterDataLists, LeagueByRatingTakesTheHighestThresholdNotAbove) {
    // The last two rows share the threshold 300, so the test also settles a tie.
    const std::vector<std::tuple<int, int, int>> rows = {{1, 1, 0}, {1, 2, 100}, {2, 1, 300}, {2, 2, 300}};
    const auto list = md::LeagueInfoList::FromBytes(Leagues(rows));
    struct Case {
        int rating;
        int league, classNo;  // league -1: no row
    };
    // -5 lies below the lowest threshold and has no row. 299 still belongs to the row at 100,
    // league 1 class 2. At 300 both rows of league 2 fit and the later one, class 2, is taken.
    const Case cases[] = {{-5, -1, 0}, {0, 1, 1}, {99, 1, 1}, {100, 1, 2}, {299, 1, 2}, {300, 2, 2}, {INT_MAX, 2, 2}};
    for (const auto& c : cases) {
        const auto* row = list.GetByRatingPoint(c.rating);
        if (c.league < 0) {
            EXPECT_EQ(row, nullptr) << "rating " << c.rating;
            continue;
        }
        // Stops the test on null, since the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << "rating " << c.rating;
        EXPECT_EQ(std::tie(row->League, row->ClassNo), std::tie(c.league, c.classNo)) << "rating " << c.rating;
    }
    ASSERT_NE(list.GetByLeague(2), nullptr);
    // By league the class-1 row answers, although the rating 300 leads to class 2 of the same
    // league.
    EXPECT_EQ(list.GetByLeague(2)->ClassNo, 1);
    EXPECT_EQ(list.GetByLeague(2)->RatingPointQuantity, 300);
    EXPECT_EQ(list.GetMaxLeague(), 2);
    EXPECT_EQ(list.GetByLeague(3), nullptr);
    EXPECT_EQ(list.GetByLeague(-1), nullptr);
    // League 0 lies below the highest league but has no row, so it gives null like the numbers
    // outside.
    EXPECT_EQ(list.GetByLeague(0), nullptr);
}

TEST(MasterDataLists, LeagueAnswersDoNotDependOnFileOrderOfDistinctThresholds) {
    // Four different thresholds, so no tie is decided by file order; the second list is the exact
    // reverse.
    const std::vector<std::tuple<int, int, int>> ascending = {{0, 1, 0}, {0, 2, 200}, {1, 1, 500}, {1, 2, 900}};
    const std::vector<std::tuple<int, int, int>> descending(ascending.rbegin(), ascending.rend());
    const auto a = md::LeagueInfoList::FromBytes(Leagues(ascending));
    const auto d = md::LeagueInfoList::FromBytes(Leagues(descending));
    // Covers a value below the lowest threshold, each threshold itself, the value just under each
    // later one, and one far above.
    for (const int rating : {-1, 0, 199, 200, 499, 500, 899, 900, 5000}) {
        const auto* x = a.GetByRatingPoint(rating);
        const auto* y = d.GetByRatingPoint(rating);
        // Both must be null or both not; this comes first because the comparison below reads
        // through the two pointers.
        ASSERT_EQ(x == nullptr, y == nullptr) << rating;
        if (x) {
            EXPECT_EQ(*x, *y) << rating;
        }
    }
    // Compared by value, since the two rows belong to different lists.
    EXPECT_EQ(*a.GetByLeague(1), *d.GetByLeague(1));
    // -1 marks a list without rows; 0 would look like a real league.
    EXPECT_EQ(md::LeagueInfoList::FromBytes(Leagues({})).GetMaxLeague(), -1);
    EXPECT_EQ(md::LeagueInfoList::FromBytes(Leagues({})).GetByRatingPoint(0), nullptr);
}

TEST(MasterDataLists, RanksAndRewardsIndexDirectly) {
    std::vector<int> ranks;
    for (int r = 1; r <= 40; ++r) {
        ranks.push_back(r);
    }
    const auto rankList = md::PlayerRankInfoList::FromBytes(Ranks(ranks));
    // Ranks 1 to 40 need 40 + 1 slots, because slot 0 exists although no row has rank 0.
    EXPECT_EQ(rankList.RankSlotCount(), 41);
    EXPECT_EQ(rankList.GetByRank(0), nullptr);
    EXPECT_EQ(rankList.GetByRank(41), nullptr);
    EXPECT_EQ(rankList.GetByRank(-1), nullptr);
    EXPECT_EQ(rankList.GetByRank(40)->ExperienceQuantity, 4000);
    // An empty file still leaves slot 0, with nothing in it.
    EXPECT_EQ(md::PlayerRankInfoList::FromBytes(Ranks({})).RankSlotCount(), 1);

    EXPECT_EQ(md::BattleRewardList::FromBytes(Rewards({})).GetByLeague(0), nullptr);
    // League 2 comes twice and its later gold of 11 is kept; league 1 is a gap and gives null.
    const auto rewards = md::BattleRewardList::FromBytes(Rewards({{0, 5}, {2, 9}, {2, 11}}));
    EXPECT_EQ(rewards.GetByLeague(0)->Gold, 5);
    EXPECT_EQ(rewards.GetByLeague(1), nullptr);
    EXPECT_EQ(rewards.GetByLeague(2)->Gold, 11);
    EXPECT_EQ(rewards.GetByLeague(3), nullptr);
}

TEST(MasterDataLists, ChestByLeagueAndTypeSkipsClassSevenAndKeepsTheFirst) {
    const auto list = md::ChestList::FromBytes(
        Chests({{10, 1, 1, 7, 0}, {11, 1, 1, 3, 0}, {12, 1, 1, 3, 0}, {5, 2, 2, 1, 100}, {5, 2, 3, 1, 200}}));
    ASSERT_NE(list.GetLeagueByChestType(1, 1), nullptr);
    // Chest 10 comes first in the file but is passed over for its class, so 11 is the first that
    // counts and 12 does not replace it.
    EXPECT_EQ(list.GetLeagueByChestType(1, 1)->ChestId, 11);
    // Class 7 is left out of the lookup by league and type alone; by id the chest is still found.
    EXPECT_EQ(list.GetByChestId(10)->ChestId, 10);
    // By id the later row wins, which gives 200, while the lookup by league and type below still
    // reaches the earlier row with 100. A change to one rule must leave the other alone.
    EXPECT_EQ(list.GetByChestId(5)->GoldMin, 200);
    EXPECT_EQ(list.GetLeagueByChestType(2, 2)->GoldMin, 100);
    EXPECT_EQ(list.GetLeagueByChestType(2, 1), nullptr);
    EXPECT_EQ(list.GetByChestId(99), nullptr);
    // A chest without probabilities reads 0.0 for each.
    EXPECT_EQ(list.GetByChestId(11)->SpecialUltraProbability, 0.0f);
}

TEST(MasterDataLists, SoundsMapByIdAndRefuseARowWithoutOne) {
    // A null id leaves the field out of the row, and "" writes an empty text. The count numbers
    // the rows from 1, so it tells which one was found.
    const auto build = [](std::vector<const char*> ids) {
        return BuildFile<fb::AudioidListData, fb::AudioidListListBuilder>(
            "6zKJ", [ids](flatbuffers::FlatBufferBuilder& fbb) {
                std::vector<flatbuffers::Offset<fb::AudioidListData>> rows;
                int n = 0;
                for (const char* id : ids) {
                    const auto text = id ? fbb.CreateString(id) : flatbuffers::Offset<flatbuffers::String>();
                    fb::AudioidListDataBuilder b(fbb);
                    if (id) {
                        b.add_audio_id(text);
                    }
                    b.add_audio_count(++n);
                    rows.push_back(b.Finish());
                }
                return rows;
            });
    };
    const auto list = md::AudioidList::FromBytes(build({"hit", "", "hit"}));
    // Duplicates stay in List even though just one of them is mapped.
    ASSERT_EQ(list.List.size(), 3u);
    EXPECT_EQ(list.GetByAudioId("hit")->AudioCount, 3);
    // An empty id is a key like the others: the second row answers with 2.
    EXPECT_EQ(list.GetByAudioId("")->AudioCount, 2);
    // Upper and lower case differ here, unlike in the card lookup by name.
    EXPECT_EQ(list.GetByAudioId("HIT"), nullptr);
    // Without an id there is nothing to map the row by, and the whole load fails, the good first
    // row included. The type is invalid_argument, not the out_of_range used for numbers that
    // cannot be placed.
    EXPECT_THROW(md::AudioidList::FromBytes(build({"hit", nullptr})), std::invalid_argument);
}
