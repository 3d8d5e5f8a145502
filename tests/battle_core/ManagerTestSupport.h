/*
 * Runs a whole BattleManager without real time. Harness wires a manual clock into the offline
 * controller, gives the manager a recording front, and moves the battle on one frame at a time by
 * advancing the clock and calling Update. Whatever the manager reports to the front ends up as
 * text in two lists, Events and Messages, which tests compare with expected strings.
 */
#pragma once
// A battle manager over the sample master data, driven by the offline controller on a manual
// clock, with a front end that records what reaches it.

#include <memory>
#include <string>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/cards/CardManager.h"
#include "support/SampleBattleData.h"

namespace ManagerTest {

using namespace Modules::BattleCore;
using Modules::BattleInterface::BackEndMessagePtr;

// Turns each callback into a line of text in order of arrival. Control callbacks go to Events and
// back end messages to Messages, so the order between the two lists is not kept.
class RecordingFront : public Modules::BattleInterface::IFront {
public:
    // Only the address is kept, so the clock must outlive this front.
    explicit RecordingFront(const ITurnManager& clock) : _clock(&clock) {}

    void OnStarted() override { Events.push_back("started"); }
    void OnReStarted() override { Events.push_back("restarted"); }
    void OnLeft() override { Events.push_back("left"); }
    void OnError() override { Events.push_back("error"); }
    void OnReset() override { Events.push_back("reset"); }
    void OnUseCardRequested(std::int32_t p, std::int32_t card, std::int32_t x, std::int32_t y,
                            std::int32_t r) override {
        // Carries no turn stamp, unlike the use, select and emotion lines. Example: "requested
        // p100 card3 10,5 r1".
        Events.push_back("requested p" + std::to_string(p) + " card" + std::to_string(card) + " " +
                         std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(r));
    }
    void OnUseCard(std::int32_t p, std::int32_t r) override {
        Events.push_back("use p" + std::to_string(p) + " r" + std::to_string(r) + " @" + Turn());
    }
    // The request id comes first here and in OnShowEmotion but second in OnUseCard; the text puts
    // the player first in all of them.
    void OnSelectCard(std::int32_t r, std::int32_t p, std::int32_t pos) override {
        Events.push_back("select p" + std::to_string(p) + " r" + std::to_string(r) + " pos" + std::to_string(pos) +
                         " @" + Turn());
    }
    void OnShowEmotion(std::int32_t r, std::int32_t p, std::int32_t e) override {
        Events.push_back("emotion p" + std::to_string(p) + " r" + std::to_string(r) + " e" + std::to_string(e) +
                         " @" + Turn());
    }
    void OnBackEndMessage(BackEndMessagePtr message) override {
        Messages.push_back(std::to_string(message->SeqId()) + " " + message->ToString());
    }

    std::vector<std::string> Events;
    std::vector<std::string> Messages;

private:
    // Reads the clock at the moment of the callback, so the stamp is the last turn run by then.
    std::string Turn() const { return std::to_string(_clock->LastTurn()); }
    const ITurnManager* _clock;
};

inline std::vector<BattleManager::BattlePlayer> Players(std::size_t count, std::int32_t firstId = 100) {
    return TestSupport::SamplePlayers(count, firstId);
}

using Lists = TestSupport::SampleLists;

// One frame of this length runs exactly one turn at rate 1.
constexpr std::int64_t TurnTicks = 100'000;

// Frame and RunTo use Manager unchecked, so they need a battle that Init accepted.
struct Harness {
    explicit Harness(std::vector<BattleManager::BattlePlayer> players = Players(2),
                     BattleCoreConstants::BattleType type = BattleCoreConstants::BattleType::Computer,
                     std::int64_t startTime = 12345, const BattleOptions* options = nullptr)
        : Cards(Lists.Cards, Lists.Levels, Lists.Ranks), Controller(Clock), Front(Controller.TurnManager()) {
        // The environment points at this object's own members, so those must live as long as the
        // manager.
        BattleEnvironment env;
        env.Cards = &Cards;
        env.CardDefs = &Lists.Cards;
        env.Leagues = &Lists.Leagues;
        // Read before players is moved into Init below; the first player is the local one.
        env.LocalPlayerId = players.empty() ? 0 : players[0].Player.Id;
        Manager = BattleManager::Init(Controller, type, std::move(players), {}, env, "v", "r", startTime, options);
        // Init can return null, which is left in Manager for the test to check.
        if (Manager) {
            Manager->SetFront(&Front);
        }
    }

    // One frame after the clock moved by ticks.
    void Frame(std::int64_t ticks = TurnTicks) {
        // The clock moves first, so that Update sees the new time.
        Clock.Advance(Modules::Common::TimeSpan(ticks));
        Manager->Update();
    }
    // Frames of one turn each until the clock has run turn last.
    void RunTo(std::int32_t last) {
        // The start is checked as well, so even a turn already reached runs frames until the
        // battle has started.
        while (Controller.TurnManager().LastTurn() < last || !Controller.TurnManager().IsStarted()) {
            Frame();
        }
    }

    // The declaration order matters: Cards reads Lists, Controller takes Clock, and Front takes
    // the controller's turn manager. Manager comes last and so is destroyed first. The type is
    // qualified because the member has the same name.
    ManagerTest::Lists Lists;
    CardManager Cards;
    Modules::Common::ManualClock Clock;
    OfflineBattleController Controller;
    RecordingFront Front;
    std::unique_ptr<BattleManager> Manager;
};

}  // namespace ManagerTest
