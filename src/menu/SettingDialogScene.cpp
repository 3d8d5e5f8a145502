/*
 * Ties the settings popup's switches to the stored preferences and its buttons to other dialogs.
 * Register builds the widgets, Awake connects them, and SetUI puts the stored values on the
 * switches. A flipped switch runs its handler, which writes the preference through Store; the
 * music and sound handlers then read the preference back and load or unload audio to match.
 * PlayerPrefs is thus the state both directions share, and the audio hooks of FrameServices may be
 * unbound.
 */
#include "menu/SettingDialogScene.h"

#include "frame/CommonDialog.h"
#include "frame/FrameServices.h"
#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "menu/InheritanceCodeDialogScene.h"
#include "menu/LanguageDialogScene.h"
#include "menu/MenuDialogServices.h"
#include "prefs/PlayerPrefs.h"

#include <type_traits>

namespace Modules::Menu {

namespace {

// Every button of the information dialogs only closes them.
void CloseOnAnyButton(PopupBase& dialog, ButtonCode) { dialog.ClosePopup(); }

// Runs an optional hook. Calling an empty std::function throws, so the check lets a handler work
// with hooks left unbound.
void Call(const std::function<void()>& f) {
    if (f) f();
}

// Does nothing while no unload hook is bound.
void UnloadClips(const std::string& category) {
    if (const auto& unload = FrameServices::Current().UnloadAudioClip) {
        unload(category);
    }
}

// Writes the preference only when the switch tells something new.
void Store(const eng::ObjectRef<Common::ToggleBehavior>& toggle, bool (*get)(), void (*set)(bool)) {
    const Common::ToggleBehavior* behaviour = toggle.Get();
    // Without a switch there is nothing to read, and the stored preference stays as it was.
    if (behaviour == nullptr) {
        return;
    }
    const bool on = behaviour->IsOn();
    // With the switch on and true stored nothing is written; with false stored, true is written
    // once.
    if (on != get()) {
        set(on);
    }
}

}  // namespace

void SettingDialogScene::Awake() {
    Cloneable::Awake();
    struct Switch {
        eng::ObjectRef<Common::ToggleBehavior>* toggle;
        void (SettingDialogScene::*handler)();
    };
    // Each row pairs a switch with its handler, and its position picks the slot in _switches.
    // Pointers to the references are stored, so the lookup happens in the loop below.
    const Switch switches[] = {{&BGMToggle, &SettingDialogScene::BGMToggleOnSwitch},
                               {&SEToggle, &SettingDialogScene::SEToggleOnSwitch},
                               {&EmotionToggle, &SettingDialogScene::EmotionToggleOnSwitch},
                               {&BookNoticeToggle, &SettingDialogScene::BookNoticeToggleOnSwitch},
                               {&RequestNoticeToggle, &SettingDialogScene::RequestNoticeToggleOnSwitch},
                               {&VideoAddToggle, &SettingDialogScene::VideoAddToggleOnSwitch}};
    // Breaks the build when a row is added or removed without resizing the connection array, which
    // would otherwise be overrun or left partly unused.
    static_assert(std::size(switches) == std::extent_v<decltype(_switches)>);
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        if (Common::ToggleBehavior* toggle = switches[i].toggle->Get()) {
            // Copied to a local so the lambda captures the member pointer by value; the table is
            // gone once Awake returns.
            const auto handler = switches[i].handler;
            // The event's bool is dropped because the handlers read the state from the switch
            // itself, through Store.
            _switches[i] = toggle->OnSwitchEvent().Connect([this, handler](bool) { (this->*handler)(); });
        }
    }
    struct Click {
        eng::ObjectRef<eng::Button>* button;
        void (SettingDialogScene::*handler)();
    };
    // Same scheme as the switches, with _clicks as the matching array. A button the scene lacks is
    // skipped and its slot stays unconnected.
    const Click clicks[] = {{&LanguageButton, &SettingDialogScene::LanguageButtonOnClick},
                            {&PlayerNameChangeButton, &SettingDialogScene::PlayerNameChangeButtonOnClick},
                            {&InheritanceCodeButton, &SettingDialogScene::InheritanceCodeOnClick},
                            {&GameServiceConnectButton, &SettingDialogScene::GameServiceConnectButtonOnClick},
                            {&DataLinkageInfoButton, &SettingDialogScene::DataLinkageInfoButtonOnClick},
                            {&EmotionInfoButton, &SettingDialogScene::EmotionInfoButtonOnClick},
                            {&BookNoticeInfoButton, &SettingDialogScene::BookNoticeInfoButtonOnClick},
                            {&RequestNoticeInfoButton, &SettingDialogScene::RequestNoticeInfoButtonOnClick},
                            {&VideoAddInfoButton, &SettingDialogScene::VideoAddInfoButtonOnClick},
                            {&CloseButton, &SettingDialogScene::CloseButtonOnClick}};
    static_assert(std::size(clicks) == std::extent_v<decltype(_clicks)>);
    for (std::size_t i = 0; i < std::size(clicks); ++i) {
        if (eng::Button* button = clicks[i].button->Get()) {
            const auto handler = clicks[i].handler;
            _clicks[i] = button->OnClick().Connect([this, handler] { (this->*handler)(); });
        }
    }
}

