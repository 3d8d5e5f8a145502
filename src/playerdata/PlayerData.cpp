/*
 * Holds the client's copy of the player's state: the player record, owned cards, decks, chests and
 * the versioned sections synced with the server. Server replies replace or merge into these
 * records, and each synced section is written to the preferences with its version, from which
 * LoadSyncData restores it. Two lookups hold pointers into the lists they are built from: the card
 * map into _cards and the current card shop into _cardShop. Whatever replaces or grows one of
 * those lists must therefore rebuild, repoint or drop its lookup. Gold and gem totals are cached
 * and recomputed from the player record when marked invalid.
 */
#include "playerdata/PlayerData.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerDataManager.h"
#include "playerdata/PlayerDataUtilities.h"
#include "playerdata/PlayerRankUp.h"
#include "prefs/PlayerPrefs.h"

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using Common::Log;

namespace {

const ::Modules::MasterData& Master() {
    const ::Modules::MasterData* master = ::Modules::MasterData::Instance();
    if (master == nullptr) throw Common::NullReferenceError("owned cards need the master data");
    return *master;
}

// May be null; callers check it before raising a badge.
PlayerDataHost* Host() { return PlayerDataManager::Services().Host; }

// For sections that arrive and are stored as lists but are held here as a single optional entry.
template <class T>
std::optional<T> FirstOrNull(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    return list.front();
}

void StoreNewCardIds(const std::vector<std::int32_t>& ids) { PlayerPrefs::SetNewCardIdList(ids); }

}  // namespace

// Passing true keeps the shop badge update from reaching the host while the object is still being
// built.
PlayerData::PlayerData() { ResetSyncData(true); }

// ---- records -------------------------------------------------------------------------------------

void PlayerData::Update(JS::PlayerData playerData) {
    Player = std::move(playerData.Player);
    ChestSlots = std::move(playerData.ChestSlots);
    Deck = std::move(playerData.Deck);
    _cards = std::move(playerData.Cards);
    // The map's entries point at the records just replaced, so it is dropped here and built again
    // by the next lookup.
    _map.reset();
    // The new record brings its own free and paid amounts, so the totals are stale and the detail
    // is valid again.
    _goldIsValid = _gemIsValid = false;
    _goldDetailIsValid = _gemDetailIsValid = true;
    PlayerPrefs::SetTimeZone(Player.TimeZone);
    OnPlayerStatusChanged();
}

void PlayerData::UpdatePlayer(JS::Player player) {
    Player = std::move(player);
    _goldIsValid = _gemIsValid = false;
    _goldDetailIsValid = _gemDetailIsValid = true;
    PlayerPrefs::SetTimeZone(Player.TimeZone);
    OnPlayerStatusChanged();
}

void PlayerData::UpdateGuild(JS::GlobalGuild guild) { Guild = std::move(guild); }

void PlayerData::UpdateChestSlots(std::vector<JS::ChestSlot> chestSlots) {
    ChestSlots = std::move(chestSlots);
    OnChestSlotStatusChanged();
}

// Covers only the four parts that Update takes; the guild and the synced sections are left out.
JS::PlayerData PlayerData::CreatePlayerData() const {
    JS::PlayerData snapshot;
    snapshot.Player = Player;
    snapshot.Cards = _cards;
    snapshot.ChestSlots = ChestSlots;
    snapshot.Deck = Deck;
    return snapshot;
}

// ---- currencies ----------------------------------------------------------------------------------

std::int32_t PlayerData::Gold() {
    if (!_goldIsValid) {
        _gold = PlayerDataDefs::PlayerDataUtilities::GetTotalGold(Player);
        _goldIsValid = true;
    }
    return _gold;
}

std::int32_t PlayerData::Gem() {
    if (!_gemIsValid) {
        _gem = PlayerDataDefs::PlayerDataUtilities::GetTotalGem(Player);
        _gemIsValid = true;
    }
    return _gem;
}

