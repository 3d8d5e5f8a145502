/*
 * Runs a battle turn by turn: it sets up players and towers, keeps the lists of live units, spells
 * and items, and reports events through one message callback. A new unit is entered in the unit
 * list, the id map, the lookup slots and the search index together, and removal must drop it from
 * all four before it returns to its pool. TurnUpdate first clears away what ended earlier, then
 * lets effects, units, spells, bullets and bowls act, and only then applies damage, pushes units
 * apart and looks for a winner. Units that die during a turn therefore stay listed until the next
 * one starts.
 */
#include "battle_core/backend/BackEnd.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "battle_core/actions/UnitActions.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/items/IItemFactory.h"
#include "battle_core/items/BattleItemFactory.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_core/units/UnitStateFactory.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/Log.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::CardType;
using GeneratedType = BattleCoreConstants::CardGeneratedType;

namespace {

// Reserved capacities: a battle never holds more live objects than this, so turns never grow them.
constexpr std::size_t UnitCapacity = 256;
constexpr std::size_t SpellCapacity = 64;
constexpr std::size_t ItemCapacity = 256;

}  // namespace

BackEnd::BackEnd(BattlePools& pools, CardManager& cardManager,
                 std::span<const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> battlePlayers,
                 std::span<const IOverridePlayerParams* const> overridePlayersParams, MessageCallback onMessage,
                 const BattleOptions& battleOptions, const std::string& computerName)
    : _pools(&pools),
      _cardManager(&cardManager),
      _onMessage(std::move(onMessage)),
      _battleOptions(battleOptions),
      _paintCells(*this) {
    // The pools come first: the towers created at the end of this constructor already draw cores
    // and messages from them.
    _pools->Allocate();
    const std::int32_t count = static_cast<std::int32_t>(battlePlayers.size());
    // Players are split by index: with 4 players perTeam is 2, so indexes 0 and 1 get team 0 and
    // indexes 2 and 3 get team 1. The lower bound of 1 keeps the division below valid for a single
    // player, who lands in team 0.
    const std::int32_t perTeam = std::max(1, count / 2);
    for (std::int32_t i = 0; i < count; ++i) {
        // The overrides may be fewer than the players; those past their end get null.
        const IOverridePlayerParams* overrides =
            static_cast<std::size_t>(i) < overridePlayersParams.size() ? overridePlayersParams[static_cast<std::size_t>(i)]
                                                                     : nullptr;
        _players.push_back(std::make_unique<PlayerInfo>(cardManager, i, i / perTeam,
                                                        battlePlayers[static_cast<std::size_t>(i)], overrides,
                                                        computerName));
    }
    _unitList.reserve(UnitCapacity);
    _spellList.reserve(SpellCapacity);
    _effectList.reserve(ItemCapacity);
    _bulletList.reserve(ItemCapacity);
    _bowlList.reserve(ItemCapacity);
    _unitMap.reserve(UnitCapacity);
    _spellMap.reserve(SpellCapacity);
    _unitContactList.reserve(100);
    _deadUnits.reserve(UnitCapacity);
    _secondPassUnits.reserve(UnitCapacity);
    _deadSpells.reserve(SpellCapacity);
    _deadItems.reserve(ItemCapacity);
    _pools->ResetSeqId(0);
    _itemFactory = &BattleItemFactory::Default();
    // Last, because the towers take their levels from the players and go into the lists, map and
    // index set up above. A message sent for them reaches the callback while the constructor is
    // still running.
    CreateTowers();
}

BackEnd::~BackEnd() {
    // Live objects go back to the battle's pools, which own them.
    _searchIndex.Clear();
    // The index was emptied before this loop, so it holds no entry for a unit that has gone back
    // to its pool.
    for (UnitStateBase* unit : _unitList) {
        unit->SaveToPool();
    }
    for (SpellState* spell : _spellList) {
        spell->SaveToPool();
    }
    for (auto* list : {&_effectList, &_bulletList, &_bowlList}) {
        for (ItemStateBase* item : *list) {
            item->SaveToPool();
        }
    }
}

