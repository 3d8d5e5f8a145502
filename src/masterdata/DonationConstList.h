#pragma once
// The guild donation constants: the first row of donation_const.bin; later rows are ignored.

#include <cstdint>
#include <span>
#include <string_view>

#include "masterdata/Loader.h"
#include "schema/DonationConst.h"

namespace Modules::MasterDataDefs {

class DonationConstList {
public:
    static constexpr std::string_view BinFile = "donation_const.bin";
    static constexpr std::string_view Identifier = "k3Tu";

    static DonationConstList Load(const Loader::FileSource& files);
    // A file without a row fails with std::out_of_range.
    static DonationConstList FromBytes(std::span<const std::uint8_t> bytes);

    const Zorvane::JsonSchema::DonationConst& GetData() const { return _data; }

private:
    Zorvane::JsonSchema::DonationConst _data;
};

}  // namespace Modules::MasterDataDefs
