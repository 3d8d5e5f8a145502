/*
 * Draws one slot of the battle hand and turns presses and drags on it into the use of a card.
 * Set-up and OnFillUp read the slot's card from the player's hand; on ready frames Update compares
 * its cost with the energy and switches the picture between gray and normal. A drag is passed to a
 * gesture from cardUseInputHandler, which is completed on release. While CardUseRequestId is set
 * the content is hidden: acceptance leaves the slot empty until the next fill, refusal shows the
 * card again.
 */
#include "battle_view/hud/HandSetCardHUD.h"

#include "audio/AudioEvent.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "frame/CardWidgets.h"
#include "battle_view/scene/BattleHudServices.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using Zorvane::JsonSchema::RarityId;

namespace {

void PlayBattleSe(std::string_view id) {
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(id, 1, 0);
    }
}

// The card's name from the string table; its development name while the table lacks it.
std::string CardNameOf(const BattleCore::CardDef& card) {
    // Through the displays' text hook: the battle command binds its own table there, the client
    // leaves it to the program's. A key the table lacks shows the development name.
    const std::string devName(card.DevCardNameText());
    const std::string key = "CardName_" + devName;
    std::string name = BattleHudServices::GetText(key);
    return name.empty() || name == key ? devName : name;
}

}  // namespace

// The card's panel: its hand picture, or a plain panel in the colour of its card type.
void ShowCardPanel(const BattleCore::CardDef& card, eng::Image* image, eng::Text* costText, eng::Text* nameText) {
    if (costText != nullptr) {
        costText->SetText(BattleCore::BattlePools::IntToString(card.Cost));
    }
    if (nameText != nullptr) {
        nameText->SetText(CardNameOf(card));
    }
    if (image != nullptr) {
        auto sprite = Common::CardAssetLoader::LoadSprite(card.DevCardNameText(), Common::CardAssetLoader::SpriteType::Hand);
        // The colour has to be chosen while sprite still holds the picture, before it is moved
        // into the image below. White leaves the picture's own colours unchanged.
        image->SetColor(sprite ? eng::Color::White()
                               : Common::CardSetting::GetCardTypeColor(static_cast<std::int32_t>(card.Type)));
        image->SetSprite(std::move(sprite));
    }
}

HandSetCardHUD::HandSetCardHUD()
    : _fullHandStateHash(eng::Animator::StringToHash(FullHandState)),
      _SelectedStateHash(eng::Animator::StringToHash(SelectedState)),
      _UnselectedStateHash(eng::Animator::StringToHash(UnselectedState)) {}

// Takes over the links, the settings and the state hashes. The cached components, the shown card,
// an open request and the selection are not copied; OnStart looks up the components on the copy's
// own objects.
HandSetCardHUD::HandSetCardHUD(const HandSetCardHUD& other)
    : Cloneable(other),
      indexInHandSet(other.indexInHandSet),
      contentWrapper(other.contentWrapper),
      costText(other.costText),
      nameText(other.nameText),
      costBackground(other.costBackground),
      image(other.image),
      grayScaleMaterial(other.grayScaleMaterial),
      progress(other.progress),
      cardUseInputHandler(other.cardUseInputHandler),
      draggingScaleOutLimit(other.draggingScaleOutLimit),
      handSetCardHUDContainer(other.handSetCardHUDContainer),
      nextCardProgress(other.nextCardProgress),
      FillUpAnimator(other.FillUpAnimator),
      _fullHandStateHash(other._fullHandStateHash),
      _SelectedStateHash(other._SelectedStateHash),
      _UnselectedStateHash(other._UnselectedStateHash) {}

// The gray material and cardUseInputHandler are not remapped, so a copy goes on using those of its
// source.
void HandSetCardHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(contentWrapper);
    map.Remap(costText);
    map.Remap(nameText);
    map.Remap(costBackground);
    map.Remap(image);
    map.Remap(progress);
    map.Remap(handSetCardHUDContainer);
    map.Remap(nextCardProgress);
    map.Remap(FillUpAnimator);
}

BattleCore::PlayerInfo* HandSetCardHUD::MyPlayer() const {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    return manager != nullptr ? manager->MyBackEndPlayer() : nullptr;
}

