/*
 * Turns record text into a battle that is ready to replay. The constructor validates the text
 * first, then finds a computer for every player whose id is below 1, then creates the controller
 * with the recorded commands and finally the manager that uses them all. Any failure throws, so a
 * constructed object always has both a controller and a manager.
 */
#include "battle_core/control/RecordBattle.h"

#include <stdexcept>
#include <string>

#include "masterdata/CardDefList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace Modules::BattleCore {

namespace {

// The manager takes a start time of 0 as "now"; a record that stores 0 must still seed with 0,
// so it passes a value whose low 32 bits (all the manager keeps) are 0.
constexpr std::int64_t StartTimeOf(std::int32_t recordTime) {
    return recordTime == 0 ? (std::int64_t{1} << 32) : recordTime;
}

}  // namespace

Zorvane::JsonSchema::BattleRecord RecordBattle::Read(std::string_view text, const MasterDataDefs::CardDefList& cards,
                                                     const MasterDataDefs::PlayerRankInfoList& ranks) {
    const auto isKnownCard = [&cards](std::int32_t cardId) { return cards.GetCardByCardId(cardId) != nullptr; };
    // Ranks count from 0, so the top one is the slot count minus 1: 10 slots give 9.
    const std::int32_t topRank = static_cast<std::int32_t>(ranks.RankSlotCount() - 1);
    return Zorvane::JsonSchema::ReadBattleRecord(text, isKnownCard, topRank);
}

RecordBattle::RecordBattle(std::string_view text, BattleEnvironment env, const MasterDataDefs::PlayerRankInfoList& ranks,
                           const Common::IClock& clock, const ComputerFactory& makeComputer,
                           const BattleOptions* battleOptions) {
    if (env.CardDefs == nullptr || env.Cards == nullptr) {
        throw std::invalid_argument("a replay needs the card list and the card manager");
    }
    // Must come before env is moved into the manager below, since it reads the card list through
    // it.
    _record = Read(text, *env.CardDefs, ranks);

    // One entry per player, in record order, and null for a human. These are plain pointers for
    // the manager; _computers keeps the ownership.
    std::vector<Computer*> computers(_record.Players.size(), nullptr);
    _computers.resize(_record.Players.size());
    for (std::size_t i = 0; i < _record.Players.size(); ++i) {
        const auto& player = _record.Players[i];
        if (player.Player.Id >= 1) {
            continue;
        }
        if (makeComputer) {
            _computers[i] = makeComputer(i, player);
        }
        // Catches both an empty factory and one that returned null.
        if (_computers[i] == nullptr) {
            throw std::runtime_error("player " + std::to_string(i) + " of the record is a computer (id " +
                                     std::to_string(player.Player.Id) + ") and no computer is available to play it");
        }
        computers[i] = _computers[i].get();
    }

    // Created before the manager, which is given a reference to it. The commands are copied, so
    // _record stays complete for Record().
    _controller = std::make_unique<RecordBattleController>(clock, _record.Commands);
    _manager = BattleManager::Init(*_controller, BattleCoreConstants::BattleType::Record, _record.Players,
                                   std::move(computers), std::move(env), _record.Version, _record.ResourceVersion,
                                   StartTimeOf(_record.Time), battleOptions);
    if (!_manager) {
        // Validation already holds every deck to 8 cards; this is the manager's own refusal.
        throw std::runtime_error("the replay could not be set up");
    }
}

}  // namespace Modules::BattleCore
