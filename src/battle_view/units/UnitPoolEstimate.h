#pragma once
// How many views of each unit and spell a battle can need at once, from the decks: a card is
// expected to be played about once per 20 energy over its cycle (its own cost plus the four
// cheapest of its deck), a building by its running time instead, and what a card generates or
// leaves on death follows from its plays. Unit totals add the estimates; a spell counts one view
// per appearance. Both counters keep their entries in first-insertion order, the order the pools
// are built in.

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::BattleCore {
class CardDef;
class PlayerInfo;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitPoolEstimate {
public:
    struct Entry {
        std::string Name;
        bool IsEnemy = false;
        std::int32_t Total = 0;
    };

    // The play estimate of one player's deck, added to the counters.
    void AddPlayer(const BattleCore::PlayerInfo& player, bool isEnemy);

    const std::vector<Entry>& Units() const { return _units; }
    const std::vector<Entry>& Spells() const { return _spells; }
    std::int32_t UnitTotal() const;

    // Plays of a card over a cycle: 20 / cycle rounded up, a building (running seconds + 10) /
    // (3 x cycle) and at least 1. A cycle below 1 (all costs 0) counts as 1.
    static std::int32_t Plays(const BattleCore::CardDef& card, std::int32_t base);
    // Generated units per sortie: min(running seconds, 30) / generating interval seconds, cut
    // toward zero; 0 for an interval of 0 or less, which generates nothing to pool for.
    static std::int32_t GeneratingFactor(std::int32_t runningTurn, std::int32_t generatingTurn);

private:
    void Add(const std::string& name, bool isEnemy, std::int32_t count, bool isSpell);

    std::vector<Entry> _units;
    std::vector<Entry> _spells;
};

}  // namespace Modules::BattleView
