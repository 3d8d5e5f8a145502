/*
 * Plays the spells that are animated models: animals that stay in place, one that walks cell by
 * cell, one that flies in an arc, and a bomb with a countdown. SetupSpellState binds the view
 * first, because the timers it adds are filed under the summon id, then starts the motion and
 * places the node. After that OnSpellTimer drives the later stages and Update moves the views that
 * travel, until ReturnToPool unbinds them. Views are reused, so a setup must overwrite what the
 * last spell left behind. The registrations at the end build each view from model data.
 */
#include "battle_view/items/SpellViews.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/items/AreaItemViews.h"
#include "battle_view/items/FlyingSquirrelBehaviour.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/units/UnitFactory.h"
#include "frame/SmallWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/ModelAssets.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleInterface::BattleInterfaceUtilities;
using UnitModels::UnitMotionDescriptions;

namespace {

constexpr float DegToRad = 3.14159265358979f / 180;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Does not clamp t; the callers here keep it between 0 and 1.
eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- Shared motion set-up

void MotionSpellBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    // The base goes first because it takes over the settings: after the move the parameter is
    // empty, and Settings() below reads the stored pointer.
    SpellBehaviourBase::SetupCopyable(std::move(settings), isEnemy);
    _unitAnimator = GetGameObject().GetComponent<UnitModels::UnitAnimator>();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupCopyable(Settings(), nullptr);
    }
}

void MotionSpellBehaviour::SetupInstance(bool isEnemy) {
    SpellBehaviourBase::SetupInstance(isEnemy);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->SetupInstance(Settings(), isEnemy);
    }
}

// Does nothing for a model without a UnitAnimator. An empty `facing` leaves the direction alone,
// for views that turn their node themselves. `fastForward` is for a message that is handled later
// than the turn it was made in.
void MotionSpellBehaviour::StartMotion(const msg::CreateSpell& message, std::optional<float> facing, bool fastForward) {
    UnitModels::UnitAnimator* animator = _unitAnimator.Get();
    if (animator == nullptr) {
        return;
    }
    // A view back from its pool starts its motion anew, as a re-enabled controller would.
    if (eng::Animator* controller = animator->CachedAnimator(); controller != nullptr && controller->Controller()) {
        controller->SetController(controller->Controller());
    }
    animator->SetupAnimator();
    if (facing) {
        animator->SetDirection(*facing, true);
    }
    if (fastForward) {
        // Skips the part of the motion that should already have played: a message of turn 500
        // handled at turn 530 moves it on by 30 turns, converted to seconds.
        animator->Proceed(BattleInterfaceUtilities::TurnToSec(BattleViewTime::CurrentTurn() - message.Turn()));
    }
}

// Filed under the current summon id, so the view must be bound before this is called; Unbind later
// clears timers by that same id.
void MotionSpellBehaviour::AddTimer(std::int32_t turn, std::int32_t value) const {
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->AddTimer(SummonId(), turn, value);
    }
}

// Counts from the turn in which the motion ended, not from the spell's creation, so the view stays
// for the same interval however long the motion took.
void MotionSpellBehaviour::AddTimerAfterDone(std::int32_t value) const {
    AddTimer(BattleViewTime::CurrentTurn() + BattleInterfaceUtilities::SecToTurn(destroyIntervalAfterDone), value);
}

void MotionSpellBehaviour::Shake(bool isLow) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (CameraController* camera = scene != nullptr ? scene->GetCameraController() : nullptr) {
        camera->Shake(isLow);
    }
}

// Ignores `force`: unlike the base, which stays in place on an unforced end, these views go back
// on either.
void HidingSpellBehaviour::OnSpellTerminate(bool) {
    // Already back (a second end message, or a clearing after the simulation's end).
    if (SummonId() == -1) {
        return;
    }
    ReturnToPool();
}

// Only the object is switched off. The summon id and the pending timers stay, so the view still
// counts as bound and OnSpellTerminate can give it back later.
void HidingSpellBehaviour::Hide() { GetGameObject().SetActive(false); }

// ---- Frog, penguin, skunk

