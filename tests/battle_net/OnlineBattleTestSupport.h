/*
 * Client ties the pieces together: Load turns a parsed start command into a controller and a
 * manager, and from then on the test moves the shared manual clock and updates Network and Manager
 * by hand. What happens is read back from the recorders, RecordingFront for events and
 * RecordingController for sync hashes and joins. StateDigest then reduces a finished battle to one
 * string, so two clients can be compared with a single check. Sim and PlayCard need a Load that
 * returned true.
 */
#pragma once
// One headless online client: its own battle manager, online controller and battle-room
// connection over the sample master data, with a front end that records what reaches it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/computers/Computer.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/OnlineBattleController.h"
#include "foundation/Clock.h"
#include "foundation/HashUtilities.h"
#include "support/SampleBattleData.h"

namespace OnlineTest {

using namespace Modules::BattleCore;
using Modules::Common::ManualClock;
using Zorvane::Common::Network::BattleNetwork;

using Lists = TestSupport::SampleLists;

// Each recorded call becomes one line of text in Events, in order of arrival, with the player
// first and the request number after it.
class RecordingFront : public Modules::BattleInterface::IFront {
public:
    void OnStarted() override { Events.push_back("started"); }
    void OnReStarted() override { Events.push_back("restarted"); }
    void OnLeft() override { Events.push_back("left"); }
    void OnError() override { Events.push_back("error"); }
    void OnReset() override { Events.push_back("reset"); }
    void OnUseCardRequested(std::int32_t p, std::int32_t, std::int32_t, std::int32_t, std::int32_t r) override {
        Events.push_back("requested p" + std::to_string(p) + " r" + std::to_string(r));
    }
    void OnUseCard(std::int32_t p, std::int32_t r) override {
        Events.push_back("use p" + std::to_string(p) + " r" + std::to_string(r));
    }
    void OnSelectCard(std::int32_t, std::int32_t, std::int32_t) override {}
    // The request number comes before the player here, the reverse of OnUseCard, while the text
    // keeps the player first: r 2, p 1, e 5 gives "emotion p1 r2 e5".
    void OnShowEmotion(std::int32_t r, std::int32_t p, std::int32_t e) override {
        Events.push_back("emotion p" + std::to_string(p) + " r" + std::to_string(r) + " e" + std::to_string(e));
    }
    void OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr) override { ++MessageCount; }

    // Compares whole strings, so "use p1 r1" does not count "use p1 r10".
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : Events) n += e == event ? 1 : 0;
        return n;
    }

    std::vector<std::string> Events;
    int MessageCount = 0;
};

// Keeps the status hash of every sync turn the simulation reaches (a re-simulation overwrites).
class RecordingController : public OnlineBattleController {
public:
    using OnlineBattleController::OnlineBattleController;
    // The hash is stored under the clock's last turn before the base class runs, so it is kept
    // even when the base sends nothing to the room.
    void RequestSyncChek(std::int32_t playerIndex, std::int32_t hash) override {
        SyncHashes[OnlineClock().LastTurn()] = hash;
        OnlineBattleController::RequestSyncChek(playerIndex, hash);
    }
    // Counted before the base class reacts, so a test that sees the status change also sees the
    // join that caused it.
    void OnJoinSucceed() override {
        ++Joins;
        OnlineBattleController::OnJoinSucceed();
    }
    std::map<std::int32_t, std::int32_t> SyncHashes;
    int Joins = 0;
};

// A battle player record with the sample deck; id 0 for an empty seat.
inline BattleManager::BattlePlayer MakePlayer(std::int32_t id) {
    BattleManager::BattlePlayer player;
    player.Player.Id = id;
    player.Player.Name = id == 0 ? "Computer" : "Player " + std::to_string(id);
    player.Player.Rank = 1;
    // Seats share these eight level 1 cards in this order, so clients that load the same seats
    // start from equal decks.
    for (std::int32_t cardId : {2, 3, 5, 6, 9, 10, 11, 13}) {
        Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
        item.CardId = cardId;
        item.Level = 1;
        player.Deck.push_back(item);
    }
    return player;
}

// The computer that fills an empty seat; every client runs the same one from the shared stream.
inline std::unique_ptr<Computer> MakeFiller() { return std::make_unique<RandomComputer>(); }

// The clock is borrowed and must outlive the client; the rest is owned here, and the order of the
// fields matters for both construction and destruction.
struct Client {
    Client(std::int32_t id, ManualClock& clock) : Id(id), Clock(&clock), Network([id] { return id; }, clock),
          Cards(L.Cards, L.Levels, L.Ranks) {}