std::string_view HandSetCardHUD::TargetCardSe(RarityId rarity) {
    return rarity == RarityId::UltraRare ? UltraRareSound : CardSound;
}

void HandSetCardHUD::PlayTargetCardSe(RarityId rarity) { PlayBattleSe(TargetCardSe(rarity)); }

// The press and drag handlers ask this first, so a replayed battle takes no card input. Without a
// manager the answer is false.
bool HandSetCardHUD::IsReplayBattle() {
    const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    return manager != nullptr && manager->BattleType() == BattleCore::BattleCoreConstants::BattleType::Record;
}

// ---- Life

void HandSetCardHUD::OnStart() {
    _lastUseable = false;
    _lastStatus = Status::Idling;
    _rectTrans = GetGameObject().GetComponent<eng::RectTransform>();
    eng::GameObject* wrapper = contentWrapper.Get();
    if (wrapper != nullptr) {
        _wrapperRectTrans = wrapper->GetComponent<eng::RectTransform>();
        // The wrapper's parent is the space in which OnDrag works out the card's position; without
        // it a drag does not move the card.
        if (eng::Transform* parent = wrapper->GetTransform().Parent()) {
            _parentRectTrans = parent->GetGameObject().GetComponent<eng::RectTransform>();
        }
    }
    _cachedAnimator = GetGameObject().GetComponent<eng::Animator>();
    _cachedRenderers.clear();
    // SetVisible reaches just the graphics gathered here, so one added to the card later would
    // keep its alpha.
    for (eng::Graphic* graphic : GetGameObject().GetComponentsInChildren<eng::Graphic>(true)) {
        _cachedRenderers.emplace_back(graphic);
    }
    // The resting position, scale and sibling order are read once, here. SetSelected and
    // RestoreScaleAndOrder go back to them after a drag, so nothing may move the card before this
    // has run.
    if (eng::RectTransform* rect = _wrapperRectTrans.Get()) {
        const eng::Vector2 p = rect->AnchoredPosition();
        _originalPosition = {p.x, p.y, 0};
    }
    if (wrapper != nullptr) {
        _originalScale = wrapper->GetTransform().LocalScale();
    }
    _originalSiblingIndex = GetTransform().GetSiblingIndex();
    // Slots count from 0 but the state names from 1: slot 0 plays the prefix followed by "1".
    _fillUpStateHash = eng::Animator::StringToHash(std::string(DealCardsStatePrefix) + std::to_string(indexInHandSet + 1));
    FillUpAnimator = _cachedAnimator;
}

void HandSetCardHUD::OnSetup() {
    // The card is read first because UpdateHUD draws TargetCard. The forced call then puts the
    // gray material on even if the flag is already false, and the next ready Update lifts it when
    // the energy covers the cost.
    UpdateTargetCard();
    UpdateHUD();
    SetUseable(false, true);
}

void HandSetCardHUD::OnReSetup() {
    // An open request would keep the content hidden, so it is dropped before the slot is drawn
    // again.
    CardUseRequestId.reset();
    OnSetup();
}

void HandSetCardHUD::Update() {
    if (IsReady()) {
        UpdateProgress();
    }
}

// ---- Shown card

void HandSetCardHUD::UpdateTargetCard() {
    BattleCore::PlayerInfo* player = MyPlayer();
    const auto slot = static_cast<std::size_t>(indexInHandSet);
    // TargetCard becomes null without a player, for an index outside the hand and for a slot that
    // holds no card; the other methods treat null as an empty slot.
    TargetCard = player != nullptr && indexInHandSet >= 0 && slot < player->Hand.Cards.size() ? player->Hand.Cards[slot]
                                                                                               : nullptr;
}

