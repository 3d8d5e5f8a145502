/*
 * Runs the screens that lead into a battle and builds their objects in code. A screen's setup asks
 * WithField for the battle field. For ranked and guild battles the start method then creates a
 * matching object on the field's network, binds its callbacks and calls Run, and Update drives it
 * each frame. The callbacks work the shared parts: ready starts the countdown, success hands the
 * players to the loader, failure cancels and opens the error dialog. Computer battles skip the
 * matching and go straight to the loader. The hooks to the outside sit in one static object that
 * the screens share.
 */
#include "matching/MatchingScenes.h"

#include "battle_net/BattleNetwork.h"
#include "battle_view/scene/BattleScene.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/menu/MenuServices.h"
#include "json/JsonMapper.h"
#include "json/JsonUtilities.h"
#include "masterdata/CardDefList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "unit_models/UnitPreviewer.h"

#include <algorithm>
#include <exception>

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;
namespace eng = Platform::Engine;
using BattleView::BattleScene;

namespace {

// The function-local static is built on first use and lives until the program ends, so hooks bound
// through Current() stay bound from one screen to the next until Reset.
MatchingSceneServices& ServicesStore() {
    static MatchingSceneServices services;
    return services;
}

// Asked anew for each matching, so a hook bound later affects the next matching and not one
// already running.
MatchingWebApi WebApiOf() {
    const auto& f = MatchingSceneServices::Current().WebApi;
    return f ? f() : MatchingWebApi::Default();
}

// Empty seats carry id 0 and are not counted. Ids 7 and 9 give 2 and true; ids 7 and 0 give 1 and
// false.
bool IsOnline(const std::vector<MatchingPlayer>& players) {
    return std::count_if(players.begin(), players.end(), [](const MatchingPlayer& p) { return p.Player.Id > 0; }) > 1;
}

// Runs start on the loaded field, at once when one is loaded, else once it has loaded. A field
// whose scene is being unloaded (the screen change before this one leaves it) is not used: the
// matching would hold its battle-room client past its end.
template <class Screen>
void WithField(Screen* screen, std::function<void(Screen&, BattleScene&)> start) {
    if (BattleScene* field = BattleScene::InstanceNoWarn();
        field != nullptr && !field->GetGameObject().GetScene().IsUnloadRequested()) {
        // This path is synchronous: start has finished before WithField returns, so whatever start
        // reads must be set before the call.
        start(*screen, *field);
        return;
    }
    // The screen may be destroyed while the field loads, so the callback holds an ObjectRef and
    // looks the screen up again instead of keeping the raw pointer.
    eng::ObjectRef<Screen> self(screen);
    BattleScene::Load([self, start = std::move(start)](BattleScene* field) {
        if (Screen* s = self.Get(); s != nullptr && field != nullptr) {
            start(*s, *field);
        }
    });
}

}  // namespace

MatchingSceneServices& MatchingSceneServices::Current() { return ServicesStore(); }
// Assigns a fresh value to the same object, which unbinds every hook while references obtained
// from Current() stay valid.
void MatchingSceneServices::Reset() { ServicesStore() = {}; }

// ---- Shared parts.

MatchingScreenParts::MatchingScreenParts() : _progressFadeOutHash(eng::Animator::StringToHash(ProgressFadeOut)) {}

// Copies only the pointers to the screen's objects, as they are. The time-up flag, fade count,
// shown name and countdown connection are run state and keep their initial values in the copy.
void MatchingScreenParts::CopyParts(const MatchingScreenParts& other) {
    _matchingProgress = other._matchingProgress;
    _battleLoader = other._battleLoader;
    _infoText = other._infoText;
    _cardNameText = other._cardNameText;
    _cardTypeText = other._cardTypeText;
    _screenAnimator = other._screenAnimator;
    _unitPreviewer = other._unitPreviewer;
}

std::string MatchingScreenParts::Text(std::string_view key) { return MenuServices::GetText(key); }

