/*
 * Sets up five bare popups and handles name entry, which behaves differently until the tutorial is
 * finished. Registration only stores a builder per popup type; the builder later makes the title
 * and close button, which PopupSetup then wires.
 */
#include "progress/ProgressDialogs.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "tutorial/TutorialManager.h"

namespace Modules::Progress {

using Tutorial::TutorialManager;

// Until the tutorial is finished, the name starts from a localized default and the close button is
// hidden, leaving Confirm as this class's way to close.
void NameEntryDialogScene::PopupSetup() {
    Name = TutorialManager::IsTutorialFinished() ? std::string() : MenuServices::GetText("Tutorial_PlayerName");
    BindClose();
    if (_closeButton) _closeButton->GetGameObject().SetActive(TutorialManager::IsTutorialFinished());
}

// With an empty name the popup stays open and the tutorial is not notified.
void NameEntryDialogScene::Confirm() {
    if (Name.empty()) return;
    PlayerUtilities::PlayerNameSet(Name);
    TutorialManager::InvokeOnNameEntryFinished();
    ClosePopup();
}

void NameEntryDialogScene::OnClickBackground() {
    if (TutorialManager::IsTutorialFinished()) ClosePopup();
}

namespace {

// The lambda keeps the raw title pointer, so pass a string literal or something that lives as
// long.
template <class P>
void RegisterLeast(eng::Engine& engine, const char* title) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(P::TypeName), [title](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<P>(e, std::string(P::TypeName), b);
        b.Label("Title", {640, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText(title));
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {320, 180});
    });
}

}  // namespace

void RegisterProgressScenes(eng::Engine& engine) {
    RegisterLeast<LeagueDetailsDialogScene>(engine, "League_Title");
    RegisterLeast<TopLeagueResultDialogScene>(engine, "TopLeagueResult_Title");
    RegisterLeast<PlayerDetailDialogScene>(engine, "PlayerDetail_Title");
    RegisterLeast<MissionDialogScene>(engine, "Mission_Title");
    RegisterLeast<NameEntryDialogScene>(engine, "NameEntry_Title");
}

}  // namespace Modules::Progress
