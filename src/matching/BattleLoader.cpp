/*
 * Builds battles and hands them to the battle scene. The players come from the caller, the design
 * constants or a record, and the web API supplies computer players for empty places. Controller,
 * computers and manager are gathered in one holder, which the scene adopts before BattleSetup
 * runs. Outside services are reached through a shared table of replaceable functions, most of
 * which fall back to the game's singletons. Server answers arrive later, so their callbacks look
 * the scene up again before touching it. A battle that cannot be built is logged and reported to
 * the scene as a fatal error.
 */
#include "matching/BattleLoader.h"

#include "battle_core/computers/Computer.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleOptions.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/control/RecordBattleController.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/MessageID.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/scene/BattleMainScene.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "foundation/Log.h"
#include "frame/InputMask.h"
#include "frame/SceneController.h"
#include "masterdata/CardDefList.h"
#include "masterdata/MasterData.h"
#include "masterdata/PlayerRankInfoList.h"
#include "platform/engine/ui/Graphic.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"
#include "schema/BattleRecordValidation.h"
#include "webapi/BattleWrappers.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace Modules::Matching {

using BattleCore::BattleManager;
using Zorvane::Common::Network::BattleNetwork;
using Zorvane::Common::Network::MessageID;
namespace JS = Zorvane::JsonSchema;

namespace {

// One table shared by all loaders, created on first use. Reset assigns over it in place, so
// references handed out by Current stay valid and see the emptied functions.
BattleLoaderServices& ServicesStore() {
    static BattleLoaderServices services;
    return services;
}

// A bound override decides alone: if it returns null, the master data is not asked. Callers must
// accept null; the level rules then leave card levels as they are, and the record entries refuse
// the record.
const MasterDataDefs::CardDefList* CardDefsOf() {
    if (const auto& f = BattleLoaderServices::Current().CardDefs) {
        return f();
    }
    const MasterData* data = MasterData::Instance();
    return data != nullptr ? data->CardDefList().get() : nullptr;
}

const MasterDataDefs::PlayerRankInfoList* RanksOf() {
    if (const auto& f = BattleLoaderServices::Current().Ranks) {
        return f();
    }
    const MasterData* data = MasterData::Instance();
    return data != nullptr ? data->PlayerRankInfoList().get() : nullptr;
}

// Reads rank and league at the moment of the call. LoadPublic calls it when the server has
// answered, so a change made while the request was under way is included.
LocalPlayerLevel LocalPlayerOf() {
    if (const auto& f = BattleLoaderServices::Current().LocalPlayer) {
        return f();
    }
    LocalPlayerLevel level;
    if (const PlayerDataManager* manager = PlayerDataManager::Instance()) {
        level.Rank = manager->PlayerData->Player.Rank;
        level.League = manager->PlayerData->Player.League;
    }
    return level;
}

// Throws when there is neither an override nor a player state. LoadTutorial calls it inside its
// try block and ends in a fatal error, while LocalBattlePlayer lets the exception reach its
// caller.
BattlePlayer CreateBattlePlayerOf() {
    if (const auto& f = BattleLoaderServices::Current().CreateBattlePlayer) {
        return f();
    }
    const PlayerDataManager* manager = PlayerDataManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("no player state to build the local battle player from");
    }
    return manager->CreateBattlePlayer();
}

// With neither an override nor a holder the constants are default-constructed and nothing is
// reported. Only the tutorial path checks its input, by rejecting an empty deck list.
UnitModels::GameDesignFrontEndConstants ConstantsOf() {
    if (const auto& f = BattleLoaderServices::Current().DesignConstants) {
        return f();
    }
    if (const auto* holder = UnitModels::GameDesignConstantsBehaviour::Instance()) {
        return holder->GameDesignFrontEndConstants;
    }
    return {};
}

// The request and callback are moved into exactly one of the two senders. The response pointer may
// be null, which the callback has to test for.
void SendBattleStart(JS::BattleStartRequest request, std::function<void(const JS::BattleStartResponse*)> callback) {
    if (const auto& f = BattleLoaderServices::Current().BattleStart) {
        f(std::move(request), std::move(callback));
    } else {
        Modules::BattleStart::Send(std::move(request), std::move(callback));
    }
}

void SendBattleNpcGet(JS::BattleNpcGetRequest request, std::function<void(const JS::BattleNpcGetResponse*)> callback) {
    if (const auto& f = BattleLoaderServices::Current().BattleNpcGet) {
        f(std::move(request), std::move(callback));
    } else {
        Modules::BattleNpcGet::Send(std::move(request), std::move(callback));
    }
}

// Null without a scene controller; blocking and unblocking input then do nothing unless an
// override is bound.
InputMask* TheInputMask() {
    SceneController* controller = SceneController::Instance();
    return controller != nullptr ? controller->InputMask.Get() : nullptr;
}

