#pragma once
// The part of the player state the service wrappers read: the player record and the chest slots.
// Bound to the player-state holder by the application; before a player is loaded the record is empty
// (id 0, empty date texts) and there are no slots.

#include "schema/ChestSlot.h"
#include "schema/Player.h"

#include <vector>

namespace Modules {

class IPlayerStateView {
public:
    virtual ~IPlayerStateView() = default;
    virtual const Zorvane::JsonSchema::Player& Player() const = 0;
    virtual const std::vector<Zorvane::JsonSchema::ChestSlot>& ChestSlots() const = 0;
};

}  // namespace Modules
