/*
 * Loads the ranking seasons with their date texts already parsed, so that finding the current
 * season only compares dates. File order is kept because the search stops at the first match,
 * which decides between overlapping seasons.
 */
#include "masterdata/RankingScheduleList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

namespace {
std::optional<Common::DateTime> ParseIfPresent(const Zorvane::JsonSchema::MasterText& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return Common::DateTime::Parse(*text);
}
}  // namespace

RankingScheduleList RankingScheduleList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

RankingScheduleList RankingScheduleList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::RankingSchedulesList>(bytes, BinFile);
    RankingScheduleList list;
    list._list.reserve(root.list() == nullptr ? 0 : root.list()->size());
    Detail::ForEachRow(root, [&](const auto& row) {
        RankingScheduleInfo info{Converter::ConvertToJsonObj(row), std::nullopt, std::nullopt};
        // Parses from the record already stored in info; a parse error here aborts the whole load
        // rather than dropping one season.
        info.StartDateTime = ParseIfPresent(info.RankingSchedules.StartDatetime);
        info.EndDateTime = ParseIfPresent(info.RankingSchedules.EndDatetime);
        list._list.push_back(std::move(info));
    });
    return list;
}

const Zorvane::JsonSchema::RankingSchedules* RankingScheduleList::GetCurrentData(const Common::DateTime& now) const {
    for (const auto& info : _list) {
        // Each date is tested for presence before it is dereferenced. With an end of 12:00:00, a
        // now of exactly 12:00:00 still matches, because only an end earlier than now is skipped.
        if (!info.StartDateTime || *info.StartDateTime > now || !info.EndDateTime || *info.EndDateTime < now) {
            continue;
        }
        return &info.RankingSchedules;
    }
    return nullptr;
}

}  // namespace Modules::MasterDataDefs
