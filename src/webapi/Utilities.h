#pragma once
// Run-wide state of the web API: the login session, the server selection and the application and
// device facts that go into request envelopes.
//
// Server selection: each of the three values is an override that is empty while the default is in force.
// Changing the server code also changes the preferences' key prefix, so the preferences of one game
// server never mix with another's. Overrides live for the run only.

#include "foundation/Clock.h"
#include "prefs/PlayerPrefsHost.h"
#include "webapi/MaintenanceDef.h"
#include "webapi/ResponseBehaviour.h"
#include "webapi/SessionStorage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Zorvane::JsonSchema {
struct DataHash;
struct RequestMeta;
struct ResponseMeta;
}  // namespace Zorvane::JsonSchema

namespace Platform::Http {
enum class RequestState;
struct HttpResponse;
}  // namespace Platform::Http

namespace Modules {

class Utilities {
public:
    Utilities() = delete;

    static SessionStorage& Session();

    // The override, or "production".
    static std::string ServerCode();
    // No-op when equal to the stored override; "production" is stored as empty; then the preferences'
    // server variant follows the resulting ServerCode.
    static void SetServerCode(std::string_view code);
    static std::string ApiServerPath();
    static void SetApiServerPath(std::string_view url);
    static std::string ResourceServerPath();
    static void SetResourceServerPath(std::string_view url);
    // "" for an empty text; otherwise drops one trailing "/".
    static std::string NormalizeUri(std::string_view uri);

    // The title's redirect: false (nothing changes) when all three equal the current values; otherwise
    // sets all three and answers true, and the caller restarts its resource download.
    static bool ApplyRedirect(std::string_view serverCode, std::string_view apiServerUrl,
                              std::string_view resourceServerUrl);

    // The title's login: the answer's access token becomes the session token and the stored login token.
    // A token holding CR, LF or NUL would end its header line early, so it is refused: false, nothing
    // changes, and the caller treats the login as failed.
    static bool TakeLoginToken(std::string_view accessToken);

    // The application version cut to at most three dot-separated parts; computed once per run from
    // the text given to SetApplicationVersion.
    static std::string AppVersion();
    static void SetApplicationVersion(std::string_view version);
    static std::string_view OS() { return "android"; }
    // The device zone's offset from UTC now, in whole minutes (truncated).
    static std::int32_t DeviceTimeZone();

    // Engine seams: the device clock and zone (defaults: the system's), and the player-state store's
    // reset of its sync sections, which ResetSession calls.
    using UtcOffsetSource = std::function<std::int64_t(Common::DateTime utcNow)>;  // seconds east of UTC
    static void SetDeviceClock(const Common::IClock& clock);
    static void SetUtcOffsetSource(UtcOffsetSource source);
    static void SetResetSyncDataHandler(std::function<void()> handler);
    static void ResetSyncData();

    // Back to the start of a run: empty session, defaults in force, seams to the system's.
    static void ResetState();

    // Web API envelopes and answers (UtilitiesWebApi.cpp).
    static const Common::IClock& DeviceClock();
    // The last announced maintenance window; none until an answer announces one.
    static const std::optional<MaintenanceDef>& Maintenance();
    static void SetMaintenance(std::optional<MaintenanceDef> maintenance);
    // Fills a request envelope from the session, the server-adjusted clock and the store's versions.
    static void UpdateRequestMeta(Zorvane::JsonSchema::RequestMeta& meta, const Zorvane::JsonSchema::DataHash& dataHash);
    // Classifies the transport outcome and HTTP status; a "503_1" also takes over the body's window.
    static ResponseBehaviour CheckHTTPStatus(Platform::Http::RequestState state,
                                             const Platform::Http::HttpResponse* response,
                                             const std::optional<std::string>& exStatusCode);
    // Checks a response envelope against the session and takes over its window, serial number and
    // clock offset. Throws Common::FormatError for an unreadable maintenance time.
    static ResponseBehaviour Check(const Zorvane::JsonSchema::ResponseMeta& meta);
    // True, after opening "MaintenanceWarning", when a known window refuses battles now.
    static bool CheckBanBattleForMaintenance();
};

// A preferences host whose server code is Utilities::ServerCode(), so the key prefix set up at start
// follows the one server selection; the engine hooks keep their do-nothing defaults. The client's hosts
// derive from it.
class WebApiPrefsHost : public PlayerPrefsHost {
public:
    std::string ServerCode() const override { return Utilities::ServerCode(); }
};

}  // namespace Modules
