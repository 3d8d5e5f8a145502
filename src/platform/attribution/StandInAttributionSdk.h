#pragma once
// The Linux stand-in: every call is recorded in order as one line ("start:KEY", "track:NAME"), and the
// tracked events keep their parameter maps.

#include "platform/attribution/IAttributionSdk.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform::Attribution {

class StandInAttributionSdk final : public IAttributionSdk {
public:
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> events;

    void SetDeveloperKey(std::string_view key) override { calls.push_back("developer-key:" + std::string(key)); }
    void SetAppId(std::string_view appId) override { calls.push_back("app-id:" + std::string(appId)); }
    void Start(std::string_view key) override { calls.push_back("start:" + std::string(key)); }
    void SetCurrencyCode(std::string_view code) override { calls.push_back("currency:" + std::string(code)); }
    void SetCustomerUserId(std::string_view id) override { calls.push_back("customer:" + std::string(id)); }
    void TrackEvent(std::string_view name, const std::map<std::string, std::string>& values) override {
        calls.push_back("track:" + std::string(name));
        events.emplace_back(std::string(name), values);
    }
};

}  // namespace Platform::Attribution
