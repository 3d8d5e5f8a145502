/*
 * Declares a lookup of mission stages by a composite key, with the equality and hash that the
 * unordered map needs for it.
 */
#pragma once
// The mission stages of mission_stages.bin by (mission id, stage); a later row of the same pair
// wins.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "masterdata/Loader.h"
#include "schema/MissionStages.h"

namespace Modules::MasterDataDefs {

class MissionStageList {
public:
    static constexpr std::string_view BinFile = "mission_stages.bin";
    static constexpr std::string_view Identifier = "2wmU";

    struct MissionStageIndex {
        std::int32_t MissionId = 0;
        std::int32_t Stage = 0;
        bool operator==(const MissionStageIndex&) const = default;
    };
    struct MissionStageIndexHash {
        // Packs the stage into the low bits and the mission id from bit 8 up: mission 3, stage 2
        // gives 768 | 2 = 770. Stages of 256 and up overlap the mission bits, so mission 1 with
        // stage 0 or stage 256 both give 256; such pairs only share a hash, and operator== still
        // tells them apart.
        std::size_t operator()(const MissionStageIndex& i) const noexcept {
            return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(i.Stage) |
                                              (static_cast<std::uint32_t>(i.MissionId) << 8));
        }
    };

    static MissionStageList Load(const Loader::FileSource& files);
    static MissionStageList FromBytes(std::span<const std::uint8_t> bytes);

    // The stage row, or null.
    const Zorvane::JsonSchema::MissionStages* GetByStage(std::int32_t missionId, std::int32_t stage) const;

private:
    std::unordered_map<MissionStageIndex, Zorvane::JsonSchema::MissionStages, MissionStageIndexHash> _mapByMissionId;
};

}  // namespace Modules::MasterDataDefs
