/*
 * Runs the tutorial overlay as a state machine over the status and step kept by TutorialManager.
 * Scene loads, installed triggers and taps lead to ChangeState, which hides the old aids and lets
 * Evaluate choose the row for the current status, step and main screen. A row may point with the
 * finger, frame a control, pause the battle or queue messages. Queued messages bring up the guide;
 * taps work through them, then raise the step and evaluate again. Rows that change the status or
 * step themselves call Evaluate again with the same queue.
 */
#include "tutorial/Tutorial.h"

#include "audio/AudioEvent.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "frame/FocusScreenController.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/PrologueAnimator.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialTriggerHandlers.h"
#include "tutorial/UserPolicyDialogScene.h"

#include <algorithm>

namespace Modules::Tutorial {

namespace {

using Status = TutorialManager::Status;
// Being constexpr, it lets the enum's values serve as case labels against the plain integer
// status.
constexpr std::int32_t Value(Status s) { return TutorialManager::Value(s); }

// Message(7) reads the text under "Tutorial_Message7".
std::string Message(int n) { return MenuServices::GetText("Tutorial_Message" + std::to_string(n)); }

void Add(std::deque<std::string>& queue, std::initializer_list<int> messages) {
    for (int n : messages) queue.push_back(Message(n));
}

void SetStep(std::int32_t step) { TutorialManager::SetCurrentStatusDetail(step); }

// The player's chest slot 1, or null without a store or such a slot.
const Zorvane::JsonSchema::ChestSlot* ChestSlot1() {
    auto* manager = PlayerDataManager::Instance();
    if (manager == nullptr || !manager->PlayerData) return nullptr;
    for (const auto& slot : manager->PlayerData->ChestSlots) {
        // Matched by slot number, not by position in the list. The pointer refers into the store,
        // so use it before the slots change.
        if (slot.SlotNo == 1) return &slot;
    }
    return nullptr;
}

// A slot can exist and be empty: the slot entry stays while its ChestId has no value.
bool HoldsChest(const Zorvane::JsonSchema::ChestSlot* slot) { return slot != nullptr && slot->ChestId.has_value(); }

void ShowToasts(bool visible) {
    auto* controller = SceneController::Instance();
    if (controller == nullptr) return;
    if (auto* toasts = controller->PopupMessageController.Get()) toasts->SetVisible(visible);
}

}  // namespace

// Copies the references to the overlay's parts and nothing else. Connections, queued talk and the
// guide and image flags start fresh, so a clone doesn't act on the source's subscriptions.
Tutorial::Tutorial(const Tutorial& o)
    : Cloneable(o), TutorialText(o.TutorialText), Fairy(o.Fairy), TutorialFinger(o.TutorialFinger),
      NextTextButton(o.NextTextButton), FingerAnimator(o.FingerAnimator), PrologueAnimationObj(o.PrologueAnimationObj),
      PrologueAnimator(o.PrologueAnimator), TutorialCharacterImage(o.TutorialCharacterImage),
      TutorialDescriptionImage(o.TutorialDescriptionImage), TutorialFingerImage(o.TutorialFingerImage) {}

// After a copy the references still name the source's parts; this turns them to the clone's own. A
// reference added to the copy constructor needs a line here too, or the clone would drive the
// original's object.
void Tutorial::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(TutorialText);
    map.Remap(Fairy);
    map.Remap(TutorialFinger);
    map.Remap(NextTextButton);
    map.Remap(FingerAnimator);
    map.Remap(PrologueAnimationObj);
    map.Remap(PrologueAnimator);
    map.Remap(TutorialCharacterImage);
    map.Remap(TutorialDescriptionImage);
    map.Remap(TutorialFingerImage);
}

// Installs the triggers and follows scene loads. The connection captures this object, so
// UserOnDestroy has to drop it.
void Tutorial::UserAwake() {
    SetupFunctions(false);
    _sceneLoaded = GetEngine().SceneLoaded().Connect([this](eng::Scene& scene, eng::LoadSceneMode) { OnSceneLoaded(scene); });
}

