#pragma once
// backend/: the back end and its turn, card use, area attacks, summon ids, pools, constants and
// geometry. It owns and drives the field, units, actions, movement and items.
//
// The deterministic battle simulation. It owns the players, the field halves with their towers,
// the collision and paint grids, the live object lists (creation order, towers first) and the
// winner; every change the front end must see leaves through one callback as a pooled message.
//
// One TurnUpdate runs, in this fixed order: turn number and summon serials; queued circle paints;
// contact list cleared; dead units released (after the others' PreUpdateTurn and enchantments);
// finished spells, bullets and effects released; energy and hands by player index; counts taken
// (what is made later in the turn waits for the next one); area effects; units' status flags +
// setup + first pass, then their second pass; spells; bullets, bowls; damage applied; contacts
// resolved; winner check. Nothing in a turn allocates after warm-up: scratch lists, maps and
// messages are reserved or pooled. No mutable statics: several battles may run side by side.
// Beside the unit list the back end keeps a search index of the listed units by team and field
// block (UnitSearchIndex), updated at registration, on every move and at removal, through which
// the target search visits only nearby enemies and the route search walks compact records, both
// answering what a walk of the list in order answers.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "battle_core/control/BattleOptions.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/field/FieldCells.h"
#include "battle_core/field/Field.h"
#include "battle_core/movement/MoveRoute.h"
#include "battle_core/field/PaintCells.h"
#include "battle_core/backend/UnitSearchIndex.h"
#include "battle_interface/BackEndMessage.h"
#include "foundation/Event.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Modules::BattleCore {

class CardDef;
class CardManager;
class CardState;
class IBattleAudio;
class IBattlePresentation;
class IItemFactory;
class IOverridePlayerParams;
class ItemStateBase;
class MovableUnitState;
class ObjectState;
class PlayerInfo;
class SpellState;
class UnitStateBase;

// Two moving units found in contact during the unit passes; resolved at the end of the turn.
struct UnitContact {
    UnitContact(MovableUnitState* heavy, MovableUnitState* light) : Heavy(heavy), Light(light) {}
    MovableUnitState* Heavy;
    MovableUnitState* Light;
};

class BackEnd {
public:
    using MessageCallback = std::function<void(BattleInterface::BackEndMessagePtr)>;
    static constexpr std::int32_t BattleTurn = 18000;
    static constexpr std::int32_t KingCardId = 10000;
    static constexpr std::int32_t FortCardId = 10001;
    // The dead-king bonus actually granted (not BattleCoreConstants::KingDestroyPoint).
    static constexpr std::int32_t KingDestroyBonus = 400;

    // battlePlayers: 2 or 4 records with their decks in final order; overridePlayersParams: one
    // entry per player, null entries allowed (the span may be empty: no overrides). pools are
    // allocated afresh here and must outlive the back end. Builds the six towers, emitting their
    // CreateUnit messages with sequence ids 0..5. computerName is the name of a player whose
    // record has none.
    BackEnd(BattlePools& pools, CardManager& cardManager,
            std::span<const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> battlePlayers,
            std::span<const IOverridePlayerParams* const> overridePlayersParams, MessageCallback onMessage,
            const BattleOptions& battleOptions, const std::string& computerName = std::string());
    ~BackEnd();
    BackEnd(const BackEnd&) = delete;
    BackEnd& operator=(const BackEnd&) = delete;

    // Simulates one turn; nothing once the battle is decided.
    void TurnUpdate(std::int32_t turn);
    void InvokeOnMessage(BattleInterface::BackEndMessagePtr message);
    const CardDef& GetCardDef(std::int32_t cardId, std::int32_t level);