void HandSetCardHUD::UpdateHUD() {
    const bool shown = !CardUseRequestId.has_value() && TargetCard != nullptr;
    eng::GameObject* wrapper = contentWrapper.Get();
    if (shown) {
        ShowCardPanel(*TargetCard, image.Get(), costText.Get(), nameText.Get());
        if (eng::Image* overlay = progress.Get()) {
            if (eng::Image* picture = image.Get()) {
                // The overlay gets the card's own picture, so its partial fill covers the card in
                // the same shape.
                overlay->SetSprite(picture->GetSprite());
            }
        }
        // Sound and deal animation belong to the change from hidden to shown, so the wrapper's
        // flag must be read before SetActive below changes it. Redrawing a card that is already
        // visible stays silent.
        if (wrapper != nullptr && !wrapper->ActiveSelf()) {
            PlayBattleSe(DistributeSound);
            if (eng::Animator* animator = FillUpAnimator.Get()) {
                animator->Play(_fillUpStateHash, 0, 0);
            }
        }
    }
    if (wrapper != nullptr) {
        wrapper->SetActive(shown);
    }
}

void HandSetCardHUD::SetUseable(bool useable, bool isForce) {
    // UpdateProgress calls this on every ready frame. Without this test the full-hand animation
    // would restart and the card sound would repeat each time.
    if (useable == _lastUseable && !isForce) {
        return;
    }
    _lastUseable = useable;
    eng::Image* picture = image.Get();
    eng::Image* background = costBackground.Get();
    if (!useable) {
        for (eng::Image* target : {picture, background}) {
            if (target != nullptr) {
                target->SetMaterial(grayScaleMaterial);
            }
        }
        return;
    }
    if (eng::Image* overlay = progress.Get()) {
        overlay->SetFillAmount(0);
    }
    // The card image's own material is none: the panel's default look.
    for (eng::Image* target : {picture, background}) {
        if (target != nullptr) {
            target->SetMaterial(nullptr);
        }
    }
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->Play(_fullHandStateHash, FullHandLayer, 0);
    }
    if (TargetCard != nullptr) {
        PlayTargetCardSe(TargetCard->RarityId);
    }
}

void HandSetCardHUD::SetNextCardProgress(bool enabled, float fill) {
    if (eng::Image* gauge = nextCardProgress.Get()) {
        gauge->SetEnabled(enabled);
        gauge->SetFillAmount(fill);
    }
}

void HandSetCardHUD::UpdateProgress() {
    BattleCore::PlayerInfo* player = MyPlayer();
    if (player == nullptr) {
        return;
    }
    const std::int32_t energy = player->Energy.CurrentEnergy;
    if (TargetCard != nullptr) {
        const std::int32_t cost = TargetCard->Cost;
        if (energy < cost) {
            const float c = static_cast<float>(cost);
            // The share of the cost already covered, counting the point that is still charging.
            // With energy 3, cost 5 and a progress of 0.5 it is 0.6 + 0.1 = 0.7, so the overlay
            // fills the remaining 0.3. As the cost is above the energy here, it cannot be 0 while
            // the energy is not negative.
            const float charged = static_cast<float>(energy) / c + player->Energy.IncrementationProgress() * (1 / c);
            if (eng::Image* overlay = progress.Get()) {
                overlay->SetFillAmount(1 - charged);
            }
            SetUseable(false, false);
            SetNextCardProgress(false, 1);
        } else {
            SetNextCardProgress(false, 1);
            SetUseable(true, false);
        }
        return;
    }
    const BattleCore::Hand& hand = player->Hand;
    // Among the empty slots, the one the hand names as its empty slot shows the refill gauge; the
    // others switch theirs off.
    if (hand.EmptySlotIndex() == indexInHandSet) {
        const std::int32_t d = hand.DrawCount();
        // The gauge is touched only when the draw count differs from the one last handled. A count
        // of 0 shows it full; otherwise the fill is the count's share of the draw interval, about
        // a half when half the interval has passed.
        if (d != beforeCount) {
            beforeCount = d;
            if (d == 0) {
                SetNextCardProgress(true, 1);
                return;
            }
            SetNextCardProgress(true, static_cast<float>(d * RefillSteps / hand.DrawInterval()) / RefillSteps);
        }
    } else {
        SetNextCardProgress(false, 1);
    }
    // An empty slot is kept in the useable state, and with no card no card sound plays. A card
    // that arrives later and costs too much then counts as a change and turns gray.
    SetUseable(true, false);
}

