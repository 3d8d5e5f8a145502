// The shipped text and dialog tables, read back through the real file reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "flatbuffers/flatbuffers.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterDataErrors.h"
#include "masterdata/schema/dialog_generated.h"
#include "masterdata/schema/localize_generated.h"

namespace Zorvane::Common {
namespace {

using Modules::MasterDataDefs::LocalizeFile;
using Modules::MasterDataDefs::LocalizeRow;

// The build has to define ZV_BINARY_DIR as a string. The binary tables are read from the build
// tree, while cards.json further down comes from the source tree.
const std::filesystem::path Samples = std::filesystem::path(ZV_BINARY_DIR) / "data" / "masterdata";

// Reads the whole file unchanged: binary mode leaves line ends alone and the stream buffer
// iterators skip no whitespace. A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The highest placeholder index a text names, -1 for none.
int HighestPlaceholder(const std::string& text) {
    // The digits must be followed by a comma, a colon or a closing brace, so "{2:N0}" counts as
    // index 2 and "{a}" is not matched.
    static const std::regex item(R"(\{(\d+)[,:}])");
    int highest = -1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
        // Keeps the largest index, not the number of items: "{1} of {0}, {1}" gives 1.
        highest = std::max(highest, std::stoi((*it)[1].str()));
    }
    return highest;
}

TEST(SampleData, LocalizeHasEveryKeyWithBothTextsAndTheRightPlaceholders) {
    const std::vector<LocalizeRow> rows = LocalizeFile::Load(Samples);
    std::map<std::string, LocalizeRow> byKey;
    for (const auto& row : rows) {
        ASSERT_TRUE(row.Key);
        // emplace leaves an existing entry alone and returns false, which is how a repeated key
        // shows up.
        EXPECT_TRUE(byKey.emplace(*row.Key, row).second) << "twice: " << *row.Key;
    }
    // The check runs from the key list in the code to the file, so a row whose key the code does
    // not list is allowed.
    for (const auto& key : LocalizationKeys::All) {
        const auto it = byKey.find(std::string(key.Key));
        ASSERT_NE(it, byKey.end()) << key.Key;
        for (const auto& text : {it->second.Ja, it->second.En}) {
            ASSERT_TRUE(text && !text->empty()) << key.Key;
            // Indexes start at 0, so a key with two values must reach {1} and a key with none must
            // give -1. A text that forgets its last value fails here, even though it would format
            // without an error.
            EXPECT_EQ(HighestPlaceholder(*text), key.ValueCount - 1) << key.Key << ": " << *text;
            std::vector<FormatArg> values(static_cast<std::size_t>(key.ValueCount), FormatArg(1));
            // Formatting with exactly that many values also finds malformed braces, which the
            // pattern above does not look for.
            EXPECT_NO_THROW(CompositeFormat(*text, values)) << key.Key;
        }
    }
}

TEST(SampleData, TheStringTableLoadsTheShippedFile) {
    LocalizationServices services;
    services.Locale = std::make_shared<InMemoryLocaleStore>("ja");
    // forceLocal is ignored, since both kinds of load would read the same directory here.
    services.Reader = [](bool) { return LocalizeFile::Load(Samples); };
    LocalizedStrings strings(services);
    EXPECT_EQ(strings.Common_Ok(), "OK");
    EXPECT_EQ(strings.Common_Fraction().Format(3, 8), "3/8");
    // No opening brace is left, so all five values found their place.
    EXPECT_EQ(strings.SpecialRules_Description().Format(1, 2, 3, 4, 5).find('{'), std::string::npos);
    EXPECT_TRUE(strings.QueryExists("CardName_Cat"));
}

// The screens show a card by these keys (the matching screen's preview, the card details).
TEST(SampleData, EveryShippedCardHasItsNameTypeAndDescription) {
    std::ifstream in(std::filesystem::path(ZV_SOURCE_DIR) / "data" / "masterdata" / "cards.json");
    const std::string cards{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The custom delimiter re is needed because the pattern itself contains a quote followed by a
    // parenthesis, which would end a plain raw string.
    static const std::regex devName(R"re("dev_card_name":\s*"([A-Za-z]+)")re");
    std::set<std::string> keys;
    for (const auto& row : LocalizeFile::Load(Samples)) {
        keys.insert(*row.Key);
    }
    int seen = 0;
    for (auto it = std::sregex_iterator(cards.begin(), cards.end(), devName); it != std::sregex_iterator(); ++it, ++seen) {
        const std::string name = (*it)[1].str();
        for (const char* prefix : {"CardName_", "CharacterType_", "CardDescription_"}) {
            // Towers need a name but no type or description: for a card called MagicTower only
            // CardName_MagicTower is looked up.
            if (name.ends_with("Tower") && std::string_view(prefix) != "CardName_") continue;
            EXPECT_TRUE(keys.contains(prefix + name)) << prefix << name;
        }
    }
    // Guards against an empty run: with a missing file or a changed field name the loop would
    // match nothing and the test would pass without checking a card.
    EXPECT_GT(seen, 10);
}

TEST(SampleData, LocalizeReaderKeepsAbsentTextsAbsentAndRejectsOtherFiles) {
    flatbuffers::FlatBufferBuilder builder;
    // A null argument leaves the field out of the buffer, while an empty string is stored as a
    // present field. The reader has to keep the two apart, as nullopt and as an empty text.
    std::vector<flatbuffers::Offset<FlatBuffers::LocalizeData>> rows = {
        FlatBuffers::CreateLocalizeDataDirect(builder, "Common_Close", "閉じる", "Close"),
        FlatBuffers::CreateLocalizeDataDirect(builder, "Empty", "", nullptr),
        FlatBuffers::CreateLocalizeDataDirect(builder, nullptr, "no key", "no key"),
    };
    // FlatBuffers needs the rows finished before the list that points to them. Finish then writes
    // LOCL as the file identifier.
    builder.Finish(FlatBuffers::CreateLocalizeListDirect(builder, &rows), "LOCL");
    // A view into the builder's own buffer, so the builder must stay alive and unchanged while the
    // span is in use.
    const std::span<const std::uint8_t> bytes(builder.GetBufferPointer(), builder.GetSize());

    const auto read = LocalizeFile::FromBytes(bytes);
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[1].Ja, std::optional<std::string>(""));
    EXPECT_EQ(read[1].En, std::nullopt);
    EXPECT_EQ(read[2].Key, std::nullopt);

    for (const char* locale : {"ja", "en"}) {
        LocalizationServices services;
        services.Locale = std::make_shared<InMemoryLocaleStore>(locale);
        services.Reader = [&](bool) { return LocalizeFile::FromBytes(bytes); };
        Localization table(services);
        EXPECT_EQ(table.Get("Common_Close"), std::string(locale) == "ja" ? "閉じる" : "Close");
        // Present in both languages, although its English text is absent: the key alone decides.
        EXPECT_TRUE(table.QueryExists("Empty"));
        // The row with this text has no key, so the lookup finds nothing and returns the key it
        // was given.
        EXPECT_EQ(table.Get("no key"), "no key");
    }

    std::vector<std::uint8_t> wrongId(bytes.begin(), bytes.end());
    // Bytes 0 to 3 hold the root offset and bytes 4 to 7 the identifier, so this turns LOCL into
    // lOCL and leaves the data itself intact.
    wrongId[4] = 'l';
    try {
        LocalizeFile::FromBytes(wrongId);
        FAIL() << "accepted a wrong identifier";
    } catch (const std::ios_base::failure& e) {
        EXPECT_STREQ(e.what(), "Invalid ID on localize.bin");
    }
    // The first half still carries the right identifier, but offsets in it now point past its end.
    // That is reported by another error type than a wrong identifier.
    EXPECT_THROW(LocalizeFile::FromBytes(bytes.first(bytes.size() / 2)), std::out_of_range);
}

TEST(SampleData, EveryDialogThatIsOpenedByNameHasItsTextsInBothLanguages) {
    // Every dialog name the client opens; the guild three fill placeholders.
    const std::map<std::string, int> opened = {
        {"NetworkErrorQueryRetry", 0}, {"ResourceVersionGoToTop", 0}, {"FatalErrorGoToTop", 0},
        {"MaintenanceGoToTop", 0}, {"MaintenanceWarning", 0}, {"GameCenterSignInError", 0},
        {"GooglePlaySignInError", 0}, {"UserPolicyDisagree", 0}, {"QueryDebug", 0}, {"NewDevice", 0},
        {"AppVersionUp", 0}, {"PushNotification", 0}, {"CommonBackKey", 0}, {"BattleError", 0},
        {"BattleRetire", 0}, {"BattleBookMaximumPossession", 0}, {"BattleMaximumPossession", 0},
        {"BattleMatchingRoomNotFound", 0}, {"BattleMatchingRoomBreakup", 0}, {"BattleMatchingRoomFull", 0},
        {"BattleMatchingError", 0}, {"CommonTimeOut", 0}, {"ComBattleConfirm", 0}, {"BattleRecordFirstTime", 0},
        {"MissingMagicOpal", 0}, {"MissingGold", 0}, {"MoviePlaybackFirstTime", 0}, {"MoviePlayback", 0},
        {"MoviePlaybackShop", 0}, {"ShopDescriptionOfBook", 0}, {"ShopFirstTime", 0},
        {"ShopRestoreProcessing", 0}, {"ShopReceiptValidationFailed", 0}, {"ShopErrorGoToTop1", 0},
        {"ShopErrorGoToTop2", 0}, {"ShopPurchaseAll", 0}, {"AgeAuthentication", 0},
        {"PlayerExplanationOfOrb", 0}, {"ConfirmLanguageChange", 0}, {"EmotionDescription", 0},
        {"BookNoticeDescription", 0}, {"CharacterNoticeDescription", 0}, {"MoviePlaybackDescription", 0},
        {"MissionDescription9", 0}, {"Inheriting", 0}, {"InheritingGameCenterSignIn", 0},
        {"InheritingGooglePlaySignIn", 0}, {"InheritingGameCenterExplanatory", 0},
        {"InheritingGooglePlayExplanatory", 0}, {"InheritingiosChoice", 0},
        {"InheritingCodeExpirationExplanatory", 0}, {"InheritingCodeError", 0}, {"InheritingLoad", 0},
        {"InheritingLoadResult", 0}, {"InheritingGameCenterWarning", 0}, {"InheritingGooglePlayWarning", 0},
        {"InheritingGameCenterWarningSecond", 0}, {"InheritingGooglePlayWarningSecond", 0},
        {"InheritingHandedOver", 0}, {"GuildJoinAuthorityRejection", 0}, {"GuildJoinAuthorityApproval", 0},
        {"GuildApplication", 0}, {"GuildInvitationUpperLimit", 0}, {"GuildMultipleInvitations", 0},
        {"GuildHanging", 0}, {"GuildDisappearance", 0}, {"GuildJoinRequestInvalid", 0},
        {"GuildRequestedMoreThanOnce", 0}, {"GuildRequestLimit", 0}, {"GuildRejectRequestAgain", 0},
        {"GuildMemberPromotion", 2}, {"GuildMembershipDemotion", 2}, {"GuildLeaveMember", 0},
        {"GuildExileMembers", 1}, {"GuildMemberCharacterRequest", 0},
    };
    // A map silently drops a repeated name, so the size shows whether one was listed twice.
    ASSERT_EQ(opened.size(), 75U);
    // Dialogs whose second button carries the action, so they must show two.
    const std::set<std::string> twoButtons = {
        "NetworkErrorQueryRetry", "NewDevice", "CommonBackKey", "BattleRetire", "BattleMaximumPossession",
        "ComBattleConfirm", "MissingMagicOpal", "MissingGold", "MoviePlayback", "MoviePlaybackShop",
        "ShopPurchaseAll", "AgeAuthentication", "ConfirmLanguageChange", "InheritingiosChoice",
        "GuildMemberPromotion", "GuildMembershipDemotion", "GuildLeaveMember", "GuildExileMembers",
    };

    const auto bytes = ReadBytes(Samples / "dialog.bin");
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    ASSERT_TRUE(FlatBuffers::DialogListBufferHasIdentifier(bytes.data()));
    // An ASSERT, because the generated accessors below follow raw offsets without checking them
    // and depend on a verified buffer.
    ASSERT_TRUE(FlatBuffers::VerifyDialogListBuffer(verifier));
    const auto* list = FlatBuffers::GetDialogList(bytes.data())->list();
    ASSERT_NE(list, nullptr);

    std::set<std::string> seen;
    for (const auto* row : *list) {
        ASSERT_NE(row->key(), nullptr);
        const std::string key = row->key()->str();
        EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
        const auto found = opened.find(key);
        // Stops the test on an unknown name, since found is dereferenced at the end of the loop.
        ASSERT_NE(found, opened.end()) << "unknown dialog " << key;
        const bool confirm = row->type() == FlatBuffers::DialogType::Confirm;
        // The rule goes one way: a dialog outside the set may be of type Confirm as well.
        if (twoButtons.count(key) == 1) {
            EXPECT_TRUE(confirm) << key;
        }
        for (const auto* text : {row->title_ja(), row->text_ja(), row->button1_ja(), row->title_en(),
                                 row->text_en(), row->button1_en()}) {
            // Must end the test on a null text, because both body texts are dereferenced below.
            ASSERT_TRUE(text != nullptr && text->size() > 0) << key;
        }
        // The second button is required for Confirm rows only; other types may leave it out.
        if (confirm) {
            ASSERT_TRUE(row->button2_ja() != nullptr && row->button2_ja()->size() > 0) << key;
            ASSERT_TRUE(row->button2_en() != nullptr && row->button2_en()->size() > 0) << key;
        }
        // The map holds placeholder counts: GuildMemberPromotion with 2 must reach {1}, and a
        // dialog with 0 must give -1. Only the body text is measured, not the title or the
        // buttons.
        EXPECT_EQ(HighestPlaceholder(row->text_en()->str()), found->second - 1) << key;
        EXPECT_EQ(HighestPlaceholder(row->text_ja()->str()), found->second - 1) << key;
    }
    // Keys are unique and each one was found in opened, so equal sizes mean that no opened dialog
    // lacks its row.
    EXPECT_EQ(seen.size(), opened.size());
}

}  // namespace
}  // namespace Zorvane::Common
