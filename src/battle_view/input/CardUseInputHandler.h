#pragma once
// input/: card use and placement: the touch area over the field, the input handler, the ghosts,
// the drag marker, the range marker, the cost overlay and their content. It may reach scene/ and
// the unit views and movement the previews borrow.
//
// The local player's card placement: previews while a card is dragged, requests on release.
//
// One gesture at a time (a PendingInput): it starts with the hand's selected card (from a press
// on the field area or a hand card's first drag), maps every pointer position through the field
// camera to a cell and snaps it to a placeable one, moving the previews there (ghosts of the
// card's units, a drag marker or a spell's range, the cost overlay) or hiding them off every
// placeable cell. On release at a valid cell the hand and the energy left after the requests
// still in flight (ReservedUseEnergy) decide: a request, a reservation held until the energy
// suffices (one point short, at least two thirds charged), or a refusal with a toast and a sound.
//
// Every frame while a card is dragged it raises OnGhostUpdate (a unit card: its first ghost's card
// and cell) or OnSpecialUpdate (a spell or decoy: its range marker), and once more with visible
// false when the preview went; the battle screen turns them into highlights of the units the card
// would reach. The drag path (pointer moves, frames) allocates nothing.
//
// ReservedUseEnergy rises by a card's cost when its request is sent and falls when the simulation
// consumes one of the local player's cards, never below 0 (a card sent before a recovery, or not
// through this input, has no reservation to take back). A request the simulation never executes
// keeps its cost reserved until the next set-up or recovery.

#include "battle_interface/FieldPosition.h"
#include "battle_view/scene/BattleObject.h"
#include "battle_view/input/GhostFollowerUI.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "battle_view/input/UnitGhost.h"
#include "foundation/Event.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Camera;
class GameObject;
struct PointerEventData;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

// The hand display as the placement input sees it; the hand container implements it.
class ICardUseHand {
public:
    virtual ~ICardUseHand() = default;
    // The card chosen in the hand, or none.
    virtual const BattleCore::CardDef* SelectedCardDef() const = 0;
    // A hand card runs a drag placement of its own.
    virtual bool IsHandDragPending() const = 0;
};

class CardUseInputHandler : public Platform::Engine::Cloneable<CardUseInputHandler, BattleObject> {
public:
    static constexpr std::string_view NoAppearSoundId = "Se_Battle_NoAppeare";
    static constexpr std::string_view LackMagicPowerKey = "Message_LackMagicPower";
    static constexpr std::string_view CardUnselectedKey = "Card_Unselected";
    // Degrees to radians; the sign has no effect on the view depth it feeds.
    static constexpr float DegreeToRadian = -0.017453292f;

    // One gesture: the card, the snapped cell and whether the last pointer position was placeable.
    class PendingInput {
    public:
        PendingInput(CardUseInputHandler& handler, const Platform::Engine::Camera* battleFieldCamera,
                     const BattleCore::CardDef& card);

        BattleInterface::FieldPosition FieldPosition;
        bool IsOnValidPosition = false;
        // The cell under the pointer before any snap, and whether the pointer is over the field
        // at all: the cost overlay follows it, with its refusal look where the card cannot go.
        BattleInterface::FieldPosition PointerCell;
        bool IsPointerOnField = false;
        // The card would land on the paint cell under the pointer itself.
        bool IsPointerCellPlaceable() const;
        const BattleCore::CardDef* CardDef = nullptr;

        void SetPosition(const Platform::Engine::PointerEventData& eventData);
        // A screen point in pixels from the bottom left; the previews follow.
        void SetPosition(Platform::Engine::Vector2 screenPoint);
        // The placeable cell for the card under the screen point; false off every placeable cell.
        bool ScreenPosToCardUsePosition(Platform::Engine::Vector2 screenPoint, const BattleCore::CardDef& card,
                                        BattleInterface::FieldPosition& cell) const;
        bool ScreenPosToCardUsePosition(Platform::Engine::Vector2 screenPoint, const BattleCore::CardDef& card,
                                        BattleInterface::FieldPosition& cell, BattleInterface::FieldPosition& touched) const;
        // The last position, then the end of the gesture (request, reservation or cancel).
        void CompleteInput(const Platform::Engine::PointerEventData& eventData);
        void CompleteInput(Platform::Engine::Vector2 screenPoint);
        // The ground extent the camera shows: width, depth.
        Platform::Engine::Vector2 WorldSpaceInView() const { return _worldSpaceInView; }

    private:
        CardUseInputHandler* _handler;
        Platform::Engine::ObjectRef<Platform::Engine::Camera> _battleFieldCamera;
        Platform::Engine::Vector2 _worldSpaceInView;
    };

