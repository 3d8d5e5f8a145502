/*
 * Runs a played spell from set-up to its end as a small state machine whose states are pooled
 * action objects. Set-up picks the first action, and each turn's update first sits out the
 * placement wait, then lets the current action decide what follows. A change of action goes
 * through one function that returns the old one and announces the new. The current action and the
 * placement flag are the only state kept here; position, team and timing come from the core.
 */
#include "battle_core/items/SpellState.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/items/SpellActions.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;

namespace {

// The sweep card runs its own action instead of flying in.
constexpr std::int32_t SweepCardId = 49;

}  // namespace

void SpellState::CreatePool(BattlePools& pools) { pools.CreatePool<SpellState>(PoolCount); }

SpellState* SpellState::CreateSpellState(CardStateCore* core, CardState* ownerCardState) {
    if (core == nullptr || core->BackEnd == nullptr) {
        throw Common::NullReferenceError("spell without a live core");
    }
    SpellState* spell = core->BackEnd->Pools().Pool<SpellState>().Get();
    spell->Setup(core, ownerCardState);
    return spell;
}

void SpellState::Setup(CardStateCore* core, CardState* ownerCardState) {
    ObjectState::Setup(core, ownerCardState);
    // The action reads the spell's position and team, so it comes after the base set-up.
    if (core->CardDef->CardId == SweepCardId) {
        // Assigned directly, not through ChangeAction, so the first action sends no enter message.
        // An action still held here would be overwritten without going back to its pool.
        _currentAction = SpellActions::AttackMove::Create(*this);
    } else {
        _currentAction = SpellActions::Move::Create(*this);
    }
    _isPlacement = true;
}

void SpellState::UpdateTurn() {
    if (_isPlacement) {
        CardStateCore& core = LiveCore();
        // With BirthTurn 100 and PlacementTurn 20, turns up to 119 return here; turn 120 goes on
        // and also runs the action's first update.
        if (core.CurrentTurn() - core.BirthTurn < core.CardDef->PlacementTurn) {
            return;
        }
        // Cleared before the message goes out, so a set-up announces its placement at most once.
        _isPlacement = false;
        if (core.EnablePlacement) {
            core.BackEnd->InvokeOnMessage(CreatePlacedSpellMessage());
        }
    }
    if (_currentAction != nullptr) {
        SpellAction* next = _currentAction->UpdateTurn(*this);
        // Pointer identity means "stay". A replacement gets its own first update on the next call,
        // as only one action is updated per turn.
        if (next != _currentAction) {
            ChangeAction(next);
        }
    }
}

// Must not be given the current action: it would go back to its pool and yet stay installed.
void SpellState::ChangeAction(SpellAction* newAction) {
    if (_currentAction != nullptr) {
        _currentAction->SaveToPool();
    }
    _currentAction = newAction;
    if (newAction != nullptr) {
        if (BattleInterface::BackEndMessagePtr message = newAction->CreateEnterMessage()) {
            LiveCore().BackEnd->InvokeOnMessage(std::move(message));
        }
    }
}

ObjectState::FieldPosition SpellState::MessageStartPosition() {
    // The cast of a null action is null too, so a finished spell answers its own cell.
    if (auto* move = dynamic_cast<SpellActions::Move*>(_currentAction)) {
        return move->StartPosition;
    }
    return Position();
}

std::int32_t SpellState::MessageDuration() {
    if (auto* move = dynamic_cast<SpellActions::Move*>(_currentAction)) {
        return move->Duration;
    }
    return 0;
}

BattleInterface::BackEndMessagePtr SpellState::CreatePlacedSpellMessage() {
    CardStateCore& core = LiveCore();
    const BattleCore::CardDef& card = *core.CardDef;
    FieldPosition start = core.Position;
    std::int32_t duration = 0;
    if (auto* move = dynamic_cast<SpellActions::Move*>(_currentAction)) {
        start = move->StartPosition;
        // A FinishTurn of 12 is reported as 12; at 0 the Duration stands in.
        duration = move->FinishTurn >= 1 ? move->FinishTurn : move->Duration;
    } else if (auto* sweep = dynamic_cast<SpellActions::AttackMove*>(_currentAction)) {
        start = sweep->StartPosition;
        duration = sweep->Duration;
    }
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    return Messages::CreateSpell::Create(backEnd.Pools(), backEnd.CurrentTurn(), core.BirthTurn, core.RequestId,
                                         core.SummonId, core.Player != nullptr ? core.Player->PlayerIndex : -1,
                                         core.TeamId, card.DevUnitName, core.Position, start, duration,
                                         card.RunningTurn, core.OwnerSummonId, card.AttackRadius);
}

std::string SpellState::ToString() {
    CardStateCore* core = Core();
    return "[Spell " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (_currentAction != nullptr ? _currentAction->ToString() : std::string()) + "]";
}

void SpellState::OnSaveToPool() {
    ObjectState::OnSaveToPool();
    if (_currentAction != nullptr) {
        SpellAction* action = _currentAction;
        // Detached before it is given back, so the spell never points at an action already
        // returned.
        _currentAction = nullptr;
        action->SaveToPool();
    }
    _isPlacement = true;
}

void SpellState::SaveToPool() {
    BattlePools* pools = Pools();
    if (pools == nullptr) {
        // Never set up: nothing to give back to.
        OnSaveToPool();
        return;
    }
    pools->Pool<SpellState>().Save(this);
}

}  // namespace Modules::BattleCore