    // The last lookups are remembered by id: the actions look their targets up every turn.
    UnitStateBase* FindUnitState(std::int32_t summonID) const {
        const UnitLookup& slot = _unitLookup[UnitLookupSlot(summonID)];
        if (slot.Unit != nullptr && slot.Id == summonID) {
            return slot.Unit;
        }
        return FindUnitStateInMap(summonID);
    }
    SpellState* FindSpellState(std::int32_t summonID) const;
    CardState* FindCardState(std::int32_t summonID) const;
    // The team of a player of this battle (by identity), -1 otherwise.
    std::int32_t GetTeamId(const PlayerInfo* playerInfo) const;
    // Selection is a front-end matter.
    void SelectCard(std::int32_t /*playerIndex*/, std::int32_t /*handPosition*/) {}
    // The player may play cardId now: with AllCardUsable any card, otherwise a card in the hand whose
    // cost fits the energy left after reservedUseEnergy. reportEnergyError has no effect.
    bool CanUseHand(std::int32_t playerIndex, std::int32_t cardId, std::int32_t reservedUseEnergy,
                    bool reportEnergyError = false);
    // Executes a UseCard command (turn: its stamped turn): spends the energy and the hand slot and
    // places the card's units or spell at (x, y). Command fields come from the network, so a player
    // index outside the battle, a cell outside 1..90 x 1..36 or a card the player may not play is
    // dropped with a log line; every client drops the same commands.
    void UseHand(std::int32_t turn, std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                 std::int32_t requestId);
    // The legal drop cell nearest to fieldPos for a card of teamID: a spell snaps to its paint
    // cell's centre, anything else to the centre of the nearest placeable paint cell. False with
    // (0, 0) when there is none or fieldPos is not a placement cell.
    bool FindNearestPlacementPosition(std::int32_t teamID, const CardDef& cardDef, BattleInterface::FieldPosition fieldPos,
                                      BattleInterface::FieldPosition& foundFieldPos) const;
    // Searches the paint cells around paintPosition in rings of growing Manhattan distance (fixed
    // order within a ring) for one that passes the check; teamId is the required paint owner (-1:
    // any). False with (0, 0) when none does.
    bool TryFindNearestPlacableCell(std::int32_t teamId, const CardDef& cardDef,
                                    BattleInterface::PaintPosition paintPosition,
                                    BattleInterface::PaintPosition& foundPosition) const;
    // A scoring paint cell owned by teamId (or any, for -1) where the card may stand: buildings need
    // buildable ground, and no building may be in the way.
    bool TryFindNearestPlacableCell_Check(std::int32_t teamId, const CardDef& cardDef,
                                          BattleInterface::PaintPosition paintPosition) const;

    // Points: owned scoring paint cells plus tower bonuses (400 for the enemy king, else 50 per
    // enemy fort and 100 more for both).
    std::int32_t GetBattlePoint(std::int32_t teamId);
    std::int32_t CreateBattleStatusHash() { return GetBattlePoint(0) ^ GetBattlePoint(1); }
    // 3 when a king is down, else the larger count of fallen forts of a team.
    std::int32_t GetTowerDestroyCount();

    // Creation and registration (null or nothing once the battle is decided).
    void CreateUnit(CardStateCore* core, CardState* ownerCardState, std::int32_t generatingCardId,
                    std::int32_t generatingSortieCount);
    UnitStateBase* CreateUnitState(CardStateCore* core, CardState* ownerCardState);
    SpellState* CreateSpell(CardStateCore* core, CardState* ownerCardState);
    // Enters a unit state made from a pool into the collision grid, the unit list and the map, and
    // announces it when its core has no placement. CreateUnitState ends here.
    void RegisterUnitState(UnitStateBase* unit);
    // A firing unit's shot at targetUnitState, made by the item factory (null without one, or once
    // the battle is decided; the core then goes back to its pool). Listed and announced here.
    ItemStateBase* CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    ItemStateBase* CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    // The area effect a spell leaves, made by the item factory; listed and announced here.
    ItemStateBase* CreateEffect(CardStateCore* core, CardState* ownerCardState);
    std::int32_t CreateSummonId(const CardStateCore& core);
    // Some live object (unit or tower, spell, bullet, bowl, effect) already holds summonId.
    bool IsLiveSummonId(std::int32_t summonId) const;
    // Debug builds check every new summon id against the live objects: the id formula gives one
    // id twice in ordinary play (a spell stamped at turn T and a unit placed at T + 50 by the same
    // player share kind, slot and birth turn, and both serials start at 0). Every client makes the
    // same ids, so a collision is only counted and logged. Release builds check nothing and count 0.
    std::int32_t SummonIdCollisions() const { return _summonIdCollisions; }

    // Area attacks. Each walks UnitList in order and hits every enemy of attackingCard that still
    // has hit points, can be targeted, is of a kind the attacker can hit and lies in the area;
    // ignoreList (may be null) skips the units it holds and collects the ones hit, so a repeated
    // call of the same attack hits nobody twice. The attacker's Stun effect stuns the units hit.
    // The 9 x 9 cells around attackingPosition, after the paint side effects when specialEffect.
    void RectAttack(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition, bool specialEffect,
                    std::vector<std::int32_t>* ignoreList);
    // Within the attacker's AttackRadius of attackingPosition, after the paint side effects when
    // specialEffect.
    void RangeAttack(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition, bool specialEffect,
                     std::vector<std::int32_t>* ignoreList);
    // A width x height rectangle centred on attackingPosition (a moving spell's sweep).
    void RectAttack(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition, std::int32_t width,
                    std::int32_t height, std::vector<std::int32_t>* ignoreList);
    // Stuns the enemies within the attacker's radius; no ignore list, no paint side effects.
    void RangeStun(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition);
    // The units an area effect reaches this turn, in list order: alive, targetable, related to the
    // effect by its card (enemies, friends or itself), of a kind it affects and within its radius.
    // areaEffected(unit) applies the effect to each (the unit's AreaEffected).
    template <class AreaEffected>
    void RangeEffect(ObjectState& effectState, AreaEffected&& areaEffected) {
        for (std::size_t i = 0; i < _unitList.size(); ++i) {
            if (IsRangeEffectTarget(effectState, *_unitList[i])) {
                areaEffected(*_unitList[i]);
            }
        }
    }
    bool IsRangeEffectTarget(ObjectState& effectState, UnitStateBase& unit);
    // The paint side effects of an attack at attackingPosition: a ResetPaint effect clears the
    // enemy paint around it, then a Coating effect coats it.
    void InvokeSpecialEffect(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition);
    // Clears enemy paint in the paint column of position, halfSpan paint cells up and down.
    void ResetPaintVirtical(BattleInterface::FieldPosition position, std::int32_t halfSpan, std::int32_t teamId);

