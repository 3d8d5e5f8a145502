#pragma once
// The root of one unit view: the height node, the model node with the model the factory builds
// under it, the effect animator and the model's view. Unit objects are pooled by (unit name,
// side): a pool's template gets the full set-up once (model, side materials, effects, measured
// motions) and every clone only binds its own nodes and side again.
//
// The view returns its unit object when its use ends; the pool hook then resets the view. An
// object made outside any pool is destroyed by that same return.

#include "battle_view/scene/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitVisualSettings.h"

#include <memory>
#include <string_view>

namespace Platform::Engine {
class Animator;
class GameObject;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitBehaviourBase;

class UnitObject : public Platform::Engine::Cloneable<UnitObject, PooledBehaviour<UnitObject>>,
                   public IUnitViewObject,
                   public ITimerBehaviour,
                   public Platform::Engine::IAnimationEventReceiver {
public:
    // ---- Content of the template.
    // Carries the unit's height offset; timers and follower displays hang from it.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> yOffsetObject;
    // The model is built under it.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> modelObject;
    // Plays the unit's effect controller beside the model's own.
    Platform::Engine::ObjectRef<Platform::Engine::Animator> effectAnimator;
    // Set by the damage animation, read by the unit animator's damage shake.
    float damagedRotationAngle = 0;
    float damagedPositionOffset = 0;

    UnitObject() = default;
    UnitObject(const UnitObject& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // The full set-up, once per template: builds the model of settings' unit for the side under
    // the model node and sets its view up. Throws the loader's ModelLoadError when neither the
    // model nor the fallback exists.
    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy);
    // The light set-up of a clone (and of the template): its own nodes and side.
    void SetupInstance(bool isEnemy);

    void OnSaveToPool() override;

    // Sound events of the unit object's own clips go to the unit's animator.
    void AnimationSoundEvent(std::string_view value);
    void AnimationSoundStopEvent(std::string_view value);
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

    Platform::Engine::Transform* ModelTrns() const;
    Platform::Engine::GameObject* UnitModel() const { return _unitModel.Get(); }
    UnitBehaviourBase* UnitBehaviour() const;
    UnitModels::UnitAnimator* Animator() const { return _unitAnimator.Get(); }
    const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const { return _settings; }

    // ---- IUnitViewObject
    Platform::Engine::Transform* YOffsetTrns() override;
    Platform::Engine::Transform* BodyTrns() override;
    Platform::Engine::Animator* EffectAnimator() override { return effectAnimator.Get(); }
    float DamagedRotationAngle() const override { return damagedRotationAngle; }
    float DamagedPositionOffset() const override { return damagedPositionOffset; }
    Platform::Engine::Transform* RootTrns() override { return &GetTransform(); }
    void SaveToPool() override { PooledBehaviour<UnitObject>::SaveToPool(); }

    // ---- ITimerBehaviour: the height node, the unit's placement timer, the side.
    Platform::Engine::Transform* TimerPosition() override { return YOffsetTrns(); }
    float TimerProgress() override;
    bool IsEnemy() const override { return _isEnemy; }

private:
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _unitModel;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _unitBehaviour;
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
    bool _isEnemy = false;
};

}  // namespace Modules::BattleView
