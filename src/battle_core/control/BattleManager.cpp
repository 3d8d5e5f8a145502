/*
 * Runs one battle: it queues commands, advances the simulation turn by turn and passes its
 * messages to the front end. The controller's turn clock calls OnTurnUpdate, which runs due
 * commands, then the computers, then the back end. In play, messages go straight to the front; in
 * other statuses they are buffered per object, and a recovery delivers what is left of them in
 * sequence order. ResetBattle starts a recovery by rebuilding the back end and running the command
 * log again, while computers make their moves anew from the shared random stream.
 */
#include "battle_core/control/BattleManager.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/computers/Computer.h"
#include "battle_core/cards/IOverridePlayerParams.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_interface/BackEndMessages.h"
#include "foundation/Log.h"
#include "foundation/TimeUtilities.h"
#include "masterdata/LeagueInfoList.h"

namespace Modules::BattleCore {

namespace Messages = BattleInterface::BackEndMessages;
using Command::CommandBuffer;
using Command::CommandID;
using Type = BattleCoreConstants::BattleType;

namespace {

// Not owning: Init sets it, and the destructor clears it only if it still points at the manager
// being destroyed.
BattleManager* g_current = nullptr;

constexpr std::size_t DeckSize = 8;
// Rated battles at or above this rating draw their stage instead of taking the league's.
constexpr std::int32_t StageDrawRating = 5000;
constexpr std::int32_t StageCount = 10;
// Buffer sizes: one object's messages during a recovery, and all of them merged.
constexpr int RecoverListCapacity = 20;
constexpr int MergedListCapacity = 2000;
constexpr std::size_t RecoverSystemCapacity = 10;
// Commands waiting for their turn, and the log of every player's commands over a whole battle, so
// that a battle's commands queue and log without growing either list.
constexpr std::size_t QueueCapacity = 64;
constexpr std::size_t LogCapacity = 512;

// Casts the pointer rather than the reference, so another message type gives null instead of
// throwing.
template <class T>
const T* As(const BattleInterface::BackEndMessage& message) {
    return dynamic_cast<const T*>(&message);
}

// The summon id a creation message opens a buffer for, or none.
bool CreationId(const BattleInterface::BackEndMessage& message, std::int32_t& id) {
    if (const auto* m = As<Messages::CreateUnit>(message)) {
        id = m->SummonId();
    } else if (const auto* s = As<Messages::CreateSpell>(message)) {
        id = s->SummonId();
    } else if (const auto* i = As<Messages::CreateItem>(message)) {
        id = i->SummonId();
    } else {
        return false;
    }
    return true;
}

// The counterpart of CreationId; id is left untouched when the answer is false.
bool DestructionId(const BattleInterface::BackEndMessage& message, std::int32_t& id) {
    if (const auto* m = As<Messages::DestroyUnit>(message)) {
        id = m->SummonId();
    } else if (const auto* s = As<Messages::DestroySpell>(message)) {
        id = s->SummonId();
    } else if (const auto* i = As<Messages::DestroyItem>(message)) {
        id = i->SummonId();
    } else {
        return false;
    }
    return true;
}

}  // namespace

BattleManager* BattleManager::Instance() { return g_current; }
void BattleManager::SetInstance(BattleManager* manager) { g_current = manager; }

// Registers itself and a callback holding this with the controller, so the controller must outlive
// the manager. Empty version strings fall back to the environment's, and a start time of 0 means
// now.
BattleManager::BattleManager(IController& controller, Type battleType, BattleEnvironment environment,
                             std::string battleVersion, std::string resourceVersion, std::int64_t commonStartTime)
    : _controller(&controller), _environment(std::move(environment)), _battleType(battleType) {
    _recoverSystemMessages.reserve(RecoverSystemCapacity);
    _executableCommands.reserve(QueueCapacity);
    _commandLog.reserve(LogCapacity);
    _battleVersion = battleVersion.empty() ? _environment.ApplicationVersion : std::move(battleVersion);
    _resourceVersion = resourceVersion.empty() ? _environment.ClientResourceVersion : std::move(resourceVersion);
    if (commonStartTime == 0) {
        const Common::IClock& clock =
            _environment.Clock != nullptr ? *_environment.Clock : Common::SystemClock::Instance();
        commonStartTime = Common::TimeUtilities::TicksToMilliSec(clock.UtcNow().Ticks());
    }
    // Keeps the low 32 bits, which may come out negative: 1700000000000 ms becomes -807049216.
    // Setup seeds the random stream from the same bits, so a start time passed on in this short
    // form gives the same seed.
    _commonStartTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(commonStartTime)));
    _controller->SetBattleManager(this);
    _controller->TurnManager().SetOnTurnUpdate([this](std::int32_t turn) { return OnTurnUpdate(turn); });
}

