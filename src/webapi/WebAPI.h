#pragma once
// The typed web API request: the request record that becomes the body, the response record an answer
// is read into, and the classification of that answer.
//
// Classification, in order: the transport state and HTTP status (Utilities::CheckHTTPStatus); for a
// success, the response envelope (Utilities::Check), and only when it passed are its sync sections
// handed to the player-state store; then the request's own callback and the endpoint's common one.
// A failure whose reason code is on the ignore list goes to the callbacks instead. A body that cannot
// be read, an envelope that is null, or any exception while checking it or inside a callback counts as
// GoTitleWithError; when the checks themselves threw, the request's callback still hears of the
// failure (with no data). Requests without the common check reach their callbacks with any outcome.

#include "json/JsonMapper.h"
#include "schema/GuildCardPresent.h"
#include "schema/PlayerDeckAndCard.h"
#include "schema/WebApiEnvelope.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"
#include "webapi/WebAPIBase.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Modules {

// The merge rule: may the new request obj absorb the queued request last of the same endpoint?
// Only deck saves (the newer replaces the older), purchases of one card offer and donations to one
// timeline item (their counts add up) merge. A purchase is of one offer only with the same publish
// date: across midnight the same card is another day's offer, and adding the counts would charge
// yesterday's purchase to today's offer.
template <class Req>
bool MergeRequests(Req& /*obj*/, const Req& /*last*/) {
    return false;
}
inline bool MergeRequests(Zorvane::JsonSchema::PlayerDeckSetRequest&, const Zorvane::JsonSchema::PlayerDeckSetRequest&) {
    return true;
}
inline bool MergeRequests(Zorvane::JsonSchema::PlayerCardBuyRequest& obj, const Zorvane::JsonSchema::PlayerCardBuyRequest& last) {
    if (last.BuyCardId != obj.BuyCardId || last.PublishDate != obj.PublishDate) return false;
    obj.BuyCount += last.BuyCount;
    return true;
}
inline bool MergeRequests(Zorvane::JsonSchema::GuildCardPresentRequest& obj,
                          const Zorvane::JsonSchema::GuildCardPresentRequest& last) {
    if (last.ChatItemId != obj.ChatItemId) return false;
    obj.Count += last.Count;
    return true;
}

template <class RequestType, class ResponseType>
class WebAPI : public WebAPIBase {
public:
    using Request_t = RequestType;
    using Response_t = ResponseType;
    // state, response (or null), the parsed response record (or null), the reason code (or none).
    using OnFinishedDelegate = std::function<ResponseBehaviour(Platform::Http::RequestState, const Platform::Http::HttpResponse*,
                                                               ResponseType*, const std::optional<std::string>&)>;
    using UpdateRequestDelegate = std::function<void(RequestType&)>;

    static constexpr float DefaultAnimationDelay = 0.3f;
    // Runs for every request of this record pair, after the request's own callback.
    static inline OnFinishedDelegate CommonOnFinished;

    RequestType Request;

    bool HasCustomDelegate() const override { return static_cast<bool>(_OnFinished); }
    std::string RequestJson() const override { return Zorvane::Json::JsonMapper::ToJson(Request); }

    void UpdateRequest(const Zorvane::JsonSchema::DataHash& dataHash) override {
        if (auto* meta = GetRequestMeta(Request)) Utilities::UpdateRequestMeta(*meta, dataHash);
        if (_UpdateRequest) _UpdateRequest(Request);
    }

    bool MergeFrom(WebAPIBase& last) override {
        if (&last.Endpoint() != &Endpoint()) return false;
        return MergeRequests(Request, static_cast<WebAPI&>(last).Request);
    }

