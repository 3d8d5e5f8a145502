// The player-state store: records, currency totals, the eight sync sections with their versions and
// stored copies, today's card shop and the current pack offer.

#include "playerdata/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerDataTestSupport.h"
#include "json/JsonMapper.h"
#include "platform/prefstore/FilePrefStore.h"
#include "support/TempDir.h"

using namespace Modules;
using Common::DateTime;
using Platform::PrefStore::PrefValue;
using PP = Modules::PlayerPrefs;
namespace JS = Zorvane::JsonSchema;

namespace {

// Drives the player store through replies, stored preferences and direct calls. A reply's text is
// parsed by Sync and given to UpdateSyncData, which takes over the sections it carries, notes
// their versions, writes each one to the preferences and informs the guild room and the footer.
// LoadSyncData goes the other way and rebuilds the sections from those preferences. The remaining
// tests cover currency totals, dated shop offers and unbooked purchases. The fixture's store,
// clock, guild and footer record state across a whole test, so loops over cases reset what the
// next case depends on.
const std::string kPlaceholder(PlayerData::PlaceholderVersion);

// Sections missing from the text stay absent in the result, so a test can send a single section
// and check that the others are left alone.
JS::SyncData Sync(std::string_view json) { return Zorvane::Json::JsonMapper::ToObject<JS::SyncData>(json); }

// A reply carrying all eight sections, each with version "<name>-v2".
constexpr std::string_view kAllSections = R"({
  "card_shop": {"version": "cs-v2", "data": [{"card_id": 12, "publish_date": "2024-05-02", "count": 1},
                                              {"card_id": 4, "publish_date": "", "count": 0}]},
  "present": {"version": "pr-v2", "data": [{"id": 7, "title": "Welcome", "description": "d", "status": 1,
                                             "gold": 100, "gem": 0, "card_id": 0, "card_count": 0,
                                             "end_datetime": "2024-06-01 00:00:00"}]},
  "information": {"version": "in-v2", "data": [{"id": 1, "player_id": 5, "type": 2, "from_guild_id": null,
                                                 "from_guild_name": "", "from_player_id": 9,
                                                 "from_player_name": "Mika"}]},
  "pack_shop": {"version": "pa-v2", "data": [{"player_id": 5, "publish_date": "2024-05-02 08:00:00",
                                               "league": 3, "is_purchased": false}]},
  "special_card_shop": {"version": "sp-v2", "data": [{"shop_special_card_id": 3, "card_id": 12, "card_count": 5,
                                                       "gem_price": 30, "gold_price": null,
                                                       "start_datetime": "2024-05-01 00:00:00",
                                                       "end_datetime": "2024-05-08 00:00:00", "is_purchased": 0}]},
  "ranking_reward": {"version": "rr-v2", "data": [{"ranking": 4, "max_top_league_rating_point": 5100,
                                                    "total_top_league_rating_point": 9000,
                                                    "reward_gold": 500, "reward_gem": 20}]},
  "mission": {"version": "mi-v2", "data": [{"mission_id": 3, "achievement_count": 2, "achievement_stage": 1,
                                             "received_stage": 0}]},
  "chat_engine": {"version": "ch-v2", "data": [{"engine": "sio", "url": "wss://chat.example/1", "guild_id": 77}]}
})";

class PlayerDataTest : public PlayerDataTesting::PlayerDataFixture {
protected:
    // Reads what was last written, saved or not, under the key prefix of the "production" server
    // variant, and removes the guard around the text. A key that was not written gives no value,
    // which differs from a stored empty list such as "s1,[]".
    std::optional<std::string> StoredSection(std::string_view key) {
        const auto it = store.Current().find("production." + std::string(key));
        if (it == store.Current().end()) return std::nullopt;
        return PP::UnguardText(std::get<std::string>(it->second));
    }
};

// The order is fixed and tests index into it: mission is entry 6. An optional version without a
// value shows as "null", so it cannot be mistaken for a placeholder.
std::vector<std::string> Versions(const JS::DataHash& h) {
    return {h.CardShop, h.Present, h.Information, h.PackShop, h.SpecialCardShop.value_or("null"),
            h.RankingReward.value_or("null"), h.Mission.value_or("null"), h.ChatEngine.value_or("null")};
}