void Tutorial::Start() {
    if (auto* next = NextTextButton.Get()) {
        if (auto* button = next->GetComponent<eng::Button>()) {
            _nextClick = button->OnClick().Connect([this] { OnClick_NextText(); });
        }
    }
}

// Undoes UserAwake and Start. If the guide is still up, the toasts it hid are shown again, since
// HideGuide will no longer run.
void Tutorial::UserOnDestroy() {
    SetupFunctions(true);
    _sceneLoaded = {};
    _nextClick = {};
    if (_guideShown) ShowToasts(true);
}

// Returns to step 0 without touching the status or redrawing; the next ChangeState picks the new
// step up.
void Tutorial::Setup() {
    SetupFunctions(false);
    SetStep(0);
}

// The flag reads as "clear": true removes the handlers, false installs them.
void Tutorial::SetupFunctions(bool clear) {
    if (clear) {
        TutorialTriggerHandlers::Uninstall();
        return;
    }
    // The handler looks the overlay up on each call rather than capturing one, so a trigger that
    // fires with no overlay does nothing.
    TutorialTriggerHandlers::Install([] {
        if (Tutorial* overlay = Instance()) overlay->ChangeState();
    });
}

void Tutorial::TitleBackReset() {
    if (Tutorial* overlay = Instance()) overlay->Reset();
}

// Takes the pointing aids and the prologue off the screen; status and step stay, so the tutorial
// can resume from them.
void Tutorial::Reset() {
    FingerVisible(false);
    NextTextButtonVisible(false);
    PrologueAnimationVisible(false);
    FocusHide();
}

// Jumps to the given step, or moves one on without one: at step 4, no argument gives 5. The step
// is stored even when no overlay exists, and a later evaluation finds it.
void Tutorial::NextStatusDetail(std::optional<std::int32_t> step) {
    SetStep(step ? *step : TutorialManager::CurrentStatusDetail() + 1);
    if (Tutorial* overlay = Instance()) overlay->ChangeState();
}

// Shows one queued message per call; the call that finds the queue empty ends the step. With
// messages 1 and 2 at step 0, ShowGuide's own call shows 1, the first tap shows 2, and the second
// tap hides the guide, sets step 1 and evaluates it.
void Tutorial::OnClick_NextText() {
    if (!TalkText.empty()) {
        if (auto* text = TutorialText.Get()) text->SetText(TalkText.front());
        TalkText.pop_front();
        return;
    }
    HideGuide();
    SetStep(TutorialManager::CurrentStatusDetail() + 1);
    ChangeState();
}

// Moves on without looking at messages still queued; ChangeState then replaces them or hides the
// guide.
void Tutorial::OnClickNextStatusDetail() {
    SetStep(TutorialManager::CurrentStatusDetail() + 1);
    ChangeState();
}

void Tutorial::OnSceneLoaded(eng::Scene& scene) {
    // A dialog loads as a scene of its own, but the screen below it stays the main one. The rows
    // are chosen by that remembered name, so a dialog over the home screen still counts as home.
    if (scene.Name().find("Dialog") == std::string::npos) CurrentMainSceneName = scene.Name();
    // A battle won becomes a battle finished at the next scene load. This must come before the
    // evaluation below, which has rows for the finished statuses but none for the won ones.
    const std::int32_t status = TutorialManager::CurrentStatus();
    if (status == Value(Status::SecondBattleWin)) {
        TutorialManager::SetCurrentStatus(Status::SecondBattleFinished);
    } else if (status == Value(Status::FirstBattleWin)) {
        TutorialManager::SetCurrentStatus(Status::FirstBattleFinished);
    }
    // On the title no step is evaluated, whatever status is stored; the aids are just cleared.
    if (CurrentMainSceneName == TopSceneName) {
        Reset();
    } else {
        ChangeState();
    }
}

