#pragma once
// The computer player of computer opponents and partners.
//
// From turn 600 on, and at most once every 100 turns, it decides: with a full hand it picks a card
// (one draw), waits while its energy is below the card's cost, then picks a drop cell (two draws
// for a cell of the field, one for an enemy unit under an attack spell) and requests the card. A
// decision that finds no cell still counts. Every draw comes from the battle's stream in the
// turn's computer order, so every client makes the same choice; at most three draws per turn.
// The scratch lists are members reserved once: deciding allocates nothing after warm-up.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle_core/computers/Computer.h"
#include "battle_core/cards/IOverridePlayerParams.h"
#include "battle_interface/FieldPosition.h"
#include "foundation/FixedInt.h"

namespace Modules::BattleCore {

class CardDef;

class RandomComputer : public Computer {
public:
    using FieldPosition = BattleInterface::FieldPosition;

    RandomComputer();

    void Setup(BattleManager& manager, PlayerInfo& player) override;
    void Update(std::int32_t turn, IRandomGenerator& randomGenerator) override;

    // Every hand slot holds a card.
    bool IsHandFull() const;
    static bool IsFighter(const CardDef& cardDef);
    static bool IsGenerateBuilding(const CardDef& cardDef);
    static bool IsAttackBuilding(const CardDef& cardDef);
    static bool IsAttackSpell(const CardDef& cardDef);
    // None of the four kinds above: a card the choice passes over while others are in hand.
    static bool IsNotUseCard(const CardDef& cardDef);

    // A usable card of the hand (one draw), or any slot's card when none is usable; null only for
    // an empty hand (no draw then).
    const CardDef* GetRandomHandCard(IRandomGenerator& randomGenerator);
    // A random field cell (two draws) snapped to the nearest cell where this player may drop the card.
    bool GetRandomMyFieldPos(IRandomGenerator& randomGenerator, const CardDef& cardDef, FieldPosition& position);
    // The position of a random unit not of teamId that is no tower (one draw); false with (0, 0)
    // when there is none (no draw then).
    bool GetRandomTeamUnitPos(IRandomGenerator& randomGenerator, std::int32_t teamId, FieldPosition& position);
    // Requests the card through the battle's controller as a computer command.
    void UseCard(FieldPosition position, const CardDef& cardDef);

    // The card chosen and not yet played, for inspection; null when none.
    const CardDef* NextCard() const { return _nextCard; }
    std::int32_t LastUseCardTurn() const { return _lastUseCardTurn; }

    // No card before this turn (6 s).
    static constexpr std::int32_t _useCardStartTurn = 600;
    // Turns (1 s) between two decisions.
    static constexpr std::int32_t _useCardIntervalTurn = 100;

private:
    // The decision past the per-turn checks, out of line so the waiting turns stay short.
    [[gnu::noinline]] void Decide(std::int32_t turn, IRandomGenerator& randomGenerator);
    void SetLastUseCardTurn(std::int32_t turn) {
        _lastUseCardTurn = turn;
        // turn < start || turn < last + interval, folded into one compare.
        _decideTurn = std::max(_useCardStartTurn, turn + _useCardIntervalTurn);
    }

    const CardDef* _nextCard = nullptr;
    std::int32_t _lastUseCardTurn = 0;
    // The first turn that may decide.
    std::int32_t _decideTurn = _useCardStartTurn;
    std::vector<const CardDef*> _cachedHandCards;
    std::vector<FieldPosition> _cachedFieldPositions;
};

// The computer of the second tutorial battle: plays as RandomComputer with a slower energy charge.
class TutorialComputer final : public RandomComputer, public IOverridePlayerParams {
public:
    TutorialComputer();

    Common::FixedInt EnergyChargeSpeedRate() const override { return one_three; }
    Common::FixedInt EnergyChargeSpeedRateByRemaining60Sec() const override { return two_three; }

private:
    // Fixed-point quotients, raw 1365 and 2730.
    Common::FixedInt one_three;
    Common::FixedInt two_three;
};

}  // namespace Modules::BattleCore
