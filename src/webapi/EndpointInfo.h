#pragma once
// The fixed facts of one web API endpoint: path, class name, queue delay and who fills the request
// envelope. One constant per endpoint lives in EndpointCatalogue.h.

#include <cstdint>
#include <string_view>

namespace Modules {

enum class EnvelopeFill : std::int32_t {
    Queue = 0,   // a RequestMeta the queue fills from the session just before sending
    Sender = 1,  // a special envelope its sender built; the queue leaves it as it is
};

struct EndpointInfo {
    std::string_view Path;
    std::string_view ClassName;
    std::int64_t DelayInSecond;  // seconds a new request waits in the queue before it is due
    EnvelopeFill Envelope;
    std::string_view RequestRecord;
    std::string_view ResponseRecord;
};

}  // namespace Modules
