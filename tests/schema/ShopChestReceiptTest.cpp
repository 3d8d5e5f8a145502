/*
 * Checks the JSON text of the shop, chest and receipt records in both directions. The helpers in
 * WebApiRecordTesting cover what is common: ExpectConstructed compares default records with
 * literal texts, and ExpectByteExactRoundTrip reads a stored reply and writes it back. The
 * remaining tests fix rules those helpers cannot show: which optional members a request writes,
 * which values of a kind are refused, and which defaults survive when an entry is incomplete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WebApiRecordTesting.h"
#include "json/JsonException.h"
#include "schema/ShopChestReceipt.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonException;
using Zorvane::Json::JsonMapper;
using WebApiRecordTesting::ExpectByteExactRoundTrip;

// A changed default or member order fails here in the written, read-from-{} and read-back
// comparisons alike. An unset slot_id is written as null by BattleChestUnlockStartRequest, while
// TreasureOpenRequest leaves its unset members out, so the two must not be unified.
TEST(ShopChestReceipt, ConstructedRecordsWriteTheirTables) {
    WebApiRecordTesting::ExpectConstructed({
        ZV_CONSTRUCTED(ShopSoftPurchaseRequest, R"({"meta":$REQ,"gold_count":0})"),
        ZV_CONSTRUCTED(ShopSpecialCardRequest, R"({"meta":$REQ,"shop_special_card_id":0})"),
        ZV_CONSTRUCTED(BattleChestUnlockStartRequest, R"({"meta":$REQ,"slot_id":null,"chest_id":0})"),
        ZV_CONSTRUCTED(BattleChestUnlockStartResponse, R"({"meta":$RESP,"player":$PLAYER,"chest_slots":[]})"),
        ZV_CONSTRUCTED(TreasureOpenRequest, R"({"meta":$REQ,"type":0})"),
        ZV_CONSTRUCTED(TreasureOpenResponse,
                       R"({"meta":$RESP,"chest":{"gold":0,"gem":0,"experience":0,"cards":[]},"player":$PLAYER,)"
                       R"("chest_slots":[],"cards":[]})"),
        ZV_CONSTRUCTED(TreasureOpenResponseChest, R"({"gold":0,"gem":0,"experience":0,"cards":[]})"),
        ZV_CONSTRUCTED(TreasureOpenResponseChestCardsItems, R"({"card_id":-1,"card_count":0})"),
        ZV_CONSTRUCTED(GemReceiptVerifyRequest, R"({"meta":$REQ,"os":"","item_code":"","data":""})"),
        ZV_CONSTRUCTED(PackReceiptVerifyRequest, R"({"meta":$REQ,"os":"","item_code":"","data":""})"),
        ZV_CONSTRUCTED(PackReceiptVerifyResponse, R"({"meta":$RESP,"player_data":$PLAYERDATA})"),
    });
}

TEST(ShopChestReceipt, RepliesRoundTripByteForByte) {
    const auto unlock = ExpectByteExactRoundTrip<S::BattleChestUnlockStartResponse>("battle_chest_unlock_start_reply.json");
    EXPECT_EQ(unlock.ChestSlots.size(), 4u);

    const auto open = ExpectByteExactRoundTrip<S::TreasureOpenResponse>("treasure_open_reply.json");
    // This has to stop the test on a mismatch, because the next line indexes the third card.
    ASSERT_EQ(open.Chest.Cards.size(), 3u);
    EXPECT_EQ(open.Chest.Cards[2].CardId, 1066);
    EXPECT_EQ(open.Chest.Experience, 24);
    EXPECT_EQ(open.Cards.size(), 3u);

    const auto pack = ExpectByteExactRoundTrip<S::PackReceiptVerifyResponse>("pack_receipt_verify_reply.json");
    EXPECT_EQ(pack.PlayerData.Player.Id, 104233);
    EXPECT_EQ(pack.PlayerData.Cards.size(), 24u);
}

// Each kind of opening writes the members its sender sets, in declaration order, and nothing else.
TEST(ShopChestReceipt, TreasureOpenWritesTheMembersOfItsKind) {
    // An empty optional stands for a member the sender leaves unset. Tail is the text after the
    // meta member, including the closing brace.
    struct Case {
        S::TreasureType Type;
        std::optional<int32_t> SlotId, ChestId, UseGem, IsViewVideo;
        const char* Tail;
    };
    // The two ChestSlot rows with is_view_video 1 and 0 show that a zero which was set is still
    // written; absence comes from an empty optional, not from the value.
    const Case cases[] = {
        {S::TreasureType::Undefined, {}, {}, {}, {}, R"("type":0})"},
        {S::TreasureType::ChestSlot, 2, 12, {}, 1, R"("type":1,"slot_id":2,"chest_id":12,"is_view_video":1})"},
        {S::TreasureType::ChestSlot, 2, 12, {}, 0, R"("type":1,"slot_id":2,"chest_id":12,"is_view_video":0})"},
        {S::TreasureType::Shop, {}, 31, {}, {}, R"("type":2,"chest_id":31})"},
        {S::TreasureType::BattlePoint, {}, {}, {}, {}, R"("type":3})"},
        {S::TreasureType::LoginBonus, {}, {}, {}, {}, R"("type":4})"},
        {S::TreasureType::ChestSlotGem, 4, 12, 48, {}, R"("type":5,"slot_id":4,"chest_id":12,"use_gem":48})"},
    };
    const std::string meta = JsonMapper::ToJson(S::RequestMeta{});
    for (const auto& c : cases) {
        S::TreasureOpenRequest request;
        request.Type = c.Type;
        request.SlotId = c.SlotId;
        request.ChestId = c.ChestId;
        request.UseGem = c.UseGem;
        request.IsViewVideo = c.IsViewVideo;
        // For the Shop row this gives {"meta":...,"type":2,"chest_id":31}.
        const std::string expected = R"({"meta":)" + meta + "," + c.Tail;
        EXPECT_EQ(JsonMapper::ToJson(request), expected);
        // Reading the same text must leave the absent members empty, not zero.
        const auto back = JsonMapper::ToObject<S::TreasureOpenRequest>(expected);
        EXPECT_EQ(back.Type, c.Type);
        EXPECT_EQ(back.SlotId, c.SlotId);
        EXPECT_EQ(back.UseGem, c.UseGem);
    }
    // The kind is a number on the wire; a name is refused.
    EXPECT_THROW(JsonMapper::ToObject<S::TreasureOpenRequest>(R"({"type":"Shop"})"), JsonException);
    // An explicit null is refused as well, although a missing type is accepted and reads as 0.
    EXPECT_THROW(JsonMapper::ToObject<S::TreasureOpenRequest>(R"({"type":null})"), JsonException);
}

TEST(ShopChestReceipt, ReceiptRequestsShareTheirMembers) {
    S::GemReceiptVerifyRequest gem;
    S::PackReceiptVerifyRequest pack;
    gem.Os = pack.Os = "android";
    gem.ItemCode = pack.ItemCode = "gem_pack_01";
    // The receipt is itself JSON text, so its quotes must be escaped for it to stay a single
    // string value.
    gem.Data = pack.Data = R"({"orderId":"GPA.1234","purchaseToken":"tok\/en"})";
    EXPECT_EQ(JsonMapper::ToJson(gem), JsonMapper::ToJson(pack));
    EXPECT_NE(JsonMapper::ToJson(gem).find(R"("os":"android","item_code":"gem_pack_01","data":"{\"orderId\":)"),
              std::string::npos);
}

// The missing card_id keeps its constructed -1, which no reader can mistake for card 0, while the
// given count replaces the default 0.
TEST(ShopChestReceipt, ChestCardEntryWithoutValuesNamesNoCard) {
    const auto chest = JsonMapper::ToObject<S::TreasureOpenResponseChest>(R"({"cards":[{"card_count":3}]})");
    ASSERT_EQ(chest.Cards.size(), 1u);
    EXPECT_EQ(chest.Cards[0].CardId, -1);
    EXPECT_EQ(chest.Cards[0].CardCount, 3);
}

}  // namespace
