#pragma once
// Records of the endpoints that spend currency, unlock and open chests and redeem store receipts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/ChestSlot.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/PlayerData.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

// Kind of chest opening; it decides which optional members of TreasureOpenRequest are set.
enum class TreasureType : int32_t {
    Undefined = 0,
    ChestSlot = 1,     // a chest slot's chest, normally or for a rewarded video: ChestId, SlotId, IsViewVideo
    Shop = 2,          // a chest bought in the shop: ChestId
    BattlePoint = 3,   // the battle-point chest: nothing else
    LoginBonus = 4,    // the login-bonus chest: nothing else
    ChestSlotGem = 5,  // a chest slot's chest at once for gems: ChestId, SlotId, UseGem
};
ZV_JSON_ENUM_NAME(TreasureType)

struct ShopSoftPurchaseRequest {
    RequestMeta Meta;
    int32_t GoldCount = 0;

    ZV_JSON_RECORD(ShopSoftPurchaseRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(GoldCount, "gold_count"))
};

struct ShopSpecialCardRequest {
    RequestMeta Meta;
    int32_t ShopSpecialCardId = 0;

    ZV_JSON_RECORD(ShopSpecialCardRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ShopSpecialCardId, "shop_special_card_id"))
};

struct BattleChestUnlockStartRequest {
    RequestMeta Meta;
    std::optional<int32_t> SlotId;
    int32_t ChestId = 0;

    ZV_JSON_RECORD(BattleChestUnlockStartRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(SlotId, "slot_id"),
        ZV_JSON_FIELD(ChestId, "chest_id"))
};

struct BattleChestUnlockStartResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    JsonSchema::Player Player;
    std::vector<ChestSlot> ChestSlots;

    ZV_JSON_RECORD(BattleChestUnlockStartResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(ChestSlots, "chest_slots"))
};

struct TreasureOpenRequest {
    RequestMeta Meta;
    TreasureType Type = TreasureType::Undefined;  // always written; the kind decides which of the others are set
    std::optional<int32_t> SlotId;
    std::optional<int32_t> ChestId;
    std::optional<int32_t> UseGem;       // the gems paid for opening at once
    std::optional<int32_t> IsViewVideo;  // 1 when a rewarded video was watched

    ZV_JSON_RECORD(TreasureOpenRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Type, "type"),
        ZV_JSON_OPTIONAL(SlotId, "slot_id"),
        ZV_JSON_OPTIONAL(ChestId, "chest_id"),
        ZV_JSON_OPTIONAL(UseGem, "use_gem"),
        ZV_JSON_OPTIONAL(IsViewVideo, "is_view_video"))
};

struct TreasureOpenResponseChestCardsItems {
    int32_t CardId = -1;
    int32_t CardCount = 0;

    ZV_JSON_RECORD(TreasureOpenResponseChestCardsItems,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(CardCount, "card_count"))
};

struct TreasureOpenResponseChest {
    int32_t Gold = 0;
    int32_t Gem = 0;
    int32_t Experience = 0;
    std::vector<TreasureOpenResponseChestCardsItems> Cards;

    ZV_JSON_RECORD(TreasureOpenResponseChest,
        ZV_JSON_FIELD(Gold, "gold"),
        ZV_JSON_FIELD(Gem, "gem"),
        ZV_JSON_FIELD(Experience, "experience"),
        ZV_JSON_FIELD(Cards, "cards"))
};

struct TreasureOpenResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    TreasureOpenResponseChest Chest;
    JsonSchema::Player Player;
    std::vector<ChestSlot> ChestSlots;
    std::vector<JsonSchema::PlayerCard> Cards;

    ZV_JSON_RECORD(TreasureOpenResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Chest, "chest"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(ChestSlots, "chest_slots"),
        ZV_JSON_FIELD(Cards, "cards"))
};

struct GemReceiptVerifyRequest {
    RequestMeta Meta;
    std::string Os;  // "android" or "ios"
    std::string ItemCode;
    std::string Data;  // the store receipt

    ZV_JSON_RECORD(GemReceiptVerifyRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(ItemCode, "item_code"),
        ZV_JSON_FIELD(Data, "data"))
};

struct PackReceiptVerifyRequest {
    RequestMeta Meta;
    std::string Os;  // "android" or "ios"
    std::string ItemCode;
    std::string Data;  // the store receipt

    ZV_JSON_RECORD(PackReceiptVerifyRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(ItemCode, "item_code"),
        ZV_JSON_FIELD(Data, "data"))
};

struct PackReceiptVerifyResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    JsonSchema::PlayerData PlayerData;

    ZV_JSON_RECORD(PackReceiptVerifyResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerData, "player_data"))
};

}  // namespace Zorvane::JsonSchema