// Puts the whole total into the free amount and clears the paid ones. With 300 free and 200 paid,
// setting 450 leaves 450 free and 0 paid; the split is no longer known, which is why the detail is
// marked invalid while the total is valid.
void PlayerData::SetGold(std::int32_t total) {
    _gold = total;
    _goldIsValid = true;
    _goldDetailIsValid = false;
    Player.FreeGold = total;
    Player.PaidGoldAndroidJp = Player.PaidGoldIosJp = Player.PaidGoldAndroidOther = Player.PaidGoldIosOther = 0;
    OnPlayerStatusChanged();
}

void PlayerData::SetGem(std::int32_t total) {
    _gem = total;
    _gemIsValid = true;
    _gemDetailIsValid = false;
    Player.FreeGem = total;
    Player.PaidGemAndroidJp = Player.PaidGemIosJp = Player.PaidGemAndroidOther = Player.PaidGemIosOther = 0;
    OnPlayerStatusChanged();
}

// For use after the free and paid amounts in Player were changed directly: both totals are
// recomputed on their next read.
void PlayerData::OnUpdateCurrencyDetail() {
    _goldIsValid = _gemIsValid = false;
    _goldDetailIsValid = _gemDetailIsValid = true;
    OnPlayerStatusChanged();
}

std::int32_t PlayerData::GetNextExp() const { return PlayerDataDefs::PlayerRankUp::GetNext(Player.Rank); }

// ---- sync sections -------------------------------------------------------------------------------

void PlayerData::ResetDataHash(bool /*isConstruction*/) {
    const std::string placeholder(PlaceholderVersion);
    _dataHash = JS::DataHash{placeholder, placeholder, placeholder, placeholder,
                             placeholder, placeholder, placeholder, placeholder};
}

void PlayerData::ResetSyncData(bool isConstruction) {
    ResetDataHash(isConstruction);
    _cardShop.clear();
    _unbookedCardShop.clear();
    Present.clear();
    Information.clear();
    PackShop.clear();
    PlayerMission.clear();
    SpecialCardShop = SpecialCardShopEntry();
    RankingReward = RankingRewardEntry();
    ChatEngine = ChatEngineEntry();
    // Has to follow the clearing of _cardShop, as the current selection still holds pointers to
    // its former entries.
    UpdateCurrentCardShop(isConstruction);
    OnMissionListChanged();
}

// The sections share one try block, so their order matters. If the presents text cannot be read,
// the card shop keeps its stored data and version, while presents and everything after it stay on
// placeholder versions.
void PlayerData::LoadSyncData() {
    ResetDataHash(false);
    std::string_view section = "card shop";
    try {
        std::optional<std::string> version;
        // Each step: read, split, and only on a list take data and version; an empty text keeps both.
        if (auto list = FromSyncDataJson<CardShopEntry>(PlayerPrefs::SyncDataCardShop(), version)) {
            _cardShop = std::move(*list);
            _unbookedCardShop.clear();  // the stored copy holds booked copies only
            _dataHash.CardShop = *version;
        }
        section = "presents";
        if (auto list = FromSyncDataJson<PresentEntry>(PlayerPrefs::SyncDataPresent(), version)) {
            Present = std::move(*list);
            _dataHash.Present = *version;
        }
        section = "information";
        if (auto list = FromSyncDataJson<InformationEntry>(PlayerPrefs::SyncDataInformation(), version)) {
            Information = std::move(*list);
            _dataHash.Information = *version;
        }
        section = "pack shop";
        if (auto list = FromSyncDataJson<PackShopEntry>(PlayerPrefs::SyncDataPackShop(), version)) {
            PackShop = std::move(*list);
            _dataHash.PackShop = *version;
        }
        section = "special card offer";
        if (auto list = FromSyncDataJson<SpecialCardShopEntry>(PlayerPrefs::SyncDataSpecialCardShop(), version)) {
            // An empty stored list clears the offer yet still takes the version, so having no
            // offer counts as a known state and not as missing data.
            SpecialCardShop = FirstOrNull(*list);
            _dataHash.SpecialCardShop = *version;
        }
        section = "ranking reward";
        if (auto list = FromSyncDataJson<RankingRewardEntry>(PlayerPrefs::SyncDataRankingReward(), version)) {
            RankingReward = FirstOrNull(*list);
            _dataHash.RankingReward = *version;
        }
        section = "missions";
        if (auto list = FromSyncDataJson<MissionEntry>(PlayerPrefs::SyncDataMission(), version)) {
            PlayerMission = std::move(*list);
            _dataHash.Mission = *version;
        }
        section = "chat engine";
        if (auto list = FromSyncDataJson<ChatEngineEntry>(PlayerPrefs::SyncDataChatEngine(), version)) {
            ChatEngine = FirstOrNull(*list);
            _dataHash.ChatEngine = *version;
        }
    } catch (const std::exception& e) {
        // The rest keep their placeholder versions, so the next request asks the server for them again.
        Log::Warning("player data: the stored " + std::string(section) + " section cannot be read (" + e.what() +
                     "); it and the sections after it are asked for again");
    }
    // Today's selection is the title's to recompute (for the present date); here it only follows the
    // new list, so it never points into the old one.
    RecomputeCurrentCardShop();
}

