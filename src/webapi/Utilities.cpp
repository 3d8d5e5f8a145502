/*
 * Holds the settings shared by the web API in one process-wide State: session, server code and
 * paths, application version, device clock and reset handler. Getters return a built-in default
 * where the stored server code or path is empty. ApplyRedirect changes the three server values
 * together, while TakeLoginToken updates both the session and the preferences.
 * SessionStorage::ResetSession comes back here through ResetSyncData, so the handler must be
 * registered before a reset can reach the player data.
 */
#include "webapi/Utilities.h"

#include "foundation/TimeUtilities.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/EnvironmentConstants.h"

#include <ctime>
#include <optional>
#include <vector>

namespace Modules {
namespace {

std::int64_t SystemUtcOffset(Common::DateTime utcNow) {
    // localtime_r takes whole seconds, hence the division; the offset it yields is also in
    // seconds, positive east of UTC, with daylight saving time included.
    const std::time_t seconds = static_cast<std::time_t>(Common::TimeUtilities::UtcToUnixMilliSec(utcNow) / 1000);
    std::tm local{};
    // A failed conversion counts as UTC.
    if (::localtime_r(&seconds, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

struct State {
    SessionStorage session;
    std::string serverCode;
    std::string apiServerPath;
    std::string resourceServerPath;
    std::string applicationVersion;
    std::optional<std::string> appVersion;
    const Common::IClock* clock = &Common::SystemClock::Instance();
    Utilities::UtcOffsetSource utcOffset = SystemUtcOffset;
    std::function<void()> resetSyncData;
};

// Created on the first call, so it is ready even for code that runs during static initialisation.
// ResetState assigns into the same object, which keeps references from Session() valid.
State& S() {
    static State state;
    return state;
}

}  // namespace

SessionStorage& Utilities::Session() { return S().session; }

std::string Utilities::ServerCode() {
    return S().serverCode.empty() ? std::string(EnvironmentConstants::DefaultServerCode) : S().serverCode;
}

void Utilities::SetServerCode(std::string_view code) {
    if (code == S().serverCode) return;
    S().serverCode = code == EnvironmentConstants::DefaultServerCode ? std::string() : std::string(code);
    // Passes on the code in effect, so choosing the default saves its real code rather than the
    // empty text stored above.
    PlayerPrefs::SetServerVariant(ServerCode());
}

std::string Utilities::ApiServerPath() {
    return S().apiServerPath.empty() ? std::string(EnvironmentConstants::DefaultApiServerPath) : S().apiServerPath;
}

void Utilities::SetApiServerPath(std::string_view url) {
    std::string normalized = NormalizeUri(url);
    if (normalized == S().apiServerPath) return;
    S().apiServerPath = normalized == EnvironmentConstants::DefaultApiServerPath ? std::string() : std::move(normalized);
}

std::string Utilities::ResourceServerPath() {
    return S().resourceServerPath.empty() ? std::string(EnvironmentConstants::DefaultResourceServerPath)
                                          : S().resourceServerPath;
}

void Utilities::SetResourceServerPath(std::string_view url) {
    std::string normalized = NormalizeUri(url);
    if (normalized == S().resourceServerPath) return;
    // The default keeps its trailing "/", so a normalised value never matches it and is stored as given.
    S().resourceServerPath =
        normalized == EnvironmentConstants::DefaultResourceServerPath ? std::string() : std::move(normalized);
}

std::string Utilities::NormalizeUri(std::string_view uri) {
    // Removes one slash only: "host/api/" becomes "host/api", while "host//" becomes "host/".
    if (!uri.empty() && uri.back() == '/') uri.remove_suffix(1);
    return std::string(uri);
}

bool Utilities::ApplyRedirect(std::string_view serverCode, std::string_view apiServerUrl,
                              std::string_view resourceServerUrl) {
    // Compared before any setter runs, because the setters change what these getters return; false
    // means nothing was touched.
    if (serverCode == ServerCode() && apiServerUrl == ApiServerPath() && resourceServerUrl == ResourceServerPath()) {
        return false;
    }
    SetServerCode(serverCode);
    SetApiServerPath(apiServerUrl);
    SetResourceServerPath(resourceServerUrl);
    return true;
}

bool Utilities::TakeLoginToken(std::string_view accessToken) {
    // The length 3 is needed: without it the view would end before the \0 and that character would
    // not be searched for. A rejected token leaves session and preferences unchanged; an empty one
    // passes, but does not count as logged on.
    if (accessToken.find_first_of(std::string_view("\r\n\0", 3)) != accessToken.npos) return false;
    S().session.UpdateAuthorization(std::string(accessToken));
    PlayerPrefs::SetLoginToken(accessToken);
    return true;
}

std::string Utilities::AppVersion() {
    State& s = S();
    // Worked out on first use and cached until SetApplicationVersion clears it.
    if (!s.appVersion) {
        std::vector<std::string_view> parts;
        std::string_view text = s.applicationVersion;
        for (std::size_t start = 0;;) {
            const std::size_t dot = text.find('.', start);
            parts.push_back(text.substr(start, dot == text.npos ? text.npos : dot - start));
            if (dot == text.npos) break;
            start = dot + 1;
        }
        if (parts.size() > 3) {
            s.appVersion = std::string(parts[0]) + "." + std::string(parts[1]) + "." + std::string(parts[2]);
        } else {
            s.appVersion = s.applicationVersion;
        }
    }
    return *s.appVersion;
}

void Utilities::SetApplicationVersion(std::string_view version) {
    S().applicationVersion = std::string(version);
    S().appVersion.reset();
}

std::int32_t Utilities::DeviceTimeZone() {
    // Seconds to minutes: an offset of 32400 gives 540, and -12600 gives -210.
    return static_cast<std::int32_t>(S().utcOffset(S().clock->UtcNow()) / 60);
}

// Only the address is kept, so the clock must outlive its use here.
void Utilities::SetDeviceClock(const Common::IClock& clock) { S().clock = &clock; }

const Common::IClock& Utilities::DeviceClock() { return *S().clock; }

void Utilities::SetUtcOffsetSource(UtcOffsetSource source) {
    // Calling an empty std::function throws, so an empty source brings back the system one.
    S().utcOffset = source ? std::move(source) : UtcOffsetSource(SystemUtcOffset);
}

void Utilities::SetResetSyncDataHandler(std::function<void()> handler) { S().resetSyncData = std::move(handler); }

void Utilities::ResetSyncData() {
    if (S().resetSyncData) S().resetSyncData();
}

// Also drops the handler, clock and offset source set earlier; values already written to the
// preferences stay.
void Utilities::ResetState() { S() = State(); }

}  // namespace Modules
