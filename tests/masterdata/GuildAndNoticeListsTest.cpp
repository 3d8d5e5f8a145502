// Guild, donation, mission, ranking and notice lists: single rows, keyed stages, current seasons
// and the notice filter.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "MasterFileBuilder.h"
#include "foundation/Errors.h"
#include "foundation/Log.h"
#include "masterdata/DonationConstList.h"
#include "masterdata/DonationLimitList.h"
#include "masterdata/GuildConstList.h"
#include "masterdata/InformationList.h"
#include "masterdata/MissionStageList.h"
#include "masterdata/RankingScheduleList.h"
#include "masterdata/schema/donation_const_generated.h"
#include "masterdata/schema/donation_limits_generated.h"
#include "masterdata/schema/guild_const_generated.h"
#include "masterdata/schema/information_generated.h"
#include "masterdata/schema/mission_stages_generated.h"
#include "masterdata/schema/ranking_schedules_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;
using Modules::Common::DateTime;
using MasterDataTest::BuildFile;
using MasterDataTest::Rows;

namespace {

// Builds small master files in memory and checks what the guild, donation, mission, ranking and
// notice lists answer after FromBytes. Helpers turn plain C++ values into rows, BuildFile wraps
// them in a file with its identifier, and the tests query the loaded list. A null text or an empty
// optional leaves a field out of its row, which the lists can tell from a present but empty text.
// Notices are filtered while loading, whereas a ranking season is chosen at lookup from the time
// passed in.
flatbuffers::Offset<flatbuffers::String> Maybe(flatbuffers::FlatBufferBuilder& fbb, const char* text) {
    return text ? fbb.CreateString(text) : flatbuffers::Offset<flatbuffers::String>();
}

// Rows get the ids 1, 2, 3 and so on in file order, so an expected id names the row's position and
// 0 is free to mean no season.
std::vector<std::uint8_t> Seasons(const std::vector<std::pair<const char*, const char*>>& startAndEnd) {
    return BuildFile<fb::RankingSchedulesData, fb::RankingSchedulesListBuilder>(
        "C11n", [&](flatbuffers::FlatBufferBuilder& fbb) {
            std::vector<flatbuffers::Offset<fb::RankingSchedulesData>> rows;
            int id = 0;
            for (const auto& entry : startAndEnd) {
                const auto start = std::get<0>(entry);
                const auto end = std::get<1>(entry);
                // Both strings are finished before the table builder starts, because FlatBuffers
                // does not allow a string to be created while a table is open.
                const auto s = Maybe(fbb, start);
                const auto e = Maybe(fbb, end);
                fb::RankingSchedulesDataBuilder b(fbb);
                b.add_ranking_schedule_id(++id);
                if (start) b.add_start_datetime(s);
                if (end) b.add_end_datetime(e);
                rows.push_back(b.Finish());
            }
            return rows;
        });
}

// The default dates form a readable period, so a case spells out dates just where they matter.
// Setting one to nullptr leaves that field out of the row.
struct Notice {
    const char* locale;
    int os;
    const char* start = "2030-01-01 00:00:00";
    const char* end = "2030-02-01 00:00:00";
};

std::vector<std::uint8_t> Notices(const std::vector<Notice>& notices) {
    return BuildFile<fb::InformationData, fb::InformationListBuilder>("qCvg", [&](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<fb::InformationData>> rows;
        int n = 0;
        for (const auto& notice : notices) {
            const auto locale = Maybe(fbb, notice.locale);
            // The title carries the row's zero-based place in the file, so the titles left after
            // filtering show which rows were kept and in what order.
            const auto title = fbb.CreateString("notice " + std::to_string(n++));
            const auto start = Maybe(fbb, notice.start);
            const auto end = Maybe(fbb, notice.end);
            fb::InformationDataBuilder b(fbb);
            if (notice.locale) b.add_locale(locale);
            b.add_title(title);
            b.add_os(notice.os);
            if (notice.start) b.add_start_datetime(start);
            if (notice.end) b.add_end_datetime(end);
            rows.push_back(b.Finish());
        }
        return rows;
    });
}

std::vector<std::string> Titles(const md::InformationList& list) {
    std::vector<std::string> titles;
    for (const auto& item : list.List) {
        // A notice without a title shows up as "?" instead of vanishing, so the lengths still
        // agree with the list.
        titles.push_back(item.Title.value_or("?"));
    }
    return titles;
}

// Redirects the log for the lifetime of the object. The sink is shared by the whole program and
// holds this object's address, so two captures must not overlap and the object must not be moved.
class LogCapture {
public:
    LogCapture() {
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // Clearing the sink keeps later log lines from being written into a destroyed vector.
    ~LogCapture() { Modules::Common::Log::SetSink(nullptr); }
    std::vector<std::string> lines;
};

}  // namespace

TEST(GuildAndNoticeLists, CurrentRankingSeasonIncludesBothEnds) {
    // Rows 1, 2 and 5 lack a usable start or end and are never current, yet they do not fail the
    // load. Rows 3 and 4 overlap from 15 to 31 January.
    const auto list = md::RankingScheduleList::FromBytes(Seasons({{"", "2030-01-31 00:00:00"},
                                                                  {"2030-01-01 00:00:00", ""},
                                                                  {"2030-01-01 00:00:00", "2030-01-31 00:00:00"},
                                                                  {"2030-01-15 00:00:00", "2030-02-15 00:00:00"},
                                                                  {nullptr, nullptr}}));
    struct Case {
        DateTime now;
        int season;  // 0: none
    };
    // In the overlap the earlier row wins, so 20 January gives 3. The end counts to the second: 31
    // January at 00:00:00 is still season 3, one second later season 4 takes over. Before 1
    // January and after 15 February no row fits.
    const Case cases[] = {
        {DateTime(2029, 12, 31, 23, 59, 59), 0}, {DateTime(2030, 1, 1), 3},  {DateTime(2030, 1, 20), 3},
        {DateTime(2030, 1, 31), 3},              {DateTime(2030, 1, 31, 0, 0, 1), 4},
        {DateTime(2030, 2, 1), 4},               {DateTime(2030, 2, 15), 4}, {DateTime(2030, 3, 1), 0},
    };
    for (const auto& c : cases) {
        const auto* season = list.GetCurrentData(c.now);
        // A null result is turned into 0 so that one comparison covers both outcomes.
        EXPECT_EQ(season ? season->RankingScheduleId : 0, c.season) << c.now.ToString();
    }
    EXPECT_EQ(list.Items()[4].RankingSchedules.StartDatetime, std::nullopt);
}

TEST(GuildAndNoticeLists, ARankingDateThatDoesNotParseFailsTheLoad) {
    // Text that is present but not a date throws for the whole file. An empty text is accepted by
    // this list, and a notice with a bad date costs just its own row.
    EXPECT_THROW(md::RankingScheduleList::FromBytes(Seasons({{"2030-01-01 00:00:00", "soon"}})),
                 Modules::Common::FormatError);
}

TEST(GuildAndNoticeLists, NoticesOfTheLocaleAndDeviceInFileOrder) {
    // Seven rows that differ in locale and os; row 4 with os 0, row 5 with the upper-case locale
    // and row 6 without a locale match none of the cases below.
    const auto bytes = Notices({{"ja", 1}, {"ja", 3}, {"en", 2}, {"ja", 2}, {"ja", 0}, {"JA", 1}, {nullptr, 1}});
    struct Case {
        const char* locale;
        int os;
        std::vector<std::string> titles;
    };
    // A row with os 1 is shown to each requested os, another row just to its own. For "ja" and 3
    // that gives rows 0 (os 1) and 1 (os 3); for "ja" and 2 it gives rows 0 and 3. The locale must
    // match exactly.
    const Case cases[] = {
        {"ja", 3, {"notice 0", "notice 1"}},
        {"ja", 2, {"notice 0", "notice 3"}},
        {"ja", 1, {"notice 0"}},
        {"en", 2, {"notice 2"}},
        {"en", 3, {}},
        {"unknown", 3, {}},
    };
    for (const auto& c : cases) {
        // The same bytes are loaded again for each case, since locale and os are arguments of the
        // load and the list keeps just the matching rows.
        EXPECT_EQ(Titles(md::InformationList::FromBytes(bytes, c.locale, c.os)), c.titles) << c.locale << " " << c.os;
    }
    const auto list = md::InformationList::FromBytes(bytes, "ja", 3);
    EXPECT_EQ(list.List[0].StartDateTime, DateTime(2030, 1, 1));
    EXPECT_EQ(list.List[0].EndDateTime, DateTime(2030, 2, 1));
    // The builder never writes a link, so it reads as no text rather than as an empty one.
    EXPECT_EQ(list.List[0].Link, std::nullopt);
}

TEST(GuildAndNoticeLists, ANoticeWithAnUnreadableDateIsDroppedWithALogLine) {
    // Must exist before the load, because the dropped rows are reported while FromBytes runs.
    const LogCapture log;
    // Row 2 has a start in month 13 and row 3 has no end date, which counts as unreadable too.
    // Either one is dropped alone, and the rows around it stay.
    const auto list = md::InformationList::FromBytes(Notices({{"ja", 1},
                                                              {"en", 1, "garbage", "garbage"},
                                                              {"ja", 1, "2030-13-45 00:00:00"},
                                                              {"ja", 1, "2030-01-01 00:00:00", nullptr},
                                                              {"ja", 3}}),
                                                     "ja", 3);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"notice 0", "notice 4"}));
    // Only the kept notices are read: the English one never reaches the parser.
    ASSERT_EQ(log.lines.size(), 2u);
    // The number is the zero-based row in the file, counted before filtering: row 1 is English and
    // left out, yet the next bad row is still called 2.
    EXPECT_EQ(log.lines[0], "information.bin: notice row 2 dropped, its start or end date cannot be read");
    EXPECT_EQ(log.lines[1], "information.bin: notice row 3 dropped, its start or end date cannot be read");
}

