// The envelope and login records: construction values and their JSON text.
#include "schema/PlayerAccount.h"

#include "json/JsonMapper.h"
#include "schema/WebApiEnvelope.h"

#include <gtest/gtest.h>

using Zorvane::Json::JsonMapper;
namespace JS = Zorvane::JsonSchema;

// Whole texts are compared, so key names, key order and the values of freshly constructed records
// are all pinned. An optional part that holds nothing leaves no key at all: the plain meta text,
// for example, has none for its KPI log.
TEST(PlayerAccountRecords, NewRecordsWriteTheirTables) {
    const std::string meta =
        R"({"request_datetime":"","player_id":0,"os":"","app_version":"","resource_version":"","serial_number":0,)"
        R"("data_hash":{"present":"","information":"","card_shop":"","pack_shop":""}})";
    // The device keys keep capitalised names while the other records use lower case with
    // underscores, so one naming rule cannot serve both.
    const std::string device = R"({"DeviceName":"","DeviceModel":"","DeviceModelAdditional":"","DeviceType":"",)"
                               R"("OperatingSystem":"","GraphicsDeviceVendor":"","GraphicsDeviceName":"","GraphicsDeviceType":""})";
    // The JSON is produced while the table is built; the loop further down merely compares strings
    // and names the failing record.
    const struct {
        const char* name;
        std::string json;
        std::string expected;
    } rows[] = {
        {"RequestMeta", JsonMapper::ToJson(JS::RequestMeta{}), meta},
        {"EmptyRequest", JsonMapper::ToJson(JS::EmptyRequest{}), R"({"meta":)" + meta + "}"},
        {"RequestMetaForLogin", JsonMapper::ToJson(JS::RequestMetaForLogin{}),
         R"({"request_datetime":"","os":"","app_version":"","data_hash":{"present":"","information":"","card_shop":"","pack_shop":""}})"},
        {"RequestMetaForTransfer", JsonMapper::ToJson(JS::RequestMetaForTransfer{}), R"({"request_datetime":"","os":"","app_version":""})"},
        {"PlayerCreateRequest", JsonMapper::ToJson(JS::PlayerCreateRequest{}),
         R"({"meta":{"request_datetime":"","os":"","app_version":""},"name":"","locale":"","time_zone":0})"},
        {"PlayerLoginByOsIdRequest", JsonMapper::ToJson(JS::PlayerLoginByOsIdRequest{}),
         R"({"meta":{"request_datetime":"","os":"","app_version":""},"external_auth":{"game_center":)"
         R"({"os_id":"","public_key_url":"","signature":"","data":""},"google_play":{"os_id":"","auth_token":""}}})"},
        {"PlayerLoginByTransferCodeRequest", JsonMapper::ToJson(JS::PlayerLoginByTransferCodeRequest{}),
         R"({"meta":{"request_datetime":"","os":"","app_version":""},"code":""})"},
        {"PlayerInfoGetRequest", JsonMapper::ToJson(JS::PlayerInfoGetRequest{}), R"({"meta":)" + meta + R"(,"player_id":0})"},
        {"PlayerNameSetRequest", JsonMapper::ToJson(JS::PlayerNameSetRequest{}), R"({"meta":)" + meta + R"(,"name":""})"},
        {"KPILog", JsonMapper::ToJson(JS::KPILog{}), R"({"Device":)" + device + "}"},
        {"ErrorResponse", JsonMapper::ToJson(JS::CommonResponseDefinitionsErrorResponse{}), R"({"message":"","reason":"","status":0})"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.json, r.expected);
    }
    JS::PlayerCreateRequest debug;
    // The PlayerCreateRequest row above shows no "is_debug" key, so the flag is written once it
    // has been set and left out otherwise.
    debug.IsDebug = true;
    EXPECT_NE(JsonMapper::ToJson(debug).find(R"("is_debug":true)"), std::string::npos);
}

TEST(PlayerAccountRecords, LoginAnswersReadWithAndWithoutTheirOptionalParts) {
    // The smallest useful login answer: the guild and chat parts are missing, and the player data
    // is an explicit null.
    const auto bare = JsonMapper::ToObject<JS::PlayerLoginResponse>(
        R"({"meta":{"status":200,"player_id":5},"access_token":"tok","player_data":null,"review_status":2})");
    // An assertion, because the next line dereferences the optional envelope.
    ASSERT_TRUE(bare.Meta);
    EXPECT_EQ(bare.Meta->PlayerId, 5);
    EXPECT_EQ(bare.AccessToken, "tok");
    EXPECT_FALSE(bare.Guild);
    EXPECT_FALSE(bare.ChatEngine);
    EXPECT_TRUE(bare.PlayerData.Cards.empty()) << "a null keeps the constructed player data";
    EXPECT_EQ(bare.ReviewStatus, 2);

    // The opposite case, with the optional parts filled in. It also carries an unknown key with
    // nested content, which the reader has to skip without losing the fields around it.
    const auto full = JsonMapper::ToObject<JS::PlayerLoginByTransferCodeResponse>(
        R"({"meta":{"maintenance":{"start_datetime":"2020-01-01 00:00:00","end_datetime":null},)"
        R"("sync_data":{"chat_engine":{"version":"c1","data":[{"engine":"e","url":"wss://chat","guild_id":8}]}}},)"
        R"("chat_engine":{"engine":"e","url":"wss://chat","guild_id":8},"guild":{"id":8,"name":"Fox"},)"
        R"("today_remaining_battle_reward_count":3,"unknown":{"deep":[1,2]}})");
    ASSERT_TRUE(full.Guild);
    EXPECT_EQ(full.Guild->Name, "Fox");
    ASSERT_TRUE(full.ChatEngine);
    // The chat engine appears twice in this answer, directly and inside the sync data, and the two
    // are read into separate places.
    EXPECT_EQ(full.ChatEngine->GuildId, 8);
    EXPECT_EQ(full.TodayRemainingBattleRewardCount, 3);
    ASSERT_TRUE(full.Meta->Maintenance);
    // A null end reads as the empty text, the same value a window without an end is built from.
    EXPECT_EQ(full.Meta->Maintenance->EndDatetime, "");
    ASSERT_TRUE(full.Meta->SyncData.ChatEngine);
    // The sync section wraps its entries in a versioned list, hence the extra step through Data;
    // at(0) throws if the list came out empty.
    EXPECT_EQ(full.Meta->SyncData.ChatEngine->Data.at(0).Url, "wss://chat");

    // "meta": null leaves no envelope, which the classification refuses.
    EXPECT_FALSE(JsonMapper::ToObject<JS::EmptyResponse>(R"({"meta":null})").Meta);
    EXPECT_TRUE(JsonMapper::ToObject<JS::EmptyResponse>(R"({})").Meta) << "an absent one stays constructed";

    // The empty meta object is enough here, since reading a record does not judge its envelope.
    const auto info = JsonMapper::ToObject<JS::PlayerInfoGetResponse>(
        R"({"meta":{},"guild_members":[{"id":1,"guild_id":8,"player_id":5,"position":2,"name":"n","created":"c"}]})");
    ASSERT_TRUE(info.GuildMembers);
    EXPECT_EQ(info.GuildMembers->at(0).Position, 2);
    // Members can arrive without the guild itself, so code that has one must not assume the other.
    EXPECT_FALSE(info.Guild);
}