// Places one king and two forts per team. A tower's level is the Rank of its team's first player,
// or 1 when there is no such player.
void BackEnd::CreateTowers() {
    // The first player of team 1 has index 2 in a battle of four and index 1 in a battle of two,
    // matching the split made in the constructor.
    const std::int32_t team1First = _players.size() > 2 ? 2 : 1;
    const std::int32_t levels[2] = {
        _players.empty() ? 1 : _players[0]->Rank,
        static_cast<std::size_t>(team1First) < _players.size() ? _players[static_cast<std::size_t>(team1First)]->Rank
                                                                : 1};
    // The two sides mirror each other by column, each pair adding up to 91 (7 + 84, 16 + 75),
    // while the rows are the same for both teams.
    const FieldPosition king[2] = {{7, 19}, {84, 19}};
    const FieldPosition fortTop[2] = {{16, 7}, {75, 7}};
    const FieldPosition fortBottom[2] = {{16, 30}, {75, 30}};
    for (std::int32_t team = 0; team < 2; ++team) {
        CreateTower(team, levels[team], KingCardId, king[team]);
        CreateTower(team, levels[team], FortCardId, fortTop[team]);
        CreateTower(team, levels[team], FortCardId, fortBottom[team]);
    }
}

// Creates a tower like any other unit and also records it in its team's FieldBase, where the
// winner check and the point count look for it.
void BackEnd::CreateTower(std::int32_t teamId, std::int32_t level, std::int32_t cardId, FieldPosition cell) {
    const CardDef& card = GetCardDef(cardId, level);
    CardStateCore* core = CardStateCore::Get(&card, GeneratedType::None, 0, this, -1, teamId, nullptr, -1, false, cell);
    UnitStateBase* unit = CreateUnitState(core, nullptr);
    FieldBase& base = _field.GetFieldBaseOfTeam(teamId);
    if (cardId == KingCardId) {
        // Both casts are unchecked: they rely on the factory building a KingState for KingCardId
        // and a FortState for the other tower card.
        base.KingState = static_cast<KingState*>(unit);
    } else {
        // The first fort of a team takes slot 0 and the next takes slot 1, so with the call order
        // in CreateTowers the top fort is 0 and the bottom one is 1.
        base.FortState[base.FortState[0] == nullptr ? 0 : 1] = static_cast<FortState*>(unit);
    }
}

// Without a callback the message is simply dropped. Otherwise ownership passes to the callback.
void BackEnd::InvokeOnMessage(BattleInterface::BackEndMessagePtr message) {
    if (_onMessage) {
        _onMessage(std::move(message));
    }
}

const CardDef& BackEnd::GetCardDef(std::int32_t cardId, std::int32_t level) {
    return _cardManager->GetCardDef(cardId, level);
}

// The map is a vector kept sorted by id, which the binary search in all three helpers depends on.
// An id already present has its value replaced, so there is at most one entry per id.
template <class T>
void BackEnd::MapInsert(SummonMap<T>& map, std::int32_t id, T* value) {
    auto it = std::lower_bound(map.begin(), map.end(), id, [](const auto& e, std::int32_t key) { return e.first < key; });
    if (it != map.end() && it->first == id) {
        it->second = value;
    } else {
        map.insert(it, {id, value});
    }
}

// An id that is not in the map is ignored. Erasing shifts the later entries down, which keeps the
// order.
template <class T>
void BackEnd::MapErase(SummonMap<T>& map, std::int32_t id) {
    auto it = std::lower_bound(map.begin(), map.end(), id, [](const auto& e, std::int32_t key) { return e.first < key; });
    if (it != map.end() && it->first == id) {
        map.erase(it);
    }
}

template <class T>
T* BackEnd::MapFind(const SummonMap<T>& map, std::int32_t id) {
    auto it = std::lower_bound(map.begin(), map.end(), id, [](const auto& e, std::int32_t key) { return e.first < key; });
    return it != map.end() && it->first == id ? it->second : nullptr;
}

// Searches the sorted map and, on a hit, stores the unit in its lookup slot, replacing whatever id
// was there. A miss leaves the slot alone, so an absent id is searched for again each time.
UnitStateBase* BackEnd::FindUnitStateInMap(std::int32_t summonID) const {
    UnitStateBase* unit = MapFind(_unitMap, summonID);
    if (unit != nullptr) {
        _unitLookup[UnitLookupSlot(summonID)] = UnitLookup{summonID, unit};
    }
    return unit;
}

SpellState* BackEnd::FindSpellState(std::int32_t summonID) const { return MapFind(_spellMap, summonID); }

