#include "masterdata/Loader.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "masterdata/MasterDataErrors.h"

namespace Modules::MasterDataDefs {

namespace {
constexpr std::size_t IdentifierOffset = 4;
constexpr std::size_t IdentifierLength = 4;
}  // namespace

std::vector<std::uint8_t> Loader::ReadFromBinaryFile(const std::filesystem::path& dataFolder,
                                                     std::string_view fileName) {
    const auto fail = [&] { return MasterDataIOError(std::string(CannotReadError) + std::string(fileName)); };
    std::ifstream in(dataFolder / std::filesystem::path(fileName), std::ios::binary);
    if (!in) {
        throw fail();
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || bytes.empty()) {
        throw fail();
    }
    return bytes;
}

void Loader::CheckIdentifier(std::span<const std::uint8_t> bytes, std::string_view identifier,
                             std::string_view fileName) {
    if (identifier.size() != IdentifierLength) {
        throw std::invalid_argument("FlatBuffers: file identifier must be length 4");
    }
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
