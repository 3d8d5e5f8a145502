/*
 * Turns player decks into running totals of the views to pool per name and side. AddPlayer sums
 * the deck's cheapest costs, runs each usable card through Plays, and passes the results for the
 * card, the card it generates and the one it leaves on death to Add, which alone writes the two
 * counters. Calls accumulate and nothing is reset, so adding the same player twice doubles that
 * player's share.
 */
#include "battle_view/units/UnitPoolEstimate.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_interface/BattleInterfaceUtilities.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

using Zorvane::JsonSchema::CardType;

namespace {
// Energy a player spends over the stretch the estimate covers.
constexpr std::int32_t EnergyPerEstimate = 20;
// The cheapest cards that make up a card's cycle besides itself.
constexpr std::size_t CycleCards = 4;
// Generation beyond this many seconds overlaps the next play.
constexpr float GeneratingCapSeconds = 30.0f;
}  // namespace

std::int32_t UnitPoolEstimate::Plays(const BattleCore::CardDef& card, std::int32_t base) {
    const std::int32_t cycle = std::max(1, card.Cost + base);
    if (card.Type == CardType::Building) {
        const auto seconds = static_cast<std::int32_t>(BattleInterface::BattleInterfaceUtilities::TurnToSec(card.RunningTurn));
        // Whole-number division: 50 running seconds at a cycle of 10 give 60 / 30 = 2 plays, while
        // 5 seconds give 15 / 30 = 0, which is raised to 1.
        return std::max(1, (seconds + 10) / (3 * cycle));
    }
    // Adding cycle - 1 first rounds up: a cycle of 14 gives 33 / 14 = 2.
    return (cycle + EnergyPerEstimate - 1) / cycle;
}

std::int32_t UnitPoolEstimate::GeneratingFactor(std::int32_t runningTurn, std::int32_t generatingTurn) {
    const float interval = BattleInterface::BattleInterfaceUtilities::TurnToSec(generatingTurn);
    // The negated test also catches NaN, so the division below has a positive divisor.
    if (!(interval > 0)) {
        return 0;
    }
    // With 45 running seconds and 7 between sorties, the cap gives 30 / 7 = 4.28, cut to 4.
    const float running = std::min(BattleInterface::BattleInterfaceUtilities::TurnToSec(runningTurn), GeneratingCapSeconds);
    return static_cast<std::int32_t>(running / interval);
}

void UnitPoolEstimate::AddPlayer(const BattleCore::PlayerInfo& player, bool isEnemy) {
    std::vector<const BattleCore::CardDef*> deck;
    for (const BattleCore::CardDef* card : player.Deck.CardDefList) {
        // A card skipped here counts neither towards the cycle cost nor as a play.
        if (card != nullptr && card->DevCardName) {
            deck.push_back(card);
        }
    }
    std::vector<std::int32_t> costs;
    for (const auto* card : deck) {
        costs.push_back(card->Cost);
    }
    std::sort(costs.begin(), costs.end());
    std::int32_t base = 0;
    for (std::size_t i = 0; i < costs.size() && i < CycleCards; ++i) {
        base += costs[i];
    }
    for (const BattleCore::CardDef* card : deck) {
        const std::int32_t n = Plays(*card, base) * card->SortieCount;
        Add(card->DevUnitName, isEnemy, n, card->Type == CardType::Spell);
        if (const BattleCore::CardDef* generated = player.GeneratingCardDefFromCardId(card->CardId)) {
            Add(generated->DevUnitName, isEnemy,
                n * card->GeneratingSortieCount * GeneratingFactor(card->RunningTurn, card->GeneratingTurn),
                generated->Type == CardType::Spell);
        }
        if (const BattleCore::CardDef* dead = player.DeathGeneratingCardDefFromCardId(card->CardId)) {
            Add(dead->DevUnitName, isEnemy, n * card->DeathGeneratingSortieCount, dead->Type == CardType::Spell);
        }
    }
}

void UnitPoolEstimate::Add(const std::string& name, bool isEnemy, std::int32_t count, bool isSpell) {
    std::vector<Entry>& counter = isSpell ? _spells : _units;
    // A spell ignores count, so its total rises by 1 per call even when count is 0.
    const std::int32_t amount = isSpell ? 1 : count;
    for (Entry& entry : counter) {
        if (entry.Name == name && entry.IsEnemy == isEnemy) {
            entry.Total += amount;
            return;
        }
    }
    counter.push_back({name, isEnemy, amount});
}

std::int32_t UnitPoolEstimate::UnitTotal() const {
    std::int32_t total = 0;
    for (const Entry& entry : _units) {
        total += entry.Total;
    }
    return total;
}

}  // namespace Modules::BattleView
