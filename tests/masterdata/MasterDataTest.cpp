// The holder: what construction loads, the order of LoadExtra and the lists a failure leaves.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "MasterFileBuilder.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterDataErrors.h"
#include "masterdata/schema/cards_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;
using Modules::MasterData;
using Modules::MasterDataServices;

namespace {

// The sample folder with some files replaced (a value) or removed (no value); records each read.
struct Files {
    // Looked up at each read, so an entry also counts for a source made before it was set. One
    // without a value does not fall back to the sample.
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> overrides;
    // Filled before the lookup, so reads that find no file are listed too.
    std::vector<std::string> reads;

    // The function keeps a pointer to this object, so the Files must stay in place and outlive
    // each holder that may still read through it.
    md::Loader::FileSource Source() {
        return [this, samples = md::Loader::FolderSource(ZV_MASTERDATA_SAMPLES)](std::string_view name) {
            reads.emplace_back(name);
            const auto it = overrides.find(std::string(name));
            return it != overrides.end() ? it->second : samples(name);
        };
    }
    // Goes straight to the sample folder, past overrides and reads, so fetching replacement bytes
    // leaves the log untouched.
    std::vector<std::uint8_t> Sample(std::string_view name) {
        return md::Loader::ReadFromBinaryFile(md::Loader::FolderSource(ZV_MASTERDATA_SAMPLES), name);
    }
};

// The services point at files and localizeLoads, so both must outlive them; locale is copied.
MasterDataServices Services(Files& files, int* localizeLoads = nullptr, std::string locale = "ja") {
    MasterDataServices services;
    services.Files = files.Source();
    services.LoadLocalize = [localizeLoads] {
        if (localizeLoads) ++*localizeLoads;
    };
    services.Locale = [locale] { return locale; };
    // The LoadExtra order test filters its comparison list with this 3 and the default "ja", so
    // they must change together.
    services.Os = [] { return 3; };
    return services;
}

// Another exception type escapes and fails the test. The text for success matches none of the
// expected messages, so a load that wrongly succeeds is noticed.
std::string FailureOf(MasterData& data) {
    try {
        data.LoadExtra();
    } catch (const md::MasterDataIOError& e) {
        return e.what();
    }
    return "no failure";
}

// Which LoadExtra members are set, in declaration order of the load.
std::vector<bool> SetMembers(const MasterData& d) {
    // Positions must follow the load order, because the tests compare them with a run of trues
    // from FirstSet: 18 lists, then the card manager and the hint, 20 in all.
    return {d.CardDefList() != nullptr,     d.CardDetailList() != nullptr,    d.CardLevelInfoList() != nullptr,
            d.PlayerRankInfoList() != nullptr, d.LeagueInfoList() != nullptr, d.BattleRewardList() != nullptr,
            d.ChestList() != nullptr,       d.ShopCardsList() != nullptr,     d.ShopGoldsList() != nullptr,
            d.ShopGemsList() != nullptr,    d.ShopChestsList() != nullptr,    d.ShopPacksList() != nullptr,
            d.InformationList() != nullptr, d.DonationLimitList() != nullptr, d.DonationConstList() != nullptr,
            d.GuildConstList() != nullptr,  d.MissionStageList() != nullptr,  d.RankingScheduleList() != nullptr,
            d.CardManager() != nullptr,     d.Hint() != nullptr};
}

// n may be at most 20, since the fill does not check the end. FirstSet(4) gives four trues and
// sixteen falses.
std::vector<bool> FirstSet(std::size_t n) {
    std::vector<bool> set(20, false);
    std::fill(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(n), true);
    return set;
}

}  // namespace

TEST(MasterData, ConstructionLoadsTextsDialogsAndSoundsOnly) {
    Files files;
    int localizeLoads = 0;
    const MasterData data(Services(files, &localizeLoads));
    EXPECT_EQ(localizeLoads, 1);
    // The texts come through LoadLocalize and leave no entry here, which is why they are counted
    // separately.
    EXPECT_EQ(files.reads, (std::vector<std::string>{"dialog.bin", "audioid_list.bin"}));
    EXPECT_FALSE(data.DialogList()->List.empty());
    EXPECT_FALSE(data.AudioidList()->List.empty());
    EXPECT_EQ(SetMembers(data), FirstSet(0));
}

