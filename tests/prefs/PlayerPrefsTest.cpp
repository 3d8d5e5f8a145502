/*
 * Pins down how the static preferences move values between callers, their caches and the store:
 * reads fill a cache and fall back to defaults, while effective writes go to the store and are
 * saved at once unless a SaveBatch is open. The tests look at both sides, through the preferences
 * and through the in-memory store with its saved copy and counters. Setting the server variant
 * again drops the caches, so many tests do it before a read that must come from the store. Because
 * this state is static, the fixture attaches it afresh for each test.
 */
#include "prefs/PlayerPrefs.h"

#include "PrefsTestSupport.h"
#include "foundation/Errors.h"
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

using namespace Modules;
using Common::DateTime;
using Platform::PrefStore::PrefMap;
using Platform::PrefStore::PrefValue;
using PP = Modules::PlayerPrefs;
namespace Crypto = Platform::Crypto;

namespace {

class PlayerPrefsTest : public PrefsTest::PrefsFixture {
protected:
    // Looks straight into the store, past the caches, so it needs the full key with its variant
    // prefix. An empty result means the key is absent, which a getter would hide behind its
    // default.
    std::optional<PrefValue> Stored(const std::string& fullKey) const {
        auto it = store.Current().find(fullKey);
        if (it == store.Current().end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace

TEST_F(PlayerPrefsTest, AFreshInstallReadsTheDefaultsAndWritesNothing) {
    EXPECT_EQ(PP::PlayerID(), -1);
    EXPECT_EQ(PP::TutorialState(), -1);
    EXPECT_EQ(PP::FPS(), 60);
    EXPECT_TRUE(PP::SettingBGM());
    EXPECT_TRUE(PP::SettingSE());
    EXPECT_TRUE(PP::SettingVideoAdd());
    EXPECT_FALSE(PP::ShopTerms());
    EXPECT_FALSE(PP::PushEnable());
    EXPECT_EQ(PP::CardSort(), 0);
    EXPECT_EQ(PP::LoginToken(), "");
    EXPECT_EQ(PP::SetOsID(), "");
    EXPECT_TRUE(PP::IsVisibleChestFullDialog());
    EXPECT_EQ(PP::StoreReviewStatusValue(), PP::StoreReviewStatus::Request);
    EXPECT_TRUE(PP::NewCardIdList().empty());
    EXPECT_TRUE(PP::PresentDeletedIds().empty());
    EXPECT_TRUE(PP::GuildCardRequests().empty());
    EXPECT_EQ(PP::SyncDataChatEngine(), "");
    EXPECT_FALSE(PP::LocalDebugMode());
    // Reading a default must not store it; otherwise a later change of that default would not
    // reach players who had merely read the old one.
    EXPECT_EQ(store.WriteCount(), 0);
    EXPECT_EQ(store.SaveCount(), 0);
}

TEST_F(PlayerPrefsTest, PrefixedKeysFollowTheServerVariantAndRawKeysDoNot) {
    PP::SetPlayerID(5);
    PP::SetLocale("en");
    PP::SetGuildJoinRequestCount(2);
    PP::SetShopIsDisplayedChestInfo(true);
    EXPECT_EQ(Stored("production.Account.PlayerID"), PrefValue(5));
    EXPECT_EQ(Stored("UserSettings.Locale"), PrefValue(std::string("en")));
    EXPECT_EQ(Stored("production.GuildJoinRequestCount"), PrefValue(2));       // no group
    EXPECT_EQ(Stored("production.Shop.IsdisplayedChestInfo"), PrefValue(1));  // lower-case d
    // Store keys are case-sensitive, so the spelling is part of the saved format: correcting it
    // would leave values already stored under the old key unread.
    EXPECT_FALSE(Stored("production.Shop.IsDisplayedChestInfo"));

    PP::SetServerVariant("staging");
    EXPECT_EQ(PP::VariantPrefix(), "staging.");
    // The new prefix leads to a key nobody has written, so the default comes back although
    // production still holds 5. The locale has no prefix and is shared by both servers.
    EXPECT_EQ(PP::PlayerID(), -1);
    EXPECT_EQ(PP::Locale(), "en");
    PP::SetPlayerID(7);
    EXPECT_EQ(Stored("staging.Account.PlayerID"), PrefValue(7));

    PP::SetServerVariant("production");
    EXPECT_EQ(PP::PlayerID(), 5);
    // An empty variant adds no dot either, so the lookup goes to plain "Account.PlayerID", which
    // is absent here.
    PP::SetServerVariant("");
    EXPECT_EQ(PP::VariantPrefix(), "");
    EXPECT_EQ(PP::PlayerID(), -1);
}

TEST_F(PlayerPrefsTest, SettingTheSameVariantStillClearsTheCaches) {
    EXPECT_EQ(PP::GetInt("Some.Key", 3), 3);  // caches the default 3
    store.SetInt("production.Some.Key", 9);    // changed behind the cache
    EXPECT_EQ(PP::GetInt("Some.Key", 3), 3);
    // The name is unchanged, yet the call must not return early: dropping the caches is what lets
    // the next read see the 9.
    PP::SetServerVariant("production");
    EXPECT_EQ(PP::GetInt("Some.Key", 3), 9);
}

TEST_F(PlayerPrefsTest, TheFirstReadOfAnAbsentKeyFixesItsDefaultButWritingThatDefaultIsSaved) {
    EXPECT_EQ(PP::GetIntRaw("Absent", 5), 5);
    // The first read cached 5 for this key, so the 7 passed here has no effect until the caches
    // are dropped.
    EXPECT_EQ(PP::GetIntRaw("Absent", 7), 5);
    EXPECT_EQ(PP::GetStringRaw("AbsentText", "a"), "a");
    EXPECT_EQ(PP::GetStringRaw("AbsentText", "b"), "a");
    EXPECT_EQ(store.WriteCount(), 0);

    // The cached default is not in the store, so writing it must reach the store and be saved.
    PP::SetIntRaw("Absent", 5);
    PP::SetStringRaw("AbsentText", "a");
    EXPECT_EQ(store.WriteCount(), 2);
    EXPECT_EQ(store.SaveCount(), 2);
    // Checks the saved copy and not just the current one, because a write that is never saved
    // would be lost with the process.
    EXPECT_EQ(store.Saved().at("Absent"), PrefValue(5));
    EXPECT_EQ(store.Saved().at("AbsentText"), PrefValue(std::string("a")));
}

TEST_F(PlayerPrefsTest, OnlyEffectiveWritesReachTheStoreAndEachIsSavedAtOnce) {
    PP::SetCardSort(2);
    PP::SetCardSort(2);
    // The second call finds 2 already there and stops before the store, which spares a save.
    EXPECT_EQ(store.WriteCount(), 1);
    EXPECT_EQ(store.SaveCount(), 1);

    // A value stored by an earlier run, not yet read in this one.
    store.SetInt("production.Ranking.ScheduleId", 12);
    store.SetString("production.Shop.PackShopLastDate", "2024-01-01");
    // The direct store calls above only prepare the scene; clearing the counters leaves just the
    // writes made through the preferences.
    store.ResetCounts();
    // Nothing has read this key yet, so the setter has to compare with the stored 12 itself.
    // Comparing with the cache alone would cause a needless write here.
    PP::SetRankingScheduleId(12);
    PP::SetShopPackShopLastDate("2024-01-01");
    EXPECT_EQ(store.WriteCount(), 0);
    PP::SetRankingScheduleId(13);
    PP::SetShopPackShopLastDate("2024-01-02");
    EXPECT_EQ(store.WriteCount(), 2);
    EXPECT_EQ(store.SaveCount(), 2);
    EXPECT_EQ(PP::RankingScheduleId(), 13);

    // Booleans are 1 and 0; any other stored integer reads as true.
    store.SetInt("production.UserSettings.ShopTerms", 42);
    PP::SetServerVariant("production");
    EXPECT_TRUE(PP::ShopTerms());
    // The stored 42 is replaced by 0, so writing a flag also brings an odd integer back to the 0
    // and 1 form.
    PP::SetShopTerms(false);
    EXPECT_EQ(Stored("production.UserSettings.ShopTerms"), PrefValue(0));
}

TEST_F(PlayerPrefsTest, TheRevisionMovesOnEveryChangeOfStoredValuesAndOnlyThen) {
    struct {
        const char* name;
        std::function<void()> step;
        bool moves;
    } const steps[] = {
        {"a read", [] { (void)PP::BattleReplayLocalSharedIds(); }, false},
        {"a write", [] { PP::SetBattleReplayLocalSharedIds("1"); }, true},
        {"the same write again", [] { PP::SetBattleReplayLocalSharedIds("1"); }, false},
        {"an integer write", [] { PP::SetCardSort(3); }, true},
        {"a deletion", [] { PP::DeleteKey(PP::PrefsKeyCardSort); }, true},
        {"a new key prefix", [] { PP::SetServerVariant("staging"); }, true},
        {"a new binding", [this] { PP::Attach(store, clock, host); }, true},
    };
    // The steps share one state and depend on their order: the repeated write needs the "1" from
    // the step before, and the deletion needs the card sort that the integer write stored.
    for (const auto& s : steps) {
        const std::uint64_t before = PP::Revision();
        s.step();
        // Only a difference is checked, not its size, so callers may compare revisions for
        // equality but should not count changes with them.
        EXPECT_EQ(PP::Revision() != before, s.moves) << s.name;
    }
}

// A batch delays only the save, never the write, so getters and the store see each value
// immediately.
TEST_F(PlayerPrefsTest, WritesInsideASaveBatchShareOneSaveAtTheOutermostEnd) {
    {
        PP::SaveBatch outer;
        PP::SetCardSort(3);
        {
            PP::SaveBatch inner;
            PP::SetSyncDataMission("1,[]");
            // The outer batch is still open, so this commit must not save; the count is still 0
            // after the next write.
            inner.Commit();
        }
        PP::SetSyncDataPresent("2,[]");
        // Every write is in the store at once; none is saved yet.
        EXPECT_EQ(store.WriteCount(), 3);
        EXPECT_EQ(store.SaveCount(), 0);
        EXPECT_EQ(PP::SyncDataMission(), "1,[]");
        outer.Commit();
        EXPECT_EQ(store.SaveCount(), 1);
        EXPECT_EQ(store.Saved().at("production.UserSettings.CardSort"), PrefValue(3));
    }
    // Leaving the scope after Commit runs the destructor, which must not save a second time.
    EXPECT_EQ(store.SaveCount(), 1);

    // A batch without an effective write saves nothing; after it, writes save at once again.
    {
        PP::SaveBatch batch;
        // 3 is the value already stored, so the batch has nothing pending and its commit leaves
        // the save count at 1.
        PP::SetCardSort(3);
        batch.Commit();
    }
    EXPECT_EQ(store.SaveCount(), 1);
    PP::SetCardSort(4);
    EXPECT_EQ(store.SaveCount(), 2);
}

// Unwinding destroys the batch without a Commit, and the destructor does the save. A batch is
// therefore no transaction: writes made before the exception are kept, not rolled back.
TEST_F(PlayerPrefsTest, ASaveBatchLeftByAnExceptionStillSavesItsWrites) {
    try {
        PP::SaveBatch batch;
        PP::SetSyncDataMission("1,[]");
        throw std::runtime_error("reply handling failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_TRUE(store.Saved().contains("production.SyncData.Mission"));
}

TEST_F(PlayerPrefsTest, GuardedTextsRoundTripAndDamagedOnesReadTheDefault) {
    // Builds the expected text independently: the Base64 digest, a comma, then the Base64 payload.
    // The digest covers the encoded payload text, not the raw value, and as Base64 has no comma,
    // the first comma separates the two parts.
    const auto storedForm = [](std::string_view value) {
        std::string payload = Crypto::Base64Encode(Crypto::AsBytes(value));
        return Crypto::Base64Encode(Crypto::Blake2b512(Crypto::AsBytes(payload))) + "," + payload;
    };
    // The samples cover an empty value, which is still stored with a digest, and values with
    // commas or non-ASCII text, which must not be confused with the separator.
    for (std::string_view value : {"", "12,[{\"id\":1,\"name\":\"カード\"}]", ",,"}) {
        SCOPED_TRACE(value);
        PP::SetSyncDataMission(value);
        EXPECT_EQ(Stored("production.SyncData.Mission"), PrefValue(storedForm(value)));
        EXPECT_EQ(PP::SyncDataMission(), value);
        PP::SetServerVariant("production");  // read back from the store, not the cache
        EXPECT_EQ(PP::SyncDataMission(), value);
    }

    const std::string good = storedForm("3,[1,2]");
    // Holds the digest alone, with neither separator nor payload.
    const std::string comma = good.substr(0, good.find(','));
    std::string payloadEdited = good;
    // Picking B when the character is already A guarantees a real change, whatever the encoded
    // text is; the same trick serves the digest below.
    payloadEdited[good.size() - 2] = payloadEdited[good.size() - 2] == 'A' ? 'B' : 'A';
    std::string digestEdited = good;
    digestEdited[0] = digestEdited[0] == 'A' ? 'B' : 'A';
    // Beyond the two edits, these break the shape: no comma, a comma too many at the end, an empty
    // digest in front, and text that has no parts at all.
    const std::string damaged[] = {payloadEdited, digestEdited, comma, good + ",", "," + good, "x"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        store.SetString("production.SyncData.Present", text);
        PP::SetServerVariant("production");
        EXPECT_EQ(PP::SyncDataPresent(), "");
        // A different default is honoured right after the previous read returned "". A damaged
        // text therefore does not fix the default of its first read, as an absent plain key does.
        EXPECT_EQ(PP::CheckedGetString(PP::PrefsKeySyncDataPresent, "fallback"), "fallback");
        EXPECT_EQ(store.Current().at("production.SyncData.Present"), PrefValue(text));  // left in place
    }
}

TEST_F(PlayerPrefsTest, TheLoginTokenIsStoredEncipheredWithAFreshIvAndNeverLogged) {
    const std::string token = "9f8e7d6c-login-token";
    PP::SetLoginToken(token);
    const auto first = std::get<std::string>(*Stored("production.Account.LoginToken"));
    EXPECT_EQ(first.find(token), std::string::npos);
    EXPECT_EQ(AES::DecryptAES(first), token);
    EXPECT_EQ(PP::LoginToken(), token);

    // The comparison has to be made on the plain token. Enciphering first would give a new text
    // each time because of the fresh IV, and every repeated call would write.
    PP::SetLoginToken(token);  // same token: nothing written
    EXPECT_EQ(store.WriteCount(), 1);

    // Another token in between forces a real second write of the first one; otherwise the setter
    // would skip it and there would be no second cipher text to compare.
    PP::SetLoginToken("other");
    PP::SetLoginToken(token);
    const auto again = std::get<std::string>(*Stored("production.Account.LoginToken"));
    EXPECT_NE(again, first);  // same token, new IV
    PP::SetServerVariant("production");
    EXPECT_EQ(PP::LoginToken(), token);

    // A stored token that does not decipher is no token.
    const std::string garbled = Crypto::Base64Encode(Crypto::Bytes(48, 0x5a));
    // The two samples fail at different stages: the hyphens of the first are outside the standard
    // Base64 alphabet, while the second has the right shape, 16 bytes of IV and two cipher blocks,
    // and fails only when deciphered.
    for (const std::string& bad : {std::string("plain-old-token"), garbled}) {
        store.SetString("production.Account.LoginToken", bad);
        PP::SetServerVariant("production");
        // AES::DecryptAES gives back such text unchanged, so the token read must not use that
        // result, or the damaged text would pass for a login token.
        EXPECT_EQ(PP::LoginToken(), "");
        EXPECT_EQ(PP::GetSecureString(PP::PrefsKeyLoginToken, ""), "");
        for (const auto& line : logLines) EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
    // Makes sure that the refusals were logged at all; with an empty log the searches for token
    // text would prove nothing.
    EXPECT_FALSE(logLines.empty());
    for (const auto& line : logLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(PlayerPrefsTest, IntegerListsJoinWithCommasAndSkipPiecesThatAreNotIntegers) {
    EXPECT_EQ(PP::JoinIntList({12, 7, 305}), "12,7,305");
    EXPECT_EQ(PP::JoinIntList({}), "");
    EXPECT_EQ(PP::JoinIntList({-1, INT_MIN}), "-1,-2147483648");
    const std::pair<std::string_view, std::vector<std::int32_t>> cases[] = {
        {"", {}},
        {"3,,x,-4", {3, -4}},
        {" 5 ,+6", {5, 6}},
        {"2147483647,2147483648,-2147483648,-2147483649", {INT_MAX, INT_MIN}},
        {"1.5,0x10,--1,+-1,+", {}},
        {",9,", {9}},
    };
    // Blanks around a piece and one leading sign are accepted. A piece outside the 32-bit range is
    // dropped, not clamped: of the four boundary numbers only 2147483647 and -2147483648 remain. A
    // piece that is only partly a number, such as "1.5", is dropped whole.
    for (const auto& [text, list] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PP::ParseIntList(text), list);
    }
    PP::SetNewCardIdList({12, 7, 305});
    EXPECT_EQ(Stored("production.Deck.NewCardIdList"), PrefValue(std::string("12,7,305")));
    EXPECT_EQ(PP::NewCardIdList(), (std::vector<std::int32_t>{12, 7, 305}));
    PP::SetPresentDeletedIds({});
    // An empty list is stored as empty text; the key is not deleted.
    EXPECT_EQ(Stored("production.Present.DeletedIds"), PrefValue(std::string("")));
}

TEST_F(PlayerPrefsTest, TheClockAddsTheServerOffsetAndThePlayersZone) {
    EXPECT_EQ(PP::UtcDateTimeString(), "2024-03-01 00:30:00");
    // One day back from 1 March 2024 is 29 February, so the leap day is covered too.
    EXPECT_EQ(PP::UtcYesterdayDateTimeString(), "2024-02-29 00:30:00");
    EXPECT_EQ(PP::LocalDateString(), "2024-03-01");

    // The offset counts seconds and the zone minutes: 00:30:00 plus 90 seconds is 00:31:30 UTC,
    // and 540 minutes more make 09:31:30 local time.
    PP::SetUserTimeOffset(90);
    PP::SetTimeZone(540);
    EXPECT_EQ(host.timeChanged, 2);
    PP::SetUserTimeOffset(90);
    PP::SetTimeZone(540);
    EXPECT_EQ(host.timeChanged, 2);  // equal values raise nothing

    EXPECT_EQ(PP::UtcDateTime(), DateTime(2024, 3, 1, 0, 31, 30));
    EXPECT_EQ(PP::LocalDateTime(), DateTime(2024, 3, 1, 9, 31, 30));
    // An hour back from 00:31:30 crosses midnight, so the local date falls to 29 February while
    // the UTC text stays on 1 March.
    PP::SetTimeZone(-60);
    EXPECT_EQ(PP::LocalDateString(), "2024-02-29");
    EXPECT_EQ(PP::UtcDateTimeString(), "2024-03-01 00:31:30");
}

// The limit is 840 minutes, or 14 hours, on either side. Values beyond it are clamped, not
// refused, so 841 is stored as 840.
TEST_F(PlayerPrefsTest, TheZoneIsStoredWithinTheZonesThatExist) {
    const struct {
        std::int32_t given;
        std::int32_t stored;
        const char* localDate;  // the clock reads 2024-03-01 00:30 UTC
    } cases[] = {
        {INT_MIN, -840, "2024-02-29"},
        {-841, -840, "2024-02-29"},
        {-720, -720, "2024-02-29"},
        {840, 840, "2024-03-01"},
        {841, 840, "2024-03-01"},
        {INT_MAX, 840, "2024-03-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        PP::SetTimeZone(c.given);
        EXPECT_EQ(PP::TimeZone(), c.stored);
        // INT_MIN minutes are more than 4,000 years, which would put the local date before year 1;
        // clamping at the setter keeps the date arithmetic in range for later reads.
        EXPECT_NO_THROW(EXPECT_EQ(PP::LocalDateString(), c.localDate));
    }
    EXPECT_EQ(PP::LocalDateTime(), DateTime(2024, 3, 1, 14, 30, 0));
}

TEST_F(PlayerPrefsTest, DateKeysDefaultToTheClockAtTheirFirstRead) {
    EXPECT_EQ(PP::BattleReplayLastSharingDateTime(), "2024-02-29 00:30:00");
    EXPECT_EQ(PP::GuildJoinRequestCountResetDate(), "2024-03-01");
    // This default lies one year back. It is compared after parsing, so the test does not depend
    // on the exact text form of the date.
    const std::string lastCheck = PP::InformationLastCheckDateTime();
    EXPECT_EQ(DateTime::Parse(lastCheck), DateTime(2023, 3, 1, 0, 30, 0));
    EXPECT_EQ(DateTime::Parse(PP::GuildLastDisplayedDateTime()), DateTime(2023, 3, 1, 0, 30, 0));

    clock.Advance(Common::TimeSpan(2 * Common::TimeSpan::TicksPerDay));
    EXPECT_EQ(PP::BattleReplayLastSharingDateTime(), "2024-02-29 00:30:00");  // kept from the first read
    EXPECT_EQ(PP::InformationLastCheckDateTime(), lastCheck);
    // The defaults lived only in the cache. Once it is dropped they are worked out again from the
    // moved clock: 3 March less one day gives 2 March.
    PP::SetServerVariant("production");
    EXPECT_EQ(PP::BattleReplayLastSharingDateTime(), "2024-03-02 00:30:00");

    PP::SetInformationLastCheckDateTime(PP::UtcDateTime().ToString());
    EXPECT_EQ(DateTime::Parse(PP::InformationLastCheckDateTime()), DateTime(2024, 3, 3, 0, 30, 0));
}

TEST_F(PlayerPrefsTest, LeagueDefaultsComeFromThePlayerRecord) {
    struct Case {
        std::optional<std::int32_t> league;
        std::int32_t replayLeague;
        std::int32_t displayedLeague;
    };
    // The two defaults differ for low leagues: the replay league is never below 1, so 0 and -2
    // become 1, while the displayed league takes the record's value as it is. Without a record
    // both are 1.
    const Case cases[] = {{std::nullopt, 1, 1}, {0, 1, 0}, {4, 4, 4}, {-2, 1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.league.value_or(-99));
        host.league = c.league;
        // Needed in every round, since the default cached for the previous league would otherwise
        // be returned again.
        PP::SetServerVariant("production");
        EXPECT_EQ(PP::RecommendBattleReplayLeague(), c.replayLeague);
        EXPECT_EQ(PP::LeagueDetailsDisplayedLeague(), c.displayedLeague);
    }
    // The host still reports -2 here, so reading 6 and 5 shows that stored values win over the
    // player record.
    PP::SetRecommendBattleReplayLeague(6);
    PP::SetLeagueDetailsDisplayedLeague(5);
    EXPECT_EQ(PP::RecommendBattleReplayLeague(), 6);
    EXPECT_EQ(PP::LeagueDetailsDisplayedLeague(), 5);
}

TEST_F(PlayerPrefsTest, TheLocaleComesFromTheDeviceLanguageWhenNoneIsStored) {
    host.language = SystemLanguage::Other;
    // "unknown" is neither stored nor kept as the default: the next read, with no cache reset
    // between, asks the device again and finds Korean.
    EXPECT_EQ(PP::Locale(), "unknown");
    EXPECT_EQ(store.WriteCount(), 0);

    host.language = SystemLanguage::Korean;
    EXPECT_EQ(PP::Locale(), "kr");
    // Here a getter does write: a recognised device language is stored on the first read, so a
    // later change of the device language has no effect.
    EXPECT_EQ(Stored("UserSettings.Locale"), PrefValue(std::string("kr")));

    host.language = SystemLanguage::Japanese;
    EXPECT_EQ(PP::Locale(), "kr");  // a stored locale wins
    PP::SetLocale("zh-TW");
    EXPECT_EQ(PP::Locale(), "zh-TW");
}

TEST_F(PlayerPrefsTest, GuildCardRequestsKeepATableAndReadEmptyWhenAbsentOrDamaged) {
    const CardRequestTable table = {{101, 3}, {-5, 0}, {INT_MAX, INT_MIN}};
    PP::SetGuildCardRequests(table);
    PP::SetServerVariant("production");
    EXPECT_EQ(PP::GuildCardRequests(), table);

    const std::string good = PP::Serialize(table);
    const std::string wrongType = Crypto::Base64Encode(Crypto::AsBytes("ZZZZ\x01\0\0\0"));
    // The samples fail at different depths: text that is not Base64, a table cut short by four
    // characters, bytes that do not start as a table, and empty text.
    const std::string damaged[] = {"***", good.substr(0, good.size() - 4), wrongType, ""};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        store.SetString("production.Guild.CardRequests", text);
        PP::SetServerVariant("production");
        EXPECT_TRUE(PP::GuildCardRequests().empty());
        // GetObject reports the failure as an empty optional, whereas the getter above turns it
        // into an empty table; code that must tell damage from an empty table needs GetObject.
        EXPECT_EQ(PP::GetObject<CardRequestTable>(PP::PrefsKeyGuildCardRequests), std::nullopt);
    }
    store.DeleteKey("production.Guild.CardRequests");
    store.ResetCounts();
    EXPECT_TRUE(PP::GuildCardRequests().empty());
    EXPECT_EQ(store.WriteCount(), 0);  // the empty table is not stored
}

TEST_F(PlayerPrefsTest, ResetAccountDeletesExactlyItsKeysAndSavesAtOnce) {
    // Give every key a stored value.
    PP::SetDebugOverlayEnable(true);
    PP::SetLocalDebugMode(true);
    PP::SetFPS(30);
    PP::SetLocale("ja");
    PP::SetPlayerID(77);
    PP::SetSetOsID("os-id");
    PP::SetLoginToken("tok");
    PP::SetTutorialState(65536);
    PP::SetCardSort(1);
    PP::SetSettingBGM(false);
    PP::SetShopTerms(true);
    PP::SetRecommendBattleReplayLeague(3);
    PP::SetRecommendBattleReplayShowIds("1,2");
    PP::SetStoreReviewStatusValue(PP::StoreReviewStatus::Deny);
    PP::SetFirstTimeShop(1);
    PP::SetFirstTimeMissionList(1);
    PP::SetIsVisibleChestFullDialog(false);
    PP::SetGuildCardRequests({{1, 1}});
    PP::SetGuildJoinRequestCount(2);
    PP::SetLeagueDetailsDisplayedLeague(4);
    PP::SetCardShopLastDate("2024-02-01");
    PP::SetShopCardUpdateLastDate("2024-02-02");
    PP::SetNewCardIdList({5});
    PP::SetRankingScheduleId(9);
    PP::SetInformationLastCheckDateTime("2024-01-01 00:00:00");
    PP::SetSyncDataCardShop("1,[]");
    PP::SetSyncDataPresent("1,[]");
    PP::SetSyncDataInformation("1,[]");
    PP::SetSyncDataPackShop("1,[]");
    PP::SetSyncDataSpecialCardShop("1,[]");
    PP::SetSyncDataRankingReward("1,[]");
    PP::SetSyncDataMission("1,[]");
    PP::SetSyncDataChatEngine("1,[]");
    PP::SetServerVariant("staging");
    PP::SetPlayerID(88);  // another server's account stays
    PP::SetServerVariant("production");
    // This has to be a copy, because the reset changes the store's own map and the removed keys
    // are found by comparing the two.
    const PrefMap before = store.Current();

    PP::ResetAccount();

    std::set<std::string> removed;
    for (const auto& [key, value] : before) {
        if (!store.Current().contains(key)) removed.insert(key);
    }
    std::set<std::string> expected;
    // The listed keys carry no prefix, and the reset applies to the current variant only, so the
    // account stored under staging must survive.
    for (std::string_view key : PP::ResetAccountKeys()) expected.insert("production." + std::string(key));
    EXPECT_EQ(removed, expected);
    // Together with the set comparison this shows that the reset adds no key of its own.
    EXPECT_EQ(store.Current().size(), before.size() - expected.size());
    EXPECT_EQ(store.Saved(), store.Current());  // a crash now cannot bring the account back
    EXPECT_EQ(host.recordsDeleted, 1);

    // The stored value was false, so reading true shows that the cached value went along with the
    // key.
    EXPECT_TRUE(PP::IsVisibleChestFullDialog());
    EXPECT_EQ(PP::FirstTimeMissionList(), 0);
    // The first-time marks are not treated alike: the mission list mark above is cleared with the
    // account, while the shop mark stays.
    EXPECT_EQ(PP::FirstTimeShop(), 1);
    EXPECT_EQ(PP::PlayerID(), -1);
    EXPECT_EQ(PP::LoginToken(), "");
    EXPECT_EQ(PP::SyncDataMission(), "");
    EXPECT_FALSE(PP::SettingBGM());
    EXPECT_EQ(PP::Locale(), "ja");
}

// The fixture has already chosen production, yet the sound switch below is stored under staging.
// It takes effect only if the host's server code is applied before the switches are read.
TEST_F(PlayerPrefsTest, SetupSystemAppliesTheStoredSwitchesOnceWithoutWriting) {
    host.serverCode = "staging";
    store.SetInt("QualitySettings.FPS", 30);
    store.SetInt("staging.UserSettings.SE", 0);
    store.SetInt("Debug.DebugOverlay", 1);
    store.ResetCounts();

    PP::SetupSystem();
    EXPECT_TRUE(PP::IsInitialized());
    EXPECT_EQ(PP::ServerVariant(), "staging");
    EXPECT_EQ(PP::VariantPrefix(), "staging.");
    EXPECT_EQ(host.frameRates, std::vector<std::int32_t>{30});
    // One switch drives two audio categories. The stored 0 mutes both sound effect categories, and
    // the absent music switch defaults to on, giving volume 1.
    const std::map<std::string, float> volumes = {{"UiSe", 0.f}, {"BattleSe", 0.f}, {"UiBgm", 1.f}, {"BattleBgm", 1.f}};
    EXPECT_EQ(host.volumes, volumes);
    EXPECT_EQ(PP::DevScreen(), PP::IntRect(1080, 1920));
    // The first assignment only finds the overlay objects.
    EXPECT_EQ(host.overlayCalls, (std::vector<std::string>{"find debug", "find network"}));
    EXPECT_EQ(store.WriteCount(), 0);
    EXPECT_EQ(store.SaveCount(), 0);

    // A second call is ignored, so the frame rate is not applied again.
    PP::SetupSystem();
    EXPECT_EQ(host.frameRates.size(), 1u);

    // The overlays were found during setup, so from now on an assignment shows or hides them;
    // index 2 is the first call after the two searches.
    PP::SetDebugOverlayEnable(false);
    PP::SetNetworkOverlayEnable(true);
    PP::SetFPS(45);
    PP::SetSettingBGM(false);
    // The switch becomes a delay of one second when on and zero when off.
    PP::SetWebAPIDelay(true);
    PP::SetWebAPIDelay(false);
    EXPECT_EQ(host.overlayCalls.back(), "show network");
    EXPECT_EQ(host.overlayCalls[2], "hide debug");
    EXPECT_EQ(host.frameRates.back(), 45);
    EXPECT_EQ(host.volumes["UiBgm"], 0.f);
    EXPECT_EQ(host.volumes["BattleBgm"], 0.f);
    EXPECT_EQ(host.apiDelays, (std::vector<double>{1.0, 0.0}));
    EXPECT_FALSE(PP::WebAPIDelay());
}

TEST_F(PlayerPrefsTest, RunValuesStartFreshAndAreNeverStored) {
    PP::SetUserTimeOffset(5);
    PP::SetIsAssetBundleReady(true);
    // An empty id is a value of its own and must stay distinct from no id, which is what a new run
    // starts with.
    PP::SetGameServiceUserId(std::string(""));
    PP::SetBattleInvincible(true);
    PP::SetEnergish(true);
    EXPECT_EQ(PP::GameServiceUserId(), std::optional<std::string>(""));
    EXPECT_EQ(store.WriteCount(), 0);

    // Attaching again without a Detach must also clear the run values, the initialized mark and
    // the variant.
    PP::Attach(store, clock, host);  // a new run
    EXPECT_EQ(PP::UserTimeOffset(), 0);
    EXPECT_FALSE(PP::IsAssetBundleReady());
    EXPECT_EQ(PP::GameServiceUserId(), std::nullopt);
    EXPECT_FALSE(PP::BattleInvincible());
    EXPECT_FALSE(PP::Energish());
    EXPECT_FALSE(PP::IsInitialized());
    EXPECT_EQ(PP::VariantPrefix(), "");

    // The fixture's TearDown detaches once more after this test, so a second Detach has to be
    // harmless.
    PP::Detach();
    EXPECT_THROW(PP::PlayerID(), Common::NullReferenceError);
}

TEST_F(PlayerPrefsTest, BattleOptionsTakeTheDebugSwitchesAndInDebugTheFreeBattleLevels) {
    using BattleCore::BattleOptions;
    EXPECT_EQ(PP::GetBattleOptions(false), BattleOptions());
    // The host's level set is untouched here, so these are the levels a debug battle gets before a
    // free battle level has been chosen.
    BattleOptions debugDefaults;
    debugDefaults.AllCardUsable = true;
    debugDefaults.TimeLimitDisabled = true;
    debugDefaults.NormalLevelInAllCards = 14;
    debugDefaults.RareLevelInAllCards = 11;
    debugDefaults.SuperRareLevelInAllCards = 6;
    debugDefaults.UltraLevelInAllCards = 4;
    debugDefaults.CollaborationLevelInAllCards = 14;
    EXPECT_EQ(PP::GetBattleOptions(true), debugDefaults);

    PP::SetBattleInvincible(true);
    PP::SetPoorTower(true);
    PP::SetPlaceEveryWhere(true);
    PP::SetEnergish(true);
    // The order is player level, then normal, rare, super rare and ultra card levels; the checks
    // below trace each number to its option.
    host.freeBattleLevels = {20, 9, 8, 7, 5};
    BattleOptions switches;
    switches.IsInvincible = switches.PoorTower = switches.PlaceEveryWhere = switches.Energish = true;
    // Without debug the host's levels are ignored, and only the four switches reach the options.
    EXPECT_EQ(PP::GetBattleOptions(false), switches);

    BattleOptions debug = switches;
    debug.AllCardUsable = true;
    debug.TimeLimitDisabled = true;
    debug.NormalLevelInAllCards = 9;
    debug.RareLevelInAllCards = 8;
    debug.SuperRareLevelInAllCards = 7;
    debug.UltraLevelInAllCards = 5;
    debug.CollaborationLevelInAllCards = 20;  // the player level, not a card level
    EXPECT_EQ(PP::GetBattleOptions(true), debug);

    // Each call makes a new set; one switch at a time reaches its own option only.
    PP::SetPoorTower(false);
    PP::SetEnergish(false);
    BattleOptions two;
    two.IsInvincible = two.PlaceEveryWhere = true;
    EXPECT_EQ(PP::GetBattleOptions(false), two);
    EXPECT_EQ(store.WriteCount(), 0);
}
