/*
 * Carries out the player's actions on the locally held player data and sends the matching web
 * requests. Actions that change the store fetch it anew and check their conditions before the
 * first change. Most then change it at once, so screens need not wait for a reply. Chest contents
 * and bought gems do wait: contents are worked out from the reply as the difference between its
 * totals and the store's, after which the store takes the reply over. The count-up sink and the
 * platform are shared by the whole file and can be set from outside.
 */
#include "actions/PlayerUtilities.h"

#include "foundation/DateTime.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerCardLevelUp.h"
#include "playerdata/PlayerDataManager.h"
#include "playerdata/PlayerRankUp.h"
#include "prefs/PlayerPrefs.h"
#include "playerdata/Constants.h"
#include "webapi/ChestAndReplayWrappers.h"
#include "webapi/MissionListGet.h"
#include "webapi/PlayerDeckSet.h"
#include "webapi/PlayerInfoGet.h"
#include "webapi/TreasureOpen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Modules {

namespace JS = Zorvane::JsonSchema;

namespace {

// Borrowed, never deleted here: whoever sets the sink must clear it with
// SetCurrencyCountUp(nullptr) before destroying it. While it is null, totals still change and only
// the count-up is skipped.
ICurrencyCountUp* g_countUp = nullptr;
// Read once at start-up and kept until SetRuntimePlatform replaces it; it decides the store name
// and the item code sent with receipts.
Platform::Device::RuntimePlatform g_platform = Platform::Device::CurrentRuntimePlatform();

// Null while there is no manager or it holds no data. Reply callbacks call this again instead of
// capturing the pointer, because the store may have gone between sending and answering.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

const MasterData* Master() { return MasterData::Instance(); }

void GoldCountUp(std::int32_t total, std::int32_t gained) {
    if (g_countUp != nullptr) g_countUp->GoldCountUp(total, gained);
}

void GemCountUp(std::int32_t total, std::int32_t gained) {
    if (g_countUp != nullptr) g_countUp->GemCountUp(total, gained);
}

// Totals and gains stay within int32 (what the records carry); a sum past it stops at the bound.
std::int32_t Narrow(std::int64_t value) {
    // Clamps rather than casts, since a plain cast would wrap: 2147483000 + 1000 gives 2147484000,
    // which stops at 2147483647 instead of turning negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The sum is formed in 64 bits before Narrow sees it; adding in int32 would overflow before the
// clamp could act.
void AddGold(PlayerData& store, std::int64_t amount) { store.SetGold(Narrow(std::int64_t{store.Gold()} + amount)); }
void AddGem(PlayerData& store, std::int64_t amount) { store.SetGem(Narrow(std::int64_t{store.Gem()} + amount)); }

const JS::Chests* ChestRow(std::int32_t chestId) {
    const MasterData* master = Master();
    const auto* chests = master != nullptr ? master->ChestList().get() : nullptr;
    return chests != nullptr ? chests->GetByChestId(chestId) : nullptr;
}

bool IsCard(std::int32_t cardId) {
    const MasterData* master = Master();
    const auto* cards = master != nullptr ? master->CardDefList().get() : nullptr;
    return cards != nullptr && cards->GetCardByCardId(cardId) != nullptr;
}

// The null map tells a refusal from a chest that brought nothing, which also answers with zeros
// but with a non-null, empty map.
void Refuse(const PlayerUtilities::ChestCallback& callback) {
    if (callback) callback(0, 0, 0, nullptr);
}

// Compares character by character; a text that is a prefix of the other sorts lower.
bool LowerThanIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for most negative values, which a signed char can hold, hence the
        // casts.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Contents by difference: the reply's totals, experience and cards against the store's, before the
// store takes them over.
PlayerUtilities::ChestContents Difference(PlayerData& store, const JS::Player& player, const std::vector<JS::PlayerCard>& cards) {
    PlayerUtilities::ChestContents contents;
    const JS::Player& held = store.Player;
    auto sum = [](std::initializer_list<std::int32_t> buckets) {
        std::int64_t total = 0;
        for (const std::int32_t b : buckets) total += b;
        return total;
    };
    // The reply splits a balance into free and paid parts per platform, while the store's is
    // compared as one total, so the parts are summed first. The difference is negative when the
    // reply holds less than the store.
    const std::int64_t gem = sum({player.FreeGem, player.PaidGemAndroidJp, player.PaidGemAndroidOther, player.PaidGemIosJp,
                                  player.PaidGemIosOther});
    const std::int64_t gold = sum({player.FreeGold, player.PaidGoldAndroidJp, player.PaidGoldAndroidOther,
                                   player.PaidGoldIosJp, player.PaidGoldIosOther});
    contents.Gem = Narrow(gem - store.Gem());
    contents.Gold = Narrow(gold - store.Gold());
    contents.Exp = Narrow(std::int64_t{player.Experience} - held.Experience);
    for (const auto& card : cards) {
        // An unowned card counts from 0 and is entered whatever its count; an owned one only when
        // the count differs. With 5 held and records of 8 and then 5 for the same card, the first
        // enters +3 and the second erases it again.
        const CardInfo* owned = store.GetCardByCardId(card.CardId);
        const std::int64_t before = owned != nullptr ? owned->Count() : 0;
        // A card listed twice counts as its later record, as the take-over keeps that one.
        if (owned == nullptr || card.Count != before) contents.Cards[card.CardId] = Narrow(card.Count - before);
        else contents.Cards.erase(card.CardId);
    }
    return contents;
}

// The common end of every treasure reply; a missing reply (logged out, not queued, checks failed)
// still answers once, so a waiting chest screen never hangs.
TreasureOpen::Callback Completion(PlayerUtilities::ChestCallback callback) {
    return [callback = std::move(callback)](const JS::TreasureOpenResponse* reply) {
        if (reply == nullptr || Store() == nullptr) {
            Refuse(callback);
            return;
        }
        // contents is local to this call, so the callback must copy the card map if it needs it
        // afterwards.
        const auto contents = PlayerUtilities::SavePlayerDataForChestOpen(*reply);
        if (callback) callback(contents.Gem, contents.Gold, contents.Exp, &contents.Cards);
    };
}

// The slot's chest id when the slot can be opened, else nothing.
std::optional<std::int32_t> OpenableChest(const JS::ChestSlot* slot) {
    // PlayerChestSlotId is tested along with the chest id because OpenChestSlot and
    // OpenChestSlotGem dereference both the slot and that id without testing again.
    if (slot == nullptr || !slot->PlayerChestSlotId || !slot->ChestId || ChestRow(*slot->ChestId) == nullptr) {
        return std::nullopt;
    }
    return *slot->ChestId;
}

std::string StoreName() { return g_platform == Platform::Device::RuntimePlatform::Android ? "android" : "ios"; }

template <class Row>
std::string ItemCode(const Row& row) {
    // Every platform other than Android takes the iOS code, as in StoreName, so the two values
    // agree on the store.
    const auto& code = g_platform == Platform::Device::RuntimePlatform::Android ? row.AndroidItemCode : row.IosItemCode;
    return code.value_or("");
}

}  // namespace

void PlayerUtilities::SetCurrencyCountUp(ICurrencyCountUp* sink) { g_countUp = sink; }

void PlayerUtilities::SetRuntimePlatform(Platform::Device::RuntimePlatform platform) { g_platform = platform; }

// ---- profile -------------------------------------------------------------------------------------

void PlayerUtilities::PlayerInfoGet(std::int32_t playerId, PlayerInfoCallback callback) {
    if (playerId <= 0) {
        if (callback) callback(nullptr, nullptr, nullptr);
        return;
    }
    ::Modules::PlayerInfoGet::Send(playerId, [callback = std::move(callback)](const JS::PlayerInfoGetResponse* reply) {
        if (!callback) return;
        if (reply == nullptr) {
            callback(nullptr, nullptr, nullptr);
            return;
        }
        // The pointers reach into the reply, so they last no longer than it does; a guild part
        // that the reply lacks becomes null.
        callback(&reply->PlayerData, reply->Guild ? &*reply->Guild : nullptr,
                 reply->GuildMembers ? &*reply->GuildMembers : nullptr);
    });
}

bool PlayerUtilities::PlayerNameSet(const std::string& name) {
    PlayerData* store = Store();
    if (name.empty() || store == nullptr) return false;
    store->Player.Name = name;
    ::Modules::PlayerNameSet::Send(name);
    store->InvokeOnPlayerStatusChanged();
    return true;
}

bool PlayerUtilities::AddExp(std::int32_t gained) {
    PlayerData* store = Store();
    if (store == nullptr) return true;
    // The rule gets the experience before the gain and the gain apart, so it must run before the
    // next line; afterwards the gain would count twice. Experience keeps running up and is not
    // reset when the rank rises.
    const auto rank = PlayerDataDefs::PlayerRankUp::Do({store->Player.Rank, store->Player.Experience, gained});
    store->Player.Experience = Narrow(std::int64_t{store->Player.Experience} + gained);
    if (rank.level != store->Player.Rank) store->Player.Rank = rank.level;
    return true;
}

// ---- cards ---------------------------------------------------------------------------------------

bool PlayerUtilities::CardLevelUp(std::int32_t cardId) {
    PlayerData* store = Store();
    const MasterData* master = Master();
    if (store == nullptr || master == nullptr) return false;
    CardInfo* card = store->GetCardByCardId(cardId);
    if (card == nullptr || card->Def == nullptr) return false;
    // The rule judges rarity, level, count and gold together and returns the resulting values,
    // which are assigned below rather than subtracted. Nothing in the store has changed yet when
    // it says no.
    const auto rule = PlayerDataDefs::PlayerCardLevelUp::Do(
        {static_cast<std::int32_t>(card->Def->RarityId), card->Def->Level, card->Count(), store->Gold()});
    if (!rule.result) return false;

    card->PlayerData->Count = rule.count;
    store->SetGold(rule.gold);
    AddExp(rule.exp);
    card->PlayerData->Level = rule.level;
    card->Update(*master);
    for (auto& deck : store->Deck) {
        // Decks keep their own copy of each card's level; without this pass a deck holding the
        // card would go on showing the old one.
        for (auto& deckCard : deck.Cards) {
            if (deckCard.CardId == cardId) deckCard.Level = rule.level;
        }
    }
    ::Modules::PlayerCardLevelUp::Send(cardId);
    store->InvokeOnCardLevelUp();
    return true;
}

PlayerData::CardShopEntry* PlayerUtilities::GetCardShop(std::int32_t cardId) {
    PlayerData* store = Store();
    if (store == nullptr) return nullptr;
    const std::string today = PlayerPrefs::LocalDateString();
    // Returns the store's own entry, which UnitBuy then passes on to be changed. An entry without
    // a publish date matches on any day; a dated one only on that exact local date.
    for (PlayerData::CardShopEntry* entry : store->CardShop()) {
        if (entry->CardId == cardId && (entry->PublishDate.empty() || entry->PublishDate == today)) return entry;
    }
    return nullptr;
}

std::int32_t PlayerUtilities::UnitBuyCount(std::int32_t cardId) {
    const PlayerData::CardShopEntry* entry = GetCardShop(cardId);
    return entry != nullptr ? entry->Count : -1;
}

std::int32_t PlayerUtilities::UnitBuyCapacity(std::int32_t cardId) {
    const PlayerData::CardShopEntry* entry = GetCardShop(cardId);
    const MasterData* master = Master();
    if (entry == nullptr || entry->Count < 0 || master == nullptr || master->ShopCardsList() == nullptr ||
        master->CardDefList() == nullptr) {
        return 0;
    }
    const auto* row = master->ShopCardsList()->GetByCardId(cardId, *master->CardDefList());
    return Narrow(MasterDataDefs::ShopCardsList::RemainingCapacity(row, entry->Count));
}

std::int32_t PlayerUtilities::UnitBuyCost(std::int32_t cardId, std::int32_t count) {
    const MasterData* master = Master();
    if (count <= 0 || master == nullptr || master->ShopCardsList() == nullptr || master->CardDefList() == nullptr) return 0;
    const auto* row = master->ShopCardsList()->GetByCardId(cardId, *master->CardDefList());
    if (row == nullptr || row->InitialGold <= 0) return 0;
    // g x ((n + 1) + ... + (n + count)) in 64 bits: both factors stay below 2^62.
    const std::int64_t n = UnitBuyCount(cardId);
    const std::int64_t c = count;
    // With 2 already bought and 3 wanted, steps is 3 x 3 + 3 = 12, the same as 3 + 4 + 5; at an
    // InitialGold of 10 that costs 120.
    const std::int64_t steps = c * (n + 1) + c * (c - 1) / 2;
    if (steps <= 0) return 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // Divides the limit instead of multiplying first, so an oversized price is found before the
    // product is formed. At an InitialGold of 100 the most that passes is 21474836 steps.
    if (steps > limit / row->InitialGold) return 0;  // no price fits: refused like a card without one
    return static_cast<std::int32_t>(steps * row->InitialGold);
}

bool PlayerUtilities::UnitBuy(std::int32_t cardId, std::int32_t count, const std::string& publishDate) {
    PlayerData* store = Store();
    if (store == nullptr) return false;
    // Priced before AddCardShopCount, since the price rises with the count already bought.
    const std::int32_t cost = UnitBuyCost(cardId, count);
    PlayerData::CardShopEntry* offer = GetCardShop(cardId);
    // The offer needs its own test: without one UnitBuyCount gives -1, and a count of 3 still
    // prices 0 + 1 + 2 steps. Cost 0 is the refusal value of UnitBuyCost, not a free card.
    if (cost == 0 || store->Gold() < cost || offer == nullptr) return false;
    store->AddCardShopCount(*offer, count);
    store->AddCardCount(cardId, count);
    store->SetGold(store->Gold() - cost);
    PlayerCardBuy::Send(cardId, count, publishDate);
    return true;
}

// ---- shop ----------------------------------------------------------------------------------------

bool PlayerUtilities::ShopSoftPurchase(std::int32_t goldCount) {
    PlayerData* store = Store();
    const MasterData* master = Master();
    if (store == nullptr || master == nullptr || master->ShopGoldsList() == nullptr) return false;
    const JS::ShopGolds* pack = master->ShopGoldsList()->GetByGoldCount(goldCount);
    if (pack == nullptr || store->Gem() < pack->GemPrice) return false;
    store->SetGem(store->Gem() - pack->GemPrice);
    // A pack of 1000 with a bonus of 100 gains 1100. The count-up gets this figure even if the
    // store's total stopped at the int32 bound.
    const std::int32_t gained = Narrow(std::int64_t{goldCount} + pack->GoldBonusCount);
    AddGold(*store, gained);
    GoldCountUp(store->Gold(), gained);
    ::Modules::ShopSoftPurchase::Send(goldCount);
    return true;
}

bool PlayerUtilities::ShopSpecialCardBuy(const PlayerData::SpecialCardShopEntry& given) {
    PlayerData* store = Store();
    if (store == nullptr) return false;
    // A copy: the offer may be the store's own record, which changes below.
    const PlayerData::SpecialCardShopEntry offer = given;
    const std::int32_t gemPrice = offer.GemPrice.value_or(0);
    const std::int32_t goldPrice = offer.GoldPrice.value_or(0);
    // A missing price reads as 0 and skips that currency; when both are set, both must be covered
    // and both are charged.
    if (gemPrice >= 1 && store->Gem() < gemPrice) return false;
    if (goldPrice >= 1 && store->Gold() < goldPrice) return false;
    if (offer.IsPurchased > 0) return false;
    // A window that cannot be read is no window the offer is open in.
    const auto start = Common::DateTime::TryParse(offer.StartDatetime);
    const auto end = Common::DateTime::TryParse(offer.EndDatetime);
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    // Both ends belong to the window, so an offer can still be bought at the very moment it ends.
    if (!start || !end || *start > now || now > *end) return false;

    store->AddCardCount(offer.CardId, offer.CardCount);
    if (gemPrice >= 1) store->SetGem(store->Gem() - gemPrice);
    if (goldPrice >= 1) store->SetGold(store->Gold() - goldPrice);
    // Marks the store's record and not the copy, so a later call given that record is refused by
    // the test above.
    if (store->SpecialCardShop) store->SpecialCardShop->IsPurchased = 1;
    ShopSpecialCard::Send(offer.ShopSpecialCardId);
    return true;
}

// ---- presents and missions -----------------------------------------------------------------------

PlayerData::PresentEntry* PlayerUtilities::PresentGetInfo(std::int32_t presentId) {
    PlayerData* store = Store();
    if (store == nullptr) return nullptr;
    const auto it = std::find_if(store->Present.begin(), store->Present.end(),
                                 [&](const PlayerData::PresentEntry& p) { return p.Id == presentId; });
    // Only status 1 can be claimed; PresentGet sets 2, which makes a second claim of the same
    // present fail here.
    if (it == store->Present.end() || it->Status != 1) return nullptr;
    // Works on text, so the stored end time must have the same sortable layout as
    // UtcDateTimeString. An end time equal to now is still valid, and an empty one sorts below any
    // time and counts as expired.
    if (LowerThanIgnoringCase(it->EndDatetime, PlayerPrefs::UtcDateTimeString())) return nullptr;
    return &*it;
}

bool PlayerUtilities::PresentGet(std::int32_t presentId) {
    PlayerData* store = Store();
    PlayerData::PresentEntry* present = PresentGetInfo(presentId);
    if (store == nullptr || present == nullptr) return false;
    AddGold(*store, present->Gold);
    AddGem(*store, present->Gem);
    GoldCountUp(store->Gold(), present->Gold);
    GemCountUp(store->Gem(), present->Gem);
    if (IsCard(present->CardId) && present->CardCount > 0) store->AddCardCount(present->CardId, present->CardCount);
    present->Status = 2;
    ::Modules::PresentGet::Send(presentId);
    return true;
}

void PlayerUtilities::MissionListGet(MissionListCallback callback) { ::Modules::MissionListGet::Send(std::move(callback)); }

bool PlayerUtilities::MissionRewardGet(const JS::MissionStages* stage) {
    PlayerData* store = Store();
    if (stage == nullptr || store == nullptr) return false;
    // Parts that are zero or negative are skipped, so they neither change a total nor start a
    // count-up. PresentGet, by contrast, reports zero gains to the sink too.
    if (stage->Gem > 0) {
        AddGem(*store, stage->Gem);
        GemCountUp(store->Gem(), stage->Gem);
    }
    if (stage->Gold > 0) {
        AddGold(*store, stage->Gold);
        GoldCountUp(store->Gold(), stage->Gold);
    }
    if (stage->CardId > 0 && stage->CardCount > 0) store->AddCardCount(stage->CardId, stage->CardCount);
    ::Modules::MissionRewardGet::Send(stage->MissionId);
    return true;
}

// ---- replays and rankings ------------------------------------------------------------------------

bool PlayerUtilities::BattleReplayView(std::int32_t battleReplayId) {
    if (battleReplayId < 0) return false;
    ::Modules::BattleReplayView::Send(battleReplayId);
    return true;
}

void PlayerUtilities::RecommendBattleReplayGet(JS::BattleType battleType, std::optional<std::int32_t> league,
                                               ReplayListCallback callback) {
    // Only FreeSingle needs a league, and 0 is accepted; for the other battle types a missing
    // league goes into the request as it is.
    if (battleType == JS::BattleType::FreeSingle && (!league || *league < 0)) {
        if (callback) callback(nullptr);
        return;
    }
    ::Modules::RecommendBattleReplayGet::Send(battleType, league, std::move(callback));
}

void PlayerUtilities::RankingGet(std::int32_t type, RankingCallback callback) {
    if (type < 1 || type > 4) {
        if (callback) callback(nullptr);
        return;
    }
    ::Modules::RankingGet::Send(type, std::move(callback));
}

// ---- chests --------------------------------------------------------------------------------------

bool PlayerUtilities::BattleChestUnlockStart(std::int32_t slotId, std::int32_t chestId) {
    PlayerData* store = Store();
    if (store == nullptr) return false;
    const auto slot = std::find_if(store->ChestSlots.begin(), store->ChestSlots.end(), [&](const JS::ChestSlot& s) {
        return s.PlayerChestSlotId && *s.PlayerChestSlotId == slotId;
    });
    const JS::Chests* row = ChestRow(chestId);
    if (slot == store->ChestSlots.end() || row == nullptr) return false;
    slot->ReleaseDatetime = (PlayerPrefs::UtcDateTime() + Common::TimeSpan::FromSeconds(row->WaitTime)).ToString();
    ::Modules::BattleChestUnlockStart::Send(slotId, chestId);
    store->InvokeOnChestSlotStatusChanged();
    return true;
}

std::int32_t PlayerUtilities::ChestOpenCost(const JS::ChestSlot& slot) {
    const JS::Chests* row = slot.ChestId ? ChestRow(*slot.ChestId) : nullptr;
    if (row == nullptr) return 0;
    constexpr std::int32_t perGem = PlayerDataDefs::Constants::AbbreviatedSecondsPerGem;
    // A release time that cannot be read counts as an unlock not started.
    const auto release = slot.ReleaseDatetime.empty() ? std::nullopt : Common::DateTime::TryParse(slot.ReleaseDatetime);
    // Before the unlock starts, the full wait is priced. Rounding up makes a begun unit cost a
    // whole gem: a wait of perGem + 1 seconds costs 2.
    if (!release) return static_cast<std::int32_t>(std::ceil(static_cast<float>(row->WaitTime) / static_cast<float>(perGem)));
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    if (now >= *release) return 0;
    return static_cast<std::int32_t>(std::ceil((*release - now).TotalSeconds() / perGem));
}

void PlayerUtilities::ShopChestPurchase(const JS::ShopChests* row, ChestCallback callback) {
    PlayerData* store = Store();
    if (store == nullptr || row == nullptr || ChestRow(row->ChestId) == nullptr || store->Gem() < row->GemPrice) {
        Refuse(callback);
        return;
    }
    // Taken before sending, because Difference later measures gains against the store: with 100
    // gems and a price of 30 the store holds 70, and a reply total of 70 reads as a gain of 0.
    // Left at 100, it would read as -30.
    store->SetGem(store->Gem() - row->GemPrice);
    TreasureOpen::Send(JS::TreasureType::Shop, row->ChestId, std::nullopt, std::nullopt, std::nullopt,
                       Completion(std::move(callback)));
}

void PlayerUtilities::OpenChestSlot(const JS::ChestSlot* slot, bool isViewVideo, ChestCallback callback) {
    const auto chestId = OpenableChest(slot);
    if (Store() == nullptr || !chestId) {
        Refuse(callback);
        return;
    }
    TreasureOpen::Send(JS::TreasureType::ChestSlot, *chestId, *slot->PlayerChestSlotId, std::nullopt, isViewVideo,
                       Completion(std::move(callback)));
}

void PlayerUtilities::OpenChestSlotGem(const JS::ChestSlot* slot, std::int32_t gems, ChestCallback callback) {
    PlayerData* store = Store();
    const auto chestId = OpenableChest(slot);
    // The price is the caller's figure and is not recomputed here; 0 is accepted, which is also
    // what ChestOpenCost gives for a finished unlock.
    if (store == nullptr || !chestId || gems < 0 || store->Gem() < gems) {
        Refuse(callback);
        return;
    }
    store->SetGem(store->Gem() - gems);
    TreasureOpen::Send(JS::TreasureType::ChestSlotGem, *chestId, *slot->PlayerChestSlotId, gems, std::nullopt,
                       Completion(std::move(callback)));
}

void PlayerUtilities::OpenLoginBonusChest(ChestCallback callback) {
    PlayerData* store = Store();
    if (store == nullptr) {
        Refuse(callback);
        return;
    }
    // A chest in stock opens at once; only with none in stock does the interval since the last
    // opening count.
    if (store->Player.StockBonusChest < 1) {
        // Never opened (no time yet): the server judges.
        if (const auto last = Common::DateTime::TryParse(store->Player.LastTimeOpenBonusChest)) {
            const auto interval = Common::TimeSpan::FromSeconds(PlayerDataDefs::Constants::BonusChestAcquisitionInterval);
            // A span, not last + interval: a reply's time near the calendar's end has no date 4 h later.
            if (PlayerPrefs::UtcDateTime() - *last < interval) {
                Refuse(callback);
                return;
            }
        }
    }
    TreasureOpen::Send(JS::TreasureType::LoginBonus, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       Completion(std::move(callback)));
}

void PlayerUtilities::OpenBattlePointChest(ChestCallback callback) {
    PlayerData* store = Store();
    if (store == nullptr || store->Player.BattlePoint < PlayerDataDefs::Constants::RequiredBattlePoint) {
        Refuse(callback);
        return;
    }
    // An opening time that cannot be read sets no wait, and the request goes out.
    if (const auto opens = Common::DateTime::TryParse(store->Player.BattleChestOpenDatetime)) {
        if (PlayerPrefs::UtcDateTime() < *opens) {
            Refuse(callback);
            return;
        }
    }
    TreasureOpen::Send(JS::TreasureType::BattlePoint, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       Completion(std::move(callback)));
}

PlayerUtilities::ChestContents PlayerUtilities::SavePlayerDataForChestOpen(const JS::TreasureOpenResponse& reply) {
    PlayerData* store = Store();
    if (store == nullptr) return {};
    // Must stay first: once the updates below have run, the reply would be measured against itself
    // and the gains would be lost.
    ChestContents contents = Difference(*store, reply.Player, reply.Cards);
    store->UpdatePlayer(reply.Player);
    store->UpdateChestSlots(reply.ChestSlots);
    store->UpdateCards(reply.Cards);
    return contents;
}

PlayerUtilities::ChestContents PlayerUtilities::SavePlayerDataForShopPack(const JS::PackReceiptVerifyResponse& reply,
                                                                          const JS::ShopPacks* /*pack*/) {
    PlayerData* store = Store();
    if (store == nullptr) return {};
    ChestContents contents = Difference(*store, reply.PlayerData.Player, reply.PlayerData.Cards);
    store->Update(reply.PlayerData);
    return contents;
}

// ---- store receipts ------------------------------------------------------------------------------

void PlayerUtilities::GemReceiptVerify(const JS::ShopGems* product, const std::string& receipt, ReceiptCallback callback) {
    if (product == nullptr) {
        if (callback) callback(false);
        return;
    }
    // Computed up front so the reply handler carries a number and not the product pointer, which
    // may be gone by then.
    const std::int32_t gained = Narrow(std::int64_t{product->GemCount} + product->GemBonusCount);
    ::Modules::GemReceiptVerify::Send(StoreName(), ItemCode(*product), receipt,
                                      [gained, callback = std::move(callback)](bool accepted) {
                                          PlayerData* store = Store();
                                          // Gems are credited only after acceptance, unlike
                                          // ShopSoftPurchase, which changes the store before
                                          // sending. The callback hears the verdict even when
                                          // there is no store to credit.
                                          if (accepted && store != nullptr) {
                                              AddGem(*store, gained);
                                              GemCountUp(store->Gem(), gained);
                                          }
                                          if (callback) callback(accepted);
                                      });
}

void PlayerUtilities::ShopPackReceiptVerify(const JS::ShopPacks* pack, const std::string& receipt, ChestCallback callback) {
    if (pack == nullptr || receipt.empty()) {
        Refuse(callback);
        return;
    }
    PackReceiptVerify::Send(ItemCode(*pack), StoreName(), receipt,
                            [pack, callback = std::move(callback)](const JS::PackReceiptVerifyResponse* reply) {
                                // Same ending as Completion: a missing reply or store still
                                // answers, and the card map lives only during the callback.
                                if (reply == nullptr || Store() == nullptr) {
                                    Refuse(callback);
                                    return;
                                }
                                const auto contents = SavePlayerDataForShopPack(*reply, pack);
                                if (callback) callback(contents.Gem, contents.Gold, contents.Exp, &contents.Cards);
                            });
}

}  // namespace Modules
