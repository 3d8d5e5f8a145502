#pragma once
// The card request and donation limits of one league (donation_limits.bin).

#include <cstdint>

namespace Zorvane::JsonSchema {

struct DonationLimit {
    std::int32_t League = 0;
    std::int32_t MaxDonationPoints = 0;
    std::int32_t NormalLimitCount = 0;
    std::int32_t NormalRequestLimitCount = 0;
    std::int32_t RareLimitCount = 0;
    std::int32_t RareRequestLimitCount = 0;
    std::int32_t SuperLimitCount = 0;
    std::int32_t SuperRequestLimitCount = 0;

    bool operator==(const DonationLimit&) const = default;
};

}  // namespace Zorvane::JsonSchema
