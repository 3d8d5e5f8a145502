/*
 * Looks up a unit's item and motion settings by name and hands its initial play speeds to an
 * animator. Both lookups return pointers into their vectors, so replacing or growing a list can
 * invalidate them.
 */
#include "unit_models/UnitVisualSettings.h"

#include <algorithm>

namespace Modules::UnitModels {

namespace {

constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal takes only b's start and would read past
    // a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

UnitVisualSettings::MovingSettings::MovingSettings(std::string motionName, float rootNodeSpeed)
    : MotionName(std::move(motionName)),
      MotionPlaySpeedParamHash(Platform::Engine::Animator::StringToHash(MotionName + "PlaySpeed")),
      RootNodeSpeed(rootNodeSpeed) {}

const UnitVisualSettings::ItemSettings* UnitVisualSettings::GetItemSettings(std::string_view itemName) const {
    for (const ItemSettings& item : ItemSettingsList) {
        if (EqualsIgnoringCase(item.Name, itemName)) {
            return &item;
        }
    }
    return nullptr;
}

const UnitVisualSettings::MovingSettings* UnitVisualSettings::GetMovingSettings(std::string_view motionName) const {
    for (const MovingSettings& moving : _movingSettingsList) {
        if (moving.MotionName == motionName) {
            return &moving;
        }
    }
    return nullptr;
}

void UnitVisualSettings::ApplyCustomPlaySpeedTo(Platform::Engine::Animator& animator) const {
    for (const PlaySpeedSettings& entry : _initialPlaySpeedSettings) {
        entry.ApplyCustomPlaySpeedTo(animator);
    }
}

}  // namespace Modules::UnitModels
