/*
 * Supplies the functions through which card widgets reach game data, and registers the deck and
 * card scenes. The bound lambdas capture nothing and fetch the master data or player data anew on
 * each call, so binding may come before either is loaded. While data is missing they answer with
 * nullopt, false or 0.
 */
#include "collection/CollectionScenes.h"

#include "collection/CardScenes.h"
#include "collection/DeckScene.h"
#include "frame/CardWidgets.h"
#include "frame/menu/MenuServices.h"
#include "localization/CompositeFormat.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerDataManager.h"

#include <exception>

namespace Modules::Collection {

namespace {

PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

}  // namespace

// Each member is tested separately, so a partly bound set is completed and calling this twice
// changes nothing.
void BindCardWidgetServices() {
    auto& s = Common::CardWidgetServices::Current();
    if (!s.FindCard) {
        s.FindCard = [](std::int32_t cardId) -> std::optional<Common::CardRow> {
            const MasterData* master = MasterData::Instance();
            const auto* card = master != nullptr && master->CardDefList() ? master->CardDefList()->GetCardByCardId(cardId) : nullptr;
            if (card == nullptr) return std::nullopt;
            // A card without a development name gets an empty string rather than counting as not
            // found.
            return Common::CardRow{card->CardId, card->DevCardName.value_or(""), card->Cost, static_cast<std::int32_t>(card->RarityId)};
        };
    }
    if (!s.HasLevelRow) {
        // False can mean that the level has no row for this rarity or that the master data is not
        // loaded; the caller cannot tell which.
        s.HasLevelRow = [](std::int32_t level, std::int32_t rarity) {
            const MasterData* master = MasterData::Instance();
            return master != nullptr && master->CardLevelInfoList() && master->CardLevelInfoList()->Get(level, rarity) != nullptr;
        };
    }
    if (!s.Text) s.Text = [](const std::string& key) { return MenuServices::GetText(key); };
    if (!s.Format) {
        s.Format = [](const std::string& key, const std::vector<std::string>& args) {
            const std::string text = MenuServices::GetText(key);
            std::vector<Zorvane::Common::FormatArg> values(args.begin(), args.end());
            try {
                return Zorvane::Common::CompositeFormat(text, values);
            } catch (const std::exception&) {
                return text;  // a broken text row shows unfilled rather than taking the icon down
            }
        };
    }
    // The two float arguments are ignored, because MenuServices::Se is given the id alone.
    if (!s.PlaySe) s.PlaySe = [](const std::string& id, float, float) { MenuServices::Se(id); };
    if (!s.FindRecord) {
        // Only cards in the player data that also have a definition yield a record, since id and
        // level are read from that definition.
        s.FindRecord = [](std::int32_t cardId) -> std::optional<Common::CardRecord> {
            PlayerData* store = Store();
            const CardInfo* info = store != nullptr ? store->GetCardByCardId(cardId) : nullptr;
            if (info == nullptr || info->Def == nullptr) return std::nullopt;
            return Common::CardRecord{info->Def->CardId, info->Def->Level, info->Count(), info->NumberToNextLevel};
        };
    }
    if (!s.PlayerGold) {
        // Missing player data reads as 0 gold, the same as an empty purse.
        s.PlayerGold = []() -> std::int64_t {
            PlayerData* store = Store();
            return store != nullptr ? store->Gold() : 0;
        };
    }
    if (!s.LevelUpGold) {
        // An empty optional means there is no cost row, which keeps that case apart from a cost of
        // 0.
        s.LevelUpGold = [](std::int32_t level, std::int32_t rarity) -> std::optional<std::int64_t> {
            const MasterData* master = MasterData::Instance();
            const auto* row = master != nullptr && master->CardLevelInfoList() ? master->CardLevelInfoList()->Get(level, rarity) : nullptr;
            if (row == nullptr) return std::nullopt;
            return row->Rarity.GoldQuantity;
        };
    }
}

void RegisterCollectionScenes(Platform::Engine::Engine& engine) {
    DeckScene::Register(engine);
    DeckScene::BindDeckLauncher();
    BindCardWidgetServices();
    RegisterCardScenes(engine);
}

}  // namespace Modules::Collection
