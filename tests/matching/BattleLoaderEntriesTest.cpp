/*
 * Drives the loader's entry points for public, private, tutorial and record battles on a loaded
 * battle scene, with the server, master data and input lock replaced by lambdas. The fixture
 * installs those lambdas in the shared BattleLoaderServices, and they answer from its members and
 * log requests there, so a test sets npcPlayers or constants before it calls a loader method. A
 * test usually loads the field, starts a battle and runs frames until the finished callback has
 * counted once, then inspects the manager. Refused input is seen through the fatal error count, or
 * through the log when no field is loaded. The destructor resets the shared services so that
 * nothing reaches into a dead fixture.
 */
#include "battle_view/BattleSceneFixture.h"

#include "battle_net/BattleNetwork.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "debug/GoldenRecords.h"
#include "foundation/Log.h"
#include "json/JsonMapper.h"
#include "matching/BattleLoader.h"
#include "schema/BattleRecord.h"
#include "unit_models/SampleDesignConstants.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace BattleViewTest {
namespace {

using Modules::Matching::BattleLoader;
using Modules::Matching::BattleLoaderServices;
using Modules::Matching::BattlePlayer;
namespace JS = Zorvane::JsonSchema;
using BattleType = core::BattleCoreConstants::BattleType;

const std::filesystem::path Records = std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "fixtures" / "records";

// Makes a computer player as the server would send it. The name, rank 13 and card level 13 are set
// on purpose, so that a test can see whether the loader cleared, capped or kept them. The same
// seed is meant to give the same deck, and the single player sits in a vector because the dealing
// helper takes one.
BattlePlayer Computer(std::int32_t id, std::uint32_t seed) {
    std::vector<BattlePlayer> one(1);
    one[0].Player.Id = id;
    one[0].Player.Name = "Server computer";
    one[0].Player.Rank = 13;
    Modules::Debug::DealSampleDecks(one, SampleData().Cards, seed);
    for (auto& card : one[0].Deck) card.Level = 13;
    return one[0];
}

class BattleLoaderEntriesTest : public BattleSceneFixture {
protected:
    BattleLoaderEntriesTest() {
        auto& services = BattleLoaderServices::Current();
        services.Environment = [this] {
            // A fresh environment is made for each request, tied to the fixture's clock so that
            // battle time moves with the test's frames.
            core::BattleEnvironment env = SampleData().Environment();
            env.Clock = &clock;
            env.LocalPlayerId = LocalPlayerId;
            env.ComputerName = "Computer";
            return env;
        };
        services.CardDefs = [] { return &SampleData().Cards; };
        services.Ranks = [] { return &SampleData().Ranks; };
        // Level 12 in league 3 is what the public battle's caps are worked out from; a ranked
        // computer of rank 13 comes down to 11.
        services.LocalPlayer = [] { return Modules::Matching::LocalPlayerLevel{12, 3}; };
        services.CreateBattlePlayer = [] { return SamplePlayers({})[0]; };
        services.DesignConstants = [this] { return constants; };
        services.BattleStart = [this](JS::BattleStartRequest request, auto callback) {
            startRequests.push_back(request);
            JS::BattleStartResponse response;
            response.NpcPlayers = npcPlayers;
            // The answer arrives inside the call, before it returns. The response is a local, so
            // the pointer is good only for the length of the callback.
            callback(&response);
        };
        services.BattleNpcGet = [this](JS::BattleNpcGetRequest request, auto callback) {
            // Only the requested count is recorded. The reply is whatever npcPlayers holds, which
            // lets a test send fewer players than were asked for.
            npcRequests.push_back(request.NpcPlayerCount);
            JS::BattleNpcGetResponse response;
            response.NpcPlayers = npcPlayers;
            callback(&response);
        };
        services.BlockInput = [this](std::string_view key) { blocks.emplace_back(key); };
        services.UnblockInput = [this](std::string_view key) { unblocks.emplace_back(key); };
        services.OpenBattleMainScene = [this] { ++mainScenes; };
        constants = Modules::UnitModels::SampleGameDesignFrontEndConstants();
        loaderObject = &engine.CreateGameObject("Loader");
        battleLoader = &loaderObject->AddComponent<BattleLoader>();
    }
    ~BattleLoaderEntriesTest() override {
        // The services and the log sink are shared by the whole process, and their lambdas refer
        // to this fixture or to locals of a test, so they must not stay installed for the next
        // test.
        BattleLoaderServices::Reset();
        Modules::BattleView::BattleSceneServices::Reset();
        Modules::Common::Log::SetSink(nullptr);
    }
    // Loads the battle scene and waits at most ten frames for it to arrive. Fatal errors are
    // counted from here on, so it has to run before the loader call whose failure a test wants to
    // see.
    BattleScene& LoadField() {
        BattleScene::Load([this](BattleScene* s) { screen = s; });
        for (int i = 0; i < 10 && screen == nullptr; ++i) Frame();
        EXPECT_NE(screen, nullptr);
        fatal = screen->FatalError.Connect([this] { ++fatalErrors; });
        return *screen;
    }
    // Runs frames until the finished callback fires, for 3000 at most. It returns true only for a
    // count of exactly one, so a callback that never comes and one that comes twice in a frame
    // both fail.
    bool RunUntilFinished() {
        for (int i = 0; i < 3000 && finished == 0; ++i) Frame();
        return finished == 1;
    }
    // Lists player ids in seat order. People keep their own id and a computer in seat i has -i -
    // 1, so {LocalPlayerId, -2} means a person in seat 0 and a computer in seat 1.
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const auto& p : screen->Manager()->Players()) ids.push_back(p.Player.Id);
        return ids;
    }
    static JS::BattleRecord Golden(const std::string& file) {
        return Zorvane::Json::JsonMapper::ToObject<JS::BattleRecord>(Modules::Debug::ReadTextFile(Records / file, 1 << 24));
    }

    Modules::UnitModels::GameDesignFrontEndConstants constants;
    // One computer is enough for a battle with a single empty place; tests with more empty places
    // replace the list.
    std::vector<BattlePlayer> npcPlayers{Computer(900, 3)};
    std::vector<JS::BattleStartRequest> startRequests;
    std::vector<std::int32_t> npcRequests;
    std::vector<std::string> blocks, unblocks;
    int mainScenes = 0;
    eng::GameObject* loaderObject = nullptr;
    BattleLoader* battleLoader = nullptr;
    Modules::Common::Connection fatal;
    int fatalErrors = 0;
    int finished = 0;
};

