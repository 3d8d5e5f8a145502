#pragma once
// Player profile wrappers: another player's info, the currency refresh of the header, the name change.

#include "schema/PlayerAccount.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Modules {

class PlayerInfoGet {
public:
    // The answer's record (valid during the call only), or null (logged out, failed).
    using Callback = std::function<void(const Zorvane::JsonSchema::PlayerInfoGetResponse*)>;

    PlayerInfoGet() = delete;
    static void Send(std::int32_t playerId, Callback callback);
    // The stored player's own info; its ten currency buckets replace the store's, which then announces
    // its totals again. Never merged with another refresh.
    static void UpdateCurrency();
};

class PlayerNameSet {
public:
    PlayerNameSet() = delete;
    static void Send(std::string name);
};

}  // namespace Modules