    // What the battle loader does once Prepare gave the seats: controller, fillers, manager.
    bool Load(const std::vector<std::int64_t>& start) {
        // Comes first because Init takes the controller by reference.
        Controller = std::make_unique<RecordingController>(Network, *Clock);
        std::vector<BattleManager::BattlePlayer> players;
        std::vector<Computer*> computers;
        // start[0] is not a seat but goes to Init as it is, so {777, 1001, 1002} gives player 1001
        // index 0 and player 1002 index 1.
        for (std::size_t i = 1; i < start.size(); ++i) {
            const auto playerId = static_cast<std::int32_t>(start[i]);
            players.push_back(MakePlayer(playerId));
            // computers stays parallel to players, with null for a human seat. Fillers owns the
            // objects and the list only borrows them; growing Fillers moves the owners, not the
            // computers.
            if (playerId == 0) {
                Fillers.push_back(MakeFiller());
                computers.push_back(Fillers.back().get());
            } else {
                computers.push_back(nullptr);
            }
        }
        BattleEnvironment env;
        env.Cards = &Cards;
        env.CardDefs = &L.Cards;
        env.Leagues = &L.Leagues;
        env.LocalPlayerId = Id;
        env.Clock = Clock;
        Manager = BattleManager::Init(*Controller, BattleCoreConstants::BattleType::Rating, std::move(players),
                                      std::move(computers), env, "v", "r", start[0], nullptr);
        if (!Manager) return false;
        // Attached after Init, so Events holds nothing from the set-up itself.
        Manager->SetFront(&Front);
        return true;
    }

    BackEnd& Sim() { return *Manager->GetBackEnd(); }

    // A card from the first hand slot, placed in the own half.
    std::int32_t PlayCard() {
        const std::int32_t me = Manager->MyPlayerIndex();
        PlayerInfo& player = Sim().Player(static_cast<std::size_t>(me));
        const CardDef* card = player.Hand.Cards[0];
        // An empty hand slot falls back to the first card of the deck, so a request is still made.
        const std::int32_t cardId = card != nullptr ? card->CardId : Manager->Players()[static_cast<std::size_t>(me)].Deck[0].CardId;
        // Team 0 plays at x 20, the other team at x 71, both with 19 as the next coordinate.
        const std::int32_t x = Manager->MyTeamId() == 0 ? 20 : 71;
        // Passes on the controller's answer: the request number, or -1 when it refuses, as it does
        // outside play.
        return Controller->RequestUseCard(me, cardId, x, 19, false);
    }

    std::int32_t Id;
    ManualClock* Clock;
    // Must stay above Cards, which is constructed from these lists; fields are initialised in the
    // order they are declared.
    Lists L;
    BattleNetwork Network;
    CardManager Cards;
    RecordingFront Front;
    std::vector<std::unique_ptr<Computer>> Fillers;
    std::unique_ptr<RecordingController> Controller;
    // Declared last so that it is destroyed first, while the controller, computers, front and card
    // lists it was given still exist.
    std::unique_ptr<BattleManager> Manager;
};

// Everything both clients must agree on at the end, hashed: result, points, players' energy and
// hands, every object on the field, and the command log.
inline std::string StateDigest(BattleManager& manager) {
    BackEnd& sim = *manager.GetBackEnd();
    std::string text = "winner " + std::to_string(sim.WinnerTeamId()) + " turn " + std::to_string(sim.CurrentTurn()) +
                       " points " + std::to_string(sim.GetBattlePoint(0)) + " " + std::to_string(sim.GetBattlePoint(1)) +
                       " hash " + std::to_string(sim.CreateBattleStatusHash()) + "\n";
    for (std::size_t i = 0; i < sim.PlayerCount(); ++i) {
        PlayerInfo& player = sim.Player(i);
        text += "player " + std::to_string(i) + " energy " + std::to_string(player.Energy.CurrentEnergy) + " hand";
        // An empty slot is written as 0, so the same cards in different slots give a different
        // digest.
        for (const CardDef* card : player.Hand.Cards) text += " " + std::to_string(card ? card->CardId : 0);
        text += " next " + std::to_string(player.Hand.NextCard ? player.Hand.NextCard->CardId : 0) + "\n";
    }
    // Units are written in list order, so the clients must agree on that order as well as on the
    // units.
    for (UnitStateBase* unit : sim.UnitList()) {
        const auto cell = unit->Position();
        text += "unit " + std::to_string(unit->SummonId()) + " " + std::to_string(cell.X) + "," + std::to_string(cell.Y) +
                " hp " + std::to_string(unit->HitPoint) + "\n";
    }
    // These four kinds enter by number only; their positions and states are not compared here.
    text += "spells " + std::to_string(sim.SpellList().size()) + " bullets " + std::to_string(sim.BulletList().size()) +
            " bowls " + std::to_string(sim.BowlList().size()) + " effects " + std::to_string(sim.EffectList().size()) + "\n";
    for (const auto& cmd : manager.CommandLog()) {
        text += "cmd";
        for (std::int32_t v : cmd) text += " " + std::to_string(v);
        text += "\n";
    }
    // Equal digests mean equal text, but a mismatch does not tell which part differs; print text
    // on both sides to find it.
    return Modules::Common::HashUtilities::CalcMD5(text);
}

}  // namespace OnlineTest