// Everything the sync sections hold, as text.
std::string Snapshot(PlayerData& d) {
    using Zorvane::Json::JsonMapper;
    std::string text = JsonMapper::ToJson(d.DataHash());
    text += JsonMapper::ToJson(d.AllCardShop()) + JsonMapper::ToJson(d.Present) + JsonMapper::ToJson(d.Information);
    text += JsonMapper::ToJson(d.PackShop) + JsonMapper::ToJson(d.SpecialCardShop);
    text += JsonMapper::ToJson(d.RankingReward) + JsonMapper::ToJson(d.PlayerMission) + JsonMapper::ToJson(d.ChatEngine);
    // Today's selection is appended after the full list, so two stores with equal sections but
    // different selections give different texts.
    for (const auto* entry : d.CardShop()) text += JsonMapper::ToJson(*entry);
    return text;
}

}  // namespace

TEST_F(PlayerDataTest, ConstructionHoldsEmptySectionsWithPlaceholderVersions) {
    PlayerData& d = Data();
    EXPECT_EQ(Versions(d.DataHash()), std::vector<std::string>(8, kPlaceholder));
    EXPECT_EQ(kPlaceholder.size(), 32u);
    // The single-entry sections start as new records, not as nothing.
    ASSERT_TRUE(d.SpecialCardShop.has_value());
    // The default record has card id -1, so a present value alone does not mean there is an offer.
    EXPECT_EQ(d.SpecialCardShop->CardId, -1);
    EXPECT_TRUE(d.RankingReward.has_value());
    EXPECT_TRUE(d.ChatEngine.has_value());
    EXPECT_TRUE(d.Present.empty() && d.AllCardShop().empty() && d.PlayerMission.empty());
    EXPECT_EQ(d.CurrentCardShopDate(), "2024-05-02");
    // Construction neither touches the footer nor stores anything.
    EXPECT_TRUE(footer.calls.empty());
    EXPECT_EQ(store.WriteCount(), 0);
}

TEST_F(PlayerDataTest, AReplyWithOnlyMissionsChangesOnlyThatSection) {
    PlayerData& d = Data();
    // A mark in a section the reply does not carry; it must still be 9 at the end.
    d.SpecialCardShop->ShopSpecialCardId = 9;
    int missionEvents = 0;
    auto connection = d.OnMissionListChanged.Connect([&] { ++missionEvents; });

    d.UpdateSyncData(Sync(R"({"mission": {"version": "m7", "data": [{"mission_id": 3, "achievement_count": 2,
                              "achievement_stage": 1, "received_stage": 0}]}})"));

    ASSERT_EQ(d.PlayerMission.size(), 1u);
    EXPECT_EQ(d.PlayerMission[0].MissionId, 3);
    std::vector<std::string> expected(8, kPlaceholder);
    expected[6] = "m7";
    EXPECT_EQ(Versions(d.DataHash()), expected);
    // The stored form is the version, a comma and the section's list as JSON.
    EXPECT_EQ(StoredSection("SyncData.Mission"),
              R"(m7,[{"mission_id":3,"achievement_count":2,"achievement_stage":1,"received_stage":0}])");
    EXPECT_EQ(missionEvents, 1);
    EXPECT_EQ(d.SpecialCardShop->ShopSpecialCardId, 9);
    // One section costs one write and one save, and without a chat section the guild is not called
    // at all.
    EXPECT_EQ(store.WriteCount(), 1);
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_TRUE(guild.calls.empty());
}

TEST_F(PlayerDataTest, AllEightSectionsOfOneReplyShareOneSave) {
    PlayerData& d = Data();
    d.UpdateSyncData(Sync(kAllSections));
    EXPECT_EQ(Versions(d.DataHash()), (std::vector<std::string>{"cs-v2", "pr-v2", "in-v2", "pa-v2", "sp-v2", "rr-v2",
                                                                 "mi-v2", "ch-v2"}));
    // Every section is written under its own key, but the save is shared. Saved and current
    // contents being equal shows that the save came after the last write.
    EXPECT_EQ(store.WriteCount(), 8);
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(store.Saved(), store.Current());
    EXPECT_EQ(d.SpecialCardShop->ShopSpecialCardId, 3);
    EXPECT_EQ(d.RankingReward->RewardGem, 20);
    EXPECT_EQ(d.ChatEngine->GuildId, 77);
    // The disconnect comes first even when there was no room before, so joining always goes
    // through a clean leave.
    EXPECT_EQ(guild.calls, (std::vector<std::string>{"disconnect", "connect 77 wss://chat.example/1"}));
    // The card shop section recomputed today's selection and the shop badge.
    EXPECT_EQ(d.CardShop().size(), 2u);
    EXPECT_EQ(footer.calls, (std::vector<std::string>{"shop badge"}));

    // No reply data: nothing at all.
    store.ResetCounts();
    // A null reply and one without sections are both accepted and cause no write and no save.
    d.UpdateSyncData(nullptr);
    d.UpdateSyncData(Sync("{}"));
    EXPECT_EQ(store.WriteCount(), 0);
    EXPECT_EQ(store.SaveCount(), 0);
}

