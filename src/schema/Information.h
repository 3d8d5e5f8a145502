#pragma once
// One in-game notice of information.bin. Os: 1 every platform, 2 iOS, 3 Android.

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct Information {
    MasterText Description = std::string();
    MasterText EndDatetime = std::string();
    MasterText Link = std::string();
    MasterText Locale = std::string();
    std::int32_t Os = 0;
    MasterText StartDatetime = std::string();
    MasterText Title = std::string();

    bool operator==(const Information&) const = default;
};

}  // namespace Zorvane::JsonSchema
