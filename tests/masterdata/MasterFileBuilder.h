#pragma once
// Builds master files in memory with the FlatBuffers builder, for the cases the sample set does
// not show (absent fields, duplicate keys, hostile values).

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "flatbuffers/flatbuffers.h"

namespace MasterDataTest {

template <class Row>
using RowMaker = std::function<std::vector<flatbuffers::Offset<Row>>(flatbuffers::FlatBufferBuilder&)>;

// A finished file: root table RootBuilder with the rows made by makeRows (none and no list field
// when withList is false), and the given four-character identifier.
template <class Row, class RootBuilder>
std::vector<std::uint8_t> BuildFile(const char* identifier, const RowMaker<Row>& makeRows, bool withList = true) {
    flatbuffers::FlatBufferBuilder fbb;
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Row>>> list;
    if (withList) {
        const auto rows = makeRows(fbb);
        list = fbb.CreateVector(rows);
    }
    RootBuilder root(fbb);
    if (withList) {
        root.add_list(list);
    }
    fbb.Finish(root.Finish(), identifier);
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

// Rows of one field-setting step each, for tables without strings.
template <class Row, class RowBuilder>
RowMaker<Row> Rows(std::vector<std::function<void(RowBuilder&)>> fills) {
    return [fills = std::move(fills)](flatbuffers::FlatBufferBuilder& fbb) {
        std::vector<flatbuffers::Offset<Row>> out;
        for (const auto& fill : fills) {
            RowBuilder b(fbb);
            fill(b);
            out.push_back(b.Finish());
        }
        return out;
    };
}

// Byte position in buf of the field in vtable slot vtSlot of the table at `table`; 0 when absent.
inline std::size_t FieldPosition(const std::vector<std::uint8_t>& buf, const void* table, std::uint16_t vtSlot) {
    const auto tablePos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(table) - buf.data());
    std::int32_t soffset;
    std::memcpy(&soffset, buf.data() + tablePos, 4);
    const std::size_t vtable = tablePos - static_cast<std::size_t>(soffset);
    std::uint16_t vtableSize, entry = 0;
    std::memcpy(&vtableSize, buf.data() + vtable, 2);
    if (vtSlot < vtableSize) {
        std::memcpy(&entry, buf.data() + vtable + vtSlot, 2);
    }
    return entry == 0 ? 0 : tablePos + entry;
}

}  // namespace MasterDataTest
