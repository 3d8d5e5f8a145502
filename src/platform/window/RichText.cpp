/*
 * Splits a text into runs of one colour in a single left-to-right pass. Each '<' is tested as a
 * tag; a recognised tag first flushes the plain text before it, then pushes or pops a stack of
 * colours whose top colours what follows. Append joins neighbours of equal colour, so the output
 * stays minimal.
 */
#include "platform/window/RichText.h"

#include <optional>

namespace Platform::Window {

namespace {

using Platform::Engine::Color32;

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// The colour of an opening tag at the start of `s`, and the tag's length.
std::optional<Color32> OpeningTag(std::string_view s, std::size_t& length) {
    constexpr std::string_view prefix = "<color=#";
    if (s.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    std::size_t close = s.find('>', prefix.size());
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view hex = s.substr(prefix.size(), close - prefix.size());
    if (hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255, so a six-digit tag is opaque: FF8000 fills 255, 128, 0 and leaves the
    // fourth channel.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto hi = HexDigit(hex[i]);
        auto lo = HexDigit(hex[i + 1]);
        if (!hi || !lo) {
            return std::nullopt;
        }
        channels[i / 2] = static_cast<std::uint8_t>(*hi * 16 + *lo);
    }
    // `length` is written on success alone and counts through the '>'.
    length = close + 1;
    return Color32{channels[0], channels[1], channels[2], channels[3]};
}

// Dropping empty pieces keeps adjacent tags from producing empty runs.
void Append(std::vector<ColorRun>& out, std::string_view piece, Color32 color) {
    if (piece.empty()) {
        return;
    }
    if (!out.empty() && out.back().color == color) {
        out.back().text.append(piece);
    } else {
        out.push_back({std::string(piece), color});
    }
}

}  // namespace

void ParseColorRuns(std::string_view text, Color32 base, bool richText, std::vector<ColorRun>& out) {
    out.clear();
    if (!richText) {
        Append(out, text, base);
        return;
    }
    constexpr std::string_view closing = "</color>";
    std::vector<Color32> stack;
    // Start of the text not yet emitted; a '<' that opens no tag stays inside this stretch.
    std::size_t plainStart = 0;
    std::size_t i = 0;
    auto current = [&] { return stack.empty() ? base : stack.back(); };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (auto c = OpeningTag(text.substr(i), length)) {
            Append(out, text.substr(plainStart, i - plainStart), current());
            stack.push_back(*c);
            i += length;
            plainStart = i;
        } else if (!stack.empty() && text.substr(i, closing.size()) == closing) {
            Append(out, text.substr(plainStart, i - plainStart), current());
            stack.pop_back();
            i += closing.size();
            plainStart = i;
        } else {
            ++i;
        }
    }
    // Tags left unclosed need no handling: the rest takes the colour on top of the stack.
    Append(out, text.substr(plainStart), current());
}

}  // namespace Platform::Window
