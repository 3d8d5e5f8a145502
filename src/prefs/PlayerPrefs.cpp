/*
 * Keeps the app's preferences: typed properties read and write through in-memory caches to an
 * attached store, and their side effects go to the host. A property picks its layer: raw keys are
 * shared by all server variants, prefixed keys belong to the current one, and guarded or
 * enciphered texts are built on the prefixed strings. A changed value is saved at once, or once at
 * the end of the outermost open batch. Attach has to come first; SetupSystem then fixes the
 * variant prefix before it reads any prefixed setting. Switches of the run live in memory alone
 * and are cleared by Attach and Detach.
 */
#include "prefs/PlayerPrefs.h"

#include "foundation/Errors.h"
#include "foundation/Log.h"
#include "prefs/AES.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Modules {
namespace {

using Common::DateTime;
using Common::Log;
using Platform::PrefStore::IPrefStore;
namespace Crypto = Platform::Crypto;

// A cached value and whether the store holds it; a cached read default is not stored.
template <class T>
struct CacheEntry {
    T value;
    // False for a default that was merely read; SetIntRaw and SetStringRaw then still write an
    // equal value, so that it really reaches the store.
    bool stored;
};

// Defaults of the write path's read-through of a stored key; the store has the key, so they never show.
constexpr std::int32_t kIntProbeDefault = -1;
constexpr std::string_view kStringProbeDefault = "NEVER MATCH";

// The single state behind all the static methods. StartRun clears it except for the revision and
// the three pointers, which Attach and Detach set themselves.
struct State {
    // The three pointers are borrowed, so their objects must outlive the time until Detach.
    IPrefStore* store = nullptr;
    const Common::IClock* clock = nullptr;
    PlayerPrefsHost* host = nullptr;

    std::string extraVariant;
    std::string serverVariant;
    std::string variantPrefix;
    // Both caches are indexed by the full key, prefix included. Bools are kept among the ints as 0
    // and 1.
    std::unordered_map<std::string, CacheEntry<std::int32_t>> ints;
    std::unordered_map<std::string, CacheEntry<std::string>> strings;
    bool initialized = false;
    // Not reset by StartRun: it only ever moves forward, so no reader mistakes a new run for its old one.
    std::uint64_t revision = 0;
    // Counts nested batches; only the outermost one saves, and only when a write has set the dirty
    // flag below.
    int saveBatchDepth = 0;
    bool saveBatchDirty = false;

    // Seconds added to the clock's UTC time. The time zone below counts minutes and applies to
    // local time only.
    std::int32_t userTimeOffset = 0;
    std::int32_t timeZone = 0;
    // Guards the game service id alone; the other fields are used without a lock.
    std::mutex gameServiceMutex;
    std::optional<std::string> gameServiceUserId;
    bool isAssetBundleReady = false;
    bool debugNoEvent = false;
    bool battleInvincible = false;
    bool poorTower = false;
    bool placeEveryWhere = false;
    bool energish = false;
    bool webApiDelay = false;
    // Set once the host has found the overlay. Until then applying the switch only searches for
    // it.
    bool debugOverlayKnown = false;
    bool networkOverlayKnown = false;
    PlayerPrefs::IntRect devScreen;

    // Brings a run back to its starting values. The caches must go, or values of the earlier store
    // would be served for the next one.
    void StartRun() {
        ++revision;
        extraVariant.clear();
        serverVariant.clear();
        variantPrefix.clear();
        ints.clear();
        strings.clear();
        initialized = false;
        saveBatchDepth = 0;
        saveBatchDirty = false;
        userTimeOffset = 0;
        timeZone = 0;
        {
            // The id may be read under this mutex elsewhere, so the reset takes it too; the braces
            // release it right after.
            std::lock_guard lock(gameServiceMutex);
            gameServiceUserId.reset();
        }
        isAssetBundleReady = debugNoEvent = battleInvincible = poorTower = placeEveryWhere = energish = false;
        webApiDelay = debugOverlayKnown = networkOverlayKnown = false;
        devScreen = {};
    }
};

State& S() {
    // Built on first use, so a call from another static's constructor finds it ready.
    static State state;
    return state;
}

// Answers a missing Attach with an error that names the cause. Clock and Host do the same for
// their pointers.
IPrefStore& Store() {
    if (S().store == nullptr) throw Common::NullReferenceError("PlayerPrefs used before Attach");
    return *S().store;
}

const Common::IClock& Clock() {
    if (S().clock == nullptr) throw Common::NullReferenceError("PlayerPrefs used before Attach");
    return *S().clock;
}

PlayerPrefsHost& Host() {
    if (S().host == nullptr) throw Common::NullReferenceError("PlayerPrefs used before Attach");
    return *S().host;
}

std::string Prefixed(std::string_view key) {
    // The prefix is empty until a variant is set; a prefixed key then equals its raw key.
    std::string full = S().variantPrefix;
    full += key;
    return full;
}

// Gives nothing for a language without a locale code of its own, which lets Locale fall back
// without storing a guess.
std::optional<std::string_view> LocaleFor(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Japanese: return PlayerPrefs::LocaleJapanese;
        case SystemLanguage::English: return PlayerPrefs::LocaleEnglish;
        case SystemLanguage::Korean: return PlayerPrefs::LocaleKorean;
        case SystemLanguage::ChineseSimplified: return PlayerPrefs::LocaleChineseSimplified;
        case SystemLanguage::ChineseTraditional: return PlayerPrefs::LocaleChineseTraditional;
        case SystemLanguage::Unknown:
        case SystemLanguage::Other: break;
    }
    return std::nullopt;
}

// Written out so that the result depends neither on the C locale nor on the sign of char, both of
// which matter to std::isspace.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal signed 32-bit integer with optional surrounding white space and sign.
std::optional<std::int32_t> ParseInt32(std::string_view piece) {
    while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so the plus is cut off here. The second test
    // refuses "+-5", which would otherwise be read as -5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be used up: "12x" stops early and 2147483648 is out of range, so both
    // give nothing, as does a piece of mere spaces.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

// The 64 digest bytes become 88 Base64 characters, none of them a comma, so GuardText can use a
// comma as separator.
std::string Base64Digest(std::string_view payload) {
    auto digest = Crypto::Blake2b512(Crypto::AsBytes(payload));
    return Crypto::Base64Encode(digest);
}

}  // namespace

// ---- binding -------------------------------------------------------------------------------------