TEST_F(BattleLoaderEntriesTest, ALoneRankedPlayerFightsTheServersComputerOfflineAndReadyStillGoesOut) {
    std::vector<std::string> sent;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) {
        // Keeps only the lines about messages sent to the battle room; the expected list below
        // must match them exactly, with nothing sent before or after.
        if (line.find("battle room send") != std::string_view::npos) sent.emplace_back(line);
    });
    BattleScene& field = LoadField();
    BattleLoader::NetworkOf(field)->SetIsLogLevelAll(true);
    // A default player has id 0, which marks the place as empty; the start request below carries
    // that 0 to the server.
    BattlePlayer empty;
    battleLoader->LoadPublic(BattleType::Rating, {SamplePlayers({})[0], empty}, [this] { ++finished; }, 1234, false);
    ASSERT_TRUE(RunUntilFinished());
    ASSERT_EQ(startRequests.size(), 1u);
    // Two places are requested as a Single battle. Four places become a Tag battle, as the guild
    // test shows.
    EXPECT_EQ(startRequests[0].BattleType, JS::BattleType::Single);
    EXPECT_EQ(startRequests[0].BattlePlayerIds, (std::vector<std::int32_t>{LocalPlayerId, 0}));
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{LocalPlayerId, -2}));
    const auto& computer = field.Manager()->Players()[1];
    EXPECT_EQ(computer.Player.Name, "");
    EXPECT_EQ(computer.Player.Rank, 11);  // capped below the local level 12 in league 3
    EXPECT_NE(field.Manager()->Computers()[1], nullptr);
    EXPECT_EQ(field.Manager()->Computers()[0], nullptr);
    // With no second person the battle runs on the offline controller, yet one message still goes
    // out to the room.
    EXPECT_NE(dynamic_cast<core::OfflineBattleController*>(&field.Manager()->Controller()), nullptr);
    EXPECT_EQ(field.FinishLoadScene, BattleScene::LoadScene::None);
    EXPECT_EQ(sent, (std::vector<std::string>{"battle room send m"}));
    EXPECT_EQ(fatalErrors, 0);
}

