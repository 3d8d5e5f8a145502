/*
 * Shows one chest slot and turns taps on it into dialogs and an open request. SetUI is the center:
 * it stores a copy of the slot, then picks one of four state objects from the slot's fields, its
 * master row and its release time against the present. The countdown's limit and the player
 * state's slot event lead back into SetUI with the stored copy. The click handlers read that same
 * copy, so they act on what was last shown.
 */
#include "home/ChestSlotObject.h"

#include "actions/PlayerUtilities.h"
#include "chest/ChestDialogs.h"
#include "frame/menu/MenuServices.h"
#include "home/HomeServices.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/TutorialManager.h"

namespace Modules::Home {

namespace JS = Zorvane::JsonSchema;
using Tutorial::TutorialManager;

namespace {

PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

bool AtFirstBattleFinished() {
    return !TutorialManager::IsTutorialFinished() &&
           TutorialManager::CurrentStatus() == TutorialManager::Value(TutorialManager::Status::FirstBattleFinished);
}

}  // namespace

// Copies the widget references and settings but leaves the slot, the setup flag and the
// connections at their defaults. The copy then binds its own handlers at its first SetUI; with the
// flag copied as true it would never bind them.
ChestSlotObject::ChestSlotObject(const ChestSlotObject& o)
    : Cloneable(o), LockObject(o.LockObject), LockTimeText(o.LockTimeText), LockLeagueText(o.LockLeagueText),
      LockChestImage(o.LockChestImage), ReadyObject(o.ReadyObject), ReadyCountingText(o.ReadyCountingText),
      ReadyGemText(o.ReadyGemText), ReadyChestImage(o.ReadyChestImage), OpenObject(o.OpenObject),
      OpenChestImage(o.OpenChestImage), EmptyObject(o.EmptyObject), ChestSettings(o.ChestSettings), Animator(o.Animator),
      VideoIconImage(o.VideoIconImage), LockButton(o.LockButton), ReadyButton(o.ReadyButton), OpenButton(o.OpenButton) {}

// ChestSettings is absent here because it is a shared pointer to settings, not a reference to an
// object in the copied tree. A new widget reference has to be added both here and in the copy
// constructor.
void ChestSlotObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(LockObject);
    map.Remap(LockTimeText);
    map.Remap(LockLeagueText);
    map.Remap(LockChestImage);
    map.Remap(ReadyObject);
    map.Remap(ReadyCountingText);
    map.Remap(ReadyGemText);
    map.Remap(ReadyChestImage);
    map.Remap(OpenObject);
    map.Remap(OpenChestImage);
    map.Remap(EmptyObject);
    map.Remap(Animator);
    map.Remap(VideoIconImage);
    map.Remap(LockButton);
    map.Remap(ReadyButton);
    map.Remap(OpenButton);
}

void ChestSlotObject::BindButtons() {
    if (LockButton) _lockClick = LockButton->OnClick().Connect([this] { LockChestButtonOnClick(); });
    if (ReadyButton) _readyClick = ReadyButton->OnClick().Connect([this] { ReadyChestButtonOnClick(); });
    if (OpenButton) _openClick = OpenButton->OnClick().Connect([this] { OpenChestButtonOnClick(); });
}

// The release time must be strictly later than now, in step with SetUI, where a slot whose time
// equals now is already shown as open.
bool ChestSlotObject::AnyUnlocking(const std::vector<JS::ChestSlot>& slots, Common::DateTime now) {
    for (const auto& slot : slots) {
        if (slot.ReleaseDatetime.empty()) continue;
        if (const auto release = Common::DateTime::TryParse(slot.ReleaseDatetime); release && *release > now) return true;
    }
    return false;
}

// Gives null without a slot, a chest id or loaded master data; SetUI then shows the empty state.
const JS::Chests* ChestSlotObject::MasterRow() const {
    MasterData* master = MasterData::Instance();
    if (!_ChestSlot || !_ChestSlot->ChestId || master == nullptr || !master->ChestList()) return nullptr;
    return master->ChestList()->GetByChestId(*_ChestSlot->ChestId);
}

void ChestSlotObject::Show(eng::GameObject* object) {
    if (object != nullptr) object->SetActive(true);
}

void ChestSlotObject::PlayState(int hash) {
    if (Animator) Animator->Play(hash, 0, 0.0f);
}