// Units are asked before spells, so a unit wins should both hold the same id.
CardState* BackEnd::FindCardState(std::int32_t summonID) const {
    if (UnitStateBase* unit = FindUnitState(summonID)) {
        return unit;
    }
    return FindSpellState(summonID);
}

// Players are matched by address, not by content; a null or foreign pointer gives -1.
std::int32_t BackEnd::GetTeamId(const PlayerInfo* playerInfo) const {
    for (const auto& player : _players) {
        if (player.get() == playerInfo) {
            return player->TeamId;
        }
    }
    return -1;
}

// Packs an id from the serial in bits 0 to 7, the generated type in bits 8 to 11, the owner slot
// in bits 12 to 15 and the birth turn from bit 16 up. Serial 3, type value 0, slot 1 and birth
// turn 100 give 0x00641003.
std::int32_t BackEnd::CreateSummonId(const CardStateCore& core) {
    // Cores with a player use the player's index; those without use 4 for team 0 and 5 for team 1,
    // so the two groups do not share a counter.
    const std::int32_t slot = core.Player != nullptr ? core.Player->PlayerIndex : 4 + core.TeamId;
    // A core without a player and with a team outside 0..1 has no serial counter.
    if (slot < 0 || slot >= static_cast<std::int32_t>(std::size(_serialNumbers))) {
        throw std::out_of_range("summon id owner slot outside 0..5");
    }
    // The counter is shared by all generated types of a slot, and only its low 8 bits enter the
    // id: the 257th id of a slot within one turn has serial 0 again.
    const std::uint32_t serial = static_cast<std::uint32_t>(_serialNumbers[slot]++) & 0xFFu;
    const std::uint32_t id = serial | ((static_cast<std::uint32_t>(core.CardGeneratedType) & 0xFu) << 8) |
                             ((static_cast<std::uint32_t>(slot) & 0xFu) << 12) |
                             (static_cast<std::uint32_t>(core.BirthTurn) << 16);
#ifndef NDEBUG
    // Debug builds only count and log a repeated id; the id is returned all the same, so release
    // and debug battles run alike.
    if (IsLiveSummonId(static_cast<std::int32_t>(id))) {
        ++_summonIdCollisions;
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(id));
        Common::Log::Warning(std::string("battle: new summon id ") + hex + " is held by a live object (turn " +
                             std::to_string(_currentTurn) + ", collision " + std::to_string(_summonIdCollisions) +
                             ")");
    }
#endif
    return static_cast<std::int32_t>(id);
}

// Takes over the core in every case: it either ends up in a listed unit or goes back to its pool.
// Returns null once the battle is finished, or when the factory gives nothing or a state that is
// not a unit.
UnitStateBase* BackEnd::CreateUnitState(CardStateCore* core, CardState* ownerCardState) {
    CardState* state = IsFinished() ? nullptr : UnitStateFactory::Factory(core, ownerCardState);
    auto* unit = dynamic_cast<UnitStateBase*>(state);
    if (unit == nullptr) {
        if (state != nullptr) {
            state->SaveToPool();  // gives the core back with it
        } else {
            // No state took the core, so it has to be returned here by itself.
            CardStateCore::Save(core);
        }
        return nullptr;
    }
    RegisterUnitState(unit);
    return unit;
}

// Makes a finished unit state known to the battle. The unit must already have its core, with its
// summon id, team and position set, since each record below is keyed or placed by them.
void BackEnd::RegisterUnitState(UnitStateBase* unit) {
    CardStateCore& core = *unit->Core();
    _fieldCells.AddCollision(unit);
    _unitList.push_back(unit);
    // The order number grows with each registration just as the list does. The target search
    // breaks ties between equally distant enemies by it, so a unit must be appended to the list
    // and numbered in the same step.
    _searchIndex.Add(*unit, core.TeamId, *core.CardDef, core.Position, _unitOrder++);
    MapInsert(_unitMap, core.SummonId, unit);
    // Overwrites the slot so that it cannot go on answering with an older unit of the same id.
    _unitLookup[UnitLookupSlot(core.SummonId)] = UnitLookup{core.SummonId, unit};
    // A unit can arrive with work or damage already on it. The turn skips both scans when nothing
    // was noted, so without these two notes that work could be left waiting.
    if (unit->HasTurnStartWork()) {
        NoteTurnStartWork();
    }
    if (unit->DamageInTurn() != 0) {
        NoteUnitDamage();
    }
    // Units with EnablePlacement set are registered without an announcement. For the others, a
    // core without a player reports player index -1.
    if (!core.EnablePlacement) {
        const CardDef& card = *core.CardDef;
        InvokeOnMessage(Messages::CreateUnit::Create(*_pools, _currentTurn, core.RequestId, core.SummonId,
                                                     core.CardIndex,
                                                     core.Player != nullptr ? core.Player->PlayerIndex : -1,
                                                     core.TeamId, card.DevCardNameText(), card.DevUnitName, core.Position));
    }
}