// ---- Requests

void HandSetCardHUD::OnRequestUseCard(std::int32_t reqId) {
    // The id must be set before UpdateHUD, which hides the content because of it.
    CardUseRequestId = reqId;
    UpdateHUD();
}

void HandSetCardHUD::OnRequestAccepted() {
    // The content needs no redraw: OnRequestUseCard has hidden it, and without a card it stays
    // hidden until OnFillUp.
    CardUseRequestId.reset();
    TargetCard = nullptr;
}

void HandSetCardHUD::OnRequestRefused() {
    // With the id gone, UpdateHUD finds the card still in TargetCard and shows it again, with the
    // deal sound and animation because the content was hidden.
    CardUseRequestId.reset();
    UpdateHUD();
}

void HandSetCardHUD::OnFillUp() {
    UpdateTargetCard();
    UpdateHUD();
}

// ---- Selection and drag

eng::RectTransform* HandSetCardHUD::WrapperRect() const { return _wrapperRectTrans.Get(); }

void HandSetCardHUD::SetSelected(bool selected) {
    // The content goes back to its resting place even if the selection does not change. That is
    // how a card returns after a drag, when it is already selected.
    if (eng::RectTransform* wrapper = WrapperRect()) {
        wrapper->SetAnchoredPosition({_originalPosition.x, _originalPosition.y});
    }
    if (selected) {
        OnSelect();
    } else {
        OnUnselect();
    }
}

void HandSetCardHUD::OnSelect() {
    // A second press on a selected card neither replays the state nor raises Selected again.
    if (_isSelected) {
        return;
    }
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->Play(_SelectedStateHash, 0, 0);
    }
    if (TargetCard != nullptr) {
        Selected.Invoke(indexInHandSet, TargetCard);
    }
    _isSelected = true;
}

void HandSetCardHUD::OnUnselect() {
    if (!_isSelected) {
        return;
    }
    if (eng::Animator* animator = _cachedAnimator.Get()) {
        animator->Play(_UnselectedStateHash, 0, 0);
    }
    _isSelected = false;
}

void HandSetCardHUD::SetVisible(bool visible) {
    const float alpha = visible ? 1.0f : 0.0f;
    // Hiding changes the alpha and leaves the objects active. OnDrag gives up when the wrapper is
    // inactive, so a card hidden in mid-drag could not be brought back by the next move otherwise.
    for (const auto& ref : _cachedRenderers) {
        if (eng::Graphic* graphic = ref.Get()) {
            graphic->SetAlpha(alpha);
        }
    }
}

void HandSetCardHUD::RestoreScaleAndOrder() {
    if (eng::GameObject* wrapper = contentWrapper.Get()) {
        wrapper->GetTransform().SetLocalScale(_originalScale);
    }
    GetTransform().SetSiblingIndex(_originalSiblingIndex);
}

void HandSetCardHUD::SetStatus(Status status) {
    // OnDrag sets a status on each move that it handles, so the order and alpha are changed only
    // when the status does.
    if (status == _lastStatus) {
        return;
    }
    _lastStatus = status;
    switch (status) {
        case Status::Hide:
            SetVisible(false);
            RestoreScaleAndOrder();
            break;
        case Status::Dragging:
            SetVisible(true);
            // As the last sibling the card is drawn over its neighbours. The scale is left alone
            // because OnDrag has just set it; the other two statuses restore both.
            GetTransform().SetAsLastSibling();
            break;
        case Status::Idling:
            SetVisible(true);
            RestoreScaleAndOrder();
            break;
    }
}

void HandSetCardHUD::OnPointerUp(eng::PointerEventData&) {}

void HandSetCardHUD::OnBeginDrag(eng::PointerEventData&) {}

