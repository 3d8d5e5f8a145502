#pragma once
// Background reminders. Nothing is kept between pauses: every pause and every resume cancels what is
// pending, and only going to the background schedules the five kinds again, in id order, from the
// player state, the two notice settings and the server-adjusted clock of that moment. Every reminder
// lies strictly in the future; a moment already passed is not scheduled.
//
// The bonus chest at stock 0 has two reminders (after 4 and after 8 hours); the second carries its own
// id so that it does not replace the first.

#include "localization/LocalizedStrings.h"
#include "services/NotificationUtilities.h"
#include "services/PlayerStateView.h"

#include <cstdint>

namespace Modules {

class AlarmManager {
public:
    enum class AlarmId : std::int32_t {
        SlotChestGettable = 0,
        SlotChestOpenable = 1,
        BonusChestOpenable = 2,
        BattlePointChestChallengeable = 3,
        CardRequestable = 4,
        BonusChestOpenableSecond = 5,
    };

    // Time from the last bonus chest opening to the next chest of the stock.
    static constexpr std::int64_t BonusChestIntervalSeconds = 14'400;
    // A guild card request becomes possible again this long after the last one.
    static constexpr std::int64_t CardRequestIntervalHours = 7;
    // Unstarted chests are reminded of shortly after leaving the game.
    static constexpr std::int64_t SlotChestOpenableDelayMinutes = 1;
    static constexpr std::int32_t BadgeNumber = 1;

    // Reads settings and the clock through PlayerPrefs; all three must outlive the manager.
    AlarmManager(NotificationUtilities& notifications, const IPlayerStateView& playerState,
                 const Zorvane::Common::LocalizedStrings& strings)
        : _notifications(notifications), _playerState(playerState), _strings(strings) {}

    // Engine calls.
    void OnCreate();
    // goingToBackground: the app is being paused (true) or resumed (false).
    void OnApplicationPause(bool goingToBackground);

    void RegistSlotChestGettableAlerm();
    void RegistSlotChestOpenableAlerm();
    void RegistBonusChestOpenableAlerm();
    void RegistBattlePointChestChallengeableAlerm();
    void RegistCardRequestableAlerm();

private:
    void Regist(AlarmId id, Common::DateTime moment, Common::DateTime now, const std::string& message);

    NotificationUtilities& _notifications;
    const IPlayerStateView& _playerState;
    const Zorvane::Common::LocalizedStrings& _strings;
};

}  // namespace Modules
