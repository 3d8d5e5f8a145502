/*
 * Runs the main menu popup: eight buttons that lead to other popups, pages or requests, a close
 * button, and three badges that point out something new. The badges are worked out from the player
 * data, the master data and the ids and times kept in PlayerPrefs; opening the information or the
 * ranking writes those prefs, which is what makes their badges go out. Register builds the buttons
 * and hidden badges, Awake connects the clicks, and PopupSetup sets the badges and refreshes two
 * of them when the popup is shown again.
 */
#include "menu/MenuDialogScene.h"

#include "actions/PlayerUtilities.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "frame/DialogContent.h"
#include "menu/InformationDialogScene.h"
#include "menu/MenuDialogServices.h"
#include "menu/PresentDialogScene.h"
#include "menu/PrivacyDialog.h"
#include "menu/SettingDialogScene.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"

#include <algorithm>
#include <type_traits>

namespace Modules::Menu {

namespace {

// Null while there is no manager or it holds no player data; the callers then act as if there were
// no presents and no invitations.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// Null when the master data or its schedule list is absent, or when the lookup finds no season for
// the current time.
const Zorvane::JsonSchema::RankingSchedules* CurrentSeason() {
    const MasterData* master = MasterData::Instance();
    if (master == nullptr || !master->RankingScheduleList()) {
        return nullptr;
    }
    return master->RankingScheduleList()->GetCurrentData(MenuDialogServices::Now());
}

// Accepts null, so the callers can pass on a badge that the scene lacks.
void SetActive(eng::GameObject* object, bool active) {
    if (object != nullptr && object->ActiveSelf() != active) {
        object->SetActive(active);
    }
}

}  // namespace

// Counts the presents that are still waiting and end later than the margin from now. The
// comparison is strict, so one that ends exactly at the margin is left out, as is one whose end
// does not parse.
std::int32_t MenuDialogScene::CountWaitingPresents(Common::DateTime now) {
    const PlayerData* store = Store();
    if (store == nullptr) {
        return 0;
    }
    std::int32_t count = 0;
    for (const auto& present : store->Present) {
        if (present.Status != PresentWaiting) {
            continue;
        }
        const std::optional<Common::DateTime> end = Common::DateTime::TryParse(present.EndDatetime);
        // The margin goes on now, not off the end: an end within a day of the calendar's start has
        // no day before it.
        if (end && *end - now > PresentBadgeMargin) {
            ++count;
        }
    }
    return count;
}

// True for either of two reasons. A guild invitation in the player data is enough by itself,
// whatever the last check was and even without master data. Otherwise some notice must start
// strictly after the last check.
bool MenuDialogScene::HasNewInformation() {
    if (const PlayerData* store = Store()) {
        const auto& items = store->Information;
        if (std::any_of(items.begin(), items.end(), [](const auto& i) { return i.Type == GuildInvitation; })) {
            return true;
        }
    }
    const MasterData* master = MasterData::Instance();
    if (master == nullptr || !master->InformationList()) {
        return false;
    }
    // A stored check that does not read counts as none, as on a first run: a year ago.
    const Common::DateTime lastCheck = Common::DateTime::TryParse(PlayerPrefs::InformationLastCheckDateTime())
                                           .value_or(MenuDialogServices::Now().AddYears(-1));
    const auto& notices = master->InformationList()->List;
    return std::any_of(notices.begin(), notices.end(), [&](const auto& n) { return n.StartDateTime > lastCheck; });
}

void MenuDialogScene::Awake() {
    Cloneable::Awake();
    struct Binding {
        eng::ObjectRef<eng::Button>* button;
        void (MenuDialogScene::*handler)();
    };
    const Binding bindings[] = {{&SettingButton, &MenuDialogScene::SettingButtonOnClick},
                                {&PresentButton, &MenuDialogScene::PresentButtonOnClick},
                                {&FreeBattleButton, &MenuDialogScene::FreeBattleButtonOnClick},
                                {&InformationButton, &MenuDialogScene::InformationButtonOnClick},
                                {&HelpButton, &MenuDialogScene::HelpButtonOnClick},
                                {&PrivacyButton, &MenuDialogScene::PrivacyButtonOnClick},
                                {&InquiryButton, &MenuDialogScene::InquiryButtonOnClick},
                                {&RankingButton, &MenuDialogScene::RankingButtonOnClick},
                                {&CloseButton, &MenuDialogScene::CloseButtonOnClick}};
    // Ties the table to the array of connections: a button added to one without the other stops
    // the build instead of running past the array.
    static_assert(std::size(bindings) == std::extent_v<decltype(_clicks)>);
    for (std::size_t i = 0; i < std::size(bindings); ++i) {
        if (eng::Button* button = bindings[i].button->Get()) {
            // Copied out of the table because the table is local to Awake, while the click handler
            // runs long after it has gone.
            const auto handler = bindings[i].handler;
            _clicks[i] = button->OnClick().Connect([this, handler] { (this->*handler)(); });
        }
    }
}

void MenuDialogScene::PopupSetup() {
    SetUI();
    // Presents may have been taken or notices read in a popup opened from here, so both badges are
    // worked out again on this event. The ranking badge is not, as its own button hides it
    // directly.
    _onShow = OnPopupShow.Connect([this] {
        ShowInformationBadge();
        ShowPresentBadge();
    });
}

// Lets go of the handler made in PopupSetup, which holds a pointer to this scene.
void MenuDialogScene::PopupTerminate() { _onShow = {}; }

void MenuDialogScene::SetUI() {
    ShowPresentBadge();
    SetNoticeBadgeVisible(false);
    ShowRankingBadge();
    ShowInformationBadge();
}

void MenuDialogScene::ShowPresentBadge() {
    eng::Text* label = PresentBadgeText.Get();
    if (label == nullptr) {
        return;
    }
    const std::int32_t count = CountWaitingPresents(MenuDialogServices::Now());
    // The badge is the label's parent, so switching the parent shows or hides the background and
    // the number together. At zero the old number stays in the hidden label.
    eng::Transform* parent = label->GetTransform().Parent();
    SetActive(parent != nullptr ? &parent->GetGameObject() : nullptr, count > 0);
    if (count > 0) {
        label->SetText(std::to_string(count));
    }
}

void MenuDialogScene::ShowInformationBadge() { SetNoticeBadgeVisible(HasNewInformation()); }

void MenuDialogScene::ShowRankingBadge() {
    eng::GameObject* badge = RankingBadgeObject.Get();
    if (badge == nullptr) {
        return;
    }
    const auto* season = CurrentSeason();
    // The stored id is that of the season last looked at. With 4 stored and season 5 running the
    // badge shows; pressing the ranking button stores 5 and it stays hidden until the id changes
    // again. Between seasons it is hidden.
    SetActive(badge, season != nullptr && season->RankingScheduleId != PlayerPrefs::RankingScheduleId());
}

void MenuDialogScene::SetNoticeBadgeVisible(bool visible) { SetActive(NoticeBadgeObject.Get(), visible); }

void MenuDialogScene::SettingButtonOnClick() { SettingDialogScene::Popup(); }

void MenuDialogScene::PresentButtonOnClick() { PresentDialogScene::Popup(); }

void MenuDialogScene::FreeBattleButtonOnClick() { MenuDialogServices::FreeBattleMenu(); }

void MenuDialogScene::InformationButtonOnClick() {
    InformationDialogScene::Popup();
    // Notices that start up to this moment now count as seen. The badge is not touched here but at
    // its next refresh, and a guild invitation keeps it lit regardless of this time.
    PlayerPrefs::SetInformationLastCheckDateTime(MenuDialogServices::Now().ToString());
}

void MenuDialogScene::HelpButtonOnClick() { MenuDialogServices::Open(MenuServices::GetText("Help_Uri"), true); }

void MenuDialogScene::PrivacyButtonOnClick() { PrivacyDialog::Popup(); }

void MenuDialogScene::InquiryButtonOnClick() { MenuDialogServices::Open(MenuServices::GetText("Inquiry_Uri"), true); }

void MenuDialogScene::RankingButtonOnClick() {
    // A visible badge means the current season has not been marked as seen yet. The season is
    // looked up again because it may have ended since the badge was set; the badge is then hidden
    // without storing an id.
    if (eng::GameObject* badge = RankingBadgeObject.Get(); badge != nullptr && badge->ActiveSelf()) {
        if (const auto* season = CurrentSeason()) {
            PlayerPrefs::SetRankingScheduleId(season->RankingScheduleId);
        }
        badge->SetActive(false);
    }
    // The callback captures nothing, so it can run even if this menu has been closed by then.
    // Without a reply no ranking popup opens, though the badge is already hidden.
    PlayerUtilities::RankingGet(RankingTypeGlobal, [](const Zorvane::JsonSchema::RankingGetResponse* reply) {
        if (reply == nullptr) {
            return;
        }
        // Stays empty when the reply has no previous ranking, which lets the popup tell that case
        // from a previous ranking with empty lists.
        std::optional<RankingLists> previous;
        if (reply->PrevRanking) {
            previous = reply->PrevRanking->Global;
        }
        RankingDialogScene::Popup(reply->Ranking.Global, reply->Ranking.Local, std::move(previous));
    });
}

// A scene reference left out of this list would keep a clone pointing at the objects of the one it
// was copied from.
void MenuDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(PresentBadgeText);
    map.Remap(NoticeBadgeObject);
    map.Remap(RankingBadgeObject);
    map.Remap(SettingButton);
    map.Remap(PresentButton);
    map.Remap(FreeBattleButton);
    map.Remap(InformationButton);
    map.Remap(HelpButton);
    map.Remap(PrivacyButton);
    map.Remap(InquiryButton);
    map.Remap(RankingButton);
    map.Remap(CloseButton);
}

void MenuDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<MenuDialogScene>(e, "MenuDialog", b);
        b.Label("Title", {560, 50}, {0, 180}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Dialog_Menu"));
        eng::Text* label = nullptr;
        popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");

        // Two columns of four buttons.
        struct Entry {
            eng::ObjectRef<eng::Button>* button;
            const char* name;
            const char* key;
        };
        const Entry entries[] = {{&popup.SettingButton, "SettingButton", "Item_Setting"},
                                 {&popup.PresentButton, "PresentButton", "Item_Present"},
                                 {&popup.FreeBattleButton, "FreeBattleButton", "Item_ImitationFight"},
                                 {&popup.InformationButton, "InformationButton", "Item_Index"},
                                 {&popup.HelpButton, "HelpButton", "Item_Help"},
                                 {&popup.PrivacyButton, "PrivacyButton", "Item_Privacy"},
                                 {&popup.InquiryButton, "InquiryButton", "Item_Inquiry"},
                                 {&popup.RankingButton, "RankingButton", "Item_Ranking"}};
        const eng::Vector2 size{300, 64};
        for (std::size_t i = 0; i < std::size(entries); ++i) {
            // Even entries go left and odd ones right, with a new row after every two. Entry 5,
            // the privacy button, gets x 160 and y 90 - 80 * 2 = -70.
            const float x = i % 2 == 0 ? -160.f : 160.f;
            const float y = 90.f - 80.f * static_cast<float>(i / 2);
            eng::Button& button = b.Button(entries[i].name, size, {x, y}, &label);
            label->SetText(MenuServices::GetText(entries[i].key));
            *entries[i].button = &button;
        }

        // Badges at the top right corner of their buttons.
        auto badge = [&](eng::Button& owner, const char* name) -> eng::GameObject& {
            // The offset is half the button's size less 10 each way, here 140 and 22, so the badge
            // sits slightly inside the corner. Being a child of the button, it moves with it.
            eng::GameObject& o = b.Rect(name, {36, 36}, {size.x / 2 - 10, size.y / 2 - 10}, &owner.GetGameObject());
            o.AddComponent<eng::Image>().SetColor({0.85f, 0.15f, 0.15f, 1});
            o.SetActive(false);
            return o;
        };
        // The badges need their buttons to exist, so this has to follow the loop that fills the
        // references.
        eng::GameObject& present = badge(*popup.PresentButton, "PresentBadge");
        // The label must be a direct child of the badge, because ShowPresentBadge reaches the
        // badge through the label's parent.
        popup.PresentBadgeText = &b.Label("PresentBadgeText", {36, 36}, {0, 0}, b.Layout().TextFontSize - 6, &present);
        popup.NoticeBadgeObject = &badge(*popup.InformationButton, "NoticeBadge");
        popup.RankingBadgeObject = &badge(*popup.RankingButton, "RankingBadge");
    });
}

}  // namespace Modules::Menu
