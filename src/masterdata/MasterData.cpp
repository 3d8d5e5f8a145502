/*
 * Assembles one holder from a set of services, filling any empty service with a default before the
 * first file is read. Construction runs the string table load, the dialogs and the sounds.
 * LoadExtra goes on through the same file source, and its last steps derive the card cache and the
 * hint from lists it has just stored. An exception from any step passes straight to the caller.
 */
#include "masterdata/MasterData.h"

#include <utility>

#include "localization/LocalizedStrings.h"

namespace Modules {

namespace md = MasterDataDefs;

namespace {

MasterDataServices& DefaultServices() {
    // Created on first use, so defaults can be set or read at any point of start-up without
    // depending on static initialization order.
    static MasterDataServices services;
    return services;
}

template <class List>
std::shared_ptr<const List> Build(const md::Loader::FileSource& files) {
    // The byte vector is a temporary that dies at the end of this statement, so a list built here
    // must own its rows and keep no view into the bytes.
    return std::make_shared<const List>(List::FromBytes(md::Loader::ReadFromBinaryFile(files, List::BinFile)));
}

// The card cache with the lists it reads, so a kept cache outlives the holder with its own lists.
struct CardCache {
    CardCache(std::shared_ptr<const md::CardDefList> cards, std::shared_ptr<const md::CardLevelInfoList> levels,
              std::shared_ptr<const md::PlayerRankInfoList> ranks)
        : Cards(std::move(cards)), Levels(std::move(levels)), Ranks(std::move(ranks)), Manager(*Cards, *Levels, *Ranks) {}

    std::shared_ptr<const md::CardDefList> Cards;
    std::shared_ptr<const md::CardLevelInfoList> Levels;
    std::shared_ptr<const md::PlayerRankInfoList> Ranks;
    // Declared last because members are initialized in declaration order and destroyed in reverse:
    // the manager is built from the three lists above, so they must exist before it and outlive
    // it.
    BattleCore::CardManager Manager;
};

}  // namespace

md::Hint::Hint(const MasterData& masterData) {
    // Dereferences the card list, so the holder must already have stored it.
    for (const auto& card : masterData.CardDefList()->List) {
        CollectableUnitNumber += card.IsDisplay ? 1 : 0;
    }
}

// Reaches only holders built afterwards, since each holder keeps its own copy of the services.
void MasterData::SetDefaultServices(MasterDataServices services) { DefaultServices() = std::move(services); }

MasterDataServices MasterData::WithDefaults(MasterDataServices services) {
    if (!services.Files) {
        services.Files = [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); };
    }
    if (!services.LoadLocalize) {
        services.LoadLocalize = [] { Zorvane::Common::LocalizedStrings::Instance().Load(false); };
    }
    if (!services.Locale) {
        services.Locale = [] { return Zorvane::Common::LocalizedStrings::Instance().LocaleStore().Locale(); };
    }
    if (!services.Os) {
        services.Os = [] { return std::int32_t{1}; };
    }
    return services;
}

MasterData::MasterData() : MasterData(DefaultServices()) {}

namespace {
// The string table comes first, so the dialogs are read after it.
std::shared_ptr<const md::DialogList> TextsThenDialogs(const MasterDataServices& services) {
    services.LoadLocalize();
    return std::make_shared<const md::DialogList>(md::DialogList::Load(services.Files));
}
}  // namespace

// Initialization follows the order of the member declarations, not of this list: _services has to
// stay declared ahead of the lists, which read through it.
MasterData::MasterData(MasterDataServices services)
    : _services(WithDefaults(std::move(services))),
      _dialogList(TextsThenDialogs(_services)),
      _audioidList(Build<md::AudioidList>(_services.Files)) {}

void MasterData::LoadExtra() {
    const auto& files = _services.Files;
    _cardDefList = Build<md::CardDefList>(files);
    _cardDetailList = Build<md::CardDetailList>(files);
    {
        // Both files are read before either identifier is checked.
        const auto common = md::Loader::ReadFromBinaryFile(files, md::CardLevelInfoList::BinFileCommon);
        const auto rarity = md::Loader::ReadFromBinaryFile(files, md::CardLevelInfoList::BinFileRarity);
        _cardLevelInfoList = std::make_shared<const md::CardLevelInfoList>(md::CardLevelInfoList::FromBytes(common, rarity));
    }
    _playerRankInfoList = Build<md::PlayerRankInfoList>(files);
    _leagueInfoList = Build<md::LeagueInfoList>(files);
    _battleRewardList = Build<md::BattleRewardList>(files);
    _chestList = Build<md::ChestList>(files);
    _shopCardsList = Build<md::ShopCardsList>(files);
    _shopGoldsList = Build<md::ShopGoldsList>(files);
    _shopGemsList = Build<md::ShopGemsList>(files);
    _shopChestsList = Build<md::ShopChestsList>(files);
    _shopPacksList = Build<md::ShopPacksList>(files);
    // Locale and device are asked once, here, so a later change of either does not alter this
    // list.
    _informationList =
        std::make_shared<const md::InformationList>(md::InformationList::Load(files, _services.Locale(), _services.Os()));
    _donationLimitList = Build<md::DonationLimitList>(files);
    _donationConstList = Build<md::DonationConstList>(files);
    _guildConstList = Build<md::GuildConstList>(files);
    _missionStageList = Build<md::MissionStageList>(files);
    _rankingScheduleList = Build<md::RankingScheduleList>(files);
    // Dereferences the card, level and rank lists, so all three must be stored before this line.
    auto cache = std::make_shared<CardCache>(_cardDefList, _cardLevelInfoList, _playerRankInfoList);
    // The handle points at the manager but shares ownership of the whole CardCache, so a copy of
    // it keeps the lists alive too.
    _cardManager = std::shared_ptr<BattleCore::CardManager>(cache, &cache->Manager);
    _hint = std::make_shared<const md::Hint>(*this);
}

}  // namespace Modules