// The mask takes a key and a start time for its animation. The time comes from the engine of the
// scene passed as near; without a scene it is 0. Each block needs an UnblockInput with the same
// key later.
void BlockInput(std::string_view key, BattleView::BattleScene* near) {
    if (const auto& f = BattleLoaderServices::Current().BlockInput) {
        f(key);
    } else if (InputMask* mask = TheInputMask()) {
        const std::int64_t now = near != nullptr ? near->GetEngine().UtcTicks() : 0;
        mask->BlockInputWithAnimation(key, now);
    }
}

void UnblockInput(std::string_view key) {
    if (const auto& f = BattleLoaderServices::Current().UnblockInput) {
        f(key);
    } else if (InputMask* mask = TheInputMask()) {
        mask->UnblockInput(key);
    }
}

void OpenBattleMainScene() {
    if (const auto& f = BattleLoaderServices::Current().OpenBattleMainScene) {
        f();
    } else {
        BattleView::BattleMainScene::Go();
    }
}

// The battle sets the engine's time scale back to 1 when it exits.
void BindTimeScale(BattleView::BattleScene& screen, BattleCore::BattleEnvironment& env) {
    // An environment that brings its own time-scale function keeps it. The default one holds a
    // plain pointer to the engine, so the engine must outlive the battle that receives this
    // environment.
    if (!env.SetGlobalTimeScale) {
        env.SetGlobalTimeScale = [engine = &screen.GetEngine()](float scale) { engine->SetTimeScale(scale); };
    }
}

// One battle on the field: its controller, computers and manager.
class LoadedBattle final : public BattleView::BattleHolder {
public:
    // Held through the interface because the entries choose between online, offline and record
    // control at run time.
    std::unique_ptr<BattleCore::IController> Controller;
    // One slot per place, null where no computer plays; a replay without computers leaves the
    // vector empty. The manager is given plain pointers to these objects, so they must stay owned
    // here.
    std::vector<std::unique_ptr<BattleCore::Computer>> Computers;
    // Last: it goes before the controller and computers it uses.
    std::unique_ptr<BattleManager> Manager;
};

// Used by StartComputerBattle. The controller is a direct member, so the clock must be known at
// construction. Member order matters here too: the manager is destroyed first, while the
// controller and computers still exist.
class ComputerBattle final : public BattleView::BattleHolder {
public:
    explicit ComputerBattle(const Common::IClock& clock) : Controller(clock) {}
    BattleCore::OfflineBattleController Controller;
    std::vector<std::unique_ptr<BattleCore::Computer>> Computers;
    std::unique_ptr<BattleManager> Manager;
};

// Passes its arguments straight to RecordBattle, so an exception from building the replay leaves
// through make_unique and is caught in StartRecordBattle.
class ReplayBattle final : public BattleView::BattleHolder {
public:
    template <class... A>
    explicit ReplayBattle(A&&... args) : Battle(std::forward<A>(args)...) {}
    BattleCore::RecordBattle Battle;
};

// The screen owns the battle from here and sets it up over the next frames.
void HandOver(BattleView::BattleScene& screen, std::unique_ptr<BattleView::BattleHolder> battle,
              BattleLoader::LoadScene finishLoadScene, std::function<void()> onStart) {
    // The follow-up scene is stored and the battle adopted before BattleSetup starts, since setup
    // works on the adopted battle.
    screen.FinishLoadScene = finishLoadScene;
    screen.AdoptBattle(std::move(battle));
    screen.BattleSetup(std::move(onStart), nullptr);
}

// Null entries are kept, so index i still means player i. The result only borrows the computers;
// moving the owning vector afterwards does not change their addresses.
std::vector<BattleCore::Computer*> Places(const std::vector<std::unique_ptr<BattleCore::Computer>>& computers) {
    std::vector<BattleCore::Computer*> places;
    for (const auto& computer : computers) {
        places.push_back(computer.get());
    }
    return places;
}

// Init on the battle's own controller; false (logged) when the manager refuses or fails.
bool InitBattle(LoadedBattle& battle, BattleType battleType, std::vector<BattlePlayer> players,
                BattleCore::BattleEnvironment env, std::string version, std::string resourceVersion,
                std::int64_t startTime, const BattleCore::BattleOptions* options) {
    try {
        // The controller must already be set, because it is dereferenced here. The players and
        // environment are moved in, so a caller cannot try again with them after a failure. If
        // Init throws, Manager stays null and the function returns false.
        battle.Manager = BattleManager::Init(*battle.Controller, battleType, std::move(players),
                                             Places(battle.Computers), std::move(env), std::move(version),
                                             std::move(resourceVersion), startTime, options);
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot set up the battle: ") + error.what());
    }
    return battle.Manager != nullptr;
}

