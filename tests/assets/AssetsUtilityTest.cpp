// The data paths: folder names per server variant, the two readers, and whole data set-ups from
// the built-in copies and from a downloaded copy in a real temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "assets/AssetsUtility.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterDataErrors.h"
#include "masterdata/schema/localize_generated.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PrefsTestSupport.h"

namespace fs = std::filesystem;
using Modules::AssetsUtility;
using Modules::MasterData;
using Modules::PlayerDataManager;
using Modules::PlayerPrefs;
namespace JS = Zorvane::JsonSchema;

namespace {

const fs::path Samples = ZV_MASTERDATA_SAMPLES;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string LocalizeFile(const char* key, const char* ja, const char* en) {
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<Zorvane::FlatBuffers::LocalizeData>> rows;
    for (const auto* text : {ja, "second"}) {
        rows.push_back(Zorvane::FlatBuffers::CreateLocalizeData(fbb, fbb.CreateString(key), fbb.CreateString(text),
                                                                fbb.CreateString(en)));
    }
    fbb.Finish(Zorvane::FlatBuffers::CreateLocalizeList(fbb, fbb.CreateVector(rows)), "LOCL");
    return {reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize()};
}

// A login's player data owning one copy of the card.
JS::PlayerData OwningCard(std::int32_t cardId) {
    JS::PlayerData snapshot;
    snapshot.Player.Name = "Ren";
    JS::PlayerCard card;
    card.Id = 40;
    card.CardId = cardId;
    card.Level = 1;
    card.Count = 1;
    snapshot.Cards = {card};
    return snapshot;
}

// The string table reads its locale from the preferences, as the program wires it.
class PrefsLocale : public Zorvane::Common::ILocaleStore {
public:
    std::string Locale() override { return PlayerPrefs::Locale(); }
    void SetLocale(const std::string& code) override { PlayerPrefs::SetLocale(code); }
};

class AssetsUtilityTest : public PrefsTest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        if (!Zorvane::Common::LocalizedStrings::HasInstance()) {
            Zorvane::Common::LocalizationServices services;
            services.Reader = AssetsUtility::LocalizeReader();
            services.Locale = std::make_shared<PrefsLocale>();
            Zorvane::Common::LocalizedStrings::SetDefaultServices(std::move(services));
        }
        cache = fs::temp_directory_path() / ("zv_assets_test_" + std::to_string(::getpid()));
        fs::remove_all(cache);
        fs::create_directories(cache);
        AssetsUtility::SetTemporaryCacheFolder(cache);
        AssetsUtility::SetBuiltinDataFolder(Samples);
        PlayerPrefs::SetServerVariant("");
        // Every test starts from the built-in copies, as the program does.
        ASSERT_TRUE(AssetsUtility::LoadPreinstalledData());
    }
    void TearDown() override {
        AssetsUtility::Clean();
        AssetsUtility::SetBuiltinDataFolder(Samples);
        fs::remove_all(cache);
        PrefsFixture::TearDown();
    }

    // A downloaded copy of the whole sample set for the current variant, with or without version.txt.
    fs::path Download(const std::optional<std::string>& version) {
        AssetsUtility::Setup();
        const fs::path data = fs::path(AssetsUtility::LocalDownloadPath()) / "data";
        fs::create_directories(data);
        for (const auto& entry : fs::directory_iterator(Samples)) {
            fs::copy_file(entry.path(), data / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
        if (version) {
            Write(data / "version.txt", *version);
        }
        return data;
    }

    fs::path cache;
};

}  // namespace

