#pragma once
// Builds and reads the texts of some room messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/JsonUtilities.h"
#include "schema/BattleRoomMessages.h"
#include "schema/BattleSlotCommands.h"

namespace Zorvane::Common::Network {

class MessageFactory {
public:
    MessageFactory() = delete;

    // "[start,id,id]" or "[start,id,id,id,id]" -> the numbers (the common start time, then the
    // player id per seat, 0 for an empty seat); nullopt for any other shape or a part that is no
    // signed 64-bit decimal.
    static std::optional<std::vector<std::int64_t>> ParseStartCommand(std::string_view message);

    // `players` is a free-battle room's slot list: any range of pointer-like slots (raw or smart
    // pointers, optionals) whose `Id` is read; an empty slot counts as 0.
    template <class Slots>
    static std::string CreateJoinReturn(std::int32_t ret, std::int32_t leftSec, const Slots& players) {
        JsonSchema::BattleJoinReturnCommand command;
        command.Ret = ret;
        command.Time = leftSec;
        command.Players = SlotIds(players);
        return Modules::Common::JsonUtilities::ToJson(command);
    }

    static std::string CreateSlotJoin(std::int32_t slotIndex);

    template <class Slots>
    static std::string CreateSlotJoinReturn(std::int32_t ret, const Slots& players) {
        JsonSchema::BattleSlotJoinReturnCommand command;
        command.Ret = ret;
        command.Players = SlotIds(players);
        return Modules::Common::JsonUtilities::ToJson(command);
    }

    static std::string CreateAuth(std::string key) { return key; }

private:
    template <class Slots>
    static std::vector<std::int32_t> SlotIds(const Slots& players) {
        std::vector<std::int32_t> ids;
        for (const auto& slot : players) ids.push_back(slot ? static_cast<std::int32_t>(slot->Id) : 0);
        return ids;
    }
};

}  // namespace Zorvane::Common::Network
