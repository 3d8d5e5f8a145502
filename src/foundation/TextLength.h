#pragma once
// Text lengths as the server and every length rule of the client count them: in UTF-16 code units
// of the text, which is held as UTF-8. A character beyond U+FFFF is two units, every other one unit.

#include <cstddef>
#include <string_view>

namespace Modules::Common {

// The length of UTF-8 text in UTF-16 code units. A byte that starts no well-formed sequence (a
// stray continuation byte, a cut or overlong sequence) counts as one unit, as its replacement
// character would.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace Modules::Common
