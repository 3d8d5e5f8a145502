/*
 * Loads mission stage rows into a hash map keyed by the mission and stage numbers found in each
 * row, then answers lookups with pointers into that map.
 */
#include "masterdata/MissionStageList.h"

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"

namespace Modules::MasterDataDefs {

MissionStageList MissionStageList::Load(const Loader::FileSource& files) {
    return FromBytes(Loader::ReadFromBinaryFile(files, BinFile));
}

MissionStageList MissionStageList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::MissionStagesList>(bytes, BinFile);
    MissionStageList list;
    // The row count is an upper bound on the entries, since rows of the same pair share one.
    list._mapByMissionId.reserve(root.list() == nullptr ? 0 : root.list()->size());
    Detail::ForEachRow(root, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        // The key is copied out first because the next line moves the record away.
        const MissionStageIndex key{record.MissionId, record.Stage};
        list._mapByMissionId.insert_or_assign(key, std::move(record));
    });
    return list;
}

const Zorvane::JsonSchema::MissionStages* MissionStageList::GetByStage(std::int32_t missionId,
                                                                       std::int32_t stage) const {
    const auto it = _mapByMissionId.find(MissionStageIndex{missionId, stage});
    // The pointer refers to the map's own entry and is good only while this list lives.
    return it == _mapByMissionId.end() ? nullptr : &it->second;
}

}  // namespace Modules::MasterDataDefs