void PlayerPrefs::Attach(IPrefStore& store, const Common::IClock& clock, PlayerPrefsHost& host) {
    // Clearing comes before the new pointers, so no cached value of the former store survives. The
    // initialized flag falls as well, and SetupSystem has to run again for the new host.
    S().StartRun();
    S().store = &store;
    S().clock = &clock;
    S().host = &host;
}

void PlayerPrefs::Detach() {
    // With the caches empty, a later read goes on to Store and throws instead of answering from
    // the ended run.
    S().StartRun();
    S().store = nullptr;
    S().clock = nullptr;
    S().host = nullptr;
}

// ---- raw layer -----------------------------------------------------------------------------------

bool PlayerPrefs::GetBoolRaw(std::string_view key, bool defaultValue) {
    // Any stored number other than 0 reads as true.
    return GetIntRaw(key, defaultValue ? 1 : 0) != 0;
}

// Answers from the cache when it can. The first read of a missing key also caches the default it
// was given, so a later read with another default gets the first one until the key is written or
// the caches are cleared.
std::int32_t PlayerPrefs::GetIntRaw(std::string_view key, std::int32_t defaultValue) {
    auto& cache = S().ints;
    std::string full(key);
    if (auto it = cache.find(full); it != cache.end()) return it->second.value;
    IPrefStore& store = Store();
    // Asked separately because the value alone cannot tell a stored number from an equal default.
    const bool stored = store.HasKey(full);
    const std::int32_t value = stored ? store.GetInt(full, defaultValue) : defaultValue;
    cache.emplace(std::move(full), CacheEntry<std::int32_t>{value, stored});
    return value;
}

std::string PlayerPrefs::GetStringRaw(std::string_view key, std::string_view defaultValue) {
    auto& cache = S().strings;
    std::string full(key);
    if (auto it = cache.find(full); it != cache.end()) return it->second.value;
    IPrefStore& store = Store();
    // Same rule as for ints: the entry must remember whether the text came from the store or from
    // the caller.
    const bool stored = store.HasKey(full);
    std::string value = stored ? store.GetString(full, defaultValue) : std::string(defaultValue);
    cache.emplace(std::move(full), CacheEntry<std::string>{value, stored});
    return value;
}

void PlayerPrefs::SetBoolRaw(std::string_view key, bool value) { SetIntRaw(key, value ? 1 : 0); }

// Writes only a real change. The value goes to the store before the cache, so if the store throws,
// the cache still shows the old value.
void PlayerPrefs::SetIntRaw(std::string_view key, std::int32_t value) {
    auto& cache = S().ints;
    std::string full(key);
    IPrefStore& store = Store();
    auto it = cache.find(full);
    // An uncached key is read in first, so that the comparison below can also skip a value the
    // store already holds.
    if (it == cache.end() && store.HasKey(full)) {
        GetIntRaw(full, kIntProbeDefault);
        it = cache.find(full);
    }
    // A default of 5 that was only read is cached as not stored, so setting 5 still writes it.
    // Once it is stored, setting 5 again costs neither a write nor a save.
    if (it != cache.end() && it->second.stored && it->second.value == value) return;
    ++S().revision;
    store.SetInt(full, value);
    cache.insert_or_assign(std::move(full), CacheEntry<std::int32_t>{value, true});
    // Comes last. A failed save throws to the caller, but the store and the cache already hold the
    // new value.
    SaveNowOrAtBatchEnd();
}

// Follows the steps of SetIntRaw with the string cache. Texts are compared in their stored form,
// which for an enciphered value is the cipher text.
void PlayerPrefs::SetStringRaw(std::string_view key, std::string_view value) {
    auto& cache = S().strings;
    std::string full(key);
    IPrefStore& store = Store();
    auto it = cache.find(full);
    if (it == cache.end() && store.HasKey(full)) {
        GetStringRaw(full, kStringProbeDefault);
        it = cache.find(full);
    }
    if (it != cache.end() && it->second.stored && it->second.value == value) return;
    ++S().revision;
    store.SetString(full, value);
    // The cache keeps its own copy, since the view may point into a text that ends with the call.
    cache.insert_or_assign(std::move(full), CacheEntry<std::string>{std::string(value), true});
    SaveNowOrAtBatchEnd();
}

void PlayerPrefs::SaveNowOrAtBatchEnd() {
    // Inside a batch the store already has the change; only the durable save waits.
    if (S().saveBatchDepth > 0) {
        S().saveBatchDirty = true;
        return;
    }
    Store().Save();
}

// Opening a batch inside another just raises the depth, so the inner one saves nothing when it
// ends.
PlayerPrefs::SaveBatch::SaveBatch() { ++S().saveBatchDepth; }

// Ends a batch that was not committed, for example when an exception leaves the scope. Its writes
// are kept and saved, not rolled back. The error is logged here because an exception leaving a
// destructor would end the program.
PlayerPrefs::SaveBatch::~SaveBatch() {
    if (_ended) return;
    try {
        EndSaveBatch();
    } catch (const std::exception& e) {
        Log::Error(std::string("preferences: saving a batch of writes failed: ") + e.what());
    }
}

void PlayerPrefs::SaveBatch::Commit() {
    if (_ended) return;
    // Set before the save: if EndSaveBatch throws, the destructor must not lower the depth a
    // second time. Unlike the destructor, Commit lets the caller see the failure.
    _ended = true;
    EndSaveBatch();
}

void PlayerPrefs::EndSaveBatch() {
    State& s = S();
    // The order of the tests matters. Depth 0 returns before the decrement, so a batch that
    // outlives its run cannot push the depth below zero; depth 2 drops to 1 and leaves the save to
    // the outer batch; depth 1 drops to 0 and goes on only when something was written.
    if (s.saveBatchDepth == 0 || --s.saveBatchDepth > 0 || !s.saveBatchDirty) return;
    // Cleared first: a failed save leaves the changes in the store, and the next save carries them.
    s.saveBatchDirty = false;
    Store().Save();
}

// ---- prefixed layer ------------------------------------------------------------------------------

