#pragma once
// Reading master-data files. A file is one FlatBuffers buffer: root offset at bytes 0-3, the
// table's four-character identifier at bytes 4-7. Loading goes: read the bytes, check the
// identifier, verify the whole buffer, then read rows; nothing is read before the verifier
// has proved every offset, vector and string lies inside the file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Modules::MasterDataDefs {

class Loader {
public:
    static constexpr std::string_view InvalidIDError = "Invalid ID on ";
    static constexpr std::string_view CannotReadError = "Cannot read ";

    // Where the files come from: answers the whole file of that name, or nothing when it cannot
    // be read. The holder reads through the data paths' reader; tests use a plain folder.
    using FileSource = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view fileName)>;

    // A source over the files of one folder; a name that is not a plain file name reads nothing.
    static FileSource FolderSource(std::filesystem::path folder);

    // The whole file dataFolder/fileName. Throws MasterDataIOError "Cannot read " + fileName when
    // the file is absent, unreadable or empty.
    static std::vector<std::uint8_t> ReadFromBinaryFile(const std::filesystem::path& dataFolder,
                                                        std::string_view fileName);
    // The same through a source: nothing or no bytes at all fail with "Cannot read " + fileName.
    static std::vector<std::uint8_t> ReadFromBinaryFile(const FileSource& source, std::string_view fileName);

    // Throws MasterDataIOError "Invalid ID on " + fileName unless bytes 4-7 equal identifier
    // (case-sensitive); std::out_of_range when the buffer is too short to hold an identifier.
    static void CheckIdentifier(std::span<const std::uint8_t> bytes, std::string_view identifier,
                                std::string_view fileName);
};

}  // namespace Modules::MasterDataDefs
