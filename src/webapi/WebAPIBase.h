#pragma once
// One queued web API request, whatever its endpoint. The typed side (records, classification) is
// WebAPI<Req, Resp>; the queue only sees this.

#include "platform/http/HttpClient.h"
#include "webapi/EndpointInfo.h"
#include "webapi/ResponseBehaviour.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Zorvane::JsonSchema {
struct DataHash;
}

namespace Modules {

class HttpUtilities;

class WebAPIBase {
public:
    virtual ~WebAPIBase() = default;
    WebAPIBase(const WebAPIBase&) = delete;
    WebAPIBase& operator=(const WebAPIBase&) = delete;

    // When the request is due; never until queued, then the instant of its last send.
    std::int64_t TimeToSend = std::numeric_limits<std::int64_t>::max();
    bool Blocked = false;
    std::int64_t TimeToInputMaskAnimation = -1;
    std::optional<std::string> InputMaskKey;
    // Built at the first send; every resend repeats it unchanged (same body, same hash).
    std::shared_ptr<Platform::Http::HttpRequest> Http;

    // "Uri:{0} Delay:{1} Request:{2}".
    virtual std::string ToString() const;
    virtual const std::string& Uri() const = 0;
    virtual std::int64_t DelayInSecond() const = 0;
    // The classification of an answer; may throw (the queue counts that as GoTitleWithError).
    virtual ResponseBehaviour OnFinished(Platform::Http::RequestState state, const Platform::Http::HttpResponse* response) = 0;
    // Just before the send: the session's envelope, then the caller's hook.
    virtual void UpdateRequest(const Zorvane::JsonSchema::DataHash& dataHash) = 0;
    virtual bool HasCustomDelegate() const = 0;
    virtual std::string RequestJson() const = 0;
    virtual const EndpointInfo& Endpoint() const = 0;
    // The merge rule: takes over the queued request last (same endpoint) when the rule allows; false
    // leaves both as they were.
    virtual bool MergeFrom(WebAPIBase& last) = 0;

    void UpdateTimeToSend(std::int64_t now) { TimeToSend = now + DelayInSecond() * 10'000'000; }
    void Flush() { TimeToSend = 0; }
    void SendRequest(std::int64_t now, Platform::Http::HttpClient& client);
    void BlockInput();
    void UnblockInput();

protected:
    // Takes the queue it will enter; inputMask gives it a lock key, and a non-negative animationDelay
    // (seconds) starts the lock's loading animation that long after now.
    WebAPIBase(HttpUtilities& queue, const EndpointInfo& info, bool inputMask, float animationDelay);
    // Construction's queueing: merge with the tail when the rule allows, append, lock input.
    void Enqueue(const std::shared_ptr<WebAPIBase>& self);

    HttpUtilities& _queue;
};

}  // namespace Modules
