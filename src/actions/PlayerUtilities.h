#pragma once
// The player actions: the one place where screens ask for a change of the player's state.
//
// Each action checks its game rule against the local store, changes the store at once (so every screen
// shows the result), then queues its request through the endpoint wrapper; the reply later replaces the
// records it carries. A refused action changes nothing, sends nothing and answers false (or calls back
// with an empty result at once). A local change is never rolled back when its request fails: the queue's
// retry, dialog or return to the title takes over, and the next reply that carries the records sets them.
//
// Chest openings are not predicted: what the player pays is spent locally, and when the reply arrives
// the contents are the difference between the reply's records and the store, computed before the store
// takes the records over.
//
// Main thread only. The store and the master data are looked up at every call (each data setup
// replaces both); without either every action refuses.

#include "platform/device/RuntimePlatform.h"
#include "playerdata/PlayerData.h"
#include "schema/BattleMatching.h"
#include "schema/ChestSlot.h"
#include "schema/CommonBattleReplayDefinitionsBattleReplay.h"
#include "schema/GlobalGuild.h"
#include "schema/MissionPresentRanking.h"
#include "schema/MissionStages.h"
#include "schema/PlayerAccount.h"
#include "schema/PlayerData.h"
#include "schema/ShopChestReceipt.h"
#include "schema/ShopChests.h"
#include "schema/ShopGems.h"
#include "schema/ShopPacks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Modules {

// Where local gains of gold and gems are shown counting up (the header); every member does nothing by
// default.
class ICurrencyCountUp {
public:
    virtual ~ICurrencyCountUp() = default;
    virtual void GoldCountUp(std::int32_t /*newTotal*/, std::int32_t /*gained*/) {}
    virtual void GemCountUp(std::int32_t /*newTotal*/, std::int32_t /*gained*/) {}
};

class PlayerUtilities {
public:
    // What a chest gave: currencies, experience and copies per card id.
    struct ChestContents {
        std::int32_t Gem = 0;
        std::int32_t Gold = 0;
        std::int32_t Exp = 0;
        std::map<std::int32_t, std::int32_t> Cards;
    };
    // gems, gold, experience and copies per card id; all 0 and null for a refusal.
    using ChestCallback =
        std::function<void(std::int32_t gem, std::int32_t gold, std::int32_t exp, const std::map<std::int32_t, std::int32_t>* cards)>;
    using GuildMembers = std::vector<Zorvane::JsonSchema::CommonGlobalGuildMembersDefinitionsGlobalGuildMember>;
    // The reply's player data, guild and members (each may be null), valid during the call only.
    using PlayerInfoCallback = std::function<void(const Zorvane::JsonSchema::PlayerData*,
                                                  const Zorvane::JsonSchema::GlobalGuild*, const GuildMembers*)>;
    using MissionListCallback = std::function<void(const std::vector<Zorvane::JsonSchema::PlayerMission>*)>;
    using ReplayListCallback =
        std::function<void(const std::vector<Zorvane::JsonSchema::CommonBattleReplayDefinitionsBattleReplay>*)>;
    using RankingCallback = std::function<void(const Zorvane::JsonSchema::RankingGetResponse*)>;
    using ReceiptCallback = std::function<void(bool)>;

    PlayerUtilities() = delete;

    // The count-up of local gains; null shows none. Must outlive its use.
    static void SetCurrencyCountUp(ICurrencyCountUp* sink);
    // The store whose receipts are sent: "android" and the Android item code on Android, else "ios".
    static void SetRuntimePlatform(Platform::Device::RuntimePlatform platform);

    // ---- profile ----
    // For an id of 0 or less, three nulls at once.
    static void PlayerInfoGet(std::int32_t playerId, PlayerInfoCallback callback);
    static bool PlayerNameSet(const std::string& name);
    // Applies the rank-up rule to the cumulative experience; sends nothing. Always true.
    static bool AddExp(std::int32_t gained);