// Ranked matching calls this on entry. Guild matching calls it only on success, because until then
// the host sends the room, and the partner receives it, through the guild room.
void MatchingScreenParts::GuildDisconnect() {
    if (const auto& f = MatchingSceneServices::Current().GuildDisconnect) {
        f();
    }
}

// The preview is decoration: a missing deck, card list or card ends it early, and the matching
// goes on without it. The status text is set first, so it shows in those cases too.
void MatchingScreenParts::SetupCardPreview(std::uint32_t seed) {
    if (_infoText != nullptr) {
        _infoText->SetText(Text("Matching_LookingMessage"));
    }
    try {
        const BattlePlayer local = BattleLoader::LocalBattlePlayer();
        const MasterDataDefs::CardDefList* cards = BattleLoader::CardDefs();
        // The empty check also protects the range below, where size() - 1 on an empty deck would
        // wrap around to a huge index.
        if (local.Deck.empty() || cards == nullptr) {
            return;
        }
        std::mt19937 random(seed);
        // Both ends are inclusive, so a deck of 30 gives indices 0 to 29.
        std::uniform_int_distribution<std::size_t> pick(0, local.Deck.size() - 1);
        const JS::Card* card = cards->GetCardByCardId(local.Deck[pick(random)].CardId);
        if (card == nullptr) {
            return;
        }
        if (_unitPreviewer != nullptr) {
            _unitPreviewer->Setup(*card);
        }
        const std::string devName = card->DevCardName.value_or("");
        // Name and type texts are looked up by the developer name, so a card with the name Foo
        // uses the keys CardName_Foo and CharacterType_Foo. The name is kept even when there is no
        // text object to show it.
        _shownCardName = Text("CardName_" + devName);
        if (_cardNameText != nullptr) {
            _cardNameText->SetText(_shownCardName);
        }
        if (_cardTypeText != nullptr) {
            _cardTypeText->SetText("(" + Text("CharacterType_" + devName) + ")");
        }
    } catch (const std::exception& error) {
        // Caught here so that a failure to read the deck or the card data does not break the scene
        // setup that called this.
        Common::Log::Warning(std::string("matching: no card to preview: ") + error.what());
    }
}

// Without a progress object nothing is connected, so onTimeup does not run either. The connection
// is kept in _timeup, since the handler captures this and must not outlast the screen.
void MatchingScreenParts::StartCountdown(std::function<void()> onTimeup, bool showLoader) {
    if (_matchingProgress == nullptr) return;
    _matchingProgress->Setup(_matchingLimitSec);
    _timeup = _matchingProgress->OnTimeup.Connect([this, onTimeup = std::move(onTimeup), showLoader] {
        // Set before onTimeup runs, so a ShowMatched reached from inside it already sees that time
        // is up and does not fade a second time.
        _isTimeup = true;
        if (onTimeup) onTimeup();
        FadeOutProgress();
        if (showLoader) ShowLoader();
    });
}

// Relies on StartCountdown having been given showLoader as true: once time is up, its handler has
// already faded the progress and shown the loader, and only the text is left to change.
void MatchingScreenParts::ShowMatched() {
    if (_infoText != nullptr) _infoText->SetText(Text("Matching_LoadingMessage"));
    if (!_isTimeup) {
        FadeOutProgress();
        ShowLoader();
    }
}

void MatchingScreenParts::FadeOutProgress() {
    ++_progressFadeOuts;
    if (_screenAnimator != nullptr) {
        _screenAnimator->Play(_progressFadeOutHash);
    }
}

void MatchingScreenParts::ShowLoader() {
    if (_battleLoader != nullptr) {
        _battleLoader->Show();
    }
}

void MatchingScreenParts::StopProgress() {
    if (_matchingProgress != nullptr) {
        // A stopped countdown does not reach 0, so after a cancel or a failure the time-up handler
        // is not raised.
        _matchingProgress->SetIsStop(true);
    }
}

