#pragma once
// control/: the battle manager, commands and their buffer, the random stream, the controllers,
// turn clocks and schedulers, records and options. It drives the back end, the cards and the
// computers; the simulation reaches it only through IController and ITurnManager.
//
// The one running battle: ties a controller (where commands come from, and the turn clock), the
// simulation back end, the front end and the battle's random stream together.
//
// One turn, as the clock runs it: the stream draws its ten values; due commands execute in
// ascending player index, then request id (a card use 50 turns before its stamped turn); each
// computer decides in player order; the back end simulates the turn; every 1000th turn the status
// hash is recorded and handed to the controller. While the battle plays, every back-end message
// goes straight to the front end; in any other status it is buffered by summon id and replayed in
// sequence order when a re-simulation has caught up, so the front end sees only what survived.
//
// The manager owns its pools and back end; players and computers are given at set-up and the
// controller must outlive the manager. Several battles may live side by side: Instance() is only a
// settable pointer to the battle the screens currently show.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/control/BattleOptions.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/control/CommandBuffer.h"
#include "battle_core/control/IController.h"
#include "battle_core/control/MT19937.h"
#include "battle_interface/BackEndMessage.h"
#include "battle_interface/IFront.h"
#include "foundation/Clock.h"
#include "foundation/ListPool.h"
#include "schema/BattleRecord.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Modules::MasterDataDefs {
class CardDefList;
class LeagueInfoList;
}  // namespace Modules::MasterDataDefs

namespace Modules::BattleCore {

class BackEnd;
class CardManager;
class Computer;
class PlayerInfo;

// What the battle reads of the rest of the client: master data, the player state, the tutorial
// and the engine. Pointers must outlive the manager.
struct BattleEnvironment {
    // The card cache every back end is built over (required).
    CardManager* Cards = nullptr;
    // Card rows, for the placement time that decides a card command's delay.
    const MasterDataDefs::CardDefList* CardDefs = nullptr;
    // League rows, for the stage of rated battles below 5000 points.
    const MasterDataDefs::LeagueInfoList* Leagues = nullptr;
    // The local player's id in the player state.
    std::int32_t LocalPlayerId = 0;
    // Decks are shuffled only once the first tutorial battle is behind the player.
    bool IsFirstBattleFinished = true;
    // The name shown for a player whose record has none: the program sets the localized computer
    // name here, so the battle reads no string table.
    std::string ComputerName;
    // Written into battle records when Init is given none.
    std::string ApplicationVersion;
    std::string ClientResourceVersion;
    // Source of the common start time when Init is given 0; the system clock when null.
    const Common::IClock* Clock = nullptr;
    // Raised after every executed card use.
    std::function<void()> OnTutorialUseCardRequested;
    // The engine's global time scale, set back to 1 when the battle exits.
    std::function<void(float)> SetGlobalTimeScale;
};

class BattleManager {
public:
    using BattlePlayer = Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer;
    using CommandArray = Command::CommandArray;

    enum class Status : std::int32_t { Undefined = 0, Init = 1, Play = 2, Recover = 3, Stop = 4, Finish = 5, Exit = 6 };
    enum PauseSource : std::int32_t { Empty = 0, ApplicationPaused = 1, ApplicationUnfocused = 2, EditorPaused = 4 };

    // Takes the controller's clock callback. commonStartTime 0 means now (milliseconds since
    // 0001-01-01); only its low 32 bits are kept.
    BattleManager(IController& controller, BattleCoreConstants::BattleType battleType, BattleEnvironment environment,
                  std::string battleVersion, std::string resourceVersion, std::int64_t commonStartTime);
    ~BattleManager();
    BattleManager(const BattleManager&) = delete;
    BattleManager& operator=(const BattleManager&) = delete;

    // Builds a manager and sets it up; on success it becomes Instance(), on failure (a deck that
    // is not 8 cards) the result is null and Instance() is cleared. computers may be empty (no
    // computer) or hold one entry per player, null for a human.
    static std::unique_ptr<BattleManager> Init(IController& controller, BattleCoreConstants::BattleType battleType,
                                               std::vector<BattlePlayer> players, std::vector<Computer*> computers,
                                               BattleEnvironment environment, std::string battleVersion,
                                               std::string resourceVersion, std::int64_t commonStartTime,
                                               const BattleOptions* battleOptions);
    // The battle the screens currently show, or null. Not owning.
    static BattleManager* Instance();
    static void SetInstance(BattleManager* manager);
    static void Kill() { SetInstance(nullptr); }

