#pragma once
// Internal to the single-row constant lists: the converted first row of a verified root.

#include <stdexcept>
#include <string>
#include <string_view>

#include "masterdata/Converter.h"

namespace Modules::MasterDataDefs::Detail {

// A file without rows (no row vector, or an empty one) has no constants to give: std::out_of_range.
template <class Root>
auto ConvertFirstRow(const Root& root, std::string_view fileName) {
    const auto* rows = root.list();
    if (rows == nullptr || rows->size() == 0) {
        throw std::out_of_range(std::string(fileName) + ": no row");
    }
    return Converter::ConvertToJsonObj(*rows->Get(0));
}

}  // namespace Modules::MasterDataDefs::Detail
