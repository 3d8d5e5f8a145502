/*
 * Builds card definitions on first request and hands out the same object for each later request
 * with the same id and level.
 */
#include "battle_core/cards/CardManager.h"

#include "masterdata/CardDefList.h"

namespace Modules::BattleCore {

// Only the addresses of the lists are kept, and they are read at later calls, so the lists must
// outlive the manager.
CardManager::CardManager(const MasterDataDefs::CardDefList& cardDefList,
                         const MasterDataDefs::CardLevelInfoList& cardLevelInfoList,
                         const MasterDataDefs::PlayerRankInfoList& playerRankInfoList)
    : _CardDefList(&cardDefList), _CardLevelInfoList(&cardLevelInfoList), _RankInfoList(&playerRankInfoList) {}

const CardDef& CardManager::GetCardDef(std::int32_t cardId, std::int32_t level) {
    const CardIndex key{cardId, level};
    if (const auto it = _CardCache.find(key); it != _CardCache.end()) {
        return *it->second;
    }
    // Built before insertion: a failing row leaves no entry behind.
    auto def = std::make_unique<const CardDef>(*_CardDefList, *_CardLevelInfoList, *_RankInfoList, cardId, level);
    // The map holds a pointer, so its growth does not move the definition callers refer to.
    return *_CardCache.emplace(key, std::move(def)).first->second;
}

const Zorvane::JsonSchema::Card* CardManager::GetMasterDataByCardId(std::int32_t cardId) const {
    return _CardDefList->GetCardByCardId(cardId);
}

}  // namespace Modules::BattleCore
