#pragma once
// Opening web pages and store links with the player's and the device's facts filled in, the store
// review link, and the system clipboard. Main thread only.

#include "platform/device/IDeviceServices.h"
#include "services/PlayerStateView.h"

#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class URLUtilities {
public:
    URLUtilities(Platform::Device::IDeviceServices& device, const IPlayerStateView& playerState)
        : _device(device), _playerState(playerState) {}

    // Replaces "$PID$", "$DEVICE$", "$OS_VERSION$" and "$APP_VERSION$" (in that order, every
    // occurrence); with isUrlEncode, normalises the result as an absolute URI (a text that is not one
    // opens nothing and is logged as an error); then hands it to the platform.
    void OpenURL(std::string_view url, bool isUrlEncode);
    std::string FillPlaceholders(std::string_view url) const;

    // The canonical escaped form of an absolute URI: scheme and host in lower case, every byte that a
    // URI does not allow (space, quotes, angle brackets, non-ASCII ...) percent-escaped, valid escapes
    // kept. Nothing for a text without scheme or, after "//", without host.
    static std::optional<std::string> NormalizeAbsoluteUri(std::string_view text);

private:
    Platform::Device::IDeviceServices& _device;
    const IPlayerStateView& _playerState;
};

class StoreReviewRequester {
public:
    static constexpr std::string_view StoreLinkFormat = "market://details?id={0}";

    StoreReviewRequester(URLUtilities& urls, const Platform::Device::IDeviceServices& device)
        : _urls(urls), _device(device) {}

    // Opens this application's page in the Android store, on every platform.
    void Request();

private:
    URLUtilities& _urls;
    const Platform::Device::IDeviceServices& _device;
};

class ClipboardHelper {
public:
    explicit ClipboardHelper(Platform::Device::IDeviceServices& device) : _device(device) {}

    // Both throw std::runtime_error when the platform offers no clipboard access.
    std::string clipBoard();
    void SetclipBoard(std::string_view text);

private:
    Platform::Device::IClipboard& Access();

    Platform::Device::IDeviceServices& _device;
    // Looked up on first use and kept.
    Platform::Device::IClipboard* m_systemCopyBufferProperty = nullptr;
};

}  // namespace Modules
