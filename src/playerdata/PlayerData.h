#pragma once
// The client's copy of the player's state, from login until the next data setup replaces it.
//
// The server owns all of it. Login fills it (Update, UpdateGuild, LoadSyncData, UpdateSyncData,
// UpdateCurrentCardShop), replies replace it piece by piece, and the player actions change it locally
// before the server confirms, so screens show the result at once.
//
// Sync sections: eight versioned sections (card shop, presents, information, pack shop, special card
// offer, ranking reward, missions, chat engine). Every request sends the versions held (DataHash); a
// reply's section replaces the section, its version and its stored copy "version,json" under the
// section's "SyncData." preference (digest-guarded). One reply's sections share one durable save.
// LoadSyncData reads the stored copies back at the next start; it stops at the first unreadable one.
//
// Card shop counts: a section never takes back copies bought here whose purchase the server has not
// booked yet (the purchase waits in the queue), but those copies are kept apart from the booked ones: the
// stored copy holds only booked counts, and once the queue drops the purchase unanswered (a refusal ends
// at the title) the next section of that offer sets its count as the server has it.
//
// Owned cards: a plain list of server records plus a lazily built map card id -> CardInfo whose infos
// point into the list. Invariant: while the map exists, every info points at the list's element for its
// card id (the last one when ids repeat); every operation that changes the list keeps it so. Pointers to
// infos and to card-shop entries stay valid until the next change of their list.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/Event.h"
#include "json/JsonMapper.h"
#include "playerdata/CardInfo.h"
#include "schema/CardShop.h"
#include "schema/ChestSlot.h"
#include "schema/GlobalGuild.h"
#include "schema/Player.h"
#include "schema/PlayerCard.h"
#include "schema/PlayerData.h"
#include "schema/PlayerDeck.h"
#include "schema/PlayerDeckAndCard.h"
#include "schema/SyncData.h"
#include "schema/WebApiEnvelope.h"

namespace Modules {

class PlayerData {
public:
    using CardShopEntry = Zorvane::JsonSchema::CardShop;
    using PresentEntry = Zorvane::JsonSchema::PlayerPresents;
    using InformationEntry = Zorvane::JsonSchema::CommonPlayerInformationDefinitionsPlayerInformation;
    using PackShopEntry = Zorvane::JsonSchema::CommonPlayerPackShopsDefinitionsPlayerPackShop;
    using SpecialCardShopEntry = Zorvane::JsonSchema::CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop;
    using RankingRewardEntry = Zorvane::JsonSchema::CommonPlayerRankingsDefinitionsRankingReward;
    using MissionEntry = Zorvane::JsonSchema::PlayerMission;
    using ChatEngineEntry = Zorvane::JsonSchema::CommonResponseDefinitionsChatEngine;

    // The version of a section not held.
    static constexpr std::string_view PlaceholderVersion = "________________________________";
    static constexpr std::string_view InvalidSyncDataFormat = "Invalid SyncData Format";

    // Empty records and sections with placeholder versions. Needs the preferences (today's date).
    PlayerData();
    PlayerData(const PlayerData&) = delete;
    PlayerData& operator=(const PlayerData&) = delete;

    // ---- records ----
    // Takes over the snapshot's player, chest slots, decks and cards; the totals are recomputed on the
    // next read and the bucket split counts as current.
    void Update(Zorvane::JsonSchema::PlayerData playerData);
    void UpdatePlayer(Zorvane::JsonSchema::Player player);
    void UpdateGuild(Zorvane::JsonSchema::GlobalGuild guild);
    void UpdateChestSlots(std::vector<Zorvane::JsonSchema::ChestSlot> chestSlots);
    // A snapshot of the current player, cards, chest slots and decks.
    Zorvane::JsonSchema::PlayerData CreatePlayerData() const;