    // A unit that finished its placement pushes the lighter moving units it touches aside (only
    // when it moves itself); a placed decoy lets every moving unit decide whether to follow it.
    void PushedByPlacement(UnitStateBase& unit);
    void OnMoveDecoyPlaced(UnitStateBase& unit);
    void OnAttackDecoyPlaced(UnitStateBase& unit);
    // Where a pushed or knocked-back unit of size and weight lands near position: out of strictly
    // heavier units when it touches any unit, then off blocked ground.
    BattleInterface::FieldPosition AdjustPositionFromSummonedCards(BattleInterface::FieldPosition position,
                                                                   std::int32_t size, std::int32_t weight);
    // The birth spell of a placed unit: its range attack and the blast the screen shows.
    void CastBirthSpell(CardStateCore& baseCore, const CardDef& spellCard);

    // Optional hooks; null in headless battles.
    void SetAudio(IBattleAudio* audio) { _audio = audio; }
    IBattleAudio* Audio() const { return _audio; }
    void SetPresentation(IBattlePresentation* presentation) { _presentation = presentation; }
    IBattlePresentation* Presentation() const { return _presentation; }
    void SetItemFactory(IItemFactory* factory) { _itemFactory = factory; }
    IItemFactory* ItemFactory() const { return _itemFactory; }

    std::int32_t RemainingTurn() const {
        return _battleOptions.TimeLimitDisabled ? BattleTurn : BattleTurn - _currentTurn;
    }
    bool IsTag() const { return _players.size() > 2; }
    bool IsFinished() const { return _winnerTeamId != -1; }
    std::int32_t WinnerTeamId() const { return _winnerTeamId; }
    std::int32_t CurrentTurn() const { return _currentTurn; }

    BattlePools& Pools() { return *_pools; }
    const BattleOptions& GetBattleOptions() const { return _battleOptions; }
    BattleCore::Field& GetField() { return _field; }
    BattleCore::FieldCells& GetFieldCells() { return _fieldCells; }
    BattleCore::PaintCells& GetPaintCells() { return _paintCells; }
    std::size_t PlayerCount() const { return _players.size(); }
    PlayerInfo& Player(std::size_t index) { return *_players.at(index); }
    const std::vector<UnitStateBase*>& UnitList() const { return _unitList; }
    const std::vector<SpellState*>& SpellList() const { return _spellList; }
    const std::vector<ItemStateBase*>& EffectList() const { return _effectList; }
    const std::vector<ItemStateBase*>& BulletList() const { return _bulletList; }
    const std::vector<ItemStateBase*>& BowlList() const { return _bowlList; }
    std::vector<UnitContact>& UnitContactList() { return _unitContactList; }
    // The listed units by team and field block, for the target search.
    const UnitSearchIndex& SearchIndex() const { return _searchIndex; }
    UnitSearchIndex& SearchIndex() { return _searchIndex; }
    // A listed unit's cell changed (UnitStateBase::SetPosition).
    void OnUnitMoved(UnitStateBase& unit, BattleInterface::FieldPosition position) { _searchIndex.Move(unit, position); }
    // A unit leaves the search index before it goes back to its pool outside the removal phase.
    void ForgetUnit(UnitStateBase& unit) { _searchIndex.Remove(unit); }
    // A unit's damage of this turn changed (UnitStateBase): the end of the turn applies damage.
    void NoteUnitDamage() { ++_damageNotes; }
    // A listed unit may have turn-start work (UnitStateBase::HasTurnStartWork): the next removal
    // phase scans the units.
    void NoteTurnStartWork() { _turnStartNotes = true; }
    // Scratch of the moving units' step checks.
    UnitMoveAlgorithms::MoveRouteScratch& RouteScratch() { return _routeScratch; }

    Common::Event<std::int32_t, std::int32_t, std::int32_t, std::int32_t> OnUseHand;
    Common::Event<std::int32_t> OnCardDraw;

private:
    template <class T>
    using SummonMap = std::vector<std::pair<std::int32_t, T*>>;

