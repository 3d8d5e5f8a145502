/*
 * Flies a hedgehog along an arc to its target, drops a needle shortly before the hit and ends with
 * an attack animation. SetupSpellState turns the spell message into direction, speed and arc;
 * Update then computes the position from the time until the attack starts, after which the
 * animator's root motion moves the model. The needle is a separate pooled item: DropNeedle hands
 * it its place, height and lateness, and it falls by its own root motion until its lifetime is
 * over.
 */
#include "battle_view/items/HedgehogBehaviour.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/units/UnitFactory.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/BlastEffect.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;

namespace {

float Lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

template <class T>
void CollectRefs(const eng::GameObject& object, std::vector<eng::ObjectRef<T>>& out) {
    out.clear();
    for (T* c : object.GetComponentsInChildren<T>(true)) {
        out.emplace_back(c);
    }
}

void PushColor(eng::MaterialPropertyBlock& block, int id, float alpha, const std::vector<eng::ObjectRef<eng::Renderer>>& renderers) {
    block.SetColor(id, {1, 1, 1, alpha});
    for (const auto& ref : renderers) {
        if (eng::Renderer* r = ref.Get()) {
            r->SetPropertyBlock(block);
        }
    }
}

}  // namespace

// ---- Tuning

float HedgehogTuning::AdvanceSpeed(float flightSeconds, float distance, float needleOffsetZ) const {
    if (flightSeconds <= 0) {
        return 0;
    }
    float covered = 0;
    float time = 0;
    // The first case covers distance plus needleOffsetZ by the moment the needle drops,
    // shotTimeOffset before the hit. The second covers the way to attackMotionOffset short of the
    // target, advanceSpeedAdjustment seconds earlier still. With a flight of 2.5 s, shotTimeOffset
    // 0.5, distance 9 and needleOffsetZ 1, an attackMotionOffset of 1 gives 10 / 2 = 5; an offset
    // of 3 with an adjustment of 0.5 gives 6 / 1.5 = 4.
    if (attackMotionOffset <= needleOffsetZ) {
        covered = distance + needleOffsetZ;
        time = flightSeconds - shotTimeOffset;
    } else {
        covered = distance - attackMotionOffset;
        time = flightSeconds - shotTimeOffset - advanceSpeedAdjustment;
    }
    // A flight too short for the needle's lead (or for the adjustment) would get no speed, an
    // infinite one or one away from the target: it covers the distance in its own time instead.
    return time > 0 ? covered / time : distance / flightSeconds;
}

float HedgehogTuning::PeakAdvance(float xr, float distance) const {
    // The lower bound keeps the top of the arc from lying before the point attackMotionOffset
    // short of the target, and it wins over flightPeakAdvanceMax: with min 4, max 8, offset 2 and
    // distance 12 a value of 6 becomes 10. std::clamp would be undefined with such crossed bounds.
    // Update divides by the result, so flightPeakAdvanceMin has to be above zero.
    const float lower = std::max(flightPeakAdvanceMin, distance - attackMotionOffset);
    const float value = xr * flightPeakHeightMultiplier;
    if (value < lower) {
        return lower;
    }
    return value > flightPeakAdvanceMax ? flightPeakAdvanceMax : value;
}

float HedgehogTuning::PeakHeight(float xr, float zr) const {
    // The inner blend picks the peak at the right edge of the field, the outer one fades it to
    // flightPeakHeightMin at the left edge, where zr no longer matters. With a minimum of 2, right
    // corners of 4 and 8 and both ratios 0.5, the inner blend gives 6 and the outer 4.
    return Lerp01(flightPeakHeightMin, Lerp01(flightPeakHeightWhenTargetIsBottomRight, flightPeakHeightWhenTargetIsTopRight, zr), xr);
}

// ---- Hedgehog

HedgehogBehaviour::HedgehogBehaviour(const HedgehogBehaviour& other)
    : Cloneable(other),
      tuning(other.tuning),
      alpha(other.alpha),
      _itemSettings(other._itemSettings),
      _unitAnimator(other._unitAnimator),
      _renderers(other._renderers),
      _advanceSpeed(other._advanceSpeed) {}

void HedgehogBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_unitAnimator);
    map.Remap(_renderers);
}

void HedgehogBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    SpellBehaviourBase::SetupCopyable(settings, isEnemy);
    _itemSettings = Settings() ? Settings()->GetItemSettings(NeedleItemName) : nullptr;
    _unitAnimator = GetGameObject().GetComponent<UnitModels::UnitAnimator>();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupCopyable(Settings(), nullptr);
    }
    CollectRefs(GetGameObject(), _renderers);
}

void HedgehogBehaviour::SetupInstance(bool isEnemy) {
    SpellBehaviourBase::SetupInstance(isEnemy);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupInstance(Settings(), isEnemy);
        // The lambda holds this, so the copy constructor leaves the connection out and each copy
        // makes its own here, once even if setup runs again.
        if (!_rootMotion.Connected()) {
            _rootMotion = animator->AnimatorMoved.Connect([this](UnitModels::UnitAnimator&, eng::Vector3 delta) { OnRootMotion(delta); });
        }
    }
    _matPropBlock = eng::MaterialPropertyBlock();
}

double HedgehogBehaviour::Now() const { return GetEngine().GetTime().TimeSinceStart(); }

float HedgehogBehaviour::NeedleOffsetZ() const {
    const eng::Component* behaviour = _itemSettings != nullptr ? _itemSettings->Behaviour.Get() : nullptr;
    const auto* needle = dynamic_cast<const NeedleBehaviour*>(behaviour);
    return needle != nullptr ? needle->targetPosOffset.z : 0;
}

bool HedgehogBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    // In floating point: a whole-number division would make every flight below 1 s last 0 s.
    const float flight = static_cast<float>(message.Duration()) / 100.0f;
    _startPos = GetLocalPositionFromFieldPosition(message.StartPosition());
    _targetPos = GetLocalPositionFromFieldPosition(message.Position());
    // A view from the pool still carries the flags of its last flight; left set, they would skip
    // the needle and the arc.
    _spineInstantiated = false;
    _isPlayingAttackMotion = false;
    _attackRadius = message.AttackRadius();
    _teamId = message.TeamId();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupAnimator();
        animator->SetBool(IsAttackingHash, false);
        animator->Proceed(BattleInterfaceUtilities::TurnToSec(BattleViewTime::CurrentTurn() - message.Turn()));
    }
    const eng::Vector3 v = _targetPos - _startPos;
    const float distance = v.Magnitude();
    const double now = Now();
    _startTime = now;
    _direction = v.Normalized();
    _hitTime = now + flight;
    _advanceSpeed = tuning.AdvanceSpeed(flight, distance, NeedleOffsetZ());
    // A flight of 0 s is over: the hedgehog starts on its target.
    if (flight <= 0) {
        _startPos = _targetPos;
    }
    eng::Transform& node = GetTransform();
    _prevPos = node.LocalPosition();
    node.SetLocalPosition(_startPos);
    if (_direction.SqrMagnitude() > 0) {
        node.SetLocalRotation(eng::Quaternion::LookRotation(_direction, eng::Vector3::Up()));
    }
    float xr = 0;
    float zr = 0;
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr) {
        const eng::Vector3 tl = converter->TopLeftDisplayPosition();
        const eng::Vector3 br = converter->BottomRightDisplayPosition();
        // xr runs from 0 at the left edge to 1 at the right, zr from 0 at the bottom to 1 at the
        // top. With z edges at 16 and -16, a target at z 8 gives 24 / 32 = 0.75. Equal edges give
        // 0 instead of a division by zero.
        xr = br.x != tl.x ? (_targetPos.x - tl.x) / (br.x - tl.x) : 0;
        zr = tl.z != br.z ? (_targetPos.z - br.z) / (tl.z - br.z) : 0;
    }
    _peakAdvance = tuning.PeakAdvance(xr, distance);
    _peakHeight = tuning.PeakHeight(xr, zr);
    _flying = true;
    return true;
}

