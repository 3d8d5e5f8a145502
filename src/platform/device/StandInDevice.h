#pragma once
// The Linux stand-in for the device: facts and reachability are fields a test sets; opened addresses,
// clipboard lookups and the clipboard's text are recorded for the test to read.

#include "platform/device/IDeviceServices.h"

#include <string>
#include <vector>

namespace Platform::Device {

class StandInDevice final : public IDeviceServices, public IClipboard {
public:
    std::string deviceModel = "Linux Desktop";
    std::string operatingSystem = "Linux";
    std::string appVersion = "1.0.0";
    std::string appIdentifier = "app.zorvane.client";
    bool internetReachable = true;
    bool hasClipboard = true;

    std::vector<std::string> openedUrls;
    std::string clipboardText;
    int clipboardLookups = 0;

    void OpenURL(std::string_view url) override { openedUrls.emplace_back(url); }
    std::string DeviceModel() const override { return deviceModel; }
    std::string OperatingSystem() const override { return operatingSystem; }
    std::string AppVersion() const override { return appVersion; }
    std::string AppIdentifier() const override { return appIdentifier; }
    bool IsInternetReachable() const override { return internetReachable; }
    IClipboard* Clipboard() override {
        ++clipboardLookups;
        return hasClipboard ? this : nullptr;
    }

    std::string Text() const override { return clipboardText; }
    void SetText(std::string_view text) override { clipboardText = text; }
};

}  // namespace Platform::Device
