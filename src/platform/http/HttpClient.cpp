/*
 * Runs HTTP transfers over one libcurl multi handle. Send turns a request into a Transfer with its
 * own easy handle, and libcurl fills that Transfer's response through the static callbacks while
 * Poll drives it. Results leave through Poll: requests refused before the start or aborted wait in
 * Pending, ended transfers are read from libcurl's message queue, and both are gathered before the
 * first callback runs. The Active and Pending lists have no lock, so calls on one client must not
 * overlap between threads.
 */
#include "platform/http/HttpClient.h"

#include "foundation/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace Platform::Http {

namespace {

// libcurl's global set-up runs once for the process, however many clients are made. If it throws,
// call_once leaves the flag unset and the next client tries again.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// CR or LF would end the header line and start one of the sender's choosing; NUL would cut it short.
bool IsHeaderText(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

// Rounds to the nearest millisecond, so 2.5 gives 2500. Zero and negative times give 0, which
// libcurl reads as its default.
long Milliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0; }

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

HttpRequest::HttpRequest(Method method, std::string uri, OnRequestFinishedDelegate onFinished)
    : _method(method), _uri(std::move(uri)), _onFinished(std::move(onFinished)) {}

// Owns what libcurl points into during a transfer: the error buffer, the header list and, through
// Request, the POST body. It lives on the heap so these addresses hold when the Active vector
// grows or shifts.
struct Transfer {
    std::shared_ptr<HttpRequest> Request;
    CURL* Easy = nullptr;
    curl_slist* HeaderList = nullptr;
    HttpResponse Response;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (Easy) curl_easy_cleanup(Easy);
        if (HeaderList) curl_slist_free_all(HeaderList);
    }
};

struct HttpClient::Impl {
    CURLM* Multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> Active;
    // Ended outside libcurl (aborted, refused before start), delivered at the next Poll.
    std::vector<std::pair<std::shared_ptr<HttpRequest>, RequestState>> Pending;

    // May be called many times for one body, so it appends. Returning a different count from the
    // one received would make libcurl fail the transfer.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        t->Response.Body.append(data, size * count);
        return size * count;
    }

    // Gets one header line at a time, without a terminating NUL. The split is at the first colon,
    // so a value such as "host:8080" stays whole, and Trim drops the line ending. The blank line
    // that ends the headers has no colon and is skipped.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            t->Response.Headers.clear();  // a new response (after a 100 Continue, say) starts over
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            t->Response.Headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                             std::string(Trim(line.substr(colon + 1))));
        }
        return size * count;
    }

    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        if (t->Request->OnProgress && dlnow > 0) {
            t->Request->OnProgress(static_cast<std::uint64_t>(dlnow), static_cast<std::uint64_t>(std::max<curl_off_t>(dltotal, 0)));
        }
        // A non-zero result would make libcurl abort the transfer.
        return 0;
    }

    // Drops a transfer without reporting it; a request that is not active is left alone. The
    // handle must leave the multi handle before erasing the Transfer cleans it up.
    void Remove(HttpRequest* request) {
        auto it = std::find_if(Active.begin(), Active.end(), [&](const auto& t) { return t->Request.get() == request; });
        if (it == Active.end()) return;
        curl_multi_remove_handle(Multi, (*it)->Easy);
        Active.erase(it);
    }
};

HttpClient::HttpClient(HttpClientOptions options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
    GlobalInit();
    _impl->Multi = curl_multi_init();
    if (!_impl->Multi) throw std::runtime_error("libcurl multi handle cannot be made");
}

HttpClient::~HttpClient() {
    // Easy handles are detached, then freed, and the multi handle goes last. Requests still active
    // or pending get no callback.
    for (auto& t : _impl->Active) curl_multi_remove_handle(_impl->Multi, t->Easy);
    _impl->Active.clear();
    curl_multi_cleanup(_impl->Multi);
}

std::size_t HttpClient::InFlight() const { return _impl->Active.size(); }

