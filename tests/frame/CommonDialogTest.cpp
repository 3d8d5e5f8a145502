/*
 * Checks the common dialogs from the table row to the button press. An opener looks up a row by
 * name, picks texts by locale, fills in placeholders and opens a popup built on the prototype held
 * by the template object. The tests put rows in the fixture's map, boot, call an opener and
 * inspect the popup on top of the controller's stack. Rows must be in place before the opener is
 * called, and a prototype must exist, or no dialog opens. Later tests cover waiting during a scene
 * change, language refresh and the host used for network requests.
 */
#include "PopupFixture.h"
#include "frame/CommonDialog.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace FrameTesting {
namespace {

using Modules::ButtonCode;
using Modules::CommonDialog;
using Modules::CommonDialogArg;
using Modules::CommonDialogServices;
using Modules::CommonDialogTemplate;
using Modules::PopupBase;
using Zorvane::JsonSchema::Dialog;
using Zorvane::JsonSchema::DialogType;

// Makes a complete row whose Japanese and English texts all differ, so a label read from the wrong
// locale or slot shows up in a comparison. The close button and error flags are not set here;
// tests that need them set them on the result.
Dialog Row(std::string key, DialogType type) {
    Dialog d;
    d.Key = std::move(key);
    d.Type = type;
    d.TitleJa = "タイトル";
    d.TextJa = "本文";
    d.Button1Ja = "はい";
    d.Button2Ja = "いいえ";
    d.TitleEn = "Title";
    d.TextEn = "Body";
    d.Button1En = "Yes";
    d.Button2En = "No";
    return d;
}

// Supplies the dialog services from its own members. The table starts empty, so a name that a test
// has not added counts as missing.
class CommonDialogTest : public PopupTest {
protected:
    // FindDialog hands out a pointer into the map. Adding further rows leaves it valid, since
    // std::map does not move its elements, but erasing that row would leave it dangling. Locale is
    // read again on each call, so a test can switch language while a dialog is open.
    CommonDialogTest() {
        auto& s = CommonDialogServices::Current();
        s = {};
        s.FindDialog = [this](std::string_view name) -> const Dialog* {
            auto it = rows.find(std::string(name));
            return it != rows.end() ? &it->second : nullptr;
        };
        s.Locale = [this] { return locale; };
        // Any key other than Common_Ok gives "Cancel!", so the two fallback labels can be told
        // apart.
        s.Text = [](std::string_view key) { return key == "Common_Ok" ? std::string("OK!") : std::string("Cancel!"); };
        s.Registry = [this] { return &registry; };
    }
    // The hooks capture this fixture and the services outlive it, so they are dropped here.
    ~CommonDialogTest() override { CommonDialogServices::Current() = {}; }

    // Boots to "Top" and puts the template holder with its inactive prototype in "Root".
    void BootWithTemplate() {
        BootWithPopups();
        eng::GameObject& holder = engine.CreateGameObject("Template");
        auto& tmpl = holder.AddComponent<Modules::Template>();
        eng::GameObject& proto = engine.CreateGameObject("CommonDialog", &holder.GetTransform());
        proto.SetLayer(engine.NameToLayer("Active0"));
        auto& dialog = proto.AddComponent<CommonDialogTemplate>();
        // Prepares the prototype as a popup before the dialog's own texts and buttons are attached
        // below.
        Dress(engine, proto, dialog);
        auto text = [&](const char* name) {
            eng::GameObject& o = engine.CreateGameObject(name, &proto.GetTransform());
            return &o.AddComponent<eng::Text>();
        };
        auto button = [&](const char* name) {
            eng::GameObject& o = engine.CreateGameObject(name, &proto.GetTransform());
            return &o.AddComponent<eng::Button>();
        };
        dialog.TitleText = text("Title");
        dialog.MainText = text("Main");
        dialog.Button1Text = text("Button1Text");
        dialog.Button2_1Text = text("Button2_1Text");
        dialog.Button2_2Text = text("Button2_2Text");
        dialog.Button1 = button("Button1");
        dialog.Button2_1 = button("Button2_1");
        dialog.Button2_2 = button("Button2_2");
        dialog.CloseButton = button("Close");
        tmpl.CommonDialogTemplate = &dialog;
        // Switched off once its parts are wired, so that the prototype does not appear as a dialog
        // itself.
        proto.SetActive(false);
        Frames(1);
    }
    // Gives null both when no popup is open and when the top one is of another type, so tests
    // check it before use where that is in question.
    CommonDialogTemplate* Top() { return dynamic_cast<CommonDialogTemplate*>(Controller().CurrentPopupObject()); }
    static bool Shown(const eng::Component* c) { return c->GetGameObject().ActiveSelf(); }