// Starts from hidden aids, so a row need only switch on what it shows. The focus frame is not
// cleared here: it stays from step to step until a row moves or hides it.
void Tutorial::ChangeState() {
    Queue queue;
    FingerVisible(false);
    NextTextButtonVisible(false);
    PrologueAnimationVisible(false);
    Evaluate(queue);
    // A row without messages, such as one that waits for the player to use a card, takes the guide
    // down.
    if (queue.empty()) {
        HideGuide();
    } else {
        ShowGuide(std::move(queue));
    }
}

// Picks the row for the stored status; a status without a case shows nothing. Status and step are
// read once at entry, so a row that changes either must call Evaluate again for the change to
// count.
void Tutorial::Evaluate(Queue& queue) {
    const std::int32_t status = TutorialManager::CurrentStatus();
    const std::int32_t step = TutorialManager::CurrentStatusDetail();
    switch (status) {
        case Value(Status::NotStartTutorial):
            if (CurrentMainSceneName == PrologueSceneName) EvaluatePrologue();
            break;
        case Value(Status::PrologueFinished):
            if (CurrentMainSceneName == BattleMainSceneName) EvaluateFirstBattle(queue, step);
            break;
        case Value(Status::FirstBattleFinished):
            EvaluateFirstChest(queue);
            break;
        case Value(Status::ChestOpenFinished):
            EvaluateDeckChange(queue);
            break;
        case Value(Status::DeckChangeFinished):
            EvaluateLevelUp(queue);
            break;
        case Value(Status::CardLevelUpFinished):
            EvaluateSecondBattle(queue);
            break;
        case Value(Status::SecondBattleFinished):
            if (CurrentMainSceneName == HomeSceneName && step == 0) {
                // The step is raised before the dialog opens, so another evaluation on the home
                // screen finds step 1 and doesn't open a second one.
                SetStep(1);
                if (const auto& open = TutorialServices::Current().OpenNameEntryDialog) {
                    open();
                } else {
                    Common::Log::Warning("Tutorial: no name entry popup is bound");
                }
            }
            break;
        case Value(Status::NameEntryFinished):
            if (CurrentMainSceneName == HomeSceneName && step == 0) {
                SetStep(1);
                UserPolicyDialogScene::Popup();
            }
            break;
        case Value(Status::ShowAgreementFinished):
        case Value(Status::PushSettings):
            if (CurrentMainSceneName == HomeSceneName) {
                Add(queue, {30, 31});
                // The status is finished while its last messages are still queued. They stay
                // readable, and the tap after the second one evaluates a status with no row, which
                // closes the guide.
                TutorialManager::SetCurrentStatus(Status::TutorialFinished);
            }
            break;
        default:
            break;
    }
}

void Tutorial::EvaluatePrologue() {
    NextTextButtonVisible(true);
    PrologueAnimationVisible(true);
    FingerVisible(true);
    PlayFinger("Prolog");
    // Step 0 plays nothing, as "Prolog1" is the controller's default state. "Prolog2" covers the
    // second and third parts, so step 2 goes on with "Prolog4". At step 3 the finger and button
    // vanish: the last part can't be tapped away and runs to its end event, which starts the
    // battle.
    switch (TutorialManager::CurrentStatusDetail()) {
        case 0:
            break;
        case 1:
            PlayPrologue("Prolog2");
            break;
        case 2:
            PlayPrologue("Prolog4");
            break;
        case 3:
            PlayPrologue("Prolog5");
            FingerVisible(false);
            NextTextButtonVisible(false);
            break;
        default:
            NextTextButtonVisible(false);
            break;
    }
}

