/*
 * Sets the language's font and then the key's text on a text widget. The font comes from the
 * current FontSelector and the text from the table given at construction, so a selector must exist
 * before a key is applied to a host that has a text widget.
 */
#include "localization/LocalizeText.h"

#include "foundation/Errors.h"
#include "localization/FontSelector.h"

namespace Zorvane::Common {

LocalizeText::LocalizeText(ILocalizerHost& host, std::string localizationKey, const Localization& strings,
                           ILocalizedText* text, LogSink log)
    : ComponentLocalizerBase(host, std::move(localizationKey)),
      _strings(strings),
      _text(text),
      _log(log ? std::move(log) : DefaultLog()) {}

void LocalizeText::OnAwake() {
    if (_text == nullptr) {
        _text = Host().FindText();
    }
}

void LocalizeText::SetLocalizedKey(const std::string& localizationKey) {
    if (_text == nullptr) {
        _text = Host().FindText();
    }
    if (_text == nullptr) {
        _log("LocalizedText found no Text component @" + Host().NodePath());
        return;
    }
    // Fetched at every apply and not stored, since the selector can be destroyed or replaced
    // between calls.
    const FontSelector* fonts = FontSelector::Instance();
    if (fonts == nullptr) {
        throw Modules::Common::NullReferenceError("LocalizeText: no font selector @" + Host().NodePath());
    }
    _text->SetFont(fonts->GetFont());
    if (localizationKey != KeepTextKey) {
        _text->SetText(_strings.Get(localizationKey));
    }
}

}  // namespace Zorvane::Common
