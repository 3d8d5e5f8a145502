/*
 * Turns the localize.bin buffer into owned rows: the identifier check and the verifier run before
 * the first row is read, and each row's key and texts are copied out of the buffer.
 */
#include "masterdata/LocalizeFile.h"

#include <optional>
#include <string>

#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"
#include "masterdata/schema/localize_generated.h"

namespace Modules::MasterDataDefs {

namespace {
std::optional<std::string> Text(const flatbuffers::String* text) {
    // A field absent from the row gives nullopt, while a present but empty string stays an empty
    // string, so the two remain distinguishable.
    if (text == nullptr) {
        return std::nullopt;
    }
    return text->str();
}
}  // namespace

std::vector<LocalizeRow> LocalizeFile::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, LocalizeList::FileName));
}

std::vector<LocalizeRow> LocalizeFile::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, LocalizeList::FileIdentifier, LocalizeList::FileName);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::LocalizeList>(bytes, LocalizeList::FileName);
    std::vector<LocalizeRow> rows;
    rows.reserve(root.list() == nullptr ? 0 : root.list()->size());
    Detail::ForEachRow(root, [&](const Zorvane::FlatBuffers::LocalizeData& row) {
        rows.push_back({Text(row.key()), Text(row.ja()), Text(row.en())});
    });
    return rows;
}

}  // namespace Modules::MasterDataDefs
