/*
 * Pins the JSON text of the records that create, start, end and cancel a battle. Fresh records are
 * compared with literal tables, stored replies are read and written back byte for byte, and small
 * hand-written texts cover absent and null members. The expected strings fix the key order as well
 * as the values, so reordering members breaks these tests just as a changed default does.
 * JsonMapper does the conversion in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "json/JsonException.h"
#include "schema/BattleMatching.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonException;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

TEST(BattleMatching, ConstructedRecordsWriteTheirTables) {
    // Each row pairs a record type with the text its default construction writes, where the $
    // names stand for nested records such as the envelope under meta. An unset battle_type is
    // written as null in most rows, but BattleCreateRequest leaves the key out altogether.
    // Changing a member between these two forms changes the text that is sent.
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(BattleCreateRequest, R"({"meta":$REQ})"),
        ZV_CONSTRUCTED(BattleCreateResponse,
                       R"({"meta":$RESP,"battle_type":null,"room_id":"","battle_engine":"","battle_engine_url":""})"),
        ZV_CONSTRUCTED(BattleInfoGetRequest, R"({"meta":$REQ,"battle_type":null,"room_id":""})"),
        ZV_CONSTRUCTED(BattleInfoGetResponse, R"({"meta":$RESP,"battle_players":[],"auth_token":""})"),
        ZV_CONSTRUCTED(CommonPlayerBattlesDefinitionsBattlePlayer, R"({"player":$BPP,"deck":[]})"),
        ZV_CONSTRUCTED(CommonPlayerBattlesDefinitionsBattlePlayerPlayer,
                       R"({"id":0,"name":"","rank":0,"rating_point":0,"ranking":null})"),
        ZV_CONSTRUCTED(CommonPlayerBattlesDefinitionsBattlePlayerGuild, R"({"name":"","icon":0})"),
        ZV_CONSTRUCTED(CommonPlayerBattlesDefinitionsBattleDeckItems, R"({"card_id":-1,"level":1})"),
        ZV_CONSTRUCTED(BattleNpcGetRequest, R"({"meta":$REQ,"npc_player_count":0})"),
        ZV_CONSTRUCTED(BattleNpcGetResponse, R"({"meta":$RESP,"npc_players":[]})"),
        ZV_CONSTRUCTED(BattleStartRequest,
                       R"({"meta":$REQ,"battle_type":null,"room_id":"","battle_player_ids":[],"is_com_battle":0})"),
        ZV_CONSTRUCTED(BattleStartResponse, R"({"meta":$RESP,"npc_players":[]})"),
        ZV_CONSTRUCTED(BattleEndRequest,
                       R"({"meta":$REQ,"room_id":"","end_datetime":"","battle_log":"","battle_hash":"","status":0,)"
                       R"("battle_point":0,"recommend_point":0})"),
        ZV_CONSTRUCTED(BattleEndResponse,
                       R"({"meta":$RESP,"player":$PLAYER,"battle_point":0,"guild_battle_point":0,"rating_point":0,)"
                       R"("slot_no":null,"chest_id":0,"chest_slots":[],"gold":0,"bonus_gold":0,"is_enemy_higher_rank":0,)"
                       R"("player_battle_id":0,"today_remaining_battle_reward_count":0})"),
        ZV_CONSTRUCTED(BattleCancelRequest, R"({"meta":$REQ,"battle_type":null,"room_id":""})"),
    });
}

TEST(BattleMatching, RepliesRoundTripByteForByte) {
    // The helper returns the record it read, so the checks below look at members after the byte
    // comparison. They catch a value that lands in the wrong member, which a round trip alone
    // would not show.
    const auto create = ExpectByteExactRoundTrip<S::BattleCreateResponse>("battle_create_reply.json");
    EXPECT_EQ(create.BattleType, S::BattleType::FreeSingle);
    EXPECT_EQ(create.MatchmakeToken, "0042");
    // The envelope is optional, so its presence has to be settled before it is dereferenced.
    ASSERT_TRUE(create.Meta.has_value());
    EXPECT_EQ(create.Meta->SerialNumber, 41);

    const auto info = ExpectByteExactRoundTrip<S::BattleInfoGetResponse>("battle_info_get_reply.json");
    ASSERT_EQ(info.BattlePlayers.size(), 2u);
    // The fixture's second player has no guild, which covers the optional member inside a list.
    EXPECT_FALSE(info.BattlePlayers[1].Guild.has_value());
    EXPECT_EQ(info.AuthToken, "eyJyb29tIjoiZnJlZS0wMDQyIn0.sig");

    const auto start = ExpectByteExactRoundTrip<S::BattleStartResponse>("battle_start_reply.json");
    ASSERT_EQ(start.NpcPlayers.size(), 1u);
    EXPECT_EQ(start.NpcPlayers[0].Player.IsNpcPartner, 1);
    EXPECT_EQ(start.NpcPlayers[0].Deck.size(), 8u);

    const auto end = ExpectByteExactRoundTrip<S::BattleEndResponse>("battle_end_reply.json");
    EXPECT_EQ(end.SlotNo, 3);
    EXPECT_EQ(end.PlayerBattleId, 5531087);
    EXPECT_EQ(end.ChestSlots.size(), 4u);
    EXPECT_EQ(end.Player.Id, 104233);
    // Both levels are optional. The check tests Meta first and Mission second, and ends the test
    // before either is dereferenced while empty.
    ASSERT_TRUE(end.Meta && end.Meta->SyncData.Mission);
    EXPECT_EQ(end.Meta->SyncData.Mission->Data.size(), 2u);
}

TEST(BattleMatching, NewCreateRequestWritesOnlyTheEnvelopeAndEachSetMemberJoinsIt) {
    // The envelope is written once and spliced into the expected strings, so these tests do not
    // depend on what a default RequestMeta contains.
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    S::BattleCreateRequest request;
    // All four members besides the envelope are optional and unset here, so no key follows meta.
    EXPECT_EQ(JsonMapper::ToJson(request), R"({"meta":)" + meta + "}");

    request.BattleType = S::BattleType::Tag;
    request.PartnerPlayerId = 2201;
    request.MatchmakeToken = "gb-7009-1f";
    // A member set to false is still set, so the key is written. Only an empty optional is left
    // out.
    request.IsGuildFree = false;
    const std::string full = R"({"meta":)" + meta +
                             R"(,"battle_type":2,"partner_player_id":2201,"matchmake_token":"gb-7009-1f","is_guild_free":false})";
    EXPECT_EQ(JsonMapper::ToJson(request), full);
    // Reading the full text and writing it again shows that each of the optional members is also
    // read back.
    EXPECT_EQ(JsonMapper::ToJson(JsonMapper::ToObject<S::BattleCreateRequest>(full)), full);
}

TEST(BattleMatching, BattleTypeTravelsAsItsNumber) {
    S::BattleStartRequest start;
    start.BattleType = S::BattleType::FreeTag;
    start.RoomId = "free-0042";
    start.BattlePlayerIds = {104233, 2201, 0, 0};
    const std::string text = JsonMapper::ToJson(start);
    // FreeTag is written as the number 4, where Tag was 2 in the test above. The closing brace in
    // the searched text pins is_com_battle as the last key, and the zeros in the id list are kept
    // as entries.
    EXPECT_NE(text.find(R"("battle_type":4,"room_id":"free-0042","battle_player_ids":[104233,2201,0,0],"is_com_battle":0})"),
              std::string::npos)
        << text;
    // A room kind the server sends as text is refused, not guessed.
    EXPECT_THROW(JsonMapper::ToObject<S::BattleCreateResponse>(R"({"battle_type":"Single"})"), JsonException);
    // A null kind reads as none, whether the member is optional or not.
    EXPECT_EQ(JsonMapper::ToObject<S::BattleCreateResponse>(R"({"battle_type":null})").BattleType, std::nullopt);
}

TEST(BattleMatching, BattlePlayerWithoutGuildHasNone) {
    // An absent guild and an explicit null must give the same result, so both texts go through the
    // same checks.
    for (const char* text : {R"({"player":{"id":5},"deck":[{"card_id":3}]})",
                             R"({"player":{"id":5},"guild":null,"deck":[{"card_id":3}]})"}) {
        const auto player = JsonMapper::ToObject<S::CommonPlayerBattlesDefinitionsBattlePlayer>(text);
        EXPECT_FALSE(player.Guild.has_value()) << text;
        ASSERT_EQ(player.Deck.size(), 1u);
        EXPECT_EQ(player.Deck[0].Level, 1) << "an absent level keeps its construction value";
        // Writing fills in the members the text left out, such as name and rank. The two kinds of
        // empty value differ here: ranking is written as null, while guild loses its key.
        EXPECT_EQ(JsonMapper::ToJson(player),
                  R"({"player":{"id":5,"name":"","rank":0,"rating_point":0,"ranking":null},"deck":[{"card_id":3,"level":1}]})");
    }
}

TEST(BattleMatching, EndResponseWithoutChestKeepsSlotNull) {
    // This text has no meta key, which is a different case from the null meta read at the end of
    // the test. An absent member keeps what the constructor gave it, and a null one is cleared.
    const auto end = JsonMapper::ToObject<S::BattleEndResponse>(R"({"slot_no":null,"chest_id":0,"gold":12})");
    EXPECT_EQ(end.SlotNo, std::nullopt);
    EXPECT_EQ(end.Gold, 12);
    EXPECT_TRUE(end.Meta.has_value()) << "a reply without meta keeps the constructed envelope";
    // "meta": null empties the envelope so the classification can refuse the reply.
    EXPECT_FALSE(JsonMapper::ToObject<S::BattleEndResponse>(R"({"meta":null})").Meta.has_value());
}

}  // namespace
