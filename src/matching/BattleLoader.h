#pragma once
// Starts a battle on the battle screen. Every way into a battle ends here: a room matching
// (LoadPublic), a battle against the computer (LoadPrivate), the two tutorial battles and the
// replay of a record. Each entry completes the players (computer players from the server fill the
// empty places), picks the controller, gives every computer place its computer, sets the battle
// up (BattleManager::Init) and hands it to the screen, which keeps it to its end and prepares
// itself over frames; onFinished runs once the turn clock is ready.
//
// Player ids: above 0 a person, 0 an empty place a computer fills, below 0 a computer (place i
// gets -(i + 1)). A battle that cannot be set up takes the screen's fatal-error path: a refused
// record, too few computer players from the server for the empty places, a deck that is not 8
// cards. Web API answers arrive after the screen may have gone: they act only while the loader and
// the screen it was given still live.

#include "battle_core/control/BattleManager.h"
#include "battle_core/control/RecordBattle.h"
#include "battle_view/scene/BattleScene.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "schema/BattleMatching.h"
#include "schema/BattleRecord.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace Modules::MasterDataDefs {
class CardDefList;
class PlayerRankInfoList;
}  // namespace Modules::MasterDataDefs

namespace Platform::Engine {
class Image;
}

namespace Zorvane::Common::Network {
class BattleNetwork;
}

namespace Modules::Matching {

using BattlePlayer = BattleCore::BattleManager::BattlePlayer;
using BattleType = BattleCore::BattleCoreConstants::BattleType;

// What the computer-level caps read of the local player.
struct LocalPlayerLevel {
    std::int32_t Rank = 1;
    std::optional<std::int32_t> League;
};

// What the loader takes from other subsystems. Unbound members take the client's own sources (the
// player state, the master data, the scene's design constants, the web API wrappers); Environment
// has no default: the program binds the battle's tables, versions, computer name and clock.
struct BattleLoaderServices {
    std::function<BattleCore::BattleEnvironment()> Environment;
    std::function<const MasterDataDefs::CardDefList*()> CardDefs;
    std::function<const MasterDataDefs::PlayerRankInfoList*()> Ranks;
    std::function<LocalPlayerLevel()> LocalPlayer;
    std::function<BattlePlayer()> CreateBattlePlayer;  // PlayerDataManager.CreateBattlePlayer
    std::function<UnitModels::GameDesignFrontEndConstants()> DesignConstants;
    std::function<void(Zorvane::JsonSchema::BattleStartRequest,
                       std::function<void(const Zorvane::JsonSchema::BattleStartResponse*)>)>
        BattleStart;
    std::function<void(Zorvane::JsonSchema::BattleNpcGetRequest,
                       std::function<void(const Zorvane::JsonSchema::BattleNpcGetResponse*)>)>
        BattleNpcGet;
    // Blocks and unblocks input under a key with its loading animation (the frame's input mask).
    std::function<void(std::string_view key)> BlockInput;
    std::function<void(std::string_view key)> UnblockInput;
    std::function<void()> OpenBattleMainScene;  // BattleMainScene.Go()

    static BattleLoaderServices& Current();
    static void Reset();
};

class BattleLoader : public Platform::Engine::Cloneable<BattleLoader> {
public:
    using LoadScene = BattleView::BattleScene::LoadScene;
    using Finished = std::function<void()>;
    static constexpr std::string_view RecordLoadingKey = "BattleRecordLoading";

    // ---- Content: the loading picture's boxes and the colours they take.
    std::vector<Platform::Engine::Image*> BoxImages;
    std::vector<Platform::Engine::Color> BoxColors;

    BattleLoader();
    BattleLoader(const BattleLoader& other);

