#include "battle_core/computers/RandomComputer.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::BattleCore {

namespace {

using Zorvane::JsonSchema::CardType;

// Field cells the random drop is drawn over: columns 0..89, rows 0..35.
constexpr std::int32_t DropRangeX = 90;
constexpr std::int32_t DropRangeY = 36;
// Room for every unit of a crowded field, so collecting targets does not allocate in a battle.
constexpr std::size_t TargetReserve = 256;

}  // namespace

RandomComputer::RandomComputer() {
    _cachedHandCards.reserve(Hand::SlotCount);
    _cachedFieldPositions.reserve(TargetReserve);
}

void RandomComputer::Setup(BattleManager& manager, PlayerInfo& player) {
    Computer::Setup(manager, player);
    _nextCard = nullptr;
    SetLastUseCardTurn(0);
}

void RandomComputer::Update(std::int32_t turn, IRandomGenerator& randomGenerator) {
    // Most turns end here: before the next decision, with a hand still short of a card, or with
    // a card waiting for energy (the first checks of the decision, taken without its call).
    if (turn < _decideTurn ||
        (_nextCard == nullptr ? !IsHandFull() : Player->Energy.CurrentEnergy < _nextCard->Cost)) {
        return;
    }
    Decide(turn, randomGenerator);
}

void RandomComputer::Decide(std::int32_t turn, IRandomGenerator& randomGenerator) {
    if (_nextCard == nullptr) {
        if (!IsHandFull()) {
            return;
        }
        _nextCard = GetRandomHandCard(randomGenerator);
        if (_nextCard == nullptr) {
            SetLastUseCardTurn(turn);
            return;
        }
    }
    if (Player->Energy.CurrentEnergy < _nextCard->Cost) {
        return;
    }
    const CardDef& card = *_nextCard;
    FieldPosition position;
    bool found = false;
    if (IsFighter(card) || IsGenerateBuilding(card) || IsAttackBuilding(card)) {
        found = GetRandomMyFieldPos(randomGenerator, card, position);
    } else if (IsAttackSpell(card)) {
        // The targets are the units opposing this computer's own team. Taking the team from the
        // local player instead made a computer partner strike its own side, and clients on
        // different teams chose different targets.
        found = GetRandomTeamUnitPos(randomGenerator, Player->TeamId, position);
    } else {
        found = GetRandomMyFieldPos(randomGenerator, card, position);
    }
    if (found) {
        UseCard(position, card);
    }
    _nextCard = nullptr;
    SetLastUseCardTurn(turn);
}

bool RandomComputer::IsHandFull() const {
    for (const CardDef* card : Player->Hand.Cards) {
        if (card == nullptr) {
            return false;
        }
    }
    return true;
}

bool RandomComputer::IsFighter(const CardDef& cardDef) {
    return cardDef.Type == CardType::UnitGround || cardDef.Type == CardType::UnitAir;
}

bool RandomComputer::IsGenerateBuilding(const CardDef& cardDef) {
    return cardDef.Type == CardType::Building && cardDef.GeneratingUnitId != 0;
}

bool RandomComputer::IsAttackBuilding(const CardDef& cardDef) {
    return cardDef.Type == CardType::Building && cardDef.Damage != 0;
}

bool RandomComputer::IsAttackSpell(const CardDef& cardDef) {
    return cardDef.Type == CardType::Spell && cardDef.Damage != 0;
}

bool RandomComputer::IsNotUseCard(const CardDef& cardDef) {
    return !IsFighter(cardDef) && !IsGenerateBuilding(cardDef) && !IsAttackBuilding(cardDef) &&
           !IsAttackSpell(cardDef);
}

const CardDef* RandomComputer::GetRandomHandCard(IRandomGenerator& randomGenerator) {
    const auto& slots = Player->Hand.Cards;
    bool anyCard = false;
    for (const CardDef* card : slots) {
        if (card == nullptr) {
            continue;
        }
        anyCard = true;
        if (!IsNotUseCard(*card)) {
            _cachedHandCards.push_back(card);
        }
    }
    const CardDef* chosen = nullptr;
    if (anyCard) {
        if (_cachedHandCards.empty()) {
            // Only unusable cards: one of them all the same, so the computer keeps cycling its hand.
            chosen = slots[static_cast<std::size_t>(randomGenerator.Get(static_cast<std::int32_t>(slots.size())))];
        } else {
            chosen = _cachedHandCards[static_cast<std::size_t>(
                randomGenerator.Get(static_cast<std::int32_t>(_cachedHandCards.size())))];
        }
    }
    _cachedHandCards.clear();
    return chosen;
}

bool RandomComputer::GetRandomMyFieldPos(IRandomGenerator& randomGenerator, const CardDef& cardDef,
                                         FieldPosition& position) {
    const std::int32_t x = randomGenerator.Get(DropRangeX);
    const std::int32_t y = randomGenerator.Get(DropRangeY);
    return Manager->GetBackEnd()->FindNearestPlacementPosition(Player->TeamId, cardDef, FieldPosition(x, y), position);
}

bool RandomComputer::GetRandomTeamUnitPos(IRandomGenerator& randomGenerator, std::int32_t teamId,
                                          FieldPosition& position) {
    for (UnitStateBase* unit : Manager->GetBackEnd()->UnitList()) {
        const CardStateCore* core = unit->Core();
        if (core == nullptr || core->TeamId == teamId || dynamic_cast<const FortStateBase*>(unit) != nullptr) {
            continue;
        }
        _cachedFieldPositions.push_back(core->Position);
    }
    bool found = false;
    position = FieldPosition(0, 0);
    if (!_cachedFieldPositions.empty()) {
        position = _cachedFieldPositions[static_cast<std::size_t>(
            randomGenerator.Get(static_cast<std::int32_t>(_cachedFieldPositions.size())))];
        found = true;
    }
    _cachedFieldPositions.clear();
    return found;
}

void RandomComputer::UseCard(FieldPosition position, const CardDef& cardDef) {
    Manager->Controller().RequestUseCard(Player->PlayerIndex, cardDef.CardId, position.X, position.Y, true);
}

TutorialComputer::TutorialComputer()
    : one_three(Common::FixedInt::One / Common::FixedInt::Three),
      two_three(Common::FixedInt::Two / Common::FixedInt::Three) {}

}  // namespace Modules::BattleCore
