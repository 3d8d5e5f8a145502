#pragma once
// One endpoint class per web API operation (BattleCreateAPI for "/battle_create", ...): it ties the path
// to its request and response records, fixes how long a new request waits in the queue, and says who
// fills the request envelope. SendDirect is the only way to make one: it builds the absolute URI from
// the API base URL of that moment (a later server switch does not move it) and queues the request.
//
// The record types are declared here and defined beside the other schema records; an endpoint can be
// sent wherever its records' header is included.

#include "schema/WebApiEnvelope.h"
#include "webapi/EndpointInfo.h"
#include "webapi/WebAPI.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Zorvane::JsonSchema {
#define ZV_ENDPOINT(Stem, Path, Req, Resp, Delay, Fill) \
    struct Req;                                         \
    struct Resp;
#include "webapi/EndpointList.h"
#undef ZV_ENDPOINT
}  // namespace Zorvane::JsonSchema

namespace Modules {

namespace EndpointInfos {
#define ZV_ENDPOINT(Stem, Path, Req, Resp, Delay, Fill) \
    inline constexpr EndpointInfo Stem{Path, #Stem "API", Delay, EnvelopeFill::Fill, #Req, #Resp};
#include "webapi/EndpointList.h"
#undef ZV_ENDPOINT
}  // namespace EndpointInfos

// Every endpoint, in order of path.
inline constexpr auto EndpointCatalogue = std::array{
#define ZV_ENDPOINT(Stem, Path, Req, Resp, Delay, Fill) &EndpointInfos::Stem,
#include "webapi/EndpointList.h"
#undef ZV_ENDPOINT
};

// Throws std::invalid_argument unless prefix + path is an absolute http(s) URI with a host.
std::string MakeEndpointUri(std::string_view prefix, std::string_view path);

template <class RequestType, class ResponseType, const EndpointInfo& Info>
class WebAPIEndpoint final : public WebAPI<RequestType, ResponseType> {
    using Base = WebAPI<RequestType, ResponseType>;
    struct PassKey {};
    // "/player_transfer_code_create" always sends a new empty request, whatever the caller holds.
    static constexpr bool SendsEmptyRequest = Info.Path == EndpointInfos::PlayerTransferCodeCreate.Path;

public:
    static std::shared_ptr<WebAPIEndpoint> SendDirect(RequestType request, typename Base::UpdateRequestDelegate updateRequest,
                                                      typename Base::OnFinishedDelegate onFinished, bool checkCommonError,
                                                      bool checkDebugData, std::optional<std::vector<std::string>> ignoreStatusCodes,
                                                      bool inputMask, float animationDelay)
        requires(!SendsEmptyRequest)
    {
        return Make(std::move(request), std::move(updateRequest), std::move(onFinished), checkCommonError, checkDebugData,
                    std::move(ignoreStatusCodes), inputMask, animationDelay);
    }

    static std::shared_ptr<WebAPIEndpoint> SendDirect(typename Base::UpdateRequestDelegate updateRequest,
                                                      typename Base::OnFinishedDelegate onFinished, bool checkCommonError,
                                                      bool checkDebugData, std::optional<std::vector<std::string>> ignoreStatusCodes,
                                                      bool inputMask, float animationDelay)
        requires(SendsEmptyRequest)
    {
        return Make(RequestType(), std::move(updateRequest), std::move(onFinished), checkCommonError, checkDebugData,
                    std::move(ignoreStatusCodes), inputMask, animationDelay);
    }

    WebAPIEndpoint(PassKey, HttpUtilities& queue, std::string uri, RequestType request,
                   typename Base::UpdateRequestDelegate updateRequest, typename Base::OnFinishedDelegate onFinished,
                   bool checkCommonError, bool checkDebugData, std::optional<std::vector<std::string>> ignoreStatusCodes,
                   bool inputMask, float animationDelay)
        : Base(queue, Info, std::move(request), std::move(updateRequest), std::move(onFinished), checkCommonError,
               checkDebugData, std::move(ignoreStatusCodes), inputMask, animationDelay),
          _uri(std::move(uri)) {}

    const std::string& Uri() const override { return _uri; }
    std::int64_t DelayInSecond() const override { return Info.DelayInSecond; }
    Zorvane::JsonSchema::RequestMeta* GetRequestMeta(RequestType& request) override {
        if constexpr (Info.Envelope == EnvelopeFill::Queue) return &request.Meta;
        else return nullptr;
    }
    Zorvane::JsonSchema::ResponseMeta* GetResponseMeta(ResponseType& response) override {
        // An envelope held as an optional is empty after "meta": null.
        if constexpr (std::is_same_v<decltype(response.Meta), Zorvane::JsonSchema::ResponseMeta>) return &response.Meta;
        else return response.Meta ? &*response.Meta : nullptr;
    }
    const EndpointInfo& Endpoint() const override { return Info; }

private:
    template <class... Args>
    static std::shared_ptr<WebAPIEndpoint> Make(Args&&... args) {
        HttpUtilities* queue = HttpUtilities::Instance();
        if (!queue) throw std::logic_error(std::string(Info.ClassName) + ": no request queue exists");
        std::string uri = MakeEndpointUri(HttpUtilities::UriPrefix(), Info.Path);
        auto self = std::make_shared<WebAPIEndpoint>(PassKey{}, *queue, std::move(uri), std::forward<Args>(args)...);
        self->Enqueue(self);
        return self;
    }

    std::string _uri;
};

#define ZV_ENDPOINT(Stem, Path, Req, Resp, Delay, Fill) \
    using Stem##API = WebAPIEndpoint<Zorvane::JsonSchema::Req, Zorvane::JsonSchema::Resp, EndpointInfos::Stem>;
#include "webapi/EndpointList.h"
#undef ZV_ENDPOINT

}  // namespace Modules
