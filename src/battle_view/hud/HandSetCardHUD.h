#pragma once
// One card slot of the hand at the foot of the battle screen: the card of its hand slot as a
// coloured panel with its name and cost, grey with a gauge of the missing energy until it is
// affordable, a refill gauge while its emptied slot waits for the next card, and the local
// player's touches (select by a press, drag towards the field).
//
// Per ready frame UpdateProgress reads plain numbers from the player's hand and energy; materials,
// states and sounds change only when the usable state or the drag status changes, the refill gauge
// only when the draw count does, and texts only when a card is shown again. A drag hands its
// placement to the card placement input: while the pointer lies on a placeable cell the card
// hides and the field preview takes over, elsewhere the card follows the pointer and shrinks
// towards draggingScaleOutLimit.

#include "battle_view/scene/BattleObject.h"
#include "foundation/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/input/EventSystem.h"
#include "schema/CardEnums.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform::Engine {
class Animator;
class GameObject;
class Graphic;
class Image;
class Material;
class RectTransform;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
class PlayerInfo;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class HandSetCardHUDContainer;

// Shows the card on a hand panel: its hand picture, or a plain panel in its card type's colour,
// its cost and its name. Each widget may be null.
void ShowCardPanel(const BattleCore::CardDef& card, Platform::Engine::Image* image, Platform::Engine::Text* costText,
                   Platform::Engine::Text* nameText);

// What a hand card's drag needs of the card placement input.
class IHandCardDragInput {
public:
    // One placement in progress; owned by the placement input, valid until completed.
    class Gesture {
    public:
        virtual ~Gesture() = default;
        virtual void SetPosition(Platform::Engine::PointerEventData& data) = 0;
        // The last position maps to a placeable cell.
        virtual bool IsOnValidPosition() const = 0;
        // May request the card's use.
        virtual void CompleteInput(Platform::Engine::PointerEventData& data) = 0;
    };

    virtual ~IHandCardDragInput() = default;
    // The field's own touch placement is in progress.
    virtual bool IsFieldInputPending() const = 0;
    // A placement of the hand's selected card, or null when none starts (no card selected, the
    // battle not in play or finished).
    virtual Gesture* StartInput(Platform::Engine::PointerEventData& data) = 0;
};

// The same over the placement input's own classes: a handler with StartInput(data) giving a
// pending input (SetPosition(data), IsOnValidPosition as a field or a call, CompleteInput(data))
// or null, and a touch area with IsPending (field or call). Either may be gone: no area is never
// pending, no handler starts nothing.
template <class Handler, class Area>
class CardUseInputDrag final : public IHandCardDragInput {
public:
    CardUseInputDrag(Handler* handler, Area* area) : _handler(handler), _area(area) {}

    bool IsFieldInputPending() const override {
        const Area* area = _area.Get();
        if constexpr (requires { area->IsPending(); }) {
            return area != nullptr && area->IsPending();
        } else {
            return area != nullptr && area->IsPending;
        }
    }
    Gesture* StartInput(Platform::Engine::PointerEventData& data) override {
        Handler* handler = _handler.Get();
        auto* input = handler != nullptr ? handler->StartInput(data) : nullptr;
        if (input == nullptr) {
            return nullptr;
        }
        _gesture.Pending = input;
        return &_gesture;
    }

private:
    using PendingType = std::remove_pointer_t<decltype(std::declval<Handler&>().StartInput(
        std::declval<Platform::Engine::PointerEventData&>()))>;
    // One gesture runs at a time: the hand cards and the touch area each wait for the other's.
    struct Wrapped final : Gesture {
        void SetPosition(Platform::Engine::PointerEventData& data) override { Pending->SetPosition(data); }
        bool IsOnValidPosition() const override {
            if constexpr (requires { Pending->IsOnValidPosition(); }) {
                return Pending->IsOnValidPosition();
            } else {
                return Pending->IsOnValidPosition;
            }
        }
        void CompleteInput(Platform::Engine::PointerEventData& data) override { Pending->CompleteInput(data); }
        PendingType* Pending = nullptr;
    };
    Platform::Engine::ObjectRef<Handler> _handler;
    Platform::Engine::ObjectRef<Area> _area;
    Wrapped _gesture;
};

