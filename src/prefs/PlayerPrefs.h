#pragma once
// Typed, process-wide preferences over the engine's key-value store.
//
// Keys are stored either under the server-variant prefix ("production." by default), which keeps the
// values of different game servers apart, or raw (debug switches, frame rate, locale). Reads go through
// two caches (integers, texts) keyed by the full key; the first read of an absent key caches the default
// it was given. A write that changes nothing is skipped; any other write reaches the store and is saved
// at once. A value the cache holds only as a read default counts as not stored, so writing it does save.
// Inside a SaveBatch the writes still reach the store at once but share one save at the batch's end, so
// a group of writes (one reply's sync sections) costs one durable save instead of one each.
//
// Special forms: the login token is AES-enciphered (AES.h); the sync sections are digest-guarded texts
// "digest,payload"; the guild card-request table is a Base64 object value; integer lists are
// comma-joined. The clock helpers add the server's offset to the injected device clock.
//
// Single-threaded: used from the main thread only (GameServiceUserId may be set from a sign-in callback).

#include "battle_core/control/BattleOptions.h"
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "platform/crypto/Crypto.h"
#include "platform/prefstore/IPrefStore.h"
#include "prefs/PlayerPrefsHost.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

// The binary form of an object value. Specialise for each stored type: Write gives the bytes, Read gives
// nothing for bytes that are not a value of that type.
template <class T>
struct PrefsObjectCodec;

// Card request id to donated count.
using CardRequestTable = std::map<std::int32_t, std::int32_t>;

