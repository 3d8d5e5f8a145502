/*
 * Describes one chest kind as plain numbers that all start at zero, with value comparison and no
 * checks that a minimum stays below its maximum.
 */
#pragma once
// One chest kind of chests.bin: how it is obtained, when it opens and what it holds.

#include <cstdint>

namespace Zorvane::JsonSchema {

struct Chests {
    std::int32_t AcquisitionClass = 0;
    std::int32_t CardId = 0;
    std::int32_t CardQuantity = 0;
    std::int32_t ChestId = 0;
    std::int32_t ChestType = 0;
    std::int32_t Experience = 0;
    std::int32_t GemMax = 0;
    std::int32_t GemMin = 0;
    std::int32_t GoldMax = 0;
    std::int32_t GoldMin = 0;
    std::int32_t League = 0;
    std::int32_t NormalCount = 0;
    std::int32_t NormalKindCount = 0;
    std::int32_t RareCount = 0;
    std::int32_t RareKindCount = 0;
    std::int32_t SpecialCount = 0;
    // The four special probabilities are floats, unlike the whole-number counts around them;
    // nothing here makes them add up to one.
    float SpecialNormalProbability = 0.0f;
    float SpecialRareProbability = 0.0f;
    float SpecialSuperProbability = 0.0f;
    float SpecialUltraProbability = 0.0f;
    std::int32_t SuperCount = 0;
    std::int32_t SuperKindCount = 0;
    std::int32_t UltraCount = 0;
    std::int32_t UltraKindCount = 0;
    std::int32_t WaitTime = 0;

    // Compares the probabilities exactly, without a tolerance.
    bool operator==(const Chests&) const = default;
};

}  // namespace Zorvane::JsonSchema
