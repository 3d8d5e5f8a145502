/*
 * Checks the dummy player: the fixture it is loaded from, the name it makes from a device, the
 * copies it hands out and the rebuilding of its cards and decks. Before each test, SetUp attaches
 * an in-memory preference store, a manual clock and a host, points the assets at the sample master
 * data and loads the fixture into the DummyPlayer singleton. The singleton and the preferences
 * outlive a single test, so TearDown empties and detaches them, and no test starts from another's
 * changes.
 */
#include "debug/DummyPlayer.h"

#include "assets/AssetsUtility.h"
#include "foundation/Clock.h"
#include "masterdata/MasterData.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/Dummy.h"
#include "playerdata/PlayerData.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Modules::DummyPlayer;

// Overrides the server code alone; whatever else the preferences ask of their host gets the base
// class's answer.
class ProductionHost : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

class DummyPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Modules::PlayerPrefs::Attach(store, clock, host);
        Modules::PlayerPrefs::SetupSystem();
        Modules::AssetsUtility::SetBuiltinDataFolder(ZV_MASTERDATA_SAMPLES);
        DummyPlayer::Load(DummyPlayer::SourceFixture());
    }
    void TearDown() override {
        Modules::AssetsUtility::Clean();
        // The singleton lives on after the test, so its record is replaced by an empty one here
        // and filled again by the next SetUp.
        DummyPlayer::Instance().PlayerDataRecord = {};
        Modules::PlayerPrefs::Detach();
    }

    // gtest builds a new fixture object for each test and calls TearDown before destroying it, so
    // Detach runs while the store, the clock and the host still exist.
    Platform::PrefStore::MemoryPrefStore store;
    // A fixed moment, so that the comparisons with "now" do not depend on the day the tests run.
    // The dates in the fixture that count as past must stay before it.
    Modules::Common::ManualClock clock{Modules::Common::DateTime(2026, 12, 28, 9, 0, 0)};
    ProductionHost host;
};

TEST_F(DummyPlayerTest, TheShippedFixtureHoldsAWholePlayer) {
    const auto& data = DummyPlayer::Instance().PlayerDataRecord;
    EXPECT_EQ(data.PlayerData.Deck.size(), 3u);
    for (const auto& deck : data.PlayerData.Deck) EXPECT_EQ(deck.Cards.size(), 8u);
    EXPECT_FALSE(data.PlayerData.Cards.empty());
    EXPECT_GT(data.PlayerData.Player.FreeGold, 0);
    EXPECT_GT(data.PlayerData.Player.FreeGem, 0);
    EXPECT_FALSE(data.Present.empty());
    EXPECT_FALSE(data.PlayerMission.empty());
    // Two locked chests, one whose unlocking has ended, and the fourth slot empty: listed without
    // a chest, as the server lists it, so that home does not take the slots for full.
    int locked = 0;
    int ready = 0;
    int empty = 0;
    std::set<int> slots;
    const auto now = clock.UtcNow();
    // Each slot adds to at most one count. A chest whose release date is still ahead would add to
    // none, and the expected 2 + 1 + 1 would then not be reached by the four slots.
    for (const auto& slot : data.PlayerData.ChestSlots) {
        slots.insert(slot.SlotNo);
        // The chest id is tested first: a slot without a chest must not be counted as locked
        // because its release date is empty.
        if (!slot.ChestId) ++empty;
        else if (slot.ReleaseDatetime.empty()) ++locked;
        else if (Modules::Common::DateTime::Parse(slot.ReleaseDatetime) < now) ++ready;
    }
    EXPECT_EQ(locked, 2);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(slots, (std::set<int>{1, 2, 3, 4}));
    // Past dates: a bonus chest waits and the battle-point chest collects.
    EXPECT_LT(Modules::Common::DateTime::Parse(data.PlayerData.Player.LastTimeOpenBonusChest), now);
    EXPECT_LT(Modules::Common::DateTime::Parse(data.PlayerData.Player.BattleChestOpenDatetime), now);
    EXPECT_LT(data.PlayerData.Player.BattlePoint, 2000);
    // A person's id: battles and replays take ids below 1 for computer seats (the second tutorial's
    // opponent is -1).
    EXPECT_GE(data.PlayerData.Player.Id, 1);
}