// Once the battle is finished, or without a factory, the core is given back and no bullet is made;
// callers must be ready for null.
ItemStateBase* BackEnd::CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState,
                                     UnitStateBase& targetUnitState) {
    if (IsFinished() || _itemFactory == nullptr) {
        CardStateCore::Save(core);
        return nullptr;
    }
    ItemStateBase* bullet = _itemFactory->CreateBullet(core, ownerUnitState, targetUnitState);
    if (bullet != nullptr) {
        // A bullet is announced with the cell its target stands on now, whereas a bowl is
        // announced with the end of its own path.
        AnnounceShot(*bullet, _bulletList, ownerUnitState, targetUnitState, targetUnitState.Position());
    }
    return bullet;
}

ItemStateBase* BackEnd::CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState) {
    if (IsFinished() || _itemFactory == nullptr) {
        CardStateCore::Save(core);
        return nullptr;
    }
    ItemStateBase* bowl = _itemFactory->CreateBowl(core, ownerUnitState, targetUnitState);
    if (bowl != nullptr) {
        AnnounceShot(*bowl, _bowlList, ownerUnitState, targetUnitState, bowl->MoveEndPosition());
    }
    return bowl;
}

// Spells enter only the list and the id map: they are not in the search index, so the target
// search does not find them.
void BackEnd::RegisterSpellState(SpellState* spell) {
    _spellList.push_back(spell);
    MapInsert(_spellMap, spell->SummonId(), spell);
}

