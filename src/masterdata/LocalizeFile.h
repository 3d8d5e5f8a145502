#pragma once
// Reads the rows of localize.bin for the string table. Rows keep absent fields absent: a row
// without a key or without a text is the table's business, not the reader's.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "localization/LocalizeList.h"

namespace Modules::MasterDataDefs {

class LocalizeFile {
public:
    // The rows of dataFolder/localize.bin in file order. Throws MasterDataIOError "Cannot read
    // localize.bin" / "Invalid ID on localize.bin", std::out_of_range for a damaged file.
    static std::vector<LocalizeRow> Load(const std::filesystem::path& dataFolder);
    static std::vector<LocalizeRow> FromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace Modules::MasterDataDefs
