/*
 * Turns a pointer gesture with the hand's selected card into a request to use that card, with
 * previews along the way. StartInput creates a PendingInput, owned by _pendingInputs, and its
 * hidden previews; each new position is mapped to a field cell and reported back to
 * PendingInput_PositionUpdated, which moves, shows or hides them. On release
 * PendingInput_Completed sends the request, refuses it, or holds the card in ReserveInput until
 * Update finds enough energy. ReservedUseEnergy counts the cost of cards sent but not yet reported
 * as used by the back end. Update also reports the previews to listeners and lets go of deleted
 * ones.
 */
#include "battle_view/input/CardUseInputHandler.h"

#include "audio/AudioEvent.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/scene/BattleScene.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <cmath>
#include <stdexcept>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using BattleCore::BattleManager;
using BattleCore::CardDef;
using BattleInterface::FieldPosition;
using Zorvane::JsonSchema::CardType;

namespace {

// The running battle's manager while it plays; none otherwise.
BattleManager* PlayingManager() {
    BattleManager* manager = BattleManager::Instance();
    // A manager returned from here has a back end too, so callers use GetBackEnd() without a
    // further check.
    return manager != nullptr && manager->IsPlay() && manager->GetBackEnd() != nullptr ? manager : nullptr;
}

// Null without a scene; callers have to check.
const PositionConverter* Converter() {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    return scene != nullptr ? scene->GetPositionConverter() : nullptr;
}

// The red of the refusal toasts.
constexpr eng::Color RefusalColor{1, 0, 0, 1};

}  // namespace

// Shared by the input handler and the touch area. The toast and the sound are independent: without
// a scene controller or popup controller the sound still plays.
void ShowCardUseRefusal(const std::function<std::string(std::string_view)>& localizedText, std::string_view key) {
    if (SceneController* controller = SceneController::Instance(); controller != nullptr && controller->PopupMessageController) {
        // Unbound, the refusal reads the screen's own string table; only a table that is not
        // loaded leaves the key, which still says more than an empty toast.
        std::string text = localizedText ? localizedText(key) : BattleHudServices::GetText(key);
        if (text.empty()) text = key;
        controller->PopupMessageController->Popup(text, RefusalColor);
    }
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(CardUseInputHandler::NoAppearSoundId, 1, 0);
    }
}

// ---- PendingInput

CardUseInputHandler::PendingInput::PendingInput(CardUseInputHandler& handler, const eng::Camera* battleFieldCamera,
                                                const BattleCore::CardDef& card)
    : CardDef(&card), _handler(&handler), _battleFieldCamera(battleFieldCamera) {
    if (battleFieldCamera != nullptr) {
        // The view is measured once, when the gesture starts. With size 10 and a pitch of 30
        // degrees the ground depth is 20 / 0.5 = 40, while straight down it is 20; the width does
        // not depend on the pitch.
        const float size = battleFieldCamera->OrthographicSize();
        const float theta = battleFieldCamera->GetTransform().EulerAngles().x * DegreeToRadian;
        // A camera pitched down by theta spreads its view height over 1 / sin(theta) of ground: so
        // the cell mapped is the one the camera shows under the pointer at every pitch.
        _worldSpaceInView = {2 * battleFieldCamera->Aspect() * size, 2 * size / std::fabs(std::sin(theta))};
    }
}

void CardUseInputHandler::PendingInput::SetPosition(const eng::PointerEventData& eventData) { SetPosition(eventData.position); }

// Maps the point, updates the input's fields and then tells the handler. Two cells are tracked:
// the one under the pointer and the nearest one where the card may be placed.
void CardUseInputHandler::PendingInput::SetPosition(eng::Vector2 screenPoint) {
    BattleInterface::FieldPosition cell;
    BattleInterface::FieldPosition touched = BattleInterface::FieldPosition::Invalid;
    // The touched cell is filled in even when no placement is found, which lets the overlay stay
    // with the pointer and show a refusal.
    const bool placeable = ScreenPosToCardUsePosition(screenPoint, *CardDef, cell, touched);
    // The playable cells.
    IsPointerOnField = touched.X >= 1 && touched.X <= 90 && touched.Y >= 1 && touched.Y <= 36;
    if (IsPointerOnField) {
        // Off the field the last cell on it is kept, so read PointerCell together with
        // IsPointerOnField.
        PointerCell = touched;
    }
    if (placeable) {
        cell.Normalize();
        FieldPosition = cell;
        IsOnValidPosition = true;
    } else {
        // FieldPosition keeps the last valid cell; it counts only while IsOnValidPosition is true.
        IsOnValidPosition = false;
    }
    // Comes last, because the handler reads the flags and cells set above.
    _handler->PendingInput_PositionUpdated(*this);
}

