/*
 * Fills a PlayerData with made-up cards and decks taken from the loaded card list. ResetCards
 * replaces the owned cards, AddMissingCards extends them, and both hand over a whole new list
 * through ReplaceCards. ResetDecks draws from the cards owned at that moment, so it has to run
 * after the cards are set.
 */
#include "playerdata/Dummy.h"

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/Errors.h"
#include "masterdata/MasterData.h"
#include "playerdata/Constants.h"
#include "playerdata/PlayerData.h"

namespace Modules::PlayerDataDefs {

namespace JS = Zorvane::JsonSchema;

namespace {

const std::vector<JS::Card>& MasterCards() {
    const MasterData* master = MasterData::Instance();
    if (master == nullptr || master->CardDefList() == nullptr) {
        throw Common::NullReferenceError("dummy cards need the card list");
    }
    return master->CardDefList()->List;
}

std::int32_t DummyLevel(JS::RarityId rarity) {
    switch (rarity) {
        case JS::RarityId::Normal: return 14;
        case JS::RarityId::Rare: return 11;
        case JS::RarityId::SuperRare: return 6;
        case JS::RarityId::UltraRare: return 4;
        default: return 1;
    }
}

JS::PlayerCard MakeCard(std::int32_t id, std::int32_t cardId, std::int32_t level, std::int32_t count) {
    JS::PlayerCard card;
    card.Id = id;
    card.CardId = cardId;
    card.Level = level;
    card.Count = count;
    return card;
}

}  // namespace

void Dummy::ResetCards(::Modules::PlayerData& playerData, std::int32_t wantedCount) {
    const auto& master = MasterCards();
    std::vector<JS::PlayerCard> cards;
    for (std::size_t i = 0; i < master.size(); ++i) {
        if (!master[i].IsDisplay) continue;
        cards.push_back(MakeCard(static_cast<std::int32_t>(i), master[i].CardId, DummyLevel(master[i].RarityId), 10000));
    }
    // Filler ids start past every master index, so they cannot repeat an id given above. With 100
    // rows, 80 of them shown, and 82 wanted, the fillers get ids 100 and 101.
    auto nextId = static_cast<std::int32_t>(master.size());
    while (wantedCount > 0 && static_cast<std::int32_t>(cards.size()) < wantedCount) {
        // Fillers share one card id: they lengthen the list but add no further distinct cards.
        cards.push_back(MakeCard(nextId++, 4, 1, 1));
    }
    playerData.ReplaceCards(std::move(cards));
}

void Dummy::ResetDecks(::Modules::PlayerData& playerData) {
    const auto& cards = playerData.Cards();
    // The fixed seed makes the same card list give the same decks on each run.
    std::mt19937 random(0);
    std::vector<JS::PlayerDeck> decks;
    for (std::int32_t deckNo = 0; deckNo < Constants::DeckCount; ++deckNo) {
        JS::PlayerDeck deck;
        deck.DeckNo = deckNo;
        for (std::int32_t slot = 0; slot < Constants::DeckCardCount; ++slot) {
            JS::PlayerDeckCard pick;  // stays empty when no distinct card turns up
            // The attempt limit ends the search when the deck already holds every distinct card;
            // with five distinct cards owned, slots 5 to 7 stay empty.
            for (std::int32_t attempt = 0; !cards.empty() && attempt <= MaxCardRandomize; ++attempt) {
                const auto& card = cards[random() % cards.size()];
                const bool held = std::any_of(deck.Cards.begin(), deck.Cards.end(),
                                              [&](const JS::PlayerDeckCard& c) { return c.CardId == card.CardId; });
                if (held) continue;
                pick.CardId = card.CardId;
                pick.Level = card.Level;
                break;
            }
            // An empty pick is added too, so each deck has an entry for all its slots.
            deck.Cards.push_back(pick);
        }
        decks.push_back(std::move(deck));
    }
    playerData.Deck = std::move(decks);
}

void Dummy::AddMissingCards(::Modules::PlayerData& playerData) {
    const auto& master = MasterCards();
    std::vector<JS::PlayerCard> cards = playerData.Cards();
    for (std::size_t i = 0; i < master.size(); ++i) {
        if (!master[i].IsDisplay) continue;
        // The search covers cards added earlier in this loop, so a card id repeated in the master
        // list is added once.
        const bool owned = std::any_of(cards.begin(), cards.end(),
                                       [&](const JS::PlayerCard& c) { return c.CardId == master[i].CardId; });
        // The id is the master index shifted by 9999, so index 12 becomes 10011, apart from the
        // plain indexes ResetCards uses.
        if (!owned) cards.push_back(MakeCard(static_cast<std::int32_t>(i) + 9999, master[i].CardId, 1, 1));
    }
    playerData.ReplaceCards(std::move(cards));
}

}  // namespace Modules::PlayerDataDefs
