#pragma once
// A unit's visible state flags, as carried by the StatusFlagsChanged message.

#include <cstdint>
#include <string>

namespace Modules::BattleInterface {

enum class StatusFlags : std::int32_t {
    None = 0,
    Stun = 1,
    AttackSpeedDown = 2,
    AttackSpeedUp = 4,
    MoveSpeedDown = 8,
    MoveSpeedUp = 16,
    // The five effect flags above.
    EffectFlags = 31,
    Invinsible = 65536,
};

constexpr StatusFlags operator|(StatusFlags a, StatusFlags b) {
    return static_cast<StatusFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr StatusFlags operator&(StatusFlags a, StatusFlags b) {
    return static_cast<StatusFlags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr StatusFlags operator~(StatusFlags a) { return static_cast<StatusFlags>(~static_cast<std::int32_t>(a)); }
constexpr StatusFlags& operator|=(StatusFlags& a, StatusFlags b) { return a = a | b; }
constexpr StatusFlags& operator&=(StatusFlags& a, StatusFlags b) { return a = a & b; }
constexpr bool HasAny(StatusFlags flags, StatusFlags mask) { return (flags & mask) != StatusFlags::None; }

// "None", or the names of the set flags joined by '|' ("Stun|MoveSpeedUp"); bits without a name
// follow as one decimal value.
std::string ToString(StatusFlags flags);

}  // namespace Modules::BattleInterface