// The search returns the nearest allowed cell, which can lie away from the pointer. This is true
// only when both fall on the same paint position, so the card would land where the player points.
bool CardUseInputHandler::PendingInput::IsPointerCellPlaceable() const {
    return IsOnValidPosition && IsPointerOnField && FieldPosition.ToPaintPosition() == PointerCell.ToPaintPosition();
}

bool CardUseInputHandler::PendingInput::ScreenPosToCardUsePosition(eng::Vector2 screenPoint, const BattleCore::CardDef& card,
                                                                   BattleInterface::FieldPosition& cell) const {
    BattleInterface::FieldPosition touched;
    return ScreenPosToCardUsePosition(screenPoint, card, cell, touched);
}

bool CardUseInputHandler::PendingInput::ScreenPosToCardUsePosition(eng::Vector2 screenPoint, const BattleCore::CardDef& card,
                                                                   BattleInterface::FieldPosition& cell,
                                                                   BattleInterface::FieldPosition& touched) const {
    // Set before the early returns, so a caller sees an invalid cell and not a leftover one when
    // nothing can be mapped.
    touched = BattleInterface::FieldPosition::Invalid;
    BattleManager* manager = BattleManager::Instance();
    const PositionConverter* converter = Converter();
    if (manager == nullptr || manager->GetBackEnd() == nullptr || converter == nullptr) {
        return false;
    }
    const eng::Device& device = _handler->GetEngine().GetDevice();
    const float width = static_cast<float>(device.ScreenWidth());
    const float height = static_cast<float>(device.ScreenHeight());
    // A screen without an area would divide by zero below.
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The centre of the screen is the origin. On a screen 1000 wide, a pointer at 750 is 0.75 -
    // 0.5 = 0.25 of the view's width to the right of it.
    const eng::Vector3 point{_worldSpaceInView.x * (screenPoint.x / width - 0.5f), 0,
                             _worldSpaceInView.y * (screenPoint.y / height - 0.5f)};
    touched = converter->DisplayPositionToFieldCellPosition(point);
    // The back end decides what is allowed for the player's own team and writes the nearest
    // fitting position into cell.
    return manager->GetBackEnd()->FindNearestPlacementPosition(manager->MyTeamId(), card, touched, cell);
}

void CardUseInputHandler::PendingInput::CompleteInput(const eng::PointerEventData& eventData) { CompleteInput(eventData.position); }

void CardUseInputHandler::PendingInput::CompleteInput(eng::Vector2 screenPoint) {
    // The release point is applied first, so the card goes by where the pointer was let go and not
    // by the last drag.
    SetPosition(screenPoint);
    // This call may destroy the input itself; nothing of it may be used afterwards.
    _handler->PendingInput_Completed(*this);
}

// ---- CardUseInputHandler

CardUseInputHandler::CardUseInputHandler(const CardUseInputHandler& other)
    : Cloneable(other),
      unitGhostTemplate(other.unitGhostTemplate),
      unitDraggingTemplate(other.unitDraggingTemplate),
      specialRangeTemplate(other.specialRangeTemplate),
      battleFieldCamera(other.battleFieldCamera),
      UIParent(other.UIParent),
      ghostParent(other.ghostParent),
      costLabelTemplate(other.costLabelTemplate),
      costLabelSeconds(other.costLabelSeconds),
      GhostFollower(other.GhostFollower),
      LocalizedText(other.LocalizedText) {}

CardUseInputHandler::~CardUseInputHandler() = default;

