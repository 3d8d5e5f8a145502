// Every shipped file: its JSON twin, built by flatc, read back through the lists, gives records
// equal to the twin field by field (an absent key meaning 0, 0.0, false or no text).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "masterdata/AudioidList.h"
#include "masterdata/BattleRewardList.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardDetailList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/ChestList.h"
#include "masterdata/DialogList.h"
#include "masterdata/DonationConstList.h"
#include "masterdata/DonationLimitList.h"
#include "masterdata/GuildConstList.h"
#include "masterdata/InformationList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/MissionStageList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "masterdata/RankingScheduleList.h"
#include "masterdata/ShopCardsList.h"
#include "masterdata/ShopChestsList.h"
#include "masterdata/ShopGemsList.h"
#include "masterdata/ShopGoldsList.h"
#include "masterdata/ShopPacksList.h"
#include "masterdata/TipsList.h"
#include "masterdata/schema/dialog_generated.h"
#include "masterdata/schema/master_enums_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace js = Zorvane::JsonSchema;
namespace md = Modules::MasterDataDefs;
using nlohmann::json;

namespace {

// Filled before main starts, since it is a namespace-scope constant of this file, so each test
// body can hand it to a loader. The list loaders accept either this folder path, as in the earlier
// tests, or the file source built from it by SampleFiles.
const std::filesystem::path Samples = ZV_MASTERDATA_SAMPLES;

// Reads one twin document and returns the rows under its "list" key. A document without that key
// gives an empty vector instead of throwing, and callers that must not go through zero rows check
// for that themselves.
std::vector<json> TwinRows(const char* stem) {
    std::ifstream in(std::filesystem::path(ZV_MASTERDATA_TWINS) / (std::string(stem) + ".json"));
    // A twin that cannot be opened leaves the stream failed, and json::parse then throws a
    // parse_error. A misspelt stem therefore ends the test as a failure and is not mistaken for an
    // empty table.
    const auto doc = json::parse(in);
    return doc.contains("list") ? doc.at("list").get<std::vector<json>>() : std::vector<json>{};
}

// An enumeration in a twin is a member name (or a number); answers its number.
template <class E, std::size_t N>
std::int32_t EnumNumber(const json& v, const E (&values)[N], const char* (*name)(E)) {
    // A number is passed through as it is, without a check that it belongs to a member. Only names
    // go through the search below.
    if (v.is_number()) {
        return v.get<std::int32_t>();
    }
    // Linear search over the generated value array, comparing each member's generated name with
    // the text. N is deduced from the array reference, so a member added to the schema is covered
    // without a change here.
    for (const auto e : values) {
        if (v.get<std::string>() == name(e)) {
            return static_cast<std::int32_t>(e);
        }
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a number still has
    // to be returned. The -1 goes on into the caller's comparison or lookup.
    ADD_FAILURE() << "unknown member " << v;
    return -1;
}

using Value = std::variant<std::int32_t, bool, float, js::MasterText>;
using EnumReader = std::function<std::int32_t(const json&)>;

// Ties one twin key to one member of record type R. A table of these drives ExpectMatches, so a
// test only describes its columns and the comparison rules stay in one place.
template <class R>
struct Field {
    // Not owned: it has to point at text that outlives the table, which the string literals passed
    // to the macros do.
    const char* Key;
    // The alternative held by the returned Value decides how the twin's JSON is read, so a getter
    // must yield exactly the kind the column has.
    std::function<Value(const R&)> Get;
    EnumReader Enum;  // set for enumeration fields
};

// Binds an enumeration's value array and name function into a reader that takes JSON alone, so
// that fields of different enumerations share the one EnumReader type.
template <class E, std::size_t N>
EnumReader Members(const E (&values)[N], const char* (*name)(E)) {
    // The array is captured by reference, so it has to outlive the table. The flatc-generated
    // EnumValues functions return a reference to a static array, which meets that. The name
    // function is captured by value as a plain pointer.
    return [&values, name](const json& v) { return EnumNumber(v, values, name); };
}

// Compares in both directions: each described field against the twin, then the twin's key count
// against the number of described keys found in it. The second half is what notices a column that
// exists in the JSON but was left out of the table.
template <class R>
void ExpectMatches(const json& twin, const R& record, const std::vector<Field<R>>& fields) {
    std::size_t known = 0;
    for (const auto& f : fields) {
        const Value actual = f.Get(record);
        const std::string key = f.Key;
        const bool present = twin.contains(key);
        // The null json is only a placeholder for an absent key. Each branch below tests present
        // before reading v, because get on a null value would throw.
        const json v = present ? twin.at(key) : json();
        // Counts described keys the twin really has. A key listed twice in a table would count
        // twice and upset the final comparison, so each key belongs in a table once.
        known += present ? 1 : 0;
        Value expected;
        // Branches on what the getter returned, not on the JSON type, so expected ends up holding
        // the same alternative as actual. Two variants holding different alternatives never
        // compare equal, even for 0 and false.
        if (std::holds_alternative<js::MasterText>(actual)) {
            expected = present ? js::MasterText(v.get<std::string>()) : js::MasterText();
        } else if (std::holds_alternative<bool>(actual)) {
            // The && stops before get when the key is absent, which gives false without touching
            // the null placeholder.
            expected = present && v.get<bool>();
        } else if (std::holds_alternative<float>(actual)) {
            // Read as float so that both sides carry the same rounding. A twin value of 0.1 kept
            // as double would not equal the 0.1f in the record, and EXPECT_EQ allows no tolerance.
            expected = present ? v.get<float>() : 0.0f;
        } else if (f.Enum) {
            // Enumerations and plain integers both arrive as int32, so the presence of a reader is
            // what tells them apart. This test has to come before the plain integer branch, where
            // get<std::int32_t> would throw on a member name.
            expected = present ? f.Enum(v) : 0;
        } else {
            expected = present ? v.get<std::int32_t>() : 0;
        }
        // EXPECT and not ASSERT, so one run reports each differing field of a row instead of
        // stopping at the first.
        EXPECT_EQ(actual, expected) << "field " << f.Key << " of " << twin;
    }
    // With a twin of three keys of which the table describes two, known is 2 and size is 3, so the
    // check fails. Keys that are described but absent are not counted and do no harm.
    EXPECT_EQ(known, twin.size()) << "the twin has keys no record field reads: " << twin;
}

// The field macros use the name R from the scope they are expanded in, so a using R = ... has to
// stand before the table. The cast selects the int32 alternative, and the trailing {} leaves Enum
// empty, which sends the field to the plain integer branch.
#define ZV_INT(key, member) {key, [](const R& r) -> Value { return static_cast<std::int32_t>(r.member); }, {}}
// E is the schema enumeration's name, pasted into two generated function names: CardType becomes
// fb::EnumValuesCardType() and fb::EnumNameCardType. It is separate from member because the two
// can differ, as with the member Type of enumeration CardType.
#define ZV_ENUM(key, member, E) \
    {key, [](const R& r) -> Value { return static_cast<std::int32_t>(r.member); }, Members(fb::EnumValues##E(), fb::EnumName##E)}
// There is no cast, so the member's own type picks the alternative. It has to be a bool for the
// twin to be read as true or false.
#define ZV_BOOL(key, member) {key, [](const R& r) -> Value { return r.member; }, {}}
// Also relies on the member's own type, here float. A column that is fractional in the twin needs
// this macro, since ZV_INT would cut the fraction off the record's value.
#define ZV_FLOAT(key, member) {key, [](const R& r) -> Value { return r.member; }, {}}
// The getter returns the text by value, so the Value being compared does not depend on the
// record's storage.
#define ZV_TEXT(key, member) {key, [](const R& r) -> Value { return r.member; }, {}}

// Stands outside its test because of its size. A column added to the card schema needs a row here
// and a new count in the test that uses the table.
std::vector<Field<js::Card>> CardFields() {
    using R = js::Card;
    // The three special effect groups share the enumerations SpecialEffect and
    // SpecialEffectTarget, so their rows differ in key and member only. A crossed pair, such as a
    // second_ key with a Third member, would show up as a mismatch on rows where the two values
    // differ.
    return {
        ZV_INT("card_id", CardId), ZV_INT("cost", Cost), ZV_ENUM("rarity_id", RarityId, RarityId),
        ZV_ENUM("type", Type, CardType), ZV_INT("hit_point", HitPoint), ZV_INT("shield_hit_point", ShieldHitPoint),
        ZV_INT("damage", Damage), ZV_INT("tower_damage", TowerDamage), ZV_INT("second_to_fire", SecondToFire),
        ZV_INT("second_per_cycle", SecondPerCycle), ZV_INT("firing_speed", FiringSpeed),
        ZV_ENUM("attack_target", AttackTarget, AttackTarget), ZV_ENUM("move_speed", MoveSpeed, MoveSpeed),
        ZV_ENUM("size", Size, Size), ZV_INT("fire_range", FireRange), ZV_INT("placement_time", PlacementTime),
        ZV_INT("sortie_count", SortieCount), ZV_ENUM("weight", Weight, Weight), ZV_INT("radius", Radius),
        ZV_INT("running_time", RunningTime), ZV_INT("running_time_growth_value", RunningTimeGrowthValue),
        ZV_INT("generating_unit_id", GeneratingUnitId), ZV_INT("generating_sortie_count", GeneratingSortieCount),
        ZV_INT("generating_unit_level", GeneratingUnitLevel), ZV_INT("generating_speed", GeneratingSpeed),
        ZV_INT("death_generating_unit_id", DeathGeneratingUnitId),
        ZV_INT("death_generating_sortie_count", DeathGeneratingSortieCount),
        ZV_INT("death_generating_unit_level", DeathGeneratingUnitLevel), ZV_INT("league", League),
        ZV_BOOL("is_display", IsDisplay), ZV_BOOL("has_air_coll", HasAirColl), ZV_BOOL("is_knock_back", IsKnockBack),
        ZV_TEXT("dev_unit_name", DevUnitName), ZV_TEXT("dev_card_name", DevCardName),
        ZV_ENUM("first_special_effect", FirstSpecialEffect, SpecialEffect),
        ZV_ENUM("first_special_effect_target", FirstSpecialEffectTarget, SpecialEffectTarget),
        ZV_INT("first_special_effect_initial_value", FirstSpecialEffectInitialValue),
        ZV_INT("first_special_effect_growth_value", FirstSpecialEffectGrowthValue),
        ZV_ENUM("second_special_effect", SecondSpecialEffect, SpecialEffect),
        ZV_ENUM("second_special_effect_target", SecondSpecialEffectTarget, SpecialEffectTarget),
        ZV_INT("second_special_effect_initial_value", SecondSpecialEffectInitialValue),
        ZV_INT("second_special_effect_growth_value", SecondSpecialEffectGrowthValue),
        ZV_ENUM("third_special_effect", ThirdSpecialEffect, SpecialEffect),
        ZV_ENUM("third_special_effect_target", ThirdSpecialEffectTarget, SpecialEffectTarget),
        ZV_INT("third_special_effect_initial_value", ThirdSpecialEffectInitialValue),
        ZV_INT("third_special_effect_growth_value", ThirdSpecialEffectGrowthValue),
    };
}

}  // namespace

// Compares by position, so a reordered, dropped or added row fails as well as a changed value.
TEST(MasterDataRoundTrip, CardsKeepEveryRowInFileOrder) {
    const auto twin = TwinRows("cards");
    const auto list = md::CardDefList::Load(Samples);
    // Fatal on purpose: the loop indexes both sequences with the same i, and unequal sizes would
    // read past the end of the shorter one.
    ASSERT_EQ(list.List.size(), twin.size());
    const auto fields = CardFields();
    // Pins the size of the table. ExpectMatches misses a forgotten field only when no twin row
    // writes its key, and this count covers that case.
    ASSERT_EQ(fields.size(), 46u);
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
        // Compares addresses, not contents: the lookup has to hand out the row stored in List, not
        // a copy. It also requires that card ids do not repeat in the sample, since one id can
        // lead to only one row.
        EXPECT_EQ(list.GetCardByCardId(list.List[i].CardId), &list.List[i]);
    }
}

// Goes through the lookup by card id instead of by position, so the order of the rows plays no
// part.
TEST(MasterDataRoundTrip, CardDetails) {
    using R = js::CardDetail;
    const std::vector<Field<R>> fields = {
        ZV_INT("card_id", CardId),
        ZV_TEXT("card_detail_first_parameter_name", CardDetailFirstParameterName),
        ZV_FLOAT("card_detail_first_parameter_star_count", CardDetailFirstParameterStarCount),
        ZV_TEXT("card_detail_second_parameter_name", CardDetailSecondParameterName),
        ZV_FLOAT("card_detail_second_parameter_star_count", CardDetailSecondParameterStarCount),
        ZV_TEXT("card_detail_first_motion_name", CardDetailFirstMotionName),
        ZV_TEXT("card_detail_second_motion_name", CardDetailSecondMotionName),
        ZV_TEXT("card_detail_third_motion_name", CardDetailThirdMotionName),
        ZV_TEXT("card_detail_fourth_motion_name", CardDetailFourthMotionName),
        ZV_TEXT("card_detail_fifth_motion_name", CardDetailFifthMotionName),
    };
    const auto list = md::CardDetailList::Load(Samples);
    for (const auto& row : TwinRows("card_detail")) {
        // at throws if the key is missing, so each twin row has to write its card_id. Tables where
        // 0 is a valid key use value with a default instead.
        const auto* record = list.GetByCardId(row.at("card_id").get<std::int32_t>());
        // Has to be fatal, because the next line dereferences the pointer.
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// Covers both forms of Get on one loaded list: by level alone for the common record, and by level
// and rarity for a cell that holds the rarity record together with the common one.
TEST(MasterDataRoundTrip, CardLevelsCommonAndPerRarity) {
    const auto list = md::CardLevelInfoList::Load(Samples);
    {
        using R = js::CardLevelCommonInfo;
        // The inner block keeps this R apart from the one declared further down. The macros need
        // that exact name, so two tables in one test need two scopes.
        const std::vector<Field<R>> fields = {
            ZV_INT("card_level", CardLevel), ZV_INT("card_quantity", CardQuantity),
            ZV_INT("hit_point_magnification", HitPointMagnification),
            ZV_INT("damage_magnification", DamageMagnification)};
        for (const auto& row : TwinRows("card_level")) {
            const auto* record = list.Get(row.at("card_level").get<std::int32_t>());
            ASSERT_NE(record, nullptr) << row;
            ExpectMatches(row, *record, fields);
        }
    }
    using R = js::CardLevelRarityInfo;
    // Only the columns of the rarity table. The common part of a cell is checked on its own at the
    // end of the loop below.
    const std::vector<Field<R>> fields = {ZV_INT("card_level", CardLevel), ZV_ENUM("rarity_id", RarityId, RarityId),
                                          ZV_INT("gold_quantity", GoldQuantity), ZV_INT("experience", Experience)};
    for (const auto& row : TwinRows("card_level_rarity")) {
        const auto level = row.at("card_level").get<std::int32_t>();
        // The twin may write the rarity as a member name while the lookup takes a number, so it is
        // converted first with the same helper the field table uses.
        const auto rarity = EnumNumber(row.at("rarity_id"), fb::EnumValuesRarityId(), fb::EnumNameRarityId);
        const auto* cell = list.Get(level, rarity);
        ASSERT_NE(cell, nullptr) << row;
        ExpectMatches(row, cell->Rarity, fields);
        // Fatal because the optional is dereferenced next, which is undefined when it is empty.
        ASSERT_TRUE(cell->Common.has_value());
        // Compares values, not addresses: the cell has to carry the same common data that the
        // lookup by level alone gives.
        EXPECT_EQ(*cell->Common, *list.Get(level));
    }
}

// Rank is the lookup key and has to be written in each twin row, as at throws without it.
TEST(MasterDataRoundTrip, PlayerRanks) {
    using R = js::PlayerRankInfo;
    const std::vector<Field<R>> fields = {
        ZV_INT("player_rank", PlayerRank), ZV_INT("experience_quantity", ExperienceQuantity),
        ZV_INT("magic_tower_hit_point_magnification", MagicTowerHitPointMagnification),
        ZV_INT("magic_tower_damage_magnification", MagicTowerDamageMagnification),
        ZV_INT("battle_tower_hit_point_magnification", BattleTowerHitPointMagnification),
        ZV_INT("battle_tower_damage_magnification", BattleTowerDamageMagnification),
        ZV_INT("collabo_hit_point_magnification", CollaboHitPointMagnification),
        ZV_INT("collabo_damage_magnification", CollaboDamageMagnification)};
    const auto list = md::PlayerRankInfoList::Load(Samples);
    for (const auto& row : TwinRows("player_ranks")) {
        const auto* record = list.GetByRank(row.at("player_rank").get<std::int32_t>());
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// Asks for each row by its rating threshold. A row that omits rating_point_quantity is looked up
// with 0, the same value its record holds for the absent key.
TEST(MasterDataRoundTrip, Leagues) {
    using R = js::LeagueInfo;
    const std::vector<Field<R>> fields = {ZV_INT("league", League), ZV_INT("class_no", ClassNo),
                                          ZV_INT("rating_point_quantity", RatingPointQuantity)};
    const auto list = md::LeagueInfoList::Load(Samples);
    for (const auto& row : TwinRows("league")) {
        // The sample thresholds are distinct, so each row is the answer for its own threshold.
        const auto* record = list.GetByRatingPoint(row.value("rating_point_quantity", 0));
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// A twin row without a league key stands for league 0, so the lookup uses value with 0 where at
// would throw.
TEST(MasterDataRoundTrip, BattleRewards) {
    using R = js::BattleReward;
    const std::vector<Field<R>> fields = {ZV_INT("league", League), ZV_INT("gold", Gold),
                                          ZV_INT("higher_rank_win", HigherRankWin),
                                          ZV_INT("higher_rank_lose", HigherRankLose)};
    const auto list = md::BattleRewardList::Load(Samples);
    for (const auto& row : TwinRows("battle_reward")) {
        const auto* record = list.GetByLeague(row.value("league", 0));
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// The probabilities are the float columns here and are compared exactly, after the twin's value
// has been narrowed to float.
TEST(MasterDataRoundTrip, Chests) {
    using R = js::Chests;
    const std::vector<Field<R>> fields = {
        ZV_INT("chest_id", ChestId), ZV_INT("chest_type", ChestType), ZV_INT("acquisition_class", AcquisitionClass),
        ZV_INT("league", League), ZV_INT("wait_time", WaitTime), ZV_INT("gold_min", GoldMin),
        ZV_INT("gold_max", GoldMax), ZV_INT("gem_min", GemMin), ZV_INT("gem_max", GemMax),
        ZV_INT("experience", Experience), ZV_INT("card_id", CardId), ZV_INT("card_quantity", CardQuantity),
        ZV_INT("normal_kind_count", NormalKindCount), ZV_INT("normal_count", NormalCount),
        ZV_INT("rare_kind_count", RareKindCount), ZV_INT("rare_count", RareCount),
        ZV_INT("super_kind_count", SuperKindCount), ZV_INT("super_count", SuperCount),
        ZV_INT("ultra_kind_count", UltraKindCount), ZV_INT("ultra_count", UltraCount),
        ZV_INT("special_count", SpecialCount), ZV_FLOAT("special_normal_probability", SpecialNormalProbability),
        ZV_FLOAT("special_rare_probability", SpecialRareProbability),
        ZV_FLOAT("special_super_probability", SpecialSuperProbability),
        ZV_FLOAT("special_ultra_probability", SpecialUltraProbability)};
    const auto list = md::ChestList::Load(Samples);
    for (const auto& row : TwinRows("chests")) {
        const auto* record = list.GetByChestId(row.at("chest_id").get<std::int32_t>());
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// js::AudioidList is the record of a single sound and md::AudioidList is the list that holds them.
// The macros work on the former through R.
TEST(MasterDataRoundTrip, Sounds) {
    using R = js::AudioidList;
    const std::vector<Field<R>> fields = {ZV_TEXT("audio_id", AudioId),       ZV_TEXT("audio_clip", AudioClip),
                                          ZV_FLOAT("audio_volume", AudioVolume), ZV_INT("audio_ratio", AudioRatio),
                                          ZV_INT("audio_count", AudioCount),     ZV_INT("audio_mode", AudioMode)};
    const auto list = md::AudioidList::Load(Samples);
    const auto twin = TwinRows("audioid_list");
    ASSERT_EQ(list.List.size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
        // The lookup by text has to return the stored row itself, which requires distinct audio
        // ids in the sample.
        EXPECT_EQ(list.GetByAudioId(twin[i].at("audio_id").get<std::string>()), &list.List[i]);
    }
}

namespace {

// Built at the first call and kept until the program ends, so the returned reference stays valid
// and later tests share the one source. By then Samples is already initialized, because the
// callers run from main.
const md::Loader::FileSource& SampleFiles() {
    static const auto files = md::Loader::FolderSource(Samples);
    return files;
}

// Gives the whole document, for a twin whose data does not sit under "list". The tips keep one
// array for each language at the top level.
json TwinDocument(const char* stem) {
    std::ifstream in(std::filesystem::path(ZV_MASTERDATA_TWINS) / (std::string(stem) + ".json"));
    return json::parse(in);
}

}  // namespace

TEST(MasterDataRoundTrip, ShopCardsByRarity) {
    using R = js::ShopCards;
    const std::vector<Field<R>> fields = {ZV_ENUM("rarity_id", RarityId, RarityId), ZV_INT("quantity", Quantity),
                                          ZV_INT("initial_gold", InitialGold)};
    const auto list = md::ShopCardsList::Load(SampleFiles());
    const auto twin = TwinRows("shop_cards");
    // The loop below would pass without checking anything if there were no rows, so an empty twin
    // is a failure here.
    ASSERT_FALSE(twin.empty());
    for (const auto& row : twin) {
        const auto* record =
            list.GetByRarityId(EnumNumber(row.at("rarity_id"), fb::EnumValuesRarityId(), fb::EnumNameRarityId));
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// Positions are compared first, then the lookup by gold count, which can only return each row's
// own address if the counts are distinct.
TEST(MasterDataRoundTrip, ShopGoldsInFileOrder) {
    using R = js::ShopGolds;
    const std::vector<Field<R>> fields = {ZV_INT("gem_price", GemPrice), ZV_INT("gold_count", GoldCount),
                                          ZV_INT("gold_bonus_count", GoldBonusCount)};
    const auto list = md::ShopGoldsList::Load(SampleFiles());
    const auto twin = TwinRows("shop_golds");
    ASSERT_EQ(list.List.size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
        EXPECT_EQ(list.GetByGoldCount(list.List[i].GoldCount), &list.List[i]);
    }
}

// One row can be reached by gem count or by either store's item code, and the three lookups have
// to agree on the same stored row.
TEST(MasterDataRoundTrip, ShopGemsByCountAndBothCodes) {
    using R = js::ShopGems;
    const std::vector<Field<R>> fields = {ZV_INT("price", Price), ZV_INT("gem_count", GemCount),
                                          ZV_INT("gem_bonus_count", GemBonusCount),
                                          ZV_TEXT("ios_item_code", IosItemCode),
                                          ZV_TEXT("android_item_code", AndroidItemCode)};
    const auto list = md::ShopGemsList::Load(SampleFiles());
    const auto twin = TwinRows("shop_gems");
    ASSERT_EQ(list.List.size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
        EXPECT_EQ(list.GetByGemCount(list.List[i].GemCount), &list.List[i]);
        // Both codes are dereferenced, so each row of the sample needs an iOS and an Android code.
        // Taking them from the loaded record is sound because ExpectMatches has just compared them
        // with the twin.
        EXPECT_EQ(list.GetByItemCode(*list.List[i].IosItemCode), &list.List[i]);
        EXPECT_EQ(list.GetByItemCode(*list.List[i].AndroidItemCode), &list.List[i]);
    }
}

// The list answers a whole group of rows for each league, so the twin is grouped in the same way
// before comparing.
TEST(MasterDataRoundTrip, ShopChestsGroupedByLeague) {
    using R = js::ShopChests;
    const std::vector<Field<R>> fields = {ZV_INT("league", League), ZV_INT("gem_price", GemPrice),
                                          ZV_INT("chest_id", ChestId)};
    const auto list = md::ShopChestsList::Load(SampleFiles());
    std::map<int, std::vector<json>> byLeague;
    for (const auto& row : TwinRows("shop_chests")) {
        // push_back keeps file order within a league, which the row by row comparison below
        // depends on. A row without a league goes to group 0.
        byLeague[row.value("league", 0)].push_back(row);
    }
    // Walks each slot of the list, not just the leagues in the twin, so a slot that ought to be
    // empty is checked as well.
    for (std::int64_t league = 0; league < list.LeagueSlotCount(); ++league) {
        const auto* rows = list.GetByLeague(league);
        // A league with no rows has to answer null, not an empty group. contains is asked before
        // the operator[] below, which would insert a group for a missing key.
        if (!byLeague.contains(static_cast<int>(league))) {
            EXPECT_EQ(rows, nullptr) << league;
            continue;
        }
        const auto& twin = byLeague[static_cast<int>(league)];
        ASSERT_NE(rows, nullptr) << league;
        ASSERT_EQ(rows->size(), twin.size());
        for (std::size_t i = 0; i < twin.size(); ++i) {
            ExpectMatches(twin[i], (*rows)[i], fields);
        }
    }
    // The map is ordered, so rbegin is the highest league. With rows for leagues 0, 1 and 3 the
    // list must have 4 slots, and slot 2 answers null. This also catches a league lying beyond the
    // last slot, which the loop would never visit.
    EXPECT_EQ(list.LeagueSlotCount(), byLeague.rbegin()->first + 1);
}

TEST(MasterDataRoundTrip, ShopPacksByLeagueAndCode) {
    using R = js::ShopPacks;
    const std::vector<Field<R>> fields = {
        ZV_INT("league", League), ZV_INT("chest_id", ChestId), ZV_INT("gem_count", GemCount),
        ZV_INT("gem_bonus_count", GemBonusCount), ZV_INT("gold_bonus_count", GoldBonusCount), ZV_INT("worth", Worth),
        ZV_INT("price", Price), ZV_TEXT("ios_item_code", IosItemCode), ZV_TEXT("android_item_code", AndroidItemCode),
        ZV_TEXT("reset_datetime", ResetDatetime)};
    const auto list = md::ShopPacksList::Load(SampleFiles());
    const auto twin = TwinRows("shop_packs");
    ASSERT_EQ(list.List.size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
        // Has to be this very row, so the sample may hold only one pack for each league.
        EXPECT_EQ(list.GetByLeague(list.List[i].League), &list.List[i]);
        EXPECT_EQ(list.GetByItemCode(*list.List[i].AndroidItemCode), &list.List[i]);
    }
}

// These tables are read through GetData, which takes no key, so the twin's row 0 is the one to
// compare with.
TEST(MasterDataRoundTrip, GuildAndDonationConstantsAreTheFirstRow) {
    {
        using R = js::GuildConst;
        const std::vector<Field<R>> fields = {
            ZV_INT("guild_join_donation_wait_time", GuildJoinDonationWaitTime),
            ZV_INT("guild_join_chest_open_wait_time", GuildJoinChestOpenWaitTime)};
        // The list is a temporary that lives until the end of this full expression, so what
        // GetData gives stays usable for the whole call. Keeping a reference to it beyond this
        // statement would not be covered by that.
        ExpectMatches(TwinRows("guild_const").at(0), md::GuildConstList::Load(SampleFiles()).GetData(), fields);
    }
    using R = js::DonationConst;
    const std::vector<Field<R>> fields = {
        ZV_INT("wait_time", WaitTime), ZV_INT("normal_donation_points", NormalDonationPoints),
        ZV_INT("normal_donation_gold", NormalDonationGold), ZV_INT("normal_donation_experience", NormalDonationExperience),
        ZV_INT("rare_donation_points", RareDonationPoints), ZV_INT("rare_donation_gold", RareDonationGold),
        ZV_INT("rare_donation_experience", RareDonationExperience), ZV_INT("super_donation_points", SuperDonationPoints),
        ZV_INT("super_donation_gold", SuperDonationGold), ZV_INT("super_donation_experience", SuperDonationExperience)};
    // at(0) throws on a twin without rows, so an empty table fails the test before anything is
    // compared.
    ExpectMatches(TwinRows("donation_const").at(0), md::DonationConstList::Load(SampleFiles()).GetData(), fields);
}

// League 0 may be left implicit in the twin, so the key is read with a default of 0.
TEST(MasterDataRoundTrip, DonationLimitsByLeague) {
    using R = js::DonationLimit;
    const std::vector<Field<R>> fields = {
        ZV_INT("league", League), ZV_INT("max_donation_points", MaxDonationPoints),
        ZV_INT("normal_request_limit_count", NormalRequestLimitCount),
        ZV_INT("rare_request_limit_count", RareRequestLimitCount),
        ZV_INT("super_request_limit_count", SuperRequestLimitCount), ZV_INT("normal_limit_count", NormalLimitCount),
        ZV_INT("rare_limit_count", RareLimitCount), ZV_INT("super_limit_count", SuperLimitCount)};
    const auto list = md::DonationLimitList::Load(SampleFiles());
    for (const auto& row : TwinRows("donation_limits")) {
        const auto* record = list.GetByLeague(row.value("league", 0));
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// The key is the pair of mission and stage, and each twin row has to write both because at throws
// on a missing one.
TEST(MasterDataRoundTrip, MissionStagesByMissionAndStage) {
    using R = js::MissionStages;
    const std::vector<Field<R>> fields = {
        ZV_INT("mission_id", MissionId), ZV_INT("stage", Stage), ZV_INT("achievement_count", AchievementCount),
        ZV_INT("gold", Gold), ZV_INT("gem", Gem), ZV_INT("card_id", CardId), ZV_INT("card_count", CardCount)};
    const auto list = md::MissionStageList::Load(SampleFiles());
    for (const auto& row : TwinRows("mission_stages")) {
        const auto* record = list.GetByStage(row.at("mission_id").get<int>(), row.at("stage").get<int>());
        ASSERT_NE(record, nullptr) << row;
        ExpectMatches(row, *record, fields);
    }
}

// Each item holds the raw record beside the dates parsed from it. The texts are checked as fields,
// the parsed dates separately below.
TEST(MasterDataRoundTrip, RankingSeasonsInFileOrderWithParsedDates) {
    using R = js::RankingSchedules;
    const std::vector<Field<R>> fields = {
        ZV_INT("ranking_schedule_id", RankingScheduleId), ZV_INT("season_reward_id", SeasonRewardId),
        ZV_TEXT("start_datetime", StartDatetime), ZV_TEXT("end_datetime", EndDatetime)};
    const auto list = md::RankingScheduleList::Load(SampleFiles());
    const auto twin = TwinRows("ranking_schedules");
    ASSERT_EQ(list.Items().size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        const auto& item = list.Items()[i];
        ExpectMatches(twin[i], item.RankingSchedules, fields);
        // An absent date is read as empty text, so the two checks below treat a missing key and an
        // empty string alike.
        const auto start = twin[i].value("start_datetime", std::string());
        const auto end = twin[i].value("end_datetime", std::string());
        // Empty text has to give no date at all. Other text is expected to give the same result as
        // TryParse does on the twin's text.
        EXPECT_EQ(item.StartDateTime, start.empty() ? std::nullopt : Modules::Common::DateTime::TryParse(start));
        EXPECT_EQ(item.EndDateTime, end.empty() ? std::nullopt : Modules::Common::DateTime::TryParse(end));
    }
}

// Rebuilds the loader's filter from the twin for nine combinations of locale and device. The
// locale "unknown" is matched literally like the others, so it expects no fall back to another
// language.
TEST(MasterDataRoundTrip, NoticesOfEachLocaleAndDevice) {
    const auto twin = TwinRows("information");
    for (const char* locale : {"ja", "en", "unknown"}) {
        for (const int os : {1, 2, 3}) {
            const auto list = md::InformationList::Load(SampleFiles(), locale, os);
            std::vector<json> kept;
            for (const auto& row : twin) {
                const int rowOs = row.value("os", 0);
                // Rows with os 1 are kept for each device, others only for their own. Asking for
                // os 3 keeps rows marked 1 and 3 and drops those marked 2. A row without an os
                // reads as 0 and matches none of the three.
                if (row.value("locale", std::string()) == locale && (rowOs == 1 || rowOs == os)) {
                    kept.push_back(row);
                }
            }
            // Fatal because both sequences are indexed together below. The kept rows are in file
            // order, so the list has to preserve that order while filtering.
            ASSERT_EQ(list.List.size(), kept.size()) << locale << " os " << os;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const auto& item = list.List[i];
                EXPECT_EQ(item.Title, kept[i].at("title").get<std::string>());
                EXPECT_EQ(item.Description, kept[i].at("description").get<std::string>());
                EXPECT_EQ(item.Link, kept[i].at("link").get<std::string>());
                // Both dates are read with at and go straight to Parse, so unlike the ranking
                // seasons a notice has to carry them.
                EXPECT_EQ(item.StartDateTime,
                          Modules::Common::DateTime::Parse(kept[i].at("start_datetime").get<std::string>()));
                EXPECT_EQ(item.EndDateTime,
                          Modules::Common::DateTime::Parse(kept[i].at("end_datetime").get<std::string>()));
            }
        }
    }
    // The sample set shows something on every device in both languages.
    EXPECT_GE(md::InformationList::Load(SampleFiles(), "ja", 3).List.size(), 2u);
    // An empty list would equal an empty filter result in the loop above, so these lower bounds
    // make sure that real notices were compared.
    EXPECT_GE(md::InformationList::Load(SampleFiles(), "en", 2).List.size(), 2u);
}

// Compares whole vectors, so the number and the order of the tips count as well as their texts.
TEST(MasterDataRoundTrip, TipsOfEachLanguage) {
    const auto doc = TwinDocument("tips");
    EXPECT_EQ(md::TipsList::Load(SampleFiles(), "ja").List, doc.at("ja").get<std::vector<std::string>>());
    EXPECT_EQ(md::TipsList::Load(SampleFiles(), "en").List, doc.at("en").get<std::vector<std::string>>());
    // A language the document is not asked to provide falls back to English: "fr" must give the
    // same tips as "en".
    EXPECT_EQ(md::TipsList::Load(SampleFiles(), "fr").List, doc.at("en").get<std::vector<std::string>>());
}

// Rows are compared by position first, because a key may occur more than once and a lookup could
// not reach the earlier ones.
TEST(MasterDataRoundTrip, DialogsInFileOrder) {
    using R = js::Dialog;
    const std::vector<Field<R>> fields = {
        ZV_TEXT("key", Key), ZV_BOOL("enable_close_button", EnableCloseButton), ZV_BOOL("is_error_layer", IsErrorLayer),
        ZV_ENUM("type", Type, DialogType), ZV_BOOL("is_error", IsError), ZV_TEXT("title_ja", TitleJa),
        ZV_TEXT("text_ja", TextJa), ZV_TEXT("button1_ja", Button1Ja), ZV_TEXT("button2_ja", Button2Ja),
        ZV_TEXT("title_en", TitleEn), ZV_TEXT("text_en", TextEn), ZV_TEXT("button1_en", Button1En),
        ZV_TEXT("button2_en", Button2En)};
    const auto list = md::DialogList::Load(SampleFiles());
    const auto twin = TwinRows("dialog");
    ASSERT_EQ(list.List.size(), twin.size());
    for (std::size_t i = 0; i < twin.size(); ++i) {
        ExpectMatches(twin[i], list.List[i], fields);
    }
    // Each key answers its last row.
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < twin.size(); ++i) {
        // Assignment overwrites, so the highest index remains for a repeated key. With the same
        // key in rows 2 and 5 the map ends up holding 5.
        last[twin[i].at("key").get<std::string>()] = i;
    }
    for (const auto& [key, i] : last) {
        // Continuing that example, the lookup must return the address of row 5, and one that
        // stopped at the first match would fail. The indexes are valid for list.List because the
        // sizes were compared above.
        EXPECT_EQ(list.GetByName(key), &list.List[i]) << key;
    }
}
