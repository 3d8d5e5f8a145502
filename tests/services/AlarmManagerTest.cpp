// Background reminders: which of the five kinds are scheduled, when, and what each carries.

#include "services/AlarmManager.h"

#include "ServicesTestSupport.h"
#include "platform/notifications/StandInNotificationService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Modules::AlarmManager;
using Modules::PlayerPrefs;
using Modules::Common::DateTime;
using Modules::Common::TimeSpan;
using Zorvane::JsonSchema::ChestSlot;

namespace {

// The moment the reminder delays are measured from. The fixture hands the same value to the
// preferences, so At(90) is expected back as a delay of exactly 90 minutes.
const DateTime Now(2024, 5, 10, 12, 0, 0);

// A server date text at the given number of minutes from Now.
std::string At(int minutes) { return (Now + TimeSpan::FromTicks(minutes * TimeSpan::TicksPerMinute)).ToString(); }

// No chestId means a slot without a chest, and an empty release text means that no countdown has
// been started.
ChestSlot Slot(std::optional<int> chestId, std::string release) {
    ChestSlot slot;
    slot.ChestId = chestId;
    slot.ReleaseDatetime = std::move(release);
    return slot;
}

// One scheduled reminder reduced to its id and its delay in whole minutes. The defaulted
// comparison lets whole lists be compared, order included.
struct Expected {
    int id;
    int delayMinutes;
    bool operator==(const Expected&) const = default;
};

// Lets a failed list comparison print readable ids and minutes instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << "{id " << e.id << ", " << e.delayMinutes << " min}";
}

// The defaults describe a player with both notices on and no dates, for whom nothing is scheduled.
// A row therefore names just what differs, and a row without expected entries demands silence.
struct Case {
    const char* name = "";
    bool bookNotice = true;
    bool requestNotice = true;
    std::vector<ChestSlot> slots{};
    std::string lastBonusOpen{};
    int bonusStock = 0;
    std::string battleChestOpen{};
    std::string lastCardRequest{};
    int serverOffsetSeconds = 0;
    std::vector<Expected> expected{};
};

// Members are constructed in declaration order, so the service comes before notifications, and
// alarms comes last because it is built from notifications, state and strings.
class AlarmManagerFixture : public ::testing::Test {
protected:
    ServicesTest::PrefsBinding prefs{Now};
    Platform::Notifications::StandInNotificationService service;
    Modules::NotificationUtilities notifications{service};
    ServicesTest::TestPlayerState state;
    // The pattern numbers do not follow the reminder ids: id 3 carries Push_Pattern02 and id 4
    // carries Push_Pattern03.
    Zorvane::Common::LocalizedStrings strings{ServicesTest::TableOf({{"Common_Title", "Zorvane"},
                                                                     {"Push_Pattern01", "chest ready"},
                                                                     {"Push_Pattern02", "battle chest"},
                                                                     {"Push_Pattern03", "card request"},
                                                                     {"Push_Pattern04", "start a chest"},
                                                                     {"Push_Pattern05", "bonus chest"}})};
    AlarmManager alarms{notifications, state, strings};
};