    Zorvane::JsonSchema::Player Player;
    std::vector<Zorvane::JsonSchema::ChestSlot> ChestSlots;
    std::vector<Zorvane::JsonSchema::PlayerDeck> Deck;  // the server's order; deck n is Deck[n - 1]
    Zorvane::JsonSchema::GlobalGuild Guild;
    const std::vector<Zorvane::JsonSchema::PlayerCard>& Cards() const { return _cards; }

    // ---- currencies ----
    // The sum of the five buckets, cached until the player record changes.
    std::int32_t Gold();
    std::int32_t Gem();
    // A local change: the whole total goes into the free bucket until the server's split is fetched.
    void SetGold(std::int32_t total);
    void SetGem(std::int32_t total);
    bool GoldDetailIsValid() const { return _goldDetailIsValid; }
    void SetGoldDetailIsValid(bool value) { _goldDetailIsValid = value; }
    bool GemDetailIsValid() const { return _gemDetailIsValid; }
    void SetGemDetailIsValid(bool value) { _gemDetailIsValid = value; }
    // The buckets of Player were refreshed from the server.
    void OnUpdateCurrencyDetail();

    std::int32_t ReviewStatus() const { return _reviewStatus; }
    void SetReviewStatus(std::int32_t value) { _reviewStatus = value; }
    std::int32_t TodayRemainingBattleRewardCount() const { return _todayRemainingBattleRewardCount; }
    void SetTodayRemainingBattleRewardCount(std::int32_t value) { _todayRemainingBattleRewardCount = value; }
    // Cumulative experience at which the next rank is reached; 0 at the top rank.
    std::int32_t GetNextExp() const;

    // ---- sync sections ----
    std::vector<PresentEntry> Present;
    std::vector<PackShopEntry> PackShop;
    std::optional<SpecialCardShopEntry> SpecialCardShop;
    std::optional<RankingRewardEntry> RankingReward;
    std::vector<MissionEntry> PlayerMission;
    std::vector<InformationEntry> Information;
    std::optional<ChatEngineEntry> ChatEngine;

    const Zorvane::JsonSchema::DataHash& DataHash() const { return _dataHash; }
    void SetDataHash(Zorvane::JsonSchema::DataHash dataHash) { _dataHash = std::move(dataHash); }
    // Today's card shop: the entries of the whole section (AllCardShop) for the local date or without one.
    const std::vector<CardShopEntry*>& CardShop() const { return _currentCardShop; }
    const std::vector<CardShopEntry>& AllCardShop() const { return _cardShop; }
    const std::string& CurrentCardShopDate() const { return _currentCardShopDate; }
    // A local purchase from an offer of the card shop: its count grows now, the copies stay unbooked
    // until a section shows them booked.
    void AddCardShopCount(CardShopEntry& entry, std::int32_t count);
    // Copies of the offer bought here and not yet booked by the server.
    std::int32_t UnbookedCardShopCount(std::int32_t cardId, std::string_view publishDate) const;
    // The purchases of the unbooked copies were dropped unanswered: the next section sets those offers.
    void DropUnbookedCardShopCounts();

    void ResetDataHash(bool isConstruction);
    void ResetSyncData(bool isConstruction);
    // Reads the stored sections back; see the file comment. Catches every failure.
    void LoadSyncData();
    // Takes over the sections the reply carries (null: nothing). Fails only when a preference cannot be
    // saved; the sections taken over before then stay taken over.
    void UpdateSyncData(const Zorvane::JsonSchema::SyncData* syncData);
    void UpdateSyncData(const Zorvane::JsonSchema::SyncData& syncData) { UpdateSyncData(&syncData); }

