// The web API side of Utilities: envelopes, the status table, the envelope check and the known
// maintenance window.

#include "webapi/Utilities.h"

#include "foundation/Errors.h"
#include "json/JsonMapper.h"
#include "platform/http/HttpClient.h"
#include "prefs/PlayerPrefs.h"
#include "schema/WebApiEnvelope.h"
#include "webapi/HttpUtilities.h"

#include <cctype>
#include <limits>

namespace Modules {

namespace {

// Built at first use and shared by the whole run. Maintenance() hands out a reference to this same
// object, so a reference held across SetMaintenance shows the new window.
std::optional<MaintenanceDef>& KnownMaintenance() {
    static std::optional<MaintenanceDef> maintenance;
    return maintenance;
}

// Exactly "yyyy-MM-dd HH:mm:ss", nothing before or after.
std::optional<Common::DateTime> ParseExact(std::string_view text) {
    // The length test comes first, so the separator tests and number() below never index past the
    // end.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            // Digits only, so a sign or a blank fails; the cast keeps a negative char out of
            // isdigit, where it would be undefined. For "07", out goes 0, then 0 * 10 + 7 = 7.
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) ||
        !number(17, 2, s)) {
        return std::nullopt;
    }
    // Well-formed digits can still be refused as a date; that ends as no value too, so the caller
    // handles one kind of failure.
    try {
        return Common::DateTime(y, mo, d, h, mi, s);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace

const std::optional<MaintenanceDef>& Utilities::Maintenance() { return KnownMaintenance(); }

void Utilities::SetMaintenance(std::optional<MaintenanceDef> maintenance) { KnownMaintenance() = std::move(maintenance); }

void Utilities::UpdateRequestMeta(Zorvane::JsonSchema::RequestMeta& meta, const Zorvane::JsonSchema::DataHash& dataHash) {
    const SessionStorage& session = Session();
    meta.DataHash = dataHash;
    meta.RequestDatetime = PlayerPrefs::UtcDateTimeString();
    // A session without a server version sends an empty string.
    meta.ResourceVersion = session.ServerResourceVersion().value_or("");
    meta.PlayerId = session.PlayerID();
    meta.Os = std::string(OS());
    meta.AppVersion = AppVersion();
    // Check stored this as the last accepted answer's serial number plus one, so it goes out as it
    // is.
    meta.SerialNumber = session.LastSerialNo();
}

ResponseBehaviour Utilities::CheckHTTPStatus(Platform::Http::RequestState state, const Platform::Http::HttpResponse* response,
                                             const std::optional<std::string>& exStatusCode) {
    using Platform::Http::RequestState;
    switch (state) {
        case RequestState::Finished: break;
        case RequestState::Error:
        case RequestState::ConnectionTimedOut:
        case RequestState::TimedOut: return ResponseBehaviour::Retry;
        default: return ResponseBehaviour::GoTitleWithError;
    }
    // A finished request without a response passes here too; WebAPI::OnFinished then has no data
    // and answers GoTitleWithError.
    if (!response || response->StatusCode < 400) return ResponseBehaviour::Success;
    const std::string reason = exStatusCode.value_or("");
    switch (response->StatusCode) {
        case 503:
            // WebAPI::OnFinished passes the error body's reason, or the bare status when there is
            // none, so a plain 503 arrives as "503" and skips this branch.
            if (reason == "503_1") {
                try {
                    const auto error =
                        Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::CommonResponseDefinitionsErrorResponse>(response->Body);
                    if (!error.Maintenance) return ResponseBehaviour::GoTitleWithError;
                    // Reached only with a window that was read completely; a missing or unreadable
                    // one leaves the known window as it was.
                    SetMaintenance(MaintenanceDef(*error.Maintenance));
                    return ResponseBehaviour::GoTitleWithMaintenance;
                } catch (const std::exception&) {
                    return ResponseBehaviour::GoTitleWithError;
                }
            }
            return ResponseBehaviour::GoTitleWithError;
        case 500: return reason == "500_4" ? ResponseBehaviour::GoTitleWithResourceUpdate : ResponseBehaviour::GoTitleWithError;
        case 401:
            if (reason == "401_7") return ResponseBehaviour::GoTitleWithRedirect;
            if (reason == "401_8") return ResponseBehaviour::GoTitleWithClientUpdate;
            return ResponseBehaviour::GoTitleWithError;
        default: return ResponseBehaviour::GoTitleWithError;
    }
}

ResponseBehaviour Utilities::Check(const Zorvane::JsonSchema::ResponseMeta& meta) {
    // Parse first, so an unreadable window throws before anything is taken over.
    SetMaintenance(meta.Maintenance ? std::optional<MaintenanceDef>(MaintenanceDef(*meta.Maintenance)) : std::nullopt);
    SessionStorage& session = Session();
    // A version the session does not hold yet counts as a mismatch. This comes before the status
    // test, so an answer failing both leads to the resource update, and the serial number and
    // clock offset stay untouched.
    if (!session.ServerResourceVersion() || meta.ResourceVersion != *session.ServerResourceVersion() ||
        !session.ClientResourceVersion() || meta.ResourceVersionClient != *session.ClientResourceVersion()) {
        return ResponseBehaviour::GoTitleWithResourceUpdate;
    }
    if (meta.Status != 200 || meta.PlayerId != session.PlayerID()) return ResponseBehaviour::GoTitleWithError;
    // Wraps like the server's 32-bit counter instead of overflowing.
    session.UpdateLastSerialNo(static_cast<std::int32_t>(static_cast<std::uint32_t>(meta.SerialNumber) + 1u));
    // An unreadable time keeps the previous offset and does not fail the answer.
    if (const auto server = ParseExact(meta.ResponseDatetime)) {
        // Positive when the server is ahead of the device, with fractions cut toward zero: server
        // 12:00:10 against device 12:00:07.5 gives 2.
        const std::int64_t seconds = (*server - DeviceClock().UtcNow()).Ticks() / Common::TimeSpan::TicksPerSecond;
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        // Clamped while still 64 bits wide, because narrowing first could turn a huge offset into
        // one of the wrong sign.
        PlayerPrefs::SetUserTimeOffset(static_cast<std::int32_t>(seconds < lo ? lo : seconds > hi ? hi : seconds));
    }
    return ResponseBehaviour::Success;
}

bool Utilities::CheckBanBattleForMaintenance() {
    const auto& maintenance = Maintenance();
    if (!maintenance || maintenance->CanStartBattle()) return false;
    // The dialog is only a notice: without a queue, or when the host cannot open it, the battle is
    // refused all the same.
    if (auto* queue = HttpUtilities::Instance()) queue->Host().OpenDialog("MaintenanceWarning", [](ButtonCode) {});
    return true;
}

}  // namespace Modules