TEST_F(BattleLoaderEntriesTest, TooFewComputerPlayersFromTheServerTakeTheFatalPath) {
    BattleScene& field = LoadField();
    // One computer is offered, but the public call has three empty places and the private call
    // two, so both are refused. Each refusal adds one fatal error, which makes two.
    npcPlayers = {Computer(900, 3)};
    BattlePlayer empty;
    battleLoader->LoadPublic(BattleType::Rating, {SamplePlayers({})[0], empty, empty, empty}, [this] { ++finished; }, 0,
                             false);
    battleLoader->LoadPrivate(BattleType::Computer, {SamplePlayers({})[0], std::nullopt, std::nullopt},
                              [this] { ++finished; });
    // Some frames pass before the checks, so a finished callback arriving late would be noticed
    // too.
    Frames(5);
    EXPECT_EQ(fatalErrors, 2);
    EXPECT_EQ(field.Manager(), nullptr);
    EXPECT_EQ(finished, 0);
}

TEST_F(BattleLoaderEntriesTest, GuildBattlesTakeTheFreeLevelsForEveryPlaceAndReturnToTheGuild) {
    // The sample rank table ends at 13.
    constants.FreeBattlePlayerLevel = 9;
    BattleScene& field = LoadField();
    npcPlayers = {Computer(900, 3), Computer(901, 4)};
    auto four = SamplePlayers({1, 4, 0, 20.0f});
    BattlePlayer empty;
    // The second person needs an id of their own; places 2 and 3 are emptied and come back as
    // computers -3 and -4.
    four[1].Player.Id = 44;
    four[2] = empty;
    four[3] = empty;
    battleLoader->LoadPublic(BattleType::Guild, four, [this] { ++finished; }, 99, false);
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(startRequests[0].BattleType, JS::BattleType::Tag);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{LocalPlayerId, 44, -3, -4}));
    // The free levels apply to people and computers alike. They replace the rank 13 and card level
    // 13 that the computers came with.
    for (const auto& p : field.Manager()->Players()) {
        EXPECT_EQ(p.Player.Rank, constants.FreeBattlePlayerLevel);
        for (const auto& card : p.Deck) {
            const auto rarity = SampleData().Cards.GetCardByCardId(card.CardId)->RarityId;
            // Whatever is neither Normal nor Rare is compared with the SuperRare level, so sample
            // decks with a further rarity would need another branch here.
            const std::int32_t expected = rarity == JS::RarityId::Normal ? constants.FreeBattleNormalUnitLevel
                                          : rarity == JS::RarityId::Rare ? constants.FreeBattleRareUnitLevel
                                                                         : constants.FreeBattleSuperRareUnitLevel;
            EXPECT_EQ(card.Level, expected) << card.CardId;
        }
    }
    EXPECT_EQ(field.FinishLoadScene, BattleScene::LoadScene::Guild);
}

TEST_F(BattleLoaderEntriesTest, AComputerBattleAsksForTheMissingPlacesOnly) {
    BattleScene& field = LoadField();
    // A private place without a person is std::nullopt, not a player with id 0. One of the two
    // places is missing, so the request asks for one computer.
    battleLoader->LoadPrivate(BattleType::Computer, {SamplePlayers({})[0], std::nullopt}, [this] { ++finished; });
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(npcRequests, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{LocalPlayerId, -2}));
    EXPECT_EQ(field.Manager()->Players()[1].Player.Rank, 13);  // no caps offline
    EXPECT_EQ(field.Manager()->BattleType(), BattleType::Computer);
}

TEST_F(BattleLoaderEntriesTest, TheFirstTutorialPlaysTheTutorialDeckInOrderAgainstAComputerThatNeverPlays) {
    // Set before the battle is loaded, because the battle's environment is expected to carry this
    // answer, as checked at the end.
    Modules::BattleView::BattleSceneServices::Current().IsFirstBattleFinished = [] { return false; };
    BattleScene& field = LoadField();
    battleLoader->LoadTutorial1([this] { ++finished; });
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{LocalPlayerId, -2}));
    EXPECT_EQ(field.Manager()->Players()[1].Player.Name, "");
    // The opponent's seat holds an EmptyComputer, so this battle has a computer object but one
    // that makes no plays. Seat 0 belongs to the person and has none.
    EXPECT_NE(dynamic_cast<core::EmptyComputer*>(field.Manager()->Computers()[1]), nullptr);
    EXPECT_EQ(field.Manager()->Computers()[0], nullptr);
    std::vector<std::int32_t> deck;
    for (const auto& card : field.Manager()->Players()[0].Deck) deck.push_back(card.CardId);
    // The comparison includes order: the tutorial deck must reach the manager in the order the
    // constants list it.
    EXPECT_EQ(deck, constants.TutorialDeckCardIdList1);
    EXPECT_FALSE(field.Manager()->Environment().IsFirstBattleFinished);
    EXPECT_EQ(fatalErrors, 0);
}

