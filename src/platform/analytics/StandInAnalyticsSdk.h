/*
 * Nothing here reaches a service: the code under test calls the interface side, and a test plays
 * the service through the fields and the methods below them. One mutex covers the handlers, the
 * scripted statuses and the check count, as these may be touched from several threads. Handlers
 * are taken out under that lock and run after it is released, so they may call back into this
 * object. LogEvent takes no lock, so logging and reading the events belong on one thread.
 */
#pragma once
// The Linux stand-in: logged events are recorded (failing on request), dependency checks answer the
// scripted statuses in turn, and the test runs the fix's completion and the messaging callbacks on
// whatever thread it likes.

#include "platform/analytics/IAnalyticsSdk.h"

#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Platform::Analytics {

class StandInAnalyticsSdk final : public IAnalyticsSdk {
public:
    std::vector<std::string> events;
    bool failLogging = false;
    bool failDependencyCheck = false;
    // Answers of CheckDependencies, first to last; the last one repeats.
    std::deque<DependencyStatus> statuses{DependencyStatus::Available};
    int checks = 0;

    void LogEvent(std::string_view name) override {
        if (failLogging) throw std::runtime_error("analytics not configured");
        events.emplace_back(name);
    }
    void LogEvent(std::string_view name, std::string_view parameter, double value) override {
        if (failLogging) throw std::runtime_error("analytics not configured");
        // std::to_string prints six decimals: name "stage", parameter "level" and value 3 are
        // recorded as "stage level=3.000000".
        events.push_back(std::string(name) + " " + std::string(parameter) + "=" + std::to_string(value));
    }
    DependencyStatus CheckDependencies() override {
        std::lock_guard lock(_mutex);
        // Counted before the throw, so a crashing check counts too, though it uses up no status.
        ++checks;
        if (failDependencyCheck) throw std::runtime_error("dependency check crashed");
        DependencyStatus status = statuses.front();
        // With {UnavailableMissing, Available} the first call answers UnavailableMissing and later
        // ones Available. Keeping the last entry matters because front() needs a non-empty deque.
        if (statuses.size() > 1) statuses.pop_front();
        return status;
    }
    void FixDependenciesAsync(std::function<void()> onDone) override {
        std::lock_guard lock(_mutex);
        // Only one completion is held; a second request replaces the first.
        _fixDone = std::move(onDone);
    }
    void SubscribeTokenReceived(std::function<void(const std::string&)> handler) override {
        std::lock_guard lock(_mutex);
        _token = std::move(handler);
    }
    void SubscribeMessageReceived(std::function<void(const CloudMessage&)> handler) override {
        std::lock_guard lock(_mutex);
        _message = std::move(handler);
    }

    // Test side.
    bool FixPending() {
        std::lock_guard lock(_mutex);
        return static_cast<bool>(_fixDone);
    }
    void CompleteFix() {
        std::function<void()> done;
        {
            std::lock_guard lock(_mutex);
            // Emptied before the call, so a completion that asks for another fix leaves the new
            // request pending, and completing twice runs it once.
            done = std::exchange(_fixDone, nullptr);
        }
        if (done) done();
    }
    bool Subscribed() {
        std::lock_guard lock(_mutex);
        return _token && _message;
    }
    // Needs a subscribed handler: calling an empty std::function throws std::bad_function_call.
    void ReceiveToken(const std::string& token) { Handler(_token)(token); }
    void ReceiveMessage(const CloudMessage& message) { Handler(_message)(message); }

private:
    template <class Fn>
    Fn Handler(const Fn& fn) {
        // Returns a copy, so the caller runs it without holding the non-recursive mutex.
        std::lock_guard lock(_mutex);
        return fn;
    }

    std::mutex _mutex;
    std::function<void()> _fixDone;
    std::function<void(const std::string&)> _token;
    std::function<void(const CloudMessage&)> _message;
};

}  // namespace Platform::Analytics