TEST(GuildAndNoticeLists, ConstantsAreTheFirstRowAndAFileWithoutRowsFails) {
    // Two ways to have no rows: empty waits write a list of length zero, and withList = false
    // leaves the list field out of the root.
    const auto guild = [](std::vector<int> waits, bool withList = true) {
        std::vector<std::function<void(fb::GuildConstDataBuilder&)>> fills;
        for (const int w : waits) {
            // The wait time is captured by value, because the function runs later, when BuildFile
            // asks for the rows.
            fills.push_back([w](auto& b) { b.add_guild_join_donation_wait_time(w); });
        }
        return BuildFile<fb::GuildConstData, fb::GuildConstListBuilder>(
            "Qa2G", Rows<fb::GuildConstData, fb::GuildConstDataBuilder>(fills), withList);
    };
    // The second row with 7 has no effect; GetData answers from the first.
    EXPECT_EQ(md::GuildConstList::FromBytes(guild({3600, 7})).GetData().GuildJoinDonationWaitTime, 3600);
    EXPECT_EQ(md::GuildConstList::FromBytes(guild({3600})).GetData().GuildJoinChestOpenWaitTime, 0);
    // Both empty shapes throw out_of_range, so a caller never gets a constants object filled with
    // defaults.
    EXPECT_THROW(md::GuildConstList::FromBytes(guild({}, false)), std::out_of_range);
    EXPECT_THROW(md::GuildConstList::FromBytes(guild({})), std::out_of_range);

    const auto donation = [](std::vector<int> waits, bool withList = true) {
        std::vector<std::function<void(fb::DonationConstDataBuilder&)>> fills;
        for (const int w : waits) {
            fills.push_back([w](auto& b) {
                b.add_wait_time(w);
                // One more than the wait time, so a mix-up of the two fields would show: row 0
                // must read 0 and 1.
                b.add_super_donation_experience(w + 1);
            });
        }
        return BuildFile<fb::DonationConstData, fb::DonationConstListBuilder>(
            "k3Tu", Rows<fb::DonationConstData, fb::DonationConstDataBuilder>(fills), withList);
    };
    const auto constants = md::DonationConstList::FromBytes(donation({0, 50}));
    // A first row holding 0 still counts as the first row; the 50 behind it is not used in its
    // place.
    EXPECT_EQ(constants.GetData().WaitTime, 0);
    EXPECT_EQ(constants.GetData().SuperDonationExperience, 1);
    EXPECT_THROW(md::DonationConstList::FromBytes(donation({}, false)), std::out_of_range);
}