    // Keyed by dialog name and read when a dialog opens and again on a language refresh.
    std::map<std::string, Dialog> rows;
    std::string locale = "en";
    Zorvane::Common::LocalizerRegistry registry;
};

// Formatting is all or nothing: if a placeholder has no value, as {1} has with a single value, or
// a brace is unmatched, the text comes back as written instead of failing. Surplus values are
// ignored, and an absent text stays absent instead of turning into an empty one.
TEST(SafeFormat, FillsNumberedPlaceholdersOrLeavesTheTextAsWritten) {
    struct Case {
        std::optional<std::string> text;
        std::vector<std::string> values;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{0}", {}, "{0}"},
        {"{1} only", {"a"}, "{1} only"},
        {"stray } brace", {"a"}, "stray } brace"},
        {"no placeholders", {"a"}, "no placeholders"},
        {std::nullopt, {"a"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Modules::SafeFormat(c.text, c.values), c.expected) << c.text.value_or("(absent)");
    }
}

// Guards the link between the openers and the data file. The set has to be as large as the list,
// which rules out duplicate names, so adding an opener means raising both counts.
TEST_F(CommonDialogTest, EveryOpenerNamesADialogOfTheShippedTable) {
    std::ifstream file(std::string(ZV_SOURCE_DIR) + "/data/masterdata/dialog.json");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    const auto names = CommonDialog::Names();
    EXPECT_EQ(names.size(), 75u);
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 75u);
    for (std::string_view name : names) {
        // Searches the raw text instead of parsing it, so the file must keep exactly one space
        // after the colon of "key".
        EXPECT_NE(json.find("\"key\": \"" + std::string(name) + "\""), std::string::npos) << name;
    }
}

// Only "ja" selects the Japanese texts; "en", the unknown "kr" and an empty locale all end up with
// English. The row is of type Confirm, so its labels go to the paired buttons and the single
// button is hidden.
TEST_F(CommonDialogTest, RowsFollowTheLocale) {
    struct Case {
        std::string locale;
        std::string title, body, first, second;
    };
    const Case cases[] = {
        {"ja", "タイトル", "本文", "はい", "いいえ"},
        {"en", "Title", "Body", "Yes", "No"},
        {"kr", "Title", "Body", "Yes", "No"},
        {"", "Title", "Body", "Yes", "No"},
    };
    rows["ComBattleConfirm"] = Row("ComBattleConfirm", DialogType::Confirm);
    BootWithTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        locale = c.locale;
        ASSERT_TRUE(CommonDialog::ComBattleConfirm(nullptr));
        CommonDialogTemplate* d = Top();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TitleText->GetText(), c.title);
        EXPECT_EQ(d->MainText->GetText(), c.body);
        EXPECT_EQ(d->Button2_1Text->GetText(), c.first);
        EXPECT_EQ(d->Button2_2Text->GetText(), c.second);
        EXPECT_FALSE(Shown(d->Button1.Get()));
        EXPECT_TRUE(Shown(d->Button2_1.Get()));
        EXPECT_TRUE(Shown(d->Button2_2.Get()));
        EXPECT_EQ(d->ToString(), "Dialog(" + c.title + ")");
        // Closes the dialog before the next locale, so that Top() cannot return the one from the
        // previous pass.
        Controller().CloseAllPopups();
        Frames(1);
    }
}

