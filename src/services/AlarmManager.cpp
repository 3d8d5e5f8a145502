/*
 * Turns dates in the player state into delayed local notifications when the app leaves the
 * foreground. OnApplicationPause clears the pending ones and runs the five Alerm methods; each
 * checks its notice setting, works out a target moment and passes it to Regist, which converts it
 * to a delay. These methods only add, so withdrawing a reminder whose condition has ended rests on
 * the cancel that comes first.
 */
#include "services/AlarmManager.h"

#include "prefs/PlayerPrefs.h"

#include <optional>
#include <string_view>

namespace Modules {

namespace {

using Common::DateTime;
using Common::TimeSpan;

// The server's date texts are UTC "yyyy-MM-dd HH:mm:ss"; an empty or unreadable text counts as no date.
std::optional<DateTime> ServerDate(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    return DateTime::TryParse(text);
}

}  // namespace

void AlarmManager::OnCreate() { _notifications.CancelNotificationAll(); }

void AlarmManager::OnApplicationPause(bool goingToBackground) {
    // Stands before the early return so that a resume clears the reminders too.
    _notifications.CancelNotificationAll();
    if (!goingToBackground) {
        return;
    }
    RegistSlotChestGettableAlerm();
    RegistSlotChestOpenableAlerm();
    RegistBonusChestOpenableAlerm();
    RegistBattlePointChestChallengeableAlerm();
    RegistCardRequestableAlerm();
}

// Takes now from the caller so that the comparison and the delay use one clock reading: a moment
// of 12:00:00 at 11:58:30 gives a delay of 90 seconds.
void AlarmManager::Regist(AlarmId id, DateTime moment, DateTime now, const std::string& message) {
    if (moment <= now) {
        return;  // a reminder of the past would show at once
    }
    _notifications.RegistNotification(static_cast<std::int32_t>(id), moment - now, _strings.Common_Title(), message,
                                      BadgeNumber);
}

void AlarmManager::RegistSlotChestGettableAlerm() {
    if (!PlayerPrefs::SettingBookNotice()) {
        return;
    }
    const DateTime now = PlayerPrefs::UtcDateTime();
    for (const auto& slot : _playerState.ChestSlots()) {
        const auto release = ServerDate(slot.ReleaseDatetime);
        // The first slot in slot order with a release still ahead wins; the kind has a single id,
        // so one reminder is booked at most.
        if (release && *release > now) {
            Regist(AlarmId::SlotChestGettable, *release, now, _strings.Push_Pattern01());
            return;
        }
    }
}

void AlarmManager::RegistSlotChestOpenableAlerm() {
    if (!PlayerPrefs::SettingBookNotice()) {
        return;
    }
    const DateTime now = PlayerPrefs::UtcDateTime();
    bool anyUnstarted = false;
    for (const auto& slot : _playerState.ChestSlots()) {
        if (!slot.ChestId) {
            continue;
        }
        const auto release = ServerDate(slot.ReleaseDatetime);
        // Tests the raw text because ServerDate gives nullopt for unreadable texts as well, and
        // those must not count as unstarted. A release already passed sets nothing either.
        if (slot.ReleaseDatetime.empty()) {
            anyUnstarted = true;
        } else if (release && *release > now) {
            return;  // a chest is counting down; its own reminder covers the slots
        }
    }
    // Decided only after the loop, since a later slot may still be counting down: an unstarted
    // chest beside one due in two hours books nothing here.
    if (anyUnstarted) {
        Regist(AlarmId::SlotChestOpenable, now + TimeSpan::FromTicks(SlotChestOpenableDelayMinutes * TimeSpan::TicksPerMinute),
               now, _strings.Push_Pattern04());
    }
}

// With the last opening at 08:00, stock 1 books 12:00 and stock 0 books 12:00 and 16:00. Pausing
// at 13:00 with stock 0 leaves just the second, because Regist drops the first. Any other stock
// books nothing.
void AlarmManager::RegistBonusChestOpenableAlerm() {
    if (!PlayerPrefs::SettingBookNotice()) {
        return;
    }
    const auto& player = _playerState.Player();
    const auto lastOpen = ServerDate(player.LastTimeOpenBonusChest);
    if (!lastOpen || (player.StockBonusChest != 0 && player.StockBonusChest != 1)) {
        return;
    }
    const DateTime now = PlayerPrefs::UtcDateTime();
    const TimeSpan interval = TimeSpan::FromTicks(BonusChestIntervalSeconds * TimeSpan::TicksPerSecond);
    Regist(AlarmId::BonusChestOpenable, *lastOpen + interval, now, _strings.Push_Pattern05());
    if (player.StockBonusChest == 0) {
        Regist(AlarmId::BonusChestOpenableSecond, *lastOpen + interval + interval, now, _strings.Push_Pattern05());
    }
}

void AlarmManager::RegistBattlePointChestChallengeableAlerm() {
    if (!PlayerPrefs::SettingBookNotice()) {
        return;
    }
    // The stored text is already the target moment, so no interval is added.
    const auto moment = ServerDate(_playerState.Player().BattleChestOpenDatetime);
    if (moment) {
        Regist(AlarmId::BattlePointChestChallengeable, *moment, PlayerPrefs::UtcDateTime(), _strings.Push_Pattern02());
    }
}

void AlarmManager::RegistCardRequestableAlerm() {
    // Follows its own setting, so it can be booked while the book notices are off. A last request
    // at 09:30 gives a reminder at 16:30.
    if (!PlayerPrefs::SettingRequestNotice()) {
        return;
    }
    const auto last = ServerDate(_playerState.Player().LastGuildCardRequestDatetime);
    if (last) {
        Regist(AlarmId::CardRequestable, *last + TimeSpan::FromTicks(CardRequestIntervalHours * TimeSpan::TicksPerHour),
               PlayerPrefs::UtcDateTime(), _strings.Push_Pattern03());
    }
}

}  // namespace Modules