    // ---- cards ----
    static bool CardLevelUp(std::int32_t cardId);
    // Today's offer of the card (empty or today's local date), or null when it is not on offer.
    static PlayerData::CardShopEntry* GetCardShop(std::int32_t cardId);
    // Copies bought today, or -1 when the card is not on offer.
    static std::int32_t UnitBuyCount(std::int32_t cardId);
    // Copies still for sale today; 0 when the card is not on offer.
    static std::int32_t UnitBuyCapacity(std::int32_t cardId);
    // Gold for the next count copies: the k-th copy of a day costs k times the rarity's initial gold.
    // 0 (which refuses the purchase) for no copies, a card without a price, or a sum past int32.
    static std::int32_t UnitBuyCost(std::int32_t cardId, std::int32_t count);
    // publishDate: the offer's publish date the shop screen shows; the server books on that day's offer.
    static bool UnitBuy(std::int32_t cardId, std::int32_t count, const std::string& publishDate);

    // ---- shop ----
    static bool ShopSoftPurchase(std::int32_t goldCount);
    static bool ShopSpecialCardBuy(const PlayerData::SpecialCardShopEntry& offer);

    // ---- presents and missions ----
    // The present when it can be received now (status 1, not past its end time), else null.
    static PlayerData::PresentEntry* PresentGetInfo(std::int32_t presentId);
    static bool PresentGet(std::int32_t presentId);
    static void MissionListGet(MissionListCallback callback);
    static bool MissionRewardGet(const Zorvane::JsonSchema::MissionStages* stage);

    // ---- replays and rankings ----
    static bool BattleReplayView(std::int32_t battleReplayId);
    // A free single battle needs a league of 0 or more; otherwise null at once.
    static void RecommendBattleReplayGet(Zorvane::JsonSchema::BattleType battleType, std::optional<std::int32_t> league,
                                         ReplayListCallback callback);
    // Types 1 to 4; any other calls back with null at once.
    static void RankingGet(std::int32_t type, RankingCallback callback);

    // ---- chests ----
    // Guesses the slot's release time (now + the chest's wait) until the reply's slots replace it.
    static bool BattleChestUnlockStart(std::int32_t slotId, std::int32_t chestId);
    // Gems to open the slot's chest now: one per started 600 s of waiting; 0 once released or for a
    // slot without a known chest.
    static std::int32_t ChestOpenCost(const Zorvane::JsonSchema::ChestSlot& slot);
    // Every opening calls back exactly once: the contents, or zeros and null when refused or when the
    // request could not be made.
    static void ShopChestPurchase(const Zorvane::JsonSchema::ShopChests* row, ChestCallback callback);
    static void OpenChestSlot(const Zorvane::JsonSchema::ChestSlot* slot, bool isViewVideo, ChestCallback callback);
    // gems: what ChestOpenCost answered.
    static void OpenChestSlotGem(const Zorvane::JsonSchema::ChestSlot* slot, std::int32_t gems, ChestCallback callback);
    static void OpenLoginBonusChest(ChestCallback callback);
    static void OpenBattlePointChest(ChestCallback callback);
    // The contents of a treasure reply, then the reply's player, chest slots and cards taken over.
    static ChestContents SavePlayerDataForChestOpen(const Zorvane::JsonSchema::TreasureOpenResponse& reply);
    // The contents of a pack reply's player data, then the whole record taken over. The pack row does
    // not enter.
    static ChestContents SavePlayerDataForShopPack(const Zorvane::JsonSchema::PackReceiptVerifyResponse& reply,
                                                   const Zorvane::JsonSchema::ShopPacks* pack);

    // ---- store receipts ----
    // True when the server accepted the receipt; the gems and their bonus are then added.
    static void GemReceiptVerify(const Zorvane::JsonSchema::ShopGems* product, const std::string& receipt,
                                 ReceiptCallback callback);
    static void ShopPackReceiptVerify(const Zorvane::JsonSchema::ShopPacks* pack, const std::string& receipt,
                                      ChestCallback callback);
};

}  // namespace Modules