TEST_F(DummyPlayerTest, NamesAreTakenFromTheDeviceAndCutToTwelveCharacters) {
    struct Case {
        const char* deviceName;
        const char* model;
        const char* expected;
    };
    // The name is "*", the device name, "_" and the model, cut to twelve characters with the
    // asterisk counted. "*workstation" already has twelve, so nothing of the model is left. For
    // "<unknown>" the model stands alone. Five three-byte letters with "*", "_" and "model" make
    // twelve, so "models" loses its last letter.
    const Case cases[] = {
        {"pc", "X1", "*pc_X1"},
        {"workstation", "Model-900", "*workstation"},
        {"<unknown>", "Headless", "*Headless"},
        {"<unknown>", "AVeryLongModelName", "*AVeryLongMo"},
        // Characters, not bytes: a multi-byte character is never split.
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A", "model",
         "*\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A_model"},
        {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A", "models",
         "*\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A_model"},
    };
    for (const Case& c : cases) {
        Platform::Engine::Device device;
        device.SetDeviceName(c.deviceName);
        device.SetModel(c.model);
        EXPECT_EQ(DummyPlayer::DummyName(device), c.expected) << c.deviceName << " " << c.model;
    }
}

TEST_F(DummyPlayerTest, GetDummyDataIsAFreshCopyWithResetVersionsAndTheMissingCardsCanBeAdded) {
    // SetUp only names the folder; the data is loaded here, and a failure ends the test at once.
    ASSERT_TRUE(Modules::AssetsUtility::LoadPreinstalledData());
    Platform::Engine::Device device;
    device.SetDeviceName("pc");
    device.SetModel("X1");
    auto first = DummyPlayer::GetDummyData(device);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Player.Name, "*pc_X1");
    EXPECT_EQ(first->Deck.size(), 3u);
    EXPECT_EQ(first->Present.size(), DummyPlayer::Instance().PlayerDataRecord.Present.size());
    EXPECT_EQ(first->DataHash().Present, std::string(Modules::PlayerData::PlaceholderVersion));
    // Counted before the missing cards are added, because the number serves twice: the first copy
    // must grow beyond it, and a second copy must still have exactly as many.
    const auto owned = first->Cards().size();
    Modules::PlayerDataDefs::Dummy::AddMissingCards(*first);
    EXPECT_GT(first->Cards().size(), owned);
    first->Player.FreeGold = 1;
    // The held data did not change.
    auto second = DummyPlayer::GetDummyData(device);
    EXPECT_EQ(second->Cards().size(), owned);
    EXPECT_EQ(second->Player.FreeGold, DummyPlayer::Instance().PlayerDataRecord.PlayerData.Player.FreeGold);
    // The name made from the device goes into the copies; the held record keeps the one from the
    // fixture.
    EXPECT_EQ(DummyPlayer::Instance().PlayerDataRecord.PlayerData.Player.Name, "Dummy");
}

TEST_F(DummyPlayerTest, ResetCardsAndDecksRebuildTheHeldDataOnTheBuiltInMasterData) {
    auto& dummy = DummyPlayer::Instance();
    // Emptied first, so that the cards and decks found afterwards can only come from the resets.
    dummy.PlayerDataRecord.PlayerData.Cards.clear();
    dummy.PlayerDataRecord.PlayerData.Deck.clear();
    dummy.ResetCards();
    EXPECT_FALSE(dummy.PlayerDataRecord.PlayerData.Cards.empty());
    // This test never loads the preinstalled data itself, and ResetCards must not leave a global
    // master data instance behind.
    EXPECT_EQ(Modules::MasterData::Instance(), nullptr);
    dummy.ResetDecks();
    ASSERT_EQ(dummy.PlayerDataRecord.PlayerData.Deck.size(), 3u);
    for (const auto& deck : dummy.PlayerDataRecord.PlayerData.Deck) {
        // A set keeps each id once, so equal sizes mean that no card is in the same deck twice.
        std::set<int> ids;
        for (const auto& card : deck.Cards) ids.insert(card.CardId);
        EXPECT_EQ(ids.size(), deck.Cards.size());
    }
}

}  // namespace