TEST(GuildAndNoticeLists, DonationLimitsByLeague) {
    // An empty optional leaves the maximum out of the row, which is not the same input as a
    // written value.
    const auto limits = [](std::vector<std::pair<int, std::optional<int>>> leagueAndMax) {
        std::vector<std::function<void(fb::DonationLimitDataBuilder&)>> fills;
        for (const auto& entry : leagueAndMax) {
            const auto league = std::get<0>(entry);
            const auto max = std::get<1>(entry);
            fills.push_back([league, max](auto& b) {
                b.add_league(league);
                if (max) b.add_max_donation_points(*max);
                // The remainder keeps the count small and the addition from overflowing: league
                // 2147483647 gives 47 + 1 = 48.
                b.add_normal_limit_count(league % 100 + 1);
            });
        }
        return BuildFile<fb::DonationLimitData, fb::DonationLimitListBuilder>(
            "EaqN", Rows<fb::DonationLimitData, fb::DonationLimitDataBuilder>(fills));
    };
    // League 2 appears twice and answers with its second row, 400. League 3 has no maximum in the
    // file and reads 0, while league 1 has no row at all and gives null.
    const auto list = md::DonationLimitList::FromBytes(limits({{0, 200}, {2, std::nullopt}, {2, 400}, {3, std::nullopt}}));
    // The highest league plus one: 3 + 1 = 4, with the gap at league 1 counted.
    EXPECT_EQ(list.LeagueSlotCount(), 4);
    EXPECT_EQ(list.GetByLeague(0)->MaxDonationPoints, 200);
    EXPECT_EQ(list.GetByLeague(1), nullptr);
    EXPECT_EQ(list.GetByLeague(2)->MaxDonationPoints, 400);
    EXPECT_EQ(list.GetByLeague(3)->MaxDonationPoints, 0);
    EXPECT_EQ(list.GetByLeague(4), nullptr);
    EXPECT_EQ(list.GetByLeague(-1), nullptr);
    // Without rows there is still one slot, as if the highest league were 0.
    EXPECT_EQ(md::DonationLimitList::FromBytes(limits({})).LeagueSlotCount(), 1);
    // A negative league cannot be placed and fails the load, although asking for league -1 above
    // just gives null.
    EXPECT_THROW(md::DonationLimitList::FromBytes(limits({{-1, 5}})), std::out_of_range);
    // One slot for each league up to this number would take 2147483648 entries, so the list has to
    // hold such a row without filling the range.
    const auto huge = md::DonationLimitList::FromBytes(limits({{INT_MAX, 9}}));
    EXPECT_EQ(huge.GetByLeague(INT_MAX)->MaxDonationPoints, 9);
}