TEST(MasterData, LoadExtraReadsTheFilesInOrderAndFillsEveryMember) {
    Files files;
    MasterData data(Services(files));
    // Drops the two reads made by the constructor, so that the log below holds LoadExtra's alone.
    files.reads.clear();
    data.LoadExtra();
    // These are 19 files for 18 lists, because card_level.bin and card_level_rarity.bin both feed
    // CardLevelInfoList.
    EXPECT_EQ(files.reads, (std::vector<std::string>{
                               "cards.bin", "card_detail.bin", "card_level.bin", "card_level_rarity.bin",
                               "player_ranks.bin", "league.bin", "battle_reward.bin", "chests.bin", "shop_cards.bin",
                               "shop_golds.bin", "shop_gems.bin", "shop_chests.bin", "shop_packs.bin",
                               "information.bin", "donation_limits.bin", "donation_const.bin", "guild_const.bin",
                               "mission_stages.bin", "ranking_schedules.bin"}));
    EXPECT_EQ(SetMembers(data), FirstSet(20));
    // The notices were filtered for the services' locale and device.
    EXPECT_EQ(data.InformationList()->List.size(),
              md::InformationList::Load(files.Source(), "ja", 3).List.size());
    const auto& card = data.CardDefList()->List.at(2);
    // Compares addresses, so the card manager must hand out the list's own row and not an equal
    // copy.
    EXPECT_EQ(data.CardManager()->GetMasterDataByCardId(card.CardId), data.CardDefList()->GetCardByCardId(card.CardId));
}

TEST(MasterData, FailuresLeaveTheListsBuiltBeforeThem) {
    struct Case {
        const char* name;
        std::function<void(Files&)> damage;
        const char* message;
        // Counts the members set before the failing file. With a bad league.bin these are cards,
        // details, levels and ranks, so 4. With no ranking_schedules.bin they are the first 17
        // lists; the card manager and the hint stay null as well, although the cards are loaded.
        std::size_t setBefore;
    };
    const Case cases[] = {
        {"no cards", [](Files& f) { f.overrides["cards.bin"] = std::nullopt; }, "Cannot read cards.bin", 0},
        {"league is a chest file", [](Files& f) { f.overrides["league.bin"] = f.Sample("chests.bin"); },
         "Invalid ID on league.bin", 4},
        // Both level files are read before either identifier is checked.
        {"no rarity file, bad common file",
         [](Files& f) {
             f.overrides["card_level_rarity.bin"] = std::nullopt;
             f.overrides["card_level.bin"] = f.Sample("chests.bin");
         },
         "Cannot read card_level_rarity.bin", 2},
        {"no ranking seasons", [](Files& f) { f.overrides["ranking_schedules.bin"] = std::nullopt; },
         "Cannot read ranking_schedules.bin", 17},
    };
    for (const auto& c : cases) {
        Files files;
        // None of the damaged files is read by the constructor, so the holder is built normally
        // and the failure comes from LoadExtra.
        c.damage(files);
        MasterData data(Services(files));
        EXPECT_EQ(FailureOf(data), c.message) << c.name;
        EXPECT_EQ(SetMembers(data), FirstSet(c.setBefore)) << c.name;
    }
}

TEST(MasterData, AFailingConstructionLeavesThePreviousHolder) {
    Files good;
    MasterData::SetDefaultServices(Services(good));
    MasterData::Init();
    const MasterData* first = MasterData::Instance();
    ASSERT_NE(first, nullptr);

    Files bad;
    // The bytes can be read but belong to another list, so the load itself has to refuse them.
    bad.overrides["dialog.bin"] = bad.Sample("audioid_list.bin");
    MasterData::SetDefaultServices(Services(bad));
    EXPECT_THROW(MasterData::Init(), md::MasterDataIOError);
    // The new holder must be complete before it replaces the old one; otherwise the throw would
    // leave no instance here.
    EXPECT_EQ(MasterData::Instance(), first);
    MasterData::Kill();
    EXPECT_EQ(MasterData::Instance(), nullptr);
    // With no holder to fall back on, the same failure leaves the instance null.
    EXPECT_THROW(MasterData::Init(), md::MasterDataIOError);
    EXPECT_EQ(MasterData::Instance(), nullptr);
    // The default services are shared by all tests and point at the local bad, so they are reset
    // before it goes out of scope.
    MasterData::SetDefaultServices({});
}

