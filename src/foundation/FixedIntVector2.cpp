/*
 * Computes length, normalization and text for the fixed-point vector; Normalize takes both its
 * zero check and its divisor from Length.
 */
#include "foundation/FixedIntVector2.h"

#include <cmath>
#include <stdexcept>

#include "foundation/Errors.h"

namespace Modules::Common {

FixedInt FixedIntVector2::Length() const {
    // Raw (12288, 16384), that is (3, 4), has square raw 102400, hence 25.0 here and length 5.
    double square = static_cast<double>(LengthSqr().Raw()) / 4096.0;
    if (square < 0) {
        return FixedInt::Zero;
    }
    return FixedInt(std::sqrt(square));
}

void FixedIntVector2::Normalize() {
    FixedInt length = Length();
    // Tiny vectors land here too: raw (63, 63) squares to 3969 >> 12 = 0 per component.
    if (length == FixedInt::Zero) {
        throw std::domain_error("cannot normalize a zero-length vector");
    }
    X = X / length;
    Y = Y / length;
}

std::string FixedIntVector2::ToString() const {
    return "(" + X.ToString() + "," + Y.ToString() + ")";
}

std::string FixedIntVector2::ToString(std::string_view format) const {
    if (format.empty() || detail::IsIdFormat(format)) {
        return ToString();
    }
    throw FormatError("unsupported vector format: " + std::string(format));
}

}  // namespace Modules::Common