void PlayerData::UpdateSyncData(const JS::SyncData* syncData) {
    if (syncData == nullptr) return;
    const JS::SyncData& sync = *syncData;
    // One durable save for the whole reply instead of one per section.
    PlayerPrefs::SaveBatch batch;

    if (sync.CardShop) {
        // A reply's section whose data is null reads as an empty list, so it merges like any other.
        std::vector<CardShopEntry> merged = sync.CardShop->Data;
        // What is stored goes with the server's version, so it holds booked copies only.
        std::vector<CardShopEntry> booked = sync.CardShop->Data;
        // Built afresh from the offers in this reply, so records of offers no longer listed
        // disappear with them.
        std::vector<UnbookedCount> unbooked;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            CardShopEntry& entry = merged[i];
            // An offer is identified by card id and publish date together; the same card on
            // another date is a separate offer with its own count.
            const auto old = std::find_if(_cardShop.begin(), _cardShop.end(), [&](const CardShopEntry& held) {
                return held.CardId == entry.CardId && held.PublishDate == entry.PublishDate;
            });
            if (old == _cardShop.end()) continue;
            const auto record = std::find_if(_unbookedCardShop.begin(), _unbookedCardShop.end(), [&](const UnbookedCount& r) {
                return r.CardId == entry.CardId && r.PublishDate == entry.PublishDate;
            });
            if (record == _unbookedCardShop.end()) {
                // A count held never drops below what the client knows for the same offer.
                if (entry.Count < old->Count) entry.Count = booked[i].Count = old->Count;
                continue;
            }
            // Widened to 64 bits so that the sums and differences below cannot overflow.
            const std::int64_t server = entry.Count;
            // Taking unbooked and dropped copies off the held count leaves what the server had
            // confirmed. Held 5 with 2 unbooked and 1 dropped gives 2. If the server now says 3,
            // booked becomes 3 and the kept count max(3, 2 + 2) = 4, which leaves 1 copy unbooked.
            const std::int64_t knownBooked = std::int64_t{old->Count} - record->Unbooked - record->Dropped;
            const std::int64_t bookedNow = std::max(server, knownBooked);
            const std::int64_t kept = std::max(server, knownBooked + record->Unbooked);
            entry.Count = static_cast<std::int32_t>(kept);
            booked[i].Count = static_cast<std::int32_t>(bookedNow);
            // No record is needed once the server's count covers the pending copies: in the
            // example above, a server count of 4 gives 4 for both. A new record starts with 0
            // dropped, because the kept count no longer contains dropped copies.
            if (kept > bookedNow) {
                unbooked.push_back({entry.CardId, entry.PublishDate, static_cast<std::int32_t>(kept - bookedNow), 0});
            }
        }
        _cardShop = std::move(merged);
        _unbookedCardShop = std::move(unbooked);
        // Runs after both moves, so the selection points into the new list and the host updates
        // its badge from the new counts.
        UpdateCurrentCardShop(false);
        _dataHash.CardShop = sync.CardShop->Version;
        // Stores the booked counts and not the merged ones: unbooked copies are not saved, so they
        // are gone after a restart.
        PlayerPrefs::SetSyncDataCardShop(ToSyncDataJson(sync.CardShop->Version, booked));
    }
    if (sync.Present) {
        Present = sync.Present->Data;
        _dataHash.Present = sync.Present->Version;
        PlayerPrefs::SetSyncDataPresent(ToSyncDataJson(sync.Present->Version, sync.Present->Data));
    }
    if (sync.Information) {
        Information = sync.Information->Data;
        _dataHash.Information = sync.Information->Version;
        PlayerPrefs::SetSyncDataInformation(ToSyncDataJson(sync.Information->Version, sync.Information->Data));
    }
    if (sync.PackShop) {
        PackShop = sync.PackShop->Data;
        _dataHash.PackShop = sync.PackShop->Version;
        PlayerPrefs::SetSyncDataPackShop(ToSyncDataJson(sync.PackShop->Version, sync.PackShop->Data));
    }
    if (sync.SpecialCardShop) {
        // Memory keeps the first entry only, while the stored text keeps the full list.
        SpecialCardShop = FirstOrNull(sync.SpecialCardShop->Data);
        _dataHash.SpecialCardShop = sync.SpecialCardShop->Version;
        PlayerPrefs::SetSyncDataSpecialCardShop(
            ToSyncDataJson(sync.SpecialCardShop->Version, sync.SpecialCardShop->Data));
    }
    if (sync.RankingReward) {
        RankingReward = FirstOrNull(sync.RankingReward->Data);
        _dataHash.RankingReward = sync.RankingReward->Version;
        PlayerPrefs::SetSyncDataRankingReward(ToSyncDataJson(sync.RankingReward->Version, sync.RankingReward->Data));
    }
    if (sync.Mission) {
        PlayerMission = sync.Mission->Data;
        _dataHash.Mission = sync.Mission->Version;
        PlayerPrefs::SetSyncDataMission(ToSyncDataJson(sync.Mission->Version, sync.Mission->Data));
        OnMissionListChanged();
    }
    if (sync.ChatEngine) {
        ChatEngine = FirstOrNull(sync.ChatEngine->Data);
        _dataHash.ChatEngine = sync.ChatEngine->Version;
        PlayerPrefs::SetSyncDataChatEngine(ToSyncDataJson(sync.ChatEngine->Version, sync.ChatEngine->Data));
        // An empty section passes null, which ends an active connection. A reply without the
        // section does not get here and leaves the connection alone.
        ConnectGuildIfJoined(ChatEngine ? &*ChatEngine : nullptr);
    }
    // A handler that throws still leaves the sections written so far saved (the batch's end).
    batch.Commit();
}