void HttpClient::Send(const std::shared_ptr<HttpRequest>& request) {
    // Restarting drops the earlier transfer silently, so its callback does not run for that
    // attempt.
    _impl->Remove(request.get());
    request->_response.reset();
    request->_errorText.clear();
    request->_state = RequestState::Processing;

    for (const auto& [name, value] : request->Headers()) {
        if (IsHeaderText(name) && IsHeaderText(value)) continue;
        // Never the value: headers carry tokens. The name only when it is printable as one line.
        request->_errorText = IsHeaderText(name) ? "header " + name + " holds CR, LF or NUL; request not sent"
                                                 : std::string("a header name holds CR, LF or NUL; request not sent");
        Modules::Common::Log::Warning("http: " + request->_errorText);
        // Queued rather than called back here, so the caller never sees its callback run inside
        // Send.
        _impl->Pending.emplace_back(request, RequestState::Error);
        return;
    }

    auto t = std::make_unique<Transfer>();
    t->Request = request;
    t->Easy = curl_easy_init();
    if (!t->Easy) {
        request->_errorText = "libcurl easy handle cannot be made";
        _impl->Pending.emplace_back(request, RequestState::Error);
        return;
    }
    CURL* e = t->Easy;
    curl_easy_setopt(e, CURLOPT_URL, request->Uri().c_str());
    const bool fileAllowed = _options.AllowFileUrls && request->GetMethod() == Method::Get;
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, fileAllowed ? "http,https,file" : "http,https");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // its other threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Decided at the time of sending: a progress handler set on the request afterwards has no
    // effect until it is sent again.
    if (request->OnProgress) {
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request->ConnectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(request->Timeout));
    // Peer and host name are always checked, unless a debug tool has turned that off on purpose.
    const bool verify = !_options.DebugDisableTlsVerification;
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    // 2 makes libcurl require that the certificate matches the host name; 0 turns the check off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    if (!_options.CaFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, _options.CaFile.c_str());

    for (const auto& [name, value] : request->Headers()) {
        // libcurl takes "Name:" with nothing after it as an order to leave the header out; "Name;"
        // sends it with an empty value. The list copies the text, so this local string may go.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->HeaderList = curl_slist_append(t->HeaderList, line.c_str());
    }
    if (request->GetMethod() == Method::Post) {
        // No "Expect: 100-continue" round trip before larger bodies.
        t->HeaderList = curl_slist_append(t->HeaderList, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The transfer holds the request, so the body outlives it; libcurl need not copy it.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request->RawData().data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->RawData().size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // libcurl keeps the pointer and does not copy the list, which is why the Transfer holds it
    // until the handle is gone.
    if (t->HeaderList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->HeaderList);

    if (curl_multi_add_handle(_impl->Multi, e) != CURLM_OK) {
        request->_errorText = "the transfer cannot be started";
        _impl->Pending.emplace_back(request, RequestState::Error);
        return;
    }
    _impl->Active.push_back(std::move(t));
}

void HttpClient::Abort(const std::shared_ptr<HttpRequest>& request) {
    const auto before = _impl->Active.size();
    _impl->Remove(request.get());
    // Remove reports nothing, so the change in size tells whether there was a transfer to stop.
    // Without one, no Aborted callback is queued.
    if (_impl->Active.size() != before) _impl->Pending.emplace_back(request, RequestState::Aborted);
}

void HttpClient::Wait(int timeoutMs) {
    int ignored = 0;
    // Returns early on socket activity but moves no data itself; Poll has to follow.
    curl_multi_poll(_impl->Multi, nullptr, 0, timeoutMs, &ignored);
}

void HttpClient::Poll() {
    int running = 0;
    curl_multi_perform(_impl->Multi, &running);

    struct Ended {
        std::shared_ptr<HttpRequest> Request;
        std::unique_ptr<Transfer> Owner;
        RequestState State;
    };
    std::vector<Ended> ended;
    // Copied out and cleared before callbacks run, so whatever a callback adds to Pending waits
    // for the next Poll. These requests have no Transfer, hence the null owner.
    for (auto& [request, state] : _impl->Pending) ended.push_back({request, nullptr, state});
    _impl->Pending.clear();

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(_impl->Multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(_impl->Active.begin(), _impl->Active.end(),
                               [&](const auto& t) { return t->Easy == msg->easy_handle; });
        if (it == _impl->Active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(*it);
        _impl->Active.erase(it);
        curl_multi_remove_handle(_impl->Multi, t->Easy);
        RequestState state = RequestState::Finished;
        const CURLcode code = msg->data.result;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &status);
            t->Response.StatusCode = static_cast<int>(status);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            curl_off_t connected = 0;
            curl_easy_getinfo(t->Easy, CURLINFO_CONNECT_TIME_T, &connected);
            // A connect time of 0 means no connection was ever made, so the time-out counts as a
            // connection time-out whichever of the two limits ran out.
            state = connected == 0 ? RequestState::ConnectionTimedOut : RequestState::TimedOut;
        } else {
            state = RequestState::Error;
        }
        if (code != CURLE_OK) {
            // The buffer holds the more detailed message, but libcurl does not fill it for every
            // failure; the general text for the code stands in.
            t->Request->_errorText = t->ErrorBuffer[0] ? t->ErrorBuffer : curl_easy_strerror(code);
        }
        // A second shared pointer, so the request outlives the Transfer, which is freed before the
        // callback.
        auto request = t->Request;
        ended.push_back({std::move(request), std::move(t), state});
    }

    // Both lists are settled by now and `ended` is local, so a callback may call Send or Abort
    // without disturbing this loop.
    for (auto& e : ended) {
        HttpRequest& r = *e.Request;
        r._state = e.State;
        // In the other states the response stays empty as Send left it, and the callback receives
        // a null pointer.
        if (e.State == RequestState::Finished && e.Owner) r._response = std::move(e.Owner->Response);
        e.Owner.reset();
        if (r._onFinished) {
            // Copy: the callback may send the request again, which must not destroy the running function.
            const auto callback = r._onFinished;
            callback(r, r.Response());
        }
    }
}

}  // namespace Platform::Http
