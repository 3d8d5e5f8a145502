#pragma once
// The end of battle's rules that need no scene: the recommendation value, the KPI network
// figures, the reward of the server's answer and of a tutorial's chest slot, and the room
// message. The battle screen's finish flow (BattleSceneFinish.cpp) runs them in its order.
//
// Outside input is checked here: the answer's slot number indexes the answer's chest slots and
// its chest id must name a chest of the master data, else the reward carries no chest.

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_view/scene/BattleReward.h"
#include "schema/BattleMatching.h"
#include "schema/BattleRecord.h"
#include "schema/BattleRoomMessages.h"
#include "schema/ChestSlot.h"
#include "schema/WebApiEnvelope.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Modules::BattleCore {
class BattleManager;
class OnlineBattleController;
}  // namespace Modules::BattleCore

namespace Modules::BattleView::BattleFinish {

// The turn a battle that runs out of time ends at.
constexpr std::int32_t TimeUpTurn = 18000;
constexpr std::int32_t RecommendValue = 100;
// Energy a human may waste per full battle time without losing the recommendation.
constexpr std::int32_t WasteAllowancePerHumanAndTime = 6;
// Heartbeat delays within this many milliseconds are jitter, not noise.
constexpr std::int64_t HeartBeatNoiseMilliSec = 300;
constexpr std::int32_t MilliSecPerTurn = 10;
constexpr std::int64_t TicksPerMilliSec = 10000;

// Battle types reported to the server and told to the room.
bool IsReportingType(BattleCore::BattleCoreConstants::BattleType type);

struct Recommendation {
    std::int32_t Value = 0;
    // The console line of the check; empty when the local player is not index 0.
    std::string LogLine;
};
// 0 unless the local player is index 0; then 100 when the humans wasted at most
// (turn / 18000) x humans x 6 energy.
Recommendation Recommend(BattleCore::BattleManager& manager);
// The same from the figures: humans counts the players no computer plays.
Recommendation Recommend(std::int32_t myPlayerIndex, std::int64_t wastedEnergy, std::int64_t humans,
                         std::int32_t currentTurn);

// The network figures of an online battle's controller and clock.
Zorvane::JsonSchema::KPILogNetworkInfo NetworkInfo(const std::vector<std::int32_t>& useCardDelayTurns,
                                                   const std::vector<std::int64_t>& heartBeatDelayMilliSec,
                                                   std::int32_t meanMarginTurn, std::int32_t minMarginTurn,
                                                   std::int32_t maxMarginTurn,
                                                   const std::vector<std::int64_t>& freezedTicks);
Zorvane::JsonSchema::KPILogNetworkInfo NetworkInfo(const BattleCore::OnlineBattleController& controller);

// The room message's content, as the sending client sees the result.
Zorvane::JsonSchema::SocketBattleResult RoomResult(BattleCore::BattleManager& manager, std::int32_t recommendPoint);

// Answers whether the master data knows a chest id.
using ChestExists = std::function<bool(std::int32_t chestId)>;
// The reward of the server's answer. A slot number outside the answer's chest slots gives no
// video flag and no chest; a chest id unknown to chestExists (when given) gives no chest.
BattleReward RewardFromResponse(const Zorvane::JsonSchema::BattleEndResponse& response,
                                BattleCore::BattleCoreConstants::BattleType type, bool videoChestsWanted,
                                const ChestExists& chestExists);
// The chest of a tutorial battle against the computer: slot position 0 in the first battle,
// position 1 in a won second one. A slot list without that position, or a slot without a chest,
// leaves `current` as it was.
std::optional<BattleReward> TutorialReward(const std::vector<Zorvane::JsonSchema::ChestSlot>& slots,
                                           bool firstBattleFinished, bool secondBattleFinished,
                                           BattleCore::BattleCoreConstants::Winner winner,
                                           std::optional<BattleReward> current);

// The record's JSON text and the lower-case hex MD5 of its UTF-8 bytes.
struct RecordText {
    std::string Json;
    std::string Hash;
};
RecordText Serialize(const Zorvane::JsonSchema::BattleRecord& record);

}  // namespace Modules::BattleView::BattleFinish
