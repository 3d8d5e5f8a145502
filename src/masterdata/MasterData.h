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
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    // The services a holder built without arguments (SimpleSingleton Init) uses.
    static void SetDefaultServices(MasterDataServices services);

    // Loads the eighteen remaining lists, then the card cache and the hint; see the file comment.
    void LoadExtra();

    // Set at construction.
    const MasterDataDefs::DialogList& DialogList() const { return _dialogList; }
    const MasterDataDefs::AudioidList& AudioidList() const { return _audioidList; }

    // Each null until LoadExtra has built it.
    const MasterDataDefs::PlayerRankInfoList* PlayerRankInfoList() const { return _playerRankInfoList.get(); }
    const MasterDataDefs::LeagueInfoList* LeagueInfoList() const { return _leagueInfoList.get(); }
    const MasterDataDefs::BattleRewardList* BattleRewardList() const { return _battleRewardList.get(); }
    const MasterDataDefs::ChestList* ChestList() const { return _chestList.get(); }
    const MasterDataDefs::CardDefList* CardDefList() const { return _cardDefList.get(); }
    const MasterDataDefs::CardDetailList* CardDetailList() const { return _cardDetailList.get(); }
    const MasterDataDefs::CardLevelInfoList* CardLevelInfoList() const { return _cardLevelInfoList.get(); }
    const MasterDataDefs::ShopCardsList* ShopCardsList() const { return _shopCardsList.get(); }
    const MasterDataDefs::ShopGoldsList* ShopGoldsList() const { return _shopGoldsList.get(); }
    const MasterDataDefs::ShopGemsList* ShopGemsList() const { return _shopGemsList.get(); }
    const MasterDataDefs::ShopChestsList* ShopChestsList() const { return _shopChestsList.get(); }
    const MasterDataDefs::ShopPacksList* ShopPacksList() const { return _shopPacksList.get(); }
    const MasterDataDefs::InformationList* InformationList() const { return _informationList.get(); }
    const MasterDataDefs::DonationLimitList* DonationLimitList() const { return _donationLimitList.get(); }
    const MasterDataDefs::DonationConstList* DonationConstList() const { return _donationConstList.get(); }
    const MasterDataDefs::GuildConstList* GuildConstList() const { return _guildConstList.get(); }
    const MasterDataDefs::MissionStageList* MissionStageList() const { return _missionStageList.get(); }
    const MasterDataDefs::RankingScheduleList* RankingScheduleList() const { return _rankingScheduleList.get(); }
    // The card cache builds definitions on first request, so it is the one non-const member.
    BattleCore::CardManager* CardManager() const { return _cardManager.get(); }
    const MasterDataDefs::Hint* Hint() const { return _hint ? &*_hint : nullptr; }

private:
    static MasterDataServices WithDefaults(MasterDataServices services);

    MasterDataServices _services;
    MasterDataDefs::DialogList _dialogList;
    MasterDataDefs::AudioidList _audioidList;
    std::unique_ptr<const MasterDataDefs::PlayerRankInfoList> _playerRankInfoList;
    std::unique_ptr<const MasterDataDefs::LeagueInfoList> _leagueInfoList;
    std::unique_ptr<const MasterDataDefs::BattleRewardList> _battleRewardList;
    std::unique_ptr<const MasterDataDefs::ChestList> _chestList;
    std::unique_ptr<const MasterDataDefs::CardDefList> _cardDefList;
    std::unique_ptr<const MasterDataDefs::CardDetailList> _cardDetailList;
    std::unique_ptr<const MasterDataDefs::CardLevelInfoList> _cardLevelInfoList;
    std::unique_ptr<const MasterDataDefs::ShopCardsList> _shopCardsList;
    std::unique_ptr<const MasterDataDefs::ShopGoldsList> _shopGoldsList;
    std::unique_ptr<const MasterDataDefs::ShopGemsList> _shopGemsList;
    std::unique_ptr<const MasterDataDefs::ShopChestsList> _shopChestsList;
    std::unique_ptr<const MasterDataDefs::ShopPacksList> _shopPacksList;
    std::unique_ptr<const MasterDataDefs::InformationList> _informationList;
    std::unique_ptr<const MasterDataDefs::DonationLimitList> _donationLimitList;
    std::unique_ptr<const MasterDataDefs::DonationConstList> _donationConstList;
    std::unique_ptr<const MasterDataDefs::GuildConstList> _guildConstList;
    std::unique_ptr<const MasterDataDefs::MissionStageList> _missionStageList;
    std::unique_ptr<const MasterDataDefs::RankingScheduleList> _rankingScheduleList;
    std::unique_ptr<BattleCore::CardManager> _cardManager;
    std::optional<MasterDataDefs::Hint> _hint;
};

}  // namespace Modules
