#pragma once
// Internal to the master-data lists: rows converted into the slot their own number names (league,
// rank...), for the lists that are one IndexedRows and nothing more.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "masterdata/Converter.h"
#include "masterdata/FileFrame.h"
#include "masterdata/IndexedRows.h"

namespace Modules::MasterDataDefs::Detail {

// Every row of root converted and stored at slot key(row); the length is the highest key + 1 but at
// least minLength, and a later row of the same key wins. A negative key fails with
// std::out_of_range "<fileName>: negative <keyName> <key>".
template <class Record, class Root, class Key>
IndexedRows<Record> RowsByKey(const Root& root, std::string_view fileName, std::string_view keyName,
                              std::int64_t minLength, Key key) {
    std::int64_t length = minLength;
    ForEachRow(root, [&](const auto& row) { length = std::max<std::int64_t>(length, std::int64_t{key(row)} + 1); });
    IndexedRows<Record> rows(length);
    ForEachRow(root, [&](const auto& row) {
        Record record = Converter::ConvertToJsonObj(row);
        const std::int64_t slot = key(row);
        if (slot < 0) {
            throw std::out_of_range(std::string(fileName) + ": negative " + std::string(keyName) + " " +
                                    std::to_string(slot));
        }
        rows.Set(slot, std::move(record));
    });
    return rows;
}

}  // namespace Modules::MasterDataDefs::Detail
