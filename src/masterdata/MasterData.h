#pragma once
// The holder of one whole master-data set, read by the whole client.
//
// Construction loads, in this order, the string table ("localize.bin", which also re-applies the
// self-localizing widgets), the dialogs ("dialog.bin") and the sounds ("audioid_list.bin"), so
// texts, dialogs and sounds exist before the rest. LoadExtra then builds the other eighteen lists
// in a fixed order, each stored the moment it is built, then the card cache and the hint: a
// failure leaves the lists built before it in place and the failing one and all later ones null.
// Nothing here catches, logs or substitutes defaults. Once built the holder never changes; a data
// set-up replaces it whole (SimpleSingleton), so no reader sees lists of two different sets.
//
// Each list is shared: the holder hands out its own handle by reference, so a lookup through it
// touches no reference count, and a caller that copies the handle (or keeps a row with KeepRow)
// keeps that list of the old set alive and unchanged after a set-up has replaced the holder. A kept
// card cache keeps the three lists it reads. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle_core/cards/CardManager.h"
#include "foundation/SimpleSingleton.h"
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
#include "masterdata/Loader.h"
#include "masterdata/MissionStageList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "masterdata/RankingScheduleList.h"
#include "masterdata/ShopCardsList.h"
#include "masterdata/ShopChestsList.h"
#include "masterdata/ShopGemsList.h"
#include "masterdata/ShopGoldsList.h"
#include "masterdata/ShopPacksList.h"

namespace Modules {

class MasterData;

namespace MasterDataDefs {

// A row of a held list, kept alive with that list; empty for a null row. The row must be one of
// that list's own.
template <class Row, class List>
std::shared_ptr<const Row> KeepRow(const std::shared_ptr<const List>& list, const Row* row) {
    return row != nullptr ? std::shared_ptr<const Row>(list, row) : nullptr;
}

// A figure derived from the card list: how many cards can be collected.
struct Hint {
    explicit Hint(const MasterData& masterData);
    // Card rows whose IsDisplay is set.
    std::int32_t CollectableUnitNumber = 0;
};

}  // namespace MasterDataDefs

// What the holder reads through. Empty members take defaults: no file can be read, the string
// table single instance is loaded, the locale is the string table's, the device is "other" (1).
struct MasterDataServices {
    MasterDataDefs::Loader::FileSource Files;
    // Loads the string table from the current data folder; a failure is raised again unchanged.
    std::function<void()> LoadLocalize;
    // The player's locale code and device (3 Android, 2 iOS, 1 elsewhere), read for the notices.
    std::function<std::string()> Locale;
    std::function<std::int32_t()> Os;
};

class MasterData : public Common::SimpleSingleton<MasterData> {
public:
    // Builds with the default services (SetDefaultServices).
    MasterData();
    explicit MasterData(MasterDataServices services);
    MasterData(const MasterData&) = delete;
    MasterData& operator=(const MasterData&) = delete;

    // The handle of one list (or of the hint), shared with whoever keeps a copy.
    template <class List>
    using Shared = std::shared_ptr<const List>;

    // The services a holder built without arguments (SimpleSingleton Init) uses.
    static void SetDefaultServices(MasterDataServices services);

    // Loads the eighteen remaining lists, then the card cache and the hint; see the file comment.
    void LoadExtra();

    // Set at construction.
    const Shared<MasterDataDefs::DialogList>& DialogList() const { return _dialogList; }
    const Shared<MasterDataDefs::AudioidList>& AudioidList() const { return _audioidList; }

    // Each null until LoadExtra has built it.
    const Shared<MasterDataDefs::PlayerRankInfoList>& PlayerRankInfoList() const { return _playerRankInfoList; }
    const Shared<MasterDataDefs::LeagueInfoList>& LeagueInfoList() const { return _leagueInfoList; }
    const Shared<MasterDataDefs::BattleRewardList>& BattleRewardList() const { return _battleRewardList; }
    const Shared<MasterDataDefs::ChestList>& ChestList() const { return _chestList; }
    const Shared<MasterDataDefs::CardDefList>& CardDefList() const { return _cardDefList; }
    const Shared<MasterDataDefs::CardDetailList>& CardDetailList() const { return _cardDetailList; }
    const Shared<MasterDataDefs::CardLevelInfoList>& CardLevelInfoList() const { return _cardLevelInfoList; }
    const Shared<MasterDataDefs::ShopCardsList>& ShopCardsList() const { return _shopCardsList; }
    const Shared<MasterDataDefs::ShopGoldsList>& ShopGoldsList() const { return _shopGoldsList; }
    const Shared<MasterDataDefs::ShopGemsList>& ShopGemsList() const { return _shopGemsList; }
    const Shared<MasterDataDefs::ShopChestsList>& ShopChestsList() const { return _shopChestsList; }
    const Shared<MasterDataDefs::ShopPacksList>& ShopPacksList() const { return _shopPacksList; }
    const Shared<MasterDataDefs::InformationList>& InformationList() const { return _informationList; }
    const Shared<MasterDataDefs::DonationLimitList>& DonationLimitList() const { return _donationLimitList; }
    const Shared<MasterDataDefs::DonationConstList>& DonationConstList() const { return _donationConstList; }
    const Shared<MasterDataDefs::GuildConstList>& GuildConstList() const { return _guildConstList; }
    const Shared<MasterDataDefs::MissionStageList>& MissionStageList() const { return _missionStageList; }
    const Shared<MasterDataDefs::RankingScheduleList>& RankingScheduleList() const { return _rankingScheduleList; }
    // The card cache builds definitions on first request, so it is the one non-const member.
    const std::shared_ptr<BattleCore::CardManager>& CardManager() const { return _cardManager; }
    const Shared<MasterDataDefs::Hint>& Hint() const { return _hint; }

private:
    static MasterDataServices WithDefaults(MasterDataServices services);

    MasterDataServices _services;
    Shared<MasterDataDefs::DialogList> _dialogList;
    Shared<MasterDataDefs::AudioidList> _audioidList;
    Shared<MasterDataDefs::PlayerRankInfoList> _playerRankInfoList;
    Shared<MasterDataDefs::LeagueInfoList> _leagueInfoList;
    Shared<MasterDataDefs::BattleRewardList> _battleRewardList;
    Shared<MasterDataDefs::ChestList> _chestList;
    Shared<MasterDataDefs::CardDefList> _cardDefList;
    Shared<MasterDataDefs::CardDetailList> _cardDetailList;
    Shared<MasterDataDefs::CardLevelInfoList> _cardLevelInfoList;
    Shared<MasterDataDefs::ShopCardsList> _shopCardsList;
    Shared<MasterDataDefs::ShopGoldsList> _shopGoldsList;
    Shared<MasterDataDefs::ShopGemsList> _shopGemsList;
    Shared<MasterDataDefs::ShopChestsList> _shopChestsList;
    Shared<MasterDataDefs::ShopPacksList> _shopPacksList;
    Shared<MasterDataDefs::InformationList> _informationList;
    Shared<MasterDataDefs::DonationLimitList> _donationLimitList;
    Shared<MasterDataDefs::DonationConstList> _donationConstList;
    Shared<MasterDataDefs::GuildConstList> _guildConstList;
    Shared<MasterDataDefs::MissionStageList> _missionStageList;
    Shared<MasterDataDefs::RankingScheduleList> _rankingScheduleList;
    std::shared_ptr<BattleCore::CardManager> _cardManager;
    Shared<MasterDataDefs::Hint> _hint;
};

}  // namespace Modules
