/*
 * Holds one locked-on target with a hit count and turns that count into a factor on the building's
 * damage. GetDamageValue records the hit through AttackedTarget before it looks up the rate, so
 * asking for damage moves the count on. UpdateAction tests the recorded target again before each
 * step and drops the record once it can no longer be hit. AtttackTargetInfo steers the sound as
 * well: opening a record starts it, and a round without a record stops it.
 */
#include "battle_core/units/IncreasingDamageUnitState.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/backend/IBattleAudio.h"
#include "battle_interface/GameDesignConstants.h"
#include "foundation/Errors.h"

namespace Modules::BattleCore {

void IncreasingDamageUnitState::TargetInfo::Setup(UnitStateBase& target) {
    CardStateCore* core = target.Core();
    if (core == nullptr) {
        throw Common::NullReferenceError("attack target already released");
    }
    Target = &target;
    // Units are pooled objects, so the pointer alone can end up meaning another unit; the id tells
    // them apart later.
    SummonId = core->SummonId;
    AttackCount = 1;
}

std::string IncreasingDamageUnitState::TargetInfo::TargetName() const {
    const BattleCore::CardDef* card = Target != nullptr ? Target->CardDef() : nullptr;
    return card != nullptr ? std::string(card->DevCardNameText()) : std::string("nothing");
}

std::string IncreasingDamageUnitState::TargetInfo::ToString() const {
    return "ID:" + std::to_string(SummonId) + " Count:" + std::to_string(AttackCount);
}

std::string IncreasingDamageUnitState::TargetInfo::ToShortString() const {
    return std::to_string(SummonId) + "/" + std::to_string(AttackCount);
}

void IncreasingDamageUnitState::CreatePool(BattlePools& pools) { pools.CreatePool<IncreasingDamageUnitState>(PoolCount); }

IncreasingDamageUnitState* IncreasingDamageUnitState::CreateIncreasingDamageUnitState(CardStateCore* core,
                                                                                      CardState* ownerCardState) {
    IncreasingDamageUnitState* state = core->BackEnd->Pools().Pool<IncreasingDamageUnitState>().Get();
    state->Setup(core, ownerCardState);
    return state;
}

void IncreasingDamageUnitState::Setup(CardStateCore* core, CardState* ownerCardState) {
    BuildingState::Setup(core, ownerCardState);
    AttackingWait = PlacementTime = core->CardDef->PlacementTurn;
}

std::int32_t IncreasingDamageUnitState::GetDamageValue(UnitStateBase* target) {
    const Common::FixedInt base(BuildingState::GetDamageValue(target));
    if (target != nullptr) {
        // Counts before the rate is read: the first hit on a target is looked up with count 1, the
        // next with 2. Calling GetDamageValue just to preview the damage would raise the count
        // too.
        AttackedTarget(*target);
    }
    return (base * GetAttackDamageRate(target)).RoundUpInteger();
}

std::int32_t IncreasingDamageUnitState::GetAttackCount(UnitStateBase* target) {
    if (target == nullptr || !AtttackTargetInfo.IsAttacking()) {
        return 0;
    }
    CardStateCore* core = target->Core();
    // Answers 0 for a unit other than the recorded one: with id 7 recorded, asking about id 9
    // gives 0 whatever the count is.
    return core != nullptr && core->SummonId == AtttackTargetInfo.SummonId ? AtttackTargetInfo.AttackCount : 0;
}

Common::FixedInt IncreasingDamageUnitState::GetAttackDamageRate(UnitStateBase* target) {
    return Zorvane::GameDesignConstants::GetIncreasingDamageRate(GetAttackCount(target));
}

bool IncreasingDamageUnitState::AttackedTarget(UnitStateBase& target) {
    if (AtttackTargetInfo.IsAttacking()) {
        // Counts whichever unit was hit.
        ++AtttackTargetInfo.AttackCount;
    } else {
        // Only the hit that opens a record starts the sound; later hits leave it running.
        PlaySe();
        AtttackTargetInfo.Setup(target);
    }
    return true;
}

bool IncreasingDamageUnitState::CheckAttackableTarget(UnitStateBase* target) {
    if (target == nullptr || !target->IsAlive()) {
        return false;
    }
    CardStateCore* core = target->Core();
    // A target that was released, or whose object now carries another SummonId, counts as lost
    // even though the pointer is unchanged.
    if (core == nullptr || core->SummonId != AtttackTargetInfo.SummonId) {
        return false;
    }
    return BattleCoreUtilities::IsTargetInAttackRange(*this, *target);
}

void IncreasingDamageUnitState::UpdateAction(int pass) {
    TemporaryActionGuard guard;
    for (;;) {
        // Done before StepAction, so the step already sees the cleared record and the full wait.
        // Repeated each round, because a step that ends on a temporary action may have changed the
        // situation.
        if (AtttackTargetInfo.IsAttacking() && !CheckAttackableTarget(AtttackTargetInfo.Target)) {
            AtttackTargetInfo.Clear();
            AttackingWait = PlacementTime;
        }
        if (!AtttackTargetInfo.IsAttacking()) {
            StopSe();
        }
        // As for every fixed unit: an unchanged action ends the round.
        if (!StepAction(pass) || CheckCommonStatus() || CurrentAction() == nullptr ||
            !CurrentAction()->IsTemporaryState()) {
            return;
        }
        guard.Round(CurrentAction());
    }
}

// Leaves the sound alone; the next round of UpdateAction finds no record and stops it.
void IncreasingDamageUnitState::Stunned() {
    AtttackTargetInfo.Clear();
    AttackingWait = PlacementTime;
}

void IncreasingDamageUnitState::PlaySe() {
    // StopSe keeps the handle, so a later target replays the same sound object instead of asking
    // the audio hook for another.
    if (MyAudioObject != nullptr) {
        MyAudioObject->Play();
        return;
    }
    BattleCore::BackEnd* backEnd = BackEnd();
    IBattleAudio* audio = backEnd != nullptr ? backEnd->Audio() : nullptr;
    if (audio != nullptr) {
        MyAudioObject = audio->OnPlayBattleSe(SeAttackingLoop, 1.0f, 0.0f);
    }
}

void IncreasingDamageUnitState::StopSe() {
    if (MyAudioObject != nullptr) {
        MyAudioObject->Stop();
    }
}

void IncreasingDamageUnitState::OnSaveToPool() {
    BuildingState::OnSaveToPool();
    AtttackTargetInfo.Clear();
    AttackingWait = PlacementTime;
}

void IncreasingDamageUnitState::SaveToPool() {
    Pools()->Pool<IncreasingDamageUnitState>().Save(this);
    StopSe();
    // Cleared after StopSe, which needs it; the next unit from the pool then asks for its own
    // sound.
    MyAudioObject = nullptr;
}

std::string IncreasingDamageUnitState::ToShortString() {
    if (!AtttackTargetInfo.IsAttacking()) {
        return BuildingState::ToShortString();
    }
    CardStateCore* core = Core();
    return "[IncDmg " + (core != nullptr ? core->ToShortString() : std::string()) + " > " +
           AtttackTargetInfo.TargetName() + "]";
}

std::string IncreasingDamageUnitState::ToString() {
    if (!AtttackTargetInfo.IsAttacking()) {
        return BuildingState::ToString();
    }
    CardStateCore* core = Core();
    return std::string("[") + ClassName() + " " + (core != nullptr ? core->ToString() : std::string()) + " " +
           (CurrentAction() != nullptr ? CurrentAction()->ToString() : std::string()) + " " +
           AtttackTargetInfo.TargetName() + "]";
}

}  // namespace Modules::BattleCore
