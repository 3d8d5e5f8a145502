#pragma once
// The fixed vocabulary of unit motions shared by every unit model: state name, animation layer,
// loop kind, nominal speed and whether the motion carries the unit forward. Views refer to motions
// through these descriptions; only names that come from content go through Find. Everything here
// is built at compile time, hashes included, and never changes.

#include "platform/engine/anim/Animator.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace Modules::UnitModels {

namespace detail {
// Writes name then suffix into out; the length written. Too long a name fails a constant.
template <std::size_t N>
constexpr std::size_t AppendName(char (&out)[N], std::string_view name, std::string_view suffix) {
    if (name.size() + suffix.size() > N) {
        throw std::length_error("motion name too long");
    }
    std::size_t n = 0;
    for (char c : name) out[n++] = c;
    for (char c : suffix) out[n++] = c;
    return n;
}
}  // namespace detail

class UnitMotionDescription {
public:
    constexpr UnitMotionDescription(std::string_view name, int layer, int loop, float playSpeed, bool isMovingMotion)
        : Name(name), Layer(layer), Loop(loop), PlaySpeed(playSpeed), IsMovingMotion(isMovingMotion) {
        _effectNameLength = detail::AppendName(_effectName, name, EffectSuffix);
        char buffer[MaxNameLength + PlaySpeedSuffix.size()] = {};
        const std::size_t length = detail::AppendName(buffer, name, PlaySpeedSuffix);
        _stateHash = Platform::Engine::Animator::StringToHash(name);
        _customPlaySpeedParamHash = Platform::Engine::Animator::StringToHash(std::string_view(buffer, length));
    }

    // The animation state's name in the unit's controller.
    std::string_view Name;
    // MainMotionLayer, AdditiveMotionLayer or CustomAdditiveMotionLayer.
    int Layer;
    // 1 looping, 0 one-shot, -1 for the corpse.
    int Loop;
    float PlaySpeed;
    bool IsMovingMotion;

    std::string_view MotionAnmClipName() const { return Name; }
    // Name + "Effect".
    constexpr std::string_view EffectAnmClipName() const { return {_effectName, _effectNameLength}; }
    constexpr int StateHash() const { return _stateHash; }
    // The hash of Name + "PlaySpeed", the float parameter that scales this motion.
    constexpr int CustomPlaySpeedParamHash() const { return _customPlaySpeedParamHash; }

private:
    static constexpr std::size_t MaxNameLength = 24;
    static constexpr std::string_view EffectSuffix = "Effect";
    static constexpr std::string_view PlaySpeedSuffix = "PlaySpeed";

    char _effectName[MaxNameLength + EffectSuffix.size()] = {};
    std::size_t _effectNameLength = 0;
    int _stateHash = 0;
    int _customPlaySpeedParamHash = 0;
};

class UnitMotionDescriptions {
public:
    using Description = UnitMotionDescription;

    static constexpr int MainMotionLayer = 0;
    static constexpr int AdditiveMotionLayer = 1;
    static constexpr int CustomAdditiveMotionLayer = 2;
    // The layers the effect activators watch.
    static constexpr std::array<int, 3> Layers{MainMotionLayer, AdditiveMotionLayer, CustomAdditiveMotionLayer};
    // A generator building's may-close flag.
    static constexpr int CloseableHash = Platform::Engine::Animator::StringToHash("Closeable");

