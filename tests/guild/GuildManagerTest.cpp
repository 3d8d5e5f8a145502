/*
 * Tests the guild icon paths and the life of a GuildManager's chat room. The room goes from idle
 * to connecting on Connect, and to active once OnGuildInfoGet delivers a guild; that state decides
 * whether incoming messages reach OnGuildRoomMessage. Outgoing messages pass through an emitter
 * the test supplies, so their exact payload can be compared. The fixture boots an engine and
 * player data because the manager is a component and signs messages with the player's id.
 */
#include "guild/GuildManager.h"
#include "guild/GuildSetting.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::PlayerDataManager;
using Modules::Guild::GuildCommandId;
using Modules::Guild::GuildManager;
using Modules::Guild::GuildSetting;

class PrefsHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

class GuildManagerTest : public ::testing::Test {
protected:
    // Preferences are attached and the root scene is registered before Boot, and Init has to come
    // before Instance() is used. Player id 77 is the sender in outgoing messages.
    GuildManagerTest() {
        Modules::PlayerPrefs::Attach(store, clock, host);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        PlayerDataManager::Init();
        PlayerDataManager::Instance()->PlayerData->Player.Id = 77;
    }
    ~GuildManagerTest() override {
        PlayerDataManager::Kill();
        PlayerDataManager::SetServices({});
        Modules::PlayerPrefs::Detach();
    }
    GuildManager& Create() { return engine.CreateGameObject("GuildManager").AddComponent<GuildManager>(); }
    static Zorvane::JsonSchema::GlobalGuild Named(const std::string& name) {
        Zorvane::JsonSchema::GlobalGuild guild;
        guild.Id = 36;
        guild.Name = name;
        guild.Icon = 3;
        return guild;
    }

    Platform::PrefStore::MemoryPrefStore store;
    PrefsHost host;
    Modules::Common::ManualClock clock;
    // The engine is built from the clock, and members are built in the order written here, so the
    // clock must stay above it.
    eng::Engine engine{clock};
};

// Id 0 has a picture of its own. From 1 on, the picture number is (id + 1) / 2 in whole numbers,
// with A for odd ids and B for even ones: 17 gives 9_A and 40 gives 20_B.
TEST(GuildSetting, IconIdsMapToPairsOfPicturesAfterTheEmptyOne) {
    const std::pair<int, const char*> cases[] = {
        {0, "GuildIcons/guild_icon_0"},     {1, "GuildIcons/guild_icon_1_A"},   {2, "GuildIcons/guild_icon_1_B"},
        {3, "GuildIcons/guild_icon_2_A"},   {4, "GuildIcons/guild_icon_2_B"},   {17, "GuildIcons/guild_icon_9_A"},
        {40, "GuildIcons/guild_icon_20_B"},
    };
    for (const auto& [id, path] : cases) EXPECT_EQ(GuildSetting::IconPath(id), path) << id;
}

TEST_F(GuildManagerTest, TheIconSpriteComesFromTheEnginesResources) {
    auto sprite = std::make_shared<eng::Sprite>();
    engine.GetResources().Add<eng::Sprite>("GuildIcons/guild_icon_2_B", sprite);
    // Id 4 is picture 2_B, which was just added. Id 3 is 2_A, which was not, and a picture that
    // cannot be found gives null.
    EXPECT_EQ(GuildSetting::GetIconSprite(4), sprite);
    EXPECT_EQ(GuildSetting::GetIconSprite(3), nullptr);
}

TEST_F(GuildManagerTest, WhileItLivesTheManagerIsThePlayerStoresGuildConnection) {
    auto& manager = Create();
    EXPECT_EQ(GuildManager::Instance(), &manager);
    EXPECT_EQ(PlayerDataManager::Services().Guild, &manager);
    engine.Destroy(manager.GetGameObject());
    // The destroyed manager must have withdrawn its connection by the end of this frame; a pointer
    // left in the services would dangle.
    engine.Step(0.1f);
    EXPECT_EQ(PlayerDataManager::Services().Guild, nullptr);
}