bool FrogBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    // A frog may have been switched off by Hide, so it is made active before its motion is
    // started.
    GetGameObject().SetActive(true);
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    StartMotion(message, 0.0f, true);
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    // Comes after StartMotion so that the pause holds the pose set up there. The other branch
    // resumes explicitly, because an earlier use may have ended while paused.
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        if (owner != nullptr) {
            // Born of a unit: the frog waits in its first pose for its birth.
            animator->Pause();
        } else {
            animator->Resume();
        }
    }
    if (owner != nullptr) {
        // The Fire timer ends the pause set above. With a birth turn of 200 and an AdjustBirthTurn
        // of -5 the frog would start moving at turn 195. A frog without an owner is already moving
        // and needs no such timer.
        AddTimer(message.BirthTurn() + AdjustBirthTurn, static_cast<std::int32_t>(TimerEvent::Fire));
    }
    return true;
}

void FrogBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value == static_cast<std::int32_t>(TimerEvent::Fire)) {
        if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
            animator->Resume();
        }
    } else if (value == static_cast<std::int32_t>(TimerEvent::Invisible)) {
        Hide();
    }
}

// Always catches the motion up to the current turn, with or without an owner, so no timer is
// needed to start it.
bool PenguinBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    StartMotion(message, 0.0f, true);
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    return true;
}

void PenguinBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value == static_cast<std::int32_t>(TimerEvent::Invisible)) {
        Hide();
    }
}

bool SkunkBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    // The enemy's skunk faces the mirrored way: the same angle with its sign turned.
    StartMotion(message, IsEnemy() ? -OwnFacing : OwnFacing, true);
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    return true;
}

void SkunkBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value == static_cast<std::int32_t>(TimerEvent::Invisible)) {
        Hide();
    }
}

// ---- Itachi girl and boy

bool ItachiGirlBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    // Her motion is not caught up: she always plays from its start.
    StartMotion(message, 0.0f, false);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        // Set after StartMotion, which sets the controller again and starts it anew; the flag has
        // to be on the fresh one.
        animator->SetBool(EnemyHash, IsEnemy());
    }
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    // Due on the spell's own creation turn, so the light camera shake belongs to the start of her
    // motion.
    AddTimer(message.Turn(), static_cast<std::int32_t>(TimerEvent::Fire));
    return true;
}

void ItachiGirlBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value == static_cast<std::int32_t>(TimerEvent::Fire)) {
        Shake(true);
        return;
    }
    // Any value other than Fire ends the view.
    ReturnToPool();
}

// Prepares the walk that Update carries out. DurationTurn holds the turn in which the current step
// began, starting at the birth turn, and Duration is the number of turns per step. AttackRadius
// serves as the number of cells covered, counting the starting one.
bool ItachiBoyBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    StartMotion(message, IsEnemy() ? -OwnFacing : OwnFacing, true);
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    DurationTurn = message.BirthTurn();
    Duration = message.Duration();
    AttackRadius = message.AttackRadius();
    StartPosition = message.StartPosition();
    // Update does not walk until this timer has set IsAttackStarted, which leaves PlacementTurns
    // for the placement.
    AddTimer(message.Turn() + PlacementTurns, static_cast<std::int32_t>(TimerEvent::Attacking));
    // The step direction follows the team, since it is applied to field cells; the facing above
    // follows IsEnemy instead.
    ForwardX = message.TeamId() == 0 ? 1 : -1;
    // A reused view still holds the finished state and step count of its last walk; without this
    // reset Update would stop at once.
    isFinished = false;
    IsAttackStarted = false;
    AttackRadiusCount = 0;
    return true;
}

// Placement, Attacking and Remove only change the motion, and Attacking also lets Update begin
// walking. Any other value gives the view back.
void ItachiBoyBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    UnitModels::UnitAnimator* animator = _unitAnimator.Get();
    switch (static_cast<TimerEvent>(value)) {
    case TimerEvent::Placement:
        if (animator != nullptr) {
            animator->Play(UnitMotionDescriptions::Placement, false);
        }
        return;
    case TimerEvent::Attacking:
        if (animator != nullptr) {
            animator->Play(UnitMotionDescriptions::AttackMove, false);
        }
        IsAttackStarted = true;
        return;
    case TimerEvent::Remove:
        if (animator != nullptr) {
            animator->Play(UnitMotionDescriptions::Remove, false);
        }
        return;
    default:
        ReturnToPool();
        return;
    }
}