void MatchingScreenParts::ShowMatchingError() {
    // Captures nothing of the screen, so it can still be called after the screen is gone. Codes
    // other than the first button do nothing.
    auto onButton = [](ButtonCode code) {
        if (code == ButtonCode::FirstButton) {
            MenuServices::Home();
        }
    };
    // A bound hook replaces the built-in dialog completely and receives the same button handler.
    if (const auto& f = MatchingSceneServices::Current().ShowMatchingError) {
        f(onButton);
        return;
    }
    CommonDialog::BattleMatchingError([onButton](PopupBase& dialog, ButtonCode code) {
        // Checked here as well as in onButton, because other buttons must also leave the dialog
        // open.
        if (code != ButtonCode::FirstButton) {
            return;
        }
        onButton(code);
        dialog.ClosePopup();
    });
}

// ---- Ranked.

MatchingScene::MatchingScene(const MatchingScene& other) : Cloneable(other), _cancelButton(other._cancelButton) {
    // The network, the matching, the cancel connection and the cancel flag are left at their
    // defaults: a copy starts with no matching of its own.
    CopyParts(other);
}

void MatchingScene::SceneSetup() {
    GuildDisconnect();
    // With a field already loaded the matching starts inside this call, before the cancel button
    // is connected. Otherwise the button works while the field is still loading, and StartMatching
    // checks for that.
    WithField<MatchingScene>(this, [](MatchingScene& s, BattleScene& field) { s.StartMatching(field); });
    if (_cancelButton != nullptr) {
        _cancel = _cancelButton->OnClick().Connect([this] {
            // Only the first press is taken.
            if (_cancelTaken) return;
            _cancelTaken = true;
            // The countdown is frozen before the matching is cancelled, so time-up cannot follow a
            // cancel. The matching may not exist yet if the field is still loading.
            StopProgress();
            if (_matchingBehaviour) {
                _matchingBehaviour->Cancel();
            }
            MenuServices::Home();
        });
    }
    // The cast keeps the low 32 bits of the clock, the ones that change fastest, so successive
    // visits tend to pick different cards.
    SetupCardPreview(static_cast<std::uint32_t>(GetEngine().UtcTicks()));
}

void MatchingScene::StartMatching(BattleScene& field) {
    // A second start would replace a running matching. A cancel pressed during the field load has
    // already led home, so no matching may start after it.
    if (_matchingBehaviour || _cancelTaken) {
        return;
    }
    BattleLoader::NetworkOf(field);
    // Shared ownership keeps the network client alive as long as this screen uses it. The pointer
    // is dereferenced just below, so it must be set by now.
    _network = field.SharedNetwork();
    _matchingBehaviour = std::make_unique<MatchingBehaviour>(*_network,
                                                             BattleType::Rating, _matchingPlayerMax, 0,
                                                             GetEngine().Clock(), WebApiOf());
    // All callbacks are bound before Run, so an event raised during Run already finds its handler.
    MatchingBehaviour& b = *_matchingBehaviour;
    // The 20 seconds start when the matching reports ready, not when the screen opens. At 0 the
    // matching is told through Timeup, and the loader is shown whether or not players were met.
    b.OnMatchingReady = [this] {
        StartCountdown([this] {
            if (_matchingBehaviour) _matchingBehaviour->Timeup();
        }, true);
    };
    b.OnMatchingMet = [this] {
        ShowMatched();
    };
    b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t commonStartTime) {
        if (_battleLoader == nullptr) return;
        // Counted before the call because the list is moved into LoadPublic; counting among the
        // arguments could read it after the move.
        const bool online = IsOnline(players);
        _battleLoader->LoadPublic(BattleType::Rating, std::move(players), [] { BattleLoader::OpenBattleScreen(); },
                                  commonStartTime, online);
    };
    b.OnMatchingFailed = [this] {
        // Cancelled but not destroyed: this handler is stored inside the matching object, so
        // resetting the pointer here would destroy the function while it runs.
        if (_matchingBehaviour) _matchingBehaviour->Cancel();
        StopProgress();
        ShowMatchingError();
    };
    b.Run();
}

