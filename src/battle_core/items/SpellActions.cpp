/*
 * Runs a spell as a chain of pooled actions, where UpdateTurn returns the action to use next:
 * itself to go on, a new one to switch, or null when the spell's work is done. Move waits out a
 * flight or a delay and AttackMove sweeps a strip across the field; both then hand over to Invoke.
 * Invoke chooses what to do from the card id, acting once at its start and, for the striking
 * types, again when the running time is over. The actions reach pools and back end through their
 * spell, so that link must hold while they are in use.
 */
#include "battle_core/items/SpellActions.h"

#include <array>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/items/SpellState.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/Errors.h"
#include "foundation/IntVector2.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using Design = Zorvane::GameDesignConstants;

// Null for an action with no spell, which CreateEnterMessage relies on to detect that case.
BackEnd* SpellAction::BackEnd() const { return SpellState != nullptr ? SpellState->BackEnd() : nullptr; }

namespace SpellActions {

namespace {

// Draws an action from the pool and links it to its spell, a link GiveBack later needs to find the
// pool again. The caller must set the other fields.
template <class T>
T* Take(BattleCore::SpellState& spell) {
    BattleCore::BackEnd* backEnd = spell.BackEnd();
    if (backEnd == nullptr) {
        throw Common::NullReferenceError("action for a released spell");
    }
    T* action = backEnd->Pools().Pool<T>().Get();
    action->SpellState = &spell;
    return action;
}

// Looks up the pool through the spell, so an action has to be given back while SpellState still
// points to a living spell.
template <class T>
void GiveBack(T* action) {
    BattlePools* pools = action->SpellState != nullptr ? action->SpellState->Pools() : nullptr;
    if (pools == nullptr) {
        // Never set up with a spell: nothing to give back to.
        action->OnSaveToPool();
        return;
    }
    pools->Pool<T>().Save(action);
}

using Type = Invoke::Type;

// Which effect a spell card has, by card id, first row wins.
constexpr std::array<Invoke::SpellTypeTable, 9> spellTypeTable{{
    {1, Type::Attack},
    {15, Type::Attack},
    {25, Type::Effect},
    {29, Type::StunAndEffect},
    {30001, Type::Attack},
    {39, Type::Stun},
    {36, Type::Effect},
    {48, Type::AttackRect},
    {49, Type::AttackMove},
}};

// The sweep's strip: 3 cells wide, 9 high.
constexpr std::int32_t SweepWidth = 3;
constexpr std::int32_t SweepHeight = 9;

}  // namespace

// Take draws from these pools, so they have to be created before the first action is.
void CreatePools(BattlePools& pools) {
    pools.CreatePool<Invoke>(Invoke::PoolCount);
    pools.CreatePool<Move>(Move::PoolCount);
    pools.CreatePool<AttackMove>(AttackMove::PoolCount);
}

// ---- Invoke ----

Invoke::Type Invoke::GetSpellType(std::int32_t cardId) {
    for (const SpellTypeTable& row : spellTypeTable) {
        if (row.CardId == cardId) {
            return row.SpellType;
        }
    }
    // A card with no row counts as a plain attack, and so does id 0, which Create passes when the
    // spell has no card.
    return Type::Attack;
}

Invoke* Invoke::Create(BattleCore::SpellState& spell) {
    Invoke* action = Take<Invoke>(spell);
    const BattleCore::CardDef* card = spell.CardDef();
    action->SpellType = GetSpellType(card != nullptr ? card->CardId : 0);
    action->_step = 0;
    action->_runningTurnCount = 0;
    return action;
}

// The first step runs on the first update. With a running time of 0 the second follows in the same
// call; with 3, updates two to four count up to 3 and the second step runs on the fourth.
SpellAction* Invoke::UpdateTurn(BattleCore::SpellState& spellState) {
    const std::int32_t runningTurn = spellState.CardDef()->RunningTurn;
    if (_step == 0) {
        FirstStep(spellState);
        if (runningTurn == 0) {
            SecondStep(spellState);
            return nullptr;
        }
        _step = 1;
        return this;
    }
    if (_step == 1) {
        ++_runningTurnCount;
        if (_runningTurnCount != runningTurn) {
            return this;
        }
        SecondStep(spellState);
        return nullptr;
    }
    return nullptr;
}

void Invoke::FirstStep(BattleCore::SpellState& spellState) {
    BattleCore::BackEnd& backEnd = *spellState.BackEnd();
    const FieldPosition position = spellState.Position();
    switch (SpellType) {
        case Type::Attack:
        case Type::Stun:
            backEnd.RangeAttack(spellState, position, false, nullptr);
            break;
        case Type::AttackRect:
            backEnd.RectAttack(spellState, position, false, nullptr);
            break;
        case Type::StunAndEffect:
            // The area is made before the strike, and it goes on acting by itself after this
            // action has ended.
            CreateAreaEffect(spellState);
            backEnd.RangeAttack(spellState, position, false, nullptr);
            break;
        case Type::Effect:
            CreateAreaEffect(spellState);
            break;
        // The sweep's strikes are made by the AttackMove action, so this type has nothing left to
        // do in either step.
        case Type::AttackMove:
        case Type::None:
            break;
    }
}

// Applies the card's special effect at the spell's position as it is now, not as it was at the
// first step; after a sweep that is the cell the sweep ended on.
void Invoke::SecondStep(BattleCore::SpellState& spellState) {
    switch (SpellType) {
        case Type::Attack:
        case Type::AttackRect:
        case Type::Stun:
        case Type::StunAndEffect:
            spellState.BackEnd()->InvokeSpecialEffect(spellState, spellState.Position());
            break;
        case Type::Effect:
        case Type::AttackMove:
        case Type::None:
            break;
    }
}

void Invoke::CreateAreaEffect(BattleCore::SpellState& spellState) {
    CardStateCore& spell = *spellState.Core();
    BattleCore::BackEnd& backEnd = *spell.BackEnd;
    // The area takes ownership of its core, so it gets a record of its own instead of the spell's.
    // It keeps the spell's summon id, team, player and position.
    CardStateCore* core =
        CardStateCore::Get(spell.CardDef, BattleCoreConstants::CardGeneratedType::None, backEnd.CurrentTurn(), &backEnd,
                           spell.SummonId, spell.TeamId, spell.Player, -1, false, spell.Position);
    backEnd.CreateEffect(core, &spellState);
}

BattleInterface::BackEndMessagePtr Invoke::CreateEnterMessage() {
    BattleCore::BackEnd* backEnd = BackEnd();
    // Without a back end there is no pool or turn to build the message from, so callers must
    // accept null. Past this check SpellState is known to be set.
    if (backEnd == nullptr) {
        return nullptr;
    }
    return Messages::InvokeSpell::Create(backEnd->Pools(), backEnd->CurrentTurn(), SpellState->SummonId());
}

void Invoke::OnSaveToPool() {
    SpellAction::OnSaveToPool();
    SpellType = Type::None;
    _step = 0;
    _runningTurnCount = 0;
}

void Invoke::SaveToPool() { GiveBack(this); }

// ---- Move ----

Move* Move::Create(BattleCore::SpellState& spell) {
    Move* action = Take<Move>(spell);
    CardStateCore& core = *spell.Core();
    const BattleCore::CardDef& card = *core.CardDef;
    action->TargetPosition = core.Position;
    action->_turnCount = 0;
    // A card with a move time per cell flies in, taking time by distance; any other waits in place
    // for its TurnToFire.
    if (card.TurnPerBulletMove >= 1) {
        // Spells fly in from outside the grid on their own team's side.
        const std::size_t side = core.TeamId == 1 ? 1 : 0;
        action->StartPosition =
            FieldPosition(BattleCoreConstants::SpellStartPositionXs[side], BattleCoreConstants::SpellStartPositionY);
        const Common::IntVector2 path(action->TargetPosition.X - action->StartPosition.X,
                                      action->TargetPosition.Y - action->StartPosition.Y);
        // A path length of 10 at 2 turns per cell gives a flight of 20 updates.
        action->Duration = card.TurnPerBulletMove * path.Length();
        action->FinishTurn = 0;
    } else {
        // A waiting spell starts where it stands, so its announcement carries a real position.
        action->StartPosition = core.Position;
        action->Duration = card.TurnToFire;
        action->FinishTurn = card.RunningTurn;
    }
    return action;
}

SpellAction* Move::UpdateTurn(BattleCore::SpellState& spellState) {
    // A duration of 20 hands over on the 20th update, and 0 or 1 on the first. The new Invoke acts
    // only when its own UpdateTurn is called.
    ++_turnCount;
    if (_turnCount < Duration) {
        return this;
    }
    _turnCount = 0;
    return Invoke::Create(spellState);
}

void Move::OnSaveToPool() {
    SpellAction::OnSaveToPool();
    Duration = 0;
    FinishTurn = 0;
    StartPosition = FieldPosition();
    TargetPosition = FieldPosition();
    _turnCount = 0;
}

void Move::SaveToPool() { GiveBack(this); }

// ---- AttackMove ----

AttackMove* AttackMove::Create(BattleCore::SpellState& spell) {
    AttackMove* action = Take<AttackMove>(spell);
    CardStateCore& core = *spell.Core();
    const BattleCore::CardDef& card = *core.CardDef;
    action->StartPosition = action->TargetPosition = core.Position;
    action->Duration = action->AttackInterval = card.TurnPerBulletMove;
    // The card's radius counts the sweep's steps here.
    action->AttackRadius = card.AttackRadius;
    action->AttackIntervalCount = 0;
    action->AttackRadiusCount = 0;
    action->_turnCount = 0;
    action->PlacementTime = Design::ItachiBoyPlacementTime;
    // Team 0 sweeps toward higher X, any other team toward lower X.
    action->ForwardX = core.TeamId == 0 ? 1 : -1;
    action->_ignoreList.clear();
    return action;
}

SpellAction* AttackMove::UpdateTurn(BattleCore::SpellState& spellState) {
    // A placement time of 10 uses up ten updates, and the interval starts counting on the
    // eleventh.
    if (PlacementTime >= 1) {
        --PlacementTime;
        return this;
    }
    ++AttackIntervalCount;
    if (AttackIntervalCount < AttackInterval) {
        return this;
    }
    AttackIntervalCount = 0;
    ++AttackRadiusCount;
    // Checked before the strike, so a radius of 5 gives four strikes and the fifth interval
    // switches to Invoke. Starting at X 20 for team 0, the strikes fall at 20, 21, 22 and 23, and
    // the spell ends at 24.
    if (AttackRadiusCount == AttackRadius) {
        return Invoke::Create(spellState);
    }
    CardStateCore& core = *spellState.Core();
    BattleCore::BackEnd& backEnd = *core.BackEnd;
    const FieldPosition position = core.Position;
    // The strip is 3 wide but moves by 1, so neighbouring strikes overlap; the shared list carries
    // the units already hit from one to the next.
    backEnd.RectAttack(spellState, position, SweepWidth, SweepHeight, &_ignoreList);
    backEnd.ResetPaintVirtical(position, Design::ItachiBoyPaintHalfSpan, core.TeamId);
    // Moves only after striking and painting, so both use the cell the spell stood on.
    spellState.SetPosition(FieldPosition(position.X + ForwardX, position.Y));
    return this;
}

void AttackMove::OnSaveToPool() {
    SpellAction::OnSaveToPool();
    Duration = 0;
    StartPosition = FieldPosition();
    TargetPosition = FieldPosition();
    AttackInterval = AttackIntervalCount = 0;
    AttackRadius = AttackRadiusCount = 0;
    ForwardX = 0;
    PlacementTime = 0;
    _turnCount = 0;
    // Ids left in the list would otherwise stay with the pooled object after its sweep.
    _ignoreList.clear();
}

void AttackMove::SaveToPool() { GiveBack(this); }

}  // namespace SpellActions
}  // namespace Modules::BattleCore
