/*
 * Checks the lookup from a status icon id and a side to a sprite: the id picks an entry of Icons
 * and the flag picks that entry's player or enemy picture.
 */
#include "unit_models/UnitStatusIconSettings.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::UnitStatusIconID;
using Modules::UnitModels::UnitStatusIconSettings;

TEST(UnitStatusIconSettings, GivesTheSidesPictureAndNoneForAnIdWithoutAnEntry) {
    UnitStatusIconSettings settings;
    ASSERT_EQ(settings.Icons.size(), 2u) << "a new asset has two entries";
    auto picture = [] { return std::make_shared<eng::Sprite>(); };
    // Each picture() call makes a new Sprite, so the four pointers differ and a swapped side or
    // entry fails the comparisons.
    settings.Icons[0] = {picture(), picture()};
    settings.Icons[1] = {picture(), picture()};

    EXPECT_EQ(settings.GetIconSprite(UnitStatusIconID::Flag, false), settings.Icons[0].PlayerSprite);
    EXPECT_EQ(settings.GetIconSprite(UnitStatusIconID::Flag, true), settings.Icons[0].EnemySprite);
    EXPECT_EQ(settings.GetIconSprite(UnitStatusIconID::Goose, true), settings.Icons[1].EnemySprite);
    // The third id has no entry: no picture, so the follower display hides the icon.
    EXPECT_EQ(settings.GetIconSprite(UnitStatusIconID::Dummy, false), nullptr);
    EXPECT_EQ(settings.GetIconSprite(UnitStatusIconID::Dummy, true), nullptr);
    // Minus one lies below the first entry, so the lookup has to hold at the lower end of the
    // range too.
    EXPECT_EQ(settings.GetIconSprite(static_cast<UnitStatusIconID>(-1), true), nullptr);
}

}  // namespace
