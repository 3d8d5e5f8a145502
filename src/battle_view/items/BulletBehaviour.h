#pragma once
// A shot in flight. The view carries a copy of the shooter's bullet model, flies it from the
// shooter (raised by the bullet settings' height, moved towards the target by their distance
// offset) to the target's body in an arc whose peak grows with the square of the flight time,
// follows the target while it is there, shows the shooter's blast ring on arrival, and goes back
// to its pool once its particles are gone (within its life span when it has one).
//
// Set-up levels: 0 bare, 1 model copied (SetupCopyable), 2 instance ready (SetupInstance), 3 bound
// (SetupItemState; stays 3 through reuse). Time: the flight steps with the engine's scaled frame
// time; the linger after the hit is measured on the engine's UTC clock.
//
// A shot whose shooter has no unit view shows nothing: its set-up returns it and answers false. A
// shot whose target has no view flies to the target's cell of the creation message; one whose
// target leaves (or whose item the simulation ends) lands where it last saw the target.

#include "battle_view/items/ItemBehaviourBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::Engine {
class Animator;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class BulletEffectActivatorBase;
class BulletLifeSpan;
class UnitBehaviourBase;

class BulletBehaviour : public Platform::Engine::Cloneable<BulletBehaviour, ItemBehaviourBase> {
public:
    // Kept from the content; no rule reads it.
    float CancelThreshold = 0.0001f;
    // 100-ns ticks in a second.
    static constexpr double TicksPerSecond = 10'000'000.0;

    BulletBehaviour() = default;
    BulletBehaviour(const BulletBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;
    void OnSaveToPool() override;

    // One frame of flight: the engine's per-frame call gives the scaled frame time.
    void Step(float deltaSeconds);
    // elapsed / duration; 1 for a flight of no time.
    float Progress() const;
    bool IsParticleAlive() const;

    std::int32_t SetupLevel() const { return _setup; }
    bool IsHit() const { return _isHit; }
    float Elapsed() const { return _elapsed; }
    float Duration() const { return _duration; }
    float ArcHeight() const { return _gravity; }
    float ForwardLength() const { return _forwardLength; }
    std::int64_t HitTimeByTicks() const { return _hitTimeByTicks; }
    Platform::Engine::Vector3 StartPosition() const { return _startPos; }
    Platform::Engine::Vector3 TargetPosition() const { return _targetPosition; }
    // Whether the flight still follows a target node.
    bool IsFollowingTarget() const;
    Platform::Engine::GameObject* Model() const { return _model.Get(); }
    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>>& Renderers() const { return _renderers; }
    const std::vector<Platform::Engine::ObjectRef<BulletEffectActivatorBase>>& EffectActivators() const {
        return _effectActivators;
    }

protected:
    std::string_view ClassName() const override { return "BulletBehaviour"; }
    void OnItemTerminate(bool force) override;
    // A copy shown without any set-up (a menu model) stays off.
    void Start() override;
    void Update() override;

private:
    void CollectModelParts();
    void UpdateTargetPosition();
    void UpdatePosition();
    void Hit();
    // The start and flight for the bound target: false when the shooter has no unit view.
    bool Bind(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem& message);

    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _model;
    UnitModels::BulletSettings _bulletSettings;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _renderers;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particles;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particlesWithoutActivator;
    std::vector<Platform::Engine::ObjectRef<BulletEffectActivatorBase>> _effectActivators;
    Platform::Engine::ObjectRef<BulletLifeSpan> _lifeSpan;
    float _forwardLength = 0;
    std::int32_t _setup = 0;
    bool _isHit = false;
    float _elapsed = 0;
    float _duration = 0;
    float _startHeightOffset = 0;
    float _targetHeightOffset = 0;
    float _gravity = 0;
    std::int64_t _hitTimeByTicks = 0;
    Platform::Engine::Vector3 _startPos;
    // The target's root node, and its view with the summon id it showed: a pooled view that went
    // back or shows another unit is no longer the target.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _targetTrans;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _targetView;
    std::int32_t _targetSummonId = -1;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _attackerBehaviour;
    // The shooter's attack radius from the creation message, for a shooter gone by the hit.
    std::int32_t _attackRadius = 0;
    Platform::Engine::Vector3 _targetPosition;
};

// The model kinds of the projectile and laser views and their effect parts.
void RegisterProjectileViewKinds();

}  // namespace Modules::BattleView
