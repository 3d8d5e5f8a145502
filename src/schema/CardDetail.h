/*
 * Keeps one card's motion names and two named star ratings as plain data, tied to the card by its
 * id.
 */
#pragma once
// The card detail screen's texts of one card (card_detail.bin).

#include <cstdint>

#include "schema/MasterText.h"

namespace Zorvane::JsonSchema {

struct CardDetail {
    MasterText CardDetailFifthMotionName = std::string();
    MasterText CardDetailFirstMotionName = std::string();
    MasterText CardDetailFirstParameterName = std::string();
    // A float, so it can hold part of a star.
    float CardDetailFirstParameterStarCount = 0.0f;
    MasterText CardDetailFourthMotionName = std::string();
    MasterText CardDetailSecondMotionName = std::string();
    MasterText CardDetailSecondParameterName = std::string();
    float CardDetailSecondParameterStarCount = 0.0f;
    MasterText CardDetailThirdMotionName = std::string();
    std::int32_t CardId = 0;

    // Star counts must match exactly; there is no tolerance.
    bool operator==(const CardDetail&) const = default;
};

}  // namespace Zorvane::JsonSchema
