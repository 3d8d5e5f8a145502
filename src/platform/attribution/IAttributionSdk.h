#pragma once
// The attribution service's client as the forwarder uses it. Main thread only.

#include <map>
#include <string>
#include <string_view>

namespace Platform::Attribution {

class IAttributionSdk {
public:
    virtual ~IAttributionSdk() = default;
    virtual void SetDeveloperKey(std::string_view key) = 0;
    virtual void SetAppId(std::string_view appId) = 0;
    virtual void Start(std::string_view key) = 0;
    virtual void SetCurrencyCode(std::string_view code) = 0;
    virtual void SetCustomerUserId(std::string_view id) = 0;
    virtual void TrackEvent(std::string_view name, const std::map<std::string, std::string>& values) = 0;
};

}  // namespace Platform::Attribution
