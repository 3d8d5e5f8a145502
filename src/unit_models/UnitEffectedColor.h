#pragma once
// The tint of a unit under status effects: rows tried in order, the first whose required statuses
// are all present and whose card matches (0: any card) gives the colour and its alpha curve. A
// general row placed before a more specific one hides it.

#include "battle_interface/StatusFlags.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/tween/AnimationCurve.h"

#include <cstdint>
#include <vector>

namespace Modules::UnitModels {

enum class ColorFlags : std::int32_t { None = 0, Stun = 1, SpeedUp = 2, SpeedDown = 4 };

constexpr ColorFlags operator|(ColorFlags a, ColorFlags b) {
    return static_cast<ColorFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ColorFlags operator&(ColorFlags a, ColorFlags b) {
    return static_cast<ColorFlags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

class UnitEffectedColor {
public:
    struct Flags {
        bool Stun = false;
        bool SpeedUp = false;
        bool SpeedDown = false;
        // 0: any card.
        std::int32_t CardId = 0;
        Platform::Engine::Color Color;
        // The tint's alpha over time.
        Platform::Engine::AnimationCurve Curve;

        // The statuses the row requires.
        Modules::UnitModels::ColorFlags ColorFlags() const;
    };

    std::vector<Flags> EffectedFlags;

    // Stun from Stun, SpeedUp from either speed-up, SpeedDown from either speed-down.
    static ColorFlags GetColorFlags(BattleInterface::StatusFlags statusFlags);
    // Every flag of required is in present.
    static bool CheckColorFlags(ColorFlags required, ColorFlags present) { return (required & present) == required; }

    // The first matching row's colour, else defaultColor.
    Platform::Engine::Color GetColor(Platform::Engine::Color defaultColor, BattleInterface::StatusFlags statusFlags,
                                     std::int32_t cardId) const;
    // The first matching row's curve, else null; it lives as long as this table.
    const Platform::Engine::AnimationCurve* GetAnimationCurve(BattleInterface::StatusFlags statusFlags,
                                                              std::int32_t cardId) const;

private:
    const Flags* FindRow(BattleInterface::StatusFlags statusFlags, std::int32_t cardId) const;
};

}  // namespace Modules::UnitModels
