/*
 * Checks the player, sync and battle player records against stored JSON. Fixture loads a file as
 * raw bytes, and ExpectByteExactRoundTrip reads them into a record and demands the same bytes
 * back. Further tests look at single members, at the text of default-built records, and at input
 * cut short at every length, which must raise JsonException.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonMapper.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"
#include "schema/PlayerData.h"
#include "schema/SyncData.h"

namespace {

using Zorvane::Json::JsonException;
using Zorvane::Json::JsonMapper;
namespace S = Zorvane::JsonSchema;

// Binary mode keeps line endings as stored, which byte-exact comparison needs. A file that cannot
// be opened gives an empty string and no error here.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/json/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Must return void because ASSERT_FALSE returns from the function; it leaves this helper only, not
// the calling test. The second comparison passes the text through nlohmann::json, which by default
// keeps object keys sorted, so the reader must match keys by name while the writer still uses the
// record's own order.
template <class T>
void ExpectByteExactRoundTrip(const std::string& text) {
    // An unreadable fixture arrives as an empty string and is stopped here, before it reaches the
    // mapper.
    ASSERT_FALSE(text.empty());
    const T record = JsonMapper::ToObject<T>(text);
    EXPECT_EQ(JsonMapper::ToJson(record), text);
    // Whitespace and layout do not matter to the reader.
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<T>(nlohmann::json::parse(text).dump(2))), text);
}

TEST(Records, FixturesRoundTripByteForByte) {
    ExpectByteExactRoundTrip<S::PlayerData>(Fixture("player_data.json"));
    ExpectByteExactRoundTrip<S::SyncData>(Fixture("sync_data.json"));
    ExpectByteExactRoundTrip<std::vector<S::CommonPlayerBattlesDefinitionsBattlePlayer>>(Fixture("battle_players.json"));
}

TEST(Records, FixturesReadIntoTheRightMembers) {
    const auto data = JsonMapper::ToObject<S::PlayerData>(Fixture("player_data.json"));
    EXPECT_EQ(data.Player.Name, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xA4\xAA\xE9\x83\x8E \xC3\xA9");
    EXPECT_EQ(data.Player.League, 3);
    EXPECT_EQ(data.Player.InvitedGuildId, std::nullopt);
    EXPECT_EQ(data.Player.DonateCount, 57);
    ASSERT_EQ(data.ChestSlots.size(), 4u);
    EXPECT_TRUE(data.ChestSlots[1].IsVideo);
    EXPECT_EQ(data.ChestSlots[2].ChestId, std::nullopt);
    ASSERT_EQ(data.Deck.size(), 3u);
    EXPECT_EQ(data.Deck[2].Cards.size(), 8u);
    EXPECT_EQ(data.Cards.size(), 24u);

    const auto sync = JsonMapper::ToObject<S::SyncData>(Fixture("sync_data.json"));
    ASSERT_TRUE(sync.Present && sync.ChatEngine && sync.RankingReward);
    EXPECT_EQ(sync.Present->Data[0].Description, "Line one\nLine two \"quoted\" \\ back/slash\ttab");
    EXPECT_EQ(sync.Information->Data[0].FromGuildName, "Fox Den \xF0\x9F\xA6\x8A");
    EXPECT_EQ(sync.ChatEngine->Data[0].GuildId, 881);
    EXPECT_EQ(sync.RankingReward->Data[0].Ranking, std::nullopt);

    const auto players =
        JsonMapper::ToObject<std::vector<S::CommonPlayerBattlesDefinitionsBattlePlayer>>(Fixture("battle_players.json"));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].Player.PartnerPlayerId, 2201);
    EXPECT_FALSE(players[1].Guild.has_value());
    EXPECT_EQ(players[1].Player.Ranking, 88);
    EXPECT_EQ(players[1].Deck.size(), 8u);
}

TEST(Records, ConstructionDefaults) {
    // The sections of SyncData are optional, so an untouched one writes no keys at all.
    EXPECT_EQ(JsonMapper::ToJson(S::SyncData{}), "{}");
    EXPECT_EQ(JsonMapper::ToJson(S::SyncDataMission{}), R"({"version":"","data":[]})");
    // Default card ids are -1, not 0. Default levels differ by record: 0 in PlayerCard and
    // PlayerDeckCard, but 1 in the battle deck item further down.
    EXPECT_EQ(JsonMapper::ToJson(S::PlayerCard{}), R"({"id":0,"card_id":-1,"level":0,"count":0})");
    EXPECT_EQ(JsonMapper::ToJson(S::PlayerDeckCard{}), R"({"card_id":-1,"level":0})");
    EXPECT_EQ(JsonMapper::ToJson(S::ChestSlot{}),
              R"({"slot_no":0,"player_chest_slot_id":null,"chest_id":null,"league":null,"chest_type":null,)"
              R"("release_datetime":"","is_video":false})");
    EXPECT_EQ(JsonMapper::ToJson(S::CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop{}),
              R"({"shop_special_card_id":0,"card_id":-1,"card_count":0,"gem_price":null,"gold_price":null,)"
              R"("start_datetime":"","end_datetime":"","is_purchased":0})");
    EXPECT_EQ(JsonMapper::ToJson(S::CommonPlayerBattlesDefinitionsBattlePlayer{}),
              R"({"player":{"id":0,"name":"","rank":0,"rating_point":0,"ranking":null},"deck":[]})");
    EXPECT_EQ(JsonMapper::ToJson(S::CommonPlayerBattlesDefinitionsBattleDeckItems{}), R"({"card_id":-1,"level":1})");
    const std::string player = JsonMapper::ToJson(S::PlayerData{});
    // The prefix is exactly 28 characters, up to and including the comma after the empty name;
    // changing the literal means changing the count.
    EXPECT_EQ(player.substr(0, 28), R"({"player":{"id":0,"name":"",)");
    const std::string tail = R"("win_count":0,"donate_count":0},"chest_slots":[],"deck":[],"cards":[]})";
    EXPECT_EQ(player.substr(player.size() - tail.size()), tail);
}

TEST(Records, EveryTruncationOfAFixtureFails) {
    const std::string text = Fixture("sync_data.json");
    // The loop stops before the full length, since the whole text is valid. Length 0 is included,
    // so empty input must throw too. A trailing newline in the fixture would break this, because
    // cutting it off leaves a complete document.
    for (size_t n = 0; n < text.size(); ++n) {
        EXPECT_THROW(JsonMapper::ToObject<S::SyncData>(std::string_view(text).substr(0, n)), JsonException) << n;
    }
}

}  // namespace
