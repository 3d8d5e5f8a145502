/*
 * Keeps the league rows in one vector sorted by rating threshold, plus an index from league number
 * to position in that vector. The order of loading matters: convert, sort, size the index, then
 * fill it.
 */
#include "masterdata/LeagueInfoList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

LeagueInfoList LeagueInfoList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

LeagueInfoList LeagueInfoList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::LeagueInfoList>(bytes, BinFile);
    LeagueInfoList list;
    // Starting at -1 gives an empty file an index of length 0. Rows of every class count, so a
    // league without a class-1 row still gets a slot, left empty.
    std::int64_t maxLeague = -1;
    Detail::ForEachRow(root, [&](const auto& row) {
        list._listByPoints.push_back(Converter::ConvertToJsonObj(row));
        maxLeague = std::max<std::int64_t>(maxLeague, list._listByPoints.back().League);
    });
    std::stable_sort(list._listByPoints.begin(), list._listByPoints.end(),
                     [](const auto& a, const auto& b) { return a.RatingPointQuantity < b.RatingPointQuantity; });
    list._listByLeague = IndexedRows<std::size_t>(maxLeague + 1);
    // Must follow the sort, because it records positions that sorting would change.
    list.SetupInternal();
    return list;
}

void LeagueInfoList::SetupInternal() {
    for (std::size_t i = 0; i < _listByPoints.size(); ++i) {
        const auto& row = _listByPoints[i];
        if (row.ClassNo != 1) {
            continue;
        }
        if (row.League < 0) {
            throw std::out_of_range(std::string(BinFile) + ": negative league " + std::to_string(row.League));
        }
        _listByLeague.Set(row.League, i);
    }
}

const Zorvane::JsonSchema::LeagueInfo* LeagueInfoList::GetByRatingPoint(std::int32_t ratingPoint) const {
    // Walks from the highest threshold down. With thresholds 0, 100, 100, 200 and a rating of 150,
    // it skips 200 and returns the second 100 row, which the stable sort left as the later one in
    // the file.
    for (auto it = _listByPoints.rbegin(); it != _listByPoints.rend(); ++it) {
        if (ratingPoint >= it->RatingPointQuantity) {
            return &*it;
        }
    }
    return nullptr;
}

const Zorvane::JsonSchema::LeagueInfo* LeagueInfoList::GetByLeague(std::int64_t league) const {
    const auto* index = _listByLeague.Get(league);
    return index == nullptr ? nullptr : &_listByPoints[*index];
}

}  // namespace Modules::MasterDataDefs