const JS::Card* CardRow(const MasterDataDefs::CardDefList* cards, std::int32_t cardId) {
    return cards != nullptr ? cards->GetCardByCardId(cardId) : nullptr;
}

// Undefined covers a missing card list as well as an unknown card id. Both level rules have no
// case for it, so such a card keeps its level.
JS::RarityId RarityOf(const MasterDataDefs::CardDefList* cards, std::int32_t cardId) {
    const JS::Card* row = CardRow(cards, cardId);
    return row != nullptr ? row->RarityId : JS::RarityId::Undefined;
}

// The manager takes a start time of 0 as "now"; a record that stores 0 must still seed with 0.
constexpr std::int64_t RecordStartTime(std::int32_t recordTime) {
    // The low 32 bits of 1 << 32 are zero, so a stored 0 becomes 4294967296: not zero as a start
    // time, yet zero once cut to 32 bits. Other times pass unchanged, for example 1700 stays 1700.
    // The shift needs the 64-bit operand.
    return recordTime == 0 ? (std::int64_t{1} << 32) : recordTime;
}

}  // namespace

BattleLoaderServices& BattleLoaderServices::Current() { return ServicesStore(); }
// Drops all overrides together. The helpers then use the singletons again, but LoaderEnvironment
// throws until an Environment function is bound.
void BattleLoaderServices::Reset() { ServicesStore() = {}; }

// Completes the bound environment for one field. The tutorial hooks are overwritten, whereas the
// clock and time-scale function are filled in only when the binding left them out.
BattleCore::BattleEnvironment LoaderEnvironment(BattleView::BattleScene& field) {
    const auto& bind = BattleLoaderServices::Current().Environment;
    // There is no fallback for the environment. The entries below call this inside a try block, so
    // the exception becomes a logged fatal error.
    if (!bind) {
        throw std::runtime_error("the battle loader has no battle environment bound");
    }
    BattleCore::BattleEnvironment env = bind();
    env.IsFirstBattleFinished = BattleView::BattleSceneServices::FirstBattleFinished();
    env.OnTutorialUseCardRequested = [] { BattleView::BattleSceneServices::UseCardRequested(); };
    // The entries dereference env.Clock to build their controller, so it must not be null on
    // return.
    if (env.Clock == nullptr) {
        env.Clock = &field.GetEngine().Clock();
    }
    BindTimeScale(field, env);
    return env;
}

BattlePlayer BattleLoader::LocalBattlePlayer() { return CreateBattlePlayerOf(); }
const MasterDataDefs::CardDefList* BattleLoader::CardDefs() { return CardDefsOf(); }
UnitModels::GameDesignFrontEndConstants BattleLoader::DesignConstants() { return ConstantsOf(); }
void BattleLoader::OpenBattleScreen() { OpenBattleMainScene(); }

BattleLoader::BattleLoader() = default;
// Copies only the box images and colours. The liveness flag and random generator are left out, so
// the copy gets freshly initialised ones instead of sharing the flag of the original.
BattleLoader::BattleLoader(const BattleLoader& other)
    : Cloneable(other), BoxImages(other.BoxImages), BoxColors(other.BoxColors) {}

void BattleLoader::OnDestroy() { *_alive = false; }

// Creates the field's network on first use and returns the same one afterwards. The field keeps it
// alive, so the returned pointer is only borrowed.
BattleNetwork* BattleLoader::NetworkOf(BattleView::BattleScene& field) {
    if (field.Network() == nullptr) {
        std::int32_t localId = 0;
        if (const auto& env = BattleLoaderServices::Current().Environment) {
            // The id is read once and captured by value. A network keeps the id it was created
            // with, even if the binding later reports another; without a binding the id is 0.
            localId = env().LocalPlayerId;
        }
        field.SetNetwork(std::make_shared<BattleNetwork>([localId] { return localId; }, field.GetEngine().Clock()));
    }
    return field.Network();
}

// ---- The computer-player rules.

void BattleLoader::UpdateNpcPlayerSettings(std::int32_t index, BattlePlayer& player) {
    // Gives place 0 the id -1, place 1 the id -2 and place 3 the id -4. The ids differ by place
    // and are below zero, so a filled place is not mistaken for an empty one with id 0, and
    // LoadRecord recognises it as a computer by an id below 1.
    player.Player.Id = ~index;
    player.Player.Name.clear();
    player.Player.Ranking = std::nullopt;
    player.Guild = std::nullopt;
}

