#pragma once
// Our HTTP layer over libcurl's multi interface: many transfers, no thread of its own.
//
// Poll() runs once per frame on the main thread; it moves every transfer as far as the sockets allow
// without waiting and delivers each finished transfer's callback from inside Poll(), so callbacks always
// run on the thread that polls. Send() never blocks either.
//
// TLS always verifies the peer's certificate chain and the host name. The debug switch that turns the
// check off exists for local servers only and is off unless a debug tool sets it.
//
// A finished transfer is Finished whatever its HTTP status; a status of 400 or more makes the response
// an error (HttpResponse::IsSuccess false) but is still a response the caller can read.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Http {

enum class RequestState {
    Initial = 0,
    Queued = 1,
    Processing = 2,
    Finished = 3,            // a response arrived (any status)
    Error = 4,               // the transfer failed (refused, reset, closed without an answer, TLS refused)
    Aborted = 5,             // Abort() was called
    ConnectionTimedOut = 6,  // no connection within the connect time-out
    TimedOut = 7,            // the whole transfer exceeded the total time-out
};

enum class Method { Get, Post };

struct HttpResponse {
    int StatusCode = 0;
    std::vector<std::pair<std::string, std::string>> Headers;  // in arrival order, names as sent
    std::string Body;

    bool IsSuccess() const { return StatusCode < 400; }
    // The first header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
};

class HttpRequest;
using OnRequestFinishedDelegate = std::function<void(HttpRequest&, const HttpResponse*)>;
// Bytes received so far and the announced total (0 when unknown).
using OnDownloadProgressDelegate = std::function<void(std::uint64_t received, std::uint64_t total)>;

// One request; it may be sent again after it finished (same method, URL, headers and body).
class HttpRequest {
public:
    HttpRequest(Method method, std::string uri, OnRequestFinishedDelegate onFinished = {});

    Method GetMethod() const { return _method; }
    const std::string& Uri() const { return _uri; }

    // Headers in the order they were added; a later one of the same name is sent as well.
    void AddHeader(std::string name, std::string value) { _headers.emplace_back(std::move(name), std::move(value)); }
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return _headers; }
    void SetRawData(std::string body) { _rawData = std::move(body); }
    const std::string& RawData() const { return _rawData; }

    // Time-outs in seconds; 0 leaves libcurl's default (none for the total).
    double ConnectTimeout = 0;
    double Timeout = 0;
    // Opaque owner pointer; the client never dereferences it.
    const void* Tag = nullptr;
    OnDownloadProgressDelegate OnProgress;

    RequestState State() const { return _state; }
    // The last response; empty unless State() is Finished.
    const HttpResponse* Response() const { return _response ? &*_response : nullptr; }
    // Moves the last response out (large bodies need no copy); Response() is empty afterwards.
    std::optional<HttpResponse> TakeResponse() { return std::exchange(_response, std::nullopt); }
    // Why the last transfer failed (libcurl's text), for logs; empty when it did not.
    const std::string& ErrorText() const { return _errorText; }

private:
    friend class HttpClient;
    Method _method;
    std::string _uri;
    std::vector<std::pair<std::string, std::string>> _headers;
    std::string _rawData;
    OnRequestFinishedDelegate _onFinished;
    RequestState _state = RequestState::Initial;
    std::optional<HttpResponse> _response;
    std::string _errorText;
};

struct HttpClientOptions {
    // Extra trust anchors (PEM file); empty: the system's store only.
    std::string CaFile;
    // Debug tools only: accept any certificate and host name. Never set in a release configuration.
    bool DebugDisableTlsVerification = false;
    // Also read file:// URLs, for GETs only (the preinstalled bundle copy reads the package that way).
    // A finished file read has status 0; a missing or unreadable file ends in Error.
    bool AllowFileUrls = false;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer; the request is kept alive until it has finished. A request already in
    // flight is restarted. Only http and https URLs are accepted (and file URLs for GETs when the options
    // allow them); any other gives Error at the next Poll. So does a header name or value holding CR, LF
    // or NUL: nothing is sent, and the log names the header but never its value.
    void Send(const std::shared_ptr<HttpRequest>& request);
    // Stops a transfer in flight; its callback runs with state Aborted at the next Poll.
    void Abort(const std::shared_ptr<HttpRequest>& request);
    // Advances every transfer without blocking and runs the callbacks of those that ended.
    void Poll();
    // Waits at most timeoutMs for socket activity (for loops that poll a live peer); never needed per frame.
    void Wait(int timeoutMs);
    std::size_t InFlight() const;

    const HttpClientOptions& Options() const { return _options; }

private:
    struct Impl;
    HttpClientOptions _options;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Platform::Http