// A label falls back to the common text whether it is empty or absent, whereas an absent title or
// body shows as an empty string. The fallback is also written to the stored arguments, not just to
// the screen.
TEST_F(CommonDialogTest, EmptyLabelsTakeTheCommonTextsAndAbsentTextsShowEmpty) {
    Dialog confirm = Row("ShopPurchaseAll", DialogType::Confirm);
    confirm.Button2En = "";
    Dialog approve = Row("MissingGold", DialogType::Approve);
    approve.Button1En = std::nullopt;
    approve.TitleEn = std::nullopt;
    approve.TextEn = std::nullopt;
    rows["ShopPurchaseAll"] = confirm;
    rows["MissingGold"] = approve;
    BootWithTemplate();
    CommonDialog::ShopPurchaseAll(nullptr);
    EXPECT_EQ(Top()->Button2_1Text->GetText(), "Yes");
    EXPECT_EQ(Top()->Button2_2Text->GetText(), "Cancel!");
    EXPECT_EQ(Top()->Arguments()->SecondButtonText, "Cancel!");
    // Opened while the first dialog is still up; Top() then gives the newer one. Its row does
    // carry "No" as a second label, which a dialog of type Approve leaves out.
    CommonDialog::MissingGold(nullptr);
    CommonDialogTemplate* one = Top();
    EXPECT_EQ(one->Button1Text->GetText(), "OK!");
    EXPECT_EQ(one->TitleText->GetText(), "");
    EXPECT_EQ(one->MainText->GetText(), "");
    EXPECT_TRUE(Shown(one->Button1.Get()));
    EXPECT_FALSE(Shown(one->Button2_1.Get()));
    EXPECT_FALSE(Shown(one->Button2_2.Get()));
    EXPECT_EQ(one->Button2_2Text->GetText(), "");  // a one-button dialog ignores its second label
    EXPECT_FALSE(one->Arguments()->IsTwoButton);
}

// The second call passes no values, so the placeholders stay visible as {0}, but the dialog opens
// all the same.
TEST_F(CommonDialogTest, PlaceholdersAreFilledOnlyWhereTheValuesFit) {
    Dialog exile = Row("GuildExileMembers", DialogType::Confirm);
    exile.TitleEn = "Expel {0}?";
    exile.TextEn = "{0} leaves the guild.";
    rows["GuildExileMembers"] = exile;
    BootWithTemplate();
    CommonDialog::GuildExileMembers(nullptr, {"Mika"});
    EXPECT_EQ(Top()->TitleText->GetText(), "Expel Mika?");
    EXPECT_EQ(Top()->MainText->GetText(), "Mika leaves the guild.");
    CommonDialog::GuildExileMembers(nullptr);
    EXPECT_EQ(Top()->TitleText->GetText(), "Expel {0}?");
    EXPECT_EQ(Top()->MainText->GetText(), "{0} leaves the guild.");
}

// Runs the three buttons with and without a callback. With one, the dialog reports the code and
// stays open for the callback's owner to close; without one, it closes itself.
TEST_F(CommonDialogTest, ACallbackGetsTheButtonAndTheDialogStaysElseItClosesItself) {
    struct Case {
        const char* name;
        bool callback;
        ButtonCode code;
    };
    const Case cases[] = {
        {"first, callback", true, ButtonCode::FirstButton},   {"second, callback", true, ButtonCode::SecondButton},
        {"close, callback", true, ButtonCode::CloseButton},   {"first, none", false, ButtonCode::FirstButton},
        {"second, none", false, ButtonCode::SecondButton},    {"close, none", false, ButtonCode::CloseButton},
    };
    Dialog row = Row("BattleRetire", DialogType::Confirm);
    row.EnableCloseButton = true;
    rows["BattleRetire"] = row;
    BootWithTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ButtonCode> codes;
        PopupBase* seen = nullptr;
        // Left empty when the case has no callback; the dialog must treat that the same as having
        // nobody to report to.
        Modules::ResultDelegate cb;
        if (c.callback) {
            cb = [&](PopupBase& dialog, ButtonCode code) {
                seen = &dialog;
                codes.push_back(code);
            };
        }
        CommonDialog::BattleRetire(cb);
        CommonDialogTemplate* d = Top();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(Shown(d->CloseButton.Get()));
        // Gives the opening time to finish before the button is clicked.
        Settle();
        Frames(4, 0.1f);
        (c.code == ButtonCode::FirstButton    ? d->Button2_1.Get()
         : c.code == ButtonCode::SecondButton ? d->Button2_2.Get()
                                              : d->CloseButton.Get())
            ->Click();
        Settle();
        Frames(1);
        if (c.callback) {
            EXPECT_EQ(codes, std::vector<ButtonCode>{c.code});
            EXPECT_EQ(seen, d);
            EXPECT_EQ(Controller().CurrentPopupObject(), d);
            // The close button drops the stored arguments even though the popup stays on the
            // stack, so code running after that must not count on them. The other two buttons keep
            // them.
            EXPECT_EQ(d->Arguments().has_value(), c.code != ButtonCode::CloseButton);
            Controller().CloseAllPopups();
            Frames(1);
        } else {
            EXPECT_EQ(Controller().CurrentPopupObject(), nullptr);
        }
    }
}