// Walks one cell per Duration. With a birth turn of 100, a Duration of 20, an AttackRadius of 3
// and a start at X 5 going forward, turn 120 puts him on X 6 and turn 140 on X 7; at turn 160 the
// count reaches 3, so he plays Remove and stays there.
void ItachiBoyBehaviour::Update() {
    if (SummonId() == -1 || !IsAttackStarted || isFinished) {
        return;
    }
    if (BattleViewTime::CurrentTurn() - DurationTurn < Duration) {
        return;
    }
    // Advances by Duration rather than to the current turn, so a late frame adds no drift. Steps
    // that fell due together, for instance before the attack started, are made up one per Update.
    DurationTurn += Duration;
    ++AttackRadiusCount;
    if (AttackRadiusCount < AttackRadius) {
        GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(
            BattleInterface::FieldPosition(StartPosition.X + AttackRadiusCount * ForwardX, StartPosition.Y)));
        return;
    }
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->Play(UnitMotionDescriptions::Remove, false);
    }
    isFinished = true;
}

// ---- Pig

bool PigBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    // Splits the flight into a rise and a fall that takes the last FallingTurn turns, and fixes
    // the points between which PositionAt moves. The Fire timer falls on the landing turn.
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    _startTurn = message.Turn();
    _isDone = false;
    alpha = 1;
    const std::int32_t duration = message.Duration();
    StartMotion(message, std::nullopt, true);
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        // Undoes the fade that Update left on the animator in an earlier use.
        animator->Alpha = 1;
        // The flight motion lasts the whole flight. In floating point: whole turns below 100 would
        // make the divisor 0; a flight of no time lands at once and keeps the motion's own speed.
        const double seconds = duration / 100.0;
        animator->SetSpeed(seconds > 0 ? static_cast<float>(MotionDuration / seconds) : 1.0f);
    }
    _startPos = GetLocalPositionFromFieldPosition(message.StartPosition());
    _targetPos = GetLocalPositionFromFieldPosition(message.Position());
    _direction = (_targetPos - _startPos).Normalized();
    _attackRadius = message.AttackRadius();
    _step1BeginTurn = 0;
    // The rise ends where the fall begins. If FallingTurn were 40, a flight of 100 turns would
    // rise until turn 60. A flight shorter than FallingTurn has no rise at all, only the fall.
    _step1EndTurn = _step2BeginTurn = duration >= FallingTurn ? duration - FallingTurn : 0;
    _step2EndTurn = duration;
    // The share of the flight spent rising, used as the share of the distance covered: 0.6 for 60
    // of 100 turns. A short flight clamps to 0, which puts the intermediate point on the start.
    const float factor = duration > 0 ? Clamp01(static_cast<float>(duration - FallingTurn) / static_cast<float>(duration)) : 0.0f;
    _intermediatePos = Lerp(_startPos, _targetPos, factor);
    Face();
    UpdatePosition();
    AddTimer(message.Turn() + duration, static_cast<std::int32_t>(TimerEvent::Fire));
    return true;
}

// Needs _direction to be set. The X scale is mirrored when the flight does not go towards positive
// X, a straight flight along Z included.
void PigBehaviour::Face() {
    GetTransform().SetLocalRotation(eng::Quaternion::LookRotation(_direction, eng::Vector3::Up()));
    GetTransform().SetLocalScale({_direction.x > 0 ? 1.0f : -1.0f, 1, 1});
}

// Gives the place after `elapsed` turns. The two halves meet: the rise ends and the fall begins at
// the intermediate point plus the full height. The clamps keep the pig on the start before the
// rise and on the target after the fall, so any turn may be asked for.
eng::Vector3 PigBehaviour::PositionAt(std::int32_t elapsed) const {
    const float a = static_cast<float>(elapsed);
    if (elapsed < _step2BeginTurn) {
        const std::int32_t rise = _step1EndTurn - _step1BeginTurn;
        const float t = rise > 0 ? Clamp01(a / static_cast<float>(rise)) : 0.0f;
        // A quarter sine makes the rise quick at first and slow at the top: halfway through, s is
        // about 0.71, for both the distance and the height.
        const float s = std::sin(t * 90 * DegToRad);
        return Lerp(_startPos, _intermediatePos, s) + eng::Vector3::Up() * (s * height);
    }
    // A fall of no turns (a flight of 0) is over: it is on the target.
    const std::int32_t span = _step2EndTurn - _step2BeginTurn;
    const float t = span > 0 ? Clamp01((a - static_cast<float>(_step2BeginTurn)) / static_cast<float>(span)) : 1.0f;
    // The second quarter of the sine runs from 1 down to 0, so the height drops slowly and then
    // fast. The distance goes evenly with t: halfway through the fall the pig is half the way on
    // and still at about 0.71 of the height.
    const float c = std::sin((t * 90 + 90) * DegToRad);
    return Lerp(_intermediatePos, _targetPos, t) + eng::Vector3::Up() * (c * height);
}

