#pragma once
// items/: spells, bullets, bowls and area effects, made through the item factory. Uses units, cards
// and the back end's area attacks.
//
// A played spell card on the field. After its placement time the spell runs a chain of spell
// actions: Move (flying in from its team's side, or waiting) or AttackMove (a sweep), then Invoke
// (the effect at its position), then none, and the back end removes it at the start of the next
// turn. The state owns its current action; the action only points back at it.

#include <cstdint>
#include <string>

#include "battle_core/units/ObjectState.h"
#include "battle_interface/BackEndMessage.h"

namespace Modules::BattleCore {

class BattlePools;
class SpellAction;

class SpellState final : public CardState {
public:
    static constexpr std::int32_t PoolCount = 5;
    static void CreatePool(BattlePools& pools);
    // Takes a spell from the back end's pool and sets it up with core (a live core with a back end).
    static SpellState* CreateSpellState(CardStateCore* core, CardState* ownerCardState);

    void Setup(CardStateCore* core, CardState* ownerCardState);
    // Once per turn after all units: the placement wait, then the current action.
    void UpdateTurn();
    // False once the spell is over; the back end then removes it.
    bool HasCurrentAction() const { return _currentAction != nullptr; }
    SpellAction* CurrentAction() const { return _currentAction; }
    // True from set-up until the placement time has passed.
    bool IsPlacement() const { return _isPlacement; }
    // Gives the current action back, installs newAction (may be null) and sends its enter message.
    void ChangeAction(SpellAction* newAction);
    // The start cell and duration the back end announces for a spell without placement: those of
    // a Move, else the spell's own cell and 0. (A placed spell announces itself when its placement
    // time ends, where a waiting Move reports its FinishTurn and a sweep its own start and duration.)
    FieldPosition MessageStartPosition();
    std::int32_t MessageDuration();

    std::string ToString() override;
    void OnSaveToPool() override;
    void SaveToPool() override;

protected:
    const char* ClassName() const override { return "SpellState"; }

private:
    BattleInterface::BackEndMessagePtr CreatePlacedSpellMessage();

    SpellAction* _currentAction = nullptr;
    bool _isPlacement = true;
};

}  // namespace Modules::BattleCore