// Steps 2 and 3 queue no message, so the next button stays hidden and the step must be raised from
// elsewhere. Steps 4 to 7 run with the battle paused, each ended by taps, and step 8 lets it go
// on.
void Tutorial::EvaluateFirstBattle(Queue& queue, std::int32_t step) {
    switch (step) {
        case 0:
            Add(queue, {1, 2});
            // The message appears at once; just the voice waits.
            DelayProcess(FirstVoiceDelay, [this] { Voice("Se_Battle_Voice0"); });
            break;
        case 1:
            Add(queue, {3});
            Voice("Se_Battle_Voice1");
            break;
        case 2:
            FingerVisible(true);
            PlayFinger("UseCard");
            break;
        case 4:
            Pause(true);
            Add(queue, {4});
            Voice("Se_Battle_Voice2");
            break;
        case 5:
            Add(queue, {5});
            Voice("Se_Battle_Voice3");
            break;
        case 6:
            FocusRect(187, 475, 400, 600);
            Add(queue, {6});
            Voice("Se_Battle_Voice4");
            break;
        case 7:
            FocusPath(BattleHUDCameraPath, BattleHandsPanelPath);
            // Both messages belong to one step, so the frame around the hand stays for two taps
            // before step 8.
            Add(queue, {7, 8});
            Voice("Se_Battle_Voice5");
            break;
        case 8:
            FocusHide();
            Pause(false);
            break;
        default:
            break;
    }
}

// Step 0 first checks the stored chest slot, since the player may return with the chest already
// being opened or gone. A release time leads to step 4, an empty slot to the deck change, and a
// waiting chest to messages 10 and 11 on the home screen.
void Tutorial::EvaluateFirstChest(Queue& queue) {
    if (TutorialManager::CurrentStatusDetail() == 0) {
        const auto* slot = ChestSlot1();
        if (slot != nullptr && !slot->ReleaseDatetime.empty()) {
            SetStep(4);
            Evaluate(queue);
            return;
        }
        if (!HoldsChest(slot) && PlayerDataManager::Instance() != nullptr) {
            // No chest to open (already opened): on to the deck change, then the step-0 row.
            SetStep(8);
            TutorialManager::SetCurrentStatus(Status::ChestOpenFinished);
            Evaluate(queue);
        }
        if (CurrentMainSceneName == HomeSceneName) {
            Add(queue, {10, 11});
            FingerVisible(false);
        }
        return;
    }
    switch (TutorialManager::CurrentStatusDetail()) {
        case 1: {
            const auto& services = TutorialServices::Current();
            // Both hooks are optional. Without the slot's rectangle the frame is hidden, so none
            // is left around an earlier control, while the finger still plays.
            eng::RectTransform* slotRect = services.HomeBook1Rect ? services.HomeBook1Rect() : nullptr;
            const eng::Camera* camera = services.HomeSceneCamera ? services.HomeSceneCamera() : nullptr;
            if (slotRect == nullptr) {
                Common::Log::Debug("Tutorial: the home screen's first chest slot is not there");
                FocusHide();
            } else if (auto* focus = FocusScreenController::Instance()) {
                focus->ShowFocusScreen(camera, *slotRect, 0, 0, 0, 0);
            }
            FingerVisible(true);
            PlayFinger("Book01");
            break;
        }
        case 2:
            FocusRect(852, 146, 214, 74);
            FingerVisible(true);
            PlayFinger("Book02");
            break;
        case 3:
            Add(queue, {12, 13, 14, 15});
            HideFocusAndFinger();
            break;
        case 4: {
            const auto* slot = ChestSlot1();
            // An absent or unreadable release time gives no value and counts as not yet released.
            const auto release = slot != nullptr && !slot->ReleaseDatetime.empty()
                                     ? Common::DateTime::TryParse(slot->ReleaseDatetime)
                                     : std::nullopt;
            // The exact release moment already counts: a release at 12:00:00 is reached when the
            // clock reads 12:00:00. Until then this row just blocks input; it has no timer, so the
            // time is compared again at the next evaluation.
            if (release && PlayerPrefs::UtcDateTime() >= *release) {
                SetStep(5);
                Evaluate(queue);
                return;
            }
            if (auto* focus = FocusScreenController::Instance()) focus->DisableInput();
            FingerVisible(false);
            break;
        }
        case 5:
            FocusRect(1063, 483, 170, 220);
            FingerVisible(true);
            PlayFinger("Book01");
            break;
        case 6:
            HideFocusAndFinger();
            break;
        case 7:
            Add(queue, {16, 17});
            FocusPath(HeaderFooterCameraPath, FooterHomeTabPath);
            FingerVisible(false);
            break;
        case 8:
            TutorialManager::SetCurrentStatus(Status::ChestOpenFinished);
            Evaluate(queue);
            break;
        default:
            break;
    }
}

