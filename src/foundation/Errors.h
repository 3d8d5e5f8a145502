#pragma once
// Typed failures shared by every area. Callers catch these by kind, never by message.

#include <stdexcept>

namespace Modules::Common {

// A text form or format string that cannot be read or written (bad format specifier, bad date text...).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A required argument or object was absent where the caller promised one.
class NullReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace Modules::Common
