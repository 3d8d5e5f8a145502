#pragma once
// Cache of card definitions by (card id, level) over one set of master lists. Definitions are
// built on first request and kept for the life of the manager, at a fixed address, so the battle
// and the screens may hold references to them; the cache only grows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "battle_core/cards/CardDef.h"
#include "schema/Card.h"

namespace Modules::MasterDataDefs {
class CardDefList;
class CardLevelInfoList;
class PlayerRankInfoList;
}  // namespace Modules::MasterDataDefs

namespace Modules::BattleCore {

struct CardIndex {
    std::int32_t CardId = 0;
    std::int32_t Level = 0;

    friend bool operator==(const CardIndex&, const CardIndex&) = default;
};

struct CardIndexHash {
    std::size_t operator()(const CardIndex& key) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(key.Level) |
                                        (static_cast<std::uint32_t>(key.CardId) << 8));
    }
};

class CardManager {
public:
    // The lists must outlive the manager and stay unchanged while it lives.
    CardManager(const MasterDataDefs::CardDefList& cardDefList, const MasterDataDefs::CardLevelInfoList& cardLevelInfoList,
                const MasterDataDefs::PlayerRankInfoList& playerRankInfoList);

    CardManager(const CardManager&) = delete;
    CardManager& operator=(const CardManager&) = delete;

    // The one definition of (cardId, level); valid as long as the manager. A row that cannot be
    // defined throws CardDataError and is not cached, so every request of it fails alike.
    const CardDef& GetCardDef(std::int32_t cardId, std::int32_t level);
    // The master row of the card, or null.
    const Zorvane::JsonSchema::Card* GetMasterDataByCardId(std::int32_t cardId) const;

    std::size_t CachedCount() const { return _CardCache.size(); }

private:
    const MasterDataDefs::CardDefList* _CardDefList;
    const MasterDataDefs::CardLevelInfoList* _CardLevelInfoList;
    const MasterDataDefs::PlayerRankInfoList* _RankInfoList;
    std::unordered_map<CardIndex, std::unique_ptr<const CardDef>, CardIndexHash> _CardCache;
};

}  // namespace Modules::BattleCore
