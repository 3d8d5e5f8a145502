#include "masterdata/CardLevelInfoList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

namespace fb = Zorvane::FlatBuffers;

CardLevelInfoList CardLevelInfoList::Load(const std::filesystem::path& dataFolder) {
    const auto common = Loader::ReadFromBinaryFile(dataFolder, BinFileCommon);
    const auto rarity = Loader::ReadFromBinaryFile(dataFolder, BinFileRarity);
    return FromBytes(common, rarity);
}

CardLevelInfoList CardLevelInfoList::FromBytes(std::span<const std::uint8_t> commonBytes,
                                               std::span<const std::uint8_t> rarityBytes) {
    Loader::CheckIdentifier(commonBytes, IdentifierCommon, BinFileCommon);
    Loader::CheckIdentifier(rarityBytes, IdentifierRarity, BinFileRarity);
    const auto& common = Detail::VerifiedRoot<fb::CardLevelCommonInfoList>(commonBytes, BinFileCommon);
    const auto& rarity = Detail::VerifiedRoot<fb::CardLevelRarityInfoList>(rarityBytes, BinFileRarity);

    std::int64_t maxLevel = 0;
    std::int64_t maxRarity = 0;
    Detail::ForEachRow(common, [&](const auto& row) { maxLevel = std::max<std::int64_t>(maxLevel, row.card_level()); });
    Detail::ForEachRow(rarity, [&](const auto& row) {
        maxLevel = std::max<std::int64_t>(maxLevel, row.card_level());
        maxRarity = std::max<std::int64_t>(maxRarity, static_cast<std::int32_t>(row.rarity_id()));
    });

    CardLevelInfoList list;
    const std::int64_t levelCount = maxLevel + 2;
    list._listByLevel = IndexedRows<Zorvane::JsonSchema::CardLevelCommonInfo>(levelCount);
    Detail::ForEachRow(common, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        if (record.CardLevel < 0) {
            throw std::out_of_range(std::string(BinFileCommon) + ": negative card level " +
                                    std::to_string(record.CardLevel));
        }
        const auto level = record.CardLevel;
        list._listByLevel.Set(level, std::move(record));
    });

    list._rarityCount = maxRarity + 1;
    list._listByRarityLevel = IndexedRows<CardLevelInfo>(list._rarityCount * levelCount);
    Detail::ForEachRow(rarity, [&](const auto& row) {
        auto record = Converter::ConvertToJsonObj(row);
        const std::int64_t r = static_cast<std::int32_t>(record.RarityId);
        if (record.CardLevel < 0 || r < 0) {
            throw std::out_of_range(std::string(BinFileRarity) + ": negative card level or rarity at level " +
                                    std::to_string(record.CardLevel));
        }
        const auto* commonRow = list._listByLevel.Get(record.CardLevel);
        CardLevelInfo cell{std::move(record), std::nullopt};
        if (commonRow != nullptr) {
            cell.Common = *commonRow;
        }
        list._listByRarityLevel.Set(r * levelCount + cell.Rarity.CardLevel, std::move(cell));
    });
    return list;
}

const Zorvane::JsonSchema::CardLevelCommonInfo* CardLevelInfoList::Get(std::int64_t level) const {
    return _listByLevel.Get(level);
}

const CardLevelInfoList::CardLevelInfo* CardLevelInfoList::Get(std::int64_t level, std::int64_t rarity) const {
    const std::int64_t levelCount = _listByLevel.Length();
    if (level < 0 || level >= levelCount || rarity < 0 || rarity >= _rarityCount) {
        return nullptr;
    }
    return _listByRarityLevel.Get(rarity * levelCount + level);
}

}  // namespace Modules::MasterDataDefs