TEST_F(BattleLoaderEntriesTest, AnEmptyTutorialDeckTakesTheFatalPath) {
    // The second tutorial reads list 2, so clearing that list alone is enough to make it fail.
    constants.TutorialDeckCardIdList2.clear();
    BattleScene& field = LoadField();
    battleLoader->LoadTutorial2([this] { ++finished; });
    Frames(3);
    EXPECT_EQ(fatalErrors, 1);
    EXPECT_EQ(field.Manager(), nullptr);
}

TEST_F(BattleLoaderEntriesTest, ARecordWithACommandForASeatItLacksIsRefusedBeforeAnythingIsBuilt) {
    BattleScene& field = LoadField();
    JS::BattleRecord record = Golden("human-vs-computer-2p.json");
    ASSERT_FALSE(record.Commands.empty());
    // The change is made on a copy, as the untouched record is replayed further down.
    JS::BattleRecord bad = record;
    // A two-player record has seats 0 and 1, so a command for seat 3 has no player behind it.
    bad.Commands[0].C[2] = 3;
    EXPECT_FALSE(BattleLoader::LoadRecord(bad, BattleType::Record));
    EXPECT_EQ(fatalErrors, 1);
    EXPECT_EQ(field.Manager(), nullptr);

    // A sound record replays; its computer place gets a computer and no name.
    ASSERT_TRUE(BattleLoader::LoadRecord(record, BattleType::Record));
    // The count is still the one from the refused record, so the sound one added none.
    EXPECT_EQ(fatalErrors, 1);
    // LoadRecord has already built the manager when it returns. Setting up the scene is a separate
    // step, and the finished callback is handed to BattleSetup instead.
    core::BattleManager* replay = core::BattleManager::Instance();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->Players()[1].Player.Name, "");
    EXPECT_NE(replay->Computers()[1], nullptr);
    EXPECT_EQ(replay->Computers()[0], nullptr);
    EXPECT_EQ(replay->BattleType(), BattleType::Record);
    field.BattleSetup([this] { ++finished; }, nullptr);
    ASSERT_TRUE(RunUntilFinished());
}

TEST_F(BattleLoaderEntriesTest, ARefusedRecordNeitherLocksInputNorLoadsTheField) {
    std::vector<std::string> errors;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel level, std::string_view line) {
        if (level >= Modules::Common::LogLevel::Error) errors.emplace_back(line);
    });
    // No field is loaded in this test, so there is no FatalError signal to count and the refusal
    // is looked for in the error log.
    JS::BattleRecord bad = Golden("human-vs-computer-2p.json");
    bad.Commands[0].C[2] = 3;
    BattleLoader::LoadBattleSceneAndRecord(bad, BattleScene::LoadScene::BattleRecordSingle);
    Frames(10);
    // The record is checked before input is locked. If the order were turned round, a refused
    // record would leave the lock in place with no load to release it.
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(BattleScene::Instance(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("refused"), std::string::npos);

    // A sound one locks, loads, replays and opens the battle screen.
    BattleLoader::LoadBattleSceneAndRecord(Golden("human-vs-computer-2p.json"), BattleScene::LoadScene::BattleRecordSingle);
    // Checked before a frame has run: the lock is taken within the call itself, not when the scene
    // arrives.
    EXPECT_EQ(blocks, (std::vector<std::string>{"BattleRecordLoading"}));
    for (int i = 0; i < 3000 && mainScenes == 0; ++i) Frame();
    EXPECT_EQ(mainScenes, 1);
    // The lock must be released under the same key it was taken with, and once only.
    EXPECT_EQ(unblocks, (std::vector<std::string>{"BattleRecordLoading"}));
    ASSERT_NE(BattleScene::Instance(), nullptr);
    EXPECT_EQ(BattleScene::Instance()->FinishLoadScene, BattleScene::LoadScene::BattleRecordSingle);
    // While a field is loaded nothing happens.
    BattleLoader::LoadBattleSceneAndRecord(Golden("human-vs-computer-2p.json"), BattleScene::LoadScene::Home);
    // Still the single lock from the earlier call, so the call made with a field loaded returned
    // before locking anything.
    EXPECT_EQ(blocks.size(), 1u);
}

}  // namespace
}  // namespace BattleViewTest
