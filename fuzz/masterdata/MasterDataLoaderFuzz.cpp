// Feeds arbitrary bytes to every master-data list as its file. The only acceptable outcomes are a
// built list or one of the load failures; a crash, a sanitizer report, a read past the input or
// an allocation out of proportion to the input is a bug.

#include <cstddef>
#include <cstdint>
#include <ios>
#include <span>
#include <stdexcept>
#include <vector>

#include "flatbuffers/flatbuffers.h"
#include "foundation/Errors.h"
#include "foundation/Log.h"
#include "masterdata/AudioidList.h"
#include "masterdata/BattleRewardList.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardDetailList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/ChestList.h"
#include "masterdata/DialogList.h"
#include "masterdata/DonationConstList.h"
#include "masterdata/DonationLimitList.h"
#include "masterdata/GuildConstList.h"
#include "masterdata/InformationList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/MissionStageList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "masterdata/RankingScheduleList.h"
#include "masterdata/ShopCardsList.h"
#include "masterdata/ShopChestsList.h"
#include "masterdata/ShopGemsList.h"
#include "masterdata/ShopGoldsList.h"
#include "masterdata/ShopPacksList.h"
#include "masterdata/TipsList.h"

namespace md = Modules::MasterDataDefs;

namespace {

// A valid, empty file with the given identifier: the partner of the fuzzed file for card levels.
std::vector<std::uint8_t> EmptyFile(const char* identifier) {
    flatbuffers::FlatBufferBuilder fbb;
    const auto start = fbb.StartTable();
    fbb.Finish(flatbuffers::Offset<void>(fbb.EndTable(start)), identifier);
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

template <class Load>
void Try(Load&& load) {
    try {
        load();
    } catch (const std::ios_base::failure&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    } catch (const Modules::Common::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto emptyCommon = EmptyFile(md::CardLevelInfoList::IdentifierCommon.data());
    static const auto emptyRarity = EmptyFile(md::CardLevelInfoList::IdentifierRarity.data());
    // Dropped notices log a line each; the fuzzer's output is for findings.
    static const bool quiet = (Modules::Common::Log::SetMinimumLevel(Modules::Common::LogLevel::Error), true);
    (void)quiet;
    // An exact-size copy: reads past the end of the input are caught by the address sanitizer.
    const std::vector<std::uint8_t> copy(data, data + size);
    const std::span<const std::uint8_t> bytes(copy);
    Try([&] { md::CardDefList::FromBytes(bytes); });
    Try([&] { md::CardDetailList::FromBytes(bytes); });
    Try([&] { md::CardLevelInfoList::FromBytes(bytes, emptyRarity); });
    Try([&] { md::CardLevelInfoList::FromBytes(emptyCommon, bytes); });
    Try([&] { md::PlayerRankInfoList::FromBytes(bytes); });
    Try([&] { md::LeagueInfoList::FromBytes(bytes); });
    Try([&] { md::BattleRewardList::FromBytes(bytes); });
    Try([&] { md::ChestList::FromBytes(bytes); });
    Try([&] { md::AudioidList::FromBytes(bytes); });
    Try([&] { md::ShopCardsList::FromBytes(bytes); });
    Try([&] { md::ShopGoldsList::FromBytes(bytes); });
    Try([&] { md::ShopGemsList::FromBytes(bytes); });
    Try([&] { md::ShopChestsList::FromBytes(bytes); });
    Try([&] { md::ShopPacksList::FromBytes(bytes); });
    Try([&] { md::DonationLimitList::FromBytes(bytes); });
    Try([&] { md::DonationConstList::FromBytes(bytes); });
    Try([&] { md::GuildConstList::FromBytes(bytes); });
    Try([&] { md::MissionStageList::FromBytes(bytes); });
    Try([&] { md::RankingScheduleList::FromBytes(bytes); });
    Try([&] { md::InformationList::FromBytes(bytes, "ja", 1); });
    Try([&] { md::DialogList::FromBytes(bytes); });
    Try([&] { md::TipsList::FromBytes(bytes, "en"); });
    return 0;
}
