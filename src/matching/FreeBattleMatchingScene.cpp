/*
 * Runs the screen of a numbered free battle room, from locking input on entry to handing the
 * matched players to the battle loader or going home. SceneSetup prepares the countdown and the
 * slot views and gets the battle field, and StartRoom then creates the matching behaviour and
 * routes its events back into the screen. The countdown, the Start button and a full room all lead
 * to the behaviour's RequestStart, while failures lead through a dialog to GoHome.
 * RegisterFreeBattleScenes builds the objects in code and fills the widget pointers, so it has to
 * run before SceneSetup reads them.
 */
#include "matching/FreeBattleMatchingScene.h"

#include "battle_net/BattleNetwork.h"
#include "battle_view/scene/BattleScene.h"
#include "foundation/Log.h"
#include "frame/InputMask.h"
#include "frame/SceneController.h"
#include "frame/SceneObjectUtilities.h"
#include "platform/engine/render/Camera.h"
#include "frame/menu/MenuServices.h"
#include "matching/FreeBattlePopups.h"
#include "matching/MatchingScenes.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <algorithm>

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;
namespace eng = Platform::Engine;
using BattleView::BattleScene;
using CoreType = BattleCore::BattleCoreConstants::BattleType;

namespace {

// A function-local static is constructed on first use, so the hooks can be set from other static
// initialisers without depending on their order.
FreeBattleSceneServices& ServicesStore() {
    static FreeBattleSceneServices services;
    return services;
}

// Counts positive ids and needs at least two of them: ids {7, 9} are online, while {7, 0} or {7,
// -1} leave one positive id and are not.
bool IsOnline(const std::vector<MatchingPlayer>& players) {
    return std::count_if(players.begin(), players.end(), [](const MatchingPlayer& p) { return p.Player.Id > 0; }) > 1;
}

}  // namespace

// A ShowDialog hook replaces the popup entirely and receives the caller's handler unfiltered, so
// handlers must check the button code themselves. The popup path passes on FirstButton only.
void ShowFreeBattleDialog(std::string_view name, std::function<void(ButtonCode)> onButton) {
    if (const auto& f = FreeBattleSceneServices::Current().ShowDialog) {
        f(name, std::move(onButton));
        return;
    }
    Template::Popup(
        [onButton = std::move(onButton)](PopupBase& dialog, ButtonCode code) {
            // The X (and the back key that presses it) dismisses the dialog; only the first
            // button is the caller's.
            if (code == ButtonCode::CloseButton) {
                dialog.ClosePopup();
                return;
            }
            if (code != ButtonCode::FirstButton) return;
            // The handler runs while the dialog is still open; the dialog closes after it returns.
            onButton(code);
            dialog.ClosePopup();
        },
        name, {});
}

FreeBattleSceneServices& FreeBattleSceneServices::Current() { return ServicesStore(); }
// Assigns a default value in place, which drops every hook but keeps references obtained from
// Current() valid.
void FreeBattleSceneServices::Reset() { ServicesStore() = {}; }

// Copies only the references to widgets and the loader. The matching behaviour, countdown, button
// connections and loading state start from their defaults, so a clone does not share a room with
// its source. A new widget pointer must be added to this list, or it will not be carried over to
// clones.
FreeBattleMatchingScene::FreeBattleMatchingScene(const FreeBattleMatchingScene& other)
    : Cloneable(other),
      _battleLoader(other._battleLoader),
      _countText(other._countText),
      _numberText(other._numberText),
      _startButton(other._startButton),
      _cancelButton(other._cancelButton),
      _ruleButton(other._ruleButton),
      _numberButton(other._numberButton),
      _timerGO(other._timerGO),
      _1vs1PlayersGO(other._1vs1PlayersGO),
      _2vs2PlayersGO(other._2vs2PlayersGO),
      _1vs1Players(other._1vs1Players),
      _2vs2Players(other._2vs2Players) {}

