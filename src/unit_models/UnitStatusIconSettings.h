#pragma once
// The status icons a unit's follower display shows, one player-side and one enemy-side picture
// per icon id. A new asset has two entries for three ids: an id without an entry shows no icon.

#include "platform/engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Modules::UnitModels {

enum class UnitStatusIconID : std::int32_t { Flag = 0, Goose = 1, Dummy = 2 };

class UnitStatusIconSettings {
public:
    struct IconSet {
        std::shared_ptr<Platform::Engine::Sprite> PlayerSprite;
        std::shared_ptr<Platform::Engine::Sprite> EnemySprite;
    };

    // Indexed by UnitStatusIconID.
    std::vector<IconSet> Icons = std::vector<IconSet>(2);

    // The side's picture of the icon; null for an id without an entry, which the display hides.
    std::shared_ptr<Platform::Engine::Sprite> GetIconSprite(UnitStatusIconID iconID, bool isEnemy) const;
};

}  // namespace Modules::UnitModels
