#pragma once
// The guild donation constants (donation_const.bin, first row): the card-request wait in seconds
// and what a donor earns per card of each rarity.

#include <cstdint>

namespace Zorvane::JsonSchema {

struct DonationConst {
    std::int32_t NormalDonationExperience = 0;
    std::int32_t NormalDonationGold = 0;
    std::int32_t NormalDonationPoints = 0;
    std::int32_t RareDonationExperience = 0;
    std::int32_t RareDonationGold = 0;
    std::int32_t RareDonationPoints = 0;
    std::int32_t SuperDonationExperience = 0;
    std::int32_t SuperDonationGold = 0;
    std::int32_t SuperDonationPoints = 0;
    std::int32_t WaitTime = 0;

    bool operator==(const DonationConst&) const = default;
};

}  // namespace Zorvane::JsonSchema