// Covers the object references the copy constructor takes over; the label's seconds and the text
// function are plain values and need no remapping. A new reference field has to be added in both
// places.
void CardUseInputHandler::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(unitGhostTemplate);
    map.Remap(unitDraggingTemplate);
    map.Remap(specialRangeTemplate);
    map.Remap(battleFieldCamera);
    map.Remap(UIParent);
    map.Remap(ghostParent);
    map.Remap(costLabelTemplate);
    map.Remap(GhostFollower);
}

// Null when no hand is set or the object set is not an ICardUseHand.
ICardUseHand* CardUseInputHandler::Hand() const { return dynamic_cast<ICardUseHand*>(_hand.Get()); }

// The handler's own camera goes first and the scene's is the fallback. With neither the result is
// null, which PendingInput accepts.
const eng::Camera* CardUseInputHandler::FieldCamera() const {
    if (const eng::Camera* camera = battleFieldCamera.Get()) {
        return camera;
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    return scene != nullptr ? scene->battleFieldCamera : nullptr;
}

void CardUseInputHandler::Subscribe() {
    // The old connection is dropped first, so a repeated set-up does not count a use twice, and
    // none is left when there is no back end.
    _useHandConnection = {};
    BattleManager* manager = BattleManager::Instance();
    if (manager != nullptr && manager->GetBackEnd() != nullptr) {
        _useHandConnection = manager->GetBackEnd()->OnUseHand.Connect(
            [this](std::int32_t playerId, std::int32_t cardId, std::int32_t requestId, std::int32_t cost) {
                BackEnd_OnUseHand(playerId, cardId, requestId, cost);
            });
    }
    // A fresh start has no cards in flight.
    ReservedUseEnergy = 0;
}

void CardUseInputHandler::OnSetup() { Subscribe(); }

void CardUseInputHandler::OnReSetup() {
    Subscribe();
    // The ghosts are reached through the array, so they have to be deleted before it is dropped.
    DestroyGhosts();
    _unitGhosts.reset();
}

// Releases the reservation once the back end reports the card as used; other players' cards are
// ignored. With 5 reserved, a cost of 3 leaves 2; with 2 reserved it leaves 0.
void CardUseInputHandler::BackEnd_OnUseHand(std::int32_t playerId, std::int32_t, std::int32_t, std::int32_t cost) {
    BattleManager* manager = BattleManager::Instance();
    if (manager == nullptr || playerId != manager->MyPlayerIndex()) {
        return;
    }
    // A card sent before a recovery reset the reservation, or not sent through this input, has
    // nothing reserved: below 0 the next drop would pass with more energy than the player has.
    ReservedUseEnergy = ReservedUseEnergy > cost ? ReservedUseEnergy - cost : 0;
}

// Asks the living ghosts to delete themselves but keeps the array, so that Update can still send
// the last report before it lets the array go.
void CardUseInputHandler::DestroyGhosts() {
    if (!_unitGhosts) {
        return;
    }
    for (const auto& ghost : *_unitGhosts) {
        if (UnitGhost* alive = ghost.Get()) {
            alive->Delete(true);
        }
    }
}

// The reference is kept on purpose: Update sees the deleted range, reports it as hidden and then
// resets the reference.
void CardUseInputHandler::DeleteRangePreview() {
    if (SpecialRange* range = _rangePreview.Get()) {
        range->Delete();
    }
}

// Unlike ghosts and range, this preview is not reported to listeners, so the object and the
// reference can go at once.
void CardUseInputHandler::DestroyDragging() {
    if (UnitDragging* dragging = _unitDragging.Get()) {
        GetEngine().Destroy(dragging->GetGameObject());
    }
    _unitDragging.Reset();
}

void CardUseInputHandler::HideFollower() {
    if (GhostFollowerUI* follower = GhostFollower.Get()) {
        follower->Hide();
    }
}

CardUseInputHandler::PendingInput* CardUseInputHandler::StartInput(const eng::PointerEventData& eventData) {
    return StartInput(eventData.position);
}

// Returns null when no gesture starts. Every refusal comes before the input is created, so a
// refused touch leaves no pending input behind.
CardUseInputHandler::PendingInput* CardUseInputHandler::StartInput(eng::Vector2 screenPoint) {
    BattleManager* manager = PlayingManager();
    ICardUseHand* hand = Hand();
    const CardDef* card = hand != nullptr ? hand->SelectedCardDef() : nullptr;
    if (_battleFinished || manager == nullptr || card == nullptr) {
        return nullptr;
    }
    if (_unitGhosts) {
        // The last gesture's ghosts (placeholders included) are still referenced: this touch only
        // clears them.
        for (const auto& ghost : *_unitGhosts) {
            if (UnitGhost* alive = ghost.Get()) {
                GetEngine().Destroy(alive->GetGameObject());
            }
        }
        _unitGhosts.reset();
        return nullptr;
    }
    // One card can be held for energy at a time, and while it waits no other placement starts.
    if (ReserveInput != nullptr) {
        return nullptr;
    }
    std::span<const FieldPosition> offsets;
    // A spell has no units to lay out, so it needs no offsets.
    if (card->Type != CardType::Spell) {
        try {
            offsets = BattleCore::BattleCoreUtilities::GetCardPositionOffset(card->CellSize, card->SortieCount, manager->MyTeamId());
        } catch (const std::out_of_range&) {
            // A data error: the card has no placement table, so it cannot be placed.
            return nullptr;
        }
    }
    // The inputs are held by unique_ptr, so their addresses stay valid when the vector grows or
    // shrinks; ReserveInput and the touch area keep raw pointers to them.
    _pendingInputs.push_back(std::make_unique<PendingInput>(*this, FieldCamera(), *card));
    PendingInput& input = *_pendingInputs.back();
    // The new input has not been positioned yet. The previews are set up on its initial cell and
    // hidden until SetPosition below.
    const FieldPosition cell = input.FieldPosition;
    eng::Transform* parent = ghostParent ? &ghostParent->GetTransform() : nullptr;
    if (card->Type != CardType::Spell) {
        // The array exists even if it stays empty, for lack of a template or of offsets; Update
        // drops an empty one.
        _unitGhosts.emplace();
        _unitGhosts->reserve(offsets.size());
        if (UnitGhost* ghostTemplate = unitGhostTemplate.Get()) {
            for (const FieldPosition offset : offsets) {
                UnitGhost& ghost = GetEngine().Instantiate(*ghostTemplate, parent);
                ghost.GetGameObject().SetActive(true);
                // There is one ghost per unit, each with its own offset, so later the same cell
                // can be given to all of them.
                ghost.Setup(*card, false, offset);
                ghost.SetPosition(cell);
                ghost.Hide();
                _unitGhosts->emplace_back(&ghost);
            }
        }
    }
    if (GhostFollowerUI* follower = GhostFollower.Get()) {
        follower->Setup(card->Cost, card->CardId);
    }
    // A decoy gets the range preview in addition to its ghosts. Other units and buildings get the
    // dragging preview instead.
    if (card->Type == CardType::Spell || BattleCore::BattleCoreUtilities::IsDecoy(card->CardId)) {
        if (SpecialRange* rangeTemplate = specialRangeTemplate.Get()) {
            SpecialRange& range = GetEngine().Instantiate(*rangeTemplate, parent);
            range.GetGameObject().SetActive(true);
            range.Setup(*card, cell);
            range.SetPosition(cell);
            range.Hide();
            _rangePreview = &range;
        }
    } else if (UnitDragging* draggingTemplate = unitDraggingTemplate.Get()) {
        UnitDragging& dragging = GetEngine().Instantiate(*draggingTemplate, parent);
        dragging.GetGameObject().SetActive(true);
        dragging.SetPosition(cell);
        dragging.Hide();
        // Buildings with an attack range of at least 1 show it; shorter ranges and other cards use
        // the plain unit look.
        if (card->Type == CardType::Building && card->AttackRange >= 1) {
            dragging.SetType(UnitDragging::Type::Building, card->AttackRange);
        } else {
            dragging.SetType(UnitDragging::Type::Unit, 0);
        }
        _unitDragging = &dragging;
    }
    // Has to follow the creation of the previews, because it calls PendingInput_PositionUpdated,
    // which places and shows them.
    input.SetPosition(screenPoint);
    return &input;
}

// Brings the previews in line with the input's latest position. With a valid cell they move there
// and show; otherwise they hide, and the overlay alone may stay.
void CardUseInputHandler::PendingInput_PositionUpdated(PendingInput& input) {
    if (PlayingManager() == nullptr || _battleFinished) {
        return;
    }
    UnitDragging* dragging = _unitDragging.Get();
    SpecialRange* range = _rangePreview.Get();
    GhostFollowerUI* follower = GhostFollower.Get();
    if (input.IsOnValidPosition) {
        const FieldPosition cell = input.FieldPosition;
        if (_unitGhosts) {
            for (const auto& ghost : *_unitGhosts) {
                if (UnitGhost* alive = ghost.Get()) {
                    alive->SetPosition(cell);
                    alive->Show();
                }
            }
        }
        if (dragging != nullptr) {
            dragging->SetPosition(cell);
            dragging->Show();
        }
        if (range != nullptr) {
            range->SetPosition(cell);
            range->Show();
        }
        if (follower != nullptr) {
            follower->ShowWithCostCheck();
            // The overlay can look refused although a drop here is accepted: the previews then
            // stand at the nearest allowed cell, and that is where the card goes.
            follower->SetRefused(!input.IsPointerCellPlaceable());
        }
        return;
    }
    if (_unitGhosts) {
        for (const auto& ghost : *_unitGhosts) {
            if (UnitGhost* alive = ghost.Get()) {
                alive->Hide();
            }
        }
    }
    if (dragging != nullptr) {
        dragging->Hide();
    }
    if (range != nullptr) {
        range->Hide();
    }
    if (follower != nullptr) {
        // Over the field the overlay stays with the pointer in its refusal look, so that a person
        // sees the card cannot go there; off the field it goes.
        if (input.IsPointerOnField) {
            follower->ShowWithCostCheck();
            follower->SetRefused(true);
            follower->UpdatePostion(input.PointerCell);
        } else {
            follower->Hide();
        }
    }
}

// Decides what a drop does: send the card, hold it, or refuse it. Update calls this again for a
// held card once the energy has grown. Except for a held card or an early return, the input is
// destroyed at the end.
void CardUseInputHandler::PendingInput_Completed(PendingInput& input) {
    BattleManager* manager = PlayingManager();
    if (manager == nullptr || _battleFinished || ReserveInput != nullptr) {
        return;
    }
    const CardDef& card = *input.CardDef;
    if (input.IsOnValidPosition) {
        BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
        const std::int32_t playerIndex = manager->MyPlayerIndex();
        const BattleCore::Energy& energy = backEnd.Player(static_cast<std::size_t>(playerIndex)).Energy;
        // Energy already promised to cards the back end has not yet reported, so that two quick
        // drops do not count the same energy twice.
        const std::int32_t reserved = ReservedUseEnergy;
        // A card the player cannot afford yet is held when it is nearly due. With energy 3,
        // nothing reserved and cost 4, a progress of 0.7 adds 1.05, cut to 1, and the card is
        // held; a progress of 0.6 adds 0.9, cut to 0, and it is refused.
        if (backEnd.CanUseHand(playerIndex, card.CardId, reserved, false)) {
            const FieldPosition cell = input.FieldPosition;
            const std::int32_t requestId = manager->Controller().RequestUseCard(playerIndex, card.CardId, cell.X, cell.Y, false);
            if (_unitGhosts) {
                // The ghosts are handed to the scene under the request's id, so they can stand in
                // for the units of this very request.
                std::vector<eng::GameObject*> placeholders;
                placeholders.reserve(_unitGhosts->size());
                for (const auto& ghost : *_unitGhosts) {
                    if (UnitGhost* alive = ghost.Get()) {
                        alive->SetActiveWeaponTrail(true);
                        placeholders.push_back(&alive->GetGameObject());
                        alive->Delete(false);
                    }
                }
                if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
                    scene->SetDummy(requestId, std::move(placeholders));
                }
            }
            // A spell's range stays where it was dropped until the spell takes effect.
            if (card.Type != CardType::Spell) {
                DeleteRangePreview();
            }
            ShowCostLabel(card, cell);
            HideFollower();
            // Stays counted until BackEnd_OnUseHand takes it off again.
            ReservedUseEnergy += card.Cost;
        } else if (energy.CurrentEnergy - reserved + static_cast<std::int32_t>(energy.IncrementationProgress() * 1.5f) >= card.Cost &&
                   RegisterSummonReserve(input)) {
            // Held: the previews stay until the energy suffices.
            return;
        } else {
            DestroyGhosts();
            HideFollower();
            // Lack of energy gets a message and a sound, whereas a drop without a valid cell,
            // below, just clears the previews.
            Refuse(LackMagicPowerKey);
            DeleteRangePreview();
        }
    } else {
        DestroyGhosts();
        DeleteRangePreview();
    }
    HideFollower();
    DestroyDragging();
    // Comes last because it destroys the input. The held case returns earlier and so keeps its
    // input alive.
    RemoveInput(input);
}

