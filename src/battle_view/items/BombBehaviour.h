#pragma once
// A lobbed bomb: a shot whose model flies in an arc from the shooter to the target unit,
// following it, then plays its hit animation (or hides at once), shows its explosion copy and a
// blast ring, and goes back once the hit animation has ended and the explosion has died out.
//
// The frame in which the elapsed time reaches the flight time does not move the bomb: it
// explodes where the previous frame drew it. A flight of 0 s is drawn on its end point at once
// and hits on its first frame. A bomb aims at its target unit's body while that view shows; a
// target with no view is aimed at through its cell, and a target that leaves mid-flight makes the
// bomb hit where it stands. Launch needs no battle screen, so a bench can fly bombs alone.

#include "battle_view/items/ItemBehaviourBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Engine {
class Animator;
class GameObject;
class MeshRenderer;
class ParticleSystem;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitBehaviourBase;

class BombBehaviour : public Platform::Engine::Cloneable<BombBehaviour, ItemBehaviourBase> {
public:
    // Kept with the shot's settings; nothing reads it.
    float CancelThreshold = 0.0001f;
    // State played on the model at the hit; empty: the model hides at once.
    std::string HitAnimation;
    // Copied once under each view and shown at the hit; may be none.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> BombExplosionEffect;

    BombBehaviour() = default;
    BombBehaviour(const BombBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    // False (and the view goes back) before the first two stages or without a shooter unit view.
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;

    // Starts a flight. `target` is the target's root node, or none to aim at `aimPoint` (world).
    // The start point is the shooter's root raised by the shot's height offset, moved towards the
    // target point by at most the shot's distance offset. False before the first two stages.
    bool Launch(Platform::Engine::Vector3 shooterRoot, Platform::Engine::Transform* target, float targetHeightOffset,
                Platform::Engine::Vector3 aimPoint, float durationSeconds, std::int32_t attackRadius);

    // One frame of `dt` seconds, as the frame call does with the scaled frame time.
    void Step(float dt);
    // Elapsed over flight time (1 for a flight of 0 s).
    float Progress() const;
    bool IsHit() const { return _isHit; }
    bool IsHitAnimation() const { return _isHitAnimation; }
    int SetupStage() const { return _setup; }
    float ForwardLength() const { return _forwardLength; }
    float Gravity() const { return _gravity; }
    Platform::Engine::Vector3 StartPosition() const { return _startPos; }
    // The point the bomb flies to this frame (the target's body while it shows).
    Platform::Engine::Vector3 TargetPoint();
    Platform::Engine::GameObject* Model() const { return _model.Get(); }
    Platform::Engine::GameObject* Explosion() const { return _explosion.Get(); }
    // True while an explosion particle system plays within its duration or holds particles.
    bool IsExplosionAlive() const;

protected:
    std::string_view ClassName() const override { return "BombBehaviour"; }
    void Update() override;
    void OnSaveToPool() override;

private:
    void UpdatePosition();
    void OnHit();
    void HideModel();
    bool FollowsTarget() const;

    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _model;
    UnitModels::BulletSettings _bulletSettings;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::MeshRenderer>> _renderers;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particles;
    // Those whose node carries no shot effect activator: a bomb of particles only hides by them.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particlesWithoutActivator;
    float _forwardLength = 0;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _explosion;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _explosionParticles;

    int _setup = 0;
    // Launched and not yet back.
    bool _flying = false;
    bool _isHit = false;
    bool _isHitAnimation = false;
    // Seconds of the hit state, and since the hit.
    float _hitAnimationLength = 0;
    float _sinceHit = 0;
    float _elapsed = 0;
    float _duration = 0;
    float _startHeightOffset = 0;
    float _targetHeightOffset = 0;
    float _gravity = 0;
    std::int32_t _attackRadius = 0;
    Platform::Engine::Vector3 _startPos;
    // The target's root node while it is followed; the last point aimed at otherwise.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _targetTrans;
    bool _hadTarget = false;
    Platform::Engine::Vector3 _targetPosition;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _attackerBehaviour;
};

}  // namespace Modules::BattleView

namespace Modules::BattleView {

// Lets the model bundles name the bomb, bowl, hedgehog and needle views (see BombViewKinds.cpp).
// Call once at start-up; calling again changes nothing.
void RegisterBombViewKinds();

}  // namespace Modules::BattleView