    // "version,json".
    template <class T>
    static std::string ToSyncDataJson(std::string_view version, const std::vector<T>& data) {
        std::string text(version);
        text += ',';
        text += Zorvane::Json::JsonMapper::ToJson(data);
        return text;
    }
    // The list of a stored text and, through version, the part before its first comma. An empty text
    // answers nothing. A text without a comma fails with FormatError; JSON that is no list of T fails
    // with JsonException.
    template <class T>
    static std::optional<std::vector<T>> FromSyncDataJson(std::string_view text, std::optional<std::string>& version) {
        version.reset();
        if (text.empty()) return std::nullopt;
        const auto comma = text.find(',');
        if (comma == std::string_view::npos) throw Common::FormatError(std::string(InvalidSyncDataFormat));
        version = std::string(text.substr(0, comma));
        return Zorvane::Json::JsonMapper::ToObject<std::vector<T>>(text.substr(comma + 1));
    }

    // Joins the guild room the record names, leaves the room when it names none.
    void ConnectGuildIfJoined(const ChatEngineEntry* chatEngine);
    void UpdateCurrentCardShop(bool isConstruction);
    // The pack offer current at the local time: published at or before now and less than a day ago.
    // An offer whose date cannot be read is skipped (and logged).
    const PackShopEntry* GetCurrentPackShop() const;

    // ---- owned cards ----
    // The info of an owned card, or null; builds the map on first use.
    CardInfo* GetCardByCardId(std::int32_t cardId);
    void Setup();
    // Takes over the cards of a reply (chest or guild chest opening): each replaces the owned card with
    // its card id or is added; cards the reply does not name stay as they are.
    void UpdateCards(const std::vector<Zorvane::JsonSchema::PlayerCard>& cards);
    // Replaces the owned card with the record's card id; adds nothing.
    void UpdateCard(const Zorvane::JsonSchema::PlayerCard& card);
    // Adds copies, or the card at level 1 when it is not owned yet (marked new).
    void AddCardCount(std::int32_t cardId, std::int32_t quantity, std::optional<std::int32_t> playerCardId = std::nullopt);
    // The owned-card record id of a card id, or the card id itself when the card is not owned.
    std::int32_t ToPlayerCardId(std::int32_t cardId);
    // The deck save's last step before sending: each card id becomes its owned-card record id.
    void ToPlayerCardIds(Zorvane::JsonSchema::PlayerDeckSetRequest& request);
    // Replaces the whole card list (debug data, tests); the map is rebuilt on the next lookup.
    void ReplaceCards(std::vector<Zorvane::JsonSchema::PlayerCard> cards);

    // ---- events ----
    Common::Event<> OnPlayerStatusChanged;
    Common::Event<> OnCardLevelUp;
    Common::Event<> OnCardCountChanged;
    Common::Event<> OnChestSlotStatusChanged;
    Common::Event<> OnMissionListChanged;
    void InvokeOnPlayerStatusChanged() { OnPlayerStatusChanged(); }
    void InvokeOnCardLevelUp() { OnCardLevelUp(); }
    void InvokeOnChestSlotStatusChanged() { OnChestSlotStatusChanged(); }

private:
    using CardMap = std::unordered_map<std::int32_t, CardInfo>;
    struct UnbookedCount {
        std::int32_t CardId = 0;
        std::string PublishDate;
        std::int32_t Unbooked = 0;  // still on their way to the server
        std::int32_t Dropped = 0;   // their purchase was dropped: the next section forgets them
    };

    CardMap BuildMap();
    void RepointMap();
    void RecomputeCurrentCardShop();

    std::vector<Zorvane::JsonSchema::PlayerCard> _cards;
    std::optional<CardMap> _map;
    Zorvane::JsonSchema::DataHash _dataHash;
    std::vector<CardShopEntry> _cardShop;
    std::vector<UnbookedCount> _unbookedCardShop;
    std::vector<CardShopEntry*> _currentCardShop;
    std::string _currentCardShopDate;
    bool _goldDetailIsValid = false;
    bool _gemDetailIsValid = false;
    std::int32_t _gem = 0;
    bool _gemIsValid = false;
    std::int32_t _gold = 0;
    bool _goldIsValid = false;
    std::int32_t _reviewStatus = 0;
    std::int32_t _todayRemainingBattleRewardCount = 0;
};

}  // namespace Modules