    // Set-up in the fixed order every client follows; false when a deck is not 8 cards.
    bool Setup(std::vector<BattlePlayer> players, std::vector<Computer*> computers, const BattleOptions* battleOptions);

    // Once per frame, from the battle screen.
    void Update();
    // Queues a command (logged unless a computer plays its player). A command too short for its
    // kind, or for a player outside the battle, is dropped with a warning.
    void AddCommand(CommandArray cmd);
    // The player's next request id (0, 1, 2 ... over the whole battle); std::out_of_range outside 0..3.
    std::int32_t CreateRequestID(std::int32_t pIndex);
    // Re-simulates from turn 0 with the given log (null: the own log up to the current turn).
    void ResetBattle(std::int32_t lastTurn, const std::vector<CommandArray>* commandLog);
    // The record of this battle so far; localNow is the creation time written into "comments".
    Zorvane::JsonSchema::BattleRecord CreateBattleRecord(const Common::DateTime& localNow) const;
    // Records a player's status hash for a sync turn.
    void CheckBattleStatusSync(std::int32_t playerIndex, std::int32_t turn, std::int32_t hash);

    // From the controllers.
    void OnStarted();
    void OnLeft();
    void OnError();
    void OnExited();
    void OnUseCardRequested(std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                            std::int32_t requestId);
    // From the battle screen: act only on offline clocks.
    void OnApplicationPaused(PauseSource source);
    void OnApplicationResumed(PauseSource source);

    // The back end's message outlet: forwarded while playing, otherwise buffered for a recovery.
    void OnBackEndMessage(BattleInterface::BackEndMessagePtr message);
    // Delivers the messages held back while the battle was not playing, in emission order, to the
    // front end (which must be set): the battle screen's set-up shows the starting kings and forts so.
    void ProcessBackEndMessages();

    // For the determinism tools: sampler(turn) runs after every turn that is a multiple of interval
    // (>= 1; turn 0 included) and after the turn that decides the battle, re-simulated turns
    // included. Called from the turn itself rather than by wrapping the clock's callback, which
    // would add two calls to every turn. One sampler at a time; an empty one removes it.
    using TurnSampler = std::function<void(std::int32_t turn)>;
    void SetTurnSampler(std::int32_t interval, TurnSampler sampler);

    // Accessors.
    IController& Controller() { return *_controller; }
    BackEnd* GetBackEnd() { return _backEnd.get(); }
    const BackEnd* GetBackEnd() const { return _backEnd.get(); }
    BattleInterface::IFront* Front() const { return _front; }
    void SetFront(BattleInterface::IFront* front) { _front = front; }
    const BattleEnvironment& Environment() const { return _environment; }
    BattlePools& Pools() { return _pools; }
    BattleCoreConstants::BattleType BattleType() const { return _battleType; }
    std::int32_t StageId() const { return _stageId; }
    const BattlePlayer* MyPlayer() const { return _myPlayer; }
    std::int32_t MyTeamId() const { return _myTeamId; }
    std::int32_t EnemyTeamId() const { return _enemyTeamId; }
    std::int32_t MyPlayerIndex() const { return _myPlayerIndex; }
    // The player records in index order, decks in the order the battle uses (after the shuffle).
    const std::vector<BattlePlayer>& Players() const { return _players; }
    const std::vector<Computer*>& Computers() const { return _computers; }
    const std::vector<CommandArray>& CommandLog() const { return _commandLog; }
    const std::vector<CommandArray>& ExecutableCommands() const { return _executableCommands; }
    IRandomGenerator* Random() { return _random.get(); }
    std::uint32_t Seed() const { return _random ? _random->Seed() : 0; }
    std::int32_t CommonStartTime() const { return _commonStartTime; }
    const std::string& BattleVersion() const { return _battleVersion; }
    const std::string& ResourceVersion() const { return _resourceVersion; }
    Status GetStatus() const { return _status; }
    std::int32_t LastBattleStatusTurn(std::int32_t playerIndex) const;
    std::int32_t LastBattleStatusHash(std::int32_t playerIndex) const;

