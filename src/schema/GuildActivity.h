/*
 * Pairs a request struct with a response struct for each guild action, both built around the
 * shared meta envelope. The timeline records feed these calls: a chat item id goes into the
 * receive request, and a chest slot's achieved time goes into the chest request. Replies that
 * concern the player's holdings carry Player or PlayerCard records beside the outcome.
 */
#pragma once
// Records of life inside a guild: card requests and collecting donations, the chat, the guild battle
// partner search and the guild battle chest. Card donations live in GuildCardPresent.h, since the
// request queue merges them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/GuildCardPresent.h"
#include "schema/GuildTimeline.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

struct GuildCardRequestRequest {
    RequestMeta Meta;
    // Starts at -1, so a request whose card was never set cannot be taken for one that asks for
    // card 0.
    int32_t CardId = -1;

    ZV_JSON_RECORD(GuildCardRequestRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(CardId, "card_id"))
};

struct GuildCardRequestResponse {
    // Holds a default ResponseMeta from the start, so has_value() is already true before a reply
    // is read and does not prove that one arrived. The other responses in this header do the same.
    std::optional<ResponseMeta> Meta = ResponseMeta();
    // The type is written with its namespace because the member has the same name and would
    // otherwise hide it inside the struct.
    JsonSchema::Player Player;

    ZV_JSON_RECORD(GuildCardRequestResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Player, "player"))
};

struct GuildCardPresentReceiveRequest {
    RequestMeta Meta;
    int32_t ChatItemId = 0;

    ZV_JSON_RECORD(GuildCardPresentReceiveRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ChatItemId, "chat_item_id"))
};

struct GuildCardPresentReceiveResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    CommonGuildCardPresentsDefinitionsCardPresentResult CardPresentResult;

    ZV_JSON_RECORD(GuildCardPresentReceiveResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(CardPresentResult, "card_present_result"))
};

struct GuildChatSayRequest {
    RequestMeta Meta;
    // An empty optional and an empty string differ here: the first has no body, the second a body
    // with no text.
    std::optional<std::string> Body;

    ZV_JSON_RECORD(GuildChatSayRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(Body, "body"))
};

struct GuildChatSayResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildChatSayResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildBattlePartnerRequestRequest {
    RequestMeta Meta;

    ZV_JSON_RECORD(GuildBattlePartnerRequestRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildBattlePartnerRequestResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildBattlePartnerRequestResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildBattlePartnerCancelRequest {
    RequestMeta Meta;

    ZV_JSON_RECORD(GuildBattlePartnerCancelRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildBattlePartnerCancelResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(GuildBattlePartnerCancelResponse, ZV_JSON_FIELD(Meta, "meta"))
};

struct GuildBattleChestOpenRequest {
    RequestMeta Meta;
    // The chest is named by this text and not by the slot's Id, so pass it on unchanged; parsing
    // and reformatting it could give a text that no longer matches.
    std::string AchievedDatetime;  // as the slot record gives it

    ZV_JSON_RECORD(GuildBattleChestOpenRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(AchievedDatetime, "achieved_datetime"))
};

struct GuildBattleChestOpenResponseChestCardsItems {
    int32_t CardId = -1;
    int32_t CardCount = 0;

    ZV_JSON_RECORD(GuildBattleChestOpenResponseChestCardsItems,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(CardCount, "card_count"))
};

struct GuildBattleChestOpenResponseChest {
    int32_t Gold = 0;
    int32_t Gem = 0;
    int32_t Experience = 0;
    std::vector<GuildBattleChestOpenResponseChestCardsItems> Cards;

    ZV_JSON_RECORD(GuildBattleChestOpenResponseChest,
        ZV_JSON_FIELD(Gold, "gold"),
        ZV_JSON_FIELD(Gem, "gem"),
        ZV_JSON_FIELD(Experience, "experience"),
        ZV_JSON_FIELD(Cards, "cards"))
};

struct GuildBattleChestOpenResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    GuildBattleChestOpenResponseChest Chest;
    JsonSchema::Player Player;
    // Full player card records, unlike Chest.Cards, which pairs a card id with the count from the
    // chest.
    std::vector<JsonSchema::PlayerCard> Cards;
    std::vector<CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot> ChestSlots;

    ZV_JSON_RECORD(GuildBattleChestOpenResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(Chest, "chest"),
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_FIELD(Cards, "cards"),
        ZV_JSON_FIELD(ChestSlots, "chest_slots"))
};

}  // namespace Zorvane::JsonSchema
