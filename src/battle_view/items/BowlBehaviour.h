#pragma once
// A rolling bowl: rolls in a straight line between two field cells over the item's duration,
// facing away from its way, then plays "Die" on its end point and goes back when that motion's
// OnDone event comes. Its sounds come from animation events through its own AudioManager, which
// remembers what it started so a stop event can end it; a return forgets them and leaves sounds
// already playing to end by themselves. A duration of 0 puts it on its end point at once.

#include "audio/AudioManager.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Animator;
class GameObject;
class Renderer;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitBehaviourBase;

class BowlBehaviour : public Platform::Engine::Cloneable<BowlBehaviour, ItemBehaviourBase> {
public:
    static constexpr int DieHash = Platform::Engine::Animator::StringToHash("Die");

    // The bowl model; none: the view's own object carries it.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Model;

    BowlBehaviour() = default;
    // A copy gets an audio manager of its own.
    BowlBehaviour(const BowlBehaviour& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) override;
    void SetupInstance(bool isEnemy) override;
    // False before the first two stages or without a message.
    bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                        bool isReset) override;

    // Animation events of the model.
    void OnPlaySound(std::string_view value);
    void OnStopSound(std::string_view value);
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

    float Progress() const;
    bool IsTerminate() const { return _isTerminate; }
    float HeightOffset() const { return _heightOffset; }
    Platform::Engine::Vector3 StartPosition() const { return _startPos; }
    Platform::Engine::Vector3 EndPosition() const { return _endPos; }
    Platform::Engine::Animator* GetAnimator() const { return _animator.Get(); }

protected:
    std::string_view ClassName() const override { return "BowlBehaviour"; }
    void Update() override;
    void OnDone() override { ReturnToPool(); }
    void OnSaveToPool() override;

private:
    void UpdatePosition();

    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _renderers;
    int _setup = 0;
    bool _rolling = false;
    bool _isTerminate = false;
    float _elapsed = 0;
    float _duration = 0;
    float _heightOffset = 0;
    Platform::Engine::Vector3 _startPos;
    Platform::Engine::Vector3 _endPos;
    Platform::Engine::ObjectRef<UnitBehaviourBase> _attackerBehaviour;
    AudioManager _audioManager;
};

// Hands the animation events of an item's model node to the item view on a parent node.
class ItemAnimationEventRelay : public Platform::Engine::Cloneable<ItemAnimationEventRelay>,
                                public Platform::Engine::IAnimationEventReceiver {
public:
    Platform::Engine::ObjectRef<ItemBehaviourBase> Target;
    ItemAnimationEventRelay() = default;
    ItemAnimationEventRelay(const ItemAnimationEventRelay& other) : Cloneable(other), Target(other.Target) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(Target); }
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;
};

}  // namespace Modules::BattleView
