#pragma once
// The deterministic battle simulation. It owns the players, the field halves with their towers,
// the collision and paint grids, the live object lists (creation order, towers first) and the
// winner; every change the front end must see leaves through one callback as a pooled message.
//
// One TurnUpdate runs, in this fixed order: turn number and summon serials; queued circle paints;
// contact list cleared; dead units released (after the others' PreUpdateTurn); finished spells,
// bullets and effects released; energy and hands by player index; counts taken (what is made
// later in the turn waits for the next one); enchantments; area effects; units' status flags +
// setup + first pass, then their second pass; spells; bullets, bowls; damage applied; contacts
// resolved; winner check. Nothing in a turn allocates after warm-up: scratch lists, maps and
// messages are reserved or pooled. No mutable statics: several battles may run side by side.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "battle_core/BattleOptions.h"
#include "battle_core/BattlePools.h"
#include "battle_core/CardStateCore.h"
#include "battle_core/FieldCells.h"
#include "battle_core/Field.h"
#include "battle_core/PaintCells.h"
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
    // CreateUnit messages with sequence ids 0..5.
    BackEnd(BattlePools& pools, CardManager& cardManager,
            std::span<const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> battlePlayers,
            std::span<const IOverridePlayerParams* const> overridePlayersParams, MessageCallback onMessage,
            const BattleOptions& battleOptions);
    ~BackEnd();
    BackEnd(const BackEnd&) = delete;
    BackEnd& operator=(const BackEnd&) = delete;

    // Simulates one turn; nothing once the battle is decided.
    void TurnUpdate(std::int32_t turn);
    void InvokeOnMessage(BattleInterface::BackEndMessagePtr message);
    const CardDef& GetCardDef(std::int32_t cardId, std::int32_t level);

    UnitStateBase* FindUnitState(std::int32_t summonID) const;
    SpellState* FindSpellState(std::int32_t summonID) const;
    CardState* FindCardState(std::int32_t summonID) const;
    // The team of a player of this battle (by identity), -1 otherwise.
    std::int32_t GetTeamId(const PlayerInfo* playerInfo) const;
    // Selection is a front-end matter.
    void SelectCard(std::int32_t /*playerIndex*/, std::int32_t /*handPosition*/) {}
    // Placeholder until card use lands: validates nothing and creates nothing, so the battle
    // manager can already execute card commands (turn is the command's stamped turn).
    void UseHand(std::int32_t /*turn*/, std::int32_t /*playerIndex*/, std::int32_t /*cardId*/, std::int32_t /*x*/,
                 std::int32_t /*y*/, std::int32_t /*requestId*/) {}
    // Placeholder until placement search lands: every card snaps to the centre of the paint cell
    // holding fieldPos, with no ownership or collision test; false with (0, 0) off the placement rows.
    bool FindNearestPlacementPosition(std::int32_t /*teamID*/, const CardDef& /*cardDef*/,
                                      BattleInterface::FieldPosition fieldPos,
                                      BattleInterface::FieldPosition& foundFieldPos) {
        if (!fieldPos.ValidPlacement()) {
            foundFieldPos = BattleInterface::FieldPosition(0, 0);
            return false;
        }
        foundFieldPos = fieldPos.ToPaintPosition().ToCellPosition();
        return true;
    }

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
    // the battle is decided; the core then goes back to its pool).
    ItemStateBase* CreateBullet(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    ItemStateBase* CreateBowl(CardStateCore* core, UnitStateBase& ownerUnitState, UnitStateBase& targetUnitState);
    // The splash blow of attackingCard around attackingPosition; ignoreList (may be null) collects
    // the units hit. Filled in with the area attacks; until then it hits nothing.
    void RangeAttack(ObjectState& attackingCard, BattleInterface::FieldPosition attackingPosition, bool specialEffect,
                     std::vector<std::int32_t>* ignoreList);
    void AddSpellState(SpellState* spell);
    void AddEffectState(ItemStateBase* effect) { _effectList.push_back(effect); }
    void AddBulletState(ItemStateBase* bullet) { _bulletList.push_back(bullet); }
    void AddBowlState(ItemStateBase* bowl) { _bowlList.push_back(bowl); }
    std::int32_t CreateSummonId(const CardStateCore& core);
    // Some live object (unit or tower, spell, bullet, bowl, effect) already holds summonId.
    bool IsLiveSummonId(std::int32_t summonId) const;
    // Debug builds check every new summon id against the live objects: the id formula can give
    // one id twice (two objects of one player, kind and birth turn made in turns whose serials
    // both start at 0). A collision is counted and asserted; a census run may turn the assertion
    // off to count them instead. Release builds check nothing and count 0.
    std::int32_t SummonIdCollisions() const { return _summonIdCollisions; }
    void SetAssertUniqueSummonIds(bool enabled) { _assertUniqueSummonIds = enabled; }

    // Area-attack reactions and placement adjustment; their rules arrive with the area attacks
    // and card use, until then they leave things as they are.
    void PushedByPlacement(UnitStateBase& unit);
    void OnMoveDecoyPlaced(UnitStateBase& unit);
    void OnAttackDecoyPlaced(UnitStateBase& unit);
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

    Common::Event<std::int32_t, std::int32_t, std::int32_t, std::int32_t> OnUseHand;
    Common::Event<std::int32_t> OnCardDraw;

private:
    template <class T>
    using SummonMap = std::vector<std::pair<std::int32_t, T*>>;

    void CreateTowers();
    void CreateTower(std::int32_t teamId, std::int32_t level, std::int32_t cardId, BattleInterface::FieldPosition cell);
    void RemoveDeadObjects();
    void CheckWinner();
    bool IsKingDead(std::int32_t teamId);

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
    SummonMap<UnitStateBase> _unitMap;
    SummonMap<SpellState> _spellMap;
    std::int32_t _winnerTeamId = -1;
    std::int32_t _currentTurn = 0;
    std::int32_t _serialNumbers[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t _summonIdCollisions = 0;
    bool _assertUniqueSummonIds = true;
    // Removal scratch, reserved once.
    std::vector<UnitStateBase*> _deadUnits;
    std::vector<SpellState*> _deadSpells;
    std::vector<ItemStateBase*> _deadItems;
};

}  // namespace Modules::BattleCore