void SettingDialogScene::SetUI() {
    // The builder leaves this caption blank, so the language button has no text until this runs.
    if (eng::Text* label = LanguageButtonText.Get()) {
        label->SetText(MenuServices::GetText("Language_LanguageSetting"));
    }
    const std::optional<std::string> userId = PlayerPrefs::GameServiceUserId();
    // An absent user id and an empty one count the same. Only the image is tinted here: the button
    // stays connected, and a click still reaches InheritanceCodeOnClick. The tint is not taken
    // back here once an id exists.
    if (eng::Image* image = InheritanceCodeButtonImage.Get(); image != nullptr && (!userId || userId->empty())) {
        image->SetColor(DisabledTint);
    }
    // Pairs each switch with the getter of its preference, the same getter its handler passes to
    // Store. The two must agree, or a switch would show one setting and write another.
    const std::pair<eng::ObjectRef<Common::ToggleBehavior>*, bool (*)()> toggles[] = {
        {&BGMToggle, &PlayerPrefs::SettingBGM},
        {&SEToggle, &PlayerPrefs::SettingSE},
        {&EmotionToggle, &PlayerPrefs::SettingEmotion},
        {&BookNoticeToggle, &PlayerPrefs::SettingBookNotice},
        {&RequestNoticeToggle, &PlayerPrefs::SettingRequestNotice},
        {&VideoAddToggle, &PlayerPrefs::SettingVideoAdd}};
    for (const auto& [toggle, stored] : toggles) {
        if (Common::ToggleBehavior* behaviour = toggle->Get()) {
            behaviour->Setup(stored());
        }
    }
}

// Stores first, then acts on the stored value instead of the switch, so with the switch missing
// the audio still follows the preference.
void SettingDialogScene::BGMToggleOnSwitch() {
    Store(BGMToggle, &PlayerPrefs::SettingBGM, &PlayerPrefs::SetSettingBGM);
    const FrameServices& services = FrameServices::Current();
    if (PlayerPrefs::SettingBGM()) {
        // The music is set up before it is asked to play. Each hook is checked by itself, so one
        // may be bound without the other.
        Call(services.SetupUiBgm);
        if (services.PlayBgm) {
            services.PlayBgm(std::string(HomeBgm));
        }
    } else {
        // Playback stops before the clips are unloaded, so none is dropped while still in use. The
        // stop covers all audio, not the music alone.
        Call(services.StopAllAudio);
        UnloadClips("UiBgm");
    }
}