BattleManager::~BattleManager() {
    // The clock must not call back into a gone manager.
    _controller->TurnManager().SetOnTurnUpdate([](std::int32_t) { return true; });
    _controller->SetBattleManager(nullptr);
    if (g_current == this) {
        g_current = nullptr;
    }
    ClearRecoverBuffers();
    // The back end works on _pools and calls back into this object, so it goes while both are
    // still whole.
    _backEnd.reset();
}

// The manager becomes the current instance before Setup, so code that runs during set-up can
// already find it. If Setup throws, the destructor clears the instance on the way out.
std::unique_ptr<BattleManager> BattleManager::Init(IController& controller, Type battleType,
                                                   std::vector<BattlePlayer> players, std::vector<Computer*> computers,
                                                   BattleEnvironment environment, std::string battleVersion,
                                                   std::string resourceVersion, std::int64_t commonStartTime,
                                                   const BattleOptions* battleOptions) {
    auto manager = std::make_unique<BattleManager>(controller, battleType, std::move(environment),
                                                   std::move(battleVersion), std::move(resourceVersion),
                                                   commonStartTime);
    SetInstance(manager.get());
    if (!manager->Setup(std::move(players), std::move(computers), battleOptions)) {
        Kill();
        return nullptr;
    }
    return manager;
}

// False when a deck does not hold exactly eight cards; a missing card manager throws. The player
// and computer lists are already replaced by then, so a manager that failed here is not usable,
// and Init answers null.
bool BattleManager::Setup(std::vector<BattlePlayer> players, std::vector<Computer*> computers,
                          const BattleOptions* battleOptions) {
    if (_environment.Cards == nullptr) {
        throw std::invalid_argument("a battle needs a card manager");
    }
    // One entry per player, null for a human, so _computers can be indexed by player index.
    // Surplus entries are cut off.
    computers.resize(players.size(), nullptr);
    const BattleOptions options = battleOptions != nullptr ? *battleOptions : BattleOptions();

    _players = std::move(players);
    _computers = std::move(computers);
    _turnComputerCount = 0;
    for (Computer* computer : _computers) {
        if (computer != nullptr) {
            // The count runs on past the end of the fixed array; OnTurnUpdate sees that and walks
            // _computers instead. Both ways visit the computers in player order, which matters
            // because they draw from one stream.
            if (_turnComputerCount < _turnComputers.size()) {
                _turnComputers[_turnComputerCount] = computer;
            }
            ++_turnComputerCount;
        }
    }
    // Stays 0 when the local player is not in the battle, so the first player's view is taken.
    _myPlayerIndex = 0;
    for (std::size_t i = 0; i < _players.size(); ++i) {
        if (_players[i].Player.Id == _environment.LocalPlayerId) {
            _myPlayerIndex = static_cast<std::int32_t>(i);
        }
    }
    // Points into _players, so that vector must not be resized or replaced without setting this
    // again.
    _myPlayer = _players.empty() ? nullptr : &_players[static_cast<std::size_t>(_myPlayerIndex)];
    _playersLastSyncCheckTurn.assign(_players.size(), 0);
    _playersLastBattleStatusTurn.assign(_players.size(), 0);
    _playersLastBattleStatusHash.assign(_players.size(), 0);

    // Every client builds the same seed from the shared start time and the player ids. With start
    // 12 and ids 5 and 9: 12 ^ 5 = 9, then 9 ^ 9 = 0. Only the low 32 bits of each id count.
    std::uint32_t seed = static_cast<std::uint32_t>(_commonStartTime);
    for (const BattlePlayer& player : _players) {
        seed ^= static_cast<std::uint32_t>(player.Player.Id);
        if (player.Deck.size() != DeckSize) {
            return false;
        }
    }
    _random = std::make_unique<MT19937>(seed);

    // A record lists its decks in the order they were played, since CreateBattleRecord takes them
    // from the back end built after this step. Shuffling them again would deal other hands than
    // the logged commands expect.
    if (_battleType != Type::Record && _environment.IsFirstBattleFinished) {
        for (BattlePlayer& player : _players) {
            ShuffleDeck(player);
            _random->UpdateTurn();
        }
    }
    _random->Reset();

    _myTeamId = -1;
    _enemyTeamId = -1;
    // Of four players, indices 0 and 1 form team 0 and indices 2 and 3 team 1; of two, the index
    // is the team. Another player count leaves both ids at -1.
    if (_players.size() == 4) {
        _myTeamId = _myPlayerIndex >= 2 ? 1 : 0;
        _enemyTeamId = 1 - _myTeamId;
    } else if (_players.size() == 2) {
        _myTeamId = _myPlayerIndex == 0 ? 0 : 1;
        _enemyTeamId = 1 - _myTeamId;
    }

    ChangeStatus(Status::Init);
    _controller->Setup();
    _random->Reset();

    // The back end comes first because each computer is handed its player object from it.
    BuildBackEnd(options);
    SetupComputers();

    switch (_battleType) {
        case Type::Computer:
            _stageId = 1;
            break;
        case Type::Debug:
            _stageId = -1;
            break;
        case Type::Rating:
        case Type::Guild:
        case Type::Free:
        case Type::Record: {
            // The highest rating in the battle decides for everyone: with 4200 and 5100 the stage
            // is drawn, with 4200 and 4900 the league of 4900 gives it.
            std::int32_t rating = 0;
            for (const BattlePlayer& player : _players) {
                rating = std::max(rating, player.Player.RatingPoint);
            }
            if (rating < StageDrawRating) {
                const auto* row = _environment.Leagues != nullptr ? _environment.Leagues->GetByRatingPoint(rating)
                                                                  : nullptr;
                // The league table is meant to cover every rating; the first stage stands in otherwise.
                _stageId = row != nullptr ? row->League : 1;
            } else {
                // Get(10) answers 0 to 9, hence stages 1 to 10. The draw comes from the shared
                // stream, so clients agree on it.
                _stageId = _random->Get(StageCount) + 1;
            }
            break;
        }
        case Type::None:
            break;
    }
    return true;
}