void Tutorial::EvaluateDeckChange(Queue& queue) {
    const std::int32_t step = TutorialManager::CurrentStatusDetail();
    if (step == 0) {
        const auto* slot = ChestSlot1();
        // A chest still in the slot means the previous stage isn't done, so the player goes back
        // to it: to step 0 if opening hasn't begun, to step 4 if a release time is set. The step
        // is written after the status so that Evaluate reads this choice.
        if (HoldsChest(slot)) {
            TutorialManager::SetCurrentStatus(Status::FirstBattleFinished);
            SetStep(slot->ReleaseDatetime.empty() ? 0 : 4);
            Evaluate(queue);
            return;
        }
    }
    if (CurrentMainSceneName == DeckSceneName) {
        switch (step) {
            case 0:
                FocusRect(607, 505, 350, 180);
                FingerVisible(true);
                PlayFinger("Change01");
                break;
            case 1:
                Add(queue, {18, 19});
                HideFocusAndFinger();
                break;
            case 2:
                EndStatus(queue, Status::DeckChangeFinished);
                break;
            default:
                break;
        }
    } else if (CurrentMainSceneName != TopSceneName) {
        // Away from the deck screen the one useful hint is the way there.
        PointAtDeckTab();
    }
}

// Step 0 compares the stored progress with the player's data. If the exchange card isn't in the
// first deck, the deck change is repeated; if the card is already above level 1, the row jumps to
// step 6. Without player data both checks are skipped and the lesson runs from its start.
void Tutorial::EvaluateLevelUp(Queue& queue) {
    if (TutorialManager::CurrentStatusDetail() == 0) {
        auto* manager = PlayerDataManager::Instance();
        if (manager != nullptr && manager->PlayerData) {
            PlayerData& store = *manager->PlayerData;
            // The emptiness test must stay first, as it guards the access to Deck[0].
            const bool inDeck = !store.Deck.empty() &&
                                std::any_of(store.Deck[0].Cards.begin(), store.Deck[0].Cards.end(), [](const auto& card) {
                                    return card.CardId == TutorialManager::ExchangeCardId;
                                });
            if (!inDeck) {
                TutorialManager::SetCurrentStatus(Status::ChestOpenFinished);
                Evaluate(queue);
                return;
            }
            const CardInfo* card = store.GetCardByCardId(TutorialManager::ExchangeCardId);
            // Level 1 is the untrained state, so level 2 already skips the lesson. A missing card
            // or definition counts as not raised.
            if (card != nullptr && card->Def != nullptr && card->Def->Level > 1) {
                SetStep(6);
                Evaluate(queue);
                return;
            }
        }
    }
    if (CurrentMainSceneName == DeckSceneName) {
        switch (TutorialManager::CurrentStatusDetail()) {
            case 0:
                Add(queue, {20, 21});
                HideFocusAndFinger();
                break;
            // Both steps show the same hint, so raising 1 to 2 changes nothing on screen.
            case 1:
            case 2:
                FocusRect(490, 501, 135, 185);
                FingerVisible(true);
                PlayFinger("Level01");
                break;
            case 3:
                FocusRect(269, 144, 210, 68);
                FingerVisible(true);
                PlayFinger("Level03");
                break;
            case 4:
                HideFocusAndFinger();
                break;
            case 5:
                Add(queue, {22});
                FocusPath(HeaderFooterCameraPath, FooterHomeTabPath);
                FingerVisible(false);
                break;
            // Reached by the tap after message 22, or straight from step 0 when the card is
            // already raised. The status ends on the deck screen only; elsewhere the finger points
            // at the deck tab first.
            case 6:
                EndStatus(queue, Status::CardLevelUpFinished);
                break;
            default:
                break;
        }
    } else if (CurrentMainSceneName != TopSceneName) {
        PointAtDeckTab();
    }
}