void BattleLoader::UpdateNpcPlayerLevels(BattlePlayer& player, const LocalPlayerLevel& local,
                                         const MasterDataDefs::CardDefList* cards) {
    // From league 6 on the server's levels stand; an absent league caps.
    if (local.League.has_value() && *local.League > 5) {
        return;
    }
    const std::int32_t r = local.Rank;
    // Caps follow the local rank and stop at 1. At rank 12 the player and Normal cards are capped
    // at 11, Rare at 8, SuperRare at 5 and UltraRare at 3; at rank 5 the last two would be -2 and
    // -4 and become 1.
    const auto cap = [r](std::int32_t below) { return std::max(1, r - below); };
    // Taking the minimum only lowers values: a computer player already below the cap keeps its
    // rank, and the same holds for the cards.
    player.Player.Rank = std::min(player.Player.Rank, cap(1));
    for (auto& card : player.Deck) {
        // Stays empty for a rarity without a rule, and the card's level is then not touched.
        std::optional<std::int32_t> limit;
        switch (RarityOf(cards, card.CardId)) {
            case JS::RarityId::Normal:
            case JS::RarityId::Collaboration: limit = cap(1); break;
            case JS::RarityId::Rare: limit = cap(4); break;
            case JS::RarityId::SuperRare: limit = cap(7); break;
            case JS::RarityId::UltraRare: limit = cap(9); break;
            default: break;
        }
        if (limit) {
            card.Level = std::min(card.Level, *limit);
        }
    }
}

// Sets levels instead of capping them, so weak cards rise and strong ones fall. Applied after the
// places are filled, it also replaces any caps UpdateNpcPlayerLevels made on cards with a known
// rarity.
void BattleLoader::UpdateFreeBattleSettings(BattlePlayer& player, const UnitModels::GameDesignFrontEndConstants& c,
                                            const MasterDataDefs::CardDefList* cards) {
    player.Player.Rank = c.FreeBattlePlayerLevel;
    for (auto& card : player.Deck) {
        switch (RarityOf(cards, card.CardId)) {
            case JS::RarityId::Normal: card.Level = c.FreeBattleNormalUnitLevel; break;
            case JS::RarityId::Rare: card.Level = c.FreeBattleRareUnitLevel; break;
            case JS::RarityId::SuperRare: card.Level = c.FreeBattleSuperRareUnitLevel; break;
            case JS::RarityId::UltraRare: card.Level = c.FreeBattleUltraRareUnitLevel; break;
            // The player level, not a card level.
            case JS::RarityId::Collaboration: card.Level = c.FreeBattlePlayerLevel; break;
            default: break;
        }
    }
}

// Fills places whose player id is 0 with the server's computer players and puts a RandomComputer
// at the same index. Two-player battles take them in order and cap their levels; other sizes seat
// named partners first and apply no caps. On false the players and computers may be partly filled,
// so the caller must drop them.
bool BattleLoader::FillPublicPlayers(std::vector<BattlePlayer>& players, std::vector<BattlePlayer> npcPlayers,
                                     const LocalPlayerLevel& local, const MasterDataDefs::CardDefList* cards,
                                     std::vector<std::unique_ptr<BattleCore::Computer>>& computers) {
    // Clearing before resizing removes computers of an earlier use, so all slots start as null.
    computers.clear();
    computers.resize(players.size());
    // Renumbers the player for its place before storing it. This overwrites the server's id, so a
    // search by that id has to happen beforehand.
    const auto place = [&](std::size_t i, BattlePlayer npc) {
        UpdateNpcPlayerSettings(static_cast<std::int32_t>(i), npc);
        players[i] = std::move(npc);
        computers[i] = std::make_unique<BattleCore::RandomComputer>();
    };
    std::size_t next = 0;
    if (players.size() == 2) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (players[i].Player.Id != 0) {
                continue;
            }
            if (next >= npcPlayers.size()) {
                return false;
            }
            place(i, std::move(npcPlayers[next++]));
            // Runs after place because it edits the stored copy.
            UpdateNpcPlayerLevels(players[i], local, cards);
        }
        return true;
    }
    // A player who brings a computer partner gets that computer beside it (place i XOR 1).
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto& p = players[i].Player;
        // An absent partner flag counts as 0, so only a player with the flag set to 1 and a
        // partner id goes on.
        if (p.IsNpcPartner.value_or(0) != 1 || !p.PartnerPlayerId.has_value()) {
            continue;
        }
        const std::int32_t partnerId = *p.PartnerPlayerId;
        const auto found = std::find_if(npcPlayers.begin(), npcPlayers.end(),
                                        [partnerId](const BattlePlayer& n) { return n.Player.Id == partnerId; });
        // Pairs places 0 with 1 and 2 with 3. With an odd count such as three, place 2 would give
        // 3, which lies outside and is skipped below.
        const std::size_t j = i ^ 1;
        // A partner missing from the server's answer is no failure at this point; if its place has
        // id 0, the next loop fills it with whichever computer player comes next.
        if (found == npcPlayers.end() || j >= players.size()) {
            continue;
        }
        // Moved out before the erase, which would invalidate the iterator. Erasing keeps the next
        // loop from seating the same computer player twice, and since next is still 0 no position
        // already counted shifts.
        BattlePlayer npc = std::move(*found);
        npcPlayers.erase(found);
        place(j, std::move(npc));
    }
    // Fills what is left in order. Partners seated above now have negative ids and are passed
    // over.
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].Player.Id != 0) {
            continue;
        }
        if (next >= npcPlayers.size()) {
            return false;
        }
        place(i, std::move(npcPlayers[next++]));
    }
    return true;
}