void BackEnd::TurnUpdate(std::int32_t turn) {
    // After the end of the battle a call changes nothing, not even the current turn.
    if (IsFinished()) {
        return;
    }
    _currentTurn = turn;
    _searchIndex.SetTurn(turn);
    // Serials can restart each turn because the birth turn is part of the id and keeps ids of
    // different turns apart.
    std::fill(std::begin(_serialNumbers), std::end(_serialNumbers), 0);
    _paintCells.Update();
    _unitContactList.clear();
    // Must run before the counts below are taken, since it shortens the lists they measure.
    RemoveDeadObjects();

    // Read once: the meters' stores could alias them.
    const bool isTag = IsTag();
    const std::int32_t remaining = RemainingTurn();
    for (const auto& player : _players) {
        player->Energy.TurnUpdate(isTag, remaining, _battleOptions);
        // A true result is passed on at once as a card draw of that player.
        if (player->Hand.UpdateTurn()) {
            OnCardDraw.Invoke(player->PlayerIndex);
        }
    }

    // Units and spells added while this turn runs lie beyond these counts and first act next turn:
    // with 8 units at this point, one created by a pass gets index 8 and is not visited. The loops
    // go by index because an append may move the vector's storage.
    const std::size_t unitCount = _unitList.size();
    const std::size_t spellCount = _spellList.size();
    for (std::size_t i = 0; i < _effectList.size(); ++i) {
        _effectList[i]->UpdateTurn();
    }
    // The kinds with final passes are called directly; only the units whose second pass does
    // something are noted for it, in list order (a moving unit acts there only when its set-up
    // pass said so, and nothing else sets that).
    _secondPassUnits.clear();
    // First pass over the units in list order. PassKind must match the real class of the unit, as
    // the casts below are not checked.
    for (std::size_t i = 0; i < unitCount; ++i) {
        UnitStateBase* unit = _unitList[i];
        switch (unit->PassKind()) {
            case UnitStateBase::TurnPassKind::Fort:
                // A tower at rest would announce nothing and its pass would change nothing, or
                // only count its attack.
                if (unit->RestsStill(_searchIndex.EntryStamp(unit->RestTeam()))) {
                    // The entry stamp is that of the team the tower watches, so this shortcut ends
                    // as soon as an enemy enters or moves.
                    break;
                }
                // A resting tower still advances its attack count. One without hit points left
                // must go through the full pass instead.
                if (unit->RestsIn(turn) && unit->HitPoint >= 1) {
                    UnitActions::CountAttackAtRest(*unit->CurrentAction());
                    break;
                }
                unit->UpdateStatusFlags();
                static_cast<FortStateBase*>(unit)->UpdateTurnFirstPass();
                break;
            case UnitStateBase::TurnPassKind::Building:
                unit->UpdateStatusFlags();
                static_cast<BuildingState*>(unit)->UpdateTurnFirstPass();
                break;
            case UnitStateBase::TurnPassKind::Movable: {
                auto* movable = static_cast<MovableUnitState*>(unit);
                // At rest its flags stand and its second pass may still be woken in this turn.
                if (movable->ContinueAtRest(turn, _fieldCells) ||
                    (unit->UpdateStatusFlags(), movable->UpdateTurnSetupAndFirstPass())) {
                    // The status flags are refreshed only when ContinueAtRest returned false, and
                    // the set-up pass runs after them. Either way a true result puts the unit in
                    // the second pass.
                    _secondPassUnits.push_back(unit);
                }
                break;
            }
            // Kinds without direct calls run every pass through virtual methods and are always
            // noted for the second one.
            case UnitStateBase::TurnPassKind::Virtual:
                unit->UpdateStatusFlags();
                unit->UpdateTurnSetupPass();
                unit->UpdateTurnFirstPass();
                _secondPassUnits.push_back(unit);
                break;
        }
    }
    // Starts only when every unit has done its first pass, so each second pass sees the results of
    // all of them.
    for (UnitStateBase* unit : _secondPassUnits) {
        if (unit->PassKind() == UnitStateBase::TurnPassKind::Movable) {
            // A unit still at rest here would only count in its pass.
            if (unit->RestsIn(turn)) {
                // The rest is asked about again because another unit's pass may have ended it
                // since the first loop.
                UnitActions::CountAttackAtRest(*unit->CurrentAction());
            } else {
                static_cast<MovableUnitState*>(unit)->UpdateTurnSecondPass();
            }
        } else {
            unit->UpdateTurnSecondPass();
        }
    }
    for (std::size_t i = 0; i < spellCount; ++i) {
        _spellList[i]->UpdateTurn();
    }
    // Bullets and bowls are read up to the current size of their lists, so one that was added
    // earlier in this turn already moves in it.
    for (std::size_t i = 0; i < _bulletList.size(); ++i) {
        _bulletList[i]->UpdateTurn();
    }
    for (std::size_t i = 0; i < _bowlList.size(); ++i) {
        _bowlList[i]->UpdateTurn();
    }
    // Damage is applied only after everything has acted, so a unit's place in the list does not
    // let it fell another before that one has had its turn.
    if (_damageNotes != 0) {
        for (std::size_t i = 0; i < unitCount; ++i) {
            _unitList[i]->ApplyDamage();
        }
        // Units listed during the turn keep their damage for the next one.
        _damageNotes = 0;
        // The reset also wiped the notes of units listed during this turn. They are noted again
        // here, or their damage would wait until some other unit was hit.
        for (std::size_t i = unitCount; i < _unitList.size(); ++i) {
            if (_unitList[i]->DamageInTurn() != 0) {
                NoteUnitDamage();
            }
        }
    }
    // Contacts found by the route search: the lighter unit steps aside, in the order they were met.
    for (const UnitContact& contact : _unitContactList) {
        contact.Light->PushedByMove(*contact.Heavy);
    }
    _unitContactList.clear();
    // Most turns no king is down and no announced second is reached: CheckWinner would return.
    if (RemainingTurn() <= BattleCoreConstants::Remain60SecTurn || IsKingDead(0) || IsKingDead(1)) {
        CheckWinner();
    }
}

