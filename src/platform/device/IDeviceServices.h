#pragma once
// What the client asks of the device outside the engine proper: opening an address, facts about the
// device and the application, network reachability and the clipboard. Main thread only.

#include <string>
#include <string_view>

namespace Platform::Device {

// The system clipboard's text.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
};

class IDeviceServices {
public:
    virtual ~IDeviceServices() = default;

    // Hands the address to the browser or store app; what happens when nothing handles it is the
    // platform's business.
    virtual void OpenURL(std::string_view url) = 0;
    virtual std::string DeviceModel() const = 0;
    // Operating system name and version, as the platform words it.
    virtual std::string OperatingSystem() const = 0;
    virtual std::string AppVersion() const = 0;
    // The application's identifier (its package name).
    virtual std::string AppIdentifier() const = 0;
    virtual bool IsInternetReachable() const = 0;
    // The clipboard access, or null when the platform offers none.
    virtual IClipboard* Clipboard() = 0;
};

}  // namespace Platform::Device