// Here an empty place is a missing optional, not an id of 0. Each round appends exactly one
// player, so out and computers share the same indexes. No level caps apply, and on false out holds
// only the places before the first one that could not be filled.
bool BattleLoader::FillPrivatePlayers(std::vector<std::optional<BattlePlayer>>& players,
                                      const std::vector<BattlePlayer>& npcPlayers, std::vector<BattlePlayer>& out,
                                      std::vector<std::unique_ptr<BattleCore::Computer>>& computers) {
    out.clear();
    computers.clear();
    computers.resize(players.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].has_value()) {
            out.push_back(*players[i]);
            continue;
        }
        if (next >= npcPlayers.size()) {
            return false;
        }
        BattlePlayer npc = npcPlayers[next++];
        UpdateNpcPlayerSettings(static_cast<std::int32_t>(i), npc);
        out.push_back(std::move(npc));
        computers[i] = std::make_unique<BattleCore::RandomComputer>();
    }
    return true;
}

bool BattleLoader::TutorialPlayers(int tutorial, const BattlePlayer& local,
                                   const UnitModels::GameDesignFrontEndConstants& constants,
                                   std::vector<BattlePlayer>& out) {
    // Any number other than 1 selects the second deck.
    const auto& deck = tutorial == 1 ? constants.TutorialDeckCardIdList1 : constants.TutorialDeckCardIdList2;
    // Leaves out untouched; LoadTutorial turns this false into an exception.
    if (deck.empty()) {
        return false;
    }
    BattlePlayer own = local;
    // The opponent keeps the deck of the local player, while only the player's own deck is
    // replaced by the tutorial cards, all at one fixed level.
    BattlePlayer opponent = local;
    // A negative id marks the opponent as a computer player, as for the places filled from the
    // server.
    opponent.Player.Id = tutorial == 1 ? -2 : -1;
    opponent.Player.Name.clear();
    own.Deck.clear();
    for (const std::int32_t cardId : deck) {
        JS::CommonPlayerBattlesDefinitionsBattleDeckItems item;
        item.CardId = cardId;
        item.Level = constants.TutorialDeckCardLevel;
        own.Deck.push_back(item);
    }
    out = {std::move(own), std::move(opponent)};
    return true;
}

// ---- The entries.

