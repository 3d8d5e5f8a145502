/*
 * Shows a string as plain characters by turning rich text off before setting it; a null widget is
 * skipped.
 */
#include "frame/LiteralText.h"

namespace Modules {

void SetLiteralText(Platform::Engine::Text& widget, std::string text) {
    widget.SetSupportRichText(false);
    widget.SetText(std::move(text));
}

void SetLiteralText(Platform::Engine::Text* widget, std::string text) {
    if (widget != nullptr) {
        SetLiteralText(*widget, std::move(text));
    }
}

}  // namespace Modules
