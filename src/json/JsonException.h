#pragma once
// The one failure type of the JSON layer: malformed text, a value of the wrong kind, a number out of
// range for its member, nesting past the depth limit. Callers catch it and treat the text as unusable.

#include <stdexcept>
#include <string>

namespace Zorvane::Json {

class JsonException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Zorvane::Json