// Removes units first, then spells, bullets and effects, which is also the order in which their
// destroy messages go out.
void BackEnd::RemoveDeadObjects() {
    // Only units noted for it can be dead or have effects to reset or enchantments to apply (a
    // unit's death action notes it). Most turns no unit was noted since the last scan, and none
    // kept work from it.
    if (_turnStartNotes) {
        ScanTurnStartWork();
    }
    // Most turns no spell ended either.
    for (std::size_t i = 0, n = _spellList.size(); i < n; ++i) {
        if (!_spellList[i]->HasCurrentAction()) {
            // Hands over the index of the first ended spell, so the ones before it are not tested
            // twice. The loop must stop here because the list has changed.
            RemoveEndedSpells(i);
            break;
        }
    }

    // Most turns nothing finished: the scan stops there, before any bookkeeping.
    const auto removeFinished = [this](std::vector<ItemStateBase*>& list) {
        for (std::size_t i = 0, n = list.size(); i < n; ++i) {
            if (list[i]->IsFinished()) {
                // This call deals with the rest of the list from i onward, so the scan returns
                // instead of going on with an outdated n.
                RemoveFinishedItems(list, i);
                return;
            }
        }
    };
    removeFinished(_bulletList);
    removeFinished(_effectList);
}

// Works in two steps: the living are updated and the dead collected, then the dead are removed.
// Erasing inside the first loop would invalidate its iteration.
void BackEnd::ScanTurnStartWork() {
    // Each unit's reset and enchantments touch that unit alone and send nothing, so they run here.
    _deadUnits.clear();
    bool kept = false;
    for (UnitStateBase* unit : _unitList) {
        if (!unit->HasTurnStartWork()) {
            continue;
        }
        if (unit->IsDied()) {
            _deadUnits.push_back(unit);
        } else {
            unit->PreUpdateTurn();
            unit->UpdateEnchantEffect();
            unit->EndTurnStartWork();
            // Work that remains after the update, such as a lasting effect, keeps the note set so
            // that the next turn scans again.
            kept = kept || unit->HasTurnStartWork();
        }
    }
    // The notes the scan's own work made are of units whose flags it has just recomputed.
    _turnStartNotes = kept;
    for (UnitStateBase* unit : _deadUnits) {
        // The id is read up front because it is needed by the message, the map and the lookup
        // slot, all before the unit goes back to its pool.
        const std::int32_t id = unit->SummonId();
        InvokeOnMessage(Messages::DestroyUnit::Create(*_pools, _currentTurn, id));
        // The erase keeps the remaining units in order. Filling the gap with the last unit would
        // be cheaper but would break the match between list order and registration numbers, and
        // change the order in which units act.
        _unitList.erase(std::find(_unitList.begin(), _unitList.end(), unit));
        MapErase(_unitMap, id);
        // Several ids can share a slot, so it is cleared only when it still holds this one. Left
        // in place, it would answer with a unit that is back in its pool.
        if (UnitLookup& slot = _unitLookup[UnitLookupSlot(id)]; slot.Id == id) {
            slot = UnitLookup{};
        }
        // Has to come before SaveToPool, so that no search can be handed the pooled unit.
        _searchIndex.Remove(*unit);
        unit->SaveToPool();
    }
}

void BackEnd::RemoveEndedSpells(std::size_t first) {
    _deadSpells.clear();
    for (std::size_t i = first; i < _spellList.size(); ++i) {
        if (!_spellList[i]->HasCurrentAction()) {
            _deadSpells.push_back(_spellList[i]);
        }
    }
    for (SpellState* spell : _deadSpells) {
        const std::int32_t id = spell->SummonId();
        const CardDef* card = spell->CardDef();
        // Spells whose unit name is InvisibleUnitName vanish without a message. A spell that has
        // no card cannot be checked for it and is announced.
        if (card == nullptr || card->DevUnitName != BattleCoreConstants::InvisibleUnitName) {
            InvokeOnMessage(Messages::DestroySpell::Create(*_pools, _currentTurn, id));
        }
        _spellList.erase(std::find(_spellList.begin(), _spellList.end(), spell));
        MapErase(_spellMap, id);
        spell->SaveToPool();
    }
}

void BackEnd::RemoveFinishedItems(std::vector<ItemStateBase*>& list, std::size_t first) {
    _deadItems.clear();
    // The caller has already found this item finished, so testing starts with the next one. The
    // items are collected first because erasing shifts the indexes.
    _deadItems.push_back(list[first]);
    for (std::size_t i = first + 1; i < list.size(); ++i) {
        if (list[i]->IsFinished()) {
            _deadItems.push_back(list[i]);
        }
    }
    for (ItemStateBase* item : _deadItems) {
        InvokeOnMessage(Messages::DestroyItem::Create(*_pools, _currentTurn, item->SummonId()));
        list.erase(std::find(list.begin(), list.end(), item));
        item->SaveToPool();
    }
}

