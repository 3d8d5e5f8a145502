#pragma once
// A logical array of rows indexed by a number taken from the file (level, rank, league...).
// It answers exactly like a dense array of Length() slots, but stores only the filled slots: the
// length comes from the largest number in the file, and a hostile file must not make the loader
// allocate gigabytes for one row numbered two billion.

#include <cstdint>
#include <unordered_map>

namespace Modules::MasterDataDefs {

template <class T>
class IndexedRows {
public:
    IndexedRows() = default;
    explicit IndexedRows(std::int64_t length) : _length(length) {}

    std::int64_t Length() const { return _length; }

    // index must lie within [0, Length()); a later row for the same slot replaces the earlier one.
    void Set(std::int64_t index, T value) { _rows.insert_or_assign(index, std::move(value)); }

    // The row in that slot; null outside the array (negative included) or for an empty slot.
    const T* Get(std::int64_t index) const {
        if (index < 0 || index >= _length) {
            return nullptr;
        }
        const auto it = _rows.find(index);
        return it == _rows.end() ? nullptr : &it->second;
    }

private:
    std::int64_t _length = 0;
    std::unordered_map<std::int64_t, T> _rows;
};

}  // namespace Modules::MasterDataDefs
