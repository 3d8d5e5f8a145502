#pragma once
// The loading-screen tips of tips.bin in one language: the Japanese vector for the locale "ja",
// the English one for every other locale; an absent vector gives no tips. Read on demand, from
// the data folder current at that moment.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "masterdata/Loader.h"

namespace Modules::MasterDataDefs {

class TipsList {
public:
    static constexpr std::string_view BinFile = "tips.bin";
    static constexpr std::string_view Identifier = "TIPS";
    static constexpr std::string_view JapaneseLocale = "ja";

    static TipsList Load(const Loader::FileSource& files, std::string_view locale);
    static TipsList FromBytes(std::span<const std::uint8_t> bytes, std::string_view locale);

    std::vector<std::string> List;
};

}  // namespace Modules::MasterDataDefs