// Stores a borrowed pointer; the input stays in _pendingInputs. A second card is turned down while
// one is held.
bool CardUseInputHandler::RegisterSummonReserve(PendingInput& input) {
    if (ReserveInput != nullptr) {
        return false;
    }
    ReserveInput = &input;
    return true;
}

void CardUseInputHandler::RemoveInput(PendingInput& input) {
    for (auto it = _pendingInputs.begin(); it != _pendingInputs.end(); ++it) {
        if (it->get() == &input) {
            // Erasing invalidates the iterator, so the search ends right here.
            _pendingInputs.erase(it);
            return;
        }
    }
}

void CardUseInputHandler::Refuse(std::string_view key) { ShowCardUseRefusal(LocalizedText, key); }

// Shows the card's cost at the drop cell for costLabelSeconds. Without a template there is no
// label.
void CardUseInputHandler::ShowCostLabel(const CardDef& card, FieldPosition cell) {
    eng::GameObject* labelTemplate = costLabelTemplate.Get();
    if (labelTemplate == nullptr) {
        return;
    }
    eng::GameObject& label = GetEngine().Instantiate(*labelTemplate, UIParent ? &UIParent->GetTransform() : nullptr);
    label.SetActive(true);
    if (const PositionConverter* converter = Converter()) {
        const eng::Vector2 p = converter->FieldPositionToCanvasPosition(cell);
        if (auto* rect = label.GetComponent<eng::RectTransform>()) {
            rect->SetAnchoredPosition(p);
        }
        label.GetTransform().SetLocalPosition({p.x, p.y, 0});
    }
    // The text is found by its path, Background and then Text; a template without them shows no
    // number.
    if (eng::Transform* background = label.GetTransform().Find("Background")) {
        if (eng::Transform* text = background->Find("Text")) {
            if (auto* widget = text->GetGameObject().GetComponent<eng::Text>()) {
                widget->SetText(BattleCore::BattlePools::IntToString(card.Cost));
            }
        }
    }
    // The timer captures the engine and a reference to the label but not the handler, and checks
    // the reference, since the label may be gone before the time is up.
    eng::ObjectRef<eng::GameObject> ref(&label);
    eng::Engine* engine = &GetEngine();
    engine->After(costLabelSeconds, &label, [engine, ref] {
        if (eng::GameObject* alive = ref.Get()) {
            engine->Destroy(*alive);
        }
    });
}