void HandSetCardHUD::OnPointerDown(eng::PointerEventData&) {
    if (IsReplayBattle() || (cardUseInputHandler && cardUseInputHandler->IsFieldInputPending()) || IsPending()) {
        return;
    }
    const eng::GameObject* wrapper = contentWrapper.Get();
    const HandSetCardHUDContainer* container = handSetCardHUDContainer.Get();
    // A pending index of -1 means that no slot of the container is waiting, so a request from
    // another slot blocks this press too.
    if (wrapper == nullptr || !wrapper->ActiveSelf() || container == nullptr || container->PendingIndex() != -1) {
        return;
    }
    // This must come before SetSelected, which sets _isSelected and would silence the sound of a
    // first press.
    if (TargetCard != nullptr && !_isSelected) {
        PlayTargetCardSe(TargetCard->RarityId);
    }
    SetSelected(true);
}

void HandSetCardHUD::OnDrag(eng::PointerEventData& data) {
    if (IsReplayBattle() || (cardUseInputHandler && cardUseInputHandler->IsFieldInputPending())) {
        return;
    }
    const eng::GameObject* wrapper = contentWrapper.Get();
    if (wrapper == nullptr || !wrapper->ActiveSelf()) {
        return;
    }
    const HandSetCardHUDContainer* container = handSetCardHUDContainer.Get();
    // When these conditions do not hold, a gesture from an earlier move stays in use. With no
    // gesture at all the card does not follow the pointer.
    if (container != nullptr && container->PendingIndex() == -1 && !IsPending() && cardUseInputHandler) {
        _pendingInput = cardUseInputHandler->StartInput(data);
    }
    if (_pendingInput == nullptr) {
        return;
    }
    _pendingInput->SetPosition(data);
    // Over a valid position the card itself is hidden; moving back off it reaches the code below,
    // which shows the card again at the pointer.
    if (_pendingInput->IsOnValidPosition()) {
        SetStatus(Status::Hide);
        return;
    }
    eng::RectTransform* rect = WrapperRect();
    eng::RectTransform* parent = _parentRectTrans.Get();
    if (rect != nullptr && parent != nullptr) {
        // Through the camera of the canvas the press landed on: the hand's own canvas.
        eng::Vector2 local;
        eng::ScreenPointToLocalPointInRectangle(*parent, data.position, data.pressEventCamera, local);
        rect->SetAnchoredPosition(local);
        const float span = draggingScaleOutLimit - _originalPosition.y;
        // The card shrinks as it nears the limit. With a resting height of 0 and a limit of 200, a
        // height of 50 gives 150 / 200 = 0.75 of the size, 200 or more gives 0, and anything below
        // the resting height stays at full size. A span of 0 would divide by zero, so it keeps the
        // full size.
        const float t = span != 0 ? std::clamp((draggingScaleOutLimit - local.y) / span, 0.0f, 1.0f) : 1.0f;
        rect->GetTransform().SetLocalScale({_originalScale.x * t, _originalScale.y * t, _originalScale.z * t});
    }
    SetStatus(Status::Dragging);
}

void HandSetCardHUD::OnEndDrag(eng::PointerEventData& data) {
    if (IsReplayBattle()) {
        return;
    }
    if (_pendingInput != nullptr) {
        // Puts the content back at its resting place before the gesture completes.
        SetSelected(true);
        IHandCardDragInput::Gesture* input = _pendingInput;
        // The member is cleared before CompleteInput, so a call that comes back into this slot
        // during completion finds no open gesture.
        _pendingInput = nullptr;
        input->CompleteInput(data);
    }
    // Restores alpha, scale and order also when no gesture was open. If completion has opened a
    // request for this slot, the content stays hidden all the same, because UpdateHUD switches the
    // wrapper and not the alpha.
    SetStatus(Status::Idling);
}

// ---- Others

BattleCore::PlayerInfo* OthersHandSetCardHUD::MyPlayer() const {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    BattleCore::BackEnd* backEnd = manager != nullptr ? manager->GetBackEnd() : nullptr;
    // Null for an index outside the battle leaves the slot empty: UpdateTargetCard then sets no
    // card and UpdateProgress returns at once. The test for a negative index comes before the
    // cast, which would make it a huge number.
    if (backEnd == nullptr || PlayerIndex < 0 || static_cast<std::size_t>(PlayerIndex) >= backEnd->PlayerCount()) {
        return nullptr;
    }
    return &backEnd->Player(static_cast<std::size_t>(PlayerIndex));
}

}  // namespace Modules::BattleView