TEST_F(PlayerDataTest, TheCardShopMergeKeepsTheHigherLocalCountOfTheSameOffer) {
    PlayerData& d = Data();
    d.UpdateSyncData(Sync(R"({"card_shop": {"version": "c1", "data": [
        {"card_id": 12, "publish_date": "2024-05-02", "count": 3},
        {"card_id": 2, "publish_date": "2024-05-02", "count": 1}]}})"));
    d.UpdateSyncData(Sync(R"({"card_shop": {"version": "c2", "data": [
        {"card_id": 12, "publish_date": "2024-05-02", "count": 1},
        {"card_id": 12, "publish_date": "2024-05-01", "count": 1},
        {"card_id": 2, "publish_date": "2024-05-02", "count": 2}]}})"));
    const auto& shop = d.AllCardShop();
    // The reply decides which entries exist and in what order; the held list adds nothing but its
    // counts, matched by card id and publish date together.
    ASSERT_EQ(shop.size(), 3u);
    EXPECT_EQ(shop[0].Count, 3);  // same card and day: the local count stays
    EXPECT_EQ(shop[1].Count, 1);  // another day: not merged
    EXPECT_EQ(shop[2].Count, 2);  // the server's higher count wins
    EXPECT_EQ(d.DataHash().CardShop, "c2");
    EXPECT_EQ(StoredSection("SyncData.CardShop"),
              R"(c2,[{"card_id":12,"publish_date":"2024-05-02","count":3},)"
              R"({"card_id":12,"publish_date":"2024-05-01","count":1},)"
              R"({"card_id":2,"publish_date":"2024-05-02","count":2}])");
}

TEST_F(PlayerDataTest, ACardShopSectionWithNullDataIsAnEmptyListAndTheLaterSectionsStillApply) {
    PlayerData& d = Data();
    // Puts an entry with count 3 into the list first, so the next reply has something to clear.
    // The merge does not bring back entries the reply lacks.
    d.UpdateSyncData(Sync(R"({"card_shop": {"version": "c1", "data": [{"card_id": 12, "publish_date": "", "count": 3}]}})"));
    d.UpdateSyncData(Sync(R"({"card_shop": {"version": "c2", "data": null},
                             "mission": {"version": "m2", "data": []},
                             "chat_engine": {"version": "ch2", "data": [{"engine": "", "url": "u", "guild_id": 5}]}})"));
    EXPECT_TRUE(d.AllCardShop().empty());
    EXPECT_TRUE(d.CardShop().empty());
    EXPECT_EQ(d.DataHash().CardShop, "c2");
    // Null data is stored as an empty list, in the same form as a real empty one, so it loads
    // again later.
    EXPECT_EQ(StoredSection("SyncData.CardShop"), "c2,[]");
    EXPECT_EQ(d.DataHash().Mission, "m2");
    EXPECT_EQ(d.DataHash().ChatEngine, "ch2");
    EXPECT_EQ(guild.calls, (std::vector<std::string>{"disconnect", "connect 5 u"}));
}