void PigBehaviour::UpdatePosition() { GetTransform().SetLocalPosition(PositionAt(BattleViewTime::CurrentTurn() - _startTurn)); }

// The position is set even after landing, where PositionAt keeps giving the target. The fade waits
// for OnDone.
void PigBehaviour::Update() {
    if (SummonId() == -1) {
        return;
    }
    UpdatePosition();
    if (!_isDone) {
        return;
    }
    // The fade goes by Update calls, not by turns. Once alpha falls below AlphaFloor the animator
    // keeps the last value it was given, so the model never gets fainter than the floor.
    alpha -= AlphaStep;
    if (alpha >= AlphaFloor) {
        if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
            animator->Alpha = alpha;
        }
    }
}

// Fire is the landing; any other value, such as the Destroy timer added by OnDone, gives the view
// back.
void PigBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value != static_cast<std::int32_t>(TimerEvent::Fire)) {
        ReturnToPool();
        return;
    }
    Face();
    if (UnitModels::UnitAnimator* animator = _unitAnimator.Get()) {
        animator->Play(UnitMotionDescriptions::Attacking, true);
        // Undoes the speed fitted to the flight, which would otherwise stretch or squeeze the
        // attack motion.
        animator->SetSpeed(1);
    }
    Shake(false);
    // Uses the stored target instead of the node's place, which Update may not yet have moved to
    // the end of the fall.
    UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(_attackRadius), _targetPos);
}

// Reached through the "OnDone" animation event. It starts the fade in Update and leaves
// destroyIntervalAfterDone for it before the view goes back.
void PigBehaviour::OnDone() {
    _isDone = true;
    AddTimerAfterDone(static_cast<std::int32_t>(TimerEvent::Destroy));
}

// ---- Rooster bomb

RoosterBombBehaviour::RoosterBombBehaviour(const RoosterBombBehaviour& other)
    : Cloneable(other),
      BombTransform(other.BombTransform),
      BombExplosionEffect(other.BombExplosionEffect),
      _BombRenderer(other._BombRenderer),
      _explosion(other._explosion),
      _oneShotParticle(other._oneShotParticle) {}

// The copy constructor takes over references that still point into the source's tree. They are
// moved to the copy's own objects here; otherwise one bomb going off would hide the renderers and
// start the explosion of another.
void RoosterBombBehaviour::RemapReferences(const eng::ReferenceMap& map) {
    MotionSpellBehaviour::RemapReferences(map);
    map.Remap(BombTransform);
    map.Remap(_BombRenderer);
    map.Remap(_explosion);
    map.Remap(_oneShotParticle);
}

void RoosterBombBehaviour::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    MotionSpellBehaviour::SetupCopyable(std::move(settings), isEnemy);
    eng::GameObject* bomb = BombTransform.Get();
    if (bomb == nullptr) {
        return;
    }
    // The renderers are gathered before the explosion is instantiated under the bomb. In the other
    // order the explosion's own renderers would be in the list, and OnSpellTimer would hide them
    // together with the bomb.
    _BombRenderer.clear();
    for (eng::Renderer* renderer : bomb->GetComponentsInChildren<eng::Renderer>(true)) {
        _BombRenderer.emplace_back(renderer);
    }
    if (const eng::GameObject* effect = BombExplosionEffect.Get()) {
        eng::GameObject& copy = GetEngine().Instantiate(*effect, &bomb->GetTransform());
        _explosion = &copy;
        _oneShotParticle = copy.GetComponent<Common::OneShotParticleObject>();
        // Kept off until the Fire timer switches it on.
        copy.SetActive(false);
    }
}