// Searches from the newest input backwards and skips the held one, which no pointer drives any
// more.
CardUseInputHandler::PendingInput* CardUseInputHandler::LiveInput() const {
    for (auto it = _pendingInputs.rbegin(); it != _pendingInputs.rend(); ++it) {
        if (it->get() != ReserveInput) {
            return it->get();
        }
    }
    return nullptr;
}

// Per frame this places the overlay, reports the range and the ghosts, and retries a held card.
// Reporting comes before the retry, so what the retry changes in the previews is reported in the
// next frame.
void CardUseInputHandler::Update() {
    if (!IsReady()) {
        return;
    }
    GhostFollowerUI* follower = GhostFollower.Get();
    // While the pointer drives a gesture the overlay stands at the pointer's cell, the previews at
    // the cell the card would land on.
    const PendingInput* live = LiveInput();
    const bool followPointer = live != nullptr && live->IsPointerOnField;
    if (followPointer && follower != nullptr) {
        follower->UpdatePostion(live->PointerCell);
    }
    if (_rangePreview) {
        SpecialRange* range = _rangePreview.Get();
        // Without a pointer on the field, as with a held card, the overlay stands at the preview's
        // own cell.
        if (range != nullptr && follower != nullptr && !followPointer) {
            follower->UpdatePostion(range->FieldPosition());
        }
        if (range == nullptr || range->IsDeleted()) {
            // Deleted ranges stand until the end of their frame, so the last report still reaches
            // the screen; one already gone has nothing left to report.
            if (range != nullptr) {
                OnSpecialUpdate.Invoke(false, *range);
            }
            _rangePreview.Reset();
        } else {
            OnSpecialUpdate.Invoke(range->IsVisible(), *range);
        }
    }
    if (_unitGhosts && !_unitGhosts->empty()) {
        // The first ghost speaks for the whole group, as all of them are given the same cell.
        UnitGhost* ghost = _unitGhosts->front().Get();
        if (ghost != nullptr) {
            // Card and cell are copied while the ghost lives, so the last report can still name
            // them after it is gone.
            _ghostCard = ghost->CardDef();
            _ghostCell = ghost->FieldPosition();
            if (follower != nullptr && !followPointer) {
                follower->UpdatePostion(_ghostCell);
            }
        }
        if (ghost == nullptr || ghost->IsDeleted()) {
            OnGhostUpdate.Invoke(false, _ghostCard, _ghostCell);
            // Letting the array go also frees the next touch to start a card; while it exists,
            // StartInput merely clears it.
            _unitGhosts.reset();
        } else {
            OnGhostUpdate.Invoke(ghost->IsVisible(), _ghostCard, _ghostCell);
        }
    } else if (_unitGhosts) {
        // A card without placement offsets made no ghost: nothing to report.
        _unitGhosts.reset();
    }
    if (ReserveInput != nullptr) {
        BattleManager* manager = PlayingManager();
        if (manager != nullptr) {
            const auto index = static_cast<std::size_t>(manager->MyPlayerIndex());
            // Reserved energy is not looked at here. PendingInput_Completed checks it and may hold
            // the card once more or refuse it.
            if (manager->GetBackEnd()->Player(index).Energy.CurrentEnergy >= ReserveInput->CardDef->Cost) {
                PendingInput& input = *ReserveInput;
                // Must be cleared before the call: PendingInput_Completed returns at once while a
                // card is held.
                ReserveInput = nullptr;
                PendingInput_Completed(input);
            }
        }
    }
}

