#pragma once
// The path from a stored battle record to a running replay. The record is outside input: its
// text is read and validated (ReadBattleRecord, against the loaded card list and the top rank of
// the rank table) before anything of the battle is built. The players come from the record with
// their decks in battle order, every player whose id is below 1 gets a computer from the given
// factory, and the battle is set up as a Record battle seeded with the record's start time and
// driven by a RecordBattleController that holds the recorded commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "battle_core/control/BattleManager.h"
#include "battle_core/computers/Computer.h"
#include "battle_core/control/RecordBattleController.h"
#include "schema/BattleRecord.h"
#include "schema/BattleRecordValidation.h"

namespace Modules::MasterDataDefs {
class CardDefList;
class PlayerRankInfoList;
}  // namespace Modules::MasterDataDefs

namespace Modules::BattleCore {

class RecordBattle {
public:
    // A computer for the player at that index (whose record id is below 1); null refuses.
    using ComputerFactory =
        std::function<std::unique_ptr<Computer>(std::size_t playerIndex, const BattleManager::BattlePlayer& player)>;

    // Reads and validates record text; BattleRecordError names the first fault.
    static Zorvane::JsonSchema::BattleRecord Read(std::string_view text, const MasterDataDefs::CardDefList& cards,
                                                  const MasterDataDefs::PlayerRankInfoList& ranks);

    // Builds the replay from record text. env.CardDefs and env.Cards are required
    // (std::invalid_argument); ranks is the rank table the card manager was built from. Fails with
    // BattleRecordError for a refused record and with std::runtime_error when a computer player
    // has no computer to play it (an empty factory or a null answer): without one the replay
    // would silently become another battle. clock drives the replay's turn clock.
    RecordBattle(std::string_view text, BattleEnvironment env, const MasterDataDefs::PlayerRankInfoList& ranks,
                 const Common::IClock& clock, const ComputerFactory& makeComputer,
                 const BattleOptions* battleOptions = nullptr);

    const Zorvane::JsonSchema::BattleRecord& Record() const { return _record; }
    RecordBattleController& Controller() { return *_controller; }
    BattleManager& Manager() { return *_manager; }

private:
    Zorvane::JsonSchema::BattleRecord _record;
    // Declared before the manager: both must outlive it.
    std::vector<std::unique_ptr<Computer>> _computers;
    std::unique_ptr<RecordBattleController> _controller;
    std::unique_ptr<BattleManager> _manager;
};

}  // namespace Modules::BattleCore
