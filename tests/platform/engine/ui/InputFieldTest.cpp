// The text field and the on-screen keyboard, scripted: a tap opens the keyboard with the field's
// text, typing shows in the field, done keeps it and cancel puts the old text back.

#include "UiFixture.h"
#include "platform/engine/ui/InputField.h"

#include <gtest/gtest.h>

namespace {

using namespace EngineTesting;
using Status = eng::TouchScreenKeyboard::Status;

// Gives each test fields that log their end-edit events, and the one keyboard they all share
// through the engine.
class InputFieldTest : public UiTest {
protected:
    eng::InputField& MakeField(const std::string& name, eng::Vector2 offset) {
        eng::GameObject& o = MakeImage(name, *canvas, {80, 30}, offset);
        auto& field = o.AddComponent<eng::InputField>();
        eng::GameObject& label = MakeRect(name + "Text", o, {80, 30});
        // The field shows its text through a label on a child object, so tests can check the
        // stored and the shown text apart.
        field.SetTextComponent(&label.AddComponent<eng::Text>());
        ends.emplace_back();
        // The lambda keeps the index, not a reference to the new list: the next MakeField may
        // reallocate `ends` and would leave a reference dangling.
        connections.push_back(field.OnEndEdit().Connect([this, n = ends.size() - 1](const std::string& t) {
            ends[n].push_back(t);
        }));
        return field;
    }
    eng::TouchScreenKeyboard& Keyboard() { return engine.Extension<eng::TouchScreenKeyboard>(); }
    // One list per field, in order of creation. Comparing the whole list also proves that an edit
    // ended just once.
    std::vector<std::vector<std::string>> ends;
};

TEST_F(InputFieldTest, ATapOpensTheKeyboardWithTheTextAndTypingShowsInTheField) {
    eng::InputField& field = MakeField("Field", {0, 0});
    field.SetText("ab");
    Frames(1);
    // Setting the text from code must not open the keyboard; only the tap below does.
    EXPECT_EQ(Keyboard().GetStatus(), Status::Hidden);
    pointer.TapObject(field.GetGameObject());
    ASSERT_TRUE(Keyboard().Visible());
    EXPECT_TRUE(field.IsFocused());
    EXPECT_EQ(Keyboard().Text(), "ab");

    Keyboard().Type("cd");
    Keyboard().Backspace();
    // "ab" grows to "abcd", loses the d and ends as "abc e".
    Keyboard().Type(" e");
    // At once, not a frame later: a confirm tap in the same frame reads the typed text.
    EXPECT_EQ(field.GetText(), "abc e");
    EXPECT_EQ(field.TextComponent()->GetText(), "abc e");
    Keyboard().Done();
    EXPECT_EQ(Keyboard().GetStatus(), Status::Done);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(field.GetText(), "abc e");
    EXPECT_EQ(ends[0], (std::vector<std::string>{"abc e"}));
    // A closed keyboard takes no typing.
    Keyboard().Type("x");
    EXPECT_EQ(field.GetText(), "abc e");
}

TEST_F(InputFieldTest, CancelPutsBackTheTextTheFieldHadWhenItOpened) {
    eng::InputField& field = MakeField("Field", {0, 0});
    field.SetText("keep");
    field.ActivateInputField();
    Keyboard().Backspace();
    Keyboard().Type("X");
    EXPECT_EQ(field.GetText(), "keeX");
    // Cancel closes the edit too, so the end-edit event still fires, and it carries the restored
    // text rather than "keeX".
    Keyboard().Cancel();
    EXPECT_EQ(Keyboard().GetStatus(), Status::Canceled);
    EXPECT_EQ(field.GetText(), "keep");
    EXPECT_EQ(field.TextComponent()->GetText(), "keep");
    EXPECT_EQ(ends[0], (std::vector<std::string>{"keep"}));
}

TEST_F(InputFieldTest, ASecondFieldTakesTheKeyboardAndTheFirstKeepsItsText) {
    eng::InputField& first = MakeField("First", {-50, 0});
    eng::InputField& second = MakeField("Second", {50, 0});
    first.ActivateInputField();
    Keyboard().Type("one");
    // Activating another field ends the first edit as if it were done: "one" is kept and reported.
    second.ActivateInputField();
    EXPECT_FALSE(first.IsFocused());
    EXPECT_TRUE(second.IsFocused());
    EXPECT_EQ(Keyboard().Text(), "");
    Keyboard().Type("two");
    // This cancel belongs to the second field alone. It goes back to its own empty text, and the
    // first field's "one" stays.
    Keyboard().Cancel();
    EXPECT_EQ(first.GetText(), "one");
    EXPECT_EQ(second.GetText(), "");
    EXPECT_EQ(ends[0], (std::vector<std::string>{"one"}));
    EXPECT_EQ(ends[1], (std::vector<std::string>{""}));
}

TEST_F(InputFieldTest, TheCharacterLimitCountsWholeUtf8Characters) {
    eng::InputField& field = MakeField("Field", {0, 0});
    field.SetCharacterLimit(4);
    field.SetText("abcdef");
    EXPECT_EQ(field.GetText(), "abcd");
    field.SetText("");
    field.ActivateInputField();
    Keyboard().Type("a\xC3\xA9\xE3\x81\x82");  // a, e-acute, hiragana a: three characters, six bytes
    // Three of the four places are taken, so the b fits and the c and d are dropped.
    Keyboard().Type("bcd");
    // The literal is split because b is a hex digit: written in one piece, it would be read as
    // part of the \x82 escape.
    EXPECT_EQ(field.GetText(), "a\xC3\xA9\xE3\x81\x82" "b");
    // Each backspace takes a whole character: first the b, then all three bytes of the hiragana.
    Keyboard().Backspace();
    Keyboard().Backspace();
    EXPECT_EQ(field.GetText(), "a\xC3\xA9");
    EXPECT_EQ(eng::Utf8Length("a\xC3\xA9\xE3\x81\x82"), 3u);
}

TEST_F(InputFieldTest, ANonInteractableFieldOpensNothingAndADestroyedOneClosesItsKeyboard) {
    eng::InputField& locked = MakeField("Locked", {-50, 0});
    locked.SetInteractable(false);
    pointer.TapObject(locked.GetGameObject());
    EXPECT_EQ(Keyboard().GetStatus(), Status::Hidden);

    eng::InputField& field = MakeField("Field", {50, 0});
    field.ActivateInputField();
    Keyboard().Type("typed");
    // Destroying a field in the middle of an edit closes the keyboard and still reports the typed
    // text. The frame gives the destruction time to take effect.
    engine.Destroy(field.GetGameObject());
    Frames(1);
    EXPECT_FALSE(Keyboard().Visible());
    // Index 1, because the locked field was made first and holds list 0.
    EXPECT_EQ(ends[1], (std::vector<std::string>{"typed"}));
}

}  // namespace
