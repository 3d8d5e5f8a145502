/*
 * Builds deck and card requests from the player store or the caller's arguments and hands them to
 * TrySend when logged on. Deck saves and level-ups are first filled with card ids; a converter
 * passed along with the request swaps them for owned-card record ids from the store current at
 * that time. Purchases need no conversion, and their answer updates the store through a shared
 * handler.
 */
#include "webapi/PlayerDeckSet.h"

#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

void PlayerDeckSet::Send() {
    if (!IsLogon()) return;
    const PlayerData* store = Store();
    if (store == nullptr) return;
    JS::PlayerDeckSetRequest request;
    request.ActiveDeckNo = store->Player.ActiveDeckNo;
    // The request takes a copy of the decks at this moment; a later edit in the store needs
    // another Send to reach the server.
    for (const auto& deck : store->Deck) {
        JS::PlayerDeckSetRequestDeckItems item;
        item.DeckNo = deck.DeckNo;
        // These are card ids, not yet the record ids the server knows; toPlayerCardIds below
        // replaces them.
        for (const auto& card : deck.Cards) item.Cards.push_back({card.CardId});
        request.Deck.push_back(std::move(item));
    }
    auto toPlayerCardIds = [](JS::PlayerDeckSetRequest& r) {
        if (PlayerData* now = Store()) now->ToPlayerCardIds(r);
    };
    TrySend("PlayerDeckSet", [&] {
        PlayerDeckSetAPI::SendDirect(std::move(request), std::move(toPlayerCardIds), nullptr, true, false, std::nullopt,
                                     false, PlayerDeckSetAPI::DefaultAnimationDelay);
    });
}

// The merging rule lives in the MergeRequests overload for this request type; this only forwards
// to it.
bool PlayerDeckSet::Merge(JS::PlayerDeckSetRequest& obj, const JS::PlayerDeckSetRequest& last) {
    return MergeRequests(obj, last);
}

void PlayerCardBuy::Send(std::int32_t cardId, std::int32_t count, std::optional<std::string> publishDate) {
    if (!IsLogon()) return;
    // Set up by the first purchase only; it captures nothing, so it fits the answers to later
    // purchases too.
    if (!PlayerCardBuyAPI::CommonOnFinished) {
        PlayerCardBuyAPI::CommonOnFinished = [](RequestState, const HttpResponse*, JS::PlayerCardBuyResponse* data,
                                                const std::optional<std::string>&) {
            PlayerData* store = Store();
            if (data != nullptr && data->PlayerCard && store != nullptr) store->UpdateCard(*data->PlayerCard);
            return ResponseBehaviour::Success;
        };
    }
    JS::PlayerCardBuyRequest request;
    request.BuyCardId = cardId;
    request.BuyCount = count;
    request.PublishDate = std::move(publishDate);
    TrySend("PlayerCardBuy", [&] {
        PlayerCardBuyAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                     PlayerCardBuyAPI::DefaultAnimationDelay);
    });
}

bool PlayerCardBuy::Merge(JS::PlayerCardBuyRequest& obj, const JS::PlayerCardBuyRequest& last) {
    return MergeRequests(obj, last);
}

void PlayerCardLevelUp::Send(std::int32_t cardId) {
    if (!IsLogon()) return;
    JS::PlayerCardLevelUpRequest request;
    // The field holds a card id until toPlayerCardId overwrites it with a record id, so it must
    // not be converted twice.
    request.PlayerCardId = cardId;
    auto toPlayerCardId = [](JS::PlayerCardLevelUpRequest& r) {
        if (PlayerData* store = Store()) r.PlayerCardId = store->ToPlayerCardId(r.PlayerCardId);
    };
    TrySend("PlayerCardLevelUp", [&] {
        PlayerCardLevelUpAPI::SendDirect(std::move(request), std::move(toPlayerCardId), nullptr, true, false,
                                         std::nullopt, false, PlayerCardLevelUpAPI::DefaultAnimationDelay);
    });
}

}  // namespace Modules