TEST(GuildAndNoticeLists, MissionStageLaterRowOfAPairWins) {
    std::vector<std::function<void(fb::MissionStagesDataBuilder&)>> fills;
    // The tuples are mission, stage and count. (4, 2) comes twice, (2, 4) swaps its numbers, and
    // 1026 is 4 * 256 + 2, so a hash that shifts the mission by eight bits and adds the stage
    // cannot tell the last row from (4, 2).
    for (const auto& entry : std::vector<std::tuple<int, int, int>>{{4, 1, 1}, {4, 2, 3}, {4, 2, 5}, {2, 4, 9}, {0, 1026, 11}}) {
        const auto mission = std::get<0>(entry);
        const auto stage = std::get<1>(entry);
        const auto count = std::get<2>(entry);
        // Copies are needed: the loop variables are gone by the time Rows runs these functions.
        fills.push_back([=](auto& b) {
            b.add_mission_id(mission);
            b.add_stage(stage);
            b.add_achievement_count(count);
        });
    }
    const auto list = md::MissionStageList::FromBytes(BuildFile<fb::MissionStagesData, fb::MissionStagesListBuilder>(
        "2wmU", Rows<fb::MissionStagesData, fb::MissionStagesDataBuilder>(fills)));
    EXPECT_EQ(list.GetByStage(4, 2)->AchievementCount, 5);
    EXPECT_EQ(list.GetByStage(4, 1)->AchievementCount, 1);
    EXPECT_EQ(list.GetByStage(2, 4)->AchievementCount, 9);
    // (0, 1026) hashes like (4, 2); the pairs stay apart.
    EXPECT_EQ(list.GetByStage(0, 1026)->AchievementCount, 11);
    EXPECT_EQ(list.GetByStage(4, 3), nullptr);
    // The row exists but its card id was never written, so it reads 0; a pair that is absent gives
    // null instead.
    EXPECT_EQ(list.GetByStage(2, 4)->CardId, 0);
}
