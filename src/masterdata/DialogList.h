#pragma once
// The data-driven dialogs of dialog.bin: every row in file order and a map by key (a later row
// with the same key wins). A row without a key cannot be keyed and fails the load; "" is a key.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "masterdata/Loader.h"
#include "masterdata/TextKeyMap.h"
#include "schema/Dialog.h"

namespace Modules::MasterDataDefs {

class DialogList {
public:
    static constexpr std::string_view BinFile = "dialog.bin";
    static constexpr std::string_view Identifier = "0qtC";

    static DialogList Load(const Loader::FileSource& files);
    // A row without a key fails with std::invalid_argument.
    static DialogList FromBytes(std::span<const std::uint8_t> bytes);

    // The dialog of that key, or null; suppressMissingError changes nothing.
    const Zorvane::JsonSchema::Dialog* GetByName(std::string_view name, bool suppressMissingError = false) const;

    std::vector<Zorvane::JsonSchema::Dialog> List;

private:
    Detail::TextKeyMap _mapByKey;
};

}  // namespace Modules::MasterDataDefs
