#pragma once
// The design constants of the built-in sample data: a new asset's values with the two tutorial
// decks drawn from the sample card set (eight playable cards each).

#include "unit_models/GameDesignConstantsBehaviour.h"

namespace Modules::UnitModels {

GameDesignFrontEndConstants SampleGameDesignFrontEndConstants();

}  // namespace Modules::UnitModels
