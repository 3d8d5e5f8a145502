/*
 * Checks that a battle record is written as the same bytes each time, whether it is built in code
 * or read from stored text. Player() and SampleRecord() build a small battle with fixed values,
 * and Fixture() loads a stored one. The order of the keys and the treatment of empty optionals are
 * part of the expected text. The last test shows why that matters, since an MD5 digest is taken
 * over the written bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/HashUtilities.h"
#include "json/JsonMapper.h"
#include "schema/BattleRecord.h"

namespace {

using Zorvane::Json::JsonMapper;
namespace S = Zorvane::JsonSchema;

// Binary mode keeps line ends untouched, which a byte comparison needs. A file that cannot be
// opened gives an empty string, so callers have to check for that.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/json/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

S::CommonPlayerBattlesDefinitionsBattlePlayer Player(int id, const char* name, int firstCard) {
    S::CommonPlayerBattlesDefinitionsBattlePlayer p;
    p.Player.Id = id;
    p.Player.Name = name;
    p.Player.Rank = 4;
    p.Player.RatingPoint = 1200;
    // The deck holds eight consecutive card ids at level 3, so firstCard 20 gives the cards 20 to
    // 27.
    for (int i = 0; i < 8; ++i) p.Deck.push_back({firstCard + i, 3});
    return p;
}

S::BattleRecord SampleRecord() {
    S::BattleRecord r;
    r.Version = "1.0.0";
    r.ResourceVersion = "r7";
    r.Time = 123456;
    r.Comments = "2024-01-02 03:04:05";
    r.BattlePoints = {40, 12};
    r.WinnerTeamId = 0;
    r.Players = {Player(7, "Ann", 1), Player(9, "Bo", 20)};
    // The inner braces are one command pack each, holding a single list of integers. The list
    // lengths differ by kind: the pack starting with 2 has eight entries and the one starting with
    // 4 has five.
    r.Commands = {{{2, 1150, 0, 0, 1003, 45, 20, 1150}}, {{4, 1200, 1, 0, 3}}};
    return r;
}

TEST(BattleRecord, NewRecordWritesEveryKeyInOrderWithItsDefault) {
    EXPECT_EQ(JsonMapper::ToJson(S::BattleRecord{}),
              R"({"version":"","resource_version":"","time":0,"comments":"","battle_points":[],"winner_team_id":0,)"
              R"("rating_point":0,"player_battle_id":0,"players":[],"commands":[]})");
    EXPECT_EQ(JsonMapper::ToJson(S::BattleCommandPack{}), R"({"c":[]})");
}

TEST(BattleRecord, WritesCommandsAsCEntriesAndLeavesNullOptionalsOut) {
    const std::string text = JsonMapper::ToJson(SampleRecord());
    // No guild, partner or npc flag: those keys are absent; the unranked ranking stays a null.
    const std::string ann =
        R"({"player":{"id":7,"name":"Ann","rank":4,"rating_point":1200,"ranking":null},"deck":[)"
        R"({"card_id":1,"level":3},{"card_id":2,"level":3},{"card_id":3,"level":3},{"card_id":4,"level":3},)"
        R"({"card_id":5,"level":3},{"card_id":6,"level":3},{"card_id":7,"level":3},{"card_id":8,"level":3}]})";
    // Cuts the text just before the first player, so the head of the record is compared exactly
    // and apart from the players.
    EXPECT_EQ(text.substr(0, text.find(R"({"player")")),
              R"({"version":"1.0.0","resource_version":"r7","time":123456,"comments":"2024-01-02 03:04:05",)"
              R"("battle_points":[40,12],"winner_team_id":0,"rating_point":0,"player_battle_id":0,"players":[)");
    EXPECT_NE(text.find(ann), std::string::npos);
    EXPECT_EQ(text.find("guild"), std::string::npos);
    EXPECT_EQ(text.find("partner_player_id"), std::string::npos);
    // Takes everything from the commands key to the end, which also proves that nothing is written
    // after the commands.
    EXPECT_EQ(text.substr(text.find(R"("commands")")),
              R"("commands":[{"c":[2,1150,0,0,1003,45,20,1150]},{"c":[4,1200,1,0,3]}]})");
}

TEST(BattleRecord, StoredTextRoundTripsByteForByte) {
    const std::string text = Fixture("battle_record.json");
    // Without this check, a missing fixture would only show up later as a confusing parse error.
    ASSERT_FALSE(text.empty());
    const auto record = JsonMapper::ToObject<S::BattleRecord>(text);
    EXPECT_EQ(JsonMapper::ToJson(record), text);
    // Laid out differently, with its keys in alphabetical order, it still writes the same bytes.
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<S::BattleRecord>(nlohmann::json::parse(text).dump(2))), text);

    ASSERT_EQ(record.Players.size(), 2u);
    // The stored time is negative, so the member has to stay signed.
    EXPECT_EQ(record.Time, -1851326465);
    EXPECT_EQ(record.Players[0].Player.Name, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \"Fox\"");
    ASSERT_TRUE(record.Players[0].Guild);
    EXPECT_EQ(record.Players[0].Guild->Icon, 3);
    EXPECT_FALSE(record.Players[1].Guild);
    EXPECT_EQ(record.Players[1].Player.IsNpcPartner, 1);
    ASSERT_EQ(record.Commands.size(), 4u);
    EXPECT_EQ(record.Commands[2].C, (std::vector<int32_t>{2, 1580, 0, 2, 12, 30, 9, 1560}));
}

TEST(BattleRecord, TwoRecordsOfOneBattleDifferOnlyInComments) {
    S::BattleRecord first = SampleRecord();
    S::BattleRecord second = SampleRecord();
    second.Comments = "2024-01-02 03:04:09";
    const std::string a = JsonMapper::ToJson(first);
    const std::string b = JsonMapper::ToJson(second);
    ASSERT_NE(a, b);
    // Both records are equal up to the comment, so the position found in the first one is valid
    // for the second too. The text before it and the text after it are then compared separately,
    // leaving the comment as the only difference.
    const auto at = a.find(first.Comments);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(a.substr(0, at), b.substr(0, at));
    EXPECT_EQ(a.substr(at + first.Comments.size()), b.substr(at + second.Comments.size()));
    // The digest is taken over these bytes, so writing again gives the same one.
    using Modules::Common::HashUtilities;
    EXPECT_EQ(HashUtilities::CalcMD5(JsonMapper::ToJson(first)), HashUtilities::CalcMD5(a));
    EXPECT_NE(HashUtilities::CalcMD5(a), HashUtilities::CalcMD5(b));
}

}  // namespace