// Each position swaps with itself or a later one, so every card gets one final place. With eight
// cards at index 6, Get(2) gives 0 or 1 and j is 6 or 7. The last step can only pick itself but
// still draws; skipping it would change the number of draws a shuffle takes.
void BattleManager::ShuffleDeck(BattlePlayer& player) {
    auto& deck = player.Deck;
    const std::int32_t count = static_cast<std::int32_t>(deck.size());
    for (std::int32_t index = 0; index < count; ++index) {
        const std::int32_t j = index + _random->Get(count - index);
        std::swap(deck[static_cast<std::size_t>(index)], deck[static_cast<std::size_t>(j)]);
    }
}

// Options are taken by value on purpose: ResetBattle passes those of the current back end, which
// is destroyed below before the new one reads them.
void BattleManager::BuildBackEnd(BattleOptions options) {
    std::vector<const IOverridePlayerParams*> overrides(_players.size(), nullptr);
    for (std::size_t i = 0; i < _computers.size() && i < overrides.size(); ++i) {
        // A computer that also implements the override interface, as TutorialComputer does,
        // supplies its player's charge rates. The cast gives null for other computers and for
        // empty places, which means no override.
        overrides[i] = dynamic_cast<const IOverridePlayerParams*>(_computers[i]);
    }
    // The old simulation's objects go back to the pools before the new one replaces them.
    _backEnd.reset();
    _backEnd = std::make_unique<BackEnd>(
        _pools, *_environment.Cards, _players, overrides,
        [this](BattleInterface::BackEndMessagePtr message) { OnBackEndMessage(std::move(message)); }, options,
        _environment.ComputerName);
}

// Must follow every BuildBackEnd: computers keep a pointer to their back-end player, and the old
// one died with the old simulation.
void BattleManager::SetupComputers() {
    for (std::size_t i = 0; i < _computers.size(); ++i) {
        if (_computers[i] != nullptr) {
            _computers[i]->Setup(*this, _backEnd->Player(i));
        }
    }
}

void BattleManager::Update() {
    _controller->Update();
    // The replay has caught up with the clock. The front is emptied, then given the surviving
    // messages, and only then does the status return to Play, so new messages cannot get ahead of
    // the buffered ones.
    if (_status == Status::Recover && _controller->TurnManager().IsOnTime()) {
        if (_front != nullptr) {
            _front->OnReset();
            ProcessBackEndMessages();
        } else {
            ClearRecoverBuffers();
        }
        ChangeStatus(Status::Play);
        if (_front != nullptr) {
            _front->OnReStarted();
        }
    }
    // Tested after the recovery step, so a battle decided during the replay passes through Play
    // and finishes within the same Update.
    if (_status == Status::Play && _backEnd->WinnerTeamId() != -1) {
        ChangeStatus(Status::Finish);
    }
}

