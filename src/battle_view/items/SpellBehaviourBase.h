#pragma once
// The base of every spell view. A pool's template gets SetupCopyable once and every copy
// SetupInstance; SetupSpellState binds a view from the pool to one simulation spell, which the
// battle screen then files under its summon id. A bound view leaves through ReturnToPool (its
// own end, or a forced termination), which unbinds it before the pool takes it back: the pool
// runs its OnSaveToPool hook only for an object still active, and a view may have hidden itself.

#include "battle_interface/FieldPosition.h"
#include "battle_view/scene/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Math.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Modules::BattleInterface::BackEndMessages {
class CreateSpell;
}  // namespace Modules::BattleInterface::BackEndMessages

namespace Modules::BattleView {

class SpellBehaviourBase : public PooledBehaviour<SpellBehaviourBase>,
                           public ICardBehaviour,
                           public ITimerBehaviour,
                           public Platform::Engine::IAnimationEventReceiver {
public:
    // "[summon id in 8 hex digits]E|P-unit name(class name)".
    std::string ToString() const;

    virtual void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy);
    virtual void SetupInstance(bool isEnemy);
    // Binds the view; false: the view is not to be registered. `owner` may be none.
    virtual bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                                 bool isReset);
    // Unbinds the view and gives it back (destroyed when it belongs to no pool).
    void ReturnToPool();
    // The pool's hook; unbinding twice is harmless.
    void OnSaveToPool() override;

    std::int32_t SummonId() const { return _summonId; }
    // The place of a field cell's centre.
    static Platform::Engine::Vector3 GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos);

    // ---- View interfaces
    const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const override { return _settings; }
    const BattleCore::CardDef* Card() const override { return nullptr; }
    Platform::Engine::Transform* Node() override { return CachedTransform(); }
    bool IsEnemy() const override { return _isEnemy; }
    void OnTimer(std::int32_t turn, std::int32_t value) override { OnSpellTimer(turn, value); }
    // force: back to the pool at once; otherwise each view answers in its own way.
    void OnTerminate(bool force) override { OnSpellTerminate(force); }
    // "Shake" strong, "ShakeLow" low; anything else is logged as an error.
    void CameraShake(std::string_view shakeType) override;
    Platform::Engine::Transform* TimerPosition() override { return &GetTransform(); }
    float TimerProgress() override { return 1; }
    // "CameraShake" with its text and "OnDone".
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

protected:
    SpellBehaviourBase() = default;
    SpellBehaviourBase(const SpellBehaviourBase& other)
        : PooledBehaviour(other), _settings(other._settings), _isEnemy(other._isEnemy) {}

    // The concrete class's name, for ToString.
    virtual std::string_view ClassName() const = 0;
    virtual void OnSpellTimer(std::int32_t /*turn*/, std::int32_t /*value*/) {}
    virtual void OnSpellTerminate(bool force);
    // The end of the spell's motion.
    virtual void OnDone() {}

private:
    void Unbind();

    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
    bool _isEnemy = false;
    std::int32_t _summonId = -1;
};

// The view of a spell whose model has none of its own: it shows nothing and goes back at once.
class EmptySpellBehaviour : public Platform::Engine::Cloneable<EmptySpellBehaviour, SpellBehaviourBase> {
public:
    bool SetupSpellState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateSpell& message,
                         bool isReset) override;

protected:
    std::string_view ClassName() const override { return "EmptySpellBehaviour"; }
};

}  // namespace Modules::BattleView
