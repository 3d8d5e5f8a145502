/*
 * Carries a queued request from construction to its send, together with its input lock.
 * Construction may create the lock key and animation start; Enqueue absorbs or follows the queue's
 * tail and then locks input; SendRequest stamps the time and hands over the Http already built.
 * The Blocked flag keeps repeated calls from locking or unlocking twice.
 */
#include "webapi/WebAPIBase.h"

#include "webapi/HttpUtilities.h"

namespace Modules {

WebAPIBase::WebAPIBase(HttpUtilities& queue, const EndpointInfo& info, bool inputMask, float animationDelay)
    : _queue(queue) {
    if (inputMask) {
        InputMaskKey = std::string(info.ClassName) + std::to_string(queue.NextInputMaskNumber());
        TimeToInputMaskAnimation =
            animationDelay >= 0 ? queue.Now() + static_cast<std::int64_t>(animationDelay * 10'000'000.0) : -1;
    }
}

std::string WebAPIBase::ToString() const {
    return "Uri:" + Uri() + " Delay:" + std::to_string(DelayInSecond()) + " Request:" + RequestJson();
}

void WebAPIBase::Enqueue(const std::shared_ptr<WebAPIBase>& self) {
    if (auto tail = _queue.RemoveTailIfMergable(*this)) {
        if (!MergeFrom(*tail)) {
            // A refused tail goes back first, so it stays ahead of the new request.
            _queue.AddMessage(tail);
            tail->BlockInput();
        }
    }
    _queue.AddMessage(self);
    BlockInput();
}

void WebAPIBase::SendRequest(std::int64_t now, Platform::Http::HttpClient& client) {
    TimeToSend = now;
    client.Send(Http);
}

void WebAPIBase::BlockInput() {
    if (!InputMaskKey || Blocked) return;
    Blocked = true;
    _queue.Host().BlockInput(*InputMaskKey, TimeToInputMaskAnimation);
}

void WebAPIBase::UnblockInput() {
    if (!InputMaskKey || !Blocked) return;
    Blocked = false;
    _queue.Host().UnblockInput(*InputMaskKey);
}

}  // namespace Modules
