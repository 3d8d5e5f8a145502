/*
 * Loads the guild constants from one file, keeping just the converted first row after the
 * identifier check and verification.
 */
#include "masterdata/GuildConstList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/FirstRow.h"

namespace Modules::MasterDataDefs {

GuildConstList GuildConstList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

GuildConstList GuildConstList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::GuildConstList>(bytes, BinFile);
    GuildConstList list;
    // An absent or empty row vector throws here, so a list returned by FromBytes always holds
    // values taken from a real row.
    list._data = Detail::ConvertFirstRow(root, BinFile);
    return list;
}

}  // namespace Modules::MasterDataDefs