void Tutorial::EvaluateSecondBattle(Queue& queue) {
    // Assigned at each evaluation of this status; repeating it just stores the same handler again.
    TutorialManager::OnPlayerPointUpdate = TutorialTriggerHandlers::OnPlayerPointUpdate;
    if (CurrentMainSceneName == HomeSceneName) {
        FocusRect(667, 220, 355, 100);
        FingerVisible(true);
        PlayFinger("BattleStart");
        // Being on the home screen means the battle's lesson isn't running, so its steps start
        // again from 0 for the next attempt.
        SetStep(0);
        return;
    }
    if (CurrentMainSceneName == DeckSceneName) {
        FocusPath(HeaderFooterCameraPath, FooterHomeTabPath);
        FingerVisible(true);
        PlayFinger("HomeTab");
        return;
    }
    if (CurrentMainSceneName != BattleMainSceneName) {
        HideFocusAndFinger();
        return;
    }
    // The battle stands still in steps 1 to 3 and 5 to 7 and runs again from 4 and 8. Steps 0 and
    // 4 have no message and thus no next button, so the raise to 1 or 5 has to come from outside
    // this overlay's taps.
    switch (TutorialManager::CurrentStatusDetail()) {
        case 1:
            Pause(true);
            Add(queue, {23});
            Voice("Se_Battle_Voice0");
            break;
        case 2:
            Add(queue, {24});
            Voice("Se_Battle_Voice1");
            FocusEnemyMagicTower();
            break;
        case 3:
            Add(queue, {25, 26});
            Voice("Se_Battle_Voice2");
            FocusBattlePoint();
            break;
        case 4:
            Pause(false);
            FocusHide();
            break;
        case 5:
            Pause(true);
            Add(queue, {27});
            Voice("Se_Battle_Voice3");
            FocusBattlePoint();
            break;
        case 6:
            Add(queue, {28});
            Voice("Se_Battle_Voice4");
            FocusEnemyBattleTower();
            break;
        case 7:
            Add(queue, {29});
            Voice("Se_Battle_Voice5");
            FocusHide();
            break;
        case 8:
            Pause(false);
            break;
        default:
            break;
    }
}

// Needs at least one message, which ChangeState ensures: with an empty queue the call to
// OnClick_NextText would hide the guide and skip a step.
void Tutorial::ShowGuide(Queue queue) {
    LoadImages();
    TalkText = std::move(queue);
    // Done just on the change from hidden to shown, so steps that follow one another with messages
    // keep the fairy up and leave the toasts alone.
    if (!_guideShown) {
        if (auto* fairy = Fairy.Get()) fairy->SetActive(true);
        _guideShown = true;
        ShowToasts(false);
    }
    // Puts up the first message by the same path as a tap, leaving the rest in TalkText.
    OnClick_NextText();
    NextTextButtonVisible(true);
}

void Tutorial::HideGuide() {
    // Without this check a hide with no guide up would switch on toasts that the guide had not
    // hidden.
    if (!_guideShown) return;
    if (auto* fairy = Fairy.Get()) fairy->SetActive(false);
    _guideShown = false;
    ShowToasts(true);
}

bool Tutorial::IsGuideShown() const { return _guideShown; }

// Loads the pictures when the guide or finger is first needed, not at start-up. The flag makes
// later calls return at once.
void Tutorial::LoadImages() {
    if (_imageIsValid) return;
    const auto& resources = GetEngine().GetResources();
    const std::pair<eng::Image*, std::string_view> images[] = {{TutorialCharacterImage.Get(), CharacterImagePath},
                                                               {TutorialDescriptionImage.Get(), DescriptionImagePath},
                                                               {TutorialFingerImage.Get(), FingerImagePath}};
    for (const auto& [image, path] : images) {
        if (image != nullptr) image->SetSprite(resources.Load<eng::Sprite>(path));
    }
    _imageIsValid = true;
}