void BattleLoader::LoadPublic(BattleType battleType, std::vector<BattlePlayer> players, Finished onFinished,
                              std::int64_t commonStartTime, bool isOnline) {
    BattleView::BattleScene* field = BattleView::BattleScene::Instance();
    if (field == nullptr) {
        Common::Log::Error("battle: no battle field to load the matched battle on");
        return;
    }
    BattleNetwork* network = NetworkOf(*field);
    // Leaving comes before RoomID is read for the request, so an offline battle sends the room id
    // as it stands after Exit.
    if (!isOnline) {
        network->Exit();
    }
    // Other battle types keep the follow-up scene already set on the field.
    if (battleType == BattleType::Guild) {
        field->FinishLoadScene = LoadScene::Guild;
    }
    JS::BattleStartRequest request;
    request.BattleType = APIUtilities::ToBattleType(battleType, static_cast<std::int32_t>(players.size()));
    request.RoomId = network->RoomID();
    // Empty places are sent too, as id 0, so the list has one entry per place in the order of
    // players.
    for (const auto& p : players) {
        request.BattlePlayerIds.push_back(p.Player.Id);
    }
    // The callback may outlive this loader, so it holds a weak reference and does not capture
    // this.
    std::weak_ptr<bool> alive = _alive;
    // The field can go away while the request is under way; the callback asks this reference for
    // it again instead of keeping the plain pointer.
    Platform::Engine::ObjectRef<BattleView::BattleScene> fieldRef(field);
    SendBattleStart(std::move(request), [alive, fieldRef, battleType, players = std::move(players),
                                         onFinished = std::move(onFinished), commonStartTime,
                                         isOnline](const JS::BattleStartResponse* response) mutable {
        BattleView::BattleScene* field = fieldRef.Get();
        // Leaves without a battle: neither BattleFatalError nor onFinished is called on this path.
        if (response == nullptr || alive.expired() || field == nullptr) {
            return;
        }
        auto battle = std::make_unique<LoadedBattle>();
        // NpcPlayers is copied into the by-value parameter, because the response is const and the
        // filling moves players out of its list.
        bool ok = FillPublicPlayers(players, response->NpcPlayers, LocalPlayerOf(), CardDefsOf(), battle->Computers);
        if (!ok) {
            Common::Log::Error("battle: the server sent fewer computer players than there are empty places");
            field->BattleFatalError();
            return;
        }
        // Comes after the places are filled, so people and computers get the same fixed levels.
        if (battleType == BattleType::Guild || battleType == BattleType::Free) {
            const auto constants = ConstantsOf();
            for (auto& p : players) {
                UpdateFreeBattleSettings(p, constants, CardDefsOf());
            }
        }
        BattleNetwork* network = NetworkOf(*field);
        try {
            // The controller reads env.Clock, so it is built before env is moved into InitBattle,
            // which in turn needs the controller.
            BattleCore::BattleEnvironment env = LoaderEnvironment(*field);
            if (isOnline) {
                battle->Controller = std::make_unique<BattleCore::OnlineBattleController>(*network, *env.Clock);
            } else {
                battle->Controller = std::make_unique<BattleCore::OfflineBattleController>(*env.Clock);
            }
            ok = InitBattle(*battle, battleType, std::move(players), std::move(env), "", "", commonStartTime, nullptr);
        } catch (const std::exception& error) {
            Common::Log::Error(std::string("battle: cannot set up the battle: ") + error.what());
            ok = false;
        }
        if (!ok) {
            field->BattleFatalError();
            return;
        }
        field->AdoptBattle(std::move(battle));
        // Ready goes out offline too; the closed client of an offline battle does not deliver it.
        field->BattleSetup(std::move(onFinished), [fieldRef] {
            if (BattleView::BattleScene* f = fieldRef.Get()) {
                NetworkOf(*f)->SendMessageEvent(MessageID::Ready, "");
            }
        });
    });
}

void BattleLoader::LoadPrivate(BattleType battleType, std::vector<std::optional<BattlePlayer>> players,
                               Finished onFinished) {
    BattleView::BattleScene* field = BattleView::BattleScene::Instance();
    if (field == nullptr) {
        Common::Log::Error("battle: no battle field to load the computer battle on");
        return;
    }
    JS::BattleNpcGetRequest request;
    // Counted before players is moved into the callback. Four places with one person ask the
    // server for three computer players.
    request.NpcPlayerCount =
        static_cast<std::int32_t>(std::count_if(players.begin(), players.end(), [](const auto& p) { return !p; }));
    std::weak_ptr<bool> alive = _alive;
    Platform::Engine::ObjectRef<BattleView::BattleScene> fieldRef(field);
    SendBattleNpcGet(std::move(request), [alive, fieldRef, battleType, players = std::move(players),
                                          onFinished = std::move(onFinished)](
                                             const JS::BattleNpcGetResponse* response) mutable {
        BattleView::BattleScene* field = fieldRef.Get();
        // As in LoadPublic, a null response ends here without a fatal error or a call to
        // onFinished.
        if (response == nullptr || alive.expired() || field == nullptr) {
            return;
        }
        auto battle = std::make_unique<LoadedBattle>();
        std::vector<BattlePlayer> filled;
        bool ok = FillPrivatePlayers(players, response->NpcPlayers, filled, battle->Computers);
        if (!ok) {
            Common::Log::Error("battle: the server sent fewer computer players than there are empty places");
            field->BattleFatalError();
            return;
        }
        // Only free battles get fixed levels here, whereas LoadPublic treats guild battles the
        // same way.
        if (battleType == BattleType::Free) {
            const auto constants = ConstantsOf();
            for (auto& p : filled) {
                UpdateFreeBattleSettings(p, constants, CardDefsOf());
            }
        }
        try {
            BattleCore::BattleEnvironment env = LoaderEnvironment(*field);
            battle->Controller = std::make_unique<BattleCore::OfflineBattleController>(*env.Clock);
            // The start time 0 makes the manager use the current time.
            ok = InitBattle(*battle, battleType, std::move(filled), std::move(env), "", "", 0, nullptr);
        } catch (const std::exception& error) {
            Common::Log::Error(std::string("battle: cannot set up the battle: ") + error.what());
            ok = false;
        }
        if (!ok) {
            field->BattleFatalError();
            return;
        }
        field->AdoptBattle(std::move(battle));
        field->BattleSetup(std::move(onFinished), nullptr);
    });
}

