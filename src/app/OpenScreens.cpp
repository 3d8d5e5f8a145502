/*
 * Keeps the table of named screens and plays the taps that lead to one. The table is built once
 * and not changed afterwards, so a ScreenOpener can hold a pointer to its entry. Each call of
 * Frame takes one step: it releases the last touch, counts frames at rest, skips an optional tap
 * or presses the next target. Before a press it finds the target by name among the active objects
 * and casts a ray at its centre, so a failure is reported with its cause instead of a tap going
 * elsewhere.
 */
#include "app/OpenScreens.h"

#include "chest/ChestOpenDialogScene.h"

#include "frame/SceneController.h"
#include "frame/InputMask.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "webapi/HttpUtilities.h"

namespace Zorvane::App {

namespace eng = Platform::Engine;

namespace {

// Home's menu and its dialogs.
constexpr ScreenTap HomeMenu{"HomeRoot", "MenuButton"};
constexpr ScreenTap MenuSettings{"MenuDialogRoot", "SettingButton"};
constexpr ScreenTap MenuFreeBattle{"MenuDialogRoot", "FreeBattleButton"};
// The footer's replay button: the root's footer names its buttons after their screens.
constexpr ScreenTap FooterReplays{"Footer", "BattleRecord"};
constexpr ScreenTap FooterDeck{"Footer", "Deck"};
// The deck's first card: a tap selects it and shows its detail button.
constexpr ScreenTap FirstDeckCard{"DeckCard1", "CardButton"};
constexpr ScreenTap FirstDeckCardDetail{"DeckCard1", "DetailButton"};
// The replay list's first-visit note, a data-driven dialog: a person closes it with its button.
constexpr ScreenTap CloseNote{"Template", "Button1", true};
// The chest reveal's page turn: a tap for each item while its button shows.
constexpr ScreenTap NextChestItem{"ChestOpenDialogSceneRoot", "NextItemButton", true};
// The number of page turns queued for a reveal. Spare ones cost little, since NextChestItem is
// optional and skipped once its button is gone, but a reveal with more pages than this would be
// left before its summary.
constexpr int MostChestItems = 12;

}  // namespace

const std::vector<OpenScreen>& OpenScreens() {
    // The views are stored, not copied, so names and notes must be string literals or otherwise
    // outlive the table.
    const auto at = [](std::string_view name, std::vector<ScreenTap> taps, std::string_view offline = {}) {
        OpenScreen screen;
        screen.Name = name;
        screen.Taps = std::move(taps);
        screen.Offline = offline;
        return screen;
    };
    static const std::vector<OpenScreen> screens = [&] {
        std::vector<OpenScreen> list;
        list.push_back(at("title", {}));
        // Title and home both have an empty tap list; only this flag tells them apart.
        list.back().AtTitle = true;
        list.push_back(at("home", {}));
        list.push_back(at("menu", {HomeMenu}));
        list.push_back(at("deck", {FooterDeck}));
        list.push_back(at("card-detail", {FooterDeck, FirstDeckCard, FirstDeckCardDetail}));
        list.push_back(at("level-up", {FooterDeck, FirstDeckCard, FirstDeckCardDetail, {"CardDetailDialogRoot", "UpgradeButton"}},
                          "level-up sends the level-up to the game-API server: with none the upgrade answers with its refusal"));
        list.push_back(at("settings", {HomeMenu, MenuSettings}));
        list.push_back(at("language", {HomeMenu, MenuSettings, {"SettingDialogRoot", "LanguageButton"}}));
        list.push_back(at("information", {HomeMenu, {"MenuDialogRoot", "InformationButton"}}));
        list.push_back(at("privacy", {HomeMenu, {"MenuDialogRoot", "PrivacyButton"}}));
        list.push_back(at("transfer-code", {HomeMenu, MenuSettings, {"SettingDialogRoot", "InheritanceCodeButton"}}));
        list.push_back(at("replays", {FooterReplays, CloseNote}));
        list.push_back(at("replays-recommended", {FooterReplays, CloseNote, {"BattleRecordRoot", "RecommendTab"}}));
        list.push_back(at("free-battle", {HomeMenu, MenuFreeBattle}));
        list.push_back(at("free-battle-join", {HomeMenu, MenuFreeBattle, {"FreeBattleMenuDialogRoot", "JoinRoomButton"}}));
        list.push_back(at("matching", {{"HomeRoot", "BattleButton"}},
                          "matching needs the game-API and matching servers: with none it ends in the matching failure dialog"));
        // Home's first locked chest (the slots are searched in order), and its ready one opened and
        // tapped through to the summary.
        list.push_back(at("chest", {{"HomeRoot", "LockButton"}}));
        std::vector<ScreenTap> open{{"HomeRoot", "OpenButton"}};
        // Thirteen taps in all: the open button and twelve page turns. If the button shows for
        // three turns, the other nine are skipped.
        open.insert(open.end(), MostChestItems, NextChestItem);
        list.push_back(at("chest-open", std::move(open),
                          "chest-open needs the game-API server: with none the reveal's summary is empty"));
        return list;
    }();
    return screens;
}

// The match is exact, case included. The pointer leads into the static table and stays valid after
// the call.
const OpenScreen* FindOpenScreen(std::string_view name) {
    for (const OpenScreen& screen : OpenScreens()) {
        if (screen.Name == name) return &screen;
    }
    return nullptr;
}

std::string OpenScreenNames() {
    std::string names;
    for (const OpenScreen& screen : OpenScreens()) {
        if (!names.empty()) names += ", ";
        names += screen.Name;
    }
    return names;
}

// The two missing singletons count differently: without a scene controller the frame is not at
// rest, as nothing can be said of its screens, while without an HTTP queue there is simply no
// request to wait for.
bool FrameIsIdle() {
    const auto* controller = Modules::SceneController::Instance();
    // The template dialog opens without the busy flag: its animation is watched on its own.
    if (controller == nullptr || controller->IsBusy() || controller->PopupAnimating() || controller->QueueCount() != 0 ||
        controller->LoadingCount() != 0) {
        return false;
    }
    // The chest reveal waits for its contents, its fall and its summary as a person would.
    if (const auto* reveal = Modules::Chest::ChestOpenDialogScene::Instance(); reveal != nullptr && reveal->IsWaiting()) return false;
    const auto* queue = Modules::HttpUtilities::Instance();
    return queue == nullptr || (queue->SendingMessageForDebug() == nullptr && queue->QueueForDebug().empty());
}

namespace {

// Depth first in child order, so of several objects with the same name the first one wins. An
// inactive object is passed over with all below it. The starting object itself is not tested;
// callers that want it must compare its name.
eng::GameObject* FindActive(const eng::GameObject& from, std::string_view name) {
    for (const eng::Transform* child : from.GetTransform().Children()) {
        eng::GameObject& object = child->GetGameObject();
        if (!object.ActiveInHierarchy()) continue;
        if (object.Name() == name) return &object;
        if (eng::GameObject* found = FindActive(object, name)) return found;
    }
    return nullptr;
}

// The object counts as within itself. A null object gives false, because the walk up the parents
// never starts.
bool IsWithin(const eng::GameObject* object, const eng::GameObject& ancestor) {
    for (const eng::Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        if (&t->GetGameObject() == &ancestor) return true;
    }
    return false;
}

}  // namespace

// Within one root only the first active object named Under is searched. If the target is not below
// it, the search goes on with the next root, not with a second Under in the same one.
eng::GameObject* FindTapTarget(eng::Engine& engine, const ScreenTap& tap) {
    for (const eng::Scene* scene : engine.LoadedScenes()) {
        for (eng::GameObject* root : scene->GetRootGameObjects()) {
            if (!root->ActiveInHierarchy()) continue;
            eng::GameObject* under = root->Name() == tap.Under ? root : FindActive(*root, tap.Under);
            if (under == nullptr) continue;
            if (eng::GameObject* target = FindActive(*under, tap.Target)) return target;
        }
    }
    return nullptr;
}

// With twelve idle frames, a press on call 1 is released on call 2, calls 3 to 14 count the rest,
// and call 14 makes the next press at the earliest.
ScreenOpener::Progress ScreenOpener::Frame(eng::Engine& engine) {
    auto& input = engine.Extension<eng::EventSystem>();
    // The release comes before anything else, so a press lasts one frame even if the screen turns
    // busy meanwhile. The flag starts true, so the first call has nothing to release.
    if (!_released) {
        input.QueueTouch(0, eng::TouchPhase::Ended, {_x, _y});
        _released = true;
        _idle = 0;
        return Progress::Running;
    }
    // One busy frame starts the count again: eleven at rest, then a busy one, gives 0.
    _idle = FrameIsIdle() ? _idle + 1 : 0;
    if (_idle < IdleFrames) return Progress::Running;
    // Tested after the wait, so an empty tap list also needs its frames at rest before it reports
    // Opened.
    if (_next >= _screen->Taps.size()) return Progress::Opened;

    const ScreenTap& tap = _screen->Taps[_next];
    const std::string name = std::string(tap.Under) + "/" + std::string(tap.Target);
    const eng::GameObject* target = FindTapTarget(engine, tap);
    const auto* rect = target != nullptr ? target->GetComponent<eng::RectTransform>() : nullptr;
    // The idle count is kept here, so if the frame stays at rest the next tap is tried on the very
    // next call.
    if (rect == nullptr && tap.Optional) {
        ++_next;
        return Progress::Running;
    }
    if (rect == nullptr) {
        _failure = "no " + name + " to tap (tap " + std::to_string(_next + 1) + " of " + std::to_string(_screen->Taps.size()) + ")";
        return Progress::Failed;
    }
    const eng::Vector2 at = eng::ScreenCenterOf(*rect);
    // A person's tap lands on whatever is on top there.
    const eng::GameObject* hit = input.Raycast(at);
    // The ray may hit a child of the button, such as its label, so any descendant of the target is
    // accepted. A hit on a parent or a neighbour is not.
    if (!IsWithin(hit, *target)) {
        _failure = name + " is covered by " + (hit != nullptr ? hit->Name() : std::string("nothing that takes a tap"));
        if (auto* mask = engine.FindObjectOfType<Modules::InputMask>()) for (auto& [k, v] : mask->Debug_GetInputMaskKeys()) _failure += " [lock " + k + "]";
        return Progress::Failed;
    }
    // The release uses this stored point, so it lands where the press did even if the target has
    // moved or gone by then.
    _x = at.x;
    _y = at.y;
    input.QueueTouch(0, eng::TouchPhase::Began, at);
    _released = false;
    ++_next;
    _idle = 0;
    return Progress::Running;
}

}  // namespace Zorvane::App
