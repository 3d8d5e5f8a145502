#pragma once
// Internal to the master-data lists: turns checked bytes into the generated root reader.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "flatbuffers/flatbuffers.h"

namespace Modules::MasterDataDefs::Detail {

// The root table of a buffer whose identifier was already checked. Runs the FlatBuffers verifier
// over the whole buffer first: a truncated or hostile file fails with std::out_of_range and is
// never read past its end.
template <class Root>
const Root& VerifiedRoot(std::span<const std::uint8_t> bytes, std::string_view fileName) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    if (!verifier.VerifyBuffer<Root>(nullptr)) {
        throw std::out_of_range(std::string(fileName) + ": offset outside the file or malformed table");
    }
    return *flatbuffers::GetRoot<Root>(bytes.data());
}

// Visits every row of a verified root in file order; a root without a row vector has no rows.
template <class Root, class Visit>
void ForEachRow(const Root& root, Visit&& visit) {
    const auto* rows = root.list();
    if (rows == nullptr) {
        return;
    }
    for (flatbuffers::uoffset_t j = 0; j < rows->size(); ++j) {
        visit(*rows->Get(j));
    }
}

}  // namespace Modules::MasterDataDefs::Detail