void BattleLoader::LoadTutorial1(Finished onFinished) { LoadTutorial(1, std::move(onFinished)); }
void BattleLoader::LoadTutorial2(Finished onFinished) { LoadTutorial(2, std::move(onFinished)); }

// Everything needed is at hand without a server request, so the battle is built within this call
// and the field needs no second lookup.
void BattleLoader::LoadTutorial(int tutorial, Finished onFinished) {
    BattleView::BattleScene* field = BattleView::BattleScene::Instance();
    if (field == nullptr) {
        Common::Log::Error("battle: no battle field to load the tutorial battle on");
        return;
    }
    auto battle = std::make_unique<LoadedBattle>();
    bool ok = false;
    try {
        std::vector<BattlePlayer> players;
        if (!TutorialPlayers(tutorial, CreateBattlePlayerOf(), ConstantsOf(), players)) {
            // Thrown so that a missing deck takes the same logged path as other setup failures.
            throw std::runtime_error("the design constants hold no tutorial deck");
        }
        // Place 0 stays null for the local player; the computer opponent sits at place 1, matching
        // the order TutorialPlayers produces.
        battle->Computers.resize(2);
        if (tutorial == 1) {
            battle->Computers[1] = std::make_unique<BattleCore::EmptyComputer>();
        } else {
            battle->Computers[1] = std::make_unique<BattleCore::TutorialComputer>();
        }
        BattleCore::BattleEnvironment env = LoaderEnvironment(*field);
        battle->Controller = std::make_unique<BattleCore::OfflineBattleController>(*env.Clock);
        ok = InitBattle(*battle, BattleType::Computer, std::move(players), std::move(env), "", "", 0,
                        &BattleCore::BattleOptions::Tutorial());
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot set up the tutorial battle: ") + error.what());
    }
    if (!ok) {
        field->BattleFatalError();
        return;
    }
    field->AdoptBattle(std::move(battle));
    field->BattleSetup(std::move(onFinished), nullptr);
}

// Stops after the scene has adopted the battle. On true the caller still has to call BattleSetup,
// as LoadBattleSceneAndRecord does; on false the fatal error has already been reported, unless
// there was no field.
bool BattleLoader::LoadRecord(JS::BattleRecord battleRecord, BattleType battleType) {
    BattleView::BattleScene* field = BattleView::BattleScene::Instance();
    if (field == nullptr) {
        Common::Log::Error("battle: no battle field to replay the record on");
        return false;
    }
    auto battle = std::make_unique<LoadedBattle>();
    bool ok = false;
    try {
        const MasterDataDefs::CardDefList* cards = CardDefsOf();
        const MasterDataDefs::PlayerRankInfoList* ranks = RanksOf();
        // Both tables are needed for the check: the card list to look up ids, the rank table for
        // the highest rank. Slots count from 0, so 21 slots allow ranks up to 20.
        if (cards == nullptr || ranks == nullptr) {
            throw std::runtime_error("no card list or rank table to check the record with");
        }
        // The record comes from a file, the server or another player: checked before anything is built.
        JS::ValidateBattleRecord(
            battleRecord, [cards](std::int32_t id) { return cards->GetCardByCardId(id) != nullptr; },
            static_cast<std::int32_t>(ranks->RankSlotCount() - 1));
        bool anyComputer = false;
        battle->Computers.resize(battleRecord.Players.size());
        for (std::size_t i = 0; i < battleRecord.Players.size(); ++i) {
            // Ids of 0 and below belong to computers. Their names are cleared as for live computer
            // players, and the place gets a computer of its own.
            if (battleRecord.Players[i].Player.Id < 1) {
                battleRecord.Players[i].Player.Name.clear();
                battle->Computers[i] = std::make_unique<BattleCore::RandomComputer>();
                anyComputer = true;
            }
        }
        // A replay with people only passes an empty list to the manager, not a list of nulls.
        if (!anyComputer) {
            battle->Computers.clear();
        }
        BattleCore::BattleEnvironment env = LoaderEnvironment(*field);
        battle->Controller = std::make_unique<BattleCore::RecordBattleController>(*env.Clock, battleRecord.Commands);
        // The recorded version strings go in here, where the live entries pass empty ones.
        ok = InitBattle(*battle, battleType, battleRecord.Players, std::move(env), battleRecord.Version,
                        battleRecord.ResourceVersion, RecordStartTime(battleRecord.Time), nullptr);
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot replay the record: ") + error.what());
    }
    if (!ok) {
        field->BattleFatalError();
        return false;
    }
    field->AdoptBattle(std::move(battle));
    return true;
}