TEST_F(AssetsUtilityTest, DownloadFolderPerServerVariant) {
    struct Case {
        const char* variant;
        const char* folder;
    };
    const Case cases[] = {{"", "Download"}, {"production", "production_Download"}, {"dev", "dev_Download"},
                          // A variant is a folder name, never a path.
                          {"../x", ".._x_Download"}, {"..", "___Download"}, {"a\\b", "a_b_Download"}};
    for (const auto& c : cases) {
        PlayerPrefs::SetServerVariant(c.variant);
        AssetsUtility::Setup();
        EXPECT_EQ(AssetsUtility::LocalCachePath(), cache.generic_string() + "/");
        EXPECT_EQ(AssetsUtility::LocalDownloadPath(), cache.generic_string() + "/" + c.folder) << c.variant;
    }
    PlayerPrefs::SetServerVariant("production");
    Download("1");
    ASSERT_TRUE(AssetsUtility::LoadDownloadData());
    EXPECT_TRUE(AssetsUtility::DataPath().ends_with("production_Download/data/"));
    EXPECT_FALSE(AssetsUtility::ServerPath().empty());
}

TEST_F(AssetsUtilityTest, StartsOnTheBuiltInCopies) {
    AssetsUtility::Setup();
    EXPECT_FALSE(AssetsUtility::HaveDownloadData());
    EXPECT_EQ(AssetsUtility::DataPath(), "Download/");
    const auto bytes = AssetsUtility::ReadBinaryFile("dialog.bin", false);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), ReadAll(Samples / "dialog.bin"));
    ASSERT_NE(MasterData::Instance(), nullptr);
    EXPECT_FALSE(MasterData::Instance()->DialogList()->List.empty());
    EXPECT_EQ(MasterData::Instance()->CardDefList(), nullptr);
}

TEST_F(AssetsUtilityTest, ReadersAnswerNothingForWhatTheyCannotOrMayNotRead) {
    AssetsUtility::Setup();
    Write(cache / "outside.bin", "secret");
    const std::vector<std::string> names = {"missing.bin",   "",  "../cards.bin", "data/../../cards.bin",
                                            "/etc/hostname", ".", (cache / "outside.bin").string()};
    for (const auto& name : names) {
        EXPECT_FALSE(AssetsUtility::ReadBinaryFile(name, false).has_value()) << name;
        EXPECT_FALSE(AssetsUtility::ReadTextFile(name, false).has_value()) << name;
    }
}

TEST_F(AssetsUtilityTest, WholeSetFromTheBuiltInCopies) {
    ASSERT_TRUE(AssetsUtility::LoadPreinstalledData());
    EXPECT_FALSE(AssetsUtility::HaveDownloadData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), std::nullopt);
    ASSERT_NE(MasterData::Instance(), nullptr);
    EXPECT_NE(MasterData::Instance()->RankingScheduleList(), nullptr);
    EXPECT_NE(MasterData::Instance()->Hint(), nullptr);
}

TEST_F(AssetsUtilityTest, WholeSetFromADownloadedCopy) {
    PlayerPrefs::SetServerVariant("production");
    const auto data = Download("2026.12.1");
    PlayerPrefs::SetLocale("ja");
    Write(data / "localize.bin", LocalizeFile("Common_Ok", "downloaded", "en"));
    Write(data / "marker.txt", "\xEF\xBB\xBFonly here");
    ASSERT_TRUE(AssetsUtility::LoadDownloadData());
    EXPECT_TRUE(AssetsUtility::HaveDownloadData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), "2026.12.1");
    EXPECT_EQ(AssetsUtility::ReadTextFile("marker.txt", false), "only here");
    ASSERT_NE(MasterData::Instance(), nullptr);
    EXPECT_NE(MasterData::Instance()->RankingScheduleList(), nullptr);
    // The string table followed the data folder; the first row of a key wins.
    EXPECT_EQ(Zorvane::Common::LocalizedStrings::Instance().Get("Common_Ok"), "downloaded");

    // Back on the built-in copies, the built-in texts come back.
    ASSERT_TRUE(AssetsUtility::LoadPreinstalledData());
    EXPECT_NE(Zorvane::Common::LocalizedStrings::Instance().Get("Common_Ok"), "downloaded");
    EXPECT_FALSE(AssetsUtility::ReadTextFile("marker.txt", false).has_value());
}