// Order matters here: the countdown must exist before StartRoom, because the behaviour asks it for
// the seconds left, and the response fields must be stored before StartRoom reads them.
void FreeBattleMatchingScene::SceneSetup(bool isHost, JS::BattleCreateResponse response) {
    // Nothing is pressed until the room has answered the entry or failed.
    if (const auto& block = BattleLoaderServices::Current().BlockInput) {
        block(_loadingMaskKey);
    } else if (SceneController* controller = SceneController::Instance(); controller != nullptr && controller->InputMask) {
        controller->InputMask->BlockInputWithAnimation(_loadingMaskKey, GetEngine().UtcTicks());
    }
    // Records that the input lock is held, so ReleaseLoadingLock undoes it once.
    _isLoading = true;
    eng::Device& device = GetEngine().GetDevice();
    // Read before it is overwritten, since GoHome puts this value back.
    _sleepTimeout = device.SleepTimeout();
    device.SetSleepTimeout(eng::Device::NeverSleep);
    if (const auto& disconnect = MatchingSceneServices::Current().GuildDisconnect) {
        disconnect();
    }
    _response = std::move(response);
    _roomNumber = _response.MatchmakeToken.value_or("");
    _battleType = _response.BattleType.value_or(JS::BattleType::FreeSingle);
    // Both tag types give four players; every other type gives two. A response without a type has
    // already become FreeSingle above, so it also gives two.
    _playerMax = _battleType == JS::BattleType::FreeTag || _battleType == JS::BattleType::Tag ? 4 : 2;
    _isHost = isHost;
    // Capturing this is sound because the screen owns the countdown. The callback does not look at
    // _isHost, so a guest's countdown can request the start as well.
    _countdown = std::make_unique<FreeBattleCountdown>(GetEngine().Clock(), [this] {
        ShowCount();
        if (_matchingBehaviour) _matchingBehaviour->RequestStart();
    });
    // The host's own entry is answered with this count, which starts its countdown.
    _countdown->SetLeftSec(_matchingLimitSec);
    ShowCount();

    // A field already loaded is used as it is: waiting for a load that never comes would leave the
    // screen without a room.
    if (BattleScene* field = BattleScene::InstanceNoWarn();
        field != nullptr && !field->GetGameObject().GetScene().IsUnloadRequested()) {
        // Reached only for a field whose scene is not already being unloaded; a field on its way
        // out is treated like a missing one and goes through Load.
        StartRoom(*field);
    } else {
        // The load may finish after this screen has been destroyed, so the callback looks the
        // screen up again instead of capturing a plain pointer.
        eng::ObjectRef<FreeBattleMatchingScene> self(this);
        BattleScene::Load([self](BattleScene* loaded) {
            if (FreeBattleMatchingScene* s = self.Get(); s != nullptr && loaded != nullptr) s->StartRoom(*loaded);
        });
    }

    const bool single = _playerMax == 2;
    // The index in _players is the slot number from here on: the click handlers, UpdatePlayers and
    // the order in which the scene builder adds the views all rely on it.
    _players = single ? _1vs1Players : _2vs2Players;
    if (_1vs1PlayersGO != nullptr) _1vs1PlayersGO->SetActive(single);
    if (_2vs2PlayersGO != nullptr) _2vs2PlayersGO->SetActive(!single);
    for (std::size_t i = 0; i < _players.size(); ++i) {
        _players[i]->Setup(static_cast<std::int32_t>(i), [this](std::int32_t slot) { OnSlotClick(slot); });
    }
    if (_startButton != nullptr) {
        // Only the host gets a working Start button; a guest's is hidden.
        if (_isHost) {
            _start = _startButton->OnClick().Connect([this] {
                if (_matchingBehaviour) _matchingBehaviour->RequestStart();
            });
        } else {
            _startButton->GetGameObject().SetActive(false);
        }
    }
    if (_cancelButton != nullptr) {
        _cancel = _cancelButton->OnClick().Connect([this] {
            // GoHome sets this flag, so a second press neither cancels nor navigates again.
            if (_isLeaving) return;
            if (_matchingBehaviour) _matchingBehaviour->CancelBattle();
            StopTimer();
            GoHome();
        });
    }
    if (_ruleButton != nullptr) _rule = _ruleButton->OnClick().Connect([this] { RuleButtonOnClick(); });
    if (_numberButton != nullptr) _number = _numberButton->OnClick().Connect([this] { NumberButtonOnClick(); });
    if (_numberText != nullptr) _numberText->SetText(_roomNumber);
}

