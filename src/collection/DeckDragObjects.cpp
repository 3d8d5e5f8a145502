/*
 * Turns pointer drags on card icons into deck swaps or list scrolling. Each icon keeps its own
 * dragState, while State, ObjectType and SelectCard on the DeckScene are shared, so one icon's
 * drag blocks another from starting. The dragged icon sets the shared state, and the icon under
 * the pointer reads it in OnDrop and asks the scene for the swap. The drop has to arrive before
 * the dragged icon's OnEndDrag, because ending a drag clears that shared state.
 */
#include "collection/DeckDragObjects.h"

#include "platform/engine/ui/RectTransformUtility.h"

#include <cmath>

namespace Modules::Collection {

using DragState = DeckScene::DragState;
using DragObjectType = DeckScene::DragObjectType;

namespace {

// Only the content is hidden; the icon's own object stays active and keeps handling the drag.
void ShowContent(Common::CardIcon* icon, bool show) {
    if (icon == nullptr) return;
    if (auto* content = icon->ContentObject.Get()) content->SetActive(show);
}

// An object with a RectTransform is placed by its anchored position, any other by its local
// position with z 0.
void PlaceMoveIcon(DeckScene& scene, eng::Vector2 p) {
    if (auto* move = scene.MoveCardIcon.Get()) {
        if (auto* rect = move->GetComponent<eng::RectTransform>()) {
            rect->SetAnchoredPosition(p);
        } else {
            move->GetTransform().SetLocalPosition({p.x, p.y, 0});
        }
    }
}

void ShowMoveIcon(DeckScene& scene, const Common::CardIcon& from) {
    Common::CardIcon* move = scene.MoveCardIcon.Get();
    if (move == nullptr) return;
    // Without stored card info the moving icon keeps the look it had before.
    if (const auto& info = from.StoredCardInfo()) move->SetDeckMoveCardUI(*info);
    PaintCardIcon(*move, false);
    move->GetGameObject().SetActive(true);
}

void HideMoveIcon(DeckScene& scene) {
    if (auto* move = scene.MoveCardIcon.Get()) move->GetGameObject().SetActive(false);
}

}  // namespace

// Converts a screen point into canvasArea's local space, in which the moving icon is placed.
// Without a canvasArea the screen point comes back unchanged.
eng::Vector2 PointerPoint(const DeckScene& scene, eng::Vector2 screen) {
    eng::Vector2 local{screen.x, screen.y};
    if (const auto* area = scene.canvasArea.Get()) eng::ScreenPointToLocalPointInRectangle(*area, screen, scene.mainCamera.Get(), local);
    return local;
}

// ---- collection icon ----

void CardCollectionDragObject::Awake() {
    _cardIcon = GetComponent<Common::CardIcon>();
    _deckScene = DeckScene::Instance();
}

void CardCollectionDragObject::OnBeginDrag(eng::PointerEventData& data) {
    DeckScene* scene = _deckScene.Get();
    // Both states must be None: the scene's keeps out a second icon, the icon's own a second
    // start.
    if (scene == nullptr || scene->State != DragState::None || dragState != DragState::None) return;
    scene->State = DragState::Begin;
    dragState = DragState::Begin;
    beginPointerPos = PointerPoint(*scene, data.position);
}

void CardCollectionDragObject::OnDrag(eng::PointerEventData& data) {
    DeckScene* scene = _deckScene.Get();
    if (scene == nullptr) return;
    // The shared state was cleared while this icon was still dragging, for instance by a drop
    // target, so the icon tidies itself up.
    if (scene->State == DragState::None) {
        EndDrag(data);
        return;
    }
    // Once the gesture counts as scrolling it stays so until it ends, and every move goes to the
    // scroll view.
    if (dragState == DragState::Scroll) {
        if (auto* scroll = scene->cardScrollView.Get()) scroll->OnDrag(data);
        return;
    }
    if (dragState != DragState::Begin && dragState != DragState::Drag) return;
    const eng::Vector2 p = PointerPoint(*scene, data.position);
    if (dragState == DragState::Begin) {
        const eng::Vector2 d{beginPointerPos.x - p.x, beginPointerPos.y - p.y};
        const float dx = std::fabs(d.x);
        const float dy = std::fabs(d.y);
        // Distances are measured from where the drag began, so a slow movement adds up. Moving 30
        // across and 10 down lifts the card if LiftDistance is below 30, while 10 across and 30
        // down scrolls. Equal distances decide nothing, and the next move is tested again.
        if (dx > LiftDistance && dx > dy) {
            dragState = DragState::Drag;
            scene->ObjectType = DragObjectType::Collection;
            scene->State = DragState::Drag;
            scene->SelectCard = _cardIcon.Get();
            // The scroll view here has no inertia, so there is no movement to stop.
            ShowContent(_cardIcon.Get(), false);
            if (_cardIcon.Get() != nullptr) ShowMoveIcon(*scene, *_cardIcon);
            PlaceMoveIcon(*scene, p);
        } else if (dy > dx && dy > LiftDistance) {
            dragState = DragState::Scroll;
            // The scroll view missed the start of this drag, so it is told now; EndDrag sends the
            // matching OnEndDrag.
            if (auto* scroll = scene->cardScrollView.Get()) scroll->OnBeginDrag(data);
        }
        return;
    }
    PlaceMoveIcon(*scene, p);
}

// Ends a lift or a scroll and brings the icon's content back. It may run twice for one gesture, as
// the second call finds both states None and does nothing.
void CardCollectionDragObject::EndDrag(eng::PointerEventData& data) {
    DeckScene* scene = _deckScene.Get();
    if (dragState == DragState::Scroll && scene != nullptr) {
        if (auto* scroll = scene->cardScrollView.Get()) scroll->OnEndDrag(data);
    }
    if (dragState != DragState::None || (scene != nullptr && scene->State != DragState::None)) {
        if (scene != nullptr) {
            scene->State = DragState::None;
            scene->ObjectType = DragObjectType::None;
            HideMoveIcon(*scene);
        }
        dragState = DragState::None;
        ShowContent(_cardIcon.Get(), true);
    }
}

void CardCollectionDragObject::OnEndDrag(eng::PointerEventData& data) { EndDrag(data); }

void CardCollectionDragObject::OnDrop(eng::PointerEventData& data) {
    DeckScene* scene = _deckScene.Get();
    // This icon is the target, so its own dragState must be None, which rules out a card dropped
    // on itself. Only a card from the deck is accepted; one collection card dropped on another
    // changes nothing.
    if (scene != nullptr && scene->State == DragState::Drag && dragState == DragState::None &&
        scene->ObjectType == DragObjectType::Deck && _cardIcon.Get() != nullptr) {
        scene->SwapCollectionAndDeck(*_cardIcon);
    }
    // Comes after the swap because it resets the shared state that the test above reads.
    EndDrag(data);
}

// ---- deck icon ----

void CardDeckDragObject::Awake() { _cardIcon = GetComponent<Common::CardIcon>(); }

void CardDeckDragObject::OnBeginDrag(eng::PointerEventData&) {
    // Deck icons are part of the screen: the screen may wake after them, so it is looked up here.
    if (!_deckScene) _deckScene = DeckScene::Instance();
    DeckScene* scene = _deckScene.Get();
    if (scene == nullptr || scene->State != DragState::None || dragState != DragState::None) return;
    scene->State = DragState::Begin;
    dragState = DragState::Begin;
}

void CardDeckDragObject::OnDrag(eng::PointerEventData& data) {
    DeckScene* scene = _deckScene.Get();
    if (scene == nullptr) return;
    if (scene->State == DragState::None) {
        EndDrag();
        return;
    }
    if (dragState != DragState::Begin && dragState != DragState::Drag) return;
    const eng::Vector2 p = PointerPoint(*scene, data.position);
    // A deck icon lifts on its first move, with no distance or direction test, so no starting
    // point is recorded.
    if (dragState == DragState::Begin) {
        dragState = DragState::Drag;
        scene->ObjectType = DragObjectType::Deck;
        scene->State = DragState::Drag;
        scene->SelectCard = _cardIcon.Get();
        ShowContent(_cardIcon.Get(), false);
        if (_cardIcon.Get() != nullptr) ShowMoveIcon(*scene, *_cardIcon);
    }
    PlaceMoveIcon(*scene, p);
}

void CardDeckDragObject::EndDrag() {
    DeckScene* scene = _deckScene.Get();
    // Returns early only when both states are None. A drop target with no drag of its own still
    // gets past this and clears the scene's state.
    if (dragState == DragState::None && (scene == nullptr || scene->State == DragState::None)) return;
    dragState = DragState::None;
    if (scene != nullptr) {
        scene->State = DragState::None;
        scene->ObjectType = DragObjectType::None;
        HideMoveIcon(*scene);
    }
    ShowContent(_cardIcon.Get(), true);
}

void CardDeckDragObject::OnEndDrag(eng::PointerEventData&) { EndDrag(); }

void CardDeckDragObject::OnDrop(eng::PointerEventData&) {
    if (!_deckScene) _deckScene = DeckScene::Instance();
    DeckScene* scene = _deckScene.Get();
    if (scene != nullptr && scene->State == DragState::Drag && dragState == DragState::None && _cardIcon.Get() != nullptr) {
        // The origin of the dragged card picks the swap: deck onto deck, or collection onto deck.
        if (scene->ObjectType == DragObjectType::Deck) {
            scene->SwapDeckAndDeck(*_cardIcon);
        } else if (scene->ObjectType == DragObjectType::Collection) {
            scene->SwapDeckAndCollection(*_cardIcon);
        }
    }
    EndDrag();
}

}  // namespace Modules::Collection