    void CreateTowers();
    void CreateTower(std::int32_t teamId, std::int32_t level, std::int32_t cardId, BattleInterface::FieldPosition cell);
    void RemoveDeadObjects();
    // The units noted for turn-start work: their reset and enchantments, and the dead ones leave.
    void ScanTurnStartWork();
    // Releases the ended spells, the first of them at index first, in list order.
    void RemoveEndedSpells(std::size_t first);
    // Releases the finished items of list, the first of them at index first, in list order.
    void RemoveFinishedItems(std::vector<ItemStateBase*>& list, std::size_t first);
    UnitStateBase* FindUnitStateInMap(std::int32_t summonID) const;
    void CheckWinner();
    bool IsKingDead(std::int32_t teamId);
    // The common part of the area attacks: U is an enemy of attacker that the attack may hit.
    bool IsAreaAttackCandidate(ObjectState& attackingCard, const CardDef& attackingDef, std::int32_t attackingTeam,
                               UnitStateBase& unit, const std::vector<std::int32_t>* ignoreList);
    // Enters a spell into the spell list and map.
    void RegisterSpellState(SpellState* spell);
    // Lists a shot the item factory made and announces it.
    void AnnounceShot(ItemStateBase& item, std::vector<ItemStateBase*>& list, UnitStateBase& ownerUnitState,
                      UnitStateBase& targetUnitState, BattleInterface::FieldPosition targetPosition);
    // Hits unit with attackingCard and notes it in ignoreList.
    static void HitByAreaAttack(ObjectState& attackingCard, UnitStateBase& unit, bool stun,
                                std::vector<std::int32_t>* ignoreList);
    // The rectangle and circle attacks of the attacker's own card: inArea(card, unit) picks the hit.
    template <class InArea>
    void CardAreaAttack(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition,
                        bool specialEffect, std::vector<std::int32_t>* ignoreList, InArea inArea);

    template <class T>
    static void MapInsert(SummonMap<T>& map, std::int32_t id, T* value);
    template <class T>
    static void MapErase(SummonMap<T>& map, std::int32_t id);
    template <class T>
    static T* MapFind(const SummonMap<T>& map, std::int32_t id);

    BattlePools* _pools;
    CardManager* _cardManager;
    MessageCallback _onMessage;
    BattleOptions _battleOptions;
    IBattleAudio* _audio = nullptr;
    IBattlePresentation* _presentation = nullptr;
    IItemFactory* _itemFactory = nullptr;
    std::vector<std::unique_ptr<PlayerInfo>> _players;
    BattleCore::Field _field;
    BattleCore::FieldCells _fieldCells;
    BattleCore::PaintCells _paintCells;
    std::vector<UnitStateBase*> _unitList;
    std::vector<SpellState*> _spellList;
    std::vector<ItemStateBase*> _effectList;
    std::vector<ItemStateBase*> _bulletList;
    std::vector<ItemStateBase*> _bowlList;
    std::vector<UnitContact> _unitContactList;
    UnitMoveAlgorithms::MoveRouteScratch _routeScratch;
    UnitSearchIndex _searchIndex;
    // Registration numbers: they grow along _unitList, which only appends and erases.
    std::uint32_t _unitOrder = 0;
    SummonMap<UnitStateBase> _unitMap;
    // The last units found by summon id, by a hash of the id: the actions look their targets up
    // every turn. A slot holds (id, unit) only while the map holds that unit under that id.
    struct UnitLookup {
        std::int32_t Id = 0;
        UnitStateBase* Unit = nullptr;
    };
    static constexpr std::size_t UnitLookupSlots = 1024;
    static std::size_t UnitLookupSlot(std::int32_t id) {
        const auto v = static_cast<std::uint32_t>(id);
        return ((v ^ (v >> 16)) * 0x9E3779B1u) >> 22;
    }
    mutable std::array<UnitLookup, UnitLookupSlots> _unitLookup{};
    SummonMap<SpellState> _spellMap;
    std::int32_t _winnerTeamId = -1;
    std::int32_t _currentTurn = 0;
    std::int32_t _serialNumbers[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t _summonIdCollisions = 0;
    // Removal scratch, reserved once.
    std::vector<UnitStateBase*> _deadUnits;
    std::vector<SpellState*> _deadSpells;
    std::vector<ItemStateBase*> _deadItems;
    // Damage noted since the last end-of-turn application; while 0 no listed unit holds any.
    std::uint32_t _damageNotes = 0;
    // Some listed unit may have turn-start work; while false none has.
    bool _turnStartNotes = true;
    // The units whose second pass runs this turn, in list order.
    std::vector<UnitStateBase*> _secondPassUnits;
};

}  // namespace Modules::BattleCore