// Follows the music handler's pattern, but switching off only unloads the effect clips;
// StopAllAudio is not called, as that would silence the music too.
void SettingDialogScene::SEToggleOnSwitch() {
    Store(SEToggle, &PlayerPrefs::SettingSE, &PlayerPrefs::SetSettingSE);
    if (PlayerPrefs::SettingSE()) {
        Call(FrameServices::Current().SetupCommonUiSe);
    } else {
        UnloadClips("UiSe");
    }
}

// This switch and the three after it only store their preference; nothing else in the handler
// reacts to the change.
void SettingDialogScene::EmotionToggleOnSwitch() {
    Store(EmotionToggle, &PlayerPrefs::SettingEmotion, &PlayerPrefs::SetSettingEmotion);
}

void SettingDialogScene::BookNoticeToggleOnSwitch() {
    Store(BookNoticeToggle, &PlayerPrefs::SettingBookNotice, &PlayerPrefs::SetSettingBookNotice);
}

void SettingDialogScene::RequestNoticeToggleOnSwitch() {
    Store(RequestNoticeToggle, &PlayerPrefs::SettingRequestNotice, &PlayerPrefs::SetSettingRequestNotice);
}

void SettingDialogScene::VideoAddToggleOnSwitch() {
    Store(VideoAddToggle, &PlayerPrefs::SettingVideoAdd, &PlayerPrefs::SetSettingVideoAdd);
}

// The five information buttons pass the same callback, so whichever button is pressed in the
// description just closes it and changes no setting.
void SettingDialogScene::DataLinkageInfoButtonOnClick() { CommonDialog::Inheriting(CloseOnAnyButton); }
void SettingDialogScene::EmotionInfoButtonOnClick() { CommonDialog::EmotionDescription(CloseOnAnyButton); }
void SettingDialogScene::BookNoticeInfoButtonOnClick() { CommonDialog::BookNoticeDescription(CloseOnAnyButton); }
void SettingDialogScene::RequestNoticeInfoButtonOnClick() { CommonDialog::CharacterNoticeDescription(CloseOnAnyButton); }
void SettingDialogScene::VideoAddInfoButtonOnClick() { CommonDialog::MoviePlaybackDescription(CloseOnAnyButton); }
void SettingDialogScene::LanguageButtonOnClick() { LanguageDialogScene::Popup(); }
// Goes through the service hook because the name entry popup belongs to another area; unbound, it
// is opened by class name.
void SettingDialogScene::PlayerNameChangeButtonOnClick() { MenuDialogServices::NameEntry(); }
void SettingDialogScene::InheritanceCodeOnClick() { InheritanceCodeIssuing::InheritanceCodeOnClick(); }

// Points the references of a cloned popup at the clone's own widgets. A new widget reference needs
// a line here as well, or the clone would read and change the widget of the popup it was copied
// from.
void SettingDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(LanguageButtonText);
    map.Remap(DataLinkageText);
    map.Remap(DataLinkageButtonText);
    map.Remap(BGMToggle);
    map.Remap(SEToggle);
    map.Remap(EmotionToggle);
    map.Remap(BookNoticeToggle);
    map.Remap(RequestNoticeToggle);
    map.Remap(VideoAddToggle);
    map.Remap(InheritanceCodeButtonImage);
    map.Remap(LanguageButton);
    map.Remap(PlayerNameChangeButton);
    map.Remap(InheritanceCodeButton);
    map.Remap(GameServiceConnectButton);
    map.Remap(DataLinkageInfoButton);
    map.Remap(EmotionInfoButton);
    map.Remap(BookNoticeInfoButton);
    map.Remap(RequestNoticeInfoButton);
    map.Remap(VideoAddInfoButton);
    map.Remap(CloseButton);
}

