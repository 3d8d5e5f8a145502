/*
 * Rewrites a JSON body token by token, copying it from a reader to a writer, and puts a
 * placeholder in place of strings that directly follow a secret key. The key check is a plain list
 * lookup. A body that cannot be read this way is reduced to its size.
 */
#include "webapi/ApiLog.h"

#include "json/JsonException.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <array>
#include <vector>

namespace Modules {

// The comparison is exact and case-sensitive, so a key has to be listed in the spelling it has on
// the wire.
bool ApiLog::IsSecretKey(std::string_view key) {
    // Access tokens, transfer codes, game-service auth codes and signatures, and store receipts ("data").
    static constexpr std::array<std::string_view, 9> keys{
        "access_token", "auth_token", "token", "code", "transfer_code", "signature", "data", "receipt", "Authorization"};
    for (auto k : keys) {
        if (k == key) return true;
    }
    return false;
}

std::string ApiLog::RedactBody(std::string_view body) {
    using Zorvane::Json::JsonToken;
    try {
        Zorvane::Json::JsonReader reader(body);
        Zorvane::Json::JsonWriter writer;
        std::string key;
        bool keyPending = false;
        // In {"token":"abc","n":1} the name "token" sets keyPending, "abc" comes out as "***", and
        // 1 is copied.
        for (JsonToken t = reader.Read(); t != JsonToken::None; t = reader.Read()) {
            // Taken before the next line clears keyPending, because the value token itself ends
            // the wait.
            const bool secret = keyPending && IsSecretKey(key);
            if (t != JsonToken::PropertyName) keyPending = false;
            switch (t) {
                case JsonToken::ObjectStart: writer.WriteObjectStart(); break;
                case JsonToken::ObjectEnd: writer.WriteObjectEnd(); break;
                case JsonToken::ArrayStart: writer.WriteArrayStart(); break;
                case JsonToken::ArrayEnd: writer.WriteArrayEnd(); break;
                case JsonToken::PropertyName:
                    key.assign(reader.StringValue());
                    keyPending = true;
                    writer.WritePropertyName(key);
                    break;
                case JsonToken::String:
                    if (secret) writer.Write(Redacted);
                    else writer.Write(reader.StringValue());
                    break;
                case JsonToken::Int:
                case JsonToken::Long: writer.Write(static_cast<int64_t>(reader.IntegerValue())); break;
                case JsonToken::ULong: writer.Write(static_cast<uint64_t>(reader.ULongValue())); break;
                case JsonToken::Double: writer.Write(reader.DoubleValue()); break;
                case JsonToken::Boolean: writer.Write(reader.BoolValue()); break;
                case JsonToken::Null: writer.WriteNull(); break;
                case JsonToken::None: break;
            }
        }
        return writer.Text();
    } catch (const std::exception&) {
        return "<" + std::to_string(body.size()) + " bytes, not JSON>";
    }
}

}  // namespace Modules
