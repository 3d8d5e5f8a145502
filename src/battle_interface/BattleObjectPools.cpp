#include "battle_interface/BattleObjectPools.h"

namespace Modules::BattleInterface::Detail {

std::int32_t NextPoolTypeId() {
    // Ids are shared by every registry; battles on other threads may register types concurrently.
    static std::atomic<std::int32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Modules::BattleInterface::Detail
