#pragma once
// Text entry: the device's on-screen keyboard and the text field that opens it.
//
// The keyboard is one per engine (Engine::Extension). A field opens it with its own text; the
// player types into it (the window's text input feeds it, tests script it) and ends it with done
// or cancel. A field follows the keyboard's text while the keyboard is its own: done keeps what
// was typed, cancel puts back the text the field had when it opened the keyboard. Opening the
// keyboard from a second field takes it over; the first field then keeps its text and lets go.
// Typed text is never logged: a field may hold a password or a transfer code.

#include "foundation/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Engine {

class Engine;

class TouchScreenKeyboard {
public:
    enum class Status : std::uint8_t { Hidden = 0, Visible = 1, Done = 2, Canceled = 3 };

    explicit TouchScreenKeyboard(Engine&) {}

    // Shows the keyboard holding `text` (cut at the limit); a limit of 0 or less is none. Each
    // opening is a new session.
    void Open(std::string text, int characterLimit = 0);
    bool Visible() const { return _status == Status::Visible; }
    Status GetStatus() const { return _status; }
    const std::string& Text() const { return _text; }
    // Counts the openings, so a field can tell whether the keyboard is still its own.
    std::uint64_t Session() const { return _session; }

    // While visible: appends the UTF-8 text up to the limit, in whole characters; removes the last
    // character. Ignored while hidden.
    void Type(std::string_view text);
    void Backspace();
    // While visible: the keyboard closes with that status.
    void Done();
    void Cancel();

    // Fires after every change of the text or the status.
    Modules::Common::Event<>& Changed() { return _changed; }

private:
    void Close(Status status);

    std::string _text;
    int _limit = 0;
    Status _status = Status::Hidden;
    std::uint64_t _session = 0;
    Modules::Common::Event<> _changed;
};

// Counts the UTF-8 characters of a text (a byte that starts no character counts as one).
std::size_t Utf8Length(std::string_view text);
// The first `count` UTF-8 characters of a text.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

class InputField : public Cloneable<InputField, Selectable>, public IPointerClickHandler {
public:
    const std::string& GetText() const { return _text; }
    // Cut at the limit; shown in the text widget; fires the change event when it changes.
    void SetText(std::string text);
    // 0 or less: no limit.
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    // The widget that shows the text; may be none.
    Platform::Engine::Text* TextComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Platform::Engine::Text* text) { _textComponent = text; }

    // The keyboard is open for this field.
    bool IsFocused() const;
    // Opens the keyboard with the field's text; ignored while not interactable.
    void ActivateInputField();
    // Closes this field's keyboard as done, keeping the typed text.
    void DeactivateInputField();

    Modules::Common::Event<const std::string&>& OnValueChanged() { return _onValueChanged; }
    // Fires with the text once the keyboard closes (done, cancel or taken by another field).
    Modules::Common::Event<const std::string&>& OnEndEdit() { return _onEndEdit; }

    void OnPointerClick(PointerEventData&) override { ActivateInputField(); }

    InputField() = default;
    InputField(const InputField& o)
        : Cloneable<InputField, Selectable>(o), IPointerClickHandler(), _text(o._text),
          _characterLimit(o._characterLimit), _textComponent(o._textComponent) {}
    void RemapReferences(const ReferenceMap& map) override { map.Remap(_textComponent); }

protected:
    void OnDisable() override;

private:
    TouchScreenKeyboard* Keyboard() const;
    void Follow();
    void EndEdit();
    void Show();

    std::string _text;
    std::string _textBeforeEdit;
    int _characterLimit = 0;
    ObjectRef<Platform::Engine::Text> _textComponent;
    std::uint64_t _session = 0;
    bool _editing = false;
    Modules::Common::Connection _keyboardChanged;
    Modules::Common::Event<const std::string&> _onValueChanged;
    Modules::Common::Event<const std::string&> _onEndEdit;
};

}  // namespace Platform::Engine
