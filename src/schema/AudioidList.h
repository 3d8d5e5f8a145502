#pragma once
// One sound of audioid_list.bin (the row record; the typed sound list shares the short name).

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct AudioidList {
    MasterText AudioClip = std::string();
    std::int32_t AudioCount = 0;
    MasterText AudioId = std::string();
    std::int32_t AudioMode = 0;
    std::int32_t AudioRatio = 0;
    float AudioVolume = 0.0f;

    bool operator==(const AudioidList&) const = default;
};

}  // namespace Zorvane::JsonSchema