// Brings the guild connection in line with the chat section: a usable room is a non-empty URL and
// a positive guild id, and anything else disconnects.
void PlayerData::ConnectGuildIfJoined(const ChatEngineEntry* chatEngine) {
    IGuildConnection* guild = PlayerDataManager::Services().Guild;
    if (guild == nullptr) return;
    if (chatEngine != nullptr && !chatEngine->Url.empty() && chatEngine->GuildId > 0) {
        // The same room again (every reply may repeat the section) keeps the connection as it is.
        if (guild->IsInRoom(chatEngine->GuildId, chatEngine->Url)) return;
        // The old room is left first, since the connection serves one room at a time here.
        guild->Disconnect();
        guild->Connect(chatEngine->GuildId, chatEngine->Url, false);
    } else if (guild->IsActive()) {
        guild->Disconnect();
    }
}

// Raises the shown count and the unbooked record by the same amount. UpdateSyncData subtracts one
// from the other to find the confirmed count, so changing entry.Count alone would make pending
// copies look confirmed.
void PlayerData::AddCardShopCount(CardShopEntry& entry, std::int32_t count) {
    entry.Count += count;
    const auto record = std::find_if(_unbookedCardShop.begin(), _unbookedCardShop.end(), [&](const UnbookedCount& r) {
        return r.CardId == entry.CardId && r.PublishDate == entry.PublishDate;
    });
    if (record != _unbookedCardShop.end()) record->Unbooked += count;
    else _unbookedCardShop.push_back({entry.CardId, entry.PublishDate, count, 0});
}

std::int32_t PlayerData::UnbookedCardShopCount(std::int32_t cardId, std::string_view publishDate) const {
    for (const auto& r : _unbookedCardShop) {
        if (r.CardId == cardId && r.PublishDate == publishDate) return r.Unbooked;
    }
    return 0;
}

