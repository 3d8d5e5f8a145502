/*
 * Finds a status icon by using its id as an index, then picks the side's picture.
 */
#include "unit_models/UnitStatusIconSettings.h"

namespace Modules::UnitModels {

std::shared_ptr<Platform::Engine::Sprite> UnitStatusIconSettings::GetIconSprite(UnitStatusIconID iconID,
                                                                                bool isEnemy) const {
    const auto index = static_cast<std::int32_t>(iconID);
    // With the default two entries, Dummy (2) is already out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= Icons.size()) {
        return nullptr;
    }
    const IconSet& set = Icons[static_cast<std::size_t>(index)];
    return isEnemy ? set.EnemySprite : set.PlayerSprite;
}

}  // namespace Modules::UnitModels
