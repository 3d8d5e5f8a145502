/*
 * Holds together the model, view and animator of one unit under a single pooled root.
 * SetupCopyable builds the model and adds the components it lacks. A clone copies the references,
 * has them remapped to its own nodes, and is then bound to itself and its side by SetupInstance.
 * After that the object mainly passes things on: sound events to the animator, timer queries to
 * the view, and the return to the pool to both.
 */
#include "battle_view/units/UnitObject.h"

#include "battle_core/units/UnitStateBase.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/ModelLoader.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::ModelLoader;

// The references are copied as they are and name the source's objects until RemapReferences runs.
// The settings are shared with the source, not duplicated.
UnitObject::UnitObject(const UnitObject& other)
    : Cloneable(other),
      yOffsetObject(other.yOffsetObject),
      modelObject(other.modelObject),
      effectAnimator(other.effectAnimator),
      damagedRotationAngle(other.damagedRotationAngle),
      damagedPositionOffset(other.damagedPositionOffset),
      _unitModel(other._unitModel),
      _unitBehaviour(other._unitBehaviour),
      _unitAnimator(other._unitAnimator),
      _settings(other._settings),
      _isEnemy(other._isEnemy) {}

// Each object reference copied by the constructor needs its line here; one left out would keep
// pointing into the object the clone was made from.
void UnitObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(yOffsetObject);
    map.Remap(modelObject);
    map.Remap(effectAnimator);
    map.Remap(_unitModel);
    map.Remap(_unitBehaviour);
    map.Remap(_unitAnimator);
}

UnitBehaviourBase* UnitObject::UnitBehaviour() const { return _unitBehaviour.Get(); }

// Falls back to the root itself when there is no separate model node, so the result is never null.
eng::Transform* UnitObject::ModelTrns() const {
    eng::GameObject* o = modelObject.Get();
    return o != nullptr ? &o->GetTransform() : &GetTransform();
}

eng::Transform* UnitObject::YOffsetTrns() {
    eng::GameObject* o = yOffsetObject.Get();
    return o != nullptr ? &o->GetTransform() : &GetTransform();
}

// Unlike the two accessors above there is no fallback: callers get null until a model has been
// built.
eng::Transform* UnitObject::BodyTrns() {
    eng::GameObject* o = _unitModel.Get();
    return o != nullptr ? &o->GetTransform() : nullptr;
}

void UnitObject::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    _settings = std::move(settings);
    _isEnemy = isEnemy;
    if (eng::Animator* effects = effectAnimator.Get(); effects != nullptr && _settings) {
        effects->SetController(_settings->effectAnmController);
    }
    // Without settings the loader's fallback unit is built, and the steps below that need settings
    // are skipped.
    eng::GameObject* model =
        ModelLoader::Instantiate(_settings ? std::string_view(_settings->UnitName) : std::string_view(ModelLoader::UnitFallbackName),
                                 isEnemy, ModelTrns(), true);
    _unitModel = model;
    // Leaves before any component is looked up, so the view and animator references keep their
    // earlier values.
    if (model == nullptr) {
        return;
    }
    UnitBehaviourBase* view = model->GetComponent<UnitBehaviourBase>();
    if (view == nullptr) {
        // Until the special views land, every model shows through the plain unit view.
        view = &model->AddComponent<BattleView::UnitBehaviour>();
    }
    // The view walks through its model's movement driver, which plain models do not carry.
    if (model->GetComponent<UnitMovement>() == nullptr) {
        model->AddComponent<UnitMovement>();
    }
    _unitBehaviour = view;
    // May be null for a model without an animator; the uses below and in the other methods check
    // for that.
    _unitAnimator = model->GetComponent<UnitModels::UnitAnimator>();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get(); animator != nullptr && _settings) {
        animator->SetupCopyable(_settings, this);
    }
    // The view is set up after the animator, and the movements are examined only when both are
    // done.
    view->SetupCopyable(_settings, isEnemy, this);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get(); animator != nullptr && _settings) {
        animator->ExamineMovements(*_settings);
    }
}

void UnitObject::SetupInstance(bool isEnemy) {
    _isEnemy = isEnemy;
    // A copy's animator and view forget the unit object they were made under: bind this one.
    UnitModels::UnitAnimator* animator = _unitAnimator.Get();
    if (animator != nullptr && _settings) {
        animator->SetupCopyable(_settings, this);
    }
    UnitBehaviourBase* view = _unitBehaviour.Get();
    // Skipped on the template, whose view was already bound to this object by SetupCopyable. The
    // animator has no such check and is bound every time.
    if (view != nullptr && view->UnitObject() != this) {
        view->SetupCopyable(_settings, isEnemy, this);
    }
    if (view != nullptr) {
        view->SetupInstance(isEnemy);
    }
    if (animator != nullptr && _settings) {
        animator->SetupInstance(_settings, isEnemy);
    }
}

void UnitObject::OnSaveToPool() {
    // The base class's hook runs first, then the view is reset and last the animator.
    PooledBehaviour<UnitObject>::OnSaveToPool();
    if (UnitBehaviourBase* view = _unitBehaviour.Get()) {
        view->OnSaveToPool();
    }
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->ResetAnimation();
    }
}

void UnitObject::AnimationSoundEvent(std::string_view value) {
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->AnimationSoundEvent(value);
    }
}

void UnitObject::AnimationSoundStopEvent(std::string_view value) {
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->AnimationSoundStopEvent(value);
    }
}

// Tells the caller whether the event was one of the two known names. They count as handled even
// when no animator is there to receive them.
bool UnitObject::OnAnimationEvent(const eng::AnimationEvent& e) {
    if (e.functionName == "AnimationSoundEvent") {
        AnimationSoundEvent(e.stringParameter);
    } else if (e.functionName == "AnimationSoundStopEvent") {
        AnimationSoundStopEvent(e.stringParameter);
    } else {
        return false;
    }
    return true;
}

float UnitObject::TimerProgress() {
    // Through the view, which answers "placed" once a turn of this frame released the unit's core
    // (its destroy message waits in its queue until its own step).
    UnitBehaviourBase* view = _unitBehaviour.Get();
    // Without a view the placement counts as finished, which makes UnitPlacementUI return its
    // overlay to the pool.
    return view != nullptr ? view->TimerProgress() : 1.0f;
}

}  // namespace Modules::BattleView
