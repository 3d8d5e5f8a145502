#pragma once
// The string table of one language, built once from the rows of "localize.bin".
//
// Each row carries a key and a Japanese and an English text; the table keeps the Japanese text
// when the locale at load time is exactly "ja" and the English one for every other code. The first
// row of a key wins, a row without a key is skipped, and an absent text stays absent (no text,
// which differs from the empty text).

#include <ios>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Modules::MasterDataDefs {

// One row of "localize.bin" as read from the file; absent fields are std::nullopt.
struct LocalizeRow {
    std::optional<std::string> Key;
    std::optional<std::string> Ja;
    std::optional<std::string> En;
};

// A key the table does not hold. An I/O failure kind, so that callers treat it like the table's
// other read failures.
class TextKeyNotFoundError : public std::ios_base::failure {
public:
    TextKeyNotFoundError() : std::ios_base::failure("") {}
    const char* what() const noexcept override { return ""; }
};

class LocalizeList {
public:
    static constexpr std::string_view FileName = "localize.bin";
    static constexpr std::string_view FileIdentifier = "LOCL";
    static constexpr std::string_view JapaneseLocale = "ja";

    LocalizeList(std::span<const LocalizeRow> rows, std::string_view locale);

    // The text of the key, std::nullopt when its row has no text in this language. Throws
    // TextKeyNotFoundError for a key the table lacks.
    const std::optional<std::string>& GetString(std::string_view key) const;

    // The text of the key, or nullptr for a key the table lacks.
    const std::optional<std::string>* Find(std::string_view key) const;

    std::size_t Count() const { return _Dict.size(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, std::optional<std::string>, KeyHash, std::equal_to<>> _Dict;
};

}  // namespace Modules::MasterDataDefs