void SettingDialogScene::Register(eng::Engine& engine) {
    // The builder captures nothing and takes its engine as a parameter. Captions are looked up
    // while it runs, so they come out in the language set at that moment.
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<SettingDialogScene>(e, "SettingDialog", b);
        const int text = b.Layout().TextFontSize;
        b.Label("Title", {560, 50}, {0, 180}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Dialog_Setting"));
        // One variable serves every button below: each call points it at the new button's caption,
        // so a caption must be filled or kept before the next button is made.
        eng::Text* label = nullptr;
        popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");

        // Left column: the six switches, each with its name and, for four, an information button.
        struct Row {
            eng::ObjectRef<Common::ToggleBehavior>* toggle;
            eng::ObjectRef<eng::Button>* info;
            const char* name;
            const char* key;
        };
        // The music and sound rows have a null info pointer, which makes the loop leave out their
        // information button. Row order is also the order on screen, from the top down.
        const Row rows[] = {{&popup.BGMToggle, nullptr, "BGM", "Item_BGM"},
                            {&popup.SEToggle, nullptr, "SE", "Item_SE"},
                            {&popup.EmotionToggle, &popup.EmotionInfoButton, "Emotion", "Item_Emotion"},
                            {&popup.BookNoticeToggle, &popup.BookNoticeInfoButton, "BookNotice", "Item_BookNotice"},
                            {&popup.RequestNoticeToggle, &popup.RequestNoticeInfoButton, "RequestNotice",
                             "Item_CharacterNotice"},
                            {&popup.VideoAddToggle, &popup.VideoAddInfoButton, "VideoAdd", "Item_MoviePlayback"}};
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            // Rows step down by 50 from 120: the first lies at 120, the third at 120 - 100 = 20
            // and the sixth at 120 - 250 = -130.
            const float y = 120.f - 50.f * static_cast<float>(i);
            const std::string name = rows[i].name;
            b.Label(name + "Label", {200, 40}, {-220, y}, text - 4).SetText(MenuServices::GetText(rows[i].key));
            // The switch is put together by hand on a plain rectangle: an image to draw it, the
            // engine's toggle, then the ToggleBehavior that the popup keeps and listens to.
            eng::GameObject& toggle = b.Rect(name + "Toggle", {90, 40}, {-60, y});
            toggle.AddComponent<eng::Image>().SetColor(b.Layout().ButtonColor);
            toggle.AddComponent<eng::Toggle>();
            *rows[i].toggle = &toggle.AddComponent<Common::ToggleBehavior>();
            if (rows[i].info != nullptr) {
                *rows[i].info = &b.Button(name + "InfoButton", {40, 40}, {10, y}, &label);
                label->SetText("?");
            }
        }

        // Right column: language, name, the transfer area and the game-service button.
        popup.LanguageButton = &b.Button("LanguageButton", {240, 56}, {190, 120}, &label);
        // Only the caption's reference is kept, as SetUI writes the text; it must be taken before
        // the next button reuses label.
        popup.LanguageButtonText = label;
        popup.PlayerNameChangeButton = &b.Button("PlayerNameChangeButton", {240, 56}, {190, 50}, &label);
        label->SetText(MenuServices::GetText("PlayerName_Change"));
        popup.DataLinkageText = &b.Label("DataLinkageText", {200, 40}, {170, -10}, text - 4);
        popup.DataLinkageText->SetText(MenuServices::GetText("Item_Inheriting"));
        popup.DataLinkageInfoButton = &b.Button("DataLinkageInfoButton", {40, 40}, {290, -10}, &label);
        label->SetText("?");
        eng::Button& code = b.Button("InheritanceCodeButton", {240, 56}, {190, -70}, &label);
        popup.InheritanceCodeButton = &code;
        // Kept apart from the button so that SetUI can tint it when no game service user id is
        // stored.
        popup.InheritanceCodeButtonImage = code.GetGameObject().GetComponent<eng::Image>();
        // The caption of the code button is kept under this name, while DataLinkageText is the
        // heading above it.
        popup.DataLinkageButtonText = label;
        label->SetText(MenuServices::GetText("Dialog_Inheriting"));
        popup.GameServiceConnectButton = &b.Button("GameServiceConnectButton", {240, 56}, {190, -140}, &label);
        label->SetText(MenuServices::GetText("Item_Google Play"));
    });
}

}  // namespace Modules::Menu