void Tutorial::FingerVisible(bool visible) {
    auto* finger = TutorialFinger.Get();
    if (finger == nullptr || finger->ActiveSelf() == visible) return;
    // The sprites are set before the finger is activated, so it doesn't appear without its
    // picture.
    if (visible) LoadImages();
    finger->SetActive(visible);
}

void Tutorial::NextTextButtonVisible(bool visible) {
    if (auto* next = NextTextButton.Get(); next != nullptr && next->ActiveSelf() != visible) next->SetActive(visible);
}

void Tutorial::PrologueAnimationVisible(bool visible) {
    if (auto* prologue = PrologueAnimationObj.Get(); prologue != nullptr && prologue->ActiveSelf() != visible) {
        prologue->SetActive(visible);
    }
}

void Tutorial::PlayFinger(std::string_view state) {
    if (auto* animator = FingerAnimator.Get()) animator->Play(state);
}

void Tutorial::PlayPrologue(std::string_view state) {
    if (auto* animator = PrologueAnimator.Get()) animator->Play(state);
}

void Tutorial::Voice(std::string_view audioId) {
    if (auto* audio = AudioEvent::Instance()) audio->OnPlayBattleSe(audioId, 1, 0);
}

// Works just for a battle run by the offline turn manager. With no battle, or another kind of turn
// manager, the cast gives null and the call does nothing.
void Tutorial::Pause(bool paused) {
    auto* battle = BattleCore::BattleManager::Instance();
    if (battle == nullptr) return;
    if (auto* clock = dynamic_cast<BattleCore::OfflineTurnManager*>(&battle->Controller().TurnManager())) {
        clock->IsUserPaused = paused;
    }
}

namespace {

// Both parameters are taken by value, so they live in the coroutine's frame and are still valid
// after the wait.
eng::Routine Delay(float seconds, std::function<void()> action) {
    co_await eng::WaitSeconds{seconds};
    action();
}

}  // namespace

void Tutorial::DelayProcess(float seconds, std::function<void()> action) { StartRoutine(Delay(seconds, std::move(action))); }

void Tutorial::FocusRect(float x, float y, float w, float h) {
    if (auto* focus = FocusScreenController::Instance()) focus->ShowFocusScreen(x, y, w, h);
}

void Tutorial::HideFocusAndFinger() {
    FocusHide();
    FingerVisible(false);
}

// Closes a status and evaluates the next one in the same pass. Since the queue is handed on, the
// new status's first messages appear at once, without waiting for another trigger.
void Tutorial::EndStatus(Queue& queue, Status next) {
    HideFocusAndFinger();
    TutorialManager::SetCurrentStatus(next);
    Evaluate(queue);
}

void Tutorial::PointAtDeckTab() {
    FocusPath(HeaderFooterCameraPath, FooterDeckTabPath);
    FingerVisible(true);
    PlayFinger("CharacterTab");
}

void Tutorial::FocusHide() {
    if (auto* focus = FocusScreenController::Instance()) focus->HideFocusScreen();
}

// Looks the control and its camera up by path on each call, so no pointer is kept across scene
// changes. A camera that isn't found is passed on as null.
void Tutorial::FocusPath(std::string_view cameraPath, std::string_view targetPath) {
    eng::GameObject* target = GetEngine().Find(targetPath);
    eng::RectTransform* rect = target != nullptr ? target->GetComponent<eng::RectTransform>() : nullptr;
    if (rect == nullptr) {
        // Nothing there to point at: rather no frame than one around a stale control.
        Common::Log::Debug("Tutorial: nothing to focus at " + std::string(targetPath));
        FocusHide();
        return;
    }
    eng::GameObject* cameraObject = GetEngine().Find(cameraPath);
    const eng::Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<eng::Camera>() : nullptr;
    if (auto* focus = FocusScreenController::Instance()) focus->ShowFocusScreen(camera, *rect, 0, 0, 0, 0);
}

}  // namespace Modules::Tutorial
