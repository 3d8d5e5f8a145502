#pragma once
// The debug request log's view of a body: string values under secret-bearing keys (tokens, transfer
// and auth codes, signatures, receipts) are replaced, so the log can be shown or forwarded safely.

#include <string>
#include <string_view>

namespace Modules {

class ApiLog {
public:
    ApiLog() = delete;
    static constexpr std::string_view Redacted = "***";
    // The JSON text with every secret string value replaced; a text that is not JSON gives only its size.
    static std::string RedactBody(std::string_view body);
    static bool IsSecretKey(std::string_view key);
};

}  // namespace Modules
