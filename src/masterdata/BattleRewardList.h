#pragma once
// The battle rewards of battle_reward.bin indexed by league (length highest league + 1).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "masterdata/IndexedRows.h"
#include "schema/BattleReward.h"

namespace Modules::MasterDataDefs {

class BattleRewardList {
public:
    static constexpr std::string_view BinFile = "battle_reward.bin";
    static constexpr std::string_view Identifier = "uYFU";

    static BattleRewardList Load(const std::filesystem::path& dataFolder);
    // A negative league fails with std::out_of_range.
    static BattleRewardList FromBytes(std::span<const std::uint8_t> bytes);

    // The reward of that league; null outside the array or for an empty slot.
    const Zorvane::JsonSchema::BattleReward* GetByLeague(std::int64_t league) const;

private:
    IndexedRows<Zorvane::JsonSchema::BattleReward> _listByLeague;
};

}  // namespace Modules::MasterDataDefs
