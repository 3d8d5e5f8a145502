/*
 * Turns the state at the end of a battle into the values that are reported, sent to the room or
 * shown as a reward. The functions keep no state: each builds its result from its arguments, and
 * the overloads that take a manager or controller gather the figures and hand them to the overload
 * that calculates. The recommendation's value is later passed into the room message as a plain
 * number. Reward building drops a chest that fails its checks but keeps the other gains.
 */
#include "battle_view/finish/BattleFinish.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_net/OnlineBattleController.h"
#include "foundation/HashUtilities.h"
#include "json/JsonMapper.h"

#include <cstdlib>

namespace Modules::BattleView::BattleFinish {

using BattleCore::BattleCoreConstants;
namespace JS = Zorvane::JsonSchema;

bool IsReportingType(BattleCoreConstants::BattleType type) {
    return type == BattleCoreConstants::BattleType::Rating || type == BattleCoreConstants::BattleType::Guild ||
           type == BattleCoreConstants::BattleType::Free;
}

// A player index other than 0 gets the default result, value 0 with an empty log line, before
// anything is calculated.
Recommendation Recommend(std::int32_t myPlayerIndex, std::int64_t wastedEnergy, std::int64_t humans,
                         std::int32_t currentTurn) {
    Recommendation result;
    if (myPlayerIndex != 0) {
        return result;
    }
    // Whole-number division: turns 0 to 17999 give rate 0, where only a waste of 0 or less passes,
    // and 18000 gives 1.
    const std::int64_t timeRate = currentTurn / TimeUpTurn;
    result.LogLine = "wastedEnergy: " + std::to_string(wastedEnergy) + " playerCount:" + std::to_string(humans) +
                     " timeRate:" + std::to_string(timeRate);
    // The limit itself still passes. Two humans at turn 18000 may waste 1 x 2 x 6 = 12, so 12
    // gives 100 and 13 gives 0.
    result.Value = wastedEnergy <= timeRate * humans * WasteAllowancePerHumanAndTime ? RecommendValue : 0;
    return result;
}

// Sums waste over the human players only and counts them, so that a computer player neither raises
// the waste nor widens the allowance. The manager must have a back end, as the pointer is
// dereferenced unchecked.
Recommendation Recommend(BattleCore::BattleManager& manager) {
    BattleCore::BackEnd& backEnd = *manager.GetBackEnd();
    const auto& computers = manager.Computers();
    std::int64_t waste = 0;
    std::int64_t humans = 0;
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        // No computer list means every player is a person.
        const bool human = computers.empty() || i >= computers.size() || computers[i] == nullptr;
        if (human) {
            ++humans;
            waste += backEnd.Player(i).Energy.WastedEnergy;
        }
    }
    return Recommend(manager.MyPlayerIndex(), waste, humans, backEnd.CurrentTurn());
}

// Each list keeps only the entries worth reporting, while its mean is taken over all samples, so a
// mean can't be recalculated from the list beside it.
JS::KPILogNetworkInfo NetworkInfo(const std::vector<std::int32_t>& useCardDelayTurns,
                                  const std::vector<std::int64_t>& heartBeatDelayMilliSec, std::int32_t meanMarginTurn,
                                  std::int32_t minMarginTurn, std::int32_t maxMarginTurn,
                                  const std::vector<std::int64_t>& freezedTicks) {
    JS::KPILogNetworkInfo info;
    std::vector<std::int32_t> delays;
    std::int64_t delaySum = 0;
    for (const std::int32_t turns : useCardDelayTurns) {
        delaySum += turns;
        // Cards played without delay are left out of the list but still count in the mean: turns
        // 0, 3, 0, 5 give the list 30, 50 and the mean 80 / 4 = 20.
        if (turns != 0) {
            delays.push_back(turns * MilliSecPerTurn);
        }
    }
    info.UseCardDelayMilliSecList = std::move(delays);
    // Multiplying before dividing keeps the part of a turn: a sum of 5 over 2 cards gives 50 / 2 =
    // 25, not 20. The empty case avoids a division by zero.
    info.UseCardDelayMilliSecMean =
        useCardDelayTurns.empty()
            ? 0
            : static_cast<std::int32_t>(delaySum * MilliSecPerTurn / static_cast<std::int64_t>(useCardDelayTurns.size()));
    std::vector<std::int32_t> noise;
    std::int64_t absSum = 0;
    for (const std::int64_t delay : heartBeatDelayMilliSec) {
        // The mean uses magnitudes so that early and late beats don't cancel out, while the list
        // keeps the sign. Delays of -400 and 200 give the list -400 and the mean 300.
        const std::int64_t magnitude = delay < 0 ? -delay : delay;
        absSum += magnitude;
        if (magnitude > HeartBeatNoiseMilliSec) {
            noise.push_back(static_cast<std::int32_t>(delay));
        }
    }
    info.HeartBeatNoizeMilliSecList = std::move(noise);
    info.HeartBeatNoizeMilliSecMean =
        heartBeatDelayMilliSec.empty()
            ? 0
            : static_cast<std::int32_t>(absSum / static_cast<std::int64_t>(heartBeatDelayMilliSec.size()));
    info.MeanMarginTurn = meanMarginTurn;
    info.MinMarginTurn = minMarginTurn;
    info.MaxMarginTurn = maxMarginTurn;
    std::vector<std::int32_t> freezed;
    freezed.reserve(freezedTicks.size());
    for (const std::int64_t ticks : freezedTicks) {
        // Part milliseconds are cut: 25000 ticks become 2.
        freezed.push_back(static_cast<std::int32_t>(ticks / TicksPerMilliSec));
    }
    info.FreezedMilliSecList = std::move(freezed);
    return info;
}