bool RoosterBombBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    StartMotion(message, std::nullopt, true);
    // The marker goes from the copy once it has served its first explosion.
    const Common::OneShotParticleObject* marker = _oneShotParticle.Get();
    // With the marker gone, the default length stands in for the one it would have given.
    const float explosionSeconds = marker != nullptr ? marker->Duration() + marker->DestroyMargin : DefaultExplosionSeconds;
    _durationTurn = message.Duration();
    _startTurn = message.Turn();
    const std::int32_t fireTurn = message.Turn() + message.Duration();
    AddTimer(fireTurn, static_cast<std::int32_t>(TimerEvent::Fire));
    // The view has to outlast its explosion. A bomb made at turn 100 with a duration of 300 goes
    // off at turn 400 and returns to the pool only after the explosion's seconds, converted to
    // turns, have passed as well.
    AddTimer(fireTurn + BattleInterfaceUtilities::SecToTurn(explosionSeconds), static_cast<std::int32_t>(TimerEvent::Destroy));
    GetTransform().SetLocalPosition(GetLocalPositionFromFieldPosition(message.Position()));
    if (eng::Transform* ownerNode = owner != nullptr ? owner->Node() : nullptr) {
        GetTransform().SetLocalRotation(ownerNode->LocalRotation());
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (UnitFactory* factory = scene != nullptr ? scene->unitFactory : nullptr) {
        // Called after _startTurn and _durationTurn are set, because TimerProgress answers from
        // them.
        factory->CreateTimer(*this);
    }
    _attackRadius = message.AttackRadius();
    return true;
}

// Runs from 0 to 1 over the fuse: a start at turn 100 and a duration of 200 give 0.25 at turn 150.
// A duration below 1, including the -1 left by OnSaveToPool, counts as complete and avoids a
// division by zero.
float RoosterBombBehaviour::TimerProgress() {
    if (_durationTurn < 1) {
        return 1;
    }
    return Clamp01(static_cast<float>(BattleViewTime::CurrentTurn() - _startTurn) / static_cast<float>(_durationTurn));
}

// Skips renderers that no longer exist.
void RoosterBombBehaviour::SetBombRenderers(bool enabled) {
    for (const eng::ObjectRef<eng::Renderer>& renderer : _BombRenderer) {
        if (eng::Renderer* r = renderer.Get()) {
            r->SetEnabled(enabled);
        }
    }
}

// Fire swaps the bomb for its explosion; any other value gives the view back.
void RoosterBombBehaviour::OnSpellTimer(std::int32_t, std::int32_t value) {
    if (value != static_cast<std::int32_t>(TimerEvent::Fire)) {
        ReturnToPool();
        return;
    }
    if (eng::GameObject* explosion = _explosion.Get()) {
        explosion->SetActive(true);
    }
    // Only the renderers are switched off, not the bomb object, because the explosion hangs
    // beneath it.
    SetBombRenderers(false);
    Shake(false);
    UnitModels::BlastEffectFactory::CreateBlastEffect(static_cast<float>(_attackRadius), GetTransform().Position());
}

// Makes the view ready for its next spell: explosion off, bomb visible again, and turns at -1 so
// that TimerProgress reports 1. The base hook then unbinds it.
void RoosterBombBehaviour::OnSaveToPool() {
    _startTurn = -1;
    _durationTurn = -1;
    if (eng::GameObject* explosion = _explosion.Get()) {
        explosion->SetActive(false);
    }
    SetBombRenderers(true);
    MotionSpellBehaviour::OnSaveToPool();
}

// ---- Kinds

