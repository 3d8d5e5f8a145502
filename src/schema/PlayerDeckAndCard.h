#pragma once
// Requests and replies that change the player's decks and cards. Deck saves and purchases of one card
// wait in the request queue and merge there.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/PlayerCard.h"
#include "schema/WebApiEnvelope.h"

namespace Zorvane::JsonSchema {

struct PlayerDeckSetRequestDeckItemsCardsItems {
    int32_t Id = 0;  // the owned-card record's id when owned, else the card id

    ZV_JSON_RECORD(PlayerDeckSetRequestDeckItemsCardsItems, ZV_JSON_FIELD(Id, "id"))
};

struct PlayerDeckSetRequestDeckItems {
    int32_t DeckNo = 0;
    std::vector<PlayerDeckSetRequestDeckItemsCardsItems> Cards;

    ZV_JSON_RECORD(PlayerDeckSetRequestDeckItems,
        ZV_JSON_FIELD(DeckNo, "deck_no"),
        ZV_JSON_FIELD(Cards, "cards"))
};

struct PlayerDeckSetRequest {
    RequestMeta Meta;
    int32_t ActiveDeckNo = 0;
    std::vector<PlayerDeckSetRequestDeckItems> Deck;

    ZV_JSON_RECORD(PlayerDeckSetRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(ActiveDeckNo, "active_deck_no"),
        ZV_JSON_FIELD(Deck, "deck"))
};

struct PlayerCardBuyRequest {
    RequestMeta Meta;
    int32_t BuyCardId = -1;
    std::optional<std::string> PublishDate;
    int32_t BuyCount = 1;

    ZV_JSON_RECORD(PlayerCardBuyRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(BuyCardId, "buy_card_id"),
        ZV_JSON_OPTIONAL(PublishDate, "publish_date"),
        ZV_JSON_FIELD(BuyCount, "buy_count"))
};

struct PlayerCardBuyResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();
    std::optional<JsonSchema::PlayerCard> PlayerCard;

    ZV_JSON_RECORD(PlayerCardBuyResponse,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_OPTIONAL(PlayerCard, "player_card"))
};

struct PlayerCardLevelUpRequest {
    RequestMeta Meta;
    int32_t PlayerCardId = 0;

    ZV_JSON_RECORD(PlayerCardLevelUpRequest,
        ZV_JSON_FIELD(Meta, "meta"),
        ZV_JSON_FIELD(PlayerCardId, "player_card_id"))
};

}  // namespace Zorvane::JsonSchema
