#pragma once
// Text fields of the master records: a file may leave a text out, and "no text" must stay
// distinguishable from the empty text, so a record text is an optional string.

#include <optional>
#include <string>

namespace Zorvane::JsonSchema {

using MasterText = std::optional<std::string>;

}  // namespace Zorvane::JsonSchema