// The head size is tested first because the later conditions read cmd[0], the command id, and
// cmd[2], the player index. ExecuteCommand relies on this check when it indexes _computers with
// the player index.
bool BattleManager::IsWellFormed(const CommandArray& cmd) const {
    if (cmd.size() < static_cast<std::size_t>(CommandBuffer::HeadSize) ||
        cmd.size() < static_cast<std::size_t>(CommandBuffer::RequiredSize(cmd[0])) || cmd[2] < 0 ||
        static_cast<std::size_t>(cmd[2]) >= _players.size()) {
        Common::Log::Warning("battle: dropped a malformed command of length " + std::to_string(cmd.size()));
        return false;
    }
    return true;
}

void BattleManager::AddCommand(CommandArray cmd) {
    if (!IsWellFormed(cmd)) {
        return;
    }
    const std::size_t pIndex = static_cast<std::size_t>(cmd[2]);
    // A computer's command is queued but not logged: a re-run of the battle makes the computer
    // request it again, and a logged copy would play the card twice.
    if (pIndex >= _computers.size() || _computers[pIndex] == nullptr) {
        _commandLog.push_back(cmd);
    }
    // No turn counts as passed here. A replay command whose turn is already over merely triggers
    // one more pass, which then sets it aside.
    _nextCommandTurn = std::min(_nextCommandTurn, DueTurn(cmd, std::numeric_limits<std::int64_t>::min()));
    _executableCommands.push_back(std::move(cmd));
}

// The earliest turn on which ExecuteCommand could act on the command. It must agree with the
// conditions there: a later answer would make the skipped passes delay a command. Ids without a
// case are never due and stay in the queue.
std::int64_t BattleManager::DueTurn(const CommandArray& cmd, std::int64_t passedTurn) const {
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    switch (CommandBuffer::GetID(cmd)) {
        case CommandID::UseCard:
            return static_cast<std::int64_t>(CommandBuffer::GetTurn(cmd)) - BattleCoreConstants::UseUnitInvincibleTurn;
        case CommandID::SelectCard:
        case CommandID::ShowEmotion:
            if (_battleType != Type::Record) {
                // In a live battle these run at the next pass, whatever turn they are stamped
                // with.
                return std::numeric_limits<std::int64_t>::min();
            }
            // A replay shows these on their own turn only; once it has passed they wait for good.
            return CommandBuffer::GetTurn(cmd) > passedTurn ? CommandBuffer::GetTurn(cmd) : never;
        default:
            return never;
    }
}

// Numbers one player's requests in rising order, which ExecuteCommand uses to run them in the
// order they were made. ResetBattle leaves the counters alone, so requests after a recovery still
// sort behind the logged ones.
std::int32_t BattleManager::CreateRequestID(std::int32_t pIndex) {
    if (pIndex < 0 || pIndex >= static_cast<std::int32_t>(_requestCount.size())) {
        throw std::out_of_range("player index " + std::to_string(pIndex) + " outside 0..3");
    }
    return _requestCount[static_cast<std::size_t>(pIndex)]++;
}

// The order within a turn is part of the result: every client must advance the stream, run
// commands, let the computers draw and step the simulation alike. The answer is true once there is
// a winner or a draw.
bool BattleManager::OnTurnUpdate(std::int32_t turn) {
    _random->UpdateTurn();
    // The check at the head of ExecuteCommand, here so that the many turns it skips take no call.
    if (turn <= _lastCommandPassTurn || turn >= _nextCommandTurn) {
        ExecuteCommand(turn);
    }
    if (_turnComputerCount <= _turnComputers.size()) {
        for (std::size_t i = 0; i < _turnComputerCount; ++i) {
            _turnComputers[i]->Update(turn, *_random);
        }
    } else {
        for (Computer* computer : _computers) {
            if (computer != nullptr) {
                computer->Update(turn, *_random);
            }
        }
    }
    _backEnd->TurnUpdate(turn);
    if (turn % BattleCoreConstants::TurnSyncCheckInterval == 0) {
        const std::int32_t hash = _backEnd->CreateBattleStatusHash();
        const std::size_t me = static_cast<std::size_t>(_myPlayerIndex);
        _playersLastBattleStatusTurn[me] = turn;
        _playersLastBattleStatusHash[me] = hash;
        // A peer's report may have arrived before this client reached its turn.
        // CheckBattleStatusSync kept it unchecked, so it gets another try now.
        for (std::size_t i = 0; i < _players.size(); ++i) {
            CheckBattleStatusSync(static_cast<std::int32_t>(i), _playersLastBattleStatusTurn[i],
                                  _playersLastBattleStatusHash[i]);
        }
        _controller->RequestSyncChek(_myPlayerIndex, hash);
    }
    const bool decided = _backEnd->WinnerTeamId() != -1;
    if (_turnSampler) {
        // Turns strictly between the last one seen and the next multiple need no sample and only
        // move the mark. A turn at or below the mark means the clock went back, as in a recovery,
        // and the next multiple has to be worked out again.
        if (decided || turn <= _samplerLastTurn || turn >= _samplerNextTurn) {
            SampleTurn(turn, decided);
        } else {
            _samplerLastTurn = turn;
        }
    }
    return decided;
}