void CardUseInputHandler::OnBattleFinished(std::int32_t) {
    // Set first: from here on no gesture starts, moves a preview or sends a card, including a held
    // one that comes due later.
    _battleFinished = true;
    // The array itself stays until the next frame's step lets it go.
    DestroyGhosts();
    DestroyDragging();
    DeleteRangePreview();
    // Range markers still waiting for their spell are destroyed directly, as their spells will not
    // clear them now.
    for (const auto& [summonId, marker] : _createdSpecialRanges) {
        if (SpecialRange* alive = marker.Get()) {
            GetEngine().Destroy(alive->GetGameObject());
        }
    }
    _createdSpecialRanges.clear();
}

// Ties the range left at the drop cell to the summon. The map keeps its own reference, so the
// marker can still be found after a later gesture replaces _rangePreview.
void CardUseInputHandler::OnPlayerCreatedSpecial(std::int32_t summonId) { _createdSpecialRanges[summonId] = _rangePreview; }

// Removes the marker when the spell takes effect. An id without an entry is ignored, and a marker
// already gone just loses its entry.
void CardUseInputHandler::OnPlayerInvokedSpecial(std::int32_t summonId) {
    const auto it = _createdSpecialRanges.find(summonId);
    if (it == _createdSpecialRanges.end()) {
        return;
    }
    if (SpecialRange* marker = it->second.Get()) {
        marker->Delete();
    }
    _createdSpecialRanges.erase(it);
}

}  // namespace Modules::BattleView
