#include "matching/BattleLoader.h"

#include "battle_core/computers/Computer.h"
#include "battle_core/control/OfflineBattleController.h"
#include "foundation/Log.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace Modules::Matching {

using BattleCore::BattleManager;

namespace {

// The battle sets the engine's time scale back to 1 when it exits.
void BindTimeScale(BattleView::BattleScene& screen, BattleCore::BattleEnvironment& env) {
    if (!env.SetGlobalTimeScale) {
        env.SetGlobalTimeScale = [engine = &screen.GetEngine()](float scale) { engine->SetTimeScale(scale); };
    }
}

class ComputerBattle final : public BattleView::BattleHolder {
public:
    explicit ComputerBattle(const Common::IClock& clock) : Controller(clock) {}
    BattleCore::OfflineBattleController Controller;
    std::vector<std::unique_ptr<BattleCore::Computer>> Computers;
    // Last: it goes before the controller and computers it uses.
    std::unique_ptr<BattleManager> Manager;
};

class ReplayBattle final : public BattleView::BattleHolder {
public:
    template <class... A>
    explicit ReplayBattle(A&&... args) : Battle(std::forward<A>(args)...) {}
    BattleCore::RecordBattle Battle;
};

// The screen owns the battle from here and sets it up over the next frames.
void HandOver(BattleView::BattleScene& screen, std::unique_ptr<BattleView::BattleHolder> battle,
              BattleLoader::LoadScene finishLoadScene, std::function<void()> onStart) {
    screen.FinishLoadScene = finishLoadScene;
    screen.AdoptBattle(std::move(battle));
    screen.BattleSetup(std::move(onStart), nullptr);
}

}  // namespace

bool BattleLoader::StartComputerBattle(BattleView::BattleScene& screen, BattleCore::BattleEnvironment env,
                                       std::vector<BattleManager::BattlePlayer> players,
                                       std::vector<std::unique_ptr<BattleCore::Computer>> computers, std::int64_t seed,
                                       LoadScene finishLoadScene, std::function<void()> onStart) {
    if (env.Clock == nullptr) {
        throw std::invalid_argument("a battle needs the engine's clock");
    }
    BindTimeScale(screen, env);
    auto battle = std::make_unique<ComputerBattle>(*env.Clock);
    std::vector<BattleCore::Computer*> places;
    for (auto& computer : computers) {
        places.push_back(computer.get());
    }
    battle->Computers = std::move(computers);
    try {
        battle->Manager = BattleManager::Init(battle->Controller, BattleCore::BattleCoreConstants::BattleType::Computer,
                                              std::move(players), places, std::move(env), "", "", seed, nullptr);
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
        const Common::IClock& clock = *env.Clock;
        battle = std::make_unique<ReplayBattle>(recordText, std::move(env), ranks, clock, makeComputer);
    } catch (const std::exception& error) {
        Common::Log::Error(std::string("battle: cannot replay the record: ") + error.what());
        screen.BattleFatalError();
        return false;
    }
    HandOver(screen, std::move(battle), finishLoadScene, std::move(onStart));
    return true;
}

}  // namespace Modules::Matching