void HedgehogBehaviour::DropNeedle(double now) {
    // Set before the checks, so a missing factory or setting costs one failed try and not a new
    // one each frame.
    _spineInstantiated = true;
    BattleScene* scene = BattleScene::InstanceNoWarn();
    UnitFactory* factory = scene != nullptr ? scene->unitFactory : nullptr;
    if (factory == nullptr || _itemSettings == nullptr || !Settings()) {
        return;
    }
    ItemBehaviourBase* item = factory->CreateItem(this, _teamId, Settings()->UnitName, _itemSettings->Name, false);
    if (auto* needle = dynamic_cast<NeedleBehaviour*>(item)) {
        // The third argument is how long ago the drop was due, as a frame rarely lands on that
        // moment: with _hitTime 10, shotTimeOffset 0.4 and now 9.62 it is 0.02 s.
        needle->Setup(_targetPos, _direction, static_cast<float>(now - _hitTime + tuning.shotTimeOffset), GetTransform().Position().y);
    } else if (item != nullptr) {
        // Not a needle: nothing would ever end it.
        item->ReturnToPool();
    }
}

void HedgehogBehaviour::Update() {
    if (!_flying) {
        return;
    }
    const double now = Now();
    if (!_spineInstantiated && _hitTime - now <= tuning.shotTimeOffset) {
        DropNeedle(now);
    }
    eng::Transform& node = GetTransform();
    const eng::Vector3 d = _targetPos - node.LocalPosition();
    const float dist = d.Magnitude();
    // Turns negative once the hedgehog has passed the target, so the test against
    // attackMotionOffset also holds when a long frame jumps over the switching point: 1.2 beyond
    // the target counts as -1.2.
    const float sign = eng::Vector3::Dot(d, _targetPos - _startPos) < 0 ? -1.0f : 1.0f;
    if (!_isPlayingAttackMotion) {
        const float s = _advanceSpeed * static_cast<float>(now - _startTime);
        // A parabola over the way covered: 0 at the start, _peakHeight at s = _peakAdvance. With a
        // peak of 4 at 10, s = 5 gives 4 - 1 = 3 and s = 10 gives 8 - 4 = 4.
        const float height = _peakHeight * 2 * s / _peakAdvance - _peakHeight * s * s / (_peakAdvance * _peakAdvance);
        const eng::Vector3 p = _startPos + _direction * s + eng::Vector3::Up() * height;
        node.SetLocalPosition(p);
        const eng::Vector3 move = p - _prevPos;
        if (move.SqrMagnitude() > 0) {
            node.SetRotation(eng::Quaternion::LookRotation(move, eng::Vector3::Up()));
        }
        _prevPos = p;
        if (dist * sign <= tuning.attackMotionOffset) {
            // From here root motion moves the model. The flag lets this block run once per flight,
            // so there is one blast, made when the attack starts and not at _hitTime.
            _isPlayingAttackMotion = true;
            _attackStartHeight = node.Position().y;
            if (_direction.SqrMagnitude() > 0) {
                node.SetRotation(eng::Quaternion::LookRotation(_direction, eng::Vector3::Up()));
            }
            if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
                animator->SetBool(IsAttackingHash, true);
            }
            UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(_attackRadius), _targetPos);
        }
    }
    PushColor(_matPropBlock, ColorId, alpha, _renderers);
}

void HedgehogBehaviour::OnRootMotion(eng::Vector3 delta) {
    if (!_flying || !_isPlayingAttackMotion) {
        return;
    }
    // The vertical scale fits the clip to the real height: starting 3 up with heightInAttackMotion
    // 2, a drop of 2 in the clip becomes 3. heightInAttackMotion must not be zero.
    const eng::Vector3 scale{tuning.attackMotionAdvanceMultiplier, _attackStartHeight / tuning.heightInAttackMotion,
                             tuning.attackMotionAdvanceMultiplier};
    eng::Transform& node = GetTransform();
    node.SetLocalPosition(node.LocalPosition() + eng::Vector3::Scale(delta, scale));
}

void HedgehogBehaviour::OnDone() {
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->AddTimer(SummonId(), BattleViewTime::CurrentTurn() + BattleInterfaceUtilities::SecToTurn(tuning.destroyIntervalAfterDone),
                        static_cast<std::int32_t>(TimerEvent::Destroy));
    }
}

void HedgehogBehaviour::OnSpellTimer(std::int32_t, std::int32_t) { ReturnToPool(); }

void HedgehogBehaviour::OnSaveToPool() {
    SpellBehaviourBase::OnSaveToPool();
    _flying = false;
}

// ---- Needle

NeedleBehaviour::NeedleBehaviour(const NeedleBehaviour& other)
    : Cloneable(other),
      targetPosOffset(other.targetPosOffset),
      lifetime(other.lifetime),
      alpha(other.alpha),
      heightInMotion(other.heightInMotion),
      _renderers(other._renderers),
      _animator(other._animator),
      _fallStateHash(other._fallStateHash) {}

void NeedleBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_renderers);
    map.Remap(_animator);
}

void NeedleBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    ItemBehaviourBase::SetupCopyable(std::move(settings), isEnemy);
    CollectRefs(GetGameObject(), _renderers);
    eng::Animator* animator = GetGameObject().GetComponent<eng::Animator>();
    if (animator == nullptr) {
        const auto all = GetGameObject().GetComponentsInChildren<eng::Animator>(true);
        animator = all.empty() ? nullptr : all.front();
    }
    _animator = animator;
    if (animator != nullptr) {
        animator->SetApplyRootMotion(true);
        // Whatever state the animator is in at this point is taken as the fall. Copies inherit the
        // hash, and Setup replays that state from its beginning for each drop.
        _fallStateHash = animator->GetCurrentAnimatorStateInfo(0).shortNameHash;
    }
}

void NeedleBehaviour::SetupInstance(bool isEnemy) {
    ItemBehaviourBase::SetupInstance(isEnemy);
    _matPropBlock = eng::MaterialPropertyBlock();
    BindRootMotion();
}

void NeedleBehaviour::BindRootMotion() {
    eng::Animator* animator = _animator.Get();
    if (animator == nullptr || _rootMotion.Connected()) {
        return;
    }
    _rootMotion = animator->AnimatorMoved().Connect([this](eng::Animator& a) {
        if (!_dropped) {
            return;
        }
        const eng::Vector3 delta = a.DeltaPosition();
        eng::Transform& node = GetTransform();
        // Only the vertical part is scaled, to the height the needle is dropped from: with _height
        // 3 and heightInMotion 2, a delta.y of -0.5 moves it by -0.75.
        node.SetLocalPosition(node.LocalPosition() + eng::Vector3{delta.x, delta.y * (_height / heightInMotion), delta.z});
    });
}

bool NeedleBehaviour::SetupItemState(ICardBehaviour* owner, const msg::CreateItem* message, bool isReset) {
    return ItemBehaviourBase::SetupItemState(owner, message, isReset);
}

double NeedleBehaviour::Now() const { return GetEngine().GetTime().TimeSinceStart(); }

void NeedleBehaviour::Setup(eng::Vector3 targetPos, eng::Vector3 direction, float timeOffset, float height) {
    eng::Transform& node = GetTransform();
    // The rotation comes first because the offset and the lift below are turned by it; this makes
    // targetPosOffset.z run along the flight direction.
    if (direction.SqrMagnitude() > 0) {
        node.SetRotation(eng::Quaternion::LookRotation(direction, eng::Vector3::Up()));
    }
    node.SetLocalPosition(targetPos);
    node.SetPosition(node.Position() + node.Rotation() * targetPosOffset);
    node.SetPosition(node.Position() + node.Rotation() * eng::Vector3{0, height, 0});
    // Backdated by the lateness, so lifetime counts from when the drop was due. _height and
    // _dropped are set before Advance so that root motion it reports is applied with this drop's
    // height.
    _startAt = Now() - timeOffset;
    _height = height;
    _dropped = true;
    _dropFrame = GetEngine().GetTime().FrameCount();
    if (eng::Animator* animator = _animator.Get()) {
        animator->Play(_fallStateHash, 0, 0);
        animator->Advance(timeOffset);
        // The drop frame shows just the timeOffset part of the fall; Update switches the animator
        // on again in a later frame.
        animator->SetEnabled(false);
    }
}

void NeedleBehaviour::Update() {
    if (!_dropped || GetEngine().GetTime().FrameCount() == _dropFrame) {
        return;
    }
    if (eng::Animator* animator = _animator.Get(); animator != nullptr && !animator->Enabled()) {
        animator->SetEnabled(true);
    }
    if (Now() - _startAt >= lifetime) {
        ReturnToPool();
        return;
    }
    PushColor(_matPropBlock, ColorId, alpha, _renderers);
}

void NeedleBehaviour::OnSaveToPool() {
    ItemBehaviourBase::OnSaveToPool();
    // The root motion connection outlives the stay in the pool; with this cleared, its callback
    // and Update do nothing until the next Setup.
    _dropped = false;
}

}  // namespace Modules::BattleView
