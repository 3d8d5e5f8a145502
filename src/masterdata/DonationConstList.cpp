/*
 * Checks the file's identifier, verifies its structure and keeps the converted first row as the
 * only data.
 */
#include "masterdata/DonationConstList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/FirstRow.h"

namespace Modules::MasterDataDefs {

DonationConstList DonationConstList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

DonationConstList DonationConstList::FromBytes(std::span<const std::uint8_t> bytes) {
    // This must come first: VerifiedRoot passes no identifier to the verifier, so this is the only
    // test that the bytes belong to this list.
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::DonationConstList>(bytes, BinFile);
    DonationConstList list;
    list._data = Detail::ConvertFirstRow(root, BinFile);
    return list;
}

}  // namespace Modules::MasterDataDefs
