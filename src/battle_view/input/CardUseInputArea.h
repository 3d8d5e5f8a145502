#pragma once
// The touch area over the field: a press starts a placement with the hand's selected card, drags
// move it and the release completes it. A release without a placement in progress, once the turn
// clock runs, tells the player to select a card first. Replays, a finished battle and a hand card
// running its own drag ignore the area.

#include "battle_view/scene/BattleObject.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "platform/engine/Object.h"
#include "platform/engine/input/EventSystem.h"

namespace Modules::BattleView {

class CardUseInputArea : public Platform::Engine::Cloneable<CardUseInputArea, BattleObject>,
                         public Platform::Engine::IPointerDownHandler,
                         public Platform::Engine::IDragHandler,
                         public Platform::Engine::IPointerUpHandler {
public:
    // ---- Content.
    Platform::Engine::ObjectRef<CardUseInputHandler> cardUseInputHandler;

    CardUseInputArea() = default;
    CardUseInputArea(const CardUseInputArea& other) : Cloneable(other), cardUseInputHandler(other.cardUseInputHandler) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(cardUseInputHandler); }

    // The hand starts no drag of its own while this is true.
    bool IsPending() const { return _pendingInput != nullptr; }

    void OnPointerDown(Platform::Engine::PointerEventData& eventData) override;
    void OnDrag(Platform::Engine::PointerEventData& eventData) override;
    void OnPointerUp(Platform::Engine::PointerEventData& eventData) override;

protected:
    void OnSetup() override { _pendingInput = nullptr; }
    void OnReSetup() override { _pendingInput = nullptr; }

private:
    // A battle exists, it is no replay and not finished, and no hand card drags.
    bool Accepts(bool checkHand) const;

    CardUseInputHandler::PendingInput* _pendingInput = nullptr;
};

// Marks the battle screen's guide lines, which are scene content.
class FieldGuideLine : public Platform::Engine::Cloneable<FieldGuideLine> {};

}  // namespace Modules::BattleView
