#pragma once
// Shared pieces of the service wrapper tests: a player state the test fills, and a log capture.

#include "foundation/Log.h"
#include "services/PlayerStateView.h"

#include <string>
#include <vector>

namespace ServicesTest {

class TestPlayerState final : public Modules::IPlayerStateView {
public:
    Zorvane::JsonSchema::Player player;
    std::vector<Zorvane::JsonSchema::ChestSlot> slots;

    const Zorvane::JsonSchema::Player& Player() const override { return player; }
    const std::vector<Zorvane::JsonSchema::ChestSlot>& ChestSlots() const override { return slots; }
};

// Collects every log line while it lives.
class LogCapture {
public:
    struct Line {
        Modules::Common::LogLevel level;
        std::string text;
    };

    LogCapture() {
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Modules::Common::Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view part) const {
        for (const auto& line : lines) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    int Count(Modules::Common::LogLevel level) const {
        int n = 0;
        for (const auto& line : lines) n += line.level == level;
        return n;
    }

    std::vector<Line> lines;
};

}  // namespace ServicesTest

#include "foundation/Clock.h"
#include "localization/LocalizedStrings.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

namespace ServicesTest {

class TestPrefsHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// Binds the preferences to an in-memory store and a hand-moved device clock for one test.
class PrefsBinding {
public:
    explicit PrefsBinding(Modules::Common::DateTime start) : clock(start) {
        Modules::PlayerPrefs::Attach(store, clock, host);
    }
    ~PrefsBinding() { Modules::PlayerPrefs::Detach(); }
    PrefsBinding(const PrefsBinding&) = delete;
    PrefsBinding& operator=(const PrefsBinding&) = delete;

    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock;
    TestPrefsHost host;
};

// A string table in English over the given (key, text) rows.
inline Zorvane::Common::LocalizationServices TableOf(std::vector<std::pair<std::string, std::string>> rows) {
    Zorvane::Common::LocalizationServices services;
    services.Locale = std::make_shared<Zorvane::Common::InMemoryLocaleStore>("en");
    services.Reader = [rows](bool) {
        std::vector<Modules::MasterDataDefs::LocalizeRow> out;
        for (const auto& [key, text] : rows) out.push_back({key, text, text});
        return out;
    };
    services.Log = [](std::string_view) {};
    return services;
}

}  // namespace ServicesTest
