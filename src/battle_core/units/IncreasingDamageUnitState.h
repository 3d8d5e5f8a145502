#pragma once
// A building whose damage on one target grows with consecutive hits (factors by hit count from
// the design table). While it attacks it plays a looping sound through the optional audio hook.
// Losing the target, a stun or release start the count again and make it wait PlacementTime
// target searches before it takes a new one.

#include <string>

#include "battle_core/units/BuildingState.h"

namespace Modules::BattleCore {

class IBattleSound;

class IncreasingDamageUnitState : public BuildingState {
public:
    static constexpr std::string_view SeAttackingLoop = "Se_Koala_AttackingLoop";
    static constexpr std::int32_t PoolCount = 20;

    struct TargetInfo {
        UnitStateBase* Target = nullptr;
        std::int32_t SummonId = -1;
        std::int32_t AttackCount = 0;

        bool IsAttacking() const { return Target != nullptr; }
        // target must have a live core (NullReferenceError otherwise).
        void Setup(UnitStateBase& target);
        void Clear() {
            Target = nullptr;
            SummonId = -1;
            AttackCount = 0;
        }
        std::string TargetName() const;
        std::string ToString() const;
        std::string ToShortString() const;
    };

    IncreasingDamageUnitState() { _asIncreasingDamageUnit = this; }
    static void CreatePool(BattlePools& pools);
    static IncreasingDamageUnitState* CreateIncreasingDamageUnitState(CardStateCore* core, CardState* ownerCardState);

    void Setup(CardStateCore* core, CardState* ownerCardState);
    std::int32_t GetDamageValue(UnitStateBase* target) override;
    std::int32_t GetAttackCount(UnitStateBase* target);
    Common::FixedInt GetAttackDamageRate(UnitStateBase* target);
    bool AttackedTarget(UnitStateBase& target);
    bool CheckAttackableTarget(UnitStateBase* target);
    void UpdateAction(int pass) override;
    void Stunned() override;
    void PlaySe();
    void StopSe();
    void OnSaveToPool() override;
    void SaveToPool() override;
    std::string ToShortString() override;
    std::string ToString() override;

    std::int32_t AttackingWait = 0;
    std::int32_t PlacementTime = 0;
    TargetInfo AtttackTargetInfo;
    IBattleSound* MyAudioObject = nullptr;

protected:
    const char* ClassName() const override { return "IncreasingDamageUnitState"; }
};

}  // namespace Modules::BattleCore
