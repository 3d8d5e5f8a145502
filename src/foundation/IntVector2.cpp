/*
 * Computes the integer vector's truncated length and its text forms.
 */
#include "foundation/IntVector2.h"

#include <cmath>

#include "foundation/Errors.h"
#include "foundation/FixedInt.h"

namespace Modules::Common {

std::int32_t IntVector2::Length() const {
    std::int32_t square = LengthSqr();
    // (40000, 40000) sums to 3200000000, which wraps to -1094967296 and ends here.
    if (square < 0) {
        return 0;
    }
    // The cast drops the fraction: (2, 3) has square 13, root about 3.6, length 3.
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(square)));
}

std::string IntVector2::ToString() const {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
}

std::string IntVector2::ToString(std::string_view format) const {
    if (format.empty() || detail::IsIdFormat(format)) {
        return ToString();
    }
    throw FormatError("unsupported vector format: " + std::string(format));
}

}  // namespace Modules::Common