// The delays follow from fixed spans. A bonus chest opened 60 minutes ago with stock 0 gives 240 -
// 60 = 180 for id 2 and 480 - 60 = 420 for id 5; opened 300 minutes ago, the first falls to -60
// and is dropped while the second is 180. With stock 1 just the first is considered, with stock 2
// neither. A card request 60 minutes ago gives 420 - 60 = 360.
TEST_F(AlarmManagerFixture, GoingToTheBackgroundSchedulesTheKindsWhoseConditionsHold) {
    // The book notice switch governs every kind except the card request, which has its own. An
    // unstarted chest is reminded of after one minute, but not while another slot that holds a
    // chest is counting down. With the server clock 3600 seconds ahead, a battle chest due in 30
    // minutes has already passed, and the card request delay shrinks from 360 to 300.
    const Case cases[] = {
        {.name = "empty player state before the first login"},
        {.name = "book notice off leaves only the card request",
         .bookNotice = false,
         .slots = {Slot(1, At(120)), Slot(2, "")},
         .lastBonusOpen = At(-60),
         .battleChestOpen = At(90),
         .lastCardRequest = At(-60),
         .expected = {{4, 360}}},
        {.name = "both switches off",
         .bookNotice = false,
         .requestNotice = false,
         .slots = {Slot(1, At(120))},
         .lastCardRequest = At(-60)},
        {.name = "a chest counting down hides the unstarted one",
         .slots = {Slot(1, At(120)), Slot(2, "")},
         .expected = {{0, 120}}},
        {.name = "all chests unstarted", .slots = {Slot(1, ""), Slot(2, "")}, .expected = {{1, 1}}},
        {.name = "a release time without a chest counts for kind 0 only",
         .slots = {Slot(std::nullopt, At(30)), Slot(2, "")},
         .expected = {{0, 30}, {1, 1}}},
        {.name = "the first counting slot in list order wins",
         .slots = {Slot(1, At(180)), Slot(2, At(60))},
         .expected = {{0, 180}}},
        {.name = "a release time already passed is skipped",
         .slots = {Slot(1, At(-60)), Slot(2, ""), Slot(3, At(0))},
         .expected = {{1, 1}}},
        {.name = "empty slots only", .slots = {Slot(std::nullopt, ""), Slot(std::nullopt, "")}},
        {.name = "bonus stock 1 opened an hour ago", .lastBonusOpen = At(-60), .bonusStock = 1, .expected = {{2, 180}}},
        {.name = "bonus stock 0 opened an hour ago: two reminders with their own ids",
         .lastBonusOpen = At(-60),
         .bonusStock = 0,
         .expected = {{2, 180}, {5, 420}}},
        {.name = "bonus stock 0 opened five hours ago: the passed moment is dropped",
         .lastBonusOpen = At(-300),
         .bonusStock = 0,
         .expected = {{5, 180}}},
        {.name = "bonus stock 1 opened five hours ago", .lastBonusOpen = At(-300), .bonusStock = 1},
        {.name = "bonus stock 2", .lastBonusOpen = At(-60), .bonusStock = 2},
        {.name = "battle-point chest ahead", .battleChestOpen = At(90), .expected = {{3, 90}}},
        {.name = "battle-point chest passed", .battleChestOpen = At(-1)},
        {.name = "card request 8 hours ago", .lastCardRequest = At(-480)},
        {.name = "card request an hour ago", .lastCardRequest = At(-60), .expected = {{4, 360}}},
        {.name = "an unreadable date counts as none", .slots = {Slot(1, "soon")}, .battleChestOpen = "tomorrow"},
        {.name = "the server-adjusted clock decides",
         .battleChestOpen = At(30),
         .lastCardRequest = At(-60),
         .serverOffsetSeconds = 3600,
         .expected = {{4, 300}}},
        {.name = "every kind at once in id order",
         .slots = {Slot(std::nullopt, At(10)), Slot(2, "")},
         .lastBonusOpen = At(-60),
         .bonusStock = 0,
         .battleChestOpen = At(90),
         .lastCardRequest = At(-60),
         .expected = {{0, 10}, {1, 1}, {2, 180}, {5, 420}, {3, 90}, {4, 360}}},
    };
    // The rows share one fixture, so each pass sets both switches, the time offset and the slots
    // again; a value left out here would leak into the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetSettingBookNotice(c.bookNotice);
        PlayerPrefs::SetSettingRequestNotice(c.requestNotice);
        PlayerPrefs::SetUserTimeOffset(c.serverOffsetSeconds);
        state.slots = c.slots;
        // Resetting the whole player first keeps fields outside this list at their defaults.
        state.player = {};
        state.player.LastTimeOpenBonusChest = c.lastBonusOpen;
        state.player.StockBonusChest = c.bonusStock;
        state.player.BattleChestOpenDatetime = c.battleChestOpen;
        state.player.LastGuildCardRequestDatetime = c.lastCardRequest;
        // The scheduled list is a running history and has to be emptied by hand. The pending list
        // is deliberately left to the cancel inside the pause call.
        service.scheduled.clear();
        // The counter runs on across the rows, so the check below compares against this value and
        // not against 1.
        const int cancels = service.cancelAllCount;

        alarms.OnApplicationPause(true);

        EXPECT_EQ(service.cancelAllCount, cancels + 1);
        std::vector<Expected> got;
        for (const auto& n : service.scheduled) {
            // A delay of zero is not allowed either: the slot released at At(0) in the table must
            // be skipped like one already past.
            EXPECT_GT(n.Delay, TimeSpan());
            // Without this check the division below would cut off a stray part of a minute and
            // hide it.
            EXPECT_EQ(n.Delay.Ticks() % TimeSpan::TicksPerMinute, 0);
            got.push_back({n.Id, static_cast<int>(n.Delay.Ticks() / TimeSpan::TicksPerMinute)});
        }
        // The order counts too: the second bonus reminder, id 5, comes directly after id 2 and
        // before ids 3 and 4.
        EXPECT_EQ(got, c.expected);
        // No reminder replaces another.
        EXPECT_EQ(service.pending.size(), c.expected.size());
    }
}

// The switches are not set here, so both notices have to be on by default for two reminders to
// appear. The battle chest comes first because its kind is handled before the card request,
// although its date was set second.
TEST_F(AlarmManagerFixture, EachReminderCarriesTheTitleItsMessageAndTheQuietLook) {
    state.player.LastGuildCardRequestDatetime = At(-60);
    state.player.BattleChestOpenDatetime = At(5);
    alarms.OnApplicationPause(true);

    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(service.scheduled.size(), 2U);
    const auto& battle = service.scheduled[0];
    EXPECT_EQ(battle.Id, 3);
    EXPECT_EQ(battle.Title, "Zorvane");
    EXPECT_EQ(battle.Message, "battle chest");
    EXPECT_EQ(battle.Ticker, "battle chest");
    EXPECT_EQ(battle.LargeIcon, "app_icon");
    EXPECT_EQ(battle.Icon, Platform::Notifications::SmallIcon::Bell);
    EXPECT_EQ(battle.SmallIconColor, 0xFFFFFFFFu);
    EXPECT_FALSE(battle.Light || battle.Sound || battle.Vibrate);
    EXPECT_EQ(service.scheduled[1].Message, "card request");
}

// The cancel count goes to 1 on creation, 2 on the pause, which cancels before it schedules, and 3
// on resume.
TEST_F(AlarmManagerFixture, CreationAndResumeCancelEverythingAndScheduleNothing) {
    state.slots = {Slot(1, At(120))};
    alarms.OnCreate();
    EXPECT_EQ(service.cancelAllCount, 1);
    EXPECT_TRUE(service.scheduled.empty());

    alarms.OnApplicationPause(true);
    ASSERT_EQ(service.pending.size(), 1U);
    // A test notification of the debug screen is cancelled with the rest.
    notifications.RegistNotification(99, TimeSpan::FromSeconds(10), "t", "m", 1);

    alarms.OnApplicationPause(false);
    EXPECT_EQ(service.cancelAllCount, 3);
    EXPECT_TRUE(service.pending.empty());
    // The history keeps the pause reminder and the hand-made one after both were cancelled; a
    // third entry would mean that resuming had scheduled something.
    EXPECT_EQ(service.scheduled.size(), 2U);
}

}  // namespace
