#pragma once
// The two halves of the field and their towers, by team id. The tower states are pooled objects
// owned by the back end, which fills these in when it creates the towers.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Modules::BattleCore {

class KingState;
class FortState;

class FieldBase {
public:
    // The team id only names the half; it is not kept.
    explicit FieldBase(std::int32_t /*teamId*/) {}

    BattleCore::KingState* KingState = nullptr;
    // 0: the upper fort (row 7), 1: the lower (row 30).
    std::array<BattleCore::FortState*, 2> FortState{};
};

class Field {
public:
    Field() : FieldBase{BattleCore::FieldBase(0), BattleCore::FieldBase(1)} {}

    // teamId must be 0 or 1 (std::out_of_range).
    BattleCore::FieldBase& GetFieldBaseOfTeam(std::int32_t teamId) {
        if (teamId < 0 || teamId > 1) {
            throw std::out_of_range("team id " + std::to_string(teamId));
        }
        return FieldBase[static_cast<std::size_t>(teamId)];
    }

    std::array<BattleCore::FieldBase, 2> FieldBase;
};

}  // namespace Modules::BattleCore