TEST(MasterData, HintCountsTheDisplayedCards) {
    Files files;
    files.overrides["cards.bin"] = MasterDataTest::BuildFile<fb::CardData, fb::CardListBuilder>(
        "Card", MasterDataTest::Rows<fb::CardData, fb::CardDataBuilder>(
                    {[](auto& b) {
                         b.add_card_id(1);
                         b.add_is_display(true);
                     },
                     [](auto& b) {
                         b.add_card_id(2);
                         b.add_is_display(false);
                     },
                     [](auto& b) {
                         b.add_card_id(3);
                         b.add_is_display(true);
                     }}));
    MasterData data(Services(files));
    data.LoadExtra();
    ASSERT_NE(data.Hint(), nullptr);
    // Cards 1 and 3 are displayed and card 2 is not. A result of 3 would mean that the flag is
    // ignored.
    EXPECT_EQ(data.Hint()->CollectableUnitNumber, 2);
}

TEST(MasterData, KeptListsAndRowsOutliveTheHolderThatBuiltThem) {
    Files files;
    MasterData::SetDefaultServices(Services(files));
    MasterData::Init();
    MasterData::Instance()->LoadExtra();
    // Valid only until the next Init; after that just its address may be used.
    const MasterData& old = *MasterData::Instance();
    const auto stage = md::KeepRow(old.MissionStageList(), old.MissionStageList()->GetByStage(1, 2));
    const auto offer = md::KeepRow(old.ShopGoldsList(), old.ShopGoldsList()->GetByGoldCount(10000));
    const MasterData::Shared<md::ShopGoldsList> golds = old.ShopGoldsList();
    const auto dialog = md::KeepRow(old.DialogList(), old.DialogList()->GetByName("NetworkErrorQueryRetry"));
    const std::shared_ptr<Modules::BattleCore::CardManager> cards = old.CardManager();
    // A copy, so it can serve as the expected value once the old list has left the holder.
    const Zorvane::JsonSchema::Card card = old.CardDefList()->List.at(0);
    // No offer has 7 gold. The missing row must give a null result and not a pointer that merely
    // keeps the list alive.
    EXPECT_EQ(md::KeepRow(old.ShopGoldsList(), old.ShopGoldsList()->GetByGoldCount(7)), nullptr);

    // The next set-up builds a new holder and drops the old one with its lists.
    MasterData::Init();
    MasterData::SetDefaultServices({});
    ASSERT_NE(MasterData::Instance(), &old);
    // LoadExtra has not run on the new holder, so the rows checked below cannot come from it.
    EXPECT_EQ(MasterData::Instance()->ShopGoldsList(), nullptr);

    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(*stage, (Zorvane::JsonSchema::MissionStages{5, 0, 0, 25, 0, 1, 2}));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(*offer, (Zorvane::JsonSchema::ShopGolds{500, 500, 10000}));
    ASSERT_EQ(golds->List.size(), 3u);
    EXPECT_EQ(golds->List[2].GoldCount, 100000);
    EXPECT_EQ(golds->GetByGoldCount(1000)->GemPrice, 60);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Key, "NetworkErrorQueryRetry");
    // The kept card cache still reads its own lists.
    ASSERT_NE(cards->GetMasterDataByCardId(card.CardId), nullptr);
    EXPECT_EQ(*cards->GetMasterDataByCardId(card.CardId), card);
    EXPECT_EQ(cards->GetCardDef(card.CardId, 1).CardId, card.CardId);
    MasterData::Kill();
}
