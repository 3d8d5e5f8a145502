#pragma once
// Small helpers the engine tests share: an engine on a manual clock with a captured log, and a
// probe component that writes every lifecycle call into a journal.

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace EngineTesting {

namespace eng = Platform::Engine;

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Lines that start with `prefix`, each kept at its first occurrence only.
    std::vector<std::string> FirstOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0 && std::find(out.begin(), out.end(), l) == out.end()) {
                out.push_back(l);
            }
        }
        return out;
    }
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

class Probe : public eng::Cloneable<Probe> {
public:
    Probe(Journal* journal, std::string tag, int priority = 0)
        : _journal(journal), _tag(std::move(tag)), _priority(priority) {}
    int ExecutionPriority() const override { return _priority; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool disableInStart = false;
    int updates = 0;

protected:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write(IsFirstEnable() ? "FirstEnable" : "Enable"); }
    void Start() override {
        Write("Start");
        if (disableInStart) {
            SetEnabled(false);
        }
    }
    void Update() override {
        ++updates;
        Write("Update");
    }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("Disable"); }
    void OnDestroy() override { Write("Destroy"); }
    void OnApplicationPause(bool paused) override { Write(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Write(focused ? "FocusGained" : "FocusLost"); }

private:
    void Write(const char* what) {
        if (_journal != nullptr) {
            _journal->Add(_tag + "." + what);
        }
    }
    Journal* _journal;
    std::string _tag;
    int _priority;
};

// A component with no behaviour, for type queries and references.
class Marker : public eng::Cloneable<Marker> {};

struct LogLine {
    eng::LogType type;
    std::string text;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        engine.GetLog().SetSink([this](eng::LogType t, std::string_view m) { log.push_back({t, std::string(m)}); });
    }
    // Registers "Root" with `builder` and builds it.
    eng::Scene& BootWith(eng::SceneBuilder builder) {
        engine.RegisterScene("Root", std::move(builder));
        return engine.Boot();
    }
    void Frames(int n, float delta = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            engine.Step(delta);
        }
    }
    std::size_t Errors() const {
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [](const LogLine& l) { return l.type == eng::LogType::Error; }));
    }

    // Declared before the engine: its shutdown still calls the probes and may log.
    Modules::Common::ManualClock clock;
    Journal journal;
    std::vector<LogLine> log;
    eng::Engine engine{clock};
};

}  // namespace EngineTesting