// Gives up on pending copies without lowering the shown count yet; the next card shop section does
// that. A count of 5 with 2 unbooked becomes 2 dropped, and a server count of 3 then gives max(3,
// 5 - 0 - 2) = 3.
void PlayerData::DropUnbookedCardShopCounts() {
    for (auto& r : _unbookedCardShop) {
        r.Dropped += r.Unbooked;
        r.Unbooked = 0;
    }
}

// Moves the selection to today's local date. RecomputeCurrentCardShop alone keeps the date set
// here, so a list can change without the shop day changing.
void PlayerData::UpdateCurrentCardShop(bool isConstruction) {
    _currentCardShopDate = PlayerPrefs::LocalDateString();
    RecomputeCurrentCardShop();
    if (!isConstruction) {
        if (PlayerDataHost* host = Host()) host->UpdateShopBadge();
    }
}

// Must run after any change that replaces or resizes _cardShop, because the selection holds
// addresses of its elements.
void PlayerData::RecomputeCurrentCardShop() {
    _currentCardShop.clear();
    for (auto& entry : _cardShop) {
        // An entry without a publish date is offered on every day.
        if (entry.PublishDate.empty() || entry.PublishDate == _currentCardShopDate) _currentCardShop.push_back(&entry);
    }
}

const PlayerData::PackShopEntry* PlayerData::GetCurrentPackShop() const {
    const Common::DateTime now = PlayerPrefs::LocalDateTime();
    constexpr Common::TimeSpan oneDay(Common::TimeSpan::TicksPerDay);
    for (const auto& entry : PackShop) {
        const auto published = Common::DateTime::TryParse(entry.PublishDate);
        if (!published) {
            // One bad offer must not hide the others.
            Log::Warning("player data: pack offer with unreadable publish date \"" + entry.PublishDate + "\" skipped");
            continue;
        }
        // An offer published at 09:00 is returned from then until just before 09:00 the next day.
        // The first comparison is needed because a future offer gives a negative span, which would
        // pass the second. The first match in list order wins.
        if (now >= *published && now - *published < oneDay) return &entry;
    }
    return nullptr;
}

// ---- owned cards ---------------------------------------------------------------------------------

PlayerData::CardMap PlayerData::BuildMap() {
    const ::Modules::MasterData& master = Master();
    CardMap map;
    map.reserve(_cards.size());
    // Each CardInfo keeps the address of its record in _cards. If a card id occurs twice, the
    // later record wins.
    for (auto& card : _cards) map.insert_or_assign(card.CardId, CardInfo(master, card));
    return map;
}

// Renews only the record pointers after _cards may have moved in memory. Definitions and
// next-level numbers stay as they are, so this is enough only when no card's id or level changed.
void PlayerData::RepointMap() {
    if (!_map) return;
    for (auto& card : _cards) {
        if (auto it = _map->find(card.CardId); it != _map->end()) it->second.PlayerData = &card;
    }
}

// The map is built completely before it is assigned, so a card that cannot be defined leaves the
// previous map in place.
void PlayerData::Setup() { _map = BuildMap(); }

// Builds the map on first use. The returned pointer is for immediate use: dropping or rebuilding
// the map invalidates it.
CardInfo* PlayerData::GetCardByCardId(std::int32_t cardId) {
    if (!_map) Setup();
    const auto it = _map->find(cardId);
    return it != _map->end() ? &it->second : nullptr;
}

