// The maintenance popup opened on its own: the end is named, in the device's time zone, only when it
// is less than 8 hours away; the web button opens the official site as written; relogin closes, then
// calls back.

#include "MenuDialogFixture.h"
#include "menu/MaintenanceDialog.h"
#include "schema/WebApiEnvelope.h"

namespace MenuDialogTesting {
namespace {

// Checks the choice of text directly through MaintenanceInfoText, then in an open popup, and
// follows the popup's two buttons. Window writes a start and an optional end into the string
// fields of an announcement, where an empty end string means that none is given. kNow is midnight
// UTC and the device is set to UTC+9, so an expected time is the end plus nine hours.
std::optional<MaintenanceDef> Window(Common::DateTime start, std::optional<Common::DateTime> end) {
    JS::CommonResponseDefinitionsMaintenance announcement;
    announcement.StartDatetime = start.ToString();
    announcement.EndDatetime = end ? end->ToString() : std::string();
    return MaintenanceDef(announcement, start);
}

Common::TimeSpan Minutes(std::int64_t m) { return Common::TimeSpan(m * Common::TimeSpan::TicksPerMinute); }

class MaintenanceDialogTest : public MenuDialogTest {};

TEST_F(MaintenanceDialogTest, TheEndIsNamedInLocalTimeOnlyWhenLessThanEightHoursAway) {
    engine.GetDevice().SetUtcOffset(Minutes(9 * 60));  // the device's zone, UTC+9
    const Common::DateTime start = kNow - Minutes(30);
    struct Case {
        const char* name;
        std::optional<MaintenanceDef> window;
        std::string text;
    };
    // The limit is strict: 7 h 59 min 59 s still names 16:59, with the seconds cut off, while
    // exactly 8 h names no time. An end already past is named too: 23:00 UTC the day before gives
    // 08:00.
    const Case cases[] = {
        {"7 h 59 min", Window(start, kNow + Minutes(7 * 60 + 59)), "ends at 16:59"},
        {"7 h 59 min 59 s", Window(start, kNow + Minutes(8 * 60) - Common::TimeSpan(Common::TimeSpan::TicksPerSecond)),
         "ends at 16:59"},
        {"8 h", Window(start, kNow + Minutes(8 * 60)), "Maintenance_MessageNoTime"},
        {"a day", Window(start, kNow + Minutes(24 * 60)), "Maintenance_MessageNoTime"},
        {"ended an hour ago", Window(start - Minutes(120), kNow - Minutes(60)), "ends at 08:00"},
        {"no end", Window(start, std::nullopt), "Maintenance_MessageNoTime"},
        {"no window", std::nullopt, "Maintenance_MessageNoTime"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaintenanceInfoText(c.window, kNow), c.text) << c.name;
    }

    // The popup reads the server-adjusted clock of its set-up.
    MaintenanceDialog::Popup(Window(start, kNow + Minutes(90)), nullptr);
    Settle();
    ASSERT_NE(MaintenanceDialog::Instance(), nullptr);
    // 90 minutes after midnight UTC is 01:30, or 10:30 at UTC+9.
    EXPECT_EQ(MaintenanceDialog::Instance()->_infoText->GetText(), "ends at 10:30");
}

TEST_F(MaintenanceDialogTest, ItStaysUntilReloginWhichClosesThenCallsBackOnce) {
    int relogins = 0;
    bool closingWhenCalled = false;
    MaintenanceDialog::Popup(Window(kNow, std::nullopt), [&] {
        ++relogins;
        // The busy flag is sampled inside the callback, the one moment that shows whether the
        // closing had already begun.
        closingWhenCalled = Controller().IsBusy();
    });
    Settle();
    MaintenanceDialog* popup = MaintenanceDialog::Instance();
    ASSERT_NE(popup, nullptr);
    popup->OnClickBackground();
    popup->_webButton->Click();
    Settle();
    // Neither the background nor the web button may close this popup.
    EXPECT_EQ(Top(), popup);
    EXPECT_EQ(opened, (std::vector<std::string>{"direct Official_Uri"}));

    popup->_reloginButton->Click();
    // Checked before another frame runs: the callback comes within the click, while the popup is
    // still closing.
    EXPECT_EQ(relogins, 1);
    EXPECT_TRUE(closingWhenCalled);
    Settle();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(relogins, 1);
}

}  // namespace
}  // namespace MenuDialogTesting
