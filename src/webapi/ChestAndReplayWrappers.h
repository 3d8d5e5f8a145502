#pragma once
// Battle-chest unlock and replay wrappers: starting a chest slot's unlock, counting a replay view and
// fetching the recommended replays.

#include "schema/BattleMatching.h"
#include "schema/ReplayRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Modules {

class BattleChestUnlockStart {
public:
    BattleChestUnlockStart() = delete;
    // Fire-and-forget; the answer's chest slots replace the store's (the caller's guess of the end time).
    static void Send(std::int32_t slotId, std::int32_t chestId);
};

class BattleReplayView {
public:
    BattleReplayView() = delete;
    static void Send(std::int32_t battleReplayId);
};

class RecommendBattleReplayGet {
public:
    // The answer's replay list (valid during the call only), or null (logged out, failed).
    using Callback = std::function<void(const std::vector<Zorvane::JsonSchema::CommonBattleReplayDefinitionsBattleReplay>*)>;
    RecommendBattleReplayGet() = delete;
    // A null league stays null on the wire.
    static void Send(Zorvane::JsonSchema::BattleType battleType, std::optional<std::int32_t> league, Callback callback);
};

}  // namespace Modules
