/*
 * Drives the widget that follows a unit view on the HUD canvas, showing its hit points, level and
 * status icon. SetupInstance hides the widget and fixes its side, SetupBehaviour binds it to a
 * view, and Update then does the work each frame while that view is enabled and active. The first
 * such Update fills in the values that are set once per binding; later ones refresh the position,
 * hit points and icon. Derived widgets hook in through OnInitialize and OnUpdate, which the fort
 * and king versions use to print the hit points as text.
 */
#include "battle_view/units/CardFollowerUIBase.h"

#include "audio/AudioEvent.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/movement/UnitMoveAlgorithms.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace algo = BattleCore::UnitMoveAlgorithms;

// Copies the configured parts and the side, but not the followed view or the last shown values, so
// a clone does not inherit its source's target.
CardFollowerUIBase::CardFollowerUIBase(const CardFollowerUIBase& other)
    : Cloneable(other),
      hitPointSlider(other.hitPointSlider),
      hitPointFill(other.hitPointFill),
      levelTexts(other.levelTexts),
      iconStatus(other.iconStatus),
      iconExclamation(other.iconExclamation),
      animator(other.animator),
      worldSpaceOffset(other.worldSpaceOffset),
      updatePositionAtEveryFrame(other.updatePositionAtEveryFrame),
      statusIconSettings(other.statusIconSettings),
      _isEnemy(other._isEnemy) {}

// The copied references still name the source's components until they are remapped. A reference
// field added to this class needs a line here as well as in the copy constructor.
void CardFollowerUIBase::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(hitPointSlider);
    map.Remap(hitPointFill);
    map.Remap(levelTexts);
    map.Remap(iconStatus);
    map.Remap(iconExclamation);
    map.Remap(animator);
}

void CardFollowerUIBase::SetupInstance(bool isEnemy) {
    // Zero scale keeps the widget invisible until SetupBehaviour gives it a target and a position.
    GetTransform().SetLocalScale(eng::Vector3::Zero());
    _isEnemy = isEnemy;
}

void CardFollowerUIBase::SetupBehaviour(UnitBehaviourBase* unitBehaviour) {
    _unitBehaviour = unitBehaviour;
    // Placed before it is scaled up, so it does not appear at its previous position. Clearing
    // _initialized makes the next Update reload the slider range and level for the new unit.
    UpdatePosition();
    GetTransform().SetLocalScale(eng::Vector3::One());
    _initialized = false;
}

UnitBehaviourBase* CardFollowerUIBase::UnitBehaviour() const { return _unitBehaviour.Get(); }

BattleCore::UnitStateBase* CardFollowerUIBase::UnitState() const {
    UnitBehaviourBase* view = _unitBehaviour.Get();
    return view != nullptr ? view->UnitState() : nullptr;
}

// Looked up through the reference on each call, since the view may be destroyed, disabled or
// deactivated while the widget remains.
bool CardFollowerUIBase::TargetEnabled() const {
    UnitBehaviourBase* view = _unitBehaviour.Get();
    return view != nullptr && view->Enabled() && view->GetGameObject().ActiveInHierarchy();
}

void CardFollowerUIBase::Update() {
    if (!TargetEnabled()) {
        return;
    }
    BattleCore::UnitStateBase* state = UnitState();
    if (!_initialized) {
        _initialized = true;
        if (state != nullptr) {
            if (eng::Slider* slider = hitPointSlider.Get()) {
                // The maximum is read once per binding, so a later change to it does not alter the
                // slider's range.
                slider->SetRange(0, static_cast<float>(state->MaxHitPoint()));
            }
            if (const BattleCore::CardDef* card = state->CardDef()) {
                const std::string level = BattleCore::BattlePools::IntToString(card->Level);
                for (auto& text : levelTexts) {
                    if (eng::Text* t = text.Get()) {
                        t->SetText(level);
                    }
                }
            }
        }
        // The position is refreshed first, so OnInitialize runs on a widget that is already in
        // place.
        UpdatePosition();
        OnInitialize();
    }
    // With updatePositionAtEveryFrame off, this block runs once and the widget then stays where it
    // is.
    if (!_positionUpdatedOnce || updatePositionAtEveryFrame) {
        UpdatePosition();
        if (!_positionUpdatedOnce) {
            GetTransform().SetLocalScale(eng::Vector3::One());
        }
        _positionUpdatedOnce = true;
    }
    // Without a state there are no hit points or movement to show, but the derived hook still runs
    // and must cope with a null state.
    if (state == nullptr) {
        OnUpdate();
        return;
    }
    if (eng::Slider* slider = hitPointSlider.Get(); slider != nullptr && state->HitPoint != _lastHitPoint) {
        slider->SetValue(static_cast<float>(state->HitPoint), false);
        _lastHitPoint = state->HitPoint;
    }
    if (eng::Slider* slider = hitPointSlider.Get(); slider != nullptr) {
        // The fill image mirrors the slider's fraction: 300 of 1200 hit points fills 0.25.
        if (eng::Image* fill = hitPointFill.Get()) {
            fill->SetFillAmount(slider->NormalizedValue());
        }
    }
    // Hidden every frame and shown again below only while a decoy movement is running, so the icon
    // goes away by itself when the movement ends.
    HideStatusIcon();
    if (auto* movable = dynamic_cast<BattleCore::MovableUnitState*>(state)) {
        if (algo::UnitMoveAlgorithm* move = movable->MoveAlgorithm()) {
            // Kind decides the static_cast, which checks nothing at run time; a kind paired with
            // the wrong class would read a foreign object.
            if (move->Kind() == BattleCore::UnitMoveAlgorithmKind::MoveDecoy) {
                SetStatusIcon(UnitStatusIconID::Flag, static_cast<algo::MoveDecoy*>(move)->MoveTargetSummonID());
            } else if (move->Kind() == BattleCore::UnitMoveAlgorithmKind::AttackDecoy) {
                SetStatusIcon(UnitStatusIconID::Goose, static_cast<algo::AttackDecoy*>(move)->MoveTargetSummonID());
            }
        }
    }
    OnUpdate();
}

