/*
 * Filters the notices while walking the verified rows: locale first, then platform, then dates.
 * Items are built here directly from the row, without Converter, because the date strings must be
 * parsed.
 */
#include "masterdata/InformationList.h"

#include <optional>
#include <string>

#include "foundation/Log.h"
#include "masterdata/FileFrame.h"
#include "masterdata/schema/information_generated.h"

namespace Modules::MasterDataDefs {

namespace {

// An absent string gives a default-built MasterText, not one built from an empty string.
Zorvane::JsonSchema::MasterText Text(const flatbuffers::String* s) {
    return s == nullptr ? Zorvane::JsonSchema::MasterText() : Zorvane::JsonSchema::MasterText(s->str());
}

std::optional<Common::DateTime> ParseDate(const flatbuffers::String* s) {
    return s == nullptr ? std::nullopt : Common::DateTime::TryParse(s->string_view());
}

}  // namespace

InformationList InformationList::Load(const Loader::FileSource& files, std::string_view locale, std::int32_t os) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile), locale, os);
}

InformationList InformationList::FromBytes(std::span<const std::uint8_t> bytes, std::string_view locale,
                                           std::int32_t os) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::InformationList>(bytes, BinFile);
    InformationList list;
    std::size_t index = 0;
    Detail::ForEachRow(root, [&](const Zorvane::FlatBuffers::InformationData& row) {
        // Counted before any filter, so the logged number is the row's position in the file, not
        // among the kept notices.
        const std::size_t rowIndex = index++;
        if (row.locale() == nullptr || row.locale()->string_view() != locale) {
            return;
        }
        // With os 3, rows marked 1 or 3 pass and rows marked 2 do not; with os 1, only rows marked
        // 1 pass.
        if (row.os() != EveryOs && row.os() != os) {
            return;
        }
        const auto start = ParseDate(row.start_datetime());
        const auto end = ParseDate(row.end_datetime());
        if (!start || !end) {
            Common::Log::Warning(std::string(BinFile) + ": notice row " + std::to_string(rowIndex) +
                                 " dropped, its start or end date cannot be read");
            return;
        }
        list.List.push_back(Item{*start, *end, Text(row.title()), Text(row.description()), Text(row.link())});
    });
    return list;
}

}  // namespace Modules::MasterDataDefs