// A tap on the background reports CloseButton when the row enables that button and is ignored
// otherwise, so a dialog without a close button cannot be dismissed this way.
TEST_F(CommonDialogTest, ABackgroundTapActsAsCloseOnlyWithTheCloseButtonShown) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        Dialog row = Row("EmotionDescription", DialogType::Approve);
        row.EnableCloseButton = enabled;
        rows["EmotionDescription"] = row;
        // Both passes share one engine, so the boot and the template are done on the first pass
        // only.
        if (!SceneLoaded("Root")) {
            BootWithTemplate();
        }
        std::vector<ButtonCode> codes;
        CommonDialog::EmotionDescription([&](PopupBase&, ButtonCode code) { codes.push_back(code); });
        Top()->OnClickBackground();
        EXPECT_EQ(codes, enabled ? std::vector<ButtonCode>{ButtonCode::CloseButton} : std::vector<ButtonCode>{});
        Controller().CloseAllPopups();
        Frames(1);
    }
}

// Opens a plain dialog first to show the normal white title and layer, then an error one over it.
// The row's two flags are separate fields: IsError goes with the title colour, IsErrorLayer with
// the layer and its depths.
TEST_F(CommonDialogTest, ErrorRowsColourTheTitleAndGoToTheErrorLayer) {
    Dialog row = Row("FatalErrorGoToTop", DialogType::Approve);
    row.IsError = true;
    row.IsErrorLayer = true;
    rows["FatalErrorGoToTop"] = row;
    rows["MissionDescription9"] = Row("MissionDescription9", DialogType::Approve);
    BootWithTemplate();
    CommonDialog::MissionDescription9(nullptr);
    CommonDialogTemplate* plain = Top();
    EXPECT_FALSE(plain->IsErrorLayer);
    EXPECT_EQ(plain->TitleText->GetColor(), (eng::Color{1, 1, 1, 1}));
    CommonDialog::FatalErrorGoToTop(nullptr);
    Settle();
    Frames(5, 0.1f);
    CommonDialogTemplate* error = Top();
    EXPECT_TRUE(error->IsErrorLayer);
    EXPECT_EQ(error->TitleText->GetColor(), CommonDialogTemplate::ErrorTitleColor);
    EXPECT_EQ(Depths(*error), (std::vector<float>{92, 95, 98}));
}

// A dialog opened from a row can be rebuilt, because the row is looked up again and the original
// values, "Mika" and "Leader", are put into the new text. One opened from plain arguments has no
// row to return to and keeps "Debug".
TEST_F(CommonDialogTest, ALanguageChangeRebuildsRecordDialogsWithTheSameValues) {
    Dialog row = Row("GuildMemberPromotion", DialogType::Confirm);
    row.TitleEn = "Promote {0} to {1}?";
    row.TitleJa = "{0}を{1}に昇格";
    rows["GuildMemberPromotion"] = row;
    BootWithTemplate();
    CommonDialog::GuildMemberPromotion(nullptr, {"Mika", "Leader"});
    CommonDialogTemplate* fromRow = Top();
    CommonDialogArg arg;
    arg.TitleText = "Debug";
    Modules::Template::Popup(nullptr, arg);
    CommonDialogTemplate* fromArg = Top();
    EXPECT_EQ(fromRow->TitleText->GetText(), "Promote Mika to Leader?");
    locale = "ja";
    registry.RefreshDialogs([](std::string_view) {});
    EXPECT_EQ(fromRow->TitleText->GetText(), "MikaをLeaderに昇格");
    EXPECT_EQ(fromRow->Button2_1Text->GetText(), "はい");
    EXPECT_EQ(fromArg->TitleText->GetText(), "Debug");
    locale = "en";
    // Calling Refresh directly has the same effect as going through the registry. The count of 1
    // shows that two open dialogs do not make two registry entries.
    CommonDialogTemplate::Refresh();
    EXPECT_EQ(fromRow->TitleText->GetText(), "Promote Mika to Leader?");
    EXPECT_EQ(registry.DialogCount(), 1u);
}

// Boots without the template on purpose. The caller still gets a handle, so a non-null handle does
// not prove that a dialog opened; the stack must be empty and the input mask released, or the
// screen would stay blocked.
TEST_F(CommonDialogTest, WithoutAPrototypeTheFailureIsLoggedAndNothingStaysOnTheStack) {
    rows["CommonTimeOut"] = Row("CommonTimeOut", DialogType::Approve);
    BootWithPopups();
    ASSERT_TRUE(CommonDialog::CommonTimeOut(nullptr));
    EXPECT_TRUE(Controller().PopupStack().empty());
    EXPECT_FALSE(Mask().Blocked());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("CommonDialogArg"), std::string::npos);
}

