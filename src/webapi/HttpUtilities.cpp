/*
 * Runs the web API requests one at a time: AddMessage puts a request at the tail, UpdateQueue
 * moves the head into _sending once it is due, and SendMessage builds, hashes and posts it. The
 * answer comes back through OnRequestFinished, which classifies it, and ActOn, which releases the
 * slot, sets a resend timer or opens a dialog. A filled _sending holds back the rest of the queue,
 * so each path has to end in a resend, a release or Clear. Timers carry the generation current
 * when they were set, and Clear raises it to disown them.
 */
#include "webapi/HttpUtilities.h"

#include "foundation/HashUtilities.h"
#include "schema/WebApiEnvelope.h"
#include "webapi/ApiLog.h"
#include "webapi/Utilities.h"

#include <algorithm>

// The debug request log exists in debug builds only.
#ifndef ZV_WEBAPI_DEBUG_LOG
#define ZV_WEBAPI_DEBUG_LOG 0
#endif

namespace Modules {

namespace {

// Not owned. The newest queue takes it over, and a queue being destroyed resets it only if it
// still points there.
HttpUtilities* g_instance = nullptr;

constexpr std::string_view DialogQueryRetry = "NetworkErrorQueryRetry";
constexpr std::string_view DialogFatal = "FatalErrorGoToTop";
constexpr std::string_view DialogResourceVersion = "ResourceVersionGoToTop";
constexpr std::string_view DialogMaintenance = "MaintenanceGoToTop";

// One millisecond is 10,000 ticks of 100 ns, so a 500 ms wait is 5,000,000 ticks.
std::int64_t MsToTicks(std::int64_t ms) { return ms * 10'000; }

}  // namespace

// The client is built from _config because the parameter has been moved from by then; this relies
// on _config being declared before _client.
HttpUtilities::HttpUtilities(const Common::IClock& clock, WebAPIHost& host, ISyncDataSink* syncData,
                             HttpUtilitiesConfig config)
    : _clock(clock),
      _host(host),
      _syncData(syncData),
      _config(std::move(config)),
      _client(_config.Http),
      _random(std::random_device{}()) {
    Common::HashUtilities::SetBlake2Key(_config.SigningKey);
    Clear();
    _lastApiSucceedTicks = Now();
    g_instance = this;
}

HttpUtilities::~HttpUtilities() {
    if (g_instance == this) g_instance = nullptr;
}

HttpUtilities* HttpUtilities::Instance() { return g_instance; }

std::string HttpUtilities::UriPrefix() { return Utilities::ApiServerPath(); }

// The distribution includes both ends, so 99998 is the largest result, matching the half-open
// range in the header.
int HttpUtilities::NextInputMaskNumber() { return std::uniform_int_distribution<int>(10000, 99998)(_random); }

void HttpUtilities::Update() {
    _client.Poll();
    RunTimers();
    const auto& maintenance = Utilities::Maintenance();
    if (Utilities::Session().IsLogon() && maintenance && !maintenance->CanPlay()) {
        // The reset ends the logged-on state, so this fires once.
        Utilities::Session().ResetSession();
        OpenDialogOrFallBack(DialogMaintenance, [this](ButtonCode) { ClearAndGoTitle(); });
        return;
    }
    UpdateQueue();
}

// Flush lets at most one request leave here; the others, now due, follow as each answer frees the
// slot.
void HttpUtilities::OnApplicationPause(bool paused) {
    Flush();
    if (!paused && Utilities::Session().IsLogon() && Now() - _lastApiSucceedTicks >= ResumeToTitleTicks) {
        // Queued requests belong to this login and must not go out under the next one.
        ClearAndGoTitle();
    }
}

void HttpUtilities::AddMessage(const std::shared_ptr<WebAPIBase>& message) {
    _queue.push_back(message);
    // The due time has to be set before the recompute, which reads it from the queued messages.
    message->UpdateTimeToSend(Now());
    RecomputeTimeToSend();
    UpdateQueue();
    _lastUpdateTicks = Now();
}

// Endpoints are compared by address. Looking only at the tail keeps the order among different
// endpoints, and a request in flight has left the list, so it is never absorbed.
std::shared_ptr<WebAPIBase> HttpUtilities::RemoveTailIfMergable(const WebAPIBase& next) {
    if (_queue.empty()) return nullptr;
    const auto& tail = _queue.back();
    if (&tail->Endpoint() != &next.Endpoint() || tail->HasCustomDelegate() || next.HasCustomDelegate()) return nullptr;
    // Copied first because tail refers into the list node that pop_back destroys.
    auto removed = tail;
    _queue.pop_back();
    RecomputeTimeToSend();
    removed->UnblockInput();
    return removed;
}

void HttpUtilities::Flush() {
    if (_queue.empty()) return;
    _timeToSend = 0;
    for (auto& message : _queue) message->Flush();
    UpdateQueue();
}

void HttpUtilities::Clear() {
    // Noted before anything is emptied, so clearing an idle queue, as the constructor does, does
    // not notify the sink.
    const bool drops = !_queue.empty() || _sending != nullptr;
    for (auto& message : _queue) message->UnblockInput();
    _queue.clear();
    RecomputeTimeToSend();
    if (_sending) {
        _sending->UnblockInput();
        _sending.reset();
    }
    _numRetry = 0;
    // RunTimers may already have moved due timers into its own list, which the clear below cannot
    // reach; the new generation makes it skip them.
    ++_generation;  // pending resends and delayed sends belong to the dropped requests
    _timers.clear();
    _lastUpdateTicks = Now();
    // Local changes the dropped requests carried will never be booked.
    if (drops && _syncData) _syncData->OnRequestsDropped();
}

void HttpUtilities::UpdateLastApiSucceedTime() { _lastApiSucceedTicks = Now(); }

// Finds when the head must leave so that each later request can still go on time, allowing 0.5 s
// per request ahead. With the first due at 3 s and the second at 1 s, the candidates are 3 s and
// 0.5 s, so the head leaves at 0.5 s.
void HttpUtilities::RecomputeTimeToSend() {
    _timeToSend = Never;
    std::int64_t ahead = 0;
    for (const auto& message : _queue) {
        // Saturating: a request due "never" stays never, however many are ahead of it.
        const std::int64_t t = message->TimeToSend == Never ? Never : message->TimeToSend - ahead;
        _timeToSend = std::min(_timeToSend, t);
        ahead += EstimatedTimeSpanToSend;
    }
}

void HttpUtilities::UpdateQueue() {
    if (_queue.empty() || _sending || Now() < _timeToSend) return;
    auto head = _queue.front();
    _queue.pop_front();
    RecomputeTimeToSend();
    SendMessage(head);
    _lastUpdateTicks = Now();
}

// Fills _sending before building, so a request that fails to build still holds the queue while the
// fatal dialog is open.
void HttpUtilities::SendMessage(const std::shared_ptr<WebAPIBase>& message) {
    _timeToQueryRetry = Now() + RetryTimeout;
    _sending = message;
    _numRetry = 0;
    try {
        auto request = std::make_shared<Platform::Http::HttpRequest>(
            Platform::Http::Method::Post, message->Uri(),
            [this](Platform::Http::HttpRequest& r, const Platform::Http::HttpResponse* response) {
                OnRequestFinished(r, response);
            });
        request->ConnectTimeout = _config.ConnectionToServerTimeout;
        request->Timeout = _config.RequestToFinishTimeout;
        request->Tag = message.get();
        // Runs before RequestJson, so that changes it makes to the record are in the bytes that
        // are hashed and sent.
        message->UpdateRequest(_syncData ? _syncData->CurrentDataHash() : Zorvane::JsonSchema::DataHash());
        std::string body = message->RequestJson();
        const auto& token = Utilities::Session().Authorization();
        const bool hasToken = token && !token->empty();
        // The hash covers the token (or nothing) immediately followed by the body's bytes.
        std::string signed_;
        signed_.reserve((hasToken ? token->size() : 0) + body.size());
        if (hasToken) signed_ += *token;
        signed_ += body;
        request->AddHeader("Content-Type", "application/json");
        request->AddHeader("Request-Hash", Common::HashUtilities::CalcBlake2(signed_));
        if (hasToken) request->AddHeader("Authorization", *token);
        // The body is moved only after hashing, since its content is unspecified afterwards.
        request->SetRawData(std::move(body));
        message->Http = std::move(request);
    } catch (const std::exception&) {
        // A request that cannot be built (its hook or its record failed) is a fatal error, not a hang.
        ActOn(ResponseBehaviour::GoTitleWithError, message);
        return;
    }
    // Delays of up to 10 ms count as none; a longer one goes through a timer that Clear can drop.
    if (_apiDelay <= 0.01) {
        message->SendRequest(Now(), _client);
    } else {
        message->TimeToSend = 0;
        After(static_cast<std::int64_t>(_apiDelay * TicksPerSecond), [this, message] {
            if (_sending == message) message->SendRequest(Now(), _client);
        });
    }
}

void HttpUtilities::OnRequestFinished(Platform::Http::HttpRequest& request, const Platform::Http::HttpResponse* response) {
    _lastUpdateTicks = Now();
    // Identity of the HTTP request, not of the tag: a dropped request's answer never matches a later one.
    if (!_sending || _sending->Http.get() != &request) return;
    // This copy keeps the message alive when ActOn or Clear resets _sending.
    auto message = _sending;
    LogAnswer(*message, request, response);
    ResponseBehaviour result;
    try {
        result = message->OnFinished(request.State(), response);
    } catch (...) {
        result = ResponseBehaviour::GoTitleWithError;
    }
    // If every attempt fails at once, the resends go out after 0.5, 1 and 2 s, and the fourth
    // failure finds _numRetry at 3 and asks the player. A first failure 9 s after the send asks
    // right away.
    if (result == ResponseBehaviour::Retry && (_numRetry > 2 || Now() > _timeToQueryRetry)) {
        result = ResponseBehaviour::QueryToRetry;
    }
    if (result != ResponseBehaviour::Retry) _numRetry = 0;
    // Released before ActOn, which takes the lock again for an automatic resend.
    message->UnblockInput();
    ActOn(result, message);
}

// Only the success branch frees the slot directly. The others leave _sending filled until a resend
// is answered or the queue is cleared.
void HttpUtilities::ActOn(ResponseBehaviour result, const std::shared_ptr<WebAPIBase>& message) {
    switch (result) {
        case ResponseBehaviour::Retry: {
            message->BlockInput();
            const auto delay = RetryDelays[static_cast<std::size_t>(std::clamp(_numRetry, 0, 2))];
            After(MsToTicks(delay), [this, message] {
                if (_sending == message) message->SendRequest(Now(), _client);
            });
            ++_numRetry;
            return;
        }
        case ResponseBehaviour::QueryToRetry:
            OpenDialogOrFallBack(DialogQueryRetry, [this, message](ButtonCode button) {
                if (button == ButtonCode::FirstButton) {
                    // The dialog can outlive its request; after a Clear the button must not resend
                    // it.
                    if (_sending != message) return;
                    message->BlockInput();
                    After(MsToTicks(QueryRetryDelayMs), [this, message] {
                        if (_sending != message) return;
                        // Opens a new 8 s window from this resend. With the old deadline, the next
                        // failure could go straight back to the dialog.
                        _timeToQueryRetry = Now() + RetryTimeout;
                        message->SendRequest(Now(), _client);
                    });
                } else if (button == ButtonCode::SecondButton) {
                    ClearAndGoTitle();
                }
            });
            return;
        case ResponseBehaviour::GoTitleWithError:
        case ResponseBehaviour::GoTitleWithRedirect:
            OpenDialogOrFallBack(DialogFatal, [this](ButtonCode) { ClearAndGoTitle(); });
            return;
        case ResponseBehaviour::GoTitleWithResourceUpdate:
        case ResponseBehaviour::GoTitleWithClientUpdate:
            OpenDialogOrFallBack(DialogResourceVersion, [this](ButtonCode) { ClearAndGoTitle(); });
            return;
        case ResponseBehaviour::GoTitleWithMaintenance:
            OpenDialogOrFallBack(DialogMaintenance, [this](ButtonCode) { ClearAndGoTitle(); });
            return;
        case ResponseBehaviour::Success:
        default:
            if (_sending == message) _sending.reset();
            // The next request can leave at once, without waiting for the next Update.
            UpdateQueue();
            return;
    }
}

void HttpUtilities::After(std::int64_t ticks, std::function<void()> fn) {
    _timers.push_back({Now() + ticks, _generation, std::move(fn)});
}

// Due timers are moved out before any runs, because a callback may add to _timers and invalidate
// the iterators. Timers set meanwhile wait for a later Update.
void HttpUtilities::RunTimers() {
    const std::int64_t now = Now();
    // Due timers in the order they were set; a timer may set new ones or clear the queue.
    std::vector<Timer> due;
    for (auto it = _timers.begin(); it != _timers.end();) {
        if (it->Due <= now) {
            due.push_back(std::move(*it));
            it = _timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& timer : due) {
        // Checked per timer: if the first callback clears the queue, the remaining ones carry the
        // old generation and are skipped.
        if (timer.Generation == _generation) timer.Fn();
    }
}

void HttpUtilities::OpenDialogOrFallBack(std::string_view name, std::function<void(ButtonCode)> onButton) {
    if (_host.OpenDialog(name, std::move(onButton))) return;
    // The caller's handler is not reused here, so any button returns to the title. The name check
    // avoids trying the fatal dialog twice.
    if (name != DialogFatal && _host.OpenDialog(DialogFatal, [this](ButtonCode) { ClearAndGoTitle(); })) return;
    ClearAndGoTitle();
}

// Clearing first means the host is called with the queue empty and the dropped requests already
// reported to the sink.
void HttpUtilities::ClearAndGoTitle() {
    Clear();
    _host.GoTitle();
}

void HttpUtilities::LogAnswer([[maybe_unused]] const WebAPIBase& message,
                              [[maybe_unused]] const Platform::Http::HttpRequest& request,
                              [[maybe_unused]] const Platform::Http::HttpResponse* response) {
#if ZV_WEBAPI_DEBUG_LOG
    ApiLogEntry entry;
    entry.Uri = message.Uri();
    entry.RedactedBody = ApiLog::RedactBody(request.RawData());
    entry.State = request.State();
    // Zero marks an attempt that ended without a response.
    entry.StatusCode = response ? response->StatusCode : 0;
    _host.AddAPILog(entry);
#endif
}

}  // namespace Modules