// Creates the room's behaviour once the field is available, whether SceneSetup found it or the
// load callback delivered it. Does nothing if a room exists already, or if the player cancelled
// while the field was loading, so a late load cannot join a room nobody is waiting in.
void FreeBattleMatchingScene::StartRoom(BattleScene& field) {
    if (_matchingBehaviour || _isLeaving) return;
    BattleLoader::NetworkOf(field);
    // The behaviour keeps a plain pointer to the network and requires it to outlive the behaviour,
    // so the screen stores it before creating the behaviour.
    _network = field.SharedNetwork();
    const auto& webApi = FreeBattleSceneServices::Current().WebApi;
    _matchingBehaviour = std::make_unique<FreeBattleMatchingBehaviour>(
        *_network, _battleType, _playerMax, _isHost, [this] { return _countdown ? _countdown->LeftSec() : 0; },
        GetEngine().Clock(), webApi ? webApi() : MatchingWebApi::Default());
    FreeBattleMatchingBehaviour& b = *_matchingBehaviour;
    b.OnRoomJoined = [this](std::int32_t seconds, const MatchingSlots& slots) {
        ReleaseLoadingLock();
        SetupTimer(seconds);
        UpdatePlayers(slots);
    };
    b.OnPlayersUpdate = [this](const MatchingSlots& slots) {
        UpdatePlayers(slots);
        // Only the host reacts to a full room, so the clients do not each send a Start for the
        // same slot update.
        if (_isHost && _matchingBehaviour && _matchingBehaviour->IsFillSlots()) _matchingBehaviour->RequestStart();
    };
    b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t commonStartTime) {
        // Update keeps running while the battle loads, so the countdown is stopped first to keep
        // it from requesting another start.
        StopTimer();
        if (_cancelButton != nullptr) _cancelButton->GetGameObject().SetActive(false);
        if (_startButton != nullptr) _startButton->GetGameObject().SetActive(false);
        if (_timerGO != nullptr) _timerGO->SetActive(false);
        if (_battleLoader == nullptr) return;
        _battleLoader->Show();
        // Worked out before the call because players is moved into LoadPublic. Within one argument
        // list the order of evaluation is not fixed, and the count could read an emptied vector.
        const bool online = IsOnline(players);
        _battleLoader->LoadPublic(CoreType::Free, std::move(players), [] { BattleLoader::OpenBattleScreen(); },
                                  commonStartTime, online);
    };
    b.OnMatchingFailed = [this] { Failed("BattleMatchingError"); };
    b.OnRoomBreakup = [this] { Failed("BattleMatchingRoomBreakup"); };
    b.OnRoomFull = [this] { Failed("BattleMatchingRoomFull"); };
    b.OnRoomTimeup = [this] { Failed("CommonTimeOut"); };
    // Comes after all handlers are set: the behaviour's default handlers do nothing, so an event
    // raised before then would be lost.
    b.CreateBattle(_response);
}

// Called on a successful join, on failure and at termination. The flag makes later calls do
// nothing, and the key must be the one SceneSetup blocked with.
void FreeBattleMatchingScene::ReleaseLoadingLock() {
    if (!_isLoading) return;
    _isLoading = false;
    if (const auto& unblock = BattleLoaderServices::Current().UnblockInput) {
        unblock(_loadingMaskKey);
    } else if (SceneController* controller = SceneController::Instance(); controller != nullptr && controller->InputMask) {
        controller->InputMask->UnblockInput(_loadingMaskKey);
    }
}

// Shared end of every failure event. The countdown stops so that it cannot request a start for a
// room already left, and the lock is released because the player may have failed before joining
// and must be able to press the dialog's button.
void FreeBattleMatchingScene::Failed(std::string_view dialogName) {
    StopTimer();
    ReleaseLoadingLock();
    // The dialog can outlast the screen, so its handler holds a reference it can test. With the
    // screen gone it goes home directly, without the clean-up in GoHome.
    ShowFreeBattleDialog(dialogName, [self = eng::ObjectRef<FreeBattleMatchingScene>(this)](ButtonCode code) {
        if (code != ButtonCode::FirstButton) return;
        if (FreeBattleMatchingScene* s = self.Get(); s != nullptr) {
            s->GoHome();
        } else {
            MenuServices::Home();
        }
    });
}

void FreeBattleMatchingScene::SetupTimer(std::int32_t seconds) {
    if (_countdown) _countdown->Setup(seconds);
    // Shows the new count at once instead of waiting for the next Update.
    ShowCount();
}

void FreeBattleMatchingScene::StopTimer() {
    if (_countdown) _countdown->Stop();
}

void FreeBattleMatchingScene::ShowCount() {
    if (_countText != nullptr && _countdown) _countText->SetText(std::to_string(_countdown->LeftSec()));
}

