#pragma once
// One announced maintenance window and the three gates derived from it: battles stop 10 minutes before
// the start, play stops 1 minute before it, and logins reopen 2 minutes after the start (or after the
// announcement, when it came late). A known end reopens battles and play once it has passed.
// All times are UTC against the server-adjusted clock.

#include "foundation/DateTime.h"

#include <optional>

namespace Zorvane::JsonSchema {
struct CommonResponseDefinitionsMaintenance;
}

namespace Modules {

class MaintenanceDef {
public:
    static constexpr int _DenyBattleMinutes = 10;
    static constexpr int _DenyPlayMinutes = 1;
    static constexpr int _CanLoginMinutes = 2;

    // Throws Common::FormatError when the start, or a non-empty end, is not a date and time.
    MaintenanceDef(const Zorvane::JsonSchema::CommonResponseDefinitionsMaintenance& announcement, Common::DateTime now);
    // The same, now being the server-adjusted clock.
    explicit MaintenanceDef(const Zorvane::JsonSchema::CommonResponseDefinitionsMaintenance& announcement);

    Common::DateTime Start() const { return _start; }
    const std::optional<Common::DateTime>& End() const { return _end; }

    bool CanStartBattle(Common::DateTime now) const;
    bool CanPlay(Common::DateTime now) const;
    bool CanLogin(Common::DateTime now) const;
    // Against the server-adjusted clock at the call.
    bool CanStartBattle() const;
    bool CanPlay() const;
    bool CanLogin() const;

private:
    Common::DateTime _start;
    std::optional<Common::DateTime> _end;
    Common::DateTime _denyBattle;
    Common::DateTime _denyPlay;
    Common::DateTime _canLogin;
};

}  // namespace Modules
