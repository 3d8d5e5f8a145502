#pragma once
// The guild waiting times: the first row of guild_const.bin; later rows are ignored.

#include <cstdint>
#include <span>
#include <string_view>

#include "masterdata/Loader.h"
#include "schema/GuildConst.h"

namespace Modules::MasterDataDefs {

class GuildConstList {
public:
    static constexpr std::string_view BinFile = "guild_const.bin";
    static constexpr std::string_view Identifier = "Qa2G";

    static GuildConstList Load(const Loader::FileSource& files);
    // A file without a row fails with std::out_of_range.
    static GuildConstList FromBytes(std::span<const std::uint8_t> bytes);

    const Zorvane::JsonSchema::GuildConst& GetData() const { return _data; }

private:
    Zorvane::JsonSchema::GuildConst _data;
};

}  // namespace Modules::MasterDataDefs