TEST_F(AssetsUtilityTest, VersionFileDecidesTheDownloadResult) {
    Download(std::nullopt);
    EXPECT_FALSE(AssetsUtility::LoadDownloadData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), std::nullopt);

    Download("");
    EXPECT_TRUE(AssetsUtility::LoadDownloadData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), "");
}

TEST_F(AssetsUtilityTest, AMissingDownloadedTableFailsAndTheBuiltInCopiesRecover) {
    const auto data = Download("1");
    fs::remove(data / "mission_stages.bin");
    EXPECT_FALSE(AssetsUtility::LoadDownloadData());
    EXPECT_TRUE(AssetsUtility::HaveDownloadData());
    EXPECT_TRUE(AssetsUtility::LoadPreinstalledData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), std::nullopt);
    EXPECT_NE(MasterData::Instance()->MissionStageList(), nullptr);
}

TEST_F(AssetsUtilityTest, LocalDebugModeLoadsTheBuiltInCopies) {
    Download("1");
    PlayerPrefs::SetLocalDebugMode(true);
    EXPECT_TRUE(AssetsUtility::LoadDownloadData());
    EXPECT_FALSE(AssetsUtility::HaveDownloadData());
    EXPECT_EQ(AssetsUtility::DownloadResourceVersion(), std::nullopt);
    EXPECT_EQ(AssetsUtility::DataPath(), "Download/");

    AssetsUtility::SetBuiltinDataFolder(cache / "nothing");
    EXPECT_FALSE(AssetsUtility::LoadDownloadData());
    PlayerPrefs::SetLocalDebugMode(false);
}

TEST_F(AssetsUtilityTest, LocalModeLetsFailuresThrough) {
    AssetsUtility::SetBuiltinDataFolder(cache / "nothing");
    EXPECT_THROW(AssetsUtility::SetLocalMode(), Modules::MasterDataDefs::MasterDataIOError);
    AssetsUtility::SetBuiltinDataFolder(Samples);
    EXPECT_NO_THROW(AssetsUtility::SetLocalMode());
    EXPECT_NE(MasterData::Instance()->Hint(), nullptr);
}

TEST_F(AssetsUtilityTest, EachSetUpStartsAnEmptyStoreOverTheNewHolder) {
    ASSERT_NE(PlayerDataManager::Instance(), nullptr);
    {
        Modules::PlayerData& store = *PlayerDataManager::Instance()->PlayerData;
        store.Update(OwningCard(1));
        JS::SyncData sync;
        sync.Present = JS::SyncDataPresent{"p1", {JS::PlayerPresents{}}};
        store.UpdateSyncData(sync);
        // The card map now points into this holder.
        ASSERT_NE(store.GetCardByCardId(1), nullptr);
    }

    ASSERT_TRUE(AssetsUtility::LoadPreinstalledData());
    ASSERT_NE(PlayerDataManager::Instance(), nullptr);
    Modules::PlayerData& store = *PlayerDataManager::Instance()->PlayerData;
    EXPECT_TRUE(store.Cards().empty());
    EXPECT_EQ(store.Player.Name, "");
    EXPECT_TRUE(store.Present.empty());
    EXPECT_EQ(store.DataHash().Present, Modules::PlayerData::PlaceholderVersion);
    EXPECT_EQ(store.GetCardByCardId(1), nullptr);

    // A card taken after the set-up joins the new holder's row.
    store.Update(OwningCard(1));
    const Modules::CardInfo* info = store.GetCardByCardId(1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->MasterData, MasterData::Instance()->CardDefList()->GetCardByCardId(1));
    EXPECT_EQ(info->MasterData->RarityId, JS::RarityId::Rare);

    AssetsUtility::Clean();
    EXPECT_EQ(MasterData::Instance(), nullptr);
    EXPECT_EQ(PlayerDataManager::Instance(), nullptr);
}
