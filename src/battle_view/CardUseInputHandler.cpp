/*
 * Shuts card placement down when the battle ends and keeps each local special's range marker from
 * its creation to its invocation. The preview and the map hold object handles that can outlive
 * their objects, so each Get() is checked for null before use.
 */
#include "battle_view/CardUseInputHandler.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

void CardUseInputHandler::OnBattleFinished(std::int32_t) {
    _battleFinished = true;
    // The array itself stays until the next frame's step lets it go.
    if (_unitGhosts) {
        for (const auto& ghost : *_unitGhosts) {
            if (UnitGhost* alive = ghost.Get()) {
                alive->Delete(true);
            }
        }
    }
    if (UnitDragging* dragging = _unitDragging.Get()) {
        GetEngine().Destroy(dragging->GetGameObject());
    }
    _unitDragging.Reset();
    if (SpecialRange* range = _rangePreview.Get()) {
        range->Delete();
    }
    for (const auto& [summonId, marker] : _createdSpecialRanges) {
        if (SpecialRange* alive = marker.Get()) {
            GetEngine().Destroy(alive->GetGameObject());
        }
    }
    _createdSpecialRanges.clear();
}

// With no preview an empty handle is stored, so the id still counts as recorded.
void CardUseInputHandler::OnPlayerCreatedSpecial(std::int32_t summonId) { _createdSpecialRanges[summonId] = _rangePreview; }

void CardUseInputHandler::OnPlayerInvokedSpecial(std::int32_t summonId) {
    const auto it = _createdSpecialRanges.find(summonId);
    if (it == _createdSpecialRanges.end()) {
        return;
    }
    if (SpecialRange* marker = it->second.Get()) {
        marker->Delete();
    }
    // The entry goes even if its marker was already gone.
    _createdSpecialRanges.erase(it);
}

}  // namespace Modules::BattleView
