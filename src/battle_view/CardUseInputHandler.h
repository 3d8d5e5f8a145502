#pragma once
// The local player's card placement: previews while a card is dragged, requests on release. Every
// frame while a card is dragged it raises OnGhostUpdate (a unit card: its first ghost's card and
// cell) or OnSpecialUpdate (a spell or decoy: its range marker), which the battle screen turns
// into highlights of the units the card would reach.
//
// Here: the shutdown at the end of the battle and the markers left on the field by the local
// side's specials, each kept from the special's creation until it is invoked or the battle ends.

#include "battle_interface/FieldPosition.h"
#include "battle_view/BattleObject.h"
#include "battle_view/SpecialRange.h"
#include "battle_view/UnitGhost.h"
#include "foundation/Event.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class CardUseInputHandler : public Platform::Engine::Cloneable<CardUseInputHandler, BattleObject> {
public:
    Common::Event<bool, const BattleCore::CardDef*, BattleInterface::FieldPosition> OnGhostUpdate;
    Common::Event<bool, SpecialRange&> OnSpecialUpdate;

    CardUseInputHandler() = default;
    // A copy starts with no gesture, marker or subscriber.
    CardUseInputHandler(const CardUseInputHandler& other) : Cloneable(other) {}

    // No placement starts or completes any more; every preview and marker goes.
    void OnBattleFinished(std::int32_t winnerTeamId);
    // The local side's special was created: its marker is the current range preview (none
    // allowed), kept under its summon id.
    void OnPlayerCreatedSpecial(std::int32_t summonId);
    // The special took effect: its marker goes. An id never recorded changes nothing.
    void OnPlayerInvokedSpecial(std::int32_t summonId);

    bool BattleFinished() const { return _battleFinished; }
    bool HasCreatedSpecialRange(std::int32_t summonId) const { return _createdSpecialRanges.contains(summonId); }
    std::size_t CreatedSpecialRangeCount() const { return _createdSpecialRanges.size(); }
    SpecialRange* RangePreview() const { return _rangePreview.Get(); }

protected:
    void OnSetup() override {}
    void OnReSetup() override {}

    bool _battleFinished = false;
    // The ghosts of the current gesture; none once the per-frame step has let them go.
    std::optional<std::vector<Platform::Engine::ObjectRef<UnitGhost>>> _unitGhosts;
    Platform::Engine::ObjectRef<UnitDragging> _unitDragging;
    Platform::Engine::ObjectRef<SpecialRange> _rangePreview;
    std::map<std::int32_t, Platform::Engine::ObjectRef<SpecialRange>> _createdSpecialRanges;
};

}  // namespace Modules::BattleView