void MatchingScene::Update() {
    if (_matchingBehaviour) {
        _matchingBehaviour->Update();
    }
}

void MatchingScene::OnApplicationPause(bool paused) {
    // Only the pause is passed on; a resume is ignored here.
    if (paused && _matchingBehaviour) {
        _matchingBehaviour->OnApplicationPause(true);
    }
}

void MatchingScene::SceneTerminate() {
    if (_matchingBehaviour) {
        _matchingBehaviour->Terminate();
        // The handlers capture this, so they are replaced once the matching is terminated. Empty
        // lambdas are used rather than null, since calling a null std::function throws.
        _matchingBehaviour->OnMatchingSucceed = [](std::vector<MatchingPlayer>, std::int64_t) {};
        _matchingBehaviour->OnMatchingFailed = [] {};
        _matchingBehaviour->OnMatchingReady = [] {};
        _matchingBehaviour->OnMatchingMet = [] {};
    }
    // The handlers behind both connections capture this too, so the connections are given up
    // together with the screen.
    _timeup = {};
    _cancel = {};
}

// ---- Guild.

GuildMatchingScene::GuildMatchingScene(const GuildMatchingScene& other) : Cloneable(other) { CopyParts(other); }

void GuildMatchingScene::SceneSetup(JS::BattleCreateResponse response, bool isHost, std::int32_t otherId) {
    // Stored before WithField, because with a loaded field StartHost or StartPartner runs inside
    // that call and reads both members.
    _response = std::move(response);
    _otherId = otherId;
    // A field already loaded is used as it is: waiting for a load that never comes would hang here.
    WithField<GuildMatchingScene>(this, [isHost](GuildMatchingScene& s, BattleScene& field) {
        if (isHost) {
            s.StartHost(field);
        } else {
            s.StartPartner(field);
        }
    });
    SetupCardPreview(static_cast<std::uint32_t>(GetEngine().UtcTicks()));
}

// The host opens the room from _response and tells the other player about each room created. The
// guard covers both matching objects, so a screen is either host or partner, never both.
void GuildMatchingScene::StartHost(BattleScene& field) {
    if (_matchingBehaviour || _matchingPartnerBehaviour) return;
    BattleLoader::NetworkOf(field);
    _network = field.SharedNetwork();
    _matchingBehaviour = std::make_unique<MatchingBehaviour>(*_network, BattleType::Guild,
                                                             _matchingPlayerMax, _otherId, GetEngine().Clock(), WebApiOf());
    MatchingBehaviour& b = *_matchingBehaviour;
    b.OnMatchingReady = [this] {
        StartCountdown([this] {
            if (_matchingBehaviour) _matchingBehaviour->Timeup();
        }, true);
    };
    b.OnBattleCreated = [this](const JS::BattleCreateResponse& created) {
        // Id 0 means there is no one to tell. Otherwise the room goes out as JSON, and the
        // partner's OnGuildRoomMessage reads the same type back.
        if (_otherId == 0) return;
        if (const auto& send = MatchingSceneServices::Current().SendEventToPlayer) {
            send(_otherId, GuildCommandId::BattleCreated, Common::JsonUtilities::ToJson(created));
        }
    };
    b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t commonStartTime) {
        // The guild room is left only now, since OnBattleCreated may need to send through it up to
        // this point.
        GuildDisconnect();
        ShowMatched();
        if (_battleLoader == nullptr) return;
        const bool online = IsOnline(players);
        _battleLoader->LoadPublic(BattleType::Guild, std::move(players), [] { BattleLoader::OpenBattleScreen(); },
                                  commonStartTime, online);
    };
    b.OnMatchingFailed = [this] {
        if (_matchingBehaviour) _matchingBehaviour->Cancel();
        StopProgress();
        ShowMatchingError();
    };
    b.Run(_response);
}