// A name without a row gives a null handle straight away, and the callback is not called, so a
// caller waiting for an answer has to check the handle.
TEST_F(CommonDialogTest, AMissingNameOpensNothing) {
    BootWithTemplate();
    bool called = false;
    EXPECT_EQ(CommonDialog::GuildHanging([&](PopupBase&, ButtonCode) { called = true; }), nullptr);
    Frames(3);
    EXPECT_EQ(Controller().CurrentPopupObject(), nullptr);
    EXPECT_FALSE(called);
}

// During a scene change the request goes into the controller's queue: the handle exists at once
// but its PopupObject() is null until the change is over. The dialog then opens on the new scene,
// Deck, not on the one that was left.
TEST_F(CommonDialogTest, ARequestDuringAScreenChangeReturnsAtOnceAndOpensAfterIt) {
    rows["CommonTimeOut"] = Row("CommonTimeOut", DialogType::Approve);
    BootWithTemplate();
    DeckScene::Go();
    auto handle = CommonDialog::CommonTimeOut(nullptr);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->PopupObject(), nullptr);
    EXPECT_EQ(Controller().QueueCount(), 1u);
    Settle();
    ASSERT_NE(handle->PopupObject(), nullptr);
    EXPECT_EQ(Controller().CurrentScene()->Name, "Deck");
}

// This host returns false for an unknown name, and its callback gets just the button code, with no
// dialog to close. So the host closes the popup itself before it reports, which lets the callback
// open another dialog on an empty stack.
TEST_F(CommonDialogTest, TheRequestQueueHostOpensByNameClosesThenReports) {
    rows["NetworkErrorQueryRetry"] = Row("NetworkErrorQueryRetry", DialogType::Confirm);
    BootWithTemplate();
    Modules::FrameWebAPIHost host;
    std::vector<ButtonCode> codes;
    EXPECT_FALSE(host.OpenDialog("NoSuchDialog", [&](ButtonCode c) { codes.push_back(c); }));
    ASSERT_TRUE(host.OpenDialog("NetworkErrorQueryRetry", [&](ButtonCode c) {
        codes.push_back(c);
        EXPECT_EQ(Controller().PopupStack().size(), 0u);  // closed before the report
    }));
    Settle();
    Frames(4, 0.1f);
    Top()->Button2_2->Click();
    EXPECT_EQ(codes, std::vector<ButtonCode>{ButtonCode::SecondButton});
    Settle();
    Frames(1);
    EXPECT_EQ(Controller().CurrentPopupObject(), nullptr);
    // The block is released under the same name it was set with.
    host.BlockInput("Request", -1);
    EXPECT_TRUE(Mask().Blocked());
    host.UnblockInput("Request");
    EXPECT_FALSE(Mask().Blocked());
}

// The first button closes the dialog without a quit request; the second asks the device to quit
// and leaves the dialog up. The device's count runs on across the loop, so the expected 0 and 1
// depend on the order of the cases.
TEST_F(CommonDialogTest, TheExitQuestionQuitsOnTheSecondButtonAndClosesOnTheOthers) {
    rows["CommonBackKey"] = Row("CommonBackKey", DialogType::Confirm);
    BootWithTemplate();
    struct Case {
        ButtonCode code;
        int quits;
        bool open;
    };
    for (const Case c : {Case{ButtonCode::FirstButton, 0, false}, Case{ButtonCode::SecondButton, 1, true}}) {
        TopScene::Instance()->QueryExit();
        CommonDialogTemplate* d = Top();
        ASSERT_NE(d, nullptr);
        Settle();
        Frames(4, 0.1f);
        (c.code == ButtonCode::FirstButton ? d->Button2_1 : d->Button2_2)->Click();
        Settle();
        Frames(1);
        EXPECT_EQ(engine.GetDevice().QuitRequests(), c.quits);
        EXPECT_EQ(Controller().CurrentPopupObject() != nullptr, c.open);
        // Clears the dialog that the quit case leaves open.
        Controller().CloseAllPopups();
        Frames(1);
    }
}

}  // namespace
}  // namespace FrameTesting