// These sections arrive as lists but the store holds one entry. An empty list means none, which
// differs from the new record a section starts with. The stored text keeps both entries of the
// last case, with missing fields written out as defaults.
TEST_F(PlayerDataTest, SingleEntrySectionsTakeTheFirstEntryOrNothingAndStoreTheWholeList) {
    struct Case {
        const char* name;
        std::function<bool(PlayerData&)> held;
        const char* key;
        const char* reply;
        const char* stored;
    };
    const Case cases[] = {
        {"special offer, empty", [](PlayerData& d) { return d.SpecialCardShop.has_value(); }, "SyncData.SpecialCardShop",
         R"({"special_card_shop": {"version": "s1", "data": []}})", "s1,[]"},
        {"ranking reward, empty", [](PlayerData& d) { return d.RankingReward.has_value(); }, "SyncData.RankingReward",
         R"({"ranking_reward": {"version": "r1", "data": []}})", "r1,[]"},
        {"chat engine, empty", [](PlayerData& d) { return d.ChatEngine.has_value(); }, "SyncData.ChatEngine",
         R"({"chat_engine": {"version": "e1", "data": []}})", "e1,[]"},
        {"ranking reward, two entries", [](PlayerData& d) { return d.RankingReward && d.RankingReward->RewardGold == 1; },
         "SyncData.RankingReward",
         R"({"ranking_reward": {"version": "r2", "data": [{"reward_gold": 1}, {"reward_gold": 2}]}})",
         R"(r2,[{"ranking":null,"max_top_league_rating_point":0,"total_top_league_rating_point":0,"reward_gold":1,"reward_gem":0},)"
         R"({"ranking":null,"max_top_league_rating_point":0,"total_top_league_rating_point":0,"reward_gold":2,"reward_gem":0}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case gives each of these sections a value again, so an empty list has
        // something to remove.
        PlayerDataManager::Init();
        PlayerData& d = Data();
        d.UpdateSyncData(Sync(c.reply));
        // The expected result is read from the end of the case's name: names ending in "entries"
        // expect a held value. Renaming a case can change what it checks.
        EXPECT_EQ(c.held(d), std::string_view(c.name).ends_with("entries"));
        EXPECT_EQ(StoredSection(c.key), c.stored);
    }
}

// A table of room before, section received and guild calls expected. A guild id of 0, an empty
// address or an empty list means no room, and that leads to a disconnect only if a room is active.
TEST_F(PlayerDataTest, TheChatEngineSectionJoinsLeavesOrKeepsTheGuildRoom) {
    struct Case {
        const char* name;
        std::optional<std::pair<int, std::string>> roomBefore;
        const char* data;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"guild id 0 leaves an active room", std::pair{77, std::string("u1")}, R"([{"url": "u1", "guild_id": 0}])",
         {"disconnect"}},
        {"no entry leaves an active room", std::pair{77, std::string("u1")}, "[]", {"disconnect"}},
        {"an empty address leaves the room", std::pair{77, std::string("u1")}, R"([{"url": "", "guild_id": 77}])",
         {"disconnect"}},
        {"guild id 0 without a room does nothing", std::nullopt, R"([{"url": "u1", "guild_id": 0}])", {}},
        {"a new guild id joins", std::pair{77, std::string("u1")}, R"([{"url": "u1", "guild_id": 78}])",
         {"disconnect", "connect 78 u1"}},
        {"a new address joins", std::pair{77, std::string("u1")}, R"([{"url": "u2", "guild_id": 77}])",
         {"disconnect", "connect 77 u2"}},
        {"the same room again is kept", std::pair{77, std::string("u1")}, R"([{"url": "u1", "guild_id": 77}])", {}},
        {"a first room joins", std::nullopt, R"([{"url": "u1", "guild_id": 77}])", {"disconnect", "connect 77 u1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The section is compared with the guild's room and not with the section before it: the
        // "same room" case follows one with address u2, yet room u1 meets section u1 and is kept.
        guild.room = c.roomBefore;
        guild.active = c.roomBefore.has_value();
        guild.calls.clear();
        Data().UpdateSyncData(Sync(R"({"chat_engine": {"version": "v", "data": )" + std::string(c.data) + "}}"));
        EXPECT_EQ(guild.calls, c.calls);
    }
    // Without a guild subsystem the section is still taken over.
    PlayerDataManager::SetServices({nullptr, &footer});
    // With a null guild service no room is joined or left, but the section's data must still reach
    // the store.
    Data().UpdateSyncData(Sync(R"({"chat_engine": {"version": "w", "data": [{"url": "u", "guild_id": 1}]}})"));
    EXPECT_EQ(Data().ChatEngine->GuildId, 1);
}

// Loading follows the section order of Versions. A text that cannot be split or parsed ends it:
// sections before that point stay loaded and later ones keep their placeholders. LoadSyncData lets
// no exception out, as a throw here would fail the test.
TEST_F(PlayerDataTest, LoadingStopsAtTheFirstUnreadableStoredSection) {
    PP::SetSyncDataCardShop(R"(c1,[{"card_id":12,"publish_date":"","count":3}])");
    PP::SetSyncDataPresent("p1,[]");
    PP::SetSyncDataSpecialCardShop(R"(s1,[{"shop_special_card_id":4}])");
    PP::SetSyncDataMission(R"(m1,[{"mission_id":8}])");
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<std::string> versions;
    };
    const std::string p = kPlaceholder;
    // With damaged presents the card shop, read earlier, still has version c1, while the special
    // offer and the missions are not reached although their texts are fine.
    const Case cases[] = {
        {"all readable", [] {}, {"c1", "p1", p, p, "s1", p, "m1", p}},
        {"card shop without a comma", [] { PP::SetSyncDataCardShop("c1"); }, {p, p, p, p, p, p, p, p}},
        {"presents not a list", [] { PP::SetSyncDataPresent(R"(p1,{"id":1})"); }, {"c1", p, p, p, p, p, p, p}},
        {"presents malformed", [] { PP::SetSyncDataPresent("p1,[{"); }, {"c1", p, p, p, p, p, p, p}},
        // A damaged digest reads as no value: that section stays a placeholder, the rest load.
        {"presents damaged", [this] { store.SetString("production.SyncData.Present", "AAAA,AAAA"); },
         {"c1", p, p, p, "s1", p, "m1", p}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        PP::SetServerVariant("production");  // forget the read caches, as a restart does
        PlayerDataManager::Init();
        PlayerData& d = Data();
        // The list has one entry either way, so the id tells the outcome: 8 means the stored
        // missions replaced this default entry, 0 means they were not loaded.
        d.PlayerMission.push_back({});  // data in memory that no stored section replaces
        d.LoadSyncData();
        EXPECT_EQ(Versions(d.DataHash()), c.versions);
        EXPECT_EQ(d.PlayerMission.size(), 1u);
        EXPECT_EQ(d.PlayerMission[0].MissionId, c.versions[6] == "m1" ? 8 : 0);
        // Repairs the two texts that cases damage, so the next case starts from readable ones.
        PP::SetSyncDataCardShop(R"(c1,[{"card_id":12,"publish_date":"","count":3}])");
        PP::SetSyncDataPresent("p1,[]");
    }
}

TEST_F(PlayerDataTest, AStoredEmptyListLoadsAsAnEmptySectionWithItsVersion) {
    PP::SetSyncDataPresent("p9,[]");
    PP::SetSyncDataChatEngine("e9,[]");
    PlayerData& d = Data();
    // Gives the stored empty list something to replace; an empty list is data and clears the
    // section, unlike a missing text.
    d.Present.push_back({});
    d.LoadSyncData();
    EXPECT_TRUE(d.Present.empty());
    EXPECT_EQ(d.DataHash().Present, "p9");
    // The chat engine held a new record after construction, so having no value here shows that the
    // stored empty list was applied.
    EXPECT_FALSE(d.ChatEngine.has_value());
    EXPECT_EQ(d.DataHash().ChatEngine, "e9");
    // Loading leaves the guild room and the mission listeners alone.
    EXPECT_TRUE(guild.calls.empty());
}

// Splitting at the first comma leaves the commas inside the JSON alone, but it also means that a
// version must not contain one.
TEST_F(PlayerDataTest, StoredTextsSplitAtTheFirstComma) {
    EXPECT_EQ(PlayerData::ToSyncDataJson<JS::CardShop>("v1", {}), "v1,[]");
    // The old value shows that an empty text clears the version as well as returning no list; it
    // is not treated as a format error.
    std::optional<std::string> version = "stale";
    EXPECT_FALSE(PlayerData::FromSyncDataJson<JS::CardShop>("", version).has_value());
    EXPECT_FALSE(version.has_value());
    // EXPECT_THROW checks the type alone, so the inner handler compares the message and throws the
    // exception on for the outer check.
    EXPECT_THROW(
        {
            try {
                PlayerData::FromSyncDataJson<JS::CardShop>("no comma", version);
            } catch (const Common::FormatError& e) {
                EXPECT_STREQ(e.what(), "Invalid SyncData Format");
                throw;
            }
        },
        Common::FormatError);
    const auto list = PlayerData::FromSyncDataJson<JS::CardShop>(R"(v2,[{"card_id":1,"publish_date":"a,b"}])", version);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(version, "v2");
    EXPECT_EQ(list->at(0).PublishDate, "a,b");
}

// The total is the sum of one free and four paid buckets: 100 + 4 * 20 = 180 gold, and 5 + 7 = 12
// gems. Writing a total loses the split, so the paid buckets drop to 0 and the detail counts as
// invalid until the server sends a new one.
TEST_F(PlayerDataTest, WritingGoldPutsTheWholeTotalIntoTheFreeBucket) {
    PlayerData& d = Data();
    JS::Player player;
    player.FreeGold = 100;
    player.PaidGoldAndroidJp = 20;
    player.PaidGoldIosJp = 20;
    player.PaidGoldAndroidOther = 20;
    player.PaidGoldIosOther = 20;
    player.FreeGem = 5;
    player.PaidGemIosOther = 7;
    d.UpdatePlayer(player);
    EXPECT_EQ(d.Gold(), 180);
    EXPECT_EQ(d.Gem(), 12);
    EXPECT_TRUE(d.GoldDetailIsValid());

    int statusEvents = 0;
    auto connection = d.OnPlayerStatusChanged.Connect([&] { ++statusEvents; });
    d.SetGold(150);
    EXPECT_EQ(d.Player.FreeGold, 150);
    EXPECT_EQ(d.Player.PaidGoldAndroidJp + d.Player.PaidGoldIosJp + d.Player.PaidGoldAndroidOther +
                  d.Player.PaidGoldIosOther,
              0);
    EXPECT_EQ(d.Gold(), 150);
    EXPECT_FALSE(d.GoldDetailIsValid());
    // Gold and gems keep separate validity flags: writing gold leaves the gem split valid.
    EXPECT_TRUE(d.GemDetailIsValid());
    d.SetGem(3);
    EXPECT_EQ(d.Player.FreeGem, 3);
    EXPECT_EQ(d.Player.PaidGemIosOther, 0);
    EXPECT_FALSE(d.GemDetailIsValid());
    EXPECT_EQ(statusEvents, 2);

    // The server's split arrives: totals recomputed, split current again.
    d.Player.PaidGoldIosJp = 50;
    // The buckets were changed directly, so this call has to follow to bring the totals up to
    // date: 150 free plus 50 paid gives 200. It makes both splits valid again and raises one
    // status event.
    d.OnUpdateCurrencyDetail();
    EXPECT_EQ(d.Gold(), 200);
    EXPECT_TRUE(d.GoldDetailIsValid() && d.GemDetailIsValid());
    EXPECT_EQ(statusEvents, 3);
}

TEST_F(PlayerDataTest, UpdateTakesOverTheSnapshotAndSetsTheTimeZone) {
    PlayerData& d = Data();
    JS::PlayerData snapshot;
    snapshot.Player.Name = "Ren";
    snapshot.Player.TimeZone = 540;
    snapshot.Player.FreeGold = 7;
    snapshot.Cards = {Card(101, 1, 1, 1)};
    snapshot.Deck.resize(3);
    snapshot.ChestSlots.resize(4);
    int statusEvents = 0, slotEvents = 0;
    auto c1 = d.OnPlayerStatusChanged.Connect([&] { ++statusEvents; });
    auto c2 = d.OnChestSlotStatusChanged.Connect([&] { ++slotEvents; });
    // Makes the gold split invalid on purpose, so that the valid split after Update shows the
    // snapshot restored it. This call is also the first of the two status events.
    d.SetGold(1);
    d.Update(snapshot);
    EXPECT_EQ(d.Player.Name, "Ren");
    EXPECT_EQ(d.Gold(), 7);
    EXPECT_TRUE(d.GoldDetailIsValid());
    // Update writes the zone into the preferences as well, in minutes: 540 is nine hours east.
    // Local dates of the card shop depend on it.
    EXPECT_EQ(PP::TimeZone(), 540);
    EXPECT_EQ(d.Cards().size(), 1u);
    EXPECT_EQ(d.Deck.size(), 3u);
    EXPECT_EQ(statusEvents, 2);
    d.UpdateChestSlots({});
    // The count covers Update too: its four chest slots raised no slot event, so the single one
    // comes from UpdateChestSlots.
    EXPECT_EQ(slotEvents, 1);
    const JS::PlayerData copy = d.CreatePlayerData();
    EXPECT_EQ(Zorvane::Json::JsonMapper::ToJson(copy.Player), Zorvane::Json::JsonMapper::ToJson(d.Player));
    EXPECT_EQ(copy.Cards.size(), 1u);
}

// An entry belongs to today's shop if its date equals the local date or is empty, so card 3
// appears in every selection here.
TEST_F(PlayerDataTest, TodaysCardShopFollowsTheLocalDate) {
    PlayerData& d = Data();
    d.UpdateSyncData(Sync(R"({"card_shop": {"version": "c", "data": [
        {"card_id": 1, "publish_date": "2024-05-01"}, {"card_id": 2, "publish_date": "2024-05-02"},
        {"card_id": 3, "publish_date": ""}]}})"));
    const auto ids = [&] {
        std::vector<int> out;
        for (const auto* entry : d.CardShop()) out.push_back(entry->CardId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{2, 3}));
    // 20:00 UTC on the 1st is already the 2nd at nine hours east; the 1st at five hours west.
    clock.SetUtcNow(DateTime(2024, 5, 1, 20, 0, 0));
    // Changing the clock or the zone does not by itself pick new entries in this test;
    // UpdateCurrentCardShop is called after each change. With this zone local time is 05:00 on the
    // 2nd, and with -300 it is 15:00 on the 1st.
    PP::SetTimeZone(540);
    d.UpdateCurrentCardShop(false);
    EXPECT_EQ(ids(), (std::vector<int>{2, 3}));
    PP::SetTimeZone(-300);
    d.UpdateCurrentCardShop(true);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
    EXPECT_EQ(d.CurrentCardShopDate(), "2024-05-01");
    // A count bought through today's selection is the section's own entry.
    d.CardShop()[0]->Count = 4;
    // The selection points into the full list, so a count written through it reaches the entry
    // that gets merged and stored.
    EXPECT_EQ(d.AllCardShop()[0].Count, 4);
    // The selection was computed three times, once by the section and twice directly, but the
    // footer was told twice: one of the direct calls leaves the badge alone.
    EXPECT_EQ(footer.calls, (std::vector<std::string>{"shop badge", "shop badge"}));
}