// An interval below 1 is refused because SampleTurn divides by it. The lowest possible marks send
// the first turn through SampleTurn, which sets the real ones. An empty sampler turns sampling
// off.
void BattleManager::SetTurnSampler(std::int32_t interval, TurnSampler sampler) {
    if (interval < 1) {
        throw std::invalid_argument("a turn sampler needs an interval of at least one turn");
    }
    _turnSampler = std::move(sampler);
    _samplerInterval = interval;
    _samplerLastTurn = std::numeric_limits<std::int64_t>::min();
    _samplerNextTurn = std::numeric_limits<std::int64_t>::min();
}

void BattleManager::SampleTurn(std::int32_t turn, bool decided) {
    // Truncating: a negative turn has a remainder of its own sign.
    const std::int64_t remainder = turn % _samplerInterval;
    _samplerLastTurn = turn;
    // The next multiple after turn: 250 at interval 100 has remainder 50, giving 250 - 50 + 100 =
    // 300. For -30 the remainder is -30, so removing it already gives 0 and nothing is added.
    _samplerNextTurn = static_cast<std::int64_t>(turn) - remainder + (remainder >= 0 ? _samplerInterval : 0);
    // The deciding turn is sampled even when it is no multiple of the interval.
    if (remainder == 0 || decided) {
        _turnSampler(turn);
    }
}