// The partner joins the host's room instead of creating one, and keeps listening to the guild room
// in case the host moves to another.
void GuildMatchingScene::StartPartner(BattleScene& field) {
    if (_matchingBehaviour || _matchingPartnerBehaviour) return;
    BattleLoader::NetworkOf(field);
    _network = field.SharedNetwork();
    _matchingPartnerBehaviour = std::make_unique<MatchingPartnerBehaviour>(
        *_network, BattleType::Guild, _matchingPlayerMax, _otherId, GetEngine().Clock(), WebApiOf());
    MatchingPartnerBehaviour& b = *_matchingPartnerBehaviour;
    // No time-up action and no loader: when the partner's count reaches 0 the progress merely
    // fades and the matching goes on.
    b.OnMatchingReady = [this] { StartCountdown({}, false); };
    b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t commonStartTime) {
        GuildDisconnect();
        if (_infoText != nullptr) _infoText->SetText(Text("Matching_LoadingMessage"));
        // ShowMatched is not used because it skips the loader once time is up, and the partner's
        // countdown does not show it. Here the loader is shown in either case.
        StopProgress();
        FadeOutProgress();
        ShowLoader();
        if (_battleLoader == nullptr) return;
        _battleLoader->LoadPublic(BattleType::Guild, std::move(players), [] { BattleLoader::OpenBattleScreen(); },
                                  commonStartTime, true);
    };
    b.OnMatchingFailed = [this] {
        if (_matchingPartnerBehaviour) _matchingPartnerBehaviour->Cancel();
        StopProgress();
        ShowMatchingError();
    };
    // An invitation without a room id is passed as nullopt; the room can then arrive later as a
    // BattleCreated message.
    b.Run(_response.RoomId.empty() ? std::nullopt : std::optional<JS::BattleCreateResponse>(_response));
    if (const auto& listen = MatchingSceneServices::Current().ListenGuildRoom) {
        // The returned function is kept so that SceneTerminate can end the listening, as the
        // listener captures this.
        _stopListening = listen([this](std::int32_t sender, GuildCommandId command, const std::string& content) {
            OnGuildRoomMessage(sender, command, content);
        });
    }
}

// Receives what the host sends from OnBattleCreated. With _otherId 34, a BattleCreated from 12 is
// ignored, and so is any other command from 34.
void GuildMatchingScene::OnGuildRoomMessage(std::int32_t senderId, GuildCommandId command, const std::string& content) {
    // Only the inviting player moves the partner to another room.
    if (command != GuildCommandId::BattleCreated || senderId != _otherId || !_matchingPartnerBehaviour) {
        return;
    }
    // Unreadable content throws here and ends in the guild room's own message handling.
    const auto created = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(content);
    // Reached only when the content was parsed, so unreadable content leaves the running matching
    // as it was.
    _matchingPartnerBehaviour->Retry(created);
}

void GuildMatchingScene::Update() {
    // At most one of the two exists, and neither does until the field is loaded.
    if (_matchingBehaviour) _matchingBehaviour->Update();
    if (_matchingPartnerBehaviour) _matchingPartnerBehaviour->Update();
}

void GuildMatchingScene::OnApplicationPause(bool paused) {
    if (!paused) return;
    if (_matchingBehaviour) _matchingBehaviour->OnApplicationPause(true);
    if (_matchingPartnerBehaviour) _matchingPartnerBehaviour->OnApplicationPause(true);
}

void GuildMatchingScene::SceneTerminate() {
    if (_matchingBehaviour) _matchingBehaviour->Terminate();
    if (_matchingPartnerBehaviour) _matchingPartnerBehaviour->Terminate();
    // Cleared after the call, so that a second terminate does not stop the listening twice.
    if (_stopListening) {
        _stopListening();
        _stopListening = nullptr;
    }
    _timeup = {};
}

// ---- Computer battles.

void ComBattleMatchingScene::SceneSetup(ComBattleType type) {
    // A field already loaded is used as it is, as the ranked screen does.
    WithField<ComBattleMatchingScene>(this, [type](ComBattleMatchingScene& s, BattleScene&) { s.StartBattle(type); });
}

