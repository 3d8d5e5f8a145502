// The file frame: identifier, verification before any read, defaults of absent fields.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "MasterFileBuilder.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/ChestList.h"
#include "masterdata/Converter.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterDataErrors.h"

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;
using MasterDataTest::BuildFile;

namespace {

// Feeds the loaders with files built to order, with samples altered byte by byte and with scratch
// folders, and checks which failure follows. Bytes that cannot be read and a wrong identifier
// raise MasterDataIOError with a fixed message, while damaged structure raises std::out_of_range.
// What passes is converted into plain records, whose absent fields take the file format's defaults
// and not those of the record type. The tests that damage a file start from an intact one, locate
// the bytes through the FlatBuffers accessors and overwrite them in place.
std::vector<std::uint8_t> SampleBytes(const char* name) {
    return md::Loader::ReadFromBinaryFile(ZV_MASTERDATA_SAMPLES, name);
}

// Turns the outcome of a load into text: the message of an I/O error, or a marker when nothing was
// thrown. Another exception type is not caught and fails the test, so an out_of_range cannot pass
// for an I/O error.
std::string IoMessage(const std::function<void()>& load) {
    try {
        load();
    } catch (const md::MasterDataIOError& e) {
        return e.what();
    }
    return "<no I/O error>";
}

// A card file with one row that has only a card id, so its vtable ends after slot 0.
std::vector<std::uint8_t> CardFileWithOnlyId(std::int32_t id) {
    return BuildFile<fb::CardData, fb::CardListBuilder>("Card", [id](flatbuffers::FlatBufferBuilder& fbb) {
        fb::CardDataBuilder b(fbb);
        // FlatBuffers does not store a scalar equal to its schema default, so pass an id that
        // differs from it; otherwise the row has no field at all.
        b.add_card_id(id);
        return std::vector{b.Finish()};
    });
}

// A scratch data folder, removed at the end of the test.
struct TempFolder {
    std::filesystem::path Path;
    TempFolder() {
        // The test's name is part of the path, so two tests of one run do not share a folder.
        // current_test_info() is null outside a running test, so create this object inside a test
        // body.
        Path = std::filesystem::temp_directory_path() /
               ("zv_masterdata_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Path);
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
    // Replaces a file of the same name, which lets a test go through several states of one folder.
    // Empty bytes give an empty file, and a subfolder in the name has to exist already.
    void Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(Path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace

TEST(MasterDataFile, ShortVtableReadsEveryLaterFieldAsItsDefault) {
    const auto bytes = CardFileWithOnlyId(7);
    const auto& row = *flatbuffers::GetRoot<fb::CardList>(bytes.data())->list()->Get(0);
    const auto* table = reinterpret_cast<const std::uint8_t*>(&row);
    std::int32_t soffset;
    // A FlatBuffers table starts with a signed 32-bit offset back to its vtable, and the vtable
    // starts with its own size in bytes.
    std::memcpy(&soffset, table, 4);
    std::uint16_t vtableSize;
    std::memcpy(&vtableSize, table - soffset, 2);
    // Two bytes for the vtable size, two for the table size and two for slot 0 make 6. With more
    // slots the test would not prove that reads beyond the vtable give defaults, so it stops here.
    ASSERT_EQ(vtableSize, 6) << "the vtable should hold the slot of field 0 only";

    const auto list = md::CardDefList::FromBytes(bytes);
    ASSERT_EQ(list.List.size(), 1u);
    const auto& card = list.List[0];
    EXPECT_EQ(card.CardId, 7);
    // Construction gives 1, -1 and -99 here; the binary path overwrites them with the file's 0.
    EXPECT_EQ(card.SortieCount, 0);
    EXPECT_EQ(card.League, 0);
    EXPECT_EQ(card.GeneratingUnitLevel, 0);
    EXPECT_EQ(card.Type, Zorvane::JsonSchema::CardType::Undefined);
    EXPECT_FALSE(card.IsDisplay);
    EXPECT_EQ(card.DevUnitName, std::nullopt);
    EXPECT_EQ(card.ThirdSpecialEffectGrowthValue, 0);
}

TEST(MasterDataFile, RecordsAloneKeepTheirConstructionDefaults) {
    // Built without a file, so these are the member initializers, the values a load replaces.
    const Zorvane::JsonSchema::Card card;
    EXPECT_EQ(card.CardId, -1);
    EXPECT_EQ(card.League, -1);
    EXPECT_EQ(card.SortieCount, 1);
    EXPECT_EQ(card.GeneratingUnitLevel, -99);
    EXPECT_EQ(card.DeathGeneratingUnitLevel, -99);
    // Empty text here, but no text at all when a loaded row lacks the field.
    EXPECT_EQ(card.DevUnitName, std::string());
    EXPECT_EQ(Zorvane::JsonSchema::CardLevelCommonInfo{}.CardLevel, 1);
    EXPECT_EQ(Zorvane::JsonSchema::CardLevelRarityInfo{}.CardLevel, 1);
}

TEST(MasterDataFile, AnyNonZeroBooleanByteReadsTrue) {
    auto bytes = BuildFile<fb::CardData, fb::CardListBuilder>("Card", [](flatbuffers::FlatBufferBuilder& fbb) {
        fb::CardDataBuilder b(fbb);
        b.add_card_id(1);
        // Written as true so that the byte exists: false is the default and would not be stored,
        // leaving nothing to patch.
        b.add_is_display(true);
        b.add_has_air_coll(true);
        return std::vector{b.Finish()};
    });
    const auto* row = flatbuffers::GetRoot<fb::CardList>(bytes.data())->list()->Get(0);
    const auto display = MasterDataTest::FieldPosition(bytes, row, fb::CardData::VT_IS_DISPLAY);
    const auto airColl = MasterDataTest::FieldPosition(bytes, row, fb::CardData::VT_HAS_AIR_COLL);
    // FieldPosition gives 0 for a field that is absent; offset 0 belongs to the root offset, so it
    // cannot be a real field.
    ASSERT_NE(display, 0u);
    ASSERT_NE(airColl, 0u);
    // 2 and 0xFF are neither 0 nor 1, so a conversion that compared with 1 would read false.
    bytes[display] = 2;
    bytes[airColl] = 0xFF;

    const auto list = md::CardDefList::FromBytes(bytes);
    EXPECT_TRUE(list.List[0].IsDisplay);
    EXPECT_TRUE(list.List[0].HasAirColl);
    EXPECT_FALSE(list.List[0].IsKnockBack);
}

TEST(MasterDataFile, AbsentTextIsNoTextAndPresentEmptyTextStaysEmpty) {
    const auto bytes = BuildFile<fb::CardData, fb::CardListBuilder>("Card", [](flatbuffers::FlatBufferBuilder& fbb) {
        // Created before the row's builder, since FlatBuffers forbids nesting a string inside an
        // open table.
        const auto empty = fbb.CreateString("");
        fb::CardDataBuilder b(fbb);
        b.add_card_id(1);
        b.add_dev_card_name(empty);
        return std::vector{b.Finish()};
    });
    const auto list = md::CardDefList::FromBytes(bytes);
    // A present field of length zero has to stay distinct from the absent one on the next line.
    EXPECT_EQ(list.List[0].DevCardName, std::string());
    EXPECT_EQ(list.List[0].DevUnitName, std::nullopt);
}

TEST(MasterDataFile, RootWithoutListOrWithEmptyListGivesNoRows) {
    // Leaves the list field out of the root; the second file has the field, with zero rows. A
    // loader that handled just one shape would fail on the other.
    const auto noList = BuildFile<fb::CardData, fb::CardListBuilder>("Card", {}, /*withList=*/false);
    EXPECT_TRUE(md::CardDefList::FromBytes(noList).List.empty());
    const auto emptyList = BuildFile<fb::CardData, fb::CardListBuilder>(
        "Card", [](flatbuffers::FlatBufferBuilder&) { return std::vector<flatbuffers::Offset<fb::CardData>>{}; });
    EXPECT_TRUE(md::CardDefList::FromBytes(emptyList).List.empty());
    // Id 0 is also what an absent id reads as, so this makes sure that no default row answers for
    // it.
    EXPECT_EQ(md::CardDefList::FromBytes(emptyList).GetCardByCardId(0), nullptr);
}

TEST(MasterDataFile, IdentifierIsComparedCaseSensitively) {
    auto bytes = CardFileWithOnlyId(1);
    EXPECT_NO_THROW(md::CardDefList::FromBytes(bytes));
    // The identifier takes bytes 4 to 7, right after the 32-bit root offset; the rest of the file
    // stays valid.
    std::memcpy(bytes.data() + 4, "card", 4);
    EXPECT_EQ(IoMessage([&] { md::CardDefList::FromBytes(bytes); }), "Invalid ID on cards.bin");
    // Another table's file under this name.
    const auto chests = SampleBytes("chests.bin");
    EXPECT_EQ(IoMessage([&] { md::CardDefList::FromBytes(chests); }), "Invalid ID on cards.bin");
    // The message names the file the list expects, not where the bytes came from: card bytes given
    // to the chest list are reported as chests.bin.
    EXPECT_EQ(IoMessage([&] { md::ChestList::FromBytes(SampleBytes("cards.bin")); }), "Invalid ID on chests.bin");
}

TEST(MasterDataFile, TruncatedFileFailsOutOfRangeAtEveryLength) {
    const auto whole = SampleBytes("cards.bin");
    // The rows of the whole file serve as the reference for cuts that still load.
    const auto rows = md::CardDefList::FromBytes(whole).List;
    std::size_t failed = 0;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // An exact-size copy, so a read past the end would be caught by the address sanitizer.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            // Only trailing padding may go without loss: then every row must still read the same.
            EXPECT_EQ(md::CardDefList::FromBytes(cut).List, rows) << "length " << length;
            // A cut that loads may lack at most four bytes. For a file of 1000 bytes, lengths 996
            // to 999 may pass and 0 to 995 must throw.
            EXPECT_GE(length + 4, whole.size()) << "length " << length;
        } catch (const std::out_of_range&) {
            ++failed;
        }
    }
    // The same bound from the other side: with 1000 bytes at least 996 cuts have to fail, so the
    // loop cannot succeed by accepting short files.
    EXPECT_GE(failed + 4, whole.size());
}

TEST(MasterDataFile, HostileOffsetsFailOutOfRange) {
    const auto original = CardFileWithOnlyId(3);
    const auto& root = *flatbuffers::GetRoot<fb::CardList>(original.data());
    const auto listField = MasterDataTest::FieldPosition(original, &root, fb::CardList::VT_LIST);
    ASSERT_NE(listField, 0u);
    std::uint32_t listOffset;
    std::memcpy(&listOffset, original.data() + listField, 4);
    // FlatBuffers offsets count from the place where they are stored, so the vector begins at the
    // field's position plus its value.
    const std::size_t vectorPos = listField + listOffset;

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // A vector is a 32-bit row count followed by one 32-bit offset for each row, so vectorPos
    // holds the count and vectorPos + 4 the first row. 0x10000000 rows would need 1 GiB for their
    // offsets alone.
    const Case cases[] = {
        {"root offset past the end", 0, 0x7FFFFFF0u},
        {"list offset past the end", listField, 0x00FFFFF0u},
        {"row count far above the file", vectorPos, 0x10000000u},
        {"row offset past the end", vectorPos + 4, 0x7FFFFFF0u},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so an earlier patch cannot be the cause of a later
        // failure.
        auto bytes = original;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        EXPECT_THROW(md::CardDefList::FromBytes(bytes), std::out_of_range) << c.what;
    }
}

TEST(MasterDataFile, HostileStringLengthFailsOutOfRange) {
    auto bytes = BuildFile<fb::CardData, fb::CardListBuilder>("Card", [](flatbuffers::FlatBufferBuilder& fbb) {
        const auto name = fbb.CreateString("Knight");
        fb::CardDataBuilder b(fbb);
        b.add_dev_unit_name(name);
        return std::vector{b.Finish()};
    });
    const auto* row = flatbuffers::GetRoot<fb::CardList>(bytes.data())->list()->Get(0);
    // The string's address is where its 32-bit length is stored, ahead of the characters, so the
    // patch below changes the length and nothing else.
    const auto at = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(row->dev_unit_name()) - bytes.data());
    const std::uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(bytes.data() + at, &huge, 4);
    EXPECT_THROW(md::CardDefList::FromBytes(bytes), std::out_of_range);
}

TEST(MasterDataFile, MissingOrEmptyFileCannotBeRead) {
    TempFolder folder;
    EXPECT_EQ(IoMessage([&] { md::CardDefList::Load(folder.Path); }), "Cannot read cards.bin");
    // A file of zero bytes gets the same message as an absent one, before an identifier is looked
    // at.
    folder.Write("cards.bin", {});
    EXPECT_EQ(IoMessage([&] { md::CardDefList::Load(folder.Path); }), "Cannot read cards.bin");
    folder.Write("cards.bin", CardFileWithOnlyId(5));
    EXPECT_EQ(md::CardDefList::Load(folder.Path).List.at(0).CardId, 5);
}

TEST(MasterDataFile, CardLevelsReadBothFilesBeforeCheckingEitherIdentifier) {
    TempFolder folder;
    const auto common = SampleBytes("card_level.bin");
    const auto rarity = SampleBytes("card_level_rarity.bin");
    folder.Write("card_level.bin", rarity);  // wrong identifier
    // card_level.bin already has the wrong identifier, but the complaint is about the other file,
    // which does not exist yet: both are read before either is checked.
    EXPECT_EQ(IoMessage([&] { md::CardLevelInfoList::Load(folder.Path); }), "Cannot read card_level_rarity.bin");
    folder.Write("card_level_rarity.bin", common);  // both wrong: the common file is checked first
    EXPECT_EQ(IoMessage([&] { md::CardLevelInfoList::Load(folder.Path); }), "Invalid ID on card_level.bin");
    folder.Write("card_level.bin", common);
    // With the common file restored, the check moves on to the rarity file, which still holds the
    // common bytes.
    EXPECT_EQ(IoMessage([&] { md::CardLevelInfoList::Load(folder.Path); }), "Invalid ID on card_level_rarity.bin");
    folder.Write("card_level_rarity.bin", rarity);
    EXPECT_NE(md::CardLevelInfoList::Load(folder.Path).Get(1), nullptr);
}

TEST(MasterDataFile, IoErrorsAreStreamFailuresWithTheExactMessage) {
    try {
        md::CardDefList::Load("/nonexistent-folder");
        FAIL() << "expected a failure";
    } catch (const std::ios_base::failure& e) {
        EXPECT_STREQ(e.what(), "Cannot read cards.bin");
    }
}

TEST(MasterDataFile, ConvertingTheSameRowTwiceGivesEqualSeparateRecords) {
    const auto bytes = SampleBytes("cards.bin");
    // The row is read directly below, without FromBytes, so the identifier is checked here first.
    md::Loader::CheckIdentifier(bytes, "Card", "cards.bin");
    const auto& row = *flatbuffers::GetRoot<fb::CardList>(bytes.data())->list()->Get(3);
    auto a = md::Converter::ConvertToJsonObj(row);
    const auto b = md::Converter::ConvertToJsonObj(row);
    EXPECT_EQ(a, b);
    // Changing one record must leave the other as it was: they compare unequal afterwards, so
    // neither is a view of the same data.
    a.HitPoint += 1;
    EXPECT_NE(a, b);
}

TEST(MasterDataFile, FolderSourceReadsOnlyPlainFilesOfItsFolder) {
    TempFolder folder;
    folder.Write("cards.bin", CardFileWithOnlyId(5));
    // A folder with the name of a data file, to show that existing under that name is not enough.
    std::filesystem::create_directories(folder.Path / "dialog.bin");
    std::filesystem::create_directories(folder.Path / "sub");
    folder.Write("sub/x.bin", CardFileWithOnlyId(6));
    // Rooted one level down, so "../cards.bin" names a file that does exist: its refusal comes
    // from the name and not from absence. An absolute path has to be refused as well, because
    // joining it to a folder would discard the folder.
    const auto files = md::Loader::FolderSource(folder.Path / "sub");
    const auto top = md::Loader::FolderSource(folder.Path);
    EXPECT_TRUE(files("x.bin").has_value());
    EXPECT_EQ(top("cards.bin"), CardFileWithOnlyId(5));
    for (const char* name : {"", ".", "..", "../cards.bin", "sub/x.bin", "/etc/hostname"}) {
        EXPECT_FALSE(files(name).has_value()) << name;
    }
    EXPECT_FALSE(top("dialog.bin").has_value());  // a folder, not a file
    EXPECT_FALSE(top("missing.bin").has_value());
    EXPECT_EQ(IoMessage([&] { md::Loader::ReadFromBinaryFile(top, "dialog.bin"); }), "Cannot read dialog.bin");
    // A default-constructed source is reported as an unreadable file too, with the requested name
    // in the message.
    EXPECT_EQ(IoMessage([&] { md::Loader::ReadFromBinaryFile(md::Loader::FileSource(), "x.bin"); }), "Cannot read x.bin");
}