// Runs the queued commands that are due, in an order that does not depend on when they arrived, so
// that clients receiving them differently still agree.
void BattleManager::ExecuteCommand(std::int32_t turn) {
    // Nothing can run before the earliest due turn of the queue, so such a turn leaves the queue as
    // it is: the sort below is stable, and sorting later gives the order sorting now would have.
    if (turn > _lastCommandPassTurn && turn < _nextCommandTurn) {
        return;
    }
    // Outside Play the commands run without telling the front; after a recovery it learns the
    // outcome from the buffered messages.
    BattleInterface::IFront* front = _status == Status::Play ? _front : nullptr;
    // Descending, walked from the back: ascending player index, then request id.
    // Insertion sort: stable, allocation-free, and the queue is nearly sorted from turn to turn.
    const auto before = [](const CommandArray& a, const CommandArray& b) {
        return a[2] != b[2] ? a[2] > b[2] : a[3] > b[3];
    };
    // Player and request pairs (0,6), (1,4), (0,7) are sorted to (1,4), (0,7), (0,6) and so run as
    // (0,6), (0,7), (1,4).
    for (std::size_t i = 1; i < _executableCommands.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(_executableCommands[j], _executableCommands[j - 1]); --j) {
            std::swap(_executableCommands[j], _executableCommands[j - 1]);
        }
    }
    const bool isRecord = _battleType == Type::Record;
    // Going downwards lets a command be erased without moving the ones still to be visited.
    for (std::size_t n = _executableCommands.size(); n-- > 0;) {
        const CommandArray& cmd = _executableCommands[n];
        const std::int32_t pIndex = CommandBuffer::GetPIndex(cmd);
        const std::int32_t requestId = CommandBuffer::GetReqID(cmd);
        switch (CommandBuffer::GetID(cmd)) {
            case CommandID::UseCard: {
                // 64-bit: a stamped turn near the integer limit must not wrap.
                if (static_cast<std::int64_t>(turn) <
                    static_cast<std::int64_t>(CommandBuffer::GetTurn(cmd)) - BattleCoreConstants::UseUnitInvincibleTurn) {
                    break;
                }
                // Moved out first: cmd refers to the queue entry that the erase overwrites or
                // removes, so it must not be used after it.
                const CommandArray done = std::move(_executableCommands[n]);
                _executableCommands.erase(_executableCommands.begin() + static_cast<std::ptrdiff_t>(n));
                // The room echoes whatever a peer sent; every client drops the same odd ones.
                if (done.size() != static_cast<std::size_t>(CommandBuffer::UseCardSize)) {
                    Common::Log::Warning("battle: dropped UseCard of length " + std::to_string(done.size()) +
                                         " from player " + std::to_string(pIndex));
                    break;
                }
                const std::int32_t cardId = CommandBuffer::GetUseCard_CardID(done);
                const std::int32_t x = CommandBuffer::GetUseCard_X(done);
                const std::int32_t y = CommandBuffer::GetUseCard_Y(done);
                // The back end gets the turn stamped on the command, not the current one, as the
                // command is taken up ahead of its stamp.
                _backEnd->UseHand(CommandBuffer::GetTurn(done), pIndex, cardId, x, y, requestId);
                if (front != nullptr) {
                    // In a replay no live request came before a human player's card, so it is
                    // announced here, ahead of the use. A computer requests its cards anew during
                    // the replay and needs no announcement.
                    if (isRecord && _computers[static_cast<std::size_t>(pIndex)] == nullptr) {
                        front->OnUseCardRequested(pIndex, cardId, x, y, requestId);
                    }
                    front->OnUseCard(pIndex, requestId);
                }
                // Not tied to the front: this also runs for commands repeated during a recovery.
                if (_environment.OnTutorialUseCardRequested) {
                    _environment.OnTutorialUseCardRequested();
                }
                break;
            }
            case CommandID::SelectCard:
            case CommandID::ShowEmotion: {
                if (isRecord && turn != CommandBuffer::GetTurn(cmd)) {
                    break;
                }
                const bool select = CommandBuffer::GetID(cmd) == CommandID::SelectCard;
                // Read before the erase, after which cmd no longer refers to this command.
                const std::int32_t value = cmd[4];
                _executableCommands.erase(_executableCommands.begin() + static_cast<std::ptrdiff_t>(n));
                if (front != nullptr) {
                    if (select) {
                        front->OnSelectCard(requestId, pIndex, value);
                    } else {
                        front->OnShowEmotion(requestId, pIndex, value);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
    _lastCommandPassTurn = turn;
    _nextCommandTurn = std::numeric_limits<std::int64_t>::max();
    // The passed turn is handed over so that replay commands whose moment is gone count as never
    // due and do not force a pass on every later turn.
    for (const CommandArray& cmd : _executableCommands) {
        _nextCommandTurn = std::min(_nextCommandTurn, DueTurn(cmd, turn));
    }
}

// In play a message goes straight on, or is dropped without a front. Otherwise it is buffered
// under its object's summon id, so that an object created and destroyed during a recovery leaves
// nothing to deliver.
void BattleManager::OnBackEndMessage(BattleInterface::BackEndMessagePtr message) {
    if (!message) {
        return;
    }
    if (_status == Status::Play) {
        if (_front != nullptr) {
            _front->OnBackEndMessage(std::move(message));
        }
        return;
    }
    std::int32_t id = 0;
    if (CreationId(*message, id)) {
        auto it = _recoverMessages.find(id);
        if (it == _recoverMessages.end()) {
            it = _recoverMessages.emplace(id, RecoverBuffer{_messageListPool.Get(RecoverListCapacity), 0}).first;
        }
        it->second.Messages.push_back(std::move(message));
        // Live is creations minus destructions for the id. After two creations the first
        // destruction leaves 1 and is kept as a message; the second reaches 0 and the whole list
        // is discarded.
        ++it->second.Live;
        return;
    }
    if (DestructionId(*message, id)) {
        const auto it = _recoverMessages.find(id);
        if (it == _recoverMessages.end()) {
            return;
        }
        if (--it->second.Live > 0) {
            // Another object of this id lives on: the front must see what it saw while playing.
            it->second.Messages.push_back(std::move(message));
            return;
        }
        // Saving the list drops its handles, which gives every message back to its pool.
        _messageListPool.Save(std::move(it->second.Messages));
        _recoverMessages.erase(it);
        return;
    }
    const auto* unit = As<BattleInterface::BackEndUnitMessage>(*message);
    const auto* spell = unit == nullptr ? As<BattleInterface::BackEndSpellMessage>(*message) : nullptr;
    if (unit != nullptr || spell != nullptr) {
        const auto it = _recoverMessages.find(unit != nullptr ? unit->SummonId() : spell->SummonId());
        // No buffer means the object is already gone or was never created in this run, so its
        // message has nothing to act on.
        if (it != _recoverMessages.end()) {
            it->second.Messages.push_back(std::move(message));
        }
        return;
    }
    // Of the messages tied to no unit, spell or item, only the end of the battle is kept.
    if (As<Messages::BattleFinish>(*message) != nullptr) {
        _recoverSystemMessages.push_back(std::move(message));
    }
}

// Delivers the buffered messages; _front must be set, which Update checks. The lists go back to
// the pool once their messages are moved out, keeping their storage for the next recovery.
void BattleManager::ProcessBackEndMessages() {
    MessageList merged = _messageListPool.Get(MergedListCapacity);
    for (auto& [id, buffer] : _recoverMessages) {
        for (auto& message : buffer.Messages) {
            merged.push_back(std::move(message));
        }
        _messageListPool.Save(std::move(buffer.Messages));
    }
    _recoverMessages.clear();
    for (auto& message : _recoverSystemMessages) {
        merged.push_back(std::move(message));
    }
    _recoverSystemMessages.clear();
    // The buffers are grouped by summon id, so the sequence number is what restores the order
    // across objects. Stable sorting keeps messages with equal numbers in their merged order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a->SeqId() < b->SeqId(); });
    for (auto& message : merged) {
        _front->OnBackEndMessage(std::move(message));
    }
    _messageListPool.Save(std::move(merged));
}

// Drops every buffered message; the emptied lists return to the pool.
void BattleManager::ClearRecoverBuffers() {
    for (auto& [id, buffer] : _recoverMessages) {
        _messageListPool.Save(std::move(buffer.Messages));
    }
    _recoverMessages.clear();
    _recoverSystemMessages.clear();
}

// Runs the battle again from the start up to lastTurn. Without a log it repeats its own commands
// up to the current turn and ignores the lastTurn passed in; a given log replaces its own.
void BattleManager::ResetBattle(std::int32_t lastTurn, const std::vector<CommandArray>* commandLog) {
    std::vector<CommandArray> log;
    if (commandLog == nullptr) {
        lastTurn = _backEnd->CurrentTurn();
        log = _commandLog;
    } else {
        log.reserve(commandLog->size());
        // A log from outside has not been through AddCommand, so the same check is applied here.
        std::copy_if(commandLog->begin(), commandLog->end(), std::back_inserter(log),
                     [this](const CommandArray& cmd) { return IsWellFormed(cmd); });
    }
    _commandLog = log;
    _executableCommands = std::move(log);
    // The queue was filled without AddCommand, so no due turn is known. The lowest value forces a
    // pass on the first turn, which works it out.
    _nextCommandTurn = std::numeric_limits<std::int64_t>::min();
    _resetBattleTurn = lastTurn;
    _playersLastSyncCheckTurn.assign(_players.size(), 0);
    _playersLastBattleStatusTurn.assign(_players.size(), 0);
    _playersLastBattleStatusHash.assign(_players.size(), 0);
    if (lastTurn >= 0) {
        _controller->TurnManager().SetReady();
    }
    // Set before the back end is rebuilt, so that whatever the new simulation sends goes to the
    // buffers and not to a front still showing the old one.
    ChangeStatus(Status::Recover);
    // Computer moves are not in the log, so the stream has to start over for the computers to make
    // the same ones.
    _random->Reset();
    // What an earlier run buffered belongs to a simulation that is being replaced: left in place it
    // would shadow this run's objects of the same ids and replay stale messages.
    ClearRecoverBuffers();
    BuildBackEnd(_backEnd->GetBattleOptions());
    SetupComputers();
    // Comes last, because turns need the new back end and computers that are set up for it.
    _controller->TurnManager().Start(_resetBattleTurn);
}

// Keeps a player's latest report and marks its turn as checked once the simulation has reached it.
// With the simulation at turn 300, a report for 400 is stored but not marked, and OnTurnUpdate
// offers it again later. Turns at or below the mark are ignored, turn 0 included.
void BattleManager::CheckBattleStatusSync(std::int32_t playerIndex, std::int32_t turn, std::int32_t hash) {
    if (playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= _players.size()) {
        return;
    }
    const std::size_t p = static_cast<std::size_t>(playerIndex);
    if (_playersLastSyncCheckTurn[p] >= turn) {
        return;
    }
    _playersLastBattleStatusTurn[p] = turn;
    _playersLastBattleStatusHash[p] = hash;
    if (_backEnd->CurrentTurn() < turn) {
        return;
    }
    // A differing hash is only recorded; nothing acts on it.
    _playersLastSyncCheckTurn[p] = turn;
}

std::int32_t BattleManager::LastBattleStatusTurn(std::int32_t playerIndex) const {
    // Throws std::out_of_range for an unknown player; a negative index turns into a huge one and
    // fails the same way.
    return _playersLastBattleStatusTurn.at(static_cast<std::size_t>(playerIndex));
}

std::int32_t BattleManager::LastBattleStatusHash(std::int32_t playerIndex) const {
    return _playersLastBattleStatusHash.at(static_cast<std::size_t>(playerIndex));
}

// The status changes before the clock starts, so messages of the first turns reach the front
// directly and are not buffered.
void BattleManager::OnStarted() {
    ChangeStatus(Status::Play);
    _controller->TurnManager().Start(-1);
    if (_front != nullptr) {
        _front->OnStarted();
    }
}

void BattleManager::OnLeft() {
    // A battle that is no longer being processed keeps its status, but the front is told in either
    // case.
    if (IsProcessing()) {
        ChangeStatus(Status::Stop);
    }
    if (_front != nullptr) {
        _front->OnLeft();
    }
}

void BattleManager::OnError() {
    if (IsProcessing()) {
        ChangeStatus(Status::Stop);
    }
    if (_front != nullptr) {
        _front->OnError();
    }
}

void BattleManager::OnExited() {
    ChangeStatus(Status::Exit);
    // The time scale is global and outlives the battle, so it goes back to normal here.
    if (_environment.SetGlobalTimeScale) {
        _environment.SetGlobalTimeScale(1.0f);
    }
}

void BattleManager::OnUseCardRequested(std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                                       std::int32_t requestId) {
    if (_front != nullptr) {
        _front->OnUseCardRequested(playerIndex, cardId, x, y, requestId);
    }
}

// The sources are bits of one mask, so the clock stops with the first and repeated pauses from one
// source count once. Only an offline clock can pause; with any other the source is not even
// recorded.
void BattleManager::OnApplicationPaused(PauseSource source) {
    auto* clock = dynamic_cast<OfflineTurnManager*>(&_controller->TurnManager());
    if (clock == nullptr) {
        return;
    }
    const bool wasEmpty = _applicationPaused == PauseSource::Empty;
    _applicationPaused |= source;
    if (wasEmpty && _applicationPaused != PauseSource::Empty) {
        clock->OnApplicationPaused(true);
    }
}

void BattleManager::OnApplicationResumed(PauseSource source) {
    auto* clock = dynamic_cast<OfflineTurnManager*>(&_controller->TurnManager());
    if (clock == nullptr) {
        return;
    }
    const bool wasEmpty = _applicationPaused == PauseSource::Empty;
    _applicationPaused &= ~static_cast<std::int32_t>(source);
    // The clock runs on only when the last source is gone: paused by two, it stays stopped after
    // one resumes. A resume without a pause changes nothing.
    if (!wasEmpty && _applicationPaused == PauseSource::Empty) {
        clock->OnApplicationPaused(false);
    }
}

// Needs no finished battle: without a back end, points, winner and players keep their defaults.
// The commands are the log's, so those of computers are absent and must be made again by the
// replay.
Zorvane::JsonSchema::BattleRecord BattleManager::CreateBattleRecord(const Common::DateTime& localNow) const {
    Zorvane::JsonSchema::BattleRecord record;
    record.Version = _battleVersion;
    record.ResourceVersion = _resourceVersion;
    record.Time = _commonStartTime;
    record.Comments = localNow.ToString();
    if (_backEnd) {
        record.BattlePoints = {_backEnd->GetBattlePoint(0), _backEnd->GetBattlePoint(1)};
        record.WinnerTeamId = _backEnd->WinnerTeamId();
        for (std::size_t i = 0; i < _backEnd->PlayerCount(); ++i) {
            record.Players.push_back(_backEnd->Player(i).BattlePlayer);
        }
    }
    for (const CommandArray& cmd : _commandLog) {
        record.Commands.push_back({cmd.ToVector()});
    }
    return record;
}

PlayerInfo* BattleManager::MyBackEndPlayer() {
    return _backEnd ? &_backEnd->Player(static_cast<std::size_t>(_myPlayerIndex)) : nullptr;
}

// The back end answers 0 or 1 for a team, 2 for a draw and -1 while undecided. When this client
// has no team, a win by either side reads as EnemySide.
BattleCoreConstants::Winner BattleManager::Winner() const {
    using W = BattleCoreConstants::Winner;
    const std::int32_t winner = _backEnd ? _backEnd->WinnerTeamId() : -1;
    if (winner == 2) {
        return W::Draw;
    }
    if (winner != 0 && winner != 1) {
        return W::None;
    }
    return winner == _myTeamId ? W::PlayerSide : W::EnemySide;
}

float BattleManager::TimeScale() const {
    if (IsFinished()) {
        return 1.0f;
    }
    // Stands still during a recovery, while the simulation catches up without the front being
    // shown its steps.
    if (_status == Status::Recover) {
        return 0.0f;
    }
    return _controller->TurnManager().TimeScale();
}

}  // namespace Modules::BattleCore
