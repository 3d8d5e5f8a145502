#pragma once

namespace Modules::UnitModels {

// Marks a model's battle view logic (the unit, spell and item views of the battle screen): a model
// made for a menu has every such component switched off, and effect activators follow only an
// animator whose object carries one.
class IModelBattleLogic {
public:
    virtual ~IModelBattleLogic() = default;
};

}  // namespace Modules::UnitModels
