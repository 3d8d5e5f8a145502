#include "masterdata/AudioidList.h"

#include <stdexcept>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

AudioidList AudioidList::Load(const std::filesystem::path& dataFolder) {
    return FromBytes(Loader::ReadFromBinaryFile(dataFolder, BinFile));
}

AudioidList AudioidList::FromBytes(std::span<const std::uint8_t> bytes) {
    Loader::CheckIdentifier(bytes, Identifier, BinFile);
    const auto& root = Detail::VerifiedRoot<Zorvane::FlatBuffers::AudioidListList>(bytes, BinFile);
    AudioidList list;
    const std::size_t count = root.list() == nullptr ? 0 : root.list()->size();
    list.List.reserve(count);
    list._mapByAudioId.reserve(count);
    Detail::ForEachRow(root, [&](const auto& row) { list.List.push_back(Converter::ConvertToJsonObj(row)); });
    for (std::size_t i = 0; i < list.List.size(); ++i) {
        const auto& id = list.List[i].AudioId;
        if (!id) {
            throw std::invalid_argument(std::string(BinFile) + ": row " + std::to_string(i) + " has no audio id");
        }
        list._mapByAudioId.insert_or_assign(*id, i);
    }
    return list;
}

const Zorvane::JsonSchema::AudioidList* AudioidList::GetByAudioId(std::string_view audioId) const {
    const auto it = _mapByAudioId.find(audioId);
    return it == _mapByAudioId.end() ? nullptr : &List[it->second];
}

}  // namespace Modules::MasterDataDefs