    // After a room matching: "/battle_start" gives the computer players of the empty places.
    void LoadPublic(BattleType battleType, std::vector<BattlePlayer> players, Finished onFinished,
                    std::int64_t commonStartTime, bool isOnline);
    // Offline against computer players from "/battle_npc_get"; a missing entry is a computer place.
    void LoadPrivate(BattleType battleType, std::vector<std::optional<BattlePlayer>> players, Finished onFinished);
    void LoadTutorial1(Finished onFinished);
    void LoadTutorial2(Finished onFinished);
    // Loads the battle field and replays the record on it, then opens the battle screen. Nothing
    // happens while a battle field is loaded; a refused record is logged and changes nothing.
    static void LoadBattleSceneAndRecord(Zorvane::JsonSchema::BattleRecord battleRecord, LoadScene finishLoadScene);
    // Builds the replay on the loaded field; the caller does the field's set-up. A record the
    // border check refuses takes the fatal-error path before anything is built.
    static bool LoadRecord(Zorvane::JsonSchema::BattleRecord battleRecord, BattleType battleType);
    // Recolours the loading picture's boxes.
    void OnColorChange();
    // Shows the loading picture.
    void Show();

    // ---- The computer-player rules.
    static void UpdateNpcPlayerSettings(std::int32_t index, BattlePlayer& player);
    static void UpdateNpcPlayerLevels(BattlePlayer& player, const LocalPlayerLevel& local,
                                      const MasterDataDefs::CardDefList* cards);
    static void UpdateFreeBattleSettings(BattlePlayer& player, const UnitModels::GameDesignFrontEndConstants& constants,
                                         const MasterDataDefs::CardDefList* cards);
    // Fills the places of Id 0 from the server's computer players, with a RandomComputer for each
    // (computers gets one entry per place); false when the server sent too few.
    static bool FillPublicPlayers(std::vector<BattlePlayer>& players, std::vector<BattlePlayer> npcPlayers,
                                  const LocalPlayerLevel& local, const MasterDataDefs::CardDefList* cards,
                                  std::vector<std::unique_ptr<BattleCore::Computer>>& computers);
    static bool FillPrivatePlayers(std::vector<std::optional<BattlePlayer>>& players,
                                   const std::vector<BattlePlayer>& npcPlayers, std::vector<BattlePlayer>& out,
                                   std::vector<std::unique_ptr<BattleCore::Computer>>& computers);
    // The players of a tutorial battle (1 or 2): [the local player with the tutorial deck, its
    // copy as the unnamed opponent]; false when the constants' tutorial deck is empty.
    static bool TutorialPlayers(int tutorial, const BattlePlayer& local,
                                const UnitModels::GameDesignFrontEndConstants& constants,
                                std::vector<BattlePlayer>& out);

    // Through the services: the local player's battle record, the card rows, the battle screen.
    static BattlePlayer LocalBattlePlayer();
    static const MasterDataDefs::CardDefList* CardDefs();
    // The front-end design constants the loader uses (its hook, else the scene's, else defaults).
    static UnitModels::GameDesignFrontEndConstants DesignConstants();
    static void OpenBattleScreen();

    // The loaded field's battle-room client, made for the field when it has none.
    static Zorvane::Common::Network::BattleNetwork* NetworkOf(BattleView::BattleScene& field);

    // ---- The older entries, for tools and the screen's own tests.
    // An offline battle of the given players, each place played by the given computer (null for a
    // person). The clock is env.Clock (required): the engine's injected clock.
    static bool StartComputerBattle(BattleView::BattleScene& screen, BattleCore::BattleEnvironment env,
                                    std::vector<BattlePlayer> players,
                                    std::vector<std::unique_ptr<BattleCore::Computer>> computers, std::int64_t seed,
                                    LoadScene finishLoadScene, std::function<void()> onStart);
    // The replay of a stored record; env.Clock (required) drives its turn clock.
    static bool StartRecordBattle(BattleView::BattleScene& screen, std::string_view recordText,
                                  BattleCore::BattleEnvironment env, const MasterDataDefs::PlayerRankInfoList& ranks,
                                  const BattleCore::RecordBattle::ComputerFactory& makeComputer,
                                  LoadScene finishLoadScene, std::function<void()> onStart);

protected:
    void OnDestroy() override;

private:
    void LoadTutorial(int tutorial, Finished onFinished);
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::mt19937 _rand;
};

// The environment every entry builds its battle with: the bound one, with the tutorial hooks of
// the battle screen and the engine's time scale.
BattleCore::BattleEnvironment LoaderEnvironment(BattleView::BattleScene& field);

}  // namespace Modules::Matching