    bool IsPlay() const { return _status == Status::Play; }
    bool IsProcessing() const { return _status == Status::Play || _status == Status::Recover; }
    bool IsFinished() const { return _status == Status::Finish || _status == Status::Exit; }
    bool IsTag() const { return _players.size() > 2; }
    bool IsMirror() const { return _myTeamId != 0; }
    PlayerInfo* MyBackEndPlayer();
    BattleCoreConstants::Winner Winner() const;
    float TimeScale() const;

private:
    using MessageList = std::vector<BattleInterface::BackEndMessagePtr>;

    // Long enough for its kind and for a player of this battle; logs and answers false otherwise.
    bool IsWellFormed(const CommandArray& cmd) const;
    void ShuffleDeck(BattlePlayer& player);
    // By value: the options may be the old back end's, which goes first.
    void BuildBackEnd(BattleOptions options);
    void SetupComputers();
    void ChangeStatus(Status status) { _status = status; }
    bool OnTurnUpdate(std::int32_t turn);
    // The sampler's check for a turn its fast test in OnTurnUpdate does not settle.
    void SampleTurn(std::int32_t turn, bool decided);
    void ExecuteCommand(std::int32_t turn);
    // The first turn at which cmd can run, given that a pass over the queue ran at passedTurn
    // without running it; std::int64_t max for never.
    std::int64_t DueTurn(const CommandArray& cmd, std::int64_t passedTurn) const;
    // Gives every buffered message back to its pool.
    void ClearRecoverBuffers();

    // Declared first: buffered messages and the back end's objects live in these pools.
    BattlePools _pools;
    IController* _controller;
    BattleEnvironment _environment;
    std::unique_ptr<BackEnd> _backEnd;
    BattleInterface::IFront* _front = nullptr;
    BattleCoreConstants::BattleType _battleType;
    std::int32_t _stageId = 0;
    const BattlePlayer* _myPlayer = nullptr;
    std::int32_t _myTeamId = -1;
    std::int32_t _enemyTeamId = -1;
    std::int32_t _myPlayerIndex = 0;
    std::vector<BattlePlayer> _players;
    std::vector<Computer*> _computers;
    std::vector<CommandArray> _commandLog;
    Status _status = Status::Undefined;
    std::vector<CommandArray> _executableCommands;
    // Turns after the last pass over the queue and before the earliest due turn skip the pass.
    std::int32_t _lastCommandPassTurn = std::numeric_limits<std::int32_t>::max();
    std::int64_t _nextCommandTurn = std::numeric_limits<std::int64_t>::min();
    // The non-null computers in player order, beside the other fields every turn reads: the
    // vector's own block is apt to have left the cache by the next turn. A count above the
    // array's size means more than fit, and the turn reads _computers instead.
    std::array<Computer*, 4> _turnComputers{};
    std::size_t _turnComputerCount = 0;
    std::int32_t _applicationPaused = PauseSource::Empty;
    TurnSampler _turnSampler;
    std::int32_t _samplerInterval = 1;
    // The last turn the sampler checked, and the smallest multiple of its interval above it: a
    // turn between the two is no multiple, which settles most turns without a division. 64-bit
    // and out of the turns' range at first, so that the first turn takes the full check.
    std::int64_t _samplerLastTurn = std::numeric_limits<std::int64_t>::min();
    std::int64_t _samplerNextTurn = std::numeric_limits<std::int64_t>::min();
    std::unique_ptr<MT19937> _random;
    std::array<std::int32_t, 4> _requestCount{0, 0, 0, 0};
    std::string _battleVersion;
    std::string _resourceVersion;
    std::int32_t _commonStartTime = 0;
    std::int32_t _resetBattleTurn = 0;
    // The messages of the objects behind one summon id while not playing. Ids repeat in ordinary
    // play, so one id may stand for several live objects: their messages share the list in
    // sequence order, and the list goes only when the last of them is destroyed.
    struct RecoverBuffer {
        MessageList Messages;
        std::int32_t Live = 0;
    };
    std::map<std::int32_t, RecoverBuffer> _recoverMessages;
    Common::ListPool<BattleInterface::BackEndMessagePtr> _messageListPool;
    MessageList _recoverSystemMessages;
    std::vector<std::int32_t> _playersLastSyncCheckTurn;
    std::vector<std::int32_t> _playersLastBattleStatusTurn;
    std::vector<std::int32_t> _playersLastBattleStatusHash;
};

}  // namespace Modules::BattleCore
