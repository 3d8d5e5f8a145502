#pragma once
// The two shapes most endpoint wrappers take, so each wrapper states only its request and its answer.
//
// Both keep one rule: a caller's callback runs exactly once, unless the queue returns to the title
// first. While logged out, and when the request cannot be queued, the caller hears its failure value at
// once. An answer reaches the completion callback only after the common check passed (it carries the
// response) or for a reason code on the ignore list; the check that throws on a read envelope also
// hands it null before the queue goes to the title, so a null response is always the failure value.

#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"
#include "webapi/HttpUtilities.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Modules::EndpointWrapper {

struct QueueOptions {
    bool InputMask = false;
    float AnimationDelay = 0.3f;
    std::optional<std::vector<std::string>> Ignored;

    static QueueOptions Unlocked() { return {}; }
    static QueueOptions Locked(bool inputMask = true, float animationDelay = 0.3f) {
        QueueOptions options;
        options.InputMask = inputMask;
        options.AnimationDelay = animationDelay;
        return options;
    }
    QueueOptions Ignoring(std::vector<std::string> codes) && {
        Ignored = std::move(codes);
        return std::move(*this);
    }
};

// Queues API's request with the common check; onNotQueued runs when it could not be queued.
template <class API>
void SendChecked(std::string_view wrapper, typename API::Request_t request, typename API::UpdateRequestDelegate update,
                 typename API::OnFinishedDelegate onFinished, QueueOptions options,
                 const std::function<void()>& onNotQueued) {
    const bool queued = TrySend(wrapper, [&] {
        API::SendDirect(std::move(request), std::move(update), std::move(onFinished), true, false,
                        std::move(options.Ignored), options.InputMask, options.AnimationDelay);
    });
    if (!queued && onNotQueued) onNotQueued();
}

// The common wrapper: the response record (valid during the call only) or null (logged out, not
// queued, failed).
template <class API>
void SendForResponse(std::string_view wrapper, typename API::Request_t request,
                     std::function<void(const typename API::Response_t*)> callback, QueueOptions options) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    auto onFinished = [callback](Platform::Http::RequestState, const Platform::Http::HttpResponse*,
                                 typename API::Response_t* data, const std::optional<std::string>&) {
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    SendChecked<API>(wrapper, std::move(request), nullptr, std::move(onFinished), std::move(options), [&] {
        if (callback) callback(nullptr);
    });
}

// A request whose answer nobody waits for: the local state has already changed.
template <class API>
void SendAndForget(std::string_view wrapper, typename API::Request_t request) {
    if (!IsLogon()) return;
    SendChecked<API>(wrapper, std::move(request), nullptr, nullptr, QueueOptions{}, nullptr);
}

// Opens a data-driven dialog whose only action closes it; with no queue or no such dialog, nothing.
inline void OpenClosingDialog(std::string_view name) {
    if (HttpUtilities* queue = HttpUtilities::Instance()) queue->Host().OpenDialog(name, nullptr);
}

inline bool IsReason(const std::optional<std::string>& reason, std::string_view code) {
    return reason && *reason == code;
}

}  // namespace Modules::EndpointWrapper
