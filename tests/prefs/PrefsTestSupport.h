/*
 * Lets the preference tests run without an engine or a disk. Requests to the host end up in plain
 * members that a test can inspect, and its answers come from members that a test can change at any
 * time. The fixture attaches the static preferences before each test and detaches them afterwards,
 * so no cache, key or log sink carries over.
 */
#pragma once
// Shared fixture pieces: a host that records what the preferences ask of the engine, and a fixture that
// binds the preferences to an in-memory store and a hand-moved clock.

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/AES.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace PrefsTest {

class RecordingHost : public Modules::PlayerPrefsHost {
public:
    std::string serverCode = "production";
    Modules::SystemLanguage language = Modules::SystemLanguage::Unknown;
    // Empty stands for a player without a record, which is not the same as league 0.
    std::optional<std::int32_t> league;
    bool debugOverlayExists = true;
    bool networkOverlayExists = true;
    Modules::FreeBattleLevels freeBattleLevels;

    std::vector<std::int32_t> frameRates;
    std::map<std::string, float> volumes;
    // Searches and visibility changes share one list, so tests can check their order as well as
    // their number.
    std::vector<std::string> overlayCalls;
    std::vector<double> apiDelays;
    int timeChanged = 0;
    int recordsDeleted = 0;

    std::string ServerCode() const override { return serverCode; }
    Modules::SystemLanguage DeviceLanguage() const override { return language; }
    std::int32_t ScreenWidth() const override { return 1080; }
    std::int32_t ScreenHeight() const override { return 1920; }
    bool FindDebugOverlay() override {
        overlayCalls.push_back("find debug");
        return debugOverlayExists;
    }
    void ShowDebugOverlay(bool visible) override { overlayCalls.push_back(visible ? "show debug" : "hide debug"); }
    bool FindNetworkOverlay() override {
        overlayCalls.push_back("find network");
        return networkOverlayExists;
    }
    void ShowNetworkOverlay(bool visible) override {
        overlayCalls.push_back(visible ? "show network" : "hide network");
    }
    void SetTargetFrameRate(std::int32_t fps) override { frameRates.push_back(fps); }
    void SetAudioCategoryVolume(std::string_view category, float volume) override {
        volumes[std::string(category)] = volume;
    }
    void SetApiDelay(double seconds) override { apiDelays.push_back(seconds); }
    void OnTimeChanged() override { ++timeChanged; }
    void DeleteAllBattleRecords() override { ++recordsDeleted; }
    std::optional<std::int32_t> PlayerLeague() const override { return league; }
    Modules::FreeBattleLevels FrontEndFreeBattleLevels() const override { return freeBattleLevels; }
};

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown must remove it before the fixture is
        // destroyed.
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) {
            logLines.emplace_back(line);
        });
        // Attach clears the variant, so the variant is set after it; the counters are reset last
        // so that each test starts from zero.
        Modules::PlayerPrefs::Attach(store, clock, host);
        Modules::PlayerPrefs::SetServerVariant("production");
        store.ResetCounts();
    }
    void TearDown() override {
        Modules::PlayerPrefs::Detach();
        // The cipher key is static too, and a test that changed it and stopped early would
        // otherwise affect the tests after it.
        Modules::AES::ResetKeyText();
        Modules::Common::Log::SetSink(nullptr);
    }

    // The preferences work on these very objects, not on copies: tests move the clock and edit the
    // host after Attach and expect the change to show. They must therefore live until Detach.
    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock{Modules::Common::DateTime(2024, 3, 1, 0, 30, 0)};
    RecordingHost host;
    std::vector<std::string> logLines;
};

}  // namespace PrefsTest
