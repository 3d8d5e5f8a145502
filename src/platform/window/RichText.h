#pragma once
// Colour runs of a text: with rich text on, <color=#RRGGBB> or <color=#RRGGBBAA> opens a run in
// that colour and </color> closes the innermost one; every other character, and any tag that is
// not one of these two, is text in the colour around it.

#include "platform/engine/render/Texture.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Window {

struct ColorRun {
    std::string text;
    Platform::Engine::Color32 color;
    bool operator==(const ColorRun&) const = default;
};

// Runs in text order; adjacent characters of one colour share a run, and no run is empty.
void ParseColorRuns(std::string_view text, Platform::Engine::Color32 base, bool richText, std::vector<ColorRun>& out);

}  // namespace Platform::Window