    static constexpr Description Idling{"Idling", 0, 1, 1, false};
    static constexpr Description Moving{"Moving", 0, 1, 1, true};
    static constexpr Description MovingOnVehicle{"MovingOnVehicle", 0, 1, 1, true};
    static constexpr Description Attacking{"Attacking", 0, 0, 1, false};
    static constexpr Description AttackingLoop{"AttackingLoop", 0, 1, 1, false};
    static constexpr Description Default{"Default", 0, 0, 1, false};
    static constexpr Description Placement{"Placement", 0, 0, 1, false};
    static constexpr Description Die{"Die", 0, 0, 1, false};
    static constexpr Description Corpse{"Corpse", 0, -1, 1, false};
    static constexpr Description Damaged{"Damaged", 1, 0, 1, false};
    static constexpr Description Stay{"Stay", 0, 1, 1, false};
    static constexpr Description GettingOffVehicle{"GettingOffVehicle", 0, 0, 1, false};
    static constexpr Description GenerateUnit{"GenerateUnit", 2, 0, 1, false};
    static constexpr Description Open{"Open", 2, 0, 1, false};
    static constexpr Description Close{"Close", 2, 0, 1, false};
    static constexpr Description MovingRush{"MovingRush", 0, 1, 1, true};
    static constexpr Description AttackingRush{"AttackingRush", 0, 0, 1, false};
    static constexpr Description JumpStart{"JumpStart", 0, 0, 1, false};
    static constexpr Description Jumping{"Jumping", 0, 1, 1, false};
    static constexpr Description JumpEnd{"JumpEnd", 0, 0, 1, false};
    static constexpr Description AttackMove{"AttackMove", 0, 1, 3, false};
    static constexpr Description Idling_01{"Idling_01", 0, 0, 1, false};
    static constexpr Description Idling_02{"Idling_02", 0, 0, 1, false};
    static constexpr Description Idling_03{"Idling_03", 0, 0, 1, false};
    static constexpr Description Idling_04{"Idling_04", 0, 0, 1, false};
    static constexpr Description Summoning{"Summoning", 0, 0, 1, false};
    static constexpr Description Damaged00{"Damaged_00", 0, 0, 1, false};
    static constexpr Description Damaged01{"Damaged_01", 0, 0, 1, false};
    static constexpr Description Damaged02{"Damaged_02", 0, 0, 1, false};
    static constexpr Description Flight{"Flight", 0, 0, 1, false};
    static constexpr Description Remove{"Remove", 0, 0, 1, false};
    static constexpr Description MovingStart{"MovingStart", 0, 1, 1, false};

    // Every motion but AttackMove, the three numbered damage motions and Remove, in table order:
    // code that plays those five holds them directly, and Find does not see them.
    static const std::array<const Description*, 27> All;
    static const std::array<const Description*, 8> Standards;
    static const std::array<const Description*, 4> Effects;
    static const Description& SnapshotMotion;

    static const std::array<const Description*, 27>& GetAll() { return All; }
    static const std::array<const Description*, 8>& GetStandards() { return Standards; }
    static const std::array<const Description*, 4>& GetEffects() { return Effects; }

    // The member of All with exactly this name (case-sensitive), or null.
    static const Description* Find(std::string_view name);
};

inline constexpr std::array<const UnitMotionDescription*, 27> UnitMotionDescriptions::All{
    &Idling,        &Moving,     &MovingOnVehicle, &Attacking, &AttackingLoop, &Default,   &Placement,
    &Die,           &Corpse,     &Damaged,         &Stay,      &GettingOffVehicle, &GenerateUnit, &Open,
    &Close,         &MovingRush, &AttackingRush,   &JumpStart, &Jumping,       &JumpEnd,   &Idling_01,
    &Idling_02,     &Idling_03,  &Idling_04,       &Summoning, &Flight,        &MovingStart,
};
inline constexpr std::array<const UnitMotionDescription*, 8> UnitMotionDescriptions::Standards{
    &Idling, &Moving, &Attacking, &AttackingLoop, &Placement, &Corpse, &Damaged, &Stay,
};
inline constexpr std::array<const UnitMotionDescription*, 4> UnitMotionDescriptions::Effects{
    &Default, &Placement, &Corpse, &Damaged,
};
inline constexpr const UnitMotionDescription& UnitMotionDescriptions::SnapshotMotion = Idling;

inline const UnitMotionDescription* UnitMotionDescriptions::Find(std::string_view name) {
    for (const UnitMotionDescription* d : All) {
        if (d->Name == name) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace Modules::UnitModels