// A guild answer counts only after Connect: the one sent while idle changes nothing, and an empty
// answer leaves the room connecting. IsInRoom needs the address to match as well as the guild id.
// Connecting to guild 37 drops the guild held for room 36 at once.
TEST_F(GuildManagerTest, TheRoomIsActiveWithItsGuildOnceTheGuildInfoAnswersAndIdleAfterDisconnect) {
    auto& manager = Create();
    manager.OnGuildInfoGet(Named("before any connect"));
    EXPECT_FALSE(manager.IsActive());
    manager.Connect(36, "wss://chat.example", true);
    EXPECT_EQ(manager.RoomId(), "chat_room_36");
    EXPECT_TRUE(manager.IsConnecting());
    EXPECT_TRUE(manager.IsInRoom(36, "wss://chat.example"));
    EXPECT_FALSE(manager.IsInRoom(36, "wss://other.example"));
    EXPECT_EQ(manager.Guild(), nullptr);
    manager.OnGuildInfoGet(std::nullopt);
    EXPECT_TRUE(manager.IsConnecting());
    manager.OnGuildInfoGet(Named("Owls"));
    EXPECT_TRUE(manager.IsActive());
    EXPECT_FALSE(manager.IsConnecting());
    ASSERT_NE(manager.Guild(), nullptr);
    EXPECT_EQ(manager.Guild()->Name, "Owls");
    // The store's battle player carries the guild while the room is active.
    EXPECT_EQ(PlayerDataManager::Services().Guild->Guild(), manager.Guild());
    manager.Connect(37, "wss://chat.example", false);
    EXPECT_EQ(manager.Guild(), nullptr);
    manager.Disconnect();
    EXPECT_FALSE(manager.IsActive() || manager.IsConnecting());
    EXPECT_FALSE(manager.IsInRoom(37, "wss://chat.example"));
}

TEST_F(GuildManagerTest, AMessageToOnePlayerNamesTheRoomTheSenderAndTheAddressee) {
    auto& manager = Create();
    std::vector<std::pair<std::string, std::string>> sent;
    manager.SetRoomEmitter([&](std::string_view event, const std::string& payload) { sent.emplace_back(event, payload); });
    manager.SendEventToPlayer(900, GuildCommandId::PartnerRequest, "before any connect");
    EXPECT_TRUE(sent.empty());
    manager.Connect(36, "wss://chat.example", false);
    manager.SendEventToPlayer(900, GuildCommandId::BattleCreated, "{\"room\":\"r\"}");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "socket_chat_room_message");
    // The content travels as a string inside the JSON, so its own quotes arrive escaped.
    // BattleCreated goes out as type 3, and the single addressee still stands in a list.
    EXPECT_EQ(sent[0].second,
              "{\"meta\":{\"player_id\":77},\"room_id\":\"chat_room_36\",\"message_type\":3,"
              "\"message\":\"{\\\"room\\\":\\\"r\\\"}\",\"player_ids\":[900]}");
}

TEST_F(GuildManagerTest, MemberMessagesReachTheEventOnlyWhileActiveAndNeverPings) {
    auto& manager = Create();
    std::vector<std::tuple<std::int32_t, GuildCommandId, std::string>> received;
    auto connection = manager.OnGuildRoomMessage.Connect(
        [&](std::int32_t from, GuildCommandId command, const std::string& content) {
            received.emplace_back(from, command, content);
        });
    const std::string partner =
        R"({"meta":{"result_code":0},"message_type":0,"message":"hello","from_player_id":12})";
    manager.OnChatRoomMessage(partner);  // idle
    manager.Connect(36, "wss://chat.example", false);
    manager.OnChatRoomMessage(partner);  // connecting
    EXPECT_TRUE(received.empty());
    manager.OnGuildInfoGet(Named("Owls"));
    // Of these six payloads the first and the last get through. Dropped are a nonzero result code,
    // a type 4 message from the player's own id 77, a type given as text, and input that is not
    // JSON; none of them may keep the last one from arriving.
    for (const char* payload : {
             R"({"meta":{"result_code":0},"message_type":0,"message":"hello","from_player_id":12})",
             R"({"meta":{"result_code":1},"message_type":1,"message":"refused","from_player_id":12})",
             R"({"meta":{"result_code":0},"message_type":4,"message":"1","from_player_id":77})",
             R"({"meta":{"result_code":0},"message_type":"three"})",
             "not json",
             R"({"meta":{"result_code":0},"message_type":3,"message":"{}","from_player_id":13})",
         }) {
        manager.OnChatRoomMessage(payload);
    }
    const std::vector<std::tuple<std::int32_t, GuildCommandId, std::string>> expected = {
        {12, GuildCommandId::PartnerRequest, "hello"}, {13, GuildCommandId::BattleCreated, "{}"}};
    EXPECT_EQ(received, expected);
    // A handler that throws does not reach the room's socket callback.
    auto thrower = manager.OnGuildRoomMessage.Connect(
        [](std::int32_t, GuildCommandId, const std::string&) { throw std::runtime_error("handler failed"); });
    // The throwing handler is connected beside the first one. The received list is compared above,
    // before this message can add to it.
    EXPECT_NO_THROW(manager.OnChatRoomMessage(partner));
}

}  // namespace