template <>
struct PrefsObjectCodec<CardRequestTable> {
    static std::vector<std::uint8_t> Write(const CardRequestTable& table);
    static std::optional<CardRequestTable> Read(std::span<const std::uint8_t> bytes);
};

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    struct IntRect {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        IntRect() = default;
        IntRect(std::int32_t width, std::int32_t height) : Width(width), Height(height) {}
        bool operator==(const IntRect&) const = default;
    };

    enum class StoreReviewStatus : std::int32_t { Request = 0, Later = 1, Deny = 2 };

    static constexpr std::string_view LocaleJapanese = "ja";
    static constexpr std::string_view LocaleEnglish = "en";
    static constexpr std::string_view LocaleKorean = "kr";
    static constexpr std::string_view LocaleChineseSimplified = "zh-CN";
    static constexpr std::string_view LocaleChineseTraditional = "zh-TW";
    static constexpr std::string_view LocaleUnknown = "unknown";

    // Writes made while a batch lives are saved once, when the outermost batch ends. Commit ends it with
    // that save and throws what the store throws; a batch left without Commit (an exception unwinding)
    // still saves, logging instead of throwing.
    class SaveBatch {
    public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
        void Commit();

    private:
        bool _ended = false;
    };

    // Key texts.
    static constexpr std::string_view PrefsKeyDebugOverlayEnable = "Debug.DebugOverlay";
    static constexpr std::string_view PrefsKeyNetworkOverlayEnable = "Debug.NetworkOverlay";
    static constexpr std::string_view PrefsKeyLocalDebugMode = "Debug.LocalDebugMode";
    static constexpr std::string_view PrefsKeyNotUseSSLModel = "Debug.NotUseSSLMode";
    static constexpr std::string_view PrefsKeyBattleMapLines = "Debug.BattleMapLines";
    static constexpr std::string_view PrefsKeyBattleRootLines = "Debug.BattleRootLines";
    static constexpr std::string_view PrefsKeyBattleUnitLines = "Debug.BattleUnitLines";
    static constexpr std::string_view PrefsKeyBattleTargetLines = "Debug.BattleTargetLines";
    static constexpr std::string_view PrefsKeyFPS = "QualitySettings.FPS";
    static constexpr std::string_view PrefsKeyLocale = "UserSettings.Locale";
    static constexpr std::string_view PrefsKeyPlayerID = "Account.PlayerID";
    static constexpr std::string_view PrefsKeySetOsID = "Account.SetOsID";
    static constexpr std::string_view PrefsKeyLoginToken = "Account.LoginToken";
    static constexpr std::string_view PrefsKeyTutorialState = "Tutorial.State";
    static constexpr std::string_view PrefsKeyCardSort = "UserSettings.CardSort";
    static constexpr std::string_view PrefsKeyCardDetailType = "UserSettings.CardDetailType";
    static constexpr std::string_view PrefsKeySettingBGM = "UserSettings.BGM";
    static constexpr std::string_view PrefsKeySettingSE = "UserSettings.SE";
    static constexpr std::string_view PrefsKeySettingEmotion = "UserSettings.Emotion";
    static constexpr std::string_view PrefsKeySettingBookNotice = "UserSettings.BookNotice";
    static constexpr std::string_view PrefsKeySettingRequestNotice = "UserSettings.RequestNotice";
    static constexpr std::string_view PrefsKeySettingVideoAdd = "UserSettings.VideoAdd";
    static constexpr std::string_view PrefsKeyShopTerms = "UserSettings.ShopTerms";
    static constexpr std::string_view PrefsKeyPushEnable = "UserSettings.Push";
    static constexpr std::string_view PrefsKeyRecommendBattleReplayLeague = "RecommendBattleReplay.League";
    static constexpr std::string_view PrefsKeyRecommendBattleReplayShowIds = "RecommendBattleReplay.ShowIds";
    static constexpr std::string_view PrefsKeyBattleReplayLastSharingDateTime = "BattleReplay.LastSharingDateTime";
    static constexpr std::string_view PrefsKeyBattleReplayLocalSharedIds = "BattleReplay.LocalSharedIds";
    static constexpr std::string_view PrefsKeyBattleReplayRecommendSharedIds = "BattleReplay.RecommendSharedIds";
    static constexpr std::string_view PrefsKeyStoreReviewLastRequestedDateTimeString = "StoreReview.LastRequestedDateTime";
    static constexpr std::string_view PrefsKeyStoreReviewStatusValue = "StoreReview.StatusValue";
    static constexpr std::string_view PrefsKeyStoreReviewGetBookCount = "StoreReview.GetBookCount";
    static constexpr std::string_view PrefsKeyFirstTimeShop = "FirstTime.Shop";
    static constexpr std::string_view PrefsKeyFirstTimeRecord = "FirstTime.Record";
    static constexpr std::string_view PrefsKeyFirstTimeVideoAdd = "FirstTime.VideoAdd";
    static constexpr std::string_view PrefsKeyFirstTimeMissionList = "FirstTime.MissionList";
    static constexpr std::string_view PrefsKeyIsVisibleChestFullDialog = "FirstTime.ChestFull";
    static constexpr std::string_view PrefsKeyFirstTimeCardRequest = "FirstTime.CardRequest";
    static constexpr std::string_view PrefsKeyGuildCardRequests = "Guild.CardRequests";
    static constexpr std::string_view PrefsKeyGuildLastDisplayedDateTime = "Guild.LastDisplayedDateTime";
    static constexpr std::string_view PrefsKeyGuildJoinRequestCount = "GuildJoinRequestCount";
    static constexpr std::string_view PrefsKeyGuildJoinRequestCountResetDate = "GuildJoinRequestCountResetDateTime";
    static constexpr std::string_view PrefsKeyLeagueDetailsDisplayedLeague = "LeagueDetails.DisplayedLeague";
    static constexpr std::string_view PrefsKeyCardShopLastDate = "Shop.CardShopLastDate";
    static constexpr std::string_view PrefsKeyShopCardUpdateLastDate = "Shop.CardShopUpdateLastDate";
    static constexpr std::string_view PrefsKeyShopIsDisplayedChestInfo = "Shop.IsdisplayedChestInfo";
    static constexpr std::string_view PrefsKeyShopPackShopLastDate = "Shop.PackShopLastDate";
    static constexpr std::string_view PrefsKeyShopSpecialCardLastId = "Shop.SpecialCardLastId";
    static constexpr std::string_view PrefsKeyNewCardIdList = "Deck.NewCardIdList";
    static constexpr std::string_view PrefsKeyTopLeagueResultLastReceivedVersion = "TopLeagueResult.LastReceivedVersion";
    static constexpr std::string_view PrefsKeyPresentDeletedIds = "Present.DeletedIds";
    static constexpr std::string_view PrefsKeyRankingScheduleId = "Ranking.ScheduleId";
    static constexpr std::string_view PrefsKeyInformationLastCheckDateTime = "Information.LastCheck";
    static constexpr std::string_view PrefsKeySyncDataCardShop = "SyncData.CardShop";
    static constexpr std::string_view PrefsKeySyncDataPresent = "SyncData.Present";
    static constexpr std::string_view PrefsKeySyncDataInformation = "SyncData.Information";
    static constexpr std::string_view PrefsKeySyncDataPackShop = "SyncData.PackShop";
    static constexpr std::string_view PrefsKeySyncDataSpecialCardShop = "SyncData.SpecialCardShop";
    static constexpr std::string_view PrefsKeySyncDataRankingReward = "SyncData.RankingReward";
    static constexpr std::string_view PrefsKeySyncDataMission = "SyncData.Mission";
    static constexpr std::string_view PrefsKeySyncDataChatEngine = "SyncData.ChatEngine";

    // The keys ResetAccount deletes, in its order.
    static const std::vector<std::string_view>& ResetAccountKeys();

    // Binds the engine store, the device clock and the host, and starts a fresh run: every value of the
    // run back to its start value, caches empty, not set up. The three must outlive the binding.
    static void Attach(Platform::PrefStore::IPrefStore& store, const Common::IClock& clock, PlayerPrefsHost& host);
    static void Detach();
    // Moves on whenever a stored value may have changed (a write, a deletion, a new binding or key
    // prefix), so a reader can keep something derived from a value until the number moves.
    static std::uint64_t Revision();

    // Raw layer: the key as given.
    static bool GetBoolRaw(std::string_view key, bool defaultValue);
    static std::int32_t GetIntRaw(std::string_view key, std::int32_t defaultValue);
    static std::string GetStringRaw(std::string_view key, std::string_view defaultValue);
    static void SetBoolRaw(std::string_view key, bool value);
    static void SetIntRaw(std::string_view key, std::int32_t value);
    static void SetStringRaw(std::string_view key, std::string_view value);

    // Prefixed layer: VariantPrefix() + key.
    static bool GetBool(std::string_view key, bool defaultValue);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    static void SetBool(std::string_view key, bool value);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetString(std::string_view key, std::string_view value);
    // Remove the prefixed key from the store; neither saves nor touches the caches.
    static void DeleteKey(std::string_view key);
    static void DeleteSecureKey(std::string_view key);

    // Digest-guarded text: anything missing, malformed or failing its digest reads as defaultValue.
    static std::string CheckedGetString(std::string_view key, std::string_view defaultValue);
    static void CheckedSetString(std::string_view key, std::string_view value);
    // The stored form of a guarded text: Base64(BLAKE2b-512(P)) "," P, where P = Base64(value).
    static std::string GuardText(std::string_view value);
    static std::optional<std::string> UnguardText(std::string_view stored);

    // Enciphered text. A stored value that does not decipher reads as defaultValue (and is logged
    // without its content).
    static std::string GetSecureString(std::string_view key, std::string_view defaultValue);
    static void SetSecureString(std::string_view key, std::string_view value);

    // Object values kept as Base64 of their codec bytes. GetObject answers nothing when the key is absent
    // or the text is not a value of type T.
    template <class T>
    static std::optional<T> GetObject(std::string_view key) {
        if (!StoreHasPrefixedKey(key)) return std::nullopt;
        return Deserialize<T>(GetString(key, ""));
    }
    template <class T>
    static void SetObject(std::string_view key, const T& value) {
        SetString(key, Serialize(value));
    }
    template <class T>
    static std::string Serialize(const T& value) {
        return Platform::Crypto::Base64Encode(PrefsObjectCodec<T>::Write(value));
    }
    template <class T>
    static std::optional<T> Deserialize(std::string_view text) {
        std::vector<std::uint8_t> bytes;
        if (!TryBase64Decode(text, bytes)) return std::nullopt;
        return PrefsObjectCodec<T>::Read(bytes);
    }

    // Lists of integers: "12,7,305"; reading keeps, in order, each piece that is a 32-bit integer.
    static std::string JoinIntList(const std::vector<std::int32_t>& list);
    static std::vector<std::int32_t> ParseIntList(std::string_view text);

    // Server variant and key prefix. Setting the variant always rebuilds the prefix and clears the caches.
    static const std::string& ServerVariant();
    static void SetServerVariant(std::string_view variant);
    static const std::string& VariantPrefix();
    static void UpdateVariantPrefix();

    // Once per run: copies the server code and applies the stored switches (overlays, frame rate,
    // sound) to the engine without writing them. Later calls do nothing.
    static void SetupSystem();
    static bool IsInitialized();
    // Deletes the account keys, saves, clears the caches and has the replay store delete local records.
    static void ResetAccount();

    // Typed properties, one per key.
    static bool DebugOverlayEnable();
    static void SetDebugOverlayEnable(bool value);
    static bool NetworkOverlayEnable();
    static void SetNetworkOverlayEnable(bool value);
    static bool LocalDebugMode();
    static void SetLocalDebugMode(bool value);
    static bool NotUseSSLModel();
    static void SetNotUseSSLModel(bool value);
    static bool BattleMapLines();
    static void SetBattleMapLines(bool value);
    static bool BattleRootLines();
    static void SetBattleRootLines(bool value);
    static bool BattleUnitLines();
    static void SetBattleUnitLines(bool value);
    static bool BattleTargetLines();
    static void SetBattleTargetLines(bool value);
    static std::int32_t FPS();
    static void SetFPS(std::int32_t value);
    static std::string Locale();
    static void SetLocale(std::string_view value);
    static std::int32_t PlayerID();
    static void SetPlayerID(std::int32_t value);
    static std::string SetOsID();
    static void SetSetOsID(std::string_view value);
    static std::string LoginToken();
    static void SetLoginToken(std::string_view value);
    static std::int32_t TutorialState();
    static void SetTutorialState(std::int32_t value);
    static std::int32_t CardSort();
    static void SetCardSort(std::int32_t value);
    static bool CardDetailType();
    static void SetCardDetailType(bool value);
    static bool SettingBGM();
    static void SetSettingBGM(bool value);
    static bool SettingSE();
    static void SetSettingSE(bool value);
    static bool SettingEmotion();
    static void SetSettingEmotion(bool value);
    static bool SettingBookNotice();
    static void SetSettingBookNotice(bool value);
    static bool SettingRequestNotice();
    static void SetSettingRequestNotice(bool value);
    static bool SettingVideoAdd();
    static void SetSettingVideoAdd(bool value);
    static bool ShopTerms();
    static void SetShopTerms(bool value);
    static bool PushEnable();
    static void SetPushEnable(bool value);
    static std::int32_t RecommendBattleReplayLeague();
    static void SetRecommendBattleReplayLeague(std::int32_t value);
    static std::string RecommendBattleReplayShowIds();
    static void SetRecommendBattleReplayShowIds(std::string_view value);
    static std::string BattleReplayLastSharingDateTime();
    static void SetBattleReplayLastSharingDateTime(std::string_view value);
    static std::string BattleReplayLocalSharedIds();
    static void SetBattleReplayLocalSharedIds(std::string_view value);
    static std::string BattleReplayRecommendSharedIds();
    static void SetBattleReplayRecommendSharedIds(std::string_view value);
    static std::string StoreReviewLastRequestedDateTimeString();
    static void SetStoreReviewLastRequestedDateTimeString(std::string_view value);
    static StoreReviewStatus StoreReviewStatusValue();
    static void SetStoreReviewStatusValue(StoreReviewStatus value);
    static std::int32_t StoreReviewGetBookCount();
    static void SetStoreReviewGetBookCount(std::int32_t value);
    static std::int32_t FirstTimeShop();
    static void SetFirstTimeShop(std::int32_t value);
    static std::int32_t FirstTimeRecord();
    static void SetFirstTimeRecord(std::int32_t value);
    static std::int32_t FirstTimeVideoAdd();
    static void SetFirstTimeVideoAdd(std::int32_t value);
    static std::int32_t FirstTimeMissionList();
    static void SetFirstTimeMissionList(std::int32_t value);
    static bool IsVisibleChestFullDialog();
    static void SetIsVisibleChestFullDialog(bool value);
    static std::int32_t FirstTimeCardRequest();
    static void SetFirstTimeCardRequest(std::int32_t value);
    static CardRequestTable GuildCardRequests();
    static void SetGuildCardRequests(const CardRequestTable& value);
    static std::string GuildLastDisplayedDateTime();
    static void SetGuildLastDisplayedDateTime(std::string_view value);
    static std::int32_t GuildJoinRequestCount();
    static void SetGuildJoinRequestCount(std::int32_t value);
    static std::string GuildJoinRequestCountResetDate();
    static void SetGuildJoinRequestCountResetDate(std::string_view value);
    static std::int32_t LeagueDetailsDisplayedLeague();
    static void SetLeagueDetailsDisplayedLeague(std::int32_t value);
    static std::string CardShopLastDate();
    static void SetCardShopLastDate(std::string_view value);
    static std::string ShopCardUpdateLastDate();
    static void SetShopCardUpdateLastDate(std::string_view value);
    static bool ShopIsDisplayedChestInfo();
    static void SetShopIsDisplayedChestInfo(bool value);
    static std::string ShopPackShopLastDate();
    static void SetShopPackShopLastDate(std::string_view value);
    static std::int32_t ShopSpecialCardLastId();
    static void SetShopSpecialCardLastId(std::int32_t value);
    static std::vector<std::int32_t> NewCardIdList();
    static void SetNewCardIdList(const std::vector<std::int32_t>& value);
    static std::string TopLeagueResultLastReceivedVersion();
    static void SetTopLeagueResultLastReceivedVersion(std::string_view value);
    static std::vector<std::int32_t> PresentDeletedIds();
    static void SetPresentDeletedIds(const std::vector<std::int32_t>& value);
    static std::int32_t RankingScheduleId();
    static void SetRankingScheduleId(std::int32_t value);
    static std::string InformationLastCheckDateTime();
    static void SetInformationLastCheckDateTime(std::string_view value);
    static std::string SyncDataCardShop();
    static void SetSyncDataCardShop(std::string_view value);
    static std::string SyncDataPresent();
    static void SetSyncDataPresent(std::string_view value);
    static std::string SyncDataInformation();
    static void SetSyncDataInformation(std::string_view value);
    static std::string SyncDataPackShop();
    static void SetSyncDataPackShop(std::string_view value);
    static std::string SyncDataSpecialCardShop();
    static void SetSyncDataSpecialCardShop(std::string_view value);
    static std::string SyncDataRankingReward();
    static void SetSyncDataRankingReward(std::string_view value);
    static std::string SyncDataMission();
    static void SetSyncDataMission(std::string_view value);
    static std::string SyncDataChatEngine();
    static void SetSyncDataChatEngine(std::string_view value);

    // Clock: the device's UTC time moved by the server offset (and the player's zone for the local forms).
    static Common::DateTime UtcDateTime();
    static Common::DateTime LocalDateTime();
    static std::string UtcDateTimeString();           // "yyyy-MM-dd HH:mm:ss"
    static std::string UtcYesterdayDateTimeString();  // one day earlier, same form
    static std::string LocalDateString();             // "yyyy-MM-dd"
    // Seconds, server time minus device time. Setters notify the host only on a change.
    static std::int32_t UserTimeOffset();
    static void SetUserTimeOffset(std::int32_t seconds);
    // Minutes east of UTC, stored within the zones that exist (-14 h..+14 h): a zone from a reply far
    // outside them would move the local clock off the calendar.
    static constexpr std::int32_t MinTimeZone = -14 * 60;
    static constexpr std::int32_t MaxTimeZone = 14 * 60;
    static std::int32_t TimeZone();
    static void SetTimeZone(std::int32_t minutes);

    // 3 on Android, 2 on iPhone, 1 elsewhere.
    static std::int32_t Os();
    // A new set of battle options with the four debug switches of the run; isDebug also makes every card
    // usable, lifts the time limit and sets the card levels from the host's free-battle levels.
    static BattleCore::BattleOptions GetBattleOptions(bool isDebug);

    // Values of the run, never stored.
    static bool IsAssetBundleReady();
    static void SetIsAssetBundleReady(bool value);
    // Null while not known, "" when there is none. Safe to set from the sign-in completion thread.
    static std::optional<std::string> GameServiceUserId();
    static void SetGameServiceUserId(std::optional<std::string> value);
    static bool XXX_REMOVE_ME_DebugNoEvent();
    static void SetXXX_REMOVE_ME_DebugNoEvent(bool value);
    static bool BattleInvincible();
    static void SetBattleInvincible(bool value);
    static bool PoorTower();
    static void SetPoorTower(bool value);
    static bool PlaceEveryWhere();
    static void SetPlaceEveryWhere(bool value);
    static bool Energish();
    static void SetEnergish(bool value);
    static bool WebAPIDelay();
    static void SetWebAPIDelay(bool value);
    // Screen size seen by SetupSystem.
    static IntRect DevScreen();

private:
    static void EndSaveBatch();
    static void SaveNowOrAtBatchEnd();
    static bool StoreHasPrefixedKey(std::string_view key);
    static bool TryBase64Decode(std::string_view text, std::vector<std::uint8_t>& out);
    static void ApplyDebugOverlay(bool value);
    static void ApplyNetworkOverlay(bool value);
    static void ApplyFps(std::int32_t value);
    static void ApplySettingSE(bool value);
    static void ApplySettingBGM(bool value);
};

}  // namespace Modules
