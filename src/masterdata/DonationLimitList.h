#pragma once
// The donation limits of donation_limits.bin indexed by league (length highest league + 1, at
// least 1; a later row of the same league wins).

#include <cstdint>
#include <span>
#include <string_view>

#include "masterdata/IndexedRows.h"
#include "masterdata/Loader.h"
#include "schema/DonationLimit.h"

namespace Modules::MasterDataDefs {

class DonationLimitList {
public:
    static constexpr std::string_view BinFile = "donation_limits.bin";
    static constexpr std::string_view Identifier = "EaqN";

    static DonationLimitList Load(const Loader::FileSource& files);
    // A negative league fails with std::out_of_range.
    static DonationLimitList FromBytes(std::span<const std::uint8_t> bytes);

    // The limits of that league; null outside the array or for an empty slot.
    const Zorvane::JsonSchema::DonationLimit* GetByLeague(std::int64_t league) const;

    std::int64_t LeagueSlotCount() const { return _listByLeague.Length(); }

private:
    IndexedRows<Zorvane::JsonSchema::DonationLimit> _listByLeague;
};

}  // namespace Modules::MasterDataDefs