class HandSetCardHUD : public Platform::Engine::Cloneable<HandSetCardHUD, BattleObject>,
                       public Platform::Engine::IPointerDownHandler,
                       public Platform::Engine::IPointerUpHandler,
                       public Platform::Engine::IBeginDragHandler,
                       public Platform::Engine::IDragHandler,
                       public Platform::Engine::IEndDragHandler {
public:
    enum class Status : int { Idling = 0, Dragging = 1, Hide = 2 };

    static constexpr std::string_view FullHandState = "FullHand";
    static constexpr std::string_view SelectedState = "Selected";
    static constexpr std::string_view UnselectedState = "Unselected";
    // Filled with the slot number 1..4.
    static constexpr std::string_view DealCardsStatePrefix = "DealCards";
    static constexpr int FullHandLayer = 1;
    static constexpr std::string_view UltraRareSound = "Se_Battle_Hand1";
    static constexpr std::string_view CardSound = "Se_Battle_Hand0";
    static constexpr std::string_view DistributeSound = "Se_Battle_Distribute";
    // The refill gauge shows draw count / interval in thousandths.
    static constexpr std::int32_t RefillSteps = 1000;

    // Raised when this display becomes the selected one: its slot and its card (null for none).
    Common::Event<std::int32_t, const BattleCore::CardDef*> Selected;
    std::optional<std::int32_t> CardUseRequestId;
    // The card of the shown slot; null for an empty slot and from the acceptance of its use.
    const BattleCore::CardDef* TargetCard = nullptr;

    // ---- Content of the slot.
    std::int32_t indexInHandSet = 0;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> contentWrapper;
    Platform::Engine::ObjectRef<Platform::Engine::Text> costText;
    // The card's name over its panel; optional.
    Platform::Engine::ObjectRef<Platform::Engine::Text> nameText;
    Platform::Engine::ObjectRef<Platform::Engine::Image> costBackground;
    // The card's panel: its hand picture when there is one, else the colour of its card type.
    Platform::Engine::ObjectRef<Platform::Engine::Image> image;
    std::shared_ptr<Platform::Engine::Material> grayScaleMaterial;
    // Filled over the share of the cost still missing.
    Platform::Engine::ObjectRef<Platform::Engine::Image> progress;
    // Only the local player's slots have one; the others never start a placement.
    std::shared_ptr<IHandCardDragInput> cardUseInputHandler;
    // Local height in the wrapper's parent at which a dragged card has shrunk to nothing.
    float draggingScaleOutLimit = 0;
    // Null on displays that take no touch input.
    Platform::Engine::ObjectRef<HandSetCardHUDContainer> handSetCardHUDContainer;
    Platform::Engine::ObjectRef<Platform::Engine::Image> nextCardProgress;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> FillUpAnimator;

    HandSetCardHUD();
    // A copy starts with no request, card, gesture or subscriber.
    HandSetCardHUD(const HandSetCardHUD& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // The player whose hand this shows: the local player here.
    virtual BattleCore::PlayerInfo* MyPlayer() const;
    bool IsPending() const { return _pendingInput != nullptr; }
    bool IsSelected() const { return _isSelected; }
    bool LastUseable() const { return _lastUseable; }
    Status LastStatus() const { return _lastStatus; }
    std::int32_t BeforeCount() const { return beforeCount; }

    void OnRequestUseCard(std::int32_t reqId);
    void OnRequestAccepted();
    void OnRequestRefused();
    void OnFillUp();
    void SetSelected(bool selected);
    void SetUseable(bool useable, bool isForce);
    void SetStatus(Status status);
    void SetVisible(bool visible);
    void SetNextCardProgress(bool enabled, float progress);
    void PlayTargetCardSe(Zorvane::JsonSchema::RarityId rarity);
    void UpdateTargetCard();
    void UpdateHUD();
    void UpdateProgress();

    // The sound of a card of that rarity becoming usable or being pressed.
    static std::string_view TargetCardSe(Zorvane::JsonSchema::RarityId rarity);

    void OnPointerUp(Platform::Engine::PointerEventData& data) override;
    void OnPointerDown(Platform::Engine::PointerEventData& data) override;
    void OnBeginDrag(Platform::Engine::PointerEventData& data) override;
    void OnDrag(Platform::Engine::PointerEventData& data) override;
    void OnEndDrag(Platform::Engine::PointerEventData& data) override;

protected:
    void OnStart() override;
    void OnSetup() override;
    void OnReSetup() override;
    void Update() override;

    static bool IsReplayBattle();

private:
    void OnSelect();
    void OnUnselect();
    Platform::Engine::RectTransform* WrapperRect() const;
    void RestoreScaleAndOrder();

    int _fullHandStateHash;
    int _SelectedStateHash;
    int _UnselectedStateHash;
    int _fillUpStateHash = 0;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _rectTrans;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _wrapperRectTrans;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _parentRectTrans;
    Platform::Engine::Vector3 _originalPosition;
    Platform::Engine::Vector3 _originalScale{1, 1, 1};
    int _originalSiblingIndex = 0;
    IHandCardDragInput::Gesture* _pendingInput = nullptr;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    bool _lastUseable = false;
    Status _lastStatus = Status::Idling;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Graphic>> _cachedRenderers;
    std::int32_t beforeCount = 0;
    bool _isSelected = false;
};

// One card slot of a partner or an enemy: read-only, the player given by the container.
class OthersHandSetCardHUD : public Platform::Engine::Cloneable<OthersHandSetCardHUD, HandSetCardHUD> {
public:
    // Which partner, or which enemy, in player order (0 = first).
    std::int32_t PanelIndex = 0;
    // The player shown; -1 for none.
    std::int32_t PlayerIndex = -1;

    // The back end's player at PlayerIndex, or null outside its list.
    BattleCore::PlayerInfo* MyPlayer() const override;
};

}  // namespace Modules::BattleView