bool BackEnd::IsKingDead(std::int32_t teamId) {
    // Asked for teams 0 and 1 only.
    KingState* king = _field.FieldBase[static_cast<std::size_t>(teamId)].KingState;
    // A team without a recorded king counts as not having lost it.
    return king != nullptr && king->IsDied();
}

// Decides the battle or announces the time left. The winner is 0 or 1 for a team and 2 for a draw;
// a fallen king decides at once, and points count only when time runs out with both kings
// standing.
void BackEnd::CheckWinner() {
    const bool dead0 = IsKingDead(0);
    const bool dead1 = IsKingDead(1);
    const std::int32_t remaining = RemainingTurn();
    // The early return is right only if 60 seconds is the largest threshold, and a 10-second
    // threshold above 0 keeps the last announcement apart from the end of the battle.
    static_assert(BattleCoreConstants::Remain60SecTurn > BattleCoreConstants::Remain30SecTurn &&
                  BattleCoreConstants::Remain30SecTurn > BattleCoreConstants::Remain10SecTurn &&
                  BattleCoreConstants::Remain10SecTurn > 0);
    // Most turns: no king down and no announced second reached.
    if (!dead0 && !dead1 && remaining > BattleCoreConstants::Remain60SecTurn) {
        return;
    }
    if (!dead0 && !dead1 && remaining != 0) {
        // The thresholds are compared for equality, so each is announced in its own turn and the
        // turns between them send nothing.
        const std::int32_t seconds = remaining == BattleCoreConstants::Remain60SecTurn   ? 60
                                     : remaining == BattleCoreConstants::Remain30SecTurn ? 30
                                     : remaining == BattleCoreConstants::Remain10SecTurn ? 10
                                                                                         : 0;
        if (seconds != 0) {
            InvokeOnMessage(Messages::BattleRemainingSec::Create(*_pools, _currentTurn, seconds));
        }
        return;
    }
    if (dead0 && dead1) {
        // Both kings falling in the same turn is a draw, whatever the points.
        _winnerTeamId = 2;
    } else if (dead0) {
        _winnerTeamId = 1;
    } else if (dead1) {
        _winnerTeamId = 0;
    } else {
        // With 120 points against 95 team 0 wins; equal points give 2.
        const std::int32_t p0 = GetBattlePoint(0);
        const std::int32_t p1 = GetBattlePoint(1);
        _winnerTeamId = p0 == p1 ? 2 : (p0 > p1 ? 0 : 1);
    }
    InvokeOnMessage(Messages::BattleFinish::Create(*_pools, _currentTurn, _winnerTeamId));
}

// A team's points are its painted cells plus a reward for the enemy towers that have fallen. The
// team must be 0 or 1, since 1 - teamId names the enemy.
std::int32_t BackEnd::GetBattlePoint(std::int32_t teamId) {
    std::int32_t points = _paintCells.CountTeamPoint(teamId);
    FieldBase& enemy = _field.GetFieldBaseOfTeam(1 - teamId);
    if (enemy.KingState != nullptr && !enemy.KingState->IsAlive()) {
        // The king's bonus replaces the fort points: forts that fell as well add nothing to it.
        return points + KingDestroyBonus;
    }
    std::int32_t fallen = 0;
    for (FortState* fort : enemy.FortState) {
        if (fort != nullptr && !fort->IsAlive()) {
            ++fallen;
            points += BattleCoreConstants::FortDestroyPoint;
        }
    }
    // Felling both forts earns the additional point value once, on top of the two single ones.
    if (fallen == 2) {
        points += BattleCoreConstants::FortDestroyAdditionalPoint;
    }
    return points;
}

// Gives the losses of the team that is worse off, not the sum: one fort lost on one side and two
// on the other give 2. A fallen king on either side gives 3 whatever happened to the forts.
std::int32_t BackEnd::GetTowerDestroyCount() {
    std::int32_t best = 0;
    for (std::int32_t team = 0; team < 2; ++team) {
        FieldBase& base = _field.GetFieldBaseOfTeam(team);
        if (base.KingState != nullptr && base.KingState->HitPoint < 1) {
            return 3;
        }
        std::int32_t count = 0;
        for (FortState* fort : base.FortState) {
            if (fort != nullptr && fort->HitPoint < 1) {
                ++count;
            }
        }
        best = std::max(best, count);
    }
    return best;
}

}  // namespace Modules::BattleCore