void PlayerData::UpdateCards(const std::vector<JS::PlayerCard>& cards) {
    // The map has to exist before the merge below, since it is what tells new cards from owned
    // ones.
    if (!_map) Setup();
    // New cards: those the map held before this call does not know.
    std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
    for (const auto& card : cards) {
        if (_map->contains(card.CardId)) continue;
        if (std::find(newIds.begin(), newIds.end(), card.CardId) == newIds.end()) newIds.push_back(card.CardId);
    }
    StoreNewCardIds(newIds);

    // A reply names the cards that changed: merge by card id, never drop the others.
    for (const auto& card : cards) {
        const auto held = std::find_if(_cards.begin(), _cards.end(),
                                       [&](const JS::PlayerCard& c) { return c.CardId == card.CardId; });
        if (held != _cards.end()) *held = card;
        else _cards.push_back(card);
    }
    // A full rebuild, not a repoint: the merge may have moved the records and also changed their
    // levels, which decide definition and cost.
    Setup();

    std::int32_t levelUps = 0;
    // Each card is checked against the full gold, not against what earlier cards would leave. With
    // 100 gold and two cards costing 80 each, the badge shows 2.
    const std::int32_t gold = Gold();
    const auto* levels = Master().CardLevelInfoList().get();
    for (const auto& card : _cards) {
        const CardInfo* info = GetCardByCardId(card.CardId);
        // A number below 1 means that no copy cost is known, as for hidden cards or those without
        // a next level, so such cards are not counted.
        if (info == nullptr || info->NumberToNextLevel < 1 || info->Count() < info->NumberToNextLevel) continue;
        const auto* next = levels != nullptr ? levels->Get(static_cast<std::int64_t>(info->Def->Level) + 1,
                                                           static_cast<std::int64_t>(info->Def->RarityId))
                                             : nullptr;
        if (next != nullptr && gold >= next->Rarity.GoldQuantity) ++levelUps;
    }
    if (PlayerDataHost* host = Host()) {
        if (levelUps > 0) host->SetBadge(BadgeTarget::Deck, true, levelUps);
        // The list includes ids stored by earlier calls, so this badge is raised even when the
        // present reply brings no new card.
        if (!newIds.empty()) host->SetBadge(BadgeTarget::DeckNew, true, 0);
    }
}

// Changes an owned card only; an unknown card id is ignored, unlike in UpdateCards.
void PlayerData::UpdateCard(const JS::PlayerCard& card) {
    const auto held =
        std::find_if(_cards.begin(), _cards.end(), [&](const JS::PlayerCard& c) { return c.CardId == card.CardId; });
    if (held == _cards.end()) return;
    *held = card;
    // The record may have a new level, so its entry is joined again. Without a map nothing is
    // needed, as the next lookup builds one from the changed list.
    if (_map) {
        if (auto it = _map->find(card.CardId); it != _map->end()) it->second = CardInfo(Master(), *held);
    }
}

void PlayerData::AddCardCount(std::int32_t cardId, std::int32_t quantity, std::optional<std::int32_t> playerCardId) {
    if (CardInfo* info = GetCardByCardId(cardId)) {
        // Writes through to the record in _cards. The entry needs no new join, as definition and
        // next-level cost do not depend on the count.
        info->PlayerData->Count += quantity;
    } else {
        JS::PlayerCard card;
        card.Id = playerCardId.value_or(0);
        card.CardId = cardId;
        card.Level = 1;
        card.Count = quantity;
        _cards.push_back(card);
        // Adding to the list may have moved every record, so the existing entries are repointed
        // before the new one is added. The lookup at the top has already built the map, which the
        // insertion below relies on.
        RepointMap();
        _map->insert_or_assign(cardId, CardInfo(Master(), _cards.back()));
        std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
        if (std::find(newIds.begin(), newIds.end(), cardId) == newIds.end()) newIds.push_back(cardId);
        if (PlayerDataHost* host = Host()) host->SetBadge(BadgeTarget::DeckNew, true, 0);
        StoreNewCardIds(newIds);
    }
    OnCardCountChanged();
}

// An unowned card has no record id, so the card id itself comes back.
std::int32_t PlayerData::ToPlayerCardId(std::int32_t cardId) {
    const CardInfo* info = GetCardByCardId(cardId);
    return info != nullptr ? info->PlayerData->Id : cardId;
}

void PlayerData::ToPlayerCardIds(JS::PlayerDeckSetRequest& request) {
    for (auto& deck : request.Deck) {
        // Overwrites the card id with the record id in the same field, so a request must be
        // converted only once; a second pass would look record ids up as card ids.
        for (auto& card : deck.Cards) card.Id = ToPlayerCardId(card.Id);
    }
}

void PlayerData::ReplaceCards(std::vector<JS::PlayerCard> cards) {
    _cards = std::move(cards);
    // The old entries point at the replaced records; the next lookup joins the new ones.
    _map.reset();
}

}  // namespace Modules