// Redraws every view from the full list rather than from a difference. Views past the end of the
// list are emptied: with four views and two entries, views 2 and 3 get Leave.
void FreeBattleMatchingScene::UpdatePlayers(const MatchingSlots& slots) {
    for (std::size_t i = 0; i < _players.size(); ++i) {
        if (i < slots.size() && slots[i]) {
            _players[i]->Join(*slots[i]);
        } else {
            _players[i]->Leave();
        }
    }
    // A slot index of -1 means the local player has no seat. Once seated, no view offers joining,
    // so a player cannot ask for a second slot.
    const bool joinable = _matchingBehaviour && _matchingBehaviour->MySlotIndex() == -1;
    for (FreeBattlePlayer* view : _players) view->SetIsJoinable(joinable);
}

void FreeBattleMatchingScene::OnSlotClick(std::int32_t slotIndex) {
    // Checks the current state again at the moment of the click. IsSlotEmpty is also false for an
    // index outside the room, so such a click sends nothing. The view itself changes only when a
    // slot list reaches UpdatePlayers.
    if (_matchingBehaviour && _matchingBehaviour->MySlotIndex() == -1 && _matchingBehaviour->IsSlotEmpty(slotIndex)) {
        _matchingBehaviour->JoinSlot(slotIndex);
    }
}

void FreeBattleMatchingScene::GoHome() {
    // Set before navigating, so that a field load finishing later is ignored by StartRoom.
    _isLeaving = true;
    if (_sleepTimeout) {
        GetEngine().GetDevice().SetSleepTimeout(*_sleepTimeout);
        // Clearing the saved value means a second call, for instance from a failure dialog, does
        // not write the device setting again.
        _sleepTimeout.reset();
    }
    MenuServices::Home();
}

void FreeBattleMatchingScene::Update() {
    // The count is refreshed only while the countdown runs; otherwise the text keeps its last
    // value.
    if (_countdown && _countdown->IsRunning()) {
        _countdown->Update();
        ShowCount();
    }
    if (_matchingBehaviour) _matchingBehaviour->Update();
}

void FreeBattleMatchingScene::OnApplicationPause(bool paused) {
    if (_matchingBehaviour) _matchingBehaviour->OnApplicationPause(paused);
}

void FreeBattleMatchingScene::SceneTerminate() {
    if (_matchingBehaviour) {
        FreeBattleMatchingBehaviour& b = *_matchingBehaviour;
        // The handlers capture this screen. Empty ones replace them, rather than null functions,
        // because calling an empty std::function throws.
        b.OnRoomJoined = [](std::int32_t, const MatchingSlots&) {};
        b.OnPlayersUpdate = [](const MatchingSlots&) {};
        b.OnMatchingSucceed = [](std::vector<MatchingPlayer>, std::int64_t) {};
        b.OnMatchingFailed = [] {};
        b.OnRoomBreakup = [] {};
        b.OnRoomFull = [] {};
        b.OnRoomTimeup = [] {};
    }
    // A screen torn down before the room answered still holds the input lock, which would
    // otherwise stay on after the screen is gone.
    ReleaseLoadingLock();
    StopTimer();
    _start = {};
    _cancel = {};
}

// ---- Content.

namespace {

// Adds the RectTransform itself, which is why callers can use GetComponent for it without a null
// check.
eng::GameObject& AddObject(eng::Engine& e, const char* name, eng::Transform& parent, eng::Vector2 at) {
    auto& object = e.CreateGameObject(name, &parent);
    object.AddComponent<eng::RectTransform>().SetAnchoredPosition(at);
    return object;
}

eng::Text& AddText(eng::Engine& e, const char* name, eng::Transform& parent, eng::Vector2 at, int fontSize) {
    auto& object = AddObject(e, name, parent, at);
    // A default size; the button builder below overrides it for its labels.
    object.GetComponent<eng::RectTransform>()->SetSizeDelta({300, 40});
    auto& text = object.AddComponent<eng::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetColor({1, 1, 1, 1});
    return text;
}

}  // namespace

void FreeBattleMatchingScene::RuleButtonOnClick() { FreeBattleRuleDialogScene::Popup(); }
void FreeBattleMatchingScene::NumberButtonOnClick() { FreeBattleNumberDialogScene::Popup(_roomNumber); }

