/*
 * Forwards presses, drags and releases over the field to one pending placement. The press obtains
 * it from the card input handler, which keeps ownership; _pendingInput is a borrowed pointer that
 * lasts from press to release.
 */
#include "battle_view/input/CardUseInputArea.h"

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/IController.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using BattleCore::BattleManager;

bool CardUseInputArea::Accepts(bool checkHand) const {
    BattleManager* manager = BattleManager::Instance();
    if (manager == nullptr || manager->BattleType() == BattleCore::BattleCoreConstants::BattleType::Record ||
        manager->IsFinished()) {
        return false;
    }
    // Drags skip the hand check, so a placement already begun keeps following the pointer.
    if (!checkHand) {
        return true;
    }
    CardUseInputHandler* handler = cardUseInputHandler.Get();
    ICardUseHand* hand = handler != nullptr ? handler->Hand() : nullptr;
    return hand != nullptr && !hand->IsHandDragPending();
}

void CardUseInputArea::OnPointerDown(eng::PointerEventData& eventData) {
    if (!Accepts(true) || _pendingInput != nullptr) {
        return;
    }
    // Accepts(true) reached a hand through this handler, so it is not null. The result may be
    // null, in which case no placement begins.
    _pendingInput = cardUseInputHandler->StartInput(eventData);
}

void CardUseInputArea::OnDrag(eng::PointerEventData& eventData) {
    if (!Accepts(false) || _pendingInput == nullptr) {
        return;
    }
    _pendingInput->SetPosition(eventData);
}

void CardUseInputArea::OnPointerUp(eng::PointerEventData& eventData) {
    if (!Accepts(true)) {
        return;
    }
    if (_pendingInput != nullptr) {
        CardUseInputHandler::PendingInput* input = _pendingInput;
        // Cleared first, because completing may destroy the input and would leave this pointer
        // dangling.
        _pendingInput = nullptr;
        input->CompleteInput(eventData);
        return;
    }
    BattleManager* manager = BattleManager::Instance();
    if (manager->Controller().TurnManager().IsStarted()) {
        CardUseInputHandler* handler = cardUseInputHandler.Get();
        ShowCardUseRefusal(handler != nullptr ? handler->LocalizedText : std::function<std::string(std::string_view)>{},
                           CardUseInputHandler::CardUnselectedKey);
    }
}

}  // namespace Modules::BattleView
