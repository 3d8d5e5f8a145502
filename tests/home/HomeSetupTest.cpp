/*
 * Opens the home screen and checks its effects beyond the scene: the purchaser's product list, the
 * guild chat connection, the saved card requests and the guild name plate. The tests put their own
 * objects into HomeServices::Current() or data into Store() before OpenHome(), because home picks
 * them up while it opens. A repeat visit goes through TitleScreen::Go() and Settle() first.
 */
#include "guild/GuildManager.h"
#include "home/HomeFixture.h"
#include "platform/device/StandInDevice.h"
#include "platform/purchase/StandInPurchaseService.h"
#include "services/Purchaser.h"

namespace HomeTesting {
namespace {

class HomeSetup : public HomeTest {};

TEST_F(HomeSetup, TheStorePurchaseStartsOnceWithEveryGemAndPackProduct) {
    Platform::Purchase::StandInPurchaseService service;
    Platform::Device::StandInDevice device;
    Purchaser purchaser(service, device, Platform::Device::RuntimePlatform::Android, "PUBKEY");
    // The stale entry shows that the list is replaced, not appended to: if it stayed, the size
    // check below would be one too high.
    purchaser.ConsumableProducts = {{"stale", "stale", "stale"}};
    HomeServices::Current().GetPurchaser = [&] { return &purchaser; };
    OpenHome();
    const auto* master = MasterData::Instance();
    ASSERT_EQ(purchaser.ConsumableProducts.size(), master->ShopGemsList()->List.size() + master->ShopPacksList()->List.size());
    // Comparing the first product with the first gem also fixes the order, gems ahead of packs. A
    // missing item code is expected as an empty name.
    const auto& first = master->ShopGemsList()->List.front();
    EXPECT_EQ(purchaser.ConsumableProducts.front().AppleName, first.IosItemCode.value_or(""));
    EXPECT_EQ(purchaser.ConsumableProducts.front().GooglePlayName, first.AndroidItemCode.value_or(""));
    EXPECT_TRUE(purchaser.Isinitializing());
    // A second visit while it initialises leaves the list alone.
    purchaser.ConsumableProducts.clear();
    TitleScreen::Go();
    Settle();
    OpenHome();
    EXPECT_TRUE(purchaser.ConsumableProducts.empty());
}

TEST_F(HomeSetup, AGuildPlayerJoinsTheChatRoomAndAGuildlessOneForgetsCardRequests) {
    auto& guild = engine.CreateGameObject("Guild").AddComponent<Guild::GuildManager>();
    HomeServices::Current().GetGuildManager = [&] { return &guild; };
    PlayerData::ChatEngineEntry chat;
    chat.Url = "ws://127.0.0.1:9";
    chat.GuildId = 7;
    Store().ChatEngine = chat;
    HomeScene& home = OpenHome();
    EXPECT_TRUE(guild.IsConnecting());
    EXPECT_EQ(guild.RoomId(), "chat_room_7");
    // GuildId 7 in the chat entry only selects the room; the plate still shows the unassigned
    // text.
    EXPECT_EQ(home.GuildNameText->GetText(), "Player_GuildUnassigned({0})");

    // A request must be stored before the second visit, or the empty check at the end would prove
    // nothing.
    PlayerPrefs::SetGuildCardRequests({{18, 3}});
    Store().ChatEngine.reset();
    TitleScreen::Go();
    Settle();
    OpenHome();
    EXPECT_TRUE(PlayerPrefs::GuildCardRequests().empty());
}

TEST_F(HomeSetup, TheGuildPlateShowsThePlayersGuild) {
    Store().Player.GuildId = 7;
    JS::GlobalGuild guild;
    guild.Name = "Lanterns";
    guild.Icon = 2;
    Store().Guild = guild;
    HomeScene& home = OpenHome();
    EXPECT_EQ(home.GuildNameText->GetText(), "Lanterns");
}

}  // namespace
}  // namespace HomeTesting
