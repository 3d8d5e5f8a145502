/*
 * Reduces a unit's battle statuses to three bits and scans the table for the first row that fits.
 * Both public getters go through FindRow, so the same statuses and card take colour and curve from
 * the same row. When no row fits, they fall back to the caller's default colour and to a null
 * curve.
 */
#include "unit_models/UnitEffectedColor.h"

namespace Modules::UnitModels {

using BattleInterface::StatusFlags;

ColorFlags UnitEffectedColor::Flags::ColorFlags() const {
    using F = Modules::UnitModels::ColorFlags;
    // The alias is needed because this method's own name hides the enum inside the class.
    F flags = F::None;
    if (Stun) flags = flags | F::Stun;
    if (SpeedUp) flags = flags | F::SpeedUp;
    if (SpeedDown) flags = flags | F::SpeedDown;
    return flags;
}

ColorFlags UnitEffectedColor::GetColorFlags(StatusFlags statusFlags) {
    ColorFlags flags = ColorFlags::None;
    if (BattleInterface::HasAny(statusFlags, StatusFlags::Stun)) {
        flags = flags | ColorFlags::Stun;
    }
    if (BattleInterface::HasAny(statusFlags, StatusFlags::AttackSpeedUp | StatusFlags::MoveSpeedUp)) {
        flags = flags | ColorFlags::SpeedUp;
    }
    if (BattleInterface::HasAny(statusFlags, StatusFlags::AttackSpeedDown | StatusFlags::MoveSpeedDown)) {
        flags = flags | ColorFlags::SpeedDown;
    }
    return flags;
}

const UnitEffectedColor::Flags* UnitEffectedColor::FindRow(StatusFlags statusFlags, std::int32_t cardId) const {
    const ColorFlags present = GetColorFlags(statusFlags);
    for (const Flags& row : EffectedFlags) {
        // Extra statuses do not block a row: one requiring Stun (1) fits a unit with Stun and
        // SpeedUp (3), as 1 & 3 is 1. A row with no status ticked requires 0 and so fits even an
        // unaffected unit.
        if (CheckColorFlags(row.ColorFlags(), present) && (row.CardId == 0 || row.CardId == cardId)) {
            return &row;
        }
    }
    return nullptr;
}

Platform::Engine::Color UnitEffectedColor::GetColor(Platform::Engine::Color defaultColor, StatusFlags statusFlags,
                                                    std::int32_t cardId) const {
    const Flags* row = FindRow(statusFlags, cardId);
    return row != nullptr ? row->Color : defaultColor;
}

const Platform::Engine::AnimationCurve* UnitEffectedColor::GetAnimationCurve(StatusFlags statusFlags,
                                                                             std::int32_t cardId) const {
    const Flags* row = FindRow(statusFlags, cardId);
    // Points into EffectedFlags, so changing that vector can invalidate it.
    return row != nullptr ? &row->Curve : nullptr;
}

}  // namespace Modules::UnitModels