    // ---- Content of the sub-scene.
    Platform::Engine::ObjectRef<UnitGhost> unitGhostTemplate;
    Platform::Engine::ObjectRef<UnitDragging> unitDraggingTemplate;
    Platform::Engine::ObjectRef<SpecialRange> specialRangeTemplate;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> battleFieldCamera;
    // Receives the cost labels (canvas) and the previews (field).
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> UIParent;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ghostParent;
    // A canvas object with a child "Background" holding a child "Text" with a text widget.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> costLabelTemplate;
    // How long a cost label stands: its animation's length.
    float costLabelSeconds = 1;
    Platform::Engine::ObjectRef<GhostFollowerUI> GhostFollower;
    // The text of a text key; unbound, the key itself.
    std::function<std::string(std::string_view key)> LocalizedText;

    Common::Event<bool, const BattleCore::CardDef*, BattleInterface::FieldPosition> OnGhostUpdate;
    Common::Event<bool, SpecialRange&> OnSpecialUpdate;

    std::int32_t ReservedUseEnergy = 0;
    PendingInput* ReserveInput = nullptr;

    CardUseInputHandler() = default;
    // A copy starts with the content only: no gesture, marker or subscriber.
    CardUseInputHandler(const CardUseInputHandler& other);
    ~CardUseInputHandler() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // The hand container (a component implementing ICardUseHand); held by a weak handle.
    void SetHand(Platform::Engine::Component* hand) { _hand = hand; }
    ICardUseHand* Hand() const;

    // A gesture with the hand's selected card, or none (see the class comment for when).
    PendingInput* StartInput(const Platform::Engine::PointerEventData& eventData);
    PendingInput* StartInput(Platform::Engine::Vector2 screenPoint);
    void PendingInput_PositionUpdated(PendingInput& input);
    void PendingInput_Completed(PendingInput& input);
    bool CheckSummonReserve() const { return ReserveInput != nullptr; }
    // False when a reservation is already held.
    bool RegisterSummonReserve(PendingInput& input);

    // No placement starts or completes any more; every preview and marker goes.
    void OnBattleFinished(std::int32_t winnerTeamId);
    // The local side's special was created: its marker is the current range preview (none
    // allowed), kept under its summon id.
    void OnPlayerCreatedSpecial(std::int32_t summonId);
    // The special took effect: its marker goes. An id never recorded changes nothing.
    void OnPlayerInvokedSpecial(std::int32_t summonId);
    // A card of `playerId` was consumed at its execution turn.
    void BackEnd_OnUseHand(std::int32_t playerId, std::int32_t cardId, std::int32_t requestId, std::int32_t cost);

    bool BattleFinished() const { return _battleFinished; }
    bool HasCreatedSpecialRange(std::int32_t summonId) const { return _createdSpecialRanges.contains(summonId); }
    std::size_t CreatedSpecialRangeCount() const { return _createdSpecialRanges.size(); }
    SpecialRange* RangePreview() const { return _rangePreview.Get(); }
    UnitDragging* Dragging() const { return _unitDragging.Get(); }
    // The ghosts of the current gesture (null entries for destroyed ones); empty when none.
    std::size_t GhostCount() const { return _unitGhosts ? _unitGhosts->size() : 0; }
    UnitGhost* Ghost(std::size_t i) const { return _unitGhosts && i < _unitGhosts->size() ? (*_unitGhosts)[i].Get() : nullptr; }
    bool HoldsGhosts() const { return _unitGhosts.has_value(); }
    std::size_t PendingInputCount() const { return _pendingInputs.size(); }

protected:
    void OnSetup() override;
    void OnReSetup() override;
    void Update() override;

    bool _battleFinished = false;
    // The ghosts of the current gesture; none once the per-frame step has let them go.
    std::optional<std::vector<Platform::Engine::ObjectRef<UnitGhost>>> _unitGhosts;
    Platform::Engine::ObjectRef<UnitDragging> _unitDragging;
    Platform::Engine::ObjectRef<SpecialRange> _rangePreview;
    std::map<std::int32_t, Platform::Engine::ObjectRef<SpecialRange>> _createdSpecialRanges;

private:
    void Subscribe();
    void DestroyGhosts();
    void DeleteRangePreview();
    void DestroyDragging();
    void HideFollower();
    void RemoveInput(PendingInput& input);
    void ShowCostLabel(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell);
    void Refuse(std::string_view key);
    const Platform::Engine::Camera* FieldCamera() const;

    Platform::Engine::ObjectRef<Platform::Engine::Component> _hand;
    std::vector<std::unique_ptr<PendingInput>> _pendingInputs;
    Common::Connection _useHandConnection;
    // The gesture the pointer still drives (not a held reservation), or null.
    PendingInput* LiveInput() const;
    // The first ghost's card and cell of the last frame: raised once more when the ghost has gone.
    const BattleCore::CardDef* _ghostCard = nullptr;
    BattleInterface::FieldPosition _ghostCell;
};

// Shows the toast of a text key in red and plays the refusal sound; shared by the touch area.
void ShowCardUseRefusal(const std::function<std::string(std::string_view)>& localizedText, std::string_view key);

}  // namespace Modules::BattleView
