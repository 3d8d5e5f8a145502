/*
 * Turns hub events into analytics log calls and ties the messaging callbacks to this object. Two
 * paths run side by side: OnEnable connects to the dispatcher, whose events end in
 * AnalyticsLogEvent, while EnableCloudMessage checks the client's dependencies and subscribes the
 * callbacks once they are available. One error flag is shared by both logging methods, so a
 * failure in either silences both; the messaging path does not look at it.
 */
#include "services/CloudAnalyticsHandler.h"

#include "foundation/Log.h"
#include "services/AnalyticsDispatcher.h"

#include <exception>

namespace Modules {

namespace {

using Platform::Analytics::EventNames;

std::string StatusName(Platform::Analytics::DependencyStatus status) {
    switch (status) {
        case Platform::Analytics::DependencyStatus::Available: return "Available";
        case Platform::Analytics::DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case Platform::Analytics::DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case Platform::Analytics::DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value that matches none of the enumerators, for example one made by a
    // cast.
    return "Unknown";
}

}  // namespace

void CloudAnalyticsHandler::OnEnable() {
    // A repeated enable must not reset the flags: clearing _appOpenSent would let app open be
    // logged twice in one run.
    if (_started) {
        return;
    }
    _started = true;
    _appOpenSent = false;
    _analyticsError = false;
    _playerCreated = AnalyticsDispatcher::OnPlayerCreated().Connect([this] { OnPlayerCreated(); });
    _playerLogon = AnalyticsDispatcher::OnPlayerLogon().Connect([this] { OnPlayerLogon(); });
    _appOpen = AnalyticsDispatcher::OnAppOpen().Connect([this] { OnAppOpen(); });
}

void CloudAnalyticsHandler::EnableCloudMessage() {
    try {
        _dependencyStatus = _sdk.CheckDependencies();
        if (_dependencyStatus == DependencyStatus::Available) {
            InitCloudMessage();
            return;
        }
        // The callback needs its own try block, because the outer one covers only the calls made
        // on the caller's thread.
        _sdk.FixDependenciesAsync([this] {
            // Worker thread: store the status and subscribe, nothing else.
            try {
                // Checked again because a finished fix does not mean that the dependencies are now
                // available.
                _dependencyStatus = _sdk.CheckDependencies();
                if (_dependencyStatus == DependencyStatus::Available) {
                    InitCloudMessage();
                } else {
                    Common::Log::Error("CloudAnalyticsHandler: could not resolve dependencies: " +
                                       StatusName(_dependencyStatus));
                }
            } catch (const std::exception& e) {
                Common::Log::Error(std::string("CloudAnalyticsHandler: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("CloudAnalyticsHandler: ") + e.what());
    }
}

void CloudAnalyticsHandler::InitCloudMessage() {
    _sdk.SubscribeTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
    _sdk.SubscribeMessageReceived(
        [this](const Platform::Analytics::CloudMessage& message) { OnMessageReceived(message); });
}

void CloudAnalyticsHandler::OnTokenReceived(const std::string& /*token*/) {
    Common::Log::Info("CloudAnalyticsHandler: received a registration token");
}

void CloudAnalyticsHandler::OnMessageReceived(const Platform::Analytics::CloudMessage& message) {
    // The payload may carry anything the sender put in it; its size is enough to trace delivery.
    Common::Log::Info("received message from:" + message.From + " size:" + std::to_string(message.RawData.size()));
}

void CloudAnalyticsHandler::OnAppOpen() {
    if (_appOpenSent) {
        return;
    }
    // Set before the log call, so a failed attempt also counts as the one for this run.
    _appOpenSent = true;
    AnalyticsLogEvent(EventNames::AppOpen);
}

void CloudAnalyticsHandler::OnPlayerCreated() { AnalyticsLogEvent(EventNames::SignUp); }
void CloudAnalyticsHandler::OnPlayerLogon() { AnalyticsLogEvent(EventNames::Login); }
void CloudAnalyticsHandler::TutorialBegin() { AnalyticsLogEvent(EventNames::TutorialBegin); }
void CloudAnalyticsHandler::TutorialComplete() { AnalyticsLogEvent(EventNames::TutorialComplete); }

// An exception of any type sets the flag. If logging Login throws, a later TutorialBegin returns
// at the first check without calling the client.
void CloudAnalyticsHandler::AnalyticsLogEvent(std::string_view key) {
    if (_analyticsError) {
        return;
    }
    try {
        _sdk.LogEvent(key);
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("CloudAnalyticsHandler: ") + e.what());
        _analyticsError = true;
    } catch (...) {
        Common::Log::Error("CloudAnalyticsHandler: logging an event failed");
        _analyticsError = true;
    }
}

// Follows the same rule as AnalyticsLogEvent for an event with one numeric parameter; the caller
// is not told whether it was sent.
void CloudAnalyticsHandler::SendEvent(std::string_view key, std::string_view param, double value) {
    if (_analyticsError) {
        return;
    }
    try {
        _sdk.LogEvent(key, param, value);
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("CloudAnalyticsHandler: ") + e.what());
        _analyticsError = true;
    } catch (...) {
        Common::Log::Error("CloudAnalyticsHandler: logging an event failed");
        _analyticsError = true;
    }
}

}  // namespace Modules
