#pragma once

#include <cstdint>

namespace Modules::UnitModels {

// Which of a side's materials a renderer shows: the normal tinted one or the see-through one.
enum class MaterialVariant : std::int32_t { Tint = 0, Alpha = 1 };

}  // namespace Modules::UnitModels
