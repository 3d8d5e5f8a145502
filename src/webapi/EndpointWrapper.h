#pragma once
// What every endpoint wrapper shares: the logged-on test, the store of the moment and a send that
// never throws into the screen that called it.
//
// A wrapper sends nothing while logged out. Otherwise it queues its request with the common error
// check on, so only answers that passed every check (or carry a reason code on its ignore list) reach
// its completion callback; everything else is the queue's retries and dialogs, ending at the title.
// A wrapper with a callback calls it exactly once, unless the queue returns to the title first.

#include "playerdata/PlayerDataManager.h"
#include "webapi/Utilities.h"

#include <exception>
#include <string>
#include <string_view>

#include "foundation/Log.h"

namespace Modules::EndpointWrapper {

inline bool IsLogon() { return Utilities::Session().IsLogon(); }

// The player-state store of the moment, or null before the first data setup.
inline PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// Runs the queueing; false (logged) when it could not queue: no request queue, or an API base URL that
// gives no valid URI.
template <class Fn>
bool TrySend(std::string_view wrapper, Fn&& send) {
    try {
        send();
        return true;
    } catch (const std::exception& e) {
        Common::Log::Error(std::string(wrapper) + ": request not queued: " + e.what());
        return false;
    }
}

}  // namespace Modules::EndpointWrapper