bool PlayerPrefs::GetBool(std::string_view key, bool defaultValue) { return GetBoolRaw(Prefixed(key), defaultValue); }
// The prefix is added at each call, so after a change of variant the same key names another value.
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return GetIntRaw(Prefixed(key), defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return GetStringRaw(Prefixed(key), defaultValue);
}
void PlayerPrefs::SetBool(std::string_view key, bool value) { SetBoolRaw(Prefixed(key), value); }
void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { SetIntRaw(Prefixed(key), value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { SetStringRaw(Prefixed(key), value); }
// Removes the key from the store only; it neither saves nor touches the caches. ResetAccount does
// both after its last deletion.
void PlayerPrefs::DeleteKey(std::string_view key) {
    ++S().revision;
    Store().DeleteKey(Prefixed(key));
}
// An enciphered value lies under an ordinary prefixed key, so deleting it takes the same step as
// DeleteKey.
void PlayerPrefs::DeleteSecureKey(std::string_view key) {
    ++S().revision;
    Store().DeleteKey(Prefixed(key));
}
// Asks the store itself, because a cached entry may be nothing more than a default.
bool PlayerPrefs::StoreHasPrefixedKey(std::string_view key) { return Store().HasKey(Prefixed(key)); }

// ---- guarded, secure, object and list values -----------------------------------------------------

std::string PlayerPrefs::GuardText(std::string_view value) {
    // Base64 hides any commas of the value, and the digest is taken over this encoded form. "1,2"
    // becomes "MSwy", so the stored text is the digest, a comma and "MSwy".
    std::string payload = Crypto::Base64Encode(Crypto::AsBytes(value));
    return Base64Digest(payload) + "," + payload;
}

// Undoes GuardText and gives nothing for a text that does not have its form or whose digest
// differs.
std::optional<std::string> PlayerPrefs::UnguardText(std::string_view stored) {
    const auto comma = stored.find(',');
    // Exactly one comma is allowed; none or a second one means the text was not written by
    // GuardText.
    if (comma == std::string_view::npos || stored.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view digest = stored.substr(0, comma);
    const std::string_view payload = stored.substr(comma + 1);
    // Compared over the payload as stored, before decoding, so a damaged payload is never decoded.
    if (Base64Digest(payload) != digest) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!TryBase64Decode(payload, bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

std::string PlayerPrefs::CheckedGetString(std::string_view key, std::string_view defaultValue) {
    std::string stored = GetString(key, defaultValue);
    // A missing key comes back as the plain default, which carries no digest and must not be
    // unguarded.
    if (stored == defaultValue) return std::string(defaultValue);
    auto value = UnguardText(stored);
    // A damaged text ends like a missing one: the caller gets the default and is not told the
    // difference.
    return value ? std::move(*value) : std::string(defaultValue);
}

void PlayerPrefs::CheckedSetString(std::string_view key, std::string_view value) { SetString(key, GuardText(value)); }

std::string PlayerPrefs::GetSecureString(std::string_view key, std::string_view defaultValue) {
    const std::string stored = GetString(key, defaultValue);
    // An empty stored text counts as readable and gives an empty value, so a missing key with an
    // empty default returns here without a warning.
    if (auto plain = AES::TryDecryptAES(stored)) return std::move(*plain);
    // A value that does not decipher is no value: handing it on would send garbage as a credential.
    if (stored != defaultValue) {
        // The log names the key but not the text held under it.
        Log::Warning("preferences: the enciphered value of " + std::string(key) + " cannot be read; ignored");
    }
    return std::string(defaultValue);
}

void PlayerPrefs::SetSecureString(std::string_view key, std::string_view value) {
    // Each encryption takes a fresh IV, so the same value gives a different text every time and
    // SetStringRaw sees a change. A caller that wants to avoid needless saves compares the plain
    // values first, as SetLoginToken does.
    SetString(key, AES::EncryptAES(value));
}

// Turns the decoder's exception into false. The assignment happens only after a successful decode,
// so a failure leaves the output as it was.
bool PlayerPrefs::TryBase64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    try {
        out = Crypto::Base64Decode(text);
        return true;
    } catch (const Crypto::CryptoError&) {
        return false;
    }
}

// Gives "3,14,15" for those three numbers and an empty text for an empty list; ParseIntList reads
// both back.
std::string PlayerPrefs::JoinIntList(const std::vector<std::int32_t>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}

// Pieces that are no 32-bit integer are dropped and the rest kept: "3,,x, 7" gives 3 and 7. An
// empty text is a single empty piece and so gives an empty list.
std::vector<std::int32_t> PlayerPrefs::ParseIntList(std::string_view text) {
    std::vector<std::int32_t> list;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (auto value = ParseInt32(piece)) list.push_back(*value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return list;
}

namespace {
constexpr char kTableTag[4] = {'T', 'I', 'I', '1'};  // table of int32 to int32, version 1

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. Negative
// numbers pass through as their unsigned bit pattern.
void PutI32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Does not check the range; the caller makes sure that four bytes follow the position.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}
}  // namespace

// Lays out four tag bytes, four bytes of count, then eight bytes per entry, so a table of two
// entries takes 24 bytes. Read relies on exactly this layout.
std::vector<std::uint8_t> PrefsObjectCodec<CardRequestTable>::Write(const CardRequestTable& table) {
    std::vector<std::uint8_t> out(std::begin(kTableTag), std::end(kTableTag));
    PutI32(out, static_cast<std::uint32_t>(table.size()));
    for (const auto& [id, count] : table) {
        PutI32(out, static_cast<std::uint32_t>(id));
        PutI32(out, static_cast<std::uint32_t>(count));
    }
    return out;
}

std::optional<CardRequestTable> PrefsObjectCodec<CardRequestTable>::Read(std::span<const std::uint8_t> bytes) {
    // Tag and count need 8 bytes; a shorter text must be refused before either is looked at.
    if (bytes.size() < 8 || !std::equal(std::begin(kTableTag), std::end(kTableTag), bytes.begin())) return std::nullopt;
    const std::uint32_t count = GetU32(bytes, 4);
    // Dividing the real length avoids multiplying an untested count, which could overflow. For 24
    // bytes, 16 / 8 matches a count of 2; for 27 bytes the quotient is still 2, but the remainder
    // of 3 refuses the text.
    if ((bytes.size() - 8) / 8 != count || (bytes.size() - 8) % 8 != 0) return std::nullopt;
    CardRequestTable table;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entry i starts at 8 + 8 * i with its id, and its count follows four bytes later: entry 1
        // has them at 16 and 20. The length check above keeps both reads in range.
        const auto id = static_cast<std::int32_t>(GetU32(bytes, 8 + 8 * i));
        const auto donated = static_cast<std::int32_t>(GetU32(bytes, 12 + 8 * i));
        if (!table.emplace(id, donated).second) return std::nullopt;  // a written table has unique ids
    }
    return table;
}

// ---- variant, set-up and reset -------------------------------------------------------------------

const std::string& PlayerPrefs::ServerVariant() { return S().serverVariant; }

// Switches every prefixed key at once; nothing is moved or copied from the keys of the earlier
// variant.
void PlayerPrefs::SetServerVariant(std::string_view variant) {
    S().serverVariant = std::string(variant);
    UpdateVariantPrefix();
}

const std::string& PlayerPrefs::VariantPrefix() { return S().variantPrefix; }

void PlayerPrefs::UpdateVariantPrefix() {
    State& s = S();
    // The prefixed keys now name other values, so for a reader that watches the revision this
    // counts as a change.
    ++s.revision;
    s.variantPrefix = s.extraVariant + s.serverVariant;
    // The dot is added only to a non-empty variant: "dev" turns the key Foo into "dev.Foo", while
    // an empty variant leaves it as Foo.
    if (!s.variantPrefix.empty()) s.variantPrefix += '.';
    // Entries of the earlier prefix are of no more use; every value is read from the store again
    // when next asked for.
    s.ints.clear();
    s.strings.clear();
}

// Applies the stored settings to the host once per run. A failure outside the overlay part leaves
// the initialized flag false, so the next call goes through all the steps again.
void PlayerPrefs::SetupSystem() {
    State& s = S();
    if (s.initialized) return;
    // Must come first: the sound settings below have prefixed keys and would otherwise be read
    // without the server's prefix.
    SetServerVariant(Host().ServerCode());
    // Assigning a switch its own value writes nothing; only the side effects of the setters run.
    try {
        // With nothing known yet, these two calls only let the host look for the overlays; showing
        // or hiding starts with a later call. A failure here is logged and does not stop the rest.
        ApplyDebugOverlay(DebugOverlayEnable());
        ApplyNetworkOverlay(NetworkOverlayEnable());
    } catch (const std::exception& e) {
        Log::Warning(std::string("preferences: overlay set-up failed: ") + e.what());
    }
    ApplyFps(FPS());
    s.devScreen = IntRect(Host().ScreenWidth(), Host().ScreenHeight());
    ApplySettingSE(SettingSE());
    ApplySettingBGM(SettingBGM());
    // Set last, so that it stands for a set-up that went through to the end.
    s.initialized = true;
}

bool PlayerPrefs::IsInitialized() { return S().initialized; }

// Grows with each changed value, key deletion, prefix change and new run. A reader that keeps the
// number can skip reading again while it is the same.
std::uint64_t PlayerPrefs::Revision() { return S().revision; }

// Names what belongs to the account, including the stored sync sections, which would otherwise
// show the former player's data. Sound, language and frame-rate settings are not in the list and
// survive a reset.
const std::vector<std::string_view>& PlayerPrefs::ResetAccountKeys() {
    static const std::vector<std::string_view> keys = {
        PrefsKeyPlayerID,
        PrefsKeySetOsID,
        PrefsKeyTutorialState,
        PrefsKeyLoginToken,
        PrefsKeyCardShopLastDate,
        PrefsKeyRankingScheduleId,
        PrefsKeyFirstTimeMissionList,
        PrefsKeySyncDataCardShop,
        PrefsKeySyncDataInformation,
        PrefsKeySyncDataPresent,
        PrefsKeySyncDataPackShop,
        PrefsKeySyncDataSpecialCardShop,
        PrefsKeySyncDataRankingReward,
        PrefsKeySyncDataMission,
        PrefsKeySyncDataChatEngine,
        PrefsKeyLeagueDetailsDisplayedLeague,
        PrefsKeyIsVisibleChestFullDialog,
    };
    return keys;
}

// Deletes the account's keys under the current prefix only; the same keys of another server
// variant stay.
void PlayerPrefs::ResetAccount() {
    for (std::string_view key : ResetAccountKeys()) {
        if (key == PrefsKeyLoginToken) {
            DeleteSecureKey(key);
        } else {
            DeleteKey(key);
        }
    }
    // Saved at once: a refused account must not come back after a crash.
    Store().Save();
    // The deletions bypass the caches, which would otherwise go on answering with the old player
    // id and login token.
    S().ints.clear();
    S().strings.clear();
    // Battle records are kept by the host rather than under these keys, so they need a call of
    // their own.
    Host().DeleteAllBattleRecords();
}

// ---- properties with their own rules ---------------------------------------------------------------

void PlayerPrefs::ApplyDebugOverlay(bool value) {
    // A call that finds the overlay only remembers it and does not yet show or hide it; the
    // following calls do. As long as the overlay is not found, each call searches again.
    if (!S().debugOverlayKnown) {
        S().debugOverlayKnown = Host().FindDebugOverlay();
    } else {
        Host().ShowDebugOverlay(value);
    }
}

void PlayerPrefs::ApplyNetworkOverlay(bool value) {
    // Same two stages as the debug overlay, with a flag of its own, since one overlay may exist
    // without the other.
    if (!S().networkOverlayKnown) {
        S().networkOverlayKnown = Host().FindNetworkOverlay();
    } else {
        Host().ShowNetworkOverlay(value);
    }
}

void PlayerPrefs::ApplyFps(std::int32_t value) { Host().SetTargetFrameRate(value); }

// The setting is a switch, not a level. Effects play in two categories, menus and battle, and both
// must follow it; ApplySettingBGM does the same for music.
void PlayerPrefs::ApplySettingSE(bool value) {
    Host().SetAudioCategoryVolume("UiSe", value ? 1.0f : 0.0f);
    Host().SetAudioCategoryVolume("BattleSe", value ? 1.0f : 0.0f);
}

void PlayerPrefs::ApplySettingBGM(bool value) {
    Host().SetAudioCategoryVolume("UiBgm", value ? 1.0f : 0.0f);
    Host().SetAudioCategoryVolume("BattleBgm", value ? 1.0f : 0.0f);
}

void PlayerPrefs::SetDebugOverlayEnable(bool value) {
    // Stored first: when the save throws, the overlay is left alone. The raw key makes the switch
    // hold for all server variants.
    SetBoolRaw(PrefsKeyDebugOverlayEnable, value);
    ApplyDebugOverlay(value);
}

void PlayerPrefs::SetNetworkOverlayEnable(bool value) {
    SetBoolRaw(PrefsKeyNetworkOverlayEnable, value);
    ApplyNetworkOverlay(value);
}

void PlayerPrefs::SetFPS(std::int32_t value) {
    // A raw key like the overlay switches, while the two sound settings below are kept per server
    // variant.
    SetIntRaw(PrefsKeyFPS, value);
    ApplyFps(value);
}

void PlayerPrefs::SetSettingSE(bool value) {
    // Storing skips an unchanged value, but the volume is set on each call, so the host follows
    // even then.
    SetBool(PrefsKeySettingSE, value);
    ApplySettingSE(value);
}

void PlayerPrefs::SetSettingBGM(bool value) {
    SetBool(PrefsKeySettingBGM, value);
    ApplySettingBGM(value);
}

// A stored language wins over the device language, also after the device has been set to another
// one.
std::string PlayerPrefs::Locale() {
    std::string stored = GetStringRaw(PrefsKeyLocale, "");
    if (!stored.empty()) return stored;
    if (auto code = LocaleFor(Host().DeviceLanguage())) {
        // The detected code is stored, so detection runs only until it first succeeds.
        SetStringRaw(PrefsKeyLocale, *code);
        return std::string(*code);
    }
    // Not stored, so the next call asks the device again.
    return std::string(LocaleUnknown);
}


void PlayerPrefs::SetLoginToken(std::string_view value) {
    // Compares the plain tokens, because a newly enciphered text would differ from the stored one
    // even for the same token and cause a save each time.
    if (LoginToken() != value) SetSecureString(PrefsKeyLoginToken, value);
}

std::int32_t PlayerPrefs::RecommendBattleReplayLeague() {
    const std::int32_t stored = GetInt(PrefsKeyRecommendBattleReplayLeague, -1);
    // -1 means that no league has been chosen yet.
    if (stored != -1) return stored;
    const auto league = Host().PlayerLeague();
    // Falls back to the player's own league, or to 1 when it is unknown or not positive. The
    // answer is not stored, so it follows the player's league until a choice is set.
    return league && *league > 0 ? *league : 1;
}

std::int32_t PlayerPrefs::LeagueDetailsDisplayedLeague() {
    // The default is worked out before the read, so the host is asked even when a value is stored.
    return GetInt(PrefsKeyLeagueDetailsDisplayedLeague, Host().PlayerLeague().value_or(1));
}

PlayerPrefs::StoreReviewStatus PlayerPrefs::StoreReviewStatusValue() {
    return static_cast<StoreReviewStatus>(GetInt(PrefsKeyStoreReviewStatusValue, 0));
}

void PlayerPrefs::SetStoreReviewStatusValue(StoreReviewStatus value) {
    SetInt(PrefsKeyStoreReviewStatusValue, static_cast<std::int32_t>(value));
}

CardRequestTable PlayerPrefs::GuildCardRequests() {
    // When no table can be read, the caller gets an empty one and needs no case of its own.
    return GetObject<CardRequestTable>(PrefsKeyGuildCardRequests).value_or(CardRequestTable{});
}

void PlayerPrefs::SetGuildCardRequests(const CardRequestTable& value) { SetObject(PrefsKeyGuildCardRequests, value); }

// ---- plain properties ----------------------------------------------------------------------------

bool PlayerPrefs::DebugOverlayEnable() { return GetBoolRaw(PrefsKeyDebugOverlayEnable, false); }
bool PlayerPrefs::NetworkOverlayEnable() { return GetBoolRaw(PrefsKeyNetworkOverlayEnable, false); }
// The development switches from here to the battle lines use raw keys and so stay the same when
// the server variant changes.
bool PlayerPrefs::LocalDebugMode() { return GetBoolRaw(PrefsKeyLocalDebugMode, false); }
void PlayerPrefs::SetLocalDebugMode(bool value) { SetBoolRaw(PrefsKeyLocalDebugMode, value); }
bool PlayerPrefs::NotUseSSLModel() { return GetBoolRaw(PrefsKeyNotUseSSLModel, false); }
void PlayerPrefs::SetNotUseSSLModel(bool value) { SetBoolRaw(PrefsKeyNotUseSSLModel, value); }
bool PlayerPrefs::BattleMapLines() { return GetBoolRaw(PrefsKeyBattleMapLines, false); }
void PlayerPrefs::SetBattleMapLines(bool value) { SetBoolRaw(PrefsKeyBattleMapLines, value); }
bool PlayerPrefs::BattleRootLines() { return GetBoolRaw(PrefsKeyBattleRootLines, false); }
void PlayerPrefs::SetBattleRootLines(bool value) { SetBoolRaw(PrefsKeyBattleRootLines, value); }
bool PlayerPrefs::BattleUnitLines() { return GetBoolRaw(PrefsKeyBattleUnitLines, false); }
void PlayerPrefs::SetBattleUnitLines(bool value) { SetBoolRaw(PrefsKeyBattleUnitLines, value); }
bool PlayerPrefs::BattleTargetLines() { return GetBoolRaw(PrefsKeyBattleTargetLines, false); }
void PlayerPrefs::SetBattleTargetLines(bool value) { SetBoolRaw(PrefsKeyBattleTargetLines, value); }
// SetupSystem hands this value to the host, so a new installation starts with a target of 60
// frames.
std::int32_t PlayerPrefs::FPS() { return GetIntRaw(PrefsKeyFPS, 60); }
void PlayerPrefs::SetLocale(std::string_view value) { SetStringRaw(PrefsKeyLocale, value); }
// -1 stands for no stored player, which is also what a read gives after ResetAccount.
std::int32_t PlayerPrefs::PlayerID() { return GetInt(PrefsKeyPlayerID, -1); }
void PlayerPrefs::SetPlayerID(std::int32_t value) { SetInt(PrefsKeyPlayerID, value); }
std::string PlayerPrefs::SetOsID() { return GetString(PrefsKeySetOsID, ""); }
void PlayerPrefs::SetSetOsID(std::string_view value) { SetString(PrefsKeySetOsID, value); }
// A token that cannot be deciphered, for instance after a change of key, reads as empty, the same
// as no token.
std::string PlayerPrefs::LoginToken() { return GetSecureString(PrefsKeyLoginToken, ""); }
// The default -1 keeps a tutorial never recorded apart from a stored state 0.
std::int32_t PlayerPrefs::TutorialState() { return GetInt(PrefsKeyTutorialState, -1); }
void PlayerPrefs::SetTutorialState(std::int32_t value) { SetInt(PrefsKeyTutorialState, value); }
std::int32_t PlayerPrefs::CardSort() { return GetInt(PrefsKeyCardSort, 0); }
void PlayerPrefs::SetCardSort(std::int32_t value) { SetInt(PrefsKeyCardSort, value); }
bool PlayerPrefs::CardDetailType() { return GetBool(PrefsKeyCardDetailType, false); }
void PlayerPrefs::SetCardDetailType(bool value) { SetBool(PrefsKeyCardDetailType, value); }
// Music, effects and the notice settings below are on until the player turns them off, whereas
// PushEnable starts off.
bool PlayerPrefs::SettingBGM() { return GetBool(PrefsKeySettingBGM, true); }
bool PlayerPrefs::SettingSE() { return GetBool(PrefsKeySettingSE, true); }
bool PlayerPrefs::SettingEmotion() { return GetBool(PrefsKeySettingEmotion, true); }
void PlayerPrefs::SetSettingEmotion(bool value) { SetBool(PrefsKeySettingEmotion, value); }
bool PlayerPrefs::SettingBookNotice() { return GetBool(PrefsKeySettingBookNotice, true); }
void PlayerPrefs::SetSettingBookNotice(bool value) { SetBool(PrefsKeySettingBookNotice, value); }
bool PlayerPrefs::SettingRequestNotice() { return GetBool(PrefsKeySettingRequestNotice, true); }
void PlayerPrefs::SetSettingRequestNotice(bool value) { SetBool(PrefsKeySettingRequestNotice, value); }
bool PlayerPrefs::SettingVideoAdd() { return GetBool(PrefsKeySettingVideoAdd, true); }
void PlayerPrefs::SetSettingVideoAdd(bool value) { SetBool(PrefsKeySettingVideoAdd, value); }
bool PlayerPrefs::ShopTerms() { return GetBool(PrefsKeyShopTerms, false); }
void PlayerPrefs::SetShopTerms(bool value) { SetBool(PrefsKeyShopTerms, value); }
bool PlayerPrefs::PushEnable() { return GetBool(PrefsKeyPushEnable, false); }
void PlayerPrefs::SetPushEnable(bool value) { SetBool(PrefsKeyPushEnable, value); }
void PlayerPrefs::SetRecommendBattleReplayLeague(std::int32_t value) { SetInt(PrefsKeyRecommendBattleReplayLeague, value); }
std::string PlayerPrefs::RecommendBattleReplayShowIds() { return GetString(PrefsKeyRecommendBattleReplayShowIds, ""); }
void PlayerPrefs::SetRecommendBattleReplayShowIds(std::string_view value) { SetString(PrefsKeyRecommendBattleReplayShowIds, value); }
// Starts a day back, so that a player who has never shared has a last time that already lies in
// the past.
std::string PlayerPrefs::BattleReplayLastSharingDateTime() { return GetString(PrefsKeyBattleReplayLastSharingDateTime, UtcYesterdayDateTimeString()); }
void PlayerPrefs::SetBattleReplayLastSharingDateTime(std::string_view value) { SetString(PrefsKeyBattleReplayLastSharingDateTime, value); }
std::string PlayerPrefs::BattleReplayLocalSharedIds() { return GetString(PrefsKeyBattleReplayLocalSharedIds, ""); }
void PlayerPrefs::SetBattleReplayLocalSharedIds(std::string_view value) { SetString(PrefsKeyBattleReplayLocalSharedIds, value); }
std::string PlayerPrefs::BattleReplayRecommendSharedIds() { return GetString(PrefsKeyBattleReplayRecommendSharedIds, ""); }
void PlayerPrefs::SetBattleReplayRecommendSharedIds(std::string_view value) { SetString(PrefsKeyBattleReplayRecommendSharedIds, value); }
std::string PlayerPrefs::StoreReviewLastRequestedDateTimeString() { return GetString(PrefsKeyStoreReviewLastRequestedDateTimeString, ""); }
void PlayerPrefs::SetStoreReviewLastRequestedDateTimeString(std::string_view value) { SetString(PrefsKeyStoreReviewLastRequestedDateTimeString, value); }
std::int32_t PlayerPrefs::StoreReviewGetBookCount() { return GetInt(PrefsKeyStoreReviewGetBookCount, 0); }
void PlayerPrefs::SetStoreReviewGetBookCount(std::int32_t value) { SetInt(PrefsKeyStoreReviewGetBookCount, value); }
std::int32_t PlayerPrefs::FirstTimeShop() { return GetInt(PrefsKeyFirstTimeShop, 0); }
void PlayerPrefs::SetFirstTimeShop(std::int32_t value) { SetInt(PrefsKeyFirstTimeShop, value); }
std::int32_t PlayerPrefs::FirstTimeRecord() { return GetInt(PrefsKeyFirstTimeRecord, 0); }
void PlayerPrefs::SetFirstTimeRecord(std::int32_t value) { SetInt(PrefsKeyFirstTimeRecord, value); }
std::int32_t PlayerPrefs::FirstTimeVideoAdd() { return GetInt(PrefsKeyFirstTimeVideoAdd, 0); }
void PlayerPrefs::SetFirstTimeVideoAdd(std::int32_t value) { SetInt(PrefsKeyFirstTimeVideoAdd, value); }
std::int32_t PlayerPrefs::FirstTimeMissionList() { return GetInt(PrefsKeyFirstTimeMissionList, 0); }
void PlayerPrefs::SetFirstTimeMissionList(std::int32_t value) { SetInt(PrefsKeyFirstTimeMissionList, value); }
// ResetAccount deletes this key too, so the dialog is on again for the next account.
bool PlayerPrefs::IsVisibleChestFullDialog() { return GetBool(PrefsKeyIsVisibleChestFullDialog, true); }
void PlayerPrefs::SetIsVisibleChestFullDialog(bool value) { SetBool(PrefsKeyIsVisibleChestFullDialog, value); }
std::int32_t PlayerPrefs::FirstTimeCardRequest() { return GetInt(PrefsKeyFirstTimeCardRequest, 0); }
void PlayerPrefs::SetFirstTimeCardRequest(std::int32_t value) { SetInt(PrefsKeyFirstTimeCardRequest, value); }
// Without a stored time the answer lies one year back in UTC, so whatever is newer than that
// counts as not yet displayed.
std::string PlayerPrefs::GuildLastDisplayedDateTime() { return GetString(PrefsKeyGuildLastDisplayedDateTime, UtcDateTime().AddYears(-1).ToString()); }
void PlayerPrefs::SetGuildLastDisplayedDateTime(std::string_view value) { SetString(PrefsKeyGuildLastDisplayedDateTime, value); }
std::int32_t PlayerPrefs::GuildJoinRequestCount() { return GetInt(PrefsKeyGuildJoinRequestCount, 0); }
void PlayerPrefs::SetGuildJoinRequestCount(std::int32_t value) { SetInt(PrefsKeyGuildJoinRequestCount, value); }
// Without a stored date this is today in the player's time zone, not the UTC date.
std::string PlayerPrefs::GuildJoinRequestCountResetDate() { return GetString(PrefsKeyGuildJoinRequestCountResetDate, LocalDateString()); }
void PlayerPrefs::SetGuildJoinRequestCountResetDate(std::string_view value) { SetString(PrefsKeyGuildJoinRequestCountResetDate, value); }
void PlayerPrefs::SetLeagueDetailsDisplayedLeague(std::int32_t value) { SetInt(PrefsKeyLeagueDetailsDisplayedLeague, value); }
std::string PlayerPrefs::CardShopLastDate() { return GetString(PrefsKeyCardShopLastDate, ""); }
void PlayerPrefs::SetCardShopLastDate(std::string_view value) { SetString(PrefsKeyCardShopLastDate, value); }
std::string PlayerPrefs::ShopCardUpdateLastDate() { return GetString(PrefsKeyShopCardUpdateLastDate, ""); }
void PlayerPrefs::SetShopCardUpdateLastDate(std::string_view value) { SetString(PrefsKeyShopCardUpdateLastDate, value); }
bool PlayerPrefs::ShopIsDisplayedChestInfo() { return GetBool(PrefsKeyShopIsDisplayedChestInfo, false); }
void PlayerPrefs::SetShopIsDisplayedChestInfo(bool value) { SetBool(PrefsKeyShopIsDisplayedChestInfo, value); }
std::string PlayerPrefs::ShopPackShopLastDate() { return GetString(PrefsKeyShopPackShopLastDate, ""); }
void PlayerPrefs::SetShopPackShopLastDate(std::string_view value) { SetString(PrefsKeyShopPackShopLastDate, value); }
std::int32_t PlayerPrefs::ShopSpecialCardLastId() { return GetInt(PrefsKeyShopSpecialCardLastId, 0); }
void PlayerPrefs::SetShopSpecialCardLastId(std::int32_t value) { SetInt(PrefsKeyShopSpecialCardLastId, value); }
// Kept as comma-separated text. Unreadable pieces are dropped on reading, so a partly damaged list
// still gives its good numbers.
std::vector<std::int32_t> PlayerPrefs::NewCardIdList() { return ParseIntList(GetString(PrefsKeyNewCardIdList, "")); }
void PlayerPrefs::SetNewCardIdList(const std::vector<std::int32_t>& value) { SetString(PrefsKeyNewCardIdList, JoinIntList(value)); }
std::string PlayerPrefs::TopLeagueResultLastReceivedVersion() { return GetString(PrefsKeyTopLeagueResultLastReceivedVersion, ""); }
void PlayerPrefs::SetTopLeagueResultLastReceivedVersion(std::string_view value) { SetString(PrefsKeyTopLeagueResultLastReceivedVersion, value); }
std::vector<std::int32_t> PlayerPrefs::PresentDeletedIds() { return ParseIntList(GetString(PrefsKeyPresentDeletedIds, "")); }
void PlayerPrefs::SetPresentDeletedIds(const std::vector<std::int32_t>& value) { SetString(PrefsKeyPresentDeletedIds, JoinIntList(value)); }
std::int32_t PlayerPrefs::RankingScheduleId() { return GetInt(PrefsKeyRankingScheduleId, 0); }
void PlayerPrefs::SetRankingScheduleId(std::int32_t value) { SetInt(PrefsKeyRankingScheduleId, value); }
std::string PlayerPrefs::InformationLastCheckDateTime() { return GetString(PrefsKeyInformationLastCheckDateTime, UtcDateTime().AddYears(-1).ToString()); }
void PlayerPrefs::SetInformationLastCheckDateTime(std::string_view value) { SetString(PrefsKeyInformationLastCheckDateTime, value); }
// The sync copies go through the guarded form: a damaged copy reads as empty, and an empty text is
// what PlayerData::FromSyncDataJson treats as nothing stored.
std::string PlayerPrefs::SyncDataCardShop() { return CheckedGetString(PrefsKeySyncDataCardShop, ""); }
// The value is itself "version,json" and full of commas; the guard's Base64 keeps them from being
// taken for its own separator.
void PlayerPrefs::SetSyncDataCardShop(std::string_view value) { CheckedSetString(PrefsKeySyncDataCardShop, value); }
std::string PlayerPrefs::SyncDataPresent() { return CheckedGetString(PrefsKeySyncDataPresent, ""); }
void PlayerPrefs::SetSyncDataPresent(std::string_view value) { CheckedSetString(PrefsKeySyncDataPresent, value); }
std::string PlayerPrefs::SyncDataInformation() { return CheckedGetString(PrefsKeySyncDataInformation, ""); }
void PlayerPrefs::SetSyncDataInformation(std::string_view value) { CheckedSetString(PrefsKeySyncDataInformation, value); }
std::string PlayerPrefs::SyncDataPackShop() { return CheckedGetString(PrefsKeySyncDataPackShop, ""); }
void PlayerPrefs::SetSyncDataPackShop(std::string_view value) { CheckedSetString(PrefsKeySyncDataPackShop, value); }
std::string PlayerPrefs::SyncDataSpecialCardShop() { return CheckedGetString(PrefsKeySyncDataSpecialCardShop, ""); }
void PlayerPrefs::SetSyncDataSpecialCardShop(std::string_view value) { CheckedSetString(PrefsKeySyncDataSpecialCardShop, value); }
std::string PlayerPrefs::SyncDataRankingReward() { return CheckedGetString(PrefsKeySyncDataRankingReward, ""); }
void PlayerPrefs::SetSyncDataRankingReward(std::string_view value) { CheckedSetString(PrefsKeySyncDataRankingReward, value); }
std::string PlayerPrefs::SyncDataMission() { return CheckedGetString(PrefsKeySyncDataMission, ""); }
void PlayerPrefs::SetSyncDataMission(std::string_view value) { CheckedSetString(PrefsKeySyncDataMission, value); }
std::string PlayerPrefs::SyncDataChatEngine() { return CheckedGetString(PrefsKeySyncDataChatEngine, ""); }
void PlayerPrefs::SetSyncDataChatEngine(std::string_view value) { CheckedSetString(PrefsKeySyncDataChatEngine, value); }

// ---- clock -----------------------------------------------------------------------------------------

DateTime PlayerPrefs::UtcDateTime() {
    // The offset corrects the device clock and is the base of the UTC strings as well as of the
    // local time.
    return Clock().UtcNow() + Common::TimeSpan(S().userTimeOffset * Common::TimeSpan::TicksPerSecond);
}

DateTime PlayerPrefs::LocalDateTime() {
    // Brings both parts to seconds, in 64 bits: an offset of 30 seconds and a zone of 540 minutes
    // give 30 + 32,400 = 32,430 seconds.
    const std::int64_t seconds = std::int64_t{S().userTimeOffset} + 60 * std::int64_t{S().timeZone};
    return Clock().UtcNow() + Common::TimeSpan(seconds * Common::TimeSpan::TicksPerSecond);
}

std::string PlayerPrefs::UtcDateTimeString() { return UtcDateTime().ToString("yyyy-MM-dd HH:mm:ss"); }

std::string PlayerPrefs::UtcYesterdayDateTimeString() {
    return (UtcDateTime() - Common::TimeSpan(86'400 * Common::TimeSpan::TicksPerSecond)).ToString("yyyy-MM-dd HH:mm:ss");
}

// The day changes at the player's midnight: with a zone of 540 minutes, 20:00 UTC already belongs
// to the next date.
std::string PlayerPrefs::LocalDateString() { return LocalDateTime().ToString("yyyy-MM-dd"); }

std::int32_t PlayerPrefs::UserTimeOffset() { return S().userTimeOffset; }

void PlayerPrefs::SetUserTimeOffset(std::int32_t seconds) {
    // An unchanged offset returns early, so the host hears only of real changes.
    if (S().userTimeOffset == seconds) return;
    S().userTimeOffset = seconds;
    // Called after the new value is in place, so a host that reads the time in response gets the
    // corrected one.
    Host().OnTimeChanged();
}

std::int32_t PlayerPrefs::TimeZone() { return S().timeZone; }

void PlayerPrefs::SetTimeZone(std::int32_t minutes) {
    // Clamped before the comparison: sending the same out-of-range zone twice then counts as
    // unchanged the second time and raises no second notice.
    minutes = std::clamp(minutes, MinTimeZone, MaxTimeZone);
    if (S().timeZone == minutes) return;
    S().timeZone = minutes;
    Host().OnTimeChanged();
}

// Decided when the program is built: 3 for Android, 2 for iOS and 1 for everything else, which
// includes macOS, where TARGET_OS_IPHONE is 0.
std::int32_t PlayerPrefs::Os() {
#if defined(__ANDROID__)
    return 3;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return 2;
#else
    return 1;
#endif
}

// The four run switches are copied in both modes; card levels and the unlocked cards and time come
// in only for a debug battle.
BattleCore::BattleOptions PlayerPrefs::GetBattleOptions(bool isDebug) {
    BattleCore::BattleOptions options;
    options.IsInvincible = BattleInvincible();
    options.PoorTower = PoorTower();
    options.PlaceEveryWhere = PlaceEveryWhere();
    options.Energish = Energish();
    if (isDebug) {
        // Asked only in debug mode, so an ordinary battle does not depend on the host's
        // free-battle levels.
        const FreeBattleLevels levels = Host().FrontEndFreeBattleLevels();
        options.AllCardUsable = true;
        options.TimeLimitDisabled = true;
        options.NormalLevelInAllCards = levels.FreeBattleNormalUnitLevel;
        options.RareLevelInAllCards = levels.FreeBattleRareUnitLevel;
        options.SuperRareLevelInAllCards = levels.FreeBattleSuperRareUnitLevel;
        options.UltraLevelInAllCards = levels.FreeBattleUltraRareUnitLevel;
        // Collaboration cards take the player level, not a card level.
        options.CollaborationLevelInAllCards = levels.FreeBattlePlayerLevel;
    }
    return options;
}

// ---- values of the run -------------------------------------------------------------------------------

bool PlayerPrefs::IsAssetBundleReady() { return S().isAssetBundleReady; }
// Held in memory and cleared by StartRun, so each run has to report its bundles ready again.
void PlayerPrefs::SetIsAssetBundleReady(bool value) { S().isAssetBundleReady = value; }

std::optional<std::string> PlayerPrefs::GameServiceUserId() {
    // The id is returned as a copy made under the lock; a reference would let the caller read it
    // while another thread replaces it.
    std::lock_guard lock(S().gameServiceMutex);
    return S().gameServiceUserId;
}

void PlayerPrefs::SetGameServiceUserId(std::optional<std::string> value) {
    std::lock_guard lock(S().gameServiceMutex);
    S().gameServiceUserId = std::move(value);
}

bool PlayerPrefs::XXX_REMOVE_ME_DebugNoEvent() { return S().debugNoEvent; }
// This switch and the battle switches below are never written to the store, so they are off again
// after the next Attach.
void PlayerPrefs::SetXXX_REMOVE_ME_DebugNoEvent(bool value) { S().debugNoEvent = value; }
bool PlayerPrefs::BattleInvincible() { return S().battleInvincible; }
void PlayerPrefs::SetBattleInvincible(bool value) { S().battleInvincible = value; }
bool PlayerPrefs::PoorTower() { return S().poorTower; }
void PlayerPrefs::SetPoorTower(bool value) { S().poorTower = value; }
bool PlayerPrefs::PlaceEveryWhere() { return S().placeEveryWhere; }
void PlayerPrefs::SetPlaceEveryWhere(bool value) { S().placeEveryWhere = value; }
bool PlayerPrefs::Energish() { return S().energish; }
void PlayerPrefs::SetEnergish(bool value) { S().energish = value; }
bool PlayerPrefs::WebAPIDelay() { return S().webApiDelay; }

void PlayerPrefs::SetWebAPIDelay(bool value) {
    S().webApiDelay = value;
    // Tells the host on every call, even when the switch already had this value.
    Host().SetApiDelay(value ? 1.0 : 0.0);
}

// Holds the screen size taken by SetupSystem; a later change of the host's screen does not show
// here.
PlayerPrefs::IntRect PlayerPrefs::DevScreen() { return S().devScreen; }

}  // namespace Modules
