#pragma once
// The ranking seasons of ranking_schedules.bin in file order, each with its start and end parsed
// once at load (an absent or empty date stays unset). Dates are UTC; the current season is the
// first whose start is not after and whose end is not before now, both ends inclusive, and a
// season missing either date is never current.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"
#include "masterdata/Loader.h"
#include "schema/RankingSchedules.h"

namespace Modules::MasterDataDefs {

class RankingScheduleList {
public:
    static constexpr std::string_view BinFile = "ranking_schedules.bin";
    static constexpr std::string_view Identifier = "C11n";

    struct RankingScheduleInfo {
        Zorvane::JsonSchema::RankingSchedules RankingSchedules;
        std::optional<Common::DateTime> StartDateTime;
        std::optional<Common::DateTime> EndDateTime;
    };

    static RankingScheduleList Load(const Loader::FileSource& files);
    // A non-empty date that does not parse fails with Common::FormatError.
    static RankingScheduleList FromBytes(std::span<const std::uint8_t> bytes);

    // The season running at now (the server-adjusted UTC clock), or null.
    const Zorvane::JsonSchema::RankingSchedules* GetCurrentData(const Common::DateTime& now) const;

    const std::vector<RankingScheduleInfo>& Items() const { return _list; }

private:
    std::vector<RankingScheduleInfo> _list;
};

}  // namespace Modules::MasterDataDefs
