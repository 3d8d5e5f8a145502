#pragma once
// Kinds of room messages, sent as the number "t". 7 and 8 are not used.

#include <cstdint>

namespace Zorvane::Common::Network {

enum class MessageID : std::int32_t {
    Join = 1,
    JoinReturn = 2,
    SlotJoin = 3,
    SlotJoinReturn = 4,
    SlotCancel = 5,
    Health = 6,
    Leave = 9,
    Start = 10,
    Prepare = 11,
    Ready = 12,
    Match = 13,
    Finish = 14,
};

}  // namespace Zorvane::Common::Network
