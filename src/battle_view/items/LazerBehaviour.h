#pragma once
// A beam from an attacker to its target. The view stretches a copy of the attacker's bullet model
// (about 5 units long at scale 1) from the attacker's raised root towards the target and keeps it
// aimed while the attack charges (the attacker's turns to fire). Then it hides the beam, lingers
// one second of battle turns (so it stays while the battle is paused) and goes back to its pool.
// For an attacker whose damage grows with consecutive hits it shows the beam variant of the hit
// count's step of the design table.
//
// Set-up levels as for the bullet: 0 bare, 1 copyable, 2 instance, 3 bound. A beam whose attacker
// or target has no unit view, or whose start and aim point coincide, goes back at once and its
// set-up answers false.

#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/LazerEffectChange.h"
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

namespace Modules::BattleCore {
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitBehaviourBase;

class LazerBehaviour : public Platform::Engine::Cloneable<LazerBehaviour, ItemBehaviourBase> {
public:
    // Squared distance below which start and aim point count as one point.
    float CancelThreshold = 0.0001f;
    // The model's length along its forward axis at scale 1.
    static constexpr float ModelLength = 5;
    // How long the hidden beam stays, in seconds of battle turns.
    static constexpr float LingerSeconds = 1.0f;

    LazerBehaviour() = default;
    LazerBehaviour(const LazerBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;
    void OnSaveToPool() override;

    // The beam variant of an attack count: how many steps of the design table's increasing damage
    // the count has passed (0 up to 4, 1 from 5 to 9, 2 from 10).
    static std::int32_t EffectLevelForAttackCount(std::int32_t count);
    // One frame: the engine's per-frame call gives the scaled frame time.
    void Step(float deltaSeconds);
    float Progress() const { return _duration > 0 ? _elapsed / _duration : 1.0f; }

    std::int32_t SetupLevel() const { return _setup; }
    bool IsHit() const { return _isHit; }
    std::int32_t TurnLimit() const { return _turnLimit; }
    std::int32_t EffectLevel() const { return _effectLevel; }
    float Duration() const { return _duration; }
    float ForwardLength() const { return _forwardLength; }
    float TargetHeightOffset() const { return _targetHeightOffset; }
    Platform::Engine::Vector3 StartPosition() const { return _startPos; }
    // The target's node raised by the aim height.
    Platform::Engine::Vector3 TargetPosition() const;
    Platform::Engine::GameObject* Model() const { return _model.Get(); }
    LazerEffectChange* EffectChange() const { return _lazerEffectChange.Get(); }

protected:
    std::string_view ClassName() const override { return "LazerBehaviour"; }
    void OnItemTerminate(bool force) override;
    void Start() override;
    void Update() override;

private:
    bool Bind(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem& message);
    void UpdateAiming();
    void UpdateEffectLevel();
    void HideBeam();
    // The target's node is still there (a pooled target view still shows the target).
    bool HasTarget() const;

    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _model;
    UnitModels::BulletSettings _bulletSettings;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::MeshRenderer>> _renderers;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particles;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _particlesWithoutActivator;
    float _forwardLength = 0;
    Platform::Engine::ObjectRef<LazerEffectChange> _lazerEffectChange;
    std::int32_t _setup = 0;
    bool _isHit = false;
    std::int32_t _turnLimit = 0;
    float _elapsed = 0;
    float _duration = 0;
    float _startHeightOffset = 0;
    float _targetHeightOffset = 0;
    Platform::Engine::Vector3 _startPos;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _targetTrans;
    // The target's view and the summon id it showed when bound; none when aiming at the own node.
    Platform::Engine::ObjectRef<UnitBehaviourBase> _targetView;
    std::int32_t _targetSummonId = -1;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _attackerBehaviour;
    std::int32_t _effectLevel = -1;
    BattleCore::UnitStateBase* _targetCardState = nullptr;
};

}  // namespace Modules::BattleView
