/*
 * Works out a card level-up from plain numbers, and builds a preview of an owned card one level
 * higher. Neither changes the player's data: Do returns the new values for the caller to apply,
 * and the preview carries its own record.
 */
#include "playerdata/PlayerCardLevelUp.h"

#include "foundation/Errors.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerData.h"

namespace Modules::PlayerDataDefs {

PlayerCardLevelUpResponse PlayerCardLevelUp::Do(const PlayerCardLevelUpRequest& request) {
    // Starts as the refusal, so each early return hands the request's values back unchanged.
    PlayerCardLevelUpResponse response{false, request.level, request.count, request.gold, 0};
    const MasterData* master = MasterData::Instance();
    const auto* levels = master != nullptr ? master->CardLevelInfoList().get() : nullptr;
    if (levels == nullptr || levels->Get(request.level, request.rarity) == nullptr) return response;
    const auto* next = levels->Get(static_cast<std::int64_t>(request.level) + 1, request.rarity);
    if (next == nullptr) return response;
    // A cell without a common part costs no copies, only gold.
    const std::int32_t copies = next->Common ? next->Common->CardQuantity : 0;
    const std::int32_t cost = next->Rarity.GoldQuantity;
    // Exact amounts suffice: 20 copies and 400 gold against a cost of 20 and 400 leave 0 and 0,
    // never less.
    if (request.count < copies || request.gold < cost) return response;
    response.result = true;
    response.level = request.level + 1;
    response.count = request.count - copies;
    response.gold = request.gold - cost;
    response.exp = next->Rarity.Experience;
    return response;
}

std::optional<CardInfo> PlayerCardLevelUp::GetNextLevelCard(::Modules::PlayerData& playerData, std::int32_t cardId) {
    const CardInfo* owned = playerData.GetCardByCardId(cardId);
    if (owned == nullptr) return std::nullopt;
    const MasterData* master = MasterData::Instance();
    if (master == nullptr) throw Common::NullReferenceError("a card preview needs the master data");
    return CardInfo(*master, cardId, owned->PlayerData->Level + 1);
}

}  // namespace Modules::PlayerDataDefs
