#pragma once
// The sound table of audioid_list.bin: every row in file order and a map by audio id (a later row
// with the same id wins). A row without an audio id cannot be keyed and fails the load.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "schema/AudioidList.h"

namespace Modules::MasterDataDefs {

class AudioidList {
public:
    static constexpr std::string_view BinFile = "audioid_list.bin";
    static constexpr std::string_view Identifier = "6zKJ";

    static AudioidList Load(const std::filesystem::path& dataFolder);
    // A row without AudioId fails with std::invalid_argument.
    static AudioidList FromBytes(std::span<const std::uint8_t> bytes);

    // The sound row of that id, or null.
    const Zorvane::JsonSchema::AudioidList* GetByAudioId(std::string_view audioId) const;

    std::vector<Zorvane::JsonSchema::AudioidList> List;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> _mapByAudioId;
};

}  // namespace Modules::MasterDataDefs
