/*
 * Implements UTF-8 aware text limits, the shared on-screen keyboard and the field that edits
 * through it. Every accepted keyboard change fires its event, which a field being edited receives
 * in Follow and copies into its own text through SetText. Session numbers tell a field whether the
 * keyboard still belongs to it. An edit runs from ActivateInputField to EndEdit, which drops the
 * connection and reports the final text.
 */
#include "platform/engine/ui/InputField.h"

#include "platform/engine/Engine.h"

#include <utility>

namespace Platform::Engine {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the character starting at `at`: the lead byte and the continuation bytes after it.
std::size_t CharacterBytes(std::string_view text, std::size_t at) {
    // Starts one past `at`, so even a stray continuation byte advances the callers' loops.
    std::size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end])) {
        ++end;
    }
    return end - at;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += CharacterBytes(text, at)) {
        ++count;
    }
    return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        at += CharacterBytes(text, at);
    }
    return text.substr(0, at);
}

namespace {

std::string Limited(std::string text, int limit) {
    // The limit counts characters, not bytes, and the cut falls on a character boundary: "aéb"
    // limited to 2 keeps three bytes, "aé".
    if (limit > 0 && Utf8Length(text) > static_cast<std::size_t>(limit)) {
        text.resize(Utf8Prefix(text, static_cast<std::size_t>(limit)).size());
    }
    return text;
}

}  // namespace

// ---- TouchScreenKeyboard -------------------------------------------------------------------------

void TouchScreenKeyboard::Open(std::string text, int characterLimit) {
    _limit = characterLimit;
    _text = Limited(std::move(text), characterLimit);
    _status = Status::Visible;
    // Raised before the event, so a field still following the previous session sees that it has
    // lost the keyboard.
    ++_session;
    _changed.Invoke();
}

void TouchScreenKeyboard::Type(std::string_view text) {
    if (!Visible() || text.empty()) {
        return;
    }
    std::string typed = _text;
    typed += text;
    typed = Limited(std::move(typed), _limit);
    // At the limit the added text is cut off again; nothing changed, so no event fires.
    if (typed == _text) {
        return;
    }
    _text = std::move(typed);
    _changed.Invoke();
}

void TouchScreenKeyboard::Backspace() {
    if (!Visible() || _text.empty()) {
        return;
    }
    // Steps back from the last byte to its lead byte: in "aé" (61 C3 A9) it moves from index 2 to
    // 1 and leaves "a".
    std::size_t at = _text.size() - 1;
    while (at > 0 && IsContinuation(_text[at])) {
        --at;
    }
    _text.resize(at);
    _changed.Invoke();
}

void TouchScreenKeyboard::Done() { Close(Status::Done); }

void TouchScreenKeyboard::Cancel() { Close(Status::Canceled); }

void TouchScreenKeyboard::Close(Status status) {
    if (!Visible()) {
        return;
    }
    _status = status;
    _changed.Invoke();
}

// ---- InputField -----------------------------------------------------------------------------------

TouchScreenKeyboard* InputField::Keyboard() const { return &GetEngine().Extension<TouchScreenKeyboard>(); }

void InputField::SetText(std::string text) {
    text = Limited(std::move(text), _characterLimit);
    if (text == _text) {
        // The widget is refreshed even when the text is the same, since it may be showing
        // something else.
        Show();
        return;
    }
    _text = std::move(text);
    Show();
    _onValueChanged.Invoke(_text);
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = limit;
    // Runs the current text through the new limit; listeners hear of it only if it was shortened.
    SetText(_text);
}

void InputField::Show() {
    if (Platform::Engine::Text* widget = _textComponent.Get()) {
        widget->SetText(_text);
    }
}

bool InputField::IsFocused() const {
    if (!_editing) {
        return false;
    }
    const TouchScreenKeyboard* keyboard = Keyboard();
    return keyboard->Session() == _session && keyboard->Visible();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || IsFocused()) {
        return;
    }
    TouchScreenKeyboard* keyboard = Keyboard();
    // Kept for a cancel, which restores this text.
    _textBeforeEdit = _text;
    _editing = true;
    // Zero marks an opening in progress and makes Follow ignore the event that Open fires. Real
    // sessions start at 1, as Open increments the counter first.
    _session = 0;
    // Connected before opening, so the opening's own change is not taken for another field's.
    _keyboardChanged = keyboard->Changed().Connect([this] { Follow(); });
    keyboard->Open(_text, _characterLimit);
    _session = keyboard->Session();
}

void InputField::DeactivateInputField() {
    if (IsFocused()) {
        Keyboard()->Done();
    }
}

void InputField::Follow() {
    if (!_editing) {
        return;
    }
    TouchScreenKeyboard* keyboard = Keyboard();
    if (_session == 0) {
        return;  // the opening itself
    }
    if (keyboard->Session() != _session) {
        EndEdit();  // another field took the keyboard: keep what was typed
        return;
    }
    switch (keyboard->GetStatus()) {
        case TouchScreenKeyboard::Status::Visible:
        case TouchScreenKeyboard::Status::Done:
            // Done copies the text once more before the edit ends below, so OnEndEdit reports the
            // final text.
            SetText(keyboard->Text());
            break;
        case TouchScreenKeyboard::Status::Canceled:
            SetText(_textBeforeEdit);
            break;
        case TouchScreenKeyboard::Status::Hidden:
            break;
    }
    if (!keyboard->Visible()) {
        EndEdit();
    }
}

void InputField::EndEdit() {
    // The editing state is cleared before listeners run, so one of them can activate the field
    // again without this code undoing it.
    _editing = false;
    _session = 0;
    _keyboardChanged.Disconnect();
    _onEndEdit.Invoke(_text);
}

void InputField::OnDisable() {
    // A field that goes away takes its keyboard with it, keeping what was typed.
    DeactivateInputField();
    if (_editing) {
        EndEdit();
    }
}

}  // namespace Platform::Engine