void CardFollowerUIBase::UpdatePosition() {
    UnitBehaviourBase* view = _unitBehaviour.Get();
    IUnitViewObject* unitObject = view != nullptr ? view->UnitObject() : nullptr;
    BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    eng::Transform* anchor = unitObject != nullptr ? unitObject->YOffsetTrns() : nullptr;
    // Leaves the widget at its last position. Past this point view is not null, because the anchor
    // was obtained through it.
    if (converter == nullptr || anchor == nullptr) {
        return;
    }
    // worldSpaceOffset is added in the scene, before projection, while offsetHPPosition below is
    // added in canvas units, so the camera does not affect its size.
    eng::Vector2 p = converter->WorldPositionToCanvasPosition(anchor->Position() + WorldPositionOffset() + worldSpaceOffset);
    if (const auto& settings = view->Settings()) {
        p = p + settings->offsetHPPosition;
    }
    // Limited last, so that the offsets cannot push the widget out of the HUD bounds.
    if (!converter->InDisplayPositionHUDLimitRect(p)) {
        p = converter->ReapDisplayPositionHUDLimitRect(p);
    }
    if (auto* rect = GetComponent<eng::RectTransform>()) {
        rect->SetAnchoredPosition(p);
    } else {
        GetTransform().SetLocalPosition({p.x, p.y, 0});
    }
}

void CardFollowerUIBase::Damage() {
    if (eng::Animator* a = animator.Get()) {
        a->Play(DamageStateName, -1, 0);
    }
}

void CardFollowerUIBase::AnimatorReset() {
    if (eng::Animator* a = animator.Get()) {
        a->Advance(AnimatorResetSeconds);
    }
}

void CardFollowerUIBase::SetExclamationIcon(bool enabled) {
    eng::Image* icon = iconExclamation.Get();
    if (icon != nullptr && icon->Enabled() != enabled) {
        icon->SetEnabled(enabled);
    }
}

void CardFollowerUIBase::SetStatusIcon(UnitStatusIconID iconId, std::int32_t summonId) {
    eng::Image* icon = iconStatus.Get();
    if (icon == nullptr) {
        return;
    }
    // Update calls this every frame, so the sound is tied to a change of target: a decoy that
    // keeps target 7 sounds once. Hiding the icon does not reset the remembered id, so returning
    // to the same target is silent.
    if (summonId != _flagSummonId) {
        _flagSummonId = summonId;
        const std::string_view id = iconId == UnitStatusIconID::Flag    ? FlagSoundId
                                    : iconId == UnitStatusIconID::Goose ? GooseSoundId
                                                                        : std::string_view{};
        if (AudioEvent* audio = AudioEvent::Instance()) {
            audio->OnPlayBattleSe(id, 1, 0);
        }
    }
    icon->SetSprite(statusIconSettings ? statusIconSettings->GetIconSprite(iconId, _isEnemy) : nullptr);
    icon->SetEnabled(true);
}

void CardFollowerUIBase::HideStatusIcon() {
    if (eng::Image* icon = iconStatus.Get()) {
        icon->SetEnabled(false);
    }
}

void FortFollowerUI::RemapReferences(const eng::ReferenceMap& map) {
    // The base call is needed too; without it a clone's slider, level texts and icons would still
    // refer to the source's.
    CardFollowerUIBase::RemapReferences(map);
    map.Remap(HPText);
}

void FortFollowerUI::OnUpdate() {
    BattleCore::UnitStateBase* state = UnitState();
    eng::Text* text = HPText.Get();
    // Runs every frame, so the text is rebuilt only when the hit points differ from those last
    // printed.
    if (state == nullptr || text == nullptr || state->HitPoint == _lastHP) {
        return;
    }
    _lastHP = state->HitPoint;
    text->SetText(BattleCore::BattlePools::IntToString(_lastHP));
}

void KingFollowerUI::RemapReferences(const eng::ReferenceMap& map) {
    CardFollowerUIBase::RemapReferences(map);
    map.Remap(HPText);
}

void KingFollowerUI::OnUpdate() {
    BattleCore::UnitStateBase* state = UnitState();
    eng::Text* text = HPText.Get();
    // The king tracks its own last printed value, separate from the one the base keeps for the
    // slider.
    if (state == nullptr || text == nullptr || state->HitPoint == _lastHP) {
        return;
    }
    _lastHP = state->HitPoint;
    text->SetText(BattleCore::BattlePools::IntToString(_lastHP));
}

}  // namespace Modules::BattleView
