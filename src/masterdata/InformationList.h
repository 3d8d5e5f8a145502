#pragma once
// The in-game notices of information.bin, reduced at load to those of one locale (exact,
// case-sensitive) and one device (os 1 is every platform, 2 iOS, 3 Android), in file order.
// Rows that are not kept are never parsed. A kept notice whose start or end cannot be read is
// dropped with a log line: one bad date must not cost the whole data set-up.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/DateTime.h"
#include "masterdata/Loader.h"
#include "schema/MasterText.h"

namespace Modules::MasterDataDefs {

class InformationList {
public:
    static constexpr std::string_view BinFile = "information.bin";
    static constexpr std::string_view Identifier = "qCvg";
    // A notice with this os is shown on every platform.
    static constexpr std::int32_t EveryOs = 1;

    struct Item {
        Common::DateTime StartDateTime;
        Common::DateTime EndDateTime;
        Zorvane::JsonSchema::MasterText Title;
        Zorvane::JsonSchema::MasterText Description;
        Zorvane::JsonSchema::MasterText Link;
    };

    // locale and os are the player's (the stored locale code, 3 on Android, 2 on iOS, 1 elsewhere).
    static InformationList Load(const Loader::FileSource& files, std::string_view locale, std::int32_t os);
    static InformationList FromBytes(std::span<const std::uint8_t> bytes, std::string_view locale, std::int32_t os);

    std::vector<Item> List;
};

}  // namespace Modules::MasterDataDefs
