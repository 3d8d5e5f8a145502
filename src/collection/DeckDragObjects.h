#pragma once
// The deck screen's drag and drop. Each collection icon carries a CardCollectionDragObject, each
// deck-row icon a CardDeckDragObject; both share the screen's drag state (DeckScene::State,
// ObjectType, SelectCard) and move the one floating icon (MoveCardIcon, no raycast target, so the
// icon under it takes the drop).
//
// Order per gesture, as the event system delivers it: begin-drag, drag once per movement, then on
// release drop on the icon under the pointer, then end-drag on the dragged icon. A collection icon
// first decides between lifting (more than 10 units sideways, more sideways than up or down) and
// handing the gesture to the card scroll view (more than 10 units up or down); a deck icon lifts
// at its first movement. Only one gesture at a time: a begin-drag while the screen is not None is
// ignored. A drop only acts while the screen is in Drag and the target is not the dragged icon.

#include "collection/DeckScene.h"
#include "platform/engine/input/EventSystem.h"

namespace Modules::Collection {

// Units the pointer must move sideways (strictly more) before a collection card lifts.
inline constexpr float LiftDistance = 10;

class CardCollectionDragObject : public eng::Cloneable<CardCollectionDragObject>,
                                 public eng::IBeginDragHandler,
                                 public eng::IDragHandler,
                                 public eng::IEndDragHandler,
                                 public eng::IDropHandler {
public:
    DeckScene::DragState dragState = DeckScene::DragState::None;
    eng::Vector2 beginPointerPos;

    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;
    void OnDrop(eng::PointerEventData& data) override;

    CardCollectionDragObject() = default;
    CardCollectionDragObject(const CardCollectionDragObject& o)
        : Cloneable(o), IBeginDragHandler(), IDragHandler(), IEndDragHandler(), IDropHandler() {}

protected:
    void Awake() override;

private:
    void EndDrag(eng::PointerEventData& data);
    eng::ObjectRef<DeckScene> _deckScene;
    eng::ObjectRef<Common::CardIcon> _cardIcon;
};

class CardDeckDragObject : public eng::Cloneable<CardDeckDragObject>,
                           public eng::IBeginDragHandler,
                           public eng::IDragHandler,
                           public eng::IEndDragHandler,
                           public eng::IDropHandler {
public:
    DeckScene::DragState dragState = DeckScene::DragState::None;

    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;
    void OnDrop(eng::PointerEventData& data) override;

    CardDeckDragObject() = default;
    CardDeckDragObject(const CardDeckDragObject& o)
        : Cloneable(o), IBeginDragHandler(), IDragHandler(), IEndDragHandler(), IDropHandler() {}

protected:
    void Awake() override;

private:
    void EndDrag();
    eng::ObjectRef<DeckScene> _deckScene;
    eng::ObjectRef<Common::CardIcon> _cardIcon;
};

// The pointer's screen position in the local units of the screen's canvas area.
eng::Vector2 PointerPoint(const DeckScene& scene, eng::Vector2 screen);

}  // namespace Modules::Collection
