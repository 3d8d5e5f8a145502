/*
 * Builds a unit's model as a motionless preview, then moves, shows, hides or marks it deleted on
 * request. Setup fills the references to the model, its animator, its mesh renderers and its
 * weapon trails, and picks the motion and start time that ResetAnimator replays later. The other
 * methods look each reference up again and skip those that are null, so a ghost without a model
 * still records its cell, its visibility and its deletion.
 */
#include "battle_view/input/UnitGhost.h"

#include "battle_core/cards/CardDef.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/WeaponTrail.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::ModelLoader;
using UnitModels::UnitMotionDescription;
using UnitModels::UnitMotionDescriptions;

const UnitMotionDescription* UnitGhost::FindMotion(std::string_view name) {
    for (const UnitMotionDescription* motion : UnitMotionDescriptions::GetAll()) {
        if (motion->Name == name) {
            return motion;
        }
    }
    return nullptr;
}

void UnitGhost::Setup(const BattleCore::CardDef& cardDef, bool isEnemy, BattleInterface::FieldPosition posOffset) {
    if (_setup) {
        GetEngine().GetLog().Warning("Already setup.");
        return;
    }
    // Set before the load is tried, so a load that fails is not repeated: the next Setup only logs
    // the warning.
    _setup = true;
    _cardDef = &cardDef;
    _isEnemy = isEnemy;
    _posOffset = posOffset;
    std::shared_ptr<UnitModels::UnitVisualSettings> settings;
    eng::GameObject* model = nullptr;
    try {
        model = ModelLoader::Instantiate(cardDef.DevUnitName, isEnemy, &GetTransform(), true);
        // If only this call throws, model is already assigned and the ghost keeps it, with the
        // default Idling motion from time 0.
        settings = ModelLoader::GetUnitVisualSettings(cardDef.DevUnitName);
    } catch (const UnitModels::ModelLoadError& error) {
        // Not even the fallback model: the ghost shows nothing, the placement still works.
        GetEngine().GetLog().Error(error.what());
    }
    _model = model;
    if (model == nullptr) {
        return;
    }
    std::vector<eng::MeshRenderer*> renderers;
    model->GetComponentsInChildren(true, renderers);
    _meshRenderers.assign(renderers.begin(), renderers.end());
    UnitModels::UnitAnimator* animator = model->GetComponent<UnitModels::UnitAnimator>();
    _unitAnimator = animator;
    if (animator != nullptr && settings) {
        animator->SetupCopyable(settings, nullptr);
        animator->SetupInstance(settings, false);
    }
    if (settings) {
        // A name that matches no motion leaves both defaults, Idling and 0, in place; the start
        // time is taken only together with its motion.
        if (const UnitMotionDescription* motion = FindMotion(settings->GhostMotionTargetName)) {
            _ghostMotion = motion;
            _ghostMotionStartTime = settings->GhostMotionFixedTime;
        }
    }
    if (animator != nullptr) {
        animator->PlayInFixedTime(*_ghostMotion, _ghostMotionStartTime, true);
        animator->Pause();
        animator->Alpha = GhostAlpha;
        animator->SetEffectActivatorEnable(false);
    }
    ResetAnimator();
    // The ghost never receives simulation messages.
    if (auto* view = model->GetComponent<UnitBehaviourBase>()) {
        view->SetEnabled(false);
    }
    std::vector<eng::WeaponTrail*> trails;
    model->GetComponentsInChildren(true, trails);
    _weaponTrails.assign(trails.begin(), trails.end());
    SetActiveWeaponTrail(false);
}

void UnitGhost::ResetAnimator() {
    UnitModels::UnitAnimator* animator = _unitAnimator.Get();
    if (animator == nullptr) {
        return;
    }
    // _ghostMotion starts at Idling's address and is replaced only by a non-null match, so it can
    // be dereferenced here without a check.
    animator->PlayInFixedTime(*_ghostMotion, _ghostMotionStartTime, true);
    animator->SetDirection(eng::Vector3{_isEnemy ? -1.0f : 1.0f, 0, 0}, true);
}

void UnitGhost::SetPosition(BattleInterface::FieldPosition cell) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    // Without a scene or converter the transform stays where it is, but the cell is still
    // recorded. For cell (3, 5) and offset (1, 0) the ghost goes to (4, 5) while FieldPosition()
    // answers (3, 5).
    if (const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr) {
        GetTransform().SetLocalPosition(converter->ToWorldPosition({cell.X + _posOffset.X, cell.Y + _posOffset.Y}, {0, 0}));
    }
    _fieldPosition = cell;
}

void UnitGhost::Show() {
    if (eng::GameObject* model = _model.Get()) {
        model->SetActive(true);
    }
    for (const auto& renderer : _meshRenderers) {
        if (eng::MeshRenderer* r = renderer.Get()) {
            r->SetEnabled(true);
        }
    }
    // The pose is applied after the model is active again, so each Show starts from the same
    // motion time and direction.
    ResetAnimator();
    _isVisible = true;
}

void UnitGhost::Hide() {
    if (eng::GameObject* model = _model.Get()) {
        model->SetActive(false);
    }
    for (const auto& renderer : _meshRenderers) {
        if (eng::MeshRenderer* r = renderer.Get()) {
            r->SetEnabled(false);
        }
    }
    _isVisible = false;
}

void UnitGhost::Delete(bool isDestroy) {
    // Without isDestroy only the flag changes: model, visibility and position stay as they are.
    if (isDestroy) {
        GetEngine().Destroy(GetGameObject());
    }
    _isDeleted = true;
}

void UnitGhost::SetActiveWeaponTrail(bool enable) {
    for (const auto& trail : _weaponTrails) {
        if (eng::WeaponTrail* t = trail.Get()) {
            t->SetEnabled(enable);
        }
    }
}

}  // namespace Modules::BattleView
