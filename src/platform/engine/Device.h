#pragma once
// Facts about the device and the application, settable by tests, and the device calls the
// system makes (open a URL, the clipboard, quit), recorded so that tests can assert on them.

#include "foundation/DateTime.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Engine {

class Device {
public:
    // Sleep time-out values besides a number of seconds.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    const std::string& PlatformName() const { return _platformName; }
    void SetPlatformName(std::string v) { _platformName = std::move(v); }
    const std::string& Model() const { return _model; }
    void SetModel(std::string v) { _model = std::move(v); }
    const std::string& OperatingSystem() const { return _operatingSystem; }
    void SetOperatingSystem(std::string v) { _operatingSystem = std::move(v); }
    const std::string& AppVersion() const { return _appVersion; }
    void SetAppVersion(std::string v) { _appVersion = std::move(v); }
    const std::string& AppIdentifier() const { return _appIdentifier; }
    void SetAppIdentifier(std::string v) { _appIdentifier = std::move(v); }
    // The machine's name and kind, and the graphics device's vendor, name and API: "Null"
    // headless, filled in by the host that shows the frames.
    const std::string& DeviceName() const { return _deviceName; }
    void SetDeviceName(std::string v) { _deviceName = std::move(v); }
    const std::string& DeviceType() const { return _deviceType; }
    void SetDeviceType(std::string v) { _deviceType = std::move(v); }
    const std::string& GraphicsDeviceVendor() const { return _graphicsVendor; }
    const std::string& GraphicsDeviceName() const { return _graphicsName; }
    const std::string& GraphicsDeviceType() const { return _graphicsType; }
    void SetGraphicsDevice(std::string vendor, std::string name, std::string api) {
        _graphicsVendor = std::move(vendor);
        _graphicsName = std::move(name);
        _graphicsType = std::move(api);
    }
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }
    void SetScreenSize(int width, int height) {
        _screenWidth = width;
        _screenHeight = height;
    }
    // The device's offset from UTC, used for local ticks.
    Modules::Common::TimeSpan UtcOffset() const { return _utcOffset; }
    void SetUtcOffset(Modules::Common::TimeSpan offset) { _utcOffset = offset; }

    int SleepTimeout() const { return _sleepTimeout; }
    void SetSleepTimeout(int value) { _sleepTimeout = value; }

    // Recorded, then handed to the host's handler when it has one.
    void OpenUrl(std::string url) {
        _openedUrls.push_back(url);
        if (_urlHandler) {
            _urlHandler(url);
        }
    }
    void SetUrlHandler(std::function<void(const std::string&)> handler) { _urlHandler = std::move(handler); }
    const std::vector<std::string>& OpenedUrls() const { return _openedUrls; }
    const std::string& ClipboardText() const { return _clipboard; }
    void SetClipboardText(std::string text) { _clipboard = std::move(text); }
    // Headless: the request is only counted; the host program decides whether to stop.
    void Quit() { ++_quitRequests; }
    int QuitRequests() const { return _quitRequests; }

private:
    // Headless defaults: a phone-shaped screen in landscape, the size the layouts are drawn for.
    std::string _platformName = "Android";
    std::string _model = "Headless";
    std::string _operatingSystem = "Headless";
    std::string _appVersion = "1.0.0";
    std::string _appIdentifier;
    std::string _deviceName = "Null";
    std::string _deviceType = "Null";
    std::string _graphicsVendor = "Null";
    std::string _graphicsName = "Null";
    std::string _graphicsType = "Null";
    std::function<void(const std::string&)> _urlHandler;
    int _screenWidth = 1334;
    int _screenHeight = 750;
    Modules::Common::TimeSpan _utcOffset;
    int _sleepTimeout = SystemSetting;
    std::vector<std::string> _openedUrls;
    std::string _clipboard;
    int _quitRequests = 0;
};

}  // namespace Platform::Engine
