#pragma once
// Reading master-data files. A file is one FlatBuffers buffer: root offset at bytes 0-3, the
// table's four-character identifier at bytes 4-7. Loading goes: read the bytes, check the
// identifier, verify the whole buffer, then read rows; nothing is read before the verifier
// has proved every offset, vector and string lies inside the file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace Modules::MasterDataDefs {

class Loader {
public:
    static constexpr std::string_view InvalidIDError = "Invalid ID on ";
    static constexpr std::string_view CannotReadError = "Cannot read ";

    // The whole file dataFolder/fileName. Throws MasterDataIOError "Cannot read " + fileName when
    // the file is absent, unreadable or empty.
    static std::vector<std::uint8_t> ReadFromBinaryFile(const std::filesystem::path& dataFolder,
                                                        std::string_view fileName);

    // Throws MasterDataIOError "Invalid ID on " + fileName unless bytes 4-7 equal identifier
    // (case-sensitive); std::out_of_range when the buffer is too short to hold an identifier.
    static void CheckIdentifier(std::span<const std::uint8_t> bytes, std::string_view identifier,
                                std::string_view fileName);
};

}  // namespace Modules::MasterDataDefs
