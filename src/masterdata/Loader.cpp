/*
 * Fetches a master file as bytes, from a folder or through a FileSource callback, and checks the
 * identifier inside it. Both read paths end in the same MasterDataIOError whether the file is
 * missing, unreadable or empty, so callers never receive an empty buffer.
 */
#include "masterdata/Loader.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "masterdata/MasterDataErrors.h"

namespace Modules::MasterDataDefs {

namespace {
// A FlatBuffers file starts with a 4-byte root offset; the identifier fills bytes 4 to 7.
constexpr std::size_t IdentifierOffset = 4;
constexpr std::size_t IdentifierLength = 4;

// The whole file in one read of its size; nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::filesystem::path& file) {
    // A folder opens as a stream on some systems and reports a meaningless size.
    std::error_code error;
    // The error_code overload reports a failed status query as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    // The stream was opened at its end, so this position is the size; the seek back to 0 must come
    // before the read.
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        return std::nullopt;
    }
    return bytes;
}
}  // namespace

std::vector<std::uint8_t> Loader::ReadFromBinaryFile(const std::filesystem::path& dataFolder,
                                                     std::string_view fileName) {
    const auto fail = [&] { return MasterDataIOError(std::string(CannotReadError) + std::string(fileName)); };
    auto bytes = ReadWhole(dataFolder / std::filesystem::path(fileName));
    if (!bytes || bytes->empty()) {
        throw fail();
    }
    return std::move(*bytes);
}

Loader::FileSource Loader::FolderSource(std::filesystem::path folder) {
    return [folder = std::move(folder)](std::string_view fileName) -> std::optional<std::vector<std::uint8_t>> {
        // "dialog.bin" passes, while "sub/dialog.bin" has a parent path and yields nothing, which
        // the caller sees as an unreadable file.
        const std::filesystem::path name(fileName);
        // Only a single plain name: no folder part, no "..", nothing absolute.
        if (name.empty() || name.has_parent_path() || name.has_root_path() || name == "." || name == "..") {
            return std::nullopt;
        }
        return ReadWhole(folder / name);
    };
}

std::vector<std::uint8_t> Loader::ReadFromBinaryFile(const FileSource& source, std::string_view fileName) {
    // An unset source counts as nothing read, since calling an empty std::function would throw
    // std::bad_function_call instead.
    auto bytes = source ? source(fileName) : std::nullopt;
    if (!bytes || bytes->empty()) {
        throw MasterDataIOError(std::string(CannotReadError) + std::string(fileName));
    }
    return std::move(*bytes);
}

void Loader::CheckIdentifier(std::span<const std::uint8_t> bytes, std::string_view identifier,
                             std::string_view fileName) {
    if (identifier.size() != IdentifierLength) {
        throw std::invalid_argument("FlatBuffers: file identifier must be length 4");
    }
    // At least 8 bytes are needed, or the comparison below would read past the end.
    if (bytes.size() < IdentifierOffset + IdentifierLength) {
        throw std::out_of_range(std::string(fileName) + ": file too short for its identifier");
    }
    for (std::size_t i = 0; i < IdentifierLength; ++i) {
        if (static_cast<char>(bytes[IdentifierOffset + i]) != identifier[i]) {
            throw MasterDataIOError(std::string(InvalidIDError) + std::string(fileName));
        }
    }
}

}  // namespace Modules::MasterDataDefs