void BattleLoader::LoadBattleSceneAndRecord(JS::BattleRecord battleRecord, LoadScene finishLoadScene) {
    // With a battle field already loaded the call does nothing and logs nothing.
    if (BattleView::BattleScene::Instance() != nullptr) {
        return;
    }
    // Refused before input is locked or the field loads: nothing would be left to unlock it.
    try {
        const MasterDataDefs::CardDefList* cards = CardDefsOf();
        const MasterDataDefs::PlayerRankInfoList* ranks = RanksOf();
        if (cards == nullptr || ranks == nullptr) {
            throw std::runtime_error("no card list or rank table to check the record with");
        }
        JS::ValidateBattleRecord(
            battleRecord, [cards](std::int32_t id) { return cards->GetCardByCardId(id) != nullptr; },
            static_cast<std::int32_t>(ranks->RankSlotCount() - 1));
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: refused the record to replay: ") + error.what());
        return;
    }
    // No field exists yet, as checked at the top, so the mask gets no engine time.
    BlockInput(RecordLoadingKey, nullptr);
    // Captures the record and target scene but not this, so the callback does not depend on the
    // loader still existing once the field has loaded.
    BattleView::BattleScene::Load([record = std::move(battleRecord), finishLoadScene](BattleView::BattleScene* field) {
        if (field == nullptr) {
            UnblockInput(RecordLoadingKey);
            return;
        }
        // Each early return must release the input lock itself, because the setup callback that
        // normally releases it will not run.
        if (!LoadRecord(record, BattleType::Record)) {
            UnblockInput(RecordLoadingKey);
            return;
        }
        field->FinishLoadScene = finishLoadScene;
        field->BattleSetup(
            [] {
                // Input stays locked across loading and setup and is released just before the main
                // scene opens.
                UnblockInput(RecordLoadingKey);
                OpenBattleMainScene();
            },
            nullptr);
    });
}

void BattleLoader::OnColorChange() {
    // With no colours, size() - 1 would wrap to a huge upper bound and the pick would index
    // outside the vector.
    if (BoxColors.empty()) {
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, BoxColors.size() - 1);
    // Each image draws its own colour, so several may get the same one; null entries are skipped.
    for (Platform::Engine::Image* image : BoxImages) {
        if (image != nullptr) {
            image->SetColor(BoxColors[pick(_rand)]);
        }
    }
}

void BattleLoader::Show() { GetGameObject().SetActive(true); }

// ---- The older entries.

bool BattleLoader::StartComputerBattle(BattleView::BattleScene& screen, BattleCore::BattleEnvironment env,
                                       std::vector<BattlePlayer> players,
                                       std::vector<std::unique_ptr<BattleCore::Computer>> computers, std::int64_t seed,
                                       LoadScene finishLoadScene, std::function<void()> onStart) {
    // A missing clock is a caller's mistake and throws before the screen is touched, unlike setup
    // failures, which are logged and return false.
    if (env.Clock == nullptr) {
        throw std::invalid_argument("a battle needs the engine's clock");
    }
    BindTimeScale(screen, env);
    auto battle = std::make_unique<ComputerBattle>(*env.Clock);
    // Collected before the vector is moved into the holder; the computers themselves stay where
    // they are, so the pointers remain valid.
    std::vector<BattleCore::Computer*> places = Places(computers);
    battle->Computers = std::move(computers);
    try {
        // The seed is passed as the manager's start time, so a seed of 0 means the current time.
        battle->Manager = BattleManager::Init(battle->Controller, BattleType::Computer, std::move(players), places,
                                              std::move(env), "", "", seed, nullptr);
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot set up the computer battle: ") + error.what());
    }
    if (!battle->Manager) {
        screen.BattleFatalError();
        return false;
    }
    HandOver(screen, std::move(battle), finishLoadScene, std::move(onStart));
    return true;
}

bool BattleLoader::StartRecordBattle(BattleView::BattleScene& screen, std::string_view recordText,
                                     BattleCore::BattleEnvironment env, const MasterDataDefs::PlayerRankInfoList& ranks,
                                     const BattleCore::RecordBattle::ComputerFactory& makeComputer,
                                     LoadScene finishLoadScene, std::function<void()> onStart) {
    if (env.Clock == nullptr) {
        throw std::invalid_argument("a replay needs the engine's clock");
    }
    BindTimeScale(screen, env);
    std::unique_ptr<ReplayBattle> battle;
    try {
        // Bound first because env is moved away in the next call; the reference names the clock
        // object itself, not the pointer inside env.
        const Common::IClock& clock = *env.Clock;
        battle = std::make_unique<ReplayBattle>(recordText, std::move(env), ranks, clock, makeComputer);
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot replay the record: ") + error.what());
        screen.BattleFatalError();
        return false;
    }
    // Reached only with a complete replay, since a failed construction has already returned false
    // after reporting the fatal error.
    HandOver(screen, std::move(battle), finishLoadScene, std::move(onStart));
    return true;
}

}  // namespace Modules::Matching