// The offer runs from its publish time up to, but not including, the same time a day later:
// 10:00:00 on the 2nd is in, 10:00:00 on the 3rd is out.
TEST_F(PlayerDataTest, APackOfferIsCurrentForOneDayFromItsPublishTime) {
    PlayerData& d = Data();
    d.PackShop.resize(2);
    // The unreadable offer comes first, so the search has to get past it to find the real one.
    d.PackShop[0].PublishDate = "not a date";
    d.PackShop[1].PublishDate = "2024-05-02 10:00:00";
    d.PackShop[1].League = 3;
    struct Case {
        DateTime now;
        bool current;
    };
    const Case cases[] = {
        {DateTime(2024, 5, 2, 9, 59, 59), false},
        {DateTime(2024, 5, 2, 10, 0, 0), true},
        {DateTime(2024, 5, 3, 9, 59, 59), true},
        {DateTime(2024, 5, 3, 10, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.ToString());
        clock.SetUtcNow(c.now);
        logLines.clear();
        const auto* offer = d.GetCurrentPackShop();
        EXPECT_EQ(offer != nullptr, c.current);
        if (offer) {
            EXPECT_EQ(offer->League, 3);
        }
        // The unreadable offer is skipped with a log line, not a failure.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("not a date"), std::string::npos);
    }
}

TEST_F(PlayerDataTest, ResetReturnsTheSectionsToTheirConstructionState) {
    PlayerData& d = Data();
    d.UpdateSyncData(Sync(kAllSections));
    int missionEvents = 0;
    // Connected after the full reply, so the count holds the reset's own event and not the one
    // from loading the missions.
    auto connection = d.OnMissionListChanged.Connect([&] { ++missionEvents; });
    footer.calls.clear();
    d.ResetSyncData(false);
    EXPECT_EQ(Versions(d.DataHash()), std::vector<std::string>(8, kPlaceholder));
    EXPECT_TRUE(d.AllCardShop().empty() && d.CardShop().empty() && d.Present.empty() && d.PackShop.empty());
    // A reset gives back a new record with guild id 0, as after construction, and not the missing
    // value that an empty section leaves.
    ASSERT_TRUE(d.ChatEngine.has_value());
    EXPECT_EQ(d.ChatEngine->GuildId, 0);
    EXPECT_EQ(missionEvents, 1);
    EXPECT_EQ(footer.calls, (std::vector<std::string>{"shop badge"}));
}

TEST_F(PlayerDataTest, AStoreRebuiltFromThePreferencesAfterARestartEqualsTheOneBefore) {
    TestSupport::TempDir dir("zv-playerdata");
    std::string before;
    {
        // The inner scope destroys this file store before a second one opens the same path, so
        // what the second one reads has come through the file. The player store is killed before
        // the preferences are detached.
        Platform::PrefStore::FilePrefStore file(dir.Path() / "prefs.bin");
        PP::Attach(file, clock, prefsHost);
        PP::SetServerVariant("production");
        PlayerDataManager::Init();
        Data().UpdateSyncData(Sync(kAllSections));
        // This writes the count directly instead of going through AddCardShopCount. The next
        // section brings 1 for the same card and day, so the merge keeps the higher 2 and stores
        // it.
        Data().CardShop()[0]->Count = 2;  // bought locally, stored with the next card-shop section
        Data().UpdateSyncData(Sync(R"({"card_shop": {"version": "cs-v3", "data": [
            {"card_id": 12, "publish_date": "2024-05-02", "count": 1}]}})"));
        before = Snapshot(Data());
        PlayerDataManager::Kill();
        PP::Detach();
    }
    Platform::PrefStore::FilePrefStore file(dir.Path() / "prefs.bin");
    PP::Attach(file, clock, prefsHost);
    PP::SetServerVariant("production");
    PlayerDataManager::Init();
    guild.calls.clear();
    // The title's order at login.
    Data().LoadSyncData();
    // The snapshot contains today's selection, so the selection is computed after the list has
    // been loaded.
    Data().UpdateCurrentCardShop(false);
    EXPECT_EQ(Snapshot(Data()), before);
    // Equal snapshots alone would also pass if the local count had been lost before the restart;
    // this makes sure it was there.
    EXPECT_NE(before.find("\"count\":2"), std::string::npos);
    PlayerDataManager::Kill();
    PP::Detach();
    // Puts the fixture's own store back, since the file store is a local of this test and is
    // destroyed at its end.
    PP::Attach(store, clock, prefsHost);
}

