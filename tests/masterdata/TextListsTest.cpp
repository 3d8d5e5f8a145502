// Dialogs and tips: keys, later rows, absent vectors, and what the binary path leaves of the
// construction defaults.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "MasterFileBuilder.h"
#include "masterdata/Converter.h"
#include "masterdata/DialogList.h"
#include "masterdata/TipsList.h"
#include "masterdata/schema/dialog_generated.h"
#include "masterdata/schema/ranking_schedules_generated.h"
#include "masterdata/schema/shop_packs_generated.h"
#include "masterdata/schema/tips_generated.h"

namespace fb = Zorvane::FlatBuffers;
namespace js = Zorvane::JsonSchema;
namespace md = Modules::MasterDataDefs;
using MasterDataTest::BuildFile;

namespace {

// Builds the bytes of a dialog file with one row per pair. A null pointer leaves that field out of
// the row, while an empty string is stored as a present but empty text; the tests depend on that
// difference.
std::vector<std::uint8_t> Dialogs(const std::vector<std::pair<const char*, const char*>>& keyAndTitleEn) {
    return BuildFile<fb::DialogData, fb::DialogListBuilder>("0qtC", [&](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<fb::DialogData>> rows;
        for (const auto& [key, title] : keyAndTitleEn) {
            // FlatBuffers does not allow a string to be created while a table is open, so both
            // strings are written before the row builder starts. An offset left at its default is
            // not added below.
            const auto k = key ? fbb.CreateString(key) : flatbuffers::Offset<flatbuffers::String>();
            const auto t = title ? fbb.CreateString(title) : flatbuffers::Offset<flatbuffers::String>();
            fb::DialogDataBuilder b(fbb);
            if (key) b.add_key(k);
            if (title) b.add_title_en(t);
            rows.push_back(b.Finish());
        }
        return rows;
    });
}

// Builds a tips buffer; std::nullopt leaves out the vector for that language, which is not the
// same as storing an empty one.
std::vector<std::uint8_t> Tips(std::optional<std::vector<std::string>> ja, std::optional<std::vector<std::string>> en) {
    flatbuffers::FlatBufferBuilder fbb;
    const auto j = ja ? fbb.CreateVectorOfStrings(*ja) : flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>();
    const auto e = en ? fbb.CreateVectorOfStrings(*en) : flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>();
    fb::TipsDataBuilder b(fbb);
    if (ja) b.add_ja(j);
    if (en) b.add_en(e);
    fbb.Finish(b.Finish(), "TIPS");
    // The builder owns its memory and dies on return, so the finished bytes are copied out.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

}  // namespace

TEST(TextLists, DialogLaterKeyWinsAndTheFlagChangesNothing) {
    // Rows keep their file order, duplicates included, so the two "Error" rows sit at 0 and 2 and
    // the empty key at 1. Lookup returns a pointer into List, here row 2 for "Error", and it is
    // case sensitive.
    const auto list = md::DialogList::FromBytes(Dialogs({{"Error", "first"}, {"", "empty"}, {"Error", "second"}}));
    ASSERT_EQ(list.List.size(), 3u);
    for (const bool suppress : {false, true}) {
        EXPECT_EQ(list.GetByName("Error", suppress), &list.List[2]);
        EXPECT_EQ(list.GetByName("", suppress), &list.List[1]);
        EXPECT_EQ(list.GetByName("error", suppress), nullptr);
    }
}

TEST(TextLists, ADialogWithoutAKeyFailsTheLoad) {
    try {
        // Row 0 lacks only a title, which is allowed. Row 1 lacks its key, and the message counts
        // rows from zero.
        md::DialogList::FromBytes(Dialogs({{"Ok", nullptr}, {nullptr, "x"}}));
        // Reached only if nothing was thrown; FAIL also leaves the test at once.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "dialog.bin: row 1 has no key");
    }
}

TEST(TextLists, BinaryRowsOverwriteTheConstructionDefaults) {
    // A record built in code starts with an empty title, but one converted from a row without a
    // title holds no value at all. Code that treats the two alike must test for both.
    const js::Dialog constructed;
    EXPECT_EQ(constructed.TitleEn, std::string());
    const auto list = md::DialogList::FromBytes(Dialogs({{"Ok", nullptr}}));
    EXPECT_EQ(list.List[0].TitleEn, std::nullopt);
    EXPECT_EQ(list.List[0].Type, js::DialogType::Undefined);

    // Converting the same row twice gives two equal, separate records.
    const auto bytes = Dialogs({{"Ok", "title"}});
    // The row points into bytes, so the buffer has to outlive both conversions.
    const auto* row = flatbuffers::GetRoot<fb::DialogList>(bytes.data())->list()->Get(0);
    auto a = md::Converter::ConvertToJsonObj(*row);
    const auto b = md::Converter::ConvertToJsonObj(*row);
    EXPECT_EQ(a, b);
    a.TitleEn = "changed";
    EXPECT_EQ(b.TitleEn, "title");
}

TEST(TextLists, TipsOfTheLocaleAndNoneForAnAbsentVector) {
    const auto both = Tips(std::vector<std::string>{"ja1", "ja2"}, std::vector<std::string>{"en1"});
    EXPECT_EQ(md::TipsList::FromBytes(both, "ja").List, (std::vector<std::string>{"ja1", "ja2"}));
    EXPECT_EQ(md::TipsList::FromBytes(both, "en").List, (std::vector<std::string>{"en1"}));
    // The locale is matched exactly: "JA" is not "ja" and gets the English tips.
    EXPECT_EQ(md::TipsList::FromBytes(both, "JA").List, (std::vector<std::string>{"en1"}));
    const auto jaOnly = Tips(std::vector<std::string>{"ja1"}, std::nullopt);
    EXPECT_TRUE(md::TipsList::FromBytes(jaOnly, "en").List.empty());
    EXPECT_EQ(md::TipsList::FromBytes(jaOnly, "ja").List.size(), 1u);
    auto wrong = both;
    // Bytes 0 to 3 hold the root offset and 4 to 7 the file identifier, so this turns "TIPS" into
    // "tIPS" and the load must throw.
    wrong[4] = 't';
    EXPECT_THROW(md::TipsList::FromBytes(wrong, "ja"), std::ios_base::failure);
}

TEST(TextLists, ShopAndSeasonTextsAbsentFromTheRowAreNoText) {
    flatbuffers::FlatBufferBuilder fbb;
    fb::ShopPacksDataBuilder pack(fbb);
    // League is the one field written, so the text fields are absent from the row rather than
    // empty.
    pack.add_league(2);
    fbb.Finish(pack.Finish());
    const auto* row = flatbuffers::GetRoot<fb::ShopPacksData>(fbb.GetBufferPointer());
    const auto converted = md::Converter::ConvertToJsonObj(*row);
    const js::ShopPacks constructed;
    EXPECT_EQ(constructed.IosItemCode, std::string());
    EXPECT_EQ(constructed.ResetDatetime, std::string());
    EXPECT_EQ(converted.IosItemCode, std::nullopt);
    EXPECT_EQ(converted.ResetDatetime, std::nullopt);
    EXPECT_EQ(converted.League, 2);

    // The second table gets its own builder, because a finished one cannot take another root
    // without being cleared.
    flatbuffers::FlatBufferBuilder seasons;
    fb::RankingSchedulesDataBuilder season(seasons);
    season.add_ranking_schedule_id(7);
    seasons.Finish(season.Finish());
    const auto record = md::Converter::ConvertToJsonObj(
        *flatbuffers::GetRoot<fb::RankingSchedulesData>(seasons.GetBufferPointer()));
    EXPECT_EQ(record.StartDatetime, std::nullopt);
    EXPECT_EQ(js::RankingSchedules().StartDatetime, std::string());
}