void ChestSlotObject::SetUI(const JS::ChestSlot* chestSlot, bool isPopup) {
    // The pointer may refer to _ChestSlot itself, as it does on a refresh, so the member must not
    // be reset before this copy is made.
    if (chestSlot != nullptr) {
        _ChestSlot = *chestSlot;
    } else {
        _ChestSlot.reset();
    }
    SetupUIAction();
    for (eng::GameObject* o : {EmptyObject.Get(), LockObject.Get(), ReadyObject.Get(), OpenObject.Get()}) {
        if (o != nullptr) o->SetActive(false);
    }
    const JS::Chests* row = MasterRow();
    // These checks also guard the code below, which reads the league and the row without testing
    // them again.
    if (!_ChestSlot || !_ChestSlot->League || !_ChestSlot->ChestType || !_ChestSlot->PlayerChestSlotId || !_ChestSlot->ChestId ||
        row == nullptr) {
        Show(EmptyObject.Get());
        return;
    }
    const JS::ChestSlot& slot = *_ChestSlot;
    std::shared_ptr<eng::Sprite> sprite = ChestSettings ? ChestSettings->GetSprite(row->ChestType) : nullptr;
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    const std::optional<Common::DateTime> release = _releaseReader.Read(slot.ReleaseDatetime);

    // With no release time read, the unlock has not begun and the chest is shown as locked. This
    // is the one branch where isPopup matters.
    if (!release) {
        Show(LockObject.Get());
        if (LockTimeText) LockTimeText->SetText(ChestWaitTimeText(row->WaitTime));
        if (LockLeagueText) LockLeagueText->SetText(MenuServices::Format("League_LeagueNumber", {std::to_string(*slot.League)}));
        if (LockChestImage) LockChestImage->SetSprite(sprite);
        if (VideoIconImage) VideoIconImage->GetGameObject().SetActive(PlayerPrefs::SettingVideoAdd() && slot.IsVideo);
        if (isPopup) {
            Popup();
            return;
        }
        PlayerData* store = Store();
        const bool noneUnlocking = store == nullptr || !AnyUnlocking(store->ChestSlots, now);
        // Book_LockQuiet plays while another chest's countdown is running. Without a player state
        // none counts as unlocking.
        PlayState(noneUnlocking ? Book_Lock : Book_LockQuiet);
        return;
    }
    if (now < *release) {
        Show(ReadyObject.Get());
        // Both texts start from this one number, so the time left and the gem price are based on
        // the same moment.
        const std::int32_t seconds = CountdownSeconds(*release, now);
        for (Common::CountingTimeText* text : {ReadyCountingText.Get(), ReadyGemText.Get()}) {
            if (text == nullptr) continue;
            text->SetValue(seconds);
            text->StartCount();
        }
        if (ReadyChestImage) ReadyChestImage->SetSprite(sprite);
        PlayState(Book_Ready);
        return;
    }
    Show(OpenObject.Get());
    if (OpenChestImage) OpenChestImage->SetSprite(sprite);
    // Only detail 4 moves on, so a refresh at another step leaves the tutorial where it is.
    if (AtFirstBattleFinished() && TutorialManager::CurrentStatusDetail() == 4) HomeServices::TutorialNextStatusDetail(5);
    PlayState(Book_Open);
}

void ChestSlotObject::SetupUIAction() {
    // The flag lets the handlers be connected once per view. The slot event is connected just
    // here, so the player state has to exist by the first call.
    if (_setUIAction) return;
    _setUIAction = true;
    BindButtons();
    // Passes false for isPopup, so a refresh does not replay the arrival.
    auto refresh = [this] { SetUI(_ChestSlot ? &*_ChestSlot : nullptr, false); };
    if (ReadyCountingText) _countLimit = ReadyCountingText->OnCountLimit().Connect(refresh);
    if (PlayerData* store = Store()) _slotChanged = store->OnChestSlotStatusChanged.Connect(refresh);
}

void ChestSlotObject::Popup() {
    PlayerData* store = Store();
    const bool noneUnlocking = store == nullptr || !AnyUnlocking(store->ChestSlots, PlayerPrefs::UtcDateTime());
    // Set before Book_Get starts, so the animator already has the value when the state begins.
    if (Animator) Animator->SetBool(IsStartUnlockParameter, noneUnlocking);
    PlayState(Book_Get);
}

void ChestSlotObject::LockChestButtonOnClick() {
    Chest::ChestDialog::Popup(std::nullopt, _ChestSlot, nullptr);
    if (AtFirstBattleFinished()) HomeServices::TutorialNextStatusDetail(2);
}

void ChestSlotObject::ReadyChestButtonOnClick() { Chest::ChestDialog::Popup(std::nullopt, _ChestSlot, nullptr); }

void ChestSlotObject::OpenChestButtonOnClick() {
    if (!_ChestSlot) return;
    if (AtFirstBattleFinished()) HomeServices::TutorialNextStatusDetail(6);
    const JS::Chests* row = MasterRow();
    // The reveal opens before the request is sent. Its chest type comes from the master row, else
    // from the slot, else it is 0.
    auto reveal = Chest::ChestOpenDialogScene::Popup(row != nullptr ? row->ChestType : _ChestSlot->ChestType.value_or(0));
    // A local copy keeps the argument steady should the call lead to a refresh that rewrites
    // _ChestSlot.
    const JS::ChestSlot slot = *_ChestSlot;
    // The callback holds the reveal and not this view, so a reply that comes after the view is
    // gone still finds what it needs.
    PlayerUtilities::OpenChestSlot(&slot, false, [reveal](std::int32_t gem, std::int32_t gold, std::int32_t,
                                                           const std::map<std::int32_t, std::int32_t>* cards) {
        if (reveal) reveal->SetupAfterChestOpenAPI(gem, gold, cards);
    });
}

}  // namespace Modules::Home