// Copies bought here wait unbooked until a section shows them; a section never takes them back, the
// stored copy holds only what the server booked, and once their purchase is dropped unanswered the
// next section of the offer sets its count.
TEST_F(PlayerDataTest, UnbookedCopiesOfAnOfferAreKeptApartFromTheBookedOnes) {
    const std::string today = "2024-05-02";
    const auto section = [&](const char* version, int count) {
        return Sync(std::string(R"({"card_shop": {"version": ")") + version + R"(", "data": [{"card_id": 12, "publish_date": ")" +
                    today + R"(", "count": )" + std::to_string(count) + "}]}}");
    };
    // The booked count becomes the higher of the old one and the server's, and each newly booked
    // copy uses up a waiting one. With 1 booked, 2 bought and a server count of 2, one copy is
    // booked: 2 are stored, 1 still waits and 3 are shown. After a drop nothing waits, so the
    // booked count is shown alone: with 3 booked, 1 bought and a server count of 1 the shown 4
    // returns to 3.
    const struct {
        const char* name;
        int booked;         // the server's count before
        int bought;         // copies bought here
        bool dropped;       // their purchase dropped unanswered
        int server;         // the next section's count
        int held, stored, unbooked;  // after it
    } cases[] = {
        {"not booked yet", 1, 2, false, 1, 3, 1, 2},
        {"one of two booked", 1, 2, false, 2, 3, 2, 1},
        {"both booked", 1, 2, false, 3, 3, 3, 0},
        {"dropped", 1, 2, true, 1, 1, 1, 0},
        {"dropped, the server lower", 3, 1, true, 1, 3, 3, 0},
        {"dropped, the server higher", 1, 1, true, 5, 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData& d = Data();
        // Without the reset the counts of the case before would be merged into this one, as all
        // cases use the same card and date.
        d.ResetSyncData(false);
        d.UpdateSyncData(section("c1", c.booked));
        ASSERT_EQ(d.CardShop().size(), 1u);
        d.AddCardShopCount(*d.CardShop()[0], c.bought);
        EXPECT_EQ(d.CardShop()[0]->Count, c.booked + c.bought);
        EXPECT_EQ(d.UnbookedCardShopCount(12, today), c.bought);
        // Dropping forgets that the copies are waiting but leaves the shown count as it is; the
        // next section corrects it.
        if (c.dropped) d.DropUnbookedCardShopCounts();
        EXPECT_EQ(d.CardShop()[0]->Count, c.booked + c.bought) << "nothing is rolled back before the section";
        d.UpdateSyncData(section("c2", c.server));
        EXPECT_EQ(d.CardShop()[0]->Count, c.held);
        EXPECT_EQ(d.UnbookedCardShopCount(12, today), c.unbooked);
        // The stored count leaves out waiting copies: in the first case 3 are held but 1 is
        // stored.
        EXPECT_EQ(StoredSection("SyncData.CardShop"), "c2,[{\"card_id\":12,\"publish_date\":\"" + today +
                                                          "\",\"count\":" + std::to_string(c.stored) + "}]");
    }
}