    ResponseBehaviour OnFinished(Platform::Http::RequestState state, const Platform::Http::HttpResponse* response) override {
        using Platform::Http::RequestState;
        std::optional<ResponseType> data;
        std::optional<std::string> reason;
        if (state == RequestState::Finished) {
            _queue.UpdateLastApiSucceedTime();
            if (!response) {
                reason = "null";
            } else if (response->StatusCode >= 400) {
                reason = std::to_string(response->StatusCode);
                try {
                    auto error = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::CommonResponseDefinitionsErrorResponse>(response->Body);
                    if (!error.Reason.empty()) reason = std::move(error.Reason);
                } catch (const std::exception&) {
                }
            } else {
                reason = std::to_string(response->StatusCode);
                try {
                    data = Zorvane::Json::JsonMapper::ToObject<ResponseType>(response->Body);
                } catch (const std::exception&) {
                }
            }
        }

        if (_CheckCommonError) {
            ResponseBehaviour result;
            try {
                result = Utilities::CheckHTTPStatus(state, response, reason);
            } catch (...) {
                return ResponseBehaviour::GoTitleWithError;
            }
            if (result != ResponseBehaviour::Success) {
                if (!reason || !IgnoresReason(*reason)) return result;
            } else {
                if (!data) return ResponseBehaviour::GoTitleWithError;
                auto* meta = GetResponseMeta(*data);
                if (!meta) return ResponseBehaviour::GoTitleWithError;  // "meta": null skips no check
                try {
                    result = Utilities::Check(*meta);
                    if (result == ResponseBehaviour::Success) {
                        if (auto* sink = _queue.SyncDataSink()) sink->UpdateSyncData(meta->SyncData);
                    }
                } catch (...) {
                    TellFailure(state, response, reason);
                    return ResponseBehaviour::GoTitleWithError;
                }
                if (result != ResponseBehaviour::Success) return result;
            }
        }

        ResponseType* dataPtr = data ? &*data : nullptr;
        try {
            if (_OnFinished) {
                const auto result = _OnFinished(state, response, dataPtr, reason);
                if (result != ResponseBehaviour::Success) return result;
            }
            if (CommonOnFinished) return CommonOnFinished(state, response, dataPtr, reason);
        } catch (...) {
            return ResponseBehaviour::GoTitleWithError;
        }
        return ResponseBehaviour::Success;
    }

    // The request's envelope for the queue to fill, or null when its sender fills it.
    virtual Zorvane::JsonSchema::RequestMeta* GetRequestMeta(RequestType& request) = 0;
    // The answer's envelope, or null when the answer carried "meta": null.
    virtual Zorvane::JsonSchema::ResponseMeta* GetResponseMeta(ResponseType& response) = 0;

protected:
    WebAPI(HttpUtilities& queue, const EndpointInfo& info, RequestType request, UpdateRequestDelegate updateRequest,
           OnFinishedDelegate onFinished, bool checkCommonError, bool /*checkDebugData*/,
           std::optional<std::vector<std::string>> ignoreStatusCodes, bool inputMask, float animationDelay)
        : WebAPIBase(queue, info, inputMask, animationDelay),
          Request(std::move(request)),
          _OnFinished(std::move(onFinished)),
          _UpdateRequest(std::move(updateRequest)),
          _CheckCommonError(checkCommonError),
          _IgnoreStatusCodes(std::move(ignoreStatusCodes)) {}

private:
    bool IgnoresReason(const std::string& reason) const {
        return _IgnoreStatusCodes &&
               std::find(_IgnoreStatusCodes->begin(), _IgnoreStatusCodes->end(), reason) != _IgnoreStatusCodes->end();
    }

    // The caller learns that its request failed even though the checks could not finish.
    void TellFailure(Platform::Http::RequestState state, const Platform::Http::HttpResponse* response,
                     const std::optional<std::string>& reason) {
        try {
            if (_OnFinished) _OnFinished(state, response, nullptr, reason);
        } catch (...) {
        }
    }

    OnFinishedDelegate _OnFinished;
    UpdateRequestDelegate _UpdateRequest;
    bool _CheckCommonError;
    std::optional<std::vector<std::string>> _IgnoreStatusCodes;
};

}  // namespace Modules
