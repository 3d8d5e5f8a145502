/*
 * Picks one language's text vector from the verified tips buffer and copies it into owned strings,
 * so the result does not depend on the file bytes afterwards.
 */
#include "masterdata/TipsList.h"

#include "masterdata/FileFrame.h"
#include "masterdata/schema/tips_generated.h"

namespace Modules::MasterDataDefs {

TipsList TipsList::Load(const Loader::FileSource& files, std::string_view locale) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile), locale);
}

TipsList TipsList::FromBytes(std::span<const std::uint8_t> bytes, std::string_view locale) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::TipsData>(bytes, BinFile);
    // The match is exact: a locale such as ja-JP takes the English vector.
    const auto* texts = locale == JapaneseLocale ? root.ja() : root.en();
    TipsList list;
    if (texts == nullptr) {
        return list;
    }
    list.List.reserve(texts->size());
    for (const auto* text : *texts) {
        list.List.push_back(text->str());
    }
    return list;
}

}  // namespace Modules::MasterDataDefs