void RegisterFreeBattleScenes(eng::Engine& engine) {
    RegisterFreeBattlePopups(engine);
    engine.RegisterScene("FreeBattleMatching", [](eng::Engine& e, eng::Scene&) {
        auto& screen = e.CreateGameObject("FreeBattleMatchingRoot").AddComponent<FreeBattleMatchingScene>();
        // Drawn by the screen's own camera on the first active layer, so popups come in front.
        const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
        auto& cameraObject = e.CreateGameObject("Camera", &screen.GetTransform());
        auto& camera = cameraObject.AddComponent<eng::Camera>();
        camera.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
        camera.SetCullingMask(1u << layer);
        camera.SetClearFlags(eng::CameraClearFlags::SolidColor);
        camera.SetBackgroundColor({0.08f, 0.1f, 0.16f, 1});
        // One world unit per screen pixel.
        camera.SetOrthographicSize(static_cast<float>(e.GetDevice().ScreenHeight()) / 2);
        camera.GetTransform().SetPosition({0, 0, -10});
        auto& canvasObject = e.CreateGameObject("Canvas", &screen.GetTransform());
        canvasObject.AddComponent<eng::RectTransform>().SetSizeDelta({1334, 750});
        canvasObject.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
        eng::Transform& canvas = canvasObject.GetTransform();
        // The room over a dark backdrop that fills the screen.
        auto& backdrop = AddObject(e, "Backdrop", canvas, {0, 0});
        backdrop.GetComponent<eng::RectTransform>()->SetAnchorMin({0, 0});
        backdrop.GetComponent<eng::RectTransform>()->SetAnchorMax({1, 1});
        backdrop.AddComponent<eng::Image>().SetColor({0.08f, 0.1f, 0.16f, 1});
        screen._numberText = &AddText(e, "Number", canvas, {0, 230}, 40);
        screen._timerGO = &AddObject(e, "Timer", canvas, {0, 170});
        // Placed under the Timer object, so hiding _timerGO after a match hides the count too.
        screen._countText = &AddText(e, "Count", screen._timerGO->GetTransform(), {0, 0}, 28);
        auto button = [&](const char* name, eng::Vector2 at, eng::Vector2 size, const std::string& label) -> eng::Button& {
            auto& object = AddObject(e, name, canvas, at);
            object.GetComponent<eng::RectTransform>()->SetSizeDelta(size);
            object.AddComponent<eng::Image>().SetColor({0.25f, 0.45f, 0.75f, 1});
            eng::Text& text = AddText(e, "Label", object.GetTransform(), {0, 0}, 24);
            // The label takes the button's size, since the default width of 300 is wider than, for
            // example, the 200 of Start.
            text.GetGameObject().GetComponent<eng::RectTransform>()->SetSizeDelta(size);
            text.SetText(label);
            return object.AddComponent<eng::Button>();
        };
        screen._startButton = &button("Start", {-120, -250}, {200, 70}, MenuServices::GetText("Home_BattleSwitch"));
        screen._cancelButton = &button("Cancel", {120, -250}, {200, 70}, MenuServices::GetText("Common_Cancel"));
        screen._ruleButton = &button("RuleButton", {-420, 230}, {220, 60}, MenuServices::GetText("Matching_SpecialRule"));
        screen._numberButton = &button("NumberButton", {420, 230}, {220, 60}, MenuServices::GetText("Matching_AppointmentDisplay"));
        // Both layouts are built because the player count is not known yet; SceneSetup activates
        // one and hides the other.
        screen._1vs1PlayersGO = &AddObject(e, "Players1vs1", canvas, {0, 0});
        screen._2vs2PlayersGO = &AddObject(e, "Players2vs2", canvas, {0, 0});
        const char* names[] = {"Slot0", "Slot1", "Slot2", "Slot3"};
        // One against one side by side; two against two, each team in a column.
        const eng::Vector2 single[] = {{-200, 20}, {200, 20}};
        // Slots 0 and 1 share x -200 and slots 2 and 3 share x 200, so changing this order would
        // move players between the columns.
        const eng::Vector2 tag[] = {{-200, 80}, {-200, -50}, {200, 80}, {200, -50}};
        for (int i = 0; i < 2; ++i) {
            screen._1vs1Players.push_back(&FreeBattlePlayer::Build(e, screen._1vs1PlayersGO->GetTransform(), names[i], single[i]));
        }
        for (int i = 0; i < 4; ++i) {
            screen._2vs2Players.push_back(&FreeBattlePlayer::Build(e, screen._2vs2PlayersGO->GetTransform(), names[i], tag[i]));
        }
        auto& loaderObject = AddObject(e, "BattleLoader", canvas, {0, -150});
        screen._battleLoader = &loaderObject.AddComponent<BattleLoader>();
        loaderObject.SetActive(false);  // shown once matched
        // Must stay last: it reaches the objects that exist at this point, and the camera draws
        // only this layer, so anything added afterwards needs its layer set separately.
        SceneObjectUtilities::SetLayerRecursively(screen.GetTransform(), layer);
    });
}

}  // namespace Modules::Matching
