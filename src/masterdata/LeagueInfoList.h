#pragma once
// The league classes of league.bin: every row sorted stably by the rating from which it applies,
// and the class-1 row of each league by league number.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "masterdata/IndexedRows.h"
#include "schema/LeagueInfo.h"

namespace Modules::MasterDataDefs {

class LeagueInfoList {
public:
    static constexpr std::string_view BinFile = "league.bin";
    static constexpr std::string_view Identifier = "PI8V";

    static LeagueInfoList Load(const std::filesystem::path& dataFolder);
    // A class-1 row with a negative league fails with std::out_of_range.
    static LeagueInfoList FromBytes(std::span<const std::uint8_t> bytes);

    // The row with the highest threshold not above the rating (equal thresholds: the later row of
    // the file); null when the rating is below every threshold.
    const Zorvane::JsonSchema::LeagueInfo* GetByRatingPoint(std::int32_t ratingPoint) const;
    // The class-1 row of the league; null outside the array or for a league without one.
    const Zorvane::JsonSchema::LeagueInfo* GetByLeague(std::int64_t league) const;
    // The highest league number of the file; -1 for an empty file.
    std::int64_t GetMaxLeague() const { return _listByLeague.Length() - 1; }

private:
    void SetupInternal();

    std::vector<Zorvane::JsonSchema::LeagueInfo> _listByPoints;
    IndexedRows<std::size_t> _listByLeague;  // index into _listByPoints
};

}  // namespace Modules::MasterDataDefs
