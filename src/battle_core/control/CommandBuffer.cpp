/*
 * Builds the integer arrays that stand for battle commands, and answers questions about their
 * length and equality. Each Create method reads the current turn from the manager's back end and
 * packs it with the player index and the kind's own values into a CommandArray. Player actions
 * also draw a request id from the manager, so creating one changes the manager's state even if the
 * array is then dropped.
 */
#include "battle_core/control/CommandBuffer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/control/BattleManager.h"
#include "masterdata/CardDefList.h"

namespace Modules::BattleCore::Command {

namespace {

// Without a back end the turn counts as 0, so commands can still be stamped.
std::int32_t CurrentTurn(const BattleManager& manager) {
    const BackEnd* backEnd = manager.GetBackEnd();
    return backEnd != nullptr ? backEnd->CurrentTurn() : 0;
}

}  // namespace

CommandArray::CommandArray(std::span<const std::int32_t> values) : _size(static_cast<std::uint32_t>(values.size())) {
    // Eight values still fit inline and nine go to the heap. The spill must stay empty in the
    // inline case, because data() picks the storage by that alone.
    if (values.size() <= InlineCapacity) {
        std::copy(values.begin(), values.end(), _inline.begin());
    } else {
        _spill.assign(values.begin(), values.end());
    }
}

CommandArray CommandBuffer::CreateUseCard(BattleManager& manager, std::int32_t playerIndex, std::int32_t cardID,
                                          std::int32_t x, std::int32_t y) {
    const MasterDataDefs::CardDefList* cards = manager.Environment().CardDefs;
    const auto* card = cards != nullptr ? cards->GetCardByCardId(cardID) : nullptr;
    // Throwing before the request id is drawn keeps an unknown card from using up a number.
    if (card == nullptr) {
        throw std::out_of_range("no card " + std::to_string(cardID) + " to stamp a card use for");
    }
    // At turn 300, a card with a placement time is stamped 450, any other 400.
    const std::int32_t turn = CurrentTurn(manager) + (card->PlacementTime != 0 ? BattleCoreConstants::UseUnitWaitingTurn
                                                                               : BattleCoreConstants::UseSpellWaitingTurn);
    const std::int32_t requestId = manager.CreateRequestID(playerIndex);
    // The turn goes in twice, so entries 1 and 7 start out equal.
    return {static_cast<std::int32_t>(CommandID::UseCard), turn, playerIndex, requestId, cardID, x, y, turn};
}

CommandArray CommandBuffer::CreateSelectCard(BattleManager& manager, std::int32_t playerIndex,
                                             std::int32_t handPosition) {
    const std::int32_t turn = CurrentTurn(manager);
    return {static_cast<std::int32_t>(CommandID::SelectCard), turn, playerIndex, manager.CreateRequestID(playerIndex),
            handPosition};
}

CommandArray CommandBuffer::CreateShowEmotion(BattleManager& manager, std::int32_t playerIndex,
                                              std::int32_t emotionID) {
    const std::int32_t turn = CurrentTurn(manager);
    return {static_cast<std::int32_t>(CommandID::ShowEmotion), turn, playerIndex, manager.CreateRequestID(playerIndex),
            emotionID};
}

CommandArray CommandBuffer::CreateSyncCheck(BattleManager& manager, std::int32_t playerIndex, std::int32_t hash) {
    // The 0 can equal a player's first real request id, so tell the two apart by command id.
    return {static_cast<std::int32_t>(CommandID::SyncCheck), CurrentTurn(manager), playerIndex, 0, hash};
}

bool CommandBuffer::Contains(const std::vector<CommandArray>& list, std::span<const std::int32_t> cmd) {
    // Lengths count too: a matching prefix is not a match.
    return std::any_of(list.begin(), list.end(), [cmd](const CommandArray& entry) {
        return std::equal(entry.begin(), entry.end(), cmd.begin(), cmd.end());
    });
}

std::int32_t CommandBuffer::RequiredSize(std::int32_t id) {
    switch (static_cast<CommandID>(id)) {
        case CommandID::HeartBeat:
            return HeartBeatSize;
        case CommandID::SyncCheck:
            return SyncCheckSize;
        case CommandID::UseCard:
            return UseCardSize;
        case CommandID::SelectCard:
            return SelectCardSize;
        case CommandID::ShowEmotion:
            return ShowEmotionSize;
    }
    // Four entries keep the head readers within bounds for an unknown id; a heartbeat, with two,
    // has no player index or request id.
    return HeadSize;
}

}  // namespace Modules::BattleCore::Command
