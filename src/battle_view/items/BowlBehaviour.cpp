/*
 * Rolls one item in a straight line at constant speed and plays its end motion. The set-up stages
 * run in order and _setup records how far they got: SetupCopyable finds the model's parts and
 * measures how high the bowl must stand, SetupInstance readies the view, and SetupItemState turns
 * a creation message into two end points and a duration. From then on Update adds the frame time
 * to _elapsed and UpdatePosition derives the place from it, so no position error builds up.
 * Animation events come in separately, straight from the view's own node or through the relay on a
 * model below it.
 */
#include "battle_view/items/BowlBehaviour.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;

// _setup and the measured height go along, so a copy of a set-up view does not search or measure
// again. The roll itself (times, end points, shooter) starts from the defaults.
BowlBehaviour::BowlBehaviour(const BowlBehaviour& other)
    : Cloneable(other),
      Model(other.Model),
      _animator(other._animator),
      _renderers(other._renderers),
      _setup(other._setup),
      _heightOffset(other._heightOffset) {}

// The copy constructor takes the references as they are, so until this runs they still name the
// original's nodes.
void BowlBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(Model);
    map.Remap(_animator);
    map.Remap(_renderers);
}

void BowlBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    if (_setup != 0) {
        return;
    }
    _setup = 1;
    ItemBehaviourBase::SetupCopyable(std::move(settings), isEnemy);
    eng::GameObject& model = Model ? *Model.Get() : GetGameObject();
    for (eng::Renderer* r : model.GetComponentsInChildren<eng::Renderer>(true)) {
        _renderers.emplace_back(r);
    }
    _animator = model.GetComponent<eng::Animator>();
    if (eng::Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
        // The events of a model below the view reach the view through a relay.
        if (&model != &GetGameObject() && model.GetComponent<ItemAnimationEventRelay>() == nullptr) {
            model.AddComponent<ItemAnimationEventRelay>().Target = this;
        }
    }
    model.GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    // The bowl rolls on the ground: its centre stands half its height above the cell.
    _heightOffset = 0;
    // The tallest renderer decides: heights of 0.8 and 0.5 give an offset of 0.4. The rotation is
    // reset first because world bounds change with it. With no renderer the offset stays 0.
    for (const auto& ref : _renderers) {
        if (const eng::Renderer* r = ref.Get()) {
            const eng::Bounds b = r->WorldBounds();
            _heightOffset = std::max(_heightOffset, (b.Max().y - b.Min().y) * 0.5f);
        }
    }
}

void BowlBehaviour::SetupInstance(bool isEnemy) {
    if (_setup > 1) {
        return;
    }
    _setup = 2;
    ItemBehaviourBase::SetupInstance(isEnemy);
}

bool BowlBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    // A refusal here leaves the view's state untouched and does not send it back to the pool.
    if (_setup < 2 || message == nullptr) {
        return false;
    }
    ItemBehaviourBase::SetupItemState(owner, message, isReset);
    _setup = 3;
    _rolling = true;
    _isTerminate = false;
    _attackerBehaviour = dynamic_cast<UnitBehaviourBase*>(owner);
    _duration = BattleInterface::BattleInterfaceUtilities::TurnToSec(message->Duration());
    _elapsed = 0;
    const eng::Vector3 up = eng::Vector3::Up() * _heightOffset;
    _startPos = GetLocalPositionFromFieldPosition(message->Position()) + up;
    _endPos = GetLocalPositionFromFieldPosition(message->TargetPosition()) + up;
    eng::GameObject& model = Model ? *Model.Get() : GetGameObject();
    model.GetTransform().SetLocalRotation(eng::Quaternion::Identity());
    if (eng::Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
    }
    // Needs _elapsed at 0 and both end points set; it puts the bowl on its start before the first
    // frame.
    UpdatePosition();
    const eng::Vector3 d = _endPos - _startPos;
    // The added 180 degrees turns the back to the way: a roll along +x gives 90 + 180 = 270. Equal
    // end points give 180.
    GetTransform().SetLocalEulerAngles({0, std::atan2(d.x, d.z) * 57.29578f + 180, 0});
    return true;
}

// Not clamped, unlike the position: a 2 s roll whose last frame brings _elapsed to 2.02 reports
// 1.01.
float BowlBehaviour::Progress() const { return _duration > 0 ? _elapsed / _duration : 1; }

void BowlBehaviour::UpdatePosition() {
    // A roll of 0 s is over at once: 0/0 would put the bowl nowhere.
    const float t = _duration > 0 ? std::clamp(_elapsed / _duration, 0.0f, 1.0f) : 1.0f;
    GetTransform().SetLocalPosition(_startPos + (_endPos - _startPos) * t);
}

void BowlBehaviour::Update() {
    if (!_rolling || _isTerminate) {
        return;
    }
    _elapsed += GetEngine().GetTime().DeltaTime();
    UpdatePosition();
    // The test is strict, so a roll that lands exactly on its duration starts the end motion one
    // frame later. _isTerminate then stops further frames, which keeps Play from restarting the
    // motion each time.
    if (_elapsed > _duration) {
        _isTerminate = true;
        if (eng::Animator* animator = _animator.Get()) {
            animator->Play(DieHash);
        }
    }
}

// Pan is taken from where the bowl is when the sound starts. With no AudioEvent instance the
// callback answers nullopt, so there is no handle to stop later.
void BowlBehaviour::OnPlaySound(std::string_view value) {
    const eng::Animator* animator = _animator.Get();
    _audioManager.Play(
        value, animator != nullptr ? animator->Speed() : 1,
        [this](std::string_view name) -> std::optional<Platform::Audio::SoundHandle> {
            AudioEvent* audio = AudioEvent::Instance();
            if (audio == nullptr) {
                return std::nullopt;
            }
            return audio->OnPlayBattleSe(name, 1, AudioEvent::GetPan(GetTransform().Position()));
        },
        IsEnemy());
}

void BowlBehaviour::OnStopSound(std::string_view value) {
    _audioManager.Stop(value, [](Platform::Audio::SoundHandle sound) {
        if (Platform::Audio::IAudioBackend* backend = AudioServices::Get().Backend) {
            backend->Stop(sound);
        }
    });
}

bool BowlBehaviour::OnAnimationEvent(const eng::AnimationEvent& e) {
    if (e.functionName == "OnPlaySound") {
        OnPlaySound(e.stringParameter);
        return true;
    }
    if (e.functionName == "OnStopSound") {
        OnStopSound(e.stringParameter);
        return true;
    }
    // Events other than the two sound ones are left to the base class, whose answer is passed on.
    return ItemBehaviourBase::OnAnimationEvent(e);
}

void BowlBehaviour::OnSaveToPool() {
    ItemBehaviourBase::OnSaveToPool();
    // _setup is left alone, so the next use can begin at SetupItemState.
    _rolling = false;
    _attackerBehaviour = nullptr;
    // Sounds already playing end by themselves; a later stop event finds nothing.
    _audioManager.Initialize();
}

bool ItemAnimationEventRelay::OnAnimationEvent(const eng::AnimationEvent& e) {
    ItemBehaviourBase* target = Target.Get();
    // Answers false for a target that is gone or switched off, so a late event cannot act on an
    // idle view.
    return target != nullptr && target->IsActiveAndEnabled() && target->OnAnimationEvent(e);
}

}  // namespace Modules::BattleView