namespace {

// The motion spells' shared editor value, then the view's own.
template <class View>
void RegisterMotionView(std::string kind, void (*configure)(View&, const UnitModels::ModelComponentData&) = nullptr) {
    UnitModels::ModelComponentRegistry::Instance().Register(
        std::move(kind), [configure](eng::GameObject& node, const UnitModels::ModelComponentData& data, const UnitModels::ModelBuildContext&) {
            View& view = node.AddComponent<View>();
            // The view's own value is passed as the fallback, so a model that leaves the field out
            // keeps the class default. `configure` runs afterwards and can rely on the shared
            // value being set.
            view.destroyIntervalAfterDone = data.FloatField("destroyInterval", view.destroyIntervalAfterDone);
            if (configure != nullptr) {
                configure(view, data);
            }
        });
}

// The same pattern for the area views, whose shared values are the effect's delay and its end
// margin.
template <class View>
void RegisterAreaView(std::string kind, void (*configure)(View&, const UnitModels::ModelComponentData&) = nullptr) {
    UnitModels::ModelComponentRegistry::Instance().Register(
        std::move(kind), [configure](eng::GameObject& node, const UnitModels::ModelComponentData& data, const UnitModels::ModelBuildContext&) {
            View& view = node.AddComponent<View>();
            view.PlayEffectDelay = data.FloatField("effectDelay", view.PlayEffectDelay);
            view.PlayEffectTerminateMargin = data.FloatField("margin", view.PlayEffectTerminateMargin);
            if (configure != nullptr) {
                configure(view, data);
            }
        });
}

}  // namespace

// A view's kind name is its class name, which is what the model data has to use. The lambdas read
// only the values that belong to one view; the shared ones come from the two helpers.
void RegisterSpellViewKinds() {
    RegisterMotionView<FrogBehaviour>("FrogBehaviour", [](FrogBehaviour& v, const UnitModels::ModelComponentData& d) {
        v.AdjustBirthTurn = d.IntField("adjustBirthTurn", v.AdjustBirthTurn);
    });
    RegisterMotionView<PenguinBehaviour>("PenguinBehaviour");
    RegisterMotionView<SkunkBehaviour>("SkunkBehaviour");
    RegisterMotionView<ItachiGirlBehaviour>("ItachiGirlBehaviour");
    RegisterMotionView<ItachiBoyBehaviour>("ItachiBoyBehaviour");
    RegisterMotionView<PigBehaviour>("PigBehaviour", [](PigBehaviour& v, const UnitModels::ModelComponentData& d) {
        v.height = d.FloatField("height", v.height);
    });
    RegisterAreaView<FrogEchoBehaviour>("FrogEchoBehaviour", [](FrogEchoBehaviour& v, const UnitModels::ModelComponentData& d) {
        v.PlaySoundDelay = d.FloatField("soundDelay", v.PlaySoundDelay);
    });
    RegisterAreaView<PenguinRinkBehaviour>("PenguinRinkBehaviour");
    RegisterAreaView<SkunkGasBehaviour>("SkunkGasBehaviour");
    UnitModels::ModelComponentRegistry::Instance().Register(
        "FlyingSquirrelBehaviour",
        [](eng::GameObject& node, const UnitModels::ModelComponentData& data, const UnitModels::ModelBuildContext&) {
            auto& view = node.AddComponent<FlyingSquirrelBehaviour>();
            view.shakeDelay = data.FloatField("shakeDelay", view.shakeDelay);
            view.destroyIntervalAfterDone = data.FloatField("destroyInterval", view.destroyIntervalAfterDone);
        });
    // The bomb model under "Bomb" and the explosion template "Explosion", both children of the
    // view's node (found when the whole tree is made).
    UnitModels::ModelComponentRegistry::Instance().Register(
        "RoosterBombBehaviour",
        [](eng::GameObject& node, const UnitModels::ModelComponentData&, const UnitModels::ModelBuildContext&) {
            node.AddComponent<RoosterBombBehaviour>();
        },
        [](eng::GameObject& node, const UnitModels::ModelComponentData& data) {
            auto* view = node.GetComponent<RoosterBombBehaviour>();
            if (view == nullptr) {
                return;
            }
            // An empty field means the usual child name.
            const std::string_view bombName = data.Field("bomb").empty() ? std::string_view("Bomb") : data.Field("bomb");
            const std::string_view explosionName =
                data.Field("explosion").empty() ? std::string_view("Explosion") : data.Field("explosion");
            // Looks at direct children only. If several carry the same name, the last one is kept;
            // if both fields name the same child, it is taken as the bomb.
            for (std::size_t i = 0; i < node.GetTransform().ChildCount(); ++i) {
                eng::GameObject& child = node.GetTransform().GetChild(i).GetGameObject();
                if (child.Name() == bombName) {
                    view->BombTransform = &child;
                } else if (child.Name() == explosionName) {
                    view->BombExplosionEffect = &child;
                    // A template: never drawn itself.
                    child.SetActive(false);
                }
            }
        });
}

}  // namespace Modules::BattleView
