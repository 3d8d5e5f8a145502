/*
 * Checks at which moments a maintenance window shuts battles, play and logins. Each test builds a
 * MaintenanceDef from start and end text plus the time the announcement arrived, then puts chosen
 * moments to its gates. With a 12:00 start, battles stop at 11:50 and play at 11:59. Logins shut
 * together with play but reopen two minutes after the start or the arrival, whichever is later.
 */
#include "webapi/MaintenanceDef.h"

#include "foundation/Errors.h"
#include "schema/WebApiEnvelope.h"

#include <gtest/gtest.h>

using namespace Modules;
using Modules::Common::DateTime;
namespace JS = Zorvane::JsonSchema;

namespace {

JS::CommonResponseDefinitionsMaintenance Window(std::string start, std::string end = "") {
    return {std::move(start), std::move(end)};
}

DateTime At(int h, int m, int s = 0) { return DateTime(2020, 1, 1, h, m, s); }

}  // namespace

TEST(MaintenanceDef, GatesOfAWindowWithoutEnd) {
    const MaintenanceDef def(Window("2020-01-01 12:00:00"), At(9, 0));
    EXPECT_FALSE(def.End());
    const struct {
        DateTime now;
        bool battle, play, login;
    } rows[] = {
        {At(11, 49, 59), true, true, true},
        {At(11, 50), false, true, true},
        {At(11, 58, 59), false, true, true},
        {At(11, 59), false, false, false},
        {At(12, 1, 59), false, false, false},
        {At(12, 2), false, false, true},
        {At(18, 0), false, false, true},
    };
    // Rows sit in pairs one second apart around a limit, so a shift of one second in a gate shows
    // up.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.now.ToString());
        EXPECT_EQ(def.CanStartBattle(r.now), r.battle);
        EXPECT_EQ(def.CanPlay(r.now), r.play);
        EXPECT_EQ(def.CanLogin(r.now), r.login);
    }
}

TEST(MaintenanceDef, AKnownEndReopensBattlesAndPlayOnceItHasPassed) {
    const MaintenanceDef def(Window("2020-01-01 12:00:00", "2020-01-01 13:00:00"), At(9, 0));
    // The end itself still belongs to the window: 13:00:00 is shut and 13:00:01 is open.
    EXPECT_FALSE(def.CanStartBattle(At(13, 0)));
    EXPECT_FALSE(def.CanPlay(At(13, 0)));
    EXPECT_TRUE(def.CanStartBattle(At(13, 0, 1)));
    EXPECT_TRUE(def.CanPlay(At(13, 0, 1)));
    EXPECT_TRUE(def.CanLogin(At(12, 30))) << "the end plays no part in logins";
}

TEST(MaintenanceDef, ALateAnnouncementCountsTheLoginWaitFromItsArrival) {
    // Arrival at 12:30 is later than the 12:00 start, so logins reopen at 12:32, not at 12:02.
    const MaintenanceDef def(Window("2020-01-01 12:00:00"), At(12, 30));
    EXPECT_FALSE(def.CanLogin(At(12, 31, 59)));
    EXPECT_TRUE(def.CanLogin(At(12, 32)));
}

TEST(MaintenanceDef, UnreadableTimesAreRefused) {
    EXPECT_THROW(MaintenanceDef(Window("soon"), At(9, 0)), Common::FormatError);
    EXPECT_THROW(MaintenanceDef(Window("2020-01-01 12:00:00", "later"), At(9, 0)), Common::FormatError);
    EXPECT_NO_THROW(MaintenanceDef(Window("2020-01-01T12:00:00Z"), At(9, 0))) << "the lenient reader";
}
