#pragma once
// What the request queue does with one answer.

#include <cstdint>

namespace Modules {

enum class ResponseBehaviour : std::int32_t {
    Success = 0,                    // done; the next request may go
    Retry = 1,                      // transport failure; resend automatically
    QueryToRetry = 2,               // ask the player whether to resend
    GoTitleWithError = 3,           // fatal; back to the title
    GoTitleWithResourceUpdate = 4,  // server data changed
    GoTitleWithClientUpdate = 5,    // application too old
    GoTitleWithMaintenance = 6,
    GoTitleWithRedirect = 7,        // the server sends the client to other servers
};

}  // namespace Modules