JS::KPILogNetworkInfo NetworkInfo(const BattleCore::OnlineBattleController& controller) {
    // The cast lets OnlineClock() be called through the const controller; the clock supplies the
    // margins and freezes, the controller the two delay lists.
    auto& clock = const_cast<BattleCore::OnlineBattleController&>(controller).OnlineClock();
    return NetworkInfo(controller.UseCardDelayTurnList(), controller.HeartBeatDelayMilliSecList(), clock.MeanMarginTurn(),
                       clock.MinMarginTurn(), clock.MaxMarginTurn(), clock.FreezedTicksList());
}

JS::SocketBattleResult RoomResult(BattleCore::BattleManager& manager, std::int32_t recommendPoint) {
    JS::SocketBattleResult result;
    // The winner goes out as the enum's number, so renumbering the enum would change the message.
    result.Status = static_cast<std::int32_t>(manager.Winner());
    BattleCore::BackEnd& backEnd = *manager.GetBackEnd();
    result.BattlePoints = std::vector<std::int32_t>{backEnd.GetBattlePoint(0), backEnd.GetBattlePoint(1)};
    result.RecommendPoint = recommendPoint;
    return result;
}

BattleReward RewardFromResponse(const JS::BattleEndResponse& response, BattleCoreConstants::BattleType type,
                                bool videoChestsWanted, const ChestExists& chestExists) {
    BattleReward reward;
    reward.ChestId = response.ChestId;
    reward.ChestSlotNo = response.SlotNo;
    // Without a slot number the chest id stays as answered and the video flag keeps its default;
    // only the existence check below can still remove the chest.
    if (response.SlotNo) {
        // Slot numbers count from 1 into the answer's own slot list.
        const std::int64_t position = static_cast<std::int64_t>(*response.SlotNo) - 1;
        // With three slots, number 3 gives position 2 and passes, while 0 and 4 give -1 and 3 and
        // lose both slot and chest. The 64-bit position keeps the subtraction from overflowing.
        if (position < 0 || position >= static_cast<std::int64_t>(response.ChestSlots.size())) {
            reward.ChestSlotNo.reset();
            reward.ChestId = 0;
        } else if (videoChestsWanted) {
            reward.IsVideoChest = response.ChestSlots[static_cast<std::size_t>(position)].IsVideo;
        }
    }
    // Clears id, slot and video flag together so that no slot or flag is left without its chest.
    // An empty chestExists skips the check.
    if (reward.ChestId != 0 && chestExists && !chestExists(reward.ChestId)) {
        reward.ChestId = 0;
        reward.ChestSlotNo.reset();
        reward.IsVideoChest = false;
    }
    reward.Gold = response.Gold;
    reward.BonusGold = response.BonusGold;
    reward.BattlePoint =
        type == BattleCoreConstants::BattleType::Guild ? response.GuildBattlePoint : response.BattlePoint;
    reward.RatingPoint = response.RatingPoint;
    return reward;
}

// The first battle earns its chest whatever the outcome, the second only when the player's side
// won. A found chest replaces the current reward entirely: the new one carries just chest and
// slot, with all else at its defaults.
std::optional<BattleReward> TutorialReward(const std::vector<JS::ChestSlot>& slots, bool firstBattleFinished,
                                           bool secondBattleFinished, BattleCoreConstants::Winner winner,
                                           std::optional<BattleReward> current) {
    std::optional<std::size_t> position;
    if (!firstBattleFinished) {
        position = 0;
    } else if (!secondBattleFinished && winner == BattleCoreConstants::Winner::PlayerSide) {
        position = 1;
    }
    if (!position || *position >= slots.size() || !slots[*position].ChestId) {
        return current;
    }
    BattleReward reward;
    reward.ChestId = *slots[*position].ChestId;
    reward.ChestSlotNo = slots[*position].SlotNo;
    return reward;
}

RecordText Serialize(const JS::BattleRecord& record) {
    RecordText text;
    text.Json = Zorvane::Json::JsonMapper::ToJson(record);
    // The hash covers exactly the text stored beside it, so reformatting the JSON afterwards would
    // break the match.
    text.Hash = Common::HashUtilities::CalcMD5(text.Json);
    return text;
}

}  // namespace Modules::BattleView::BattleFinish
