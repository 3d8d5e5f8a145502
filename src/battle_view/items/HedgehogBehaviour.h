#pragma once
// The hedgehog spell flies from its start cell towards its target on a parabola, switches to its
// attack motion just before the target (its root motion then lands it, scaled to the height the
// flight ended at), marks the hit area with a blast and, a fixed time before the hit, drops a
// needle that falls onto the target. The needle is an item the view makes itself through the unit
// factory; it is never registered with the battle screen and goes back after its lifetime.
//
// Times are seconds of the engine's scaled clock, which stands still while the battle is paused.
// The flight speed comes from the flight time T = Duration / 100: the needle offset is flown by
// T - shotTimeOffset (or, when the needle lands short of the attack point, by T - shotTimeOffset -
// advanceSpeedAdjustment). When that time is not positive the flight covers the distance in T, and
// a flight of 0 s starts on its target, so a short flight never flies away from its target nor at
// a speed left from an earlier battle.

#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "foundation/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Material.h"
#include "unit_models/UnitAnimator.h"

#include <cstdint>
#include <vector>

namespace Platform::Engine {
class Animator;
class Renderer;
}  // namespace Platform::Engine

namespace Modules::BattleView {

// Editor values of the hedgehog; distances in world units, times in seconds.
struct HedgehogTuning {
    // Distance before the target at which the attack motion starts.
    float attackMotionOffset = 1;
    // The needle is dropped this long before the hit.
    float shotTimeOffset = 0.8f;
    // Scale of the attack motion's horizontal root motion.
    float attackMotionAdvanceMultiplier = 1.5f;
    // Height the attack motion was authored for.
    float heightInAttackMotion = 1;
    // Kept with the tuning; nothing reads it.
    float heightWhenNearTarget = 3;
    // Wait after the motion's end before the view goes back.
    float destroyIntervalAfterDone = 1;
    // Flight time taken off when the needle lands short of the attack point.
    float advanceSpeedAdjustment = 1;
    // Bounds of the distance to the flight's peak.
    float flightPeakAdvanceMin = 0.5f;
    float flightPeakAdvanceMax = 15;
    // Factor of the target's horizontal place on the display.
    float flightPeakHeightMultiplier = 1;
    // Peak heights for targets at the left edge, the bottom right and the top right.
    float flightPeakHeightMin = 3;
    float flightPeakHeightWhenTargetIsBottomRight = 9;
    float flightPeakHeightWhenTargetIsTopRight = 4;

    // Units per second of the flight; `needleOffsetZ` is the needle's forward offset.
    float AdvanceSpeed(float flightSeconds, float distance, float needleOffsetZ) const;
    // Distance along the flight to the peak; xr is the target's place from the display's left
    // (0) to its right (1).
    float PeakAdvance(float xr, float distance) const;
    // zr runs from the display's bottom (0) to its top (1); both ratios are clamped.
    float PeakHeight(float xr, float zr) const;
};

class NeedleBehaviour;

class HedgehogBehaviour : public Platform::Engine::Cloneable<HedgehogBehaviour, SpellBehaviourBase> {
public:
    enum class TimerEvent : std::int32_t { Destroy = 0 };
    static constexpr int IsAttackingHash = Platform::Engine::Animator::StringToHash("IsAttacking");
    static constexpr int ColorId = Platform::Engine::Shader::PropertyToID("_Color");
    static constexpr const char* NeedleItemName = "NeedleItem";

    HedgehogTuning tuning;
    // Opacity pushed to the renderers every frame (animated by the motion).
    float alpha = 1;

    HedgehogBehaviour() = default;
    // A copy has a property block and a root-motion hook of its own.
    HedgehogBehaviour(const HedgehogBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

    float AdvanceSpeed() const { return _advanceSpeed; }
    float PeakAdvance() const { return _peakAdvance; }
    float PeakHeight() const { return _peakHeight; }
    double StartTime() const { return _startTime; }
    double HitTime() const { return _hitTime; }
    bool IsPlayingAttackMotion() const { return _isPlayingAttackMotion; }
    bool IsNeedleDropped() const { return _spineInstantiated; }
    Platform::Engine::Vector3 TargetPosition() const { return _targetPos; }
    Platform::Engine::Vector3 StartPosition() const { return _startPos; }
    const Platform::Engine::MaterialPropertyBlock& PropertyBlock() const { return _matPropBlock; }
    UnitModels::UnitAnimator* GetUnitAnimator() const { return _unitAnimator.Get(); }

protected:
    std::string_view ClassName() const override { return "HedgehogBehaviour"; }
    void Update() override;
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override;
    void OnDone() override;
    void OnSaveToPool() override;

private:
    double Now() const;
    void DropNeedle(double now);
    void OnRootMotion(Platform::Engine::Vector3 delta);
    float NeedleOffsetZ() const;

    const UnitModels::UnitVisualSettings::ItemSettings* _itemSettings = nullptr;
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _renderers;
    Platform::Engine::MaterialPropertyBlock _matPropBlock;
    Modules::Common::Connection _rootMotion;
    Platform::Engine::Vector3 _startPos;
    Platform::Engine::Vector3 _direction;
    double _startTime = 0;
    double _hitTime = 0;
    float _advanceSpeed = 0;
    Platform::Engine::Vector3 _targetPos;
    bool _flying = false;
    bool _spineInstantiated = false;
    float _attackStartHeight = 0;
    float _peakHeight = 0;
    float _peakAdvance = 1;
    bool _isPlayingAttackMotion = false;
    Platform::Engine::Vector3 _prevPos;
    std::int32_t _attackRadius = 0;
    std::int32_t _teamId = 0;
};

class NeedleBehaviour : public Platform::Engine::Cloneable<NeedleBehaviour, ItemBehaviourBase> {
public:
    static constexpr int ColorId = Platform::Engine::Shader::PropertyToID("_Color");

    // Offset from the target point in the needle's own axes.
    Platform::Engine::Vector3 targetPosOffset;
    // Seconds from its nominal drop to its return.
    float lifetime = 1;
    float alpha = 1;
    // Height the fall motion was authored for.
    float heightInMotion = 1;

    NeedleBehaviour() = default;
    NeedleBehaviour(const NeedleBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    // No message makes a needle: it answers true and keeps summon id -1.
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;
    // Drops the needle onto targetPos from `height`, `timeOffset` seconds into its fall.
    void Setup(Platform::Engine::Vector3 targetPos, Platform::Engine::Vector3 direction, float timeOffset, float height);

    double StartAt() const { return _startAt; }
    Platform::Engine::Animator* GetAnimator() const { return _animator.Get(); }
    const Platform::Engine::MaterialPropertyBlock& PropertyBlock() const { return _matPropBlock; }

protected:
    std::string_view ClassName() const override { return "NeedleBehaviour"; }
    void Update() override;
    void OnSaveToPool() override;

private:
    double Now() const;
    void BindRootMotion();

    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _renderers;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    Platform::Engine::MaterialPropertyBlock _matPropBlock;
    Modules::Common::Connection _rootMotion;
    bool _dropped = false;
    // The fall motion, which every drop restarts: a view back from its pool is still at its end.
    int _fallStateHash = 0;
    // A needle lives from the frame after its drop, as a new one would: one back from its pool
    // would otherwise run (and move its animator) in the frame that dropped it.
    long long _dropFrame = -1;
    double _startAt = 0;
    float _height = 0;
};

}  // namespace Modules::BattleView
