/*
 * Turns an announcement's start and optional end into deadlines in the constructor, so that the
 * gate methods only compare a time with them; the overloads without a time pass in
 * PlayerPrefs::UtcDateTime().
 */
#include "webapi/MaintenanceDef.h"

#include "foundation/Errors.h"
#include "prefs/PlayerPrefs.h"
#include "schema/WebApiEnvelope.h"

#include <algorithm>

namespace Modules {

namespace {

Common::DateTime ParseTime(const std::string& text) {
    if (auto parsed = Common::DateTime::TryParse(text)) return *parsed;
    throw Common::FormatError("maintenance time is not a date and time: \"" + text + "\"");
}

}  // namespace

MaintenanceDef::MaintenanceDef(const Zorvane::JsonSchema::CommonResponseDefinitionsMaintenance& announcement,
                               Common::DateTime now)
    : _start(ParseTime(announcement.StartDatetime)) {
    if (!announcement.EndDatetime.empty()) _end = ParseTime(announcement.EndDatetime);
    _denyBattle = _start.AddMinutes(-_DenyBattleMinutes);
    _denyPlay = _start.AddMinutes(-_DenyPlayMinutes);
    // A start of 12:00 announced at 11:30 opens logins at 12:02; announced at 12:30, it opens them
    // at 12:32.
    _canLogin = std::max(_start, now).AddMinutes(_CanLoginMinutes);
}

MaintenanceDef::MaintenanceDef(const Zorvane::JsonSchema::CommonResponseDefinitionsMaintenance& announcement)
    : MaintenanceDef(announcement, PlayerPrefs::UtcDateTime()) {}

bool MaintenanceDef::CanStartBattle(Common::DateTime now) const {
    // The exact end still counts as closed, and without a known end the gate stays shut once its
    // deadline is reached.
    return now < _denyBattle || (_end && now > *_end);
}

bool MaintenanceDef::CanPlay(Common::DateTime now) const { return now < _denyPlay || (_end && now > *_end); }

// The end plays no part here: logins reopen at _canLogin even while battles and play are still
// closed.
bool MaintenanceDef::CanLogin(Common::DateTime now) const { return now < _denyPlay || now >= _canLogin; }

bool MaintenanceDef::CanStartBattle() const { return CanStartBattle(PlayerPrefs::UtcDateTime()); }
bool MaintenanceDef::CanPlay() const { return CanPlay(PlayerPrefs::UtcDateTime()); }
bool MaintenanceDef::CanLogin() const { return CanLogin(PlayerPrefs::UtcDateTime()); }

}  // namespace Modules