// Each case opens the battle screen through the same callback once the loader is done. A missing
// loader or a value outside the enum starts nothing.
void ComBattleMatchingScene::StartBattle(ComBattleType type) {
    if (_battleLoader == nullptr) return;
    auto open = [] { BattleLoader::OpenBattleScreen(); };
    switch (type) {
        case ComBattleType::Tutorial1: _battleLoader->LoadTutorial1(open); break;
        case ComBattleType::Tutorial2: _battleLoader->LoadTutorial2(open); break;
        case ComBattleType::Computer: {
            std::vector<std::optional<BattlePlayer>> players;
            try {
                // Reading the local player can throw; the error is then logged and no battle is
                // loaded.
                players.emplace_back(BattleLoader::LocalBattlePlayer());
            } catch (const std::exception& error) {
                Common::Log::Error(std::string("matching: no local player for the computer battle: ") + error.what());
                return;
            }
            // The opponent is an entry without a value rather than a missing entry, so the list
            // still has two sides.
            players.emplace_back(std::nullopt);
            _battleLoader->LoadPrivate(BattleType::Computer, std::move(players), open);
            break;
        }
    }
}

// ---- Content.

namespace {

// A text on the screen's canvas, at a position in pixels from the canvas centre.
eng::Text& AddText(eng::Engine& e, const char* name, eng::Transform& parent, eng::Vector2 at, eng::Vector2 size,
                   int fontSize) {
    auto& object = e.CreateGameObject(name, &parent);
    auto& rect = object.AddComponent<eng::RectTransform>();
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(size);
    auto& text = object.AddComponent<eng::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetColor({1, 1, 1, 1});
    return text;
}

// The boxes sit at x -30, 0 and 30 and are 20 wide, which leaves gaps of 10. There are as many
// colours as boxes.
BattleLoader& AddLoader(eng::Engine& e, eng::Transform& parent) {
    auto& object = e.CreateGameObject("BattleLoader", &parent);
    object.AddComponent<eng::RectTransform>().SetAnchoredPosition({0, -160});
    auto& loader = object.AddComponent<BattleLoader>();
    for (int i = 0; i < 3; ++i) {
        auto& box = e.CreateGameObject("Box", &object.GetTransform());
        auto& rect = box.AddComponent<eng::RectTransform>();
        rect.SetAnchoredPosition({static_cast<float>(i - 1) * 30, 0});
        rect.SetSizeDelta({20, 20});
        loader.BoxImages.push_back(&box.AddComponent<eng::Image>());
    }
    loader.BoxColors = {{1, 0.4f, 0.4f, 1}, {0.4f, 1, 0.4f, 1}, {0.4f, 0.4f, 1, 1}};
    object.SetActive(false);  // shown when the players are met or time is up
    return loader;
}

// The layout: the card's unit before its own camera in the middle, its name and character type
// above, the status text below, the countdown bar and count at the bottom, over a canvas.
template <class Screen>
void BuildMatchingScreen(eng::Engine& e, Screen& screen) {
    // Needs only the fields of MatchingScreenParts from Screen, so the ranked and guild screens
    // share one layout.
    eng::Transform& root = screen.GetTransform();
    auto& camera = e.CreateGameObject("UnitCamera", &root).AddComponent<eng::Camera>();
    camera.SetBackgroundColor({0.08f, 0.1f, 0.2f, 1});
    camera.SetOrthographicSize(3);
    camera.GetTransform().SetPosition({0, 0.3f, -10});
    auto& previewer = e.CreateGameObject("UnitPreviewer", &root).AddComponent<UnitModels::UnitPreviewer>();
    previewer._modelParent = &e.CreateGameObject("Models", &previewer.GetTransform());
    screen._unitPreviewer = &previewer;

    // The texts are drawn by their own camera over the unit's picture, so popups come in front.
    const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
    auto& uiCamera = e.CreateGameObject("UICamera", &root).AddComponent<eng::Camera>();
    uiCamera.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
    // The shift needs a layer that is not negative, which the max above ensures. Layer 5 would
    // give mask 32, and the camera then draws that layer alone.
    uiCamera.SetCullingMask(1u << layer);
    // Clearing only the depth keeps the unit's picture behind the texts.
    uiCamera.SetClearFlags(eng::CameraClearFlags::Depth);
    uiCamera.GetTransform().SetPosition({0, 0, -10});
    auto& canvasObject = e.CreateGameObject("Canvas", &root);
    // Must be the layer in the UI camera's mask, or that camera would not draw the canvas.
    canvasObject.SetLayer(layer);
    canvasObject.AddComponent<eng::RectTransform>();
    canvasObject.AddComponent<eng::Canvas>().SetWorldCamera(&uiCamera);
    eng::Transform& canvas = canvasObject.GetTransform();
    screen._cardNameText = &AddText(e, "CardName", canvas, {0, 150}, {400, 40}, 28);
    screen._cardTypeText = &AddText(e, "CardType", canvas, {0, 115}, {400, 30}, 18);
    screen._infoText = &AddText(e, "Info", canvas, {0, -130}, {400, 30}, 18);

    auto& progressObject = e.CreateGameObject("MatchingProgress", &canvas);
    // The same spot as the loader, which takes the countdown's place after the fade.
    progressObject.AddComponent<eng::RectTransform>().SetAnchoredPosition({0, -160});
    auto& progress = progressObject.AddComponent<MatchingProgress>();
    auto& bar = e.CreateGameObject("Limit", &progressObject.GetTransform());
    bar.AddComponent<eng::RectTransform>().SetSizeDelta({300, 12});
    progress._limitImage = &bar.AddComponent<eng::Image>();
    progress._limitImage->SetColor({0.2f, 0.8f, 0.3f, 1});
    auto& ring = e.CreateGameObject("Seconds", &progressObject.GetTransform());
    auto& ringRect = ring.AddComponent<eng::RectTransform>();
    ringRect.SetAnchoredPosition({0, -40});
    ringRect.SetSizeDelta({56, 56});
    progress._secondsImage = &ring.AddComponent<eng::Image>();
    progress._secondsImage->SetColor({0.9f, 0.6f, 0.1f, 1});
    // Same offset and size as the ring, so the number stands in its middle. The offset is relative
    // to the progress object: -160 and -40 put both at -200 on the canvas.
    progress._countText = &AddText(e, "Count", progressObject.GetTransform(), {0, -40}, {56, 56}, 30);
    progress._countText->GetGameObject().SetActive(false);  // shown when the countdown starts
    progress._loadingGO = &e.CreateGameObject("Waiting", &progressObject.GetTransform());
    screen._matchingProgress = &progress;
    screen._battleLoader = &AddLoader(e, canvas);
    screen._screenAnimator = &e.CreateGameObject("Animator", &root).AddComponent<eng::Animator>();
}

}  // namespace

void RegisterMatchingScenes(eng::Engine& engine) {
    engine.RegisterScene("Matching", [](eng::Engine& e, eng::Scene&) {
        auto& screen = e.CreateGameObject("MatchingRoot").AddComponent<MatchingScene>();
        BuildMatchingScreen(e, screen);
        auto& cancel = e.CreateGameObject("Cancel", &screen.GetTransform());
        cancel.AddComponent<eng::RectTransform>();
        screen._cancelButton = &cancel.AddComponent<eng::Button>();
    });
    engine.RegisterScene("GuildMatching", [](eng::Engine& e, eng::Scene&) {
        auto& screen = e.CreateGameObject("GuildMatchingRoot").AddComponent<GuildMatchingScene>();
        BuildMatchingScreen(e, screen);
    });
    // This screen has no matching parts, so it gets just the loader, placed directly under its
    // root.
    engine.RegisterScene("ComBattleMatching", [](eng::Engine& e, eng::Scene&) {
        auto& screen = e.CreateGameObject("ComBattleMatchingRoot").AddComponent<ComBattleMatchingScene>();
        screen._battleLoader = &AddLoader(e, screen.GetTransform());
    });
}

}  // namespace Modules::Matching
