/*
 * Turns a flag set into text by walking a fixed name table, so the names come out in table order.
 */
#include "battle_interface/StatusFlags.h"

#include <array>
#include <string_view>
#include <utility>

namespace Modules::BattleInterface {

std::string ToString(StatusFlags flags) {
    // EffectFlags has no entry: HasAny would match that combined mask on a single effect bit.
    static constexpr std::array<std::pair<StatusFlags, std::string_view>, 6> names{{
        {StatusFlags::Stun, "Stun"},
        {StatusFlags::AttackSpeedDown, "AttackSpeedDown"},
        {StatusFlags::AttackSpeedUp, "AttackSpeedUp"},
        {StatusFlags::MoveSpeedDown, "MoveSpeedDown"},
        {StatusFlags::MoveSpeedUp, "MoveSpeedUp"},
        {StatusFlags::Invinsible, "Invinsible"},
    }};
    if (flags == StatusFlags::None) {
        return "None";
    }
    std::string text;
    // Keeps the bits the table does not name: 33 is Stun plus 32, so the loop leaves 32 and the
    // text is "Stun|32".
    StatusFlags rest = flags;
    for (const auto& [flag, name] : names) {
        if (HasAny(flags, flag)) {
            if (!text.empty()) {
                text += '|';
            }
            text += name;
            rest &= ~flag;
        }
    }
    if (rest != StatusFlags::None) {
        if (!text.empty()) {
            text += '|';
        }
        text += std::to_string(static_cast<std::int32_t>(rest));
    }
    return text;
}

}  // namespace Modules::BattleInterface
