/*
 * Builds and drives the battle record screen: two tabs list battles from the local store, a third
 * shows recommended replays requested per league. SceneSetup resets the state of a visit and goes
 * through OnSwitchTab to SetUI, which either refreshes the items already there, fills them from an
 * answer it holds, or starts a routine that reads the store or sends a request. A request's answer
 * arrives later, so the visit and the league are checked again before it reaches the screen.
 * Register builds the scene's object tree, and the bind functions let menus and battle code reach
 * the screen and the store through hooks.
 */
#include "matching/BattleRecordScene.h"

#include "actions/PlayerUtilities.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "frame/CommonDialog.h"
#include "frame/LiteralText.h"
#include "frame/SceneObjectUtilities.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/MasterData.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordShareDialogScene.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/TutorialManager.h"

#include <algorithm>

namespace Modules::Matching {

namespace {

// A RecordType value doubles as the tab index, so the order of RecordContents, TabAnimators and
// the suffixes in TabStateName must follow the enum.
constexpr std::size_t RecommendTab = static_cast<std::size_t>(RecordType::RecommendSingle);

void SetActive(const eng::ObjectRef<eng::GameObject>& ref, bool active) {
    if (eng::GameObject* go = ref.Get()) go->SetActive(active);
}

bool IsActive(const eng::ObjectRef<eng::GameObject>& ref) {
    eng::GameObject* go = ref.Get();
    return go != nullptr && go->ActiveSelf();
}

// The result is at least 1, even without master data. SceneSetup needs that twice: std::clamp
// requires its lower bound not to exceed the upper one, and the per-league flags must have at
// least one entry.
std::int32_t HighestLeague() {
    MasterData* data = MasterData::Instance();
    if (data == nullptr || !data->LeagueInfoList()) return 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, data->LeagueInfoList()->GetMaxLeague()));
}

// Drops references whose object is gone and keeps the order of the rest. Positions in the result
// can therefore differ from those in the stored list, so code that works by slot has to index the
// stored list itself.
template <class T>
std::vector<T*> Live(const std::vector<eng::ObjectRef<T>>& refs) {
    std::vector<T*> out;
    for (const auto& ref : refs) {
        if (T* item = ref.Get()) out.push_back(item);
    }
    return out;
}

}  // namespace

// Copies just the references to scene objects. Items, answers, the visit number and the tab
// connections are left out, as they belong to the running screen they were made for.
BattleRecordScene::BattleRecordScene(const BattleRecordScene& o)
    : Cloneable(o), LeagueSellectObject(o.LeagueSellectObject), LeagueText(o.LeagueText),
      RecordScrollViewObject(o.RecordScrollViewObject), RecommendRecordScrollViewObject(o.RecommendRecordScrollViewObject),
      RecordContents(o.RecordContents), PlayerDetailObject(o.PlayerDetailObject),
      PlayerDetailPlayerNameText(o.PlayerDetailPlayerNameText), SpinnerObject(o.SpinnerObject),
      NoticeTextObject(o.NoticeTextObject), TabAnimators(o.TabAnimators), PlayerDetailOpenAnimator(o.PlayerDetailOpenAnimator) {}

// After a copy the references still name the source's objects; the map turns them to the copy's
// own. A reference added to the copy constructor needs a line here too, or the copy would go on
// driving the source's object.
void BattleRecordScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(LeagueSellectObject);
    map.Remap(LeagueText);
    map.Remap(RecordScrollViewObject);
    map.Remap(RecommendRecordScrollViewObject);
    for (auto& c : RecordContents) map.Remap(c);
    map.Remap(PlayerDetailObject);
    map.Remap(PlayerDetailPlayerNameText);
    for (auto& a : TabAnimators) map.Remap(a);
    map.Remap(PlayerDetailOpenAnimator);
    map.Remap(SpinnerObject);
    map.Remap(NoticeTextObject);
}

void BattleRecordScene::SceneSetup(RecordType recordType) {
    _givenRecordType = recordType;
    // GetRecommendRecord hands this number to its answer callback, which drops an answer whose
    // number is no longer the current one.
    _visit = ++_visits;
    // No tab has the id -1, so the OnSwitchTab call below is not turned away by its same-tab test.
    // The -1 in _DisplayLeague likewise makes the first SetUI on the recommended tab fill the list
    // instead of refreshing it.
    _CurrentId = -1;
    _DisplayLeague = -1;
    const std::int32_t highest = HighestLeague();
    // A league stored before the league table shrank would index past the per-league flags.
    _SelectLeague = std::clamp(PlayerPrefs::RecommendBattleReplayLeague(), 1, highest);
    _SingleObjects.clear();
    _TagObjects.clear();
    _RecommendSingleObjects.clear();
    // League n has its flag at index n - 1. SetUI and GetRecommendRecord index without a range
    // test, so _SelectLeague must stay between 1 and this size.
    _IsRecommendGetCalled.assign(static_cast<std::size_t>(highest), false);
    _RecommendSingleReplays.clear();
    _playerDetailObjectPlayerId.reset();
    // Has to follow the resets above, because it runs SetUI, which reads the selected league, the
    // flags and the item lists.
    OnSwitchTab(static_cast<std::int32_t>(recordType));
    if (Tutorial::TutorialManager::IsTutorialFinished() && PlayerPrefs::FirstTimeRecord() == 0) {
        // The preference is written in the dialog's button callback, not when the dialog opens, so
        // a dialog that was never answered is shown again on the next visit.
        CommonDialog::BattleRecordFirstTime([](PopupBase& dialog, ButtonCode) {
            dialog.ClosePopup();
            PlayerPrefs::SetFirstTimeRecord(1);
        });
    }
}

void BattleRecordScene::OnSwitchTab(std::int32_t id) {
    // Comes before the same-tab test, so pressing the tab that is already open still closes the
    // player panel.
    ClosePlayerDetailObject();
    if (id == _CurrentId || id < 0 || static_cast<std::size_t>(id) >= TabCount) return;
    for (std::size_t i = 0; i < TabCount && i < RecordContents.size(); ++i) {
        const bool shown = static_cast<std::int32_t>(i) == id;
        SetActive(RecordContents[i], shown);
    }
    for (std::size_t i = 0; i < TabCount && i < TabAnimators.size(); ++i) {
        if (eng::Animator* animator = TabAnimators[i].Get()) {
            animator->Play(TabStateName(i, static_cast<std::int32_t>(i) == id));
        }
    }
    // The two local tabs share one scroll view; the recommended tab has its own, together with the
    // league selector. The selector must be switched before SetUI runs, since SetUI writes the
    // league label only while the selector is active.
    const bool recommend = static_cast<std::size_t>(id) == RecommendTab;
    SetActive(LeagueSellectObject, recommend);
    SetActive(RecommendRecordScrollViewObject, recommend);
    SetActive(RecordScrollViewObject, !recommend);
    if (eng::GameObject* content = RecordContents.empty() ? nullptr : RecordContents[0].Get()) {
        content->GetTransform().SetLocalPosition({0, 0, 0});
    }
    // Set before SetUI, which picks its branch by this id.
    _CurrentId = id;
    SetUI();
}

void BattleRecordScene::SetUI() {
    if (IsActive(LeagueSellectObject)) {
        if (eng::Text* text = LeagueText.Get()) text->SetText(MenuServices::Format("League_LeagueNumber", {std::to_string(_SelectLeague)}));
    }
    SetActive(NoticeTextObject, false);
    if (static_cast<std::size_t>(_CurrentId) == RecommendTab) {
        const auto answer = _RecommendSingleReplays.find(_SelectLeague);
        // The list already belongs to this league, for example after a trip to another tab, so its
        // items are refreshed in place. The notice is decided only if an answer has arrived; until
        // then an empty list says nothing about the league.
        if (_SelectLeague == _DisplayLeague) {
            BattleRecordStatusChanged();
            if (answer != _RecommendSingleReplays.end()) SetActive(NoticeTextObject, answer->second.empty());
            return;
        }
        _DisplayLeague = _SelectLeague;
        // Items are reused between leagues. Hiding them all first means that after a league with 5
        // replays, one with 3 fills slots 0 to 2 and leaves 3 and 4 hidden.
        for (auto* item : RecommendSingleObjects()) item->GetGameObject().SetActive(false);
        if (answer != _RecommendSingleReplays.end()) {
            StartRoutine(SetRecommendRecord(answer->second));
            SetActive(NoticeTextObject, answer->second.empty());
            SetActive(SpinnerObject, false);
        } else if (!_IsRecommendGetCalled[static_cast<std::size_t>(_SelectLeague - 1)]) {
            StartRoutine(GetRecommendRecord());
        }
        return;
    }
    SetActive(SpinnerObject, false);
    const auto tab = static_cast<std::size_t>(_CurrentId);
    // One live item counts as built. SetLocalRecord adds an item per frame, so coming back to the
    // tab while it is still at work refreshes what is there instead of starting a second build. It
    // also means the store is not read again while items exist.
    if (TabHasItems(tab)) {
        BattleRecordStatusChanged();
    } else {
        StartRoutine(SetLocalRecord(GetBattleRecord(static_cast<RecordType>(_CurrentId)), static_cast<RecordType>(_CurrentId)));
    }
    SetActive(NoticeTextObject, !TabHasItems(tab));
}

std::vector<JS::BattleRecord> BattleRecordScene::GetBattleRecord(RecordType type) {
    std::vector<JS::BattleRecord> out;
    BattleRecordManager* store = BattleRecordManager::Instance();
    // Recommended replays are not in the local store; they come through GetRecommendRecord.
    if (store == nullptr || type == RecordType::RecommendSingle) return out;
    const bool single = type == RecordType::Single;
    // The lists are absent until loaded, so the load has to come before the list is read, and the
    // list is still tested below.
    single ? store->LoadSingleRecord() : store->LoadTagRecord();
    const auto& list = single ? store->SingleBattleRecordList : store->TagBattleRecordList;
    if (!list) return out;
    for (const std::string& text : *list) {
        // A text that cannot be read as a record of this type is skipped, and the others are still
        // listed.
        if (auto record = ReadListRecord(text, type)) out.push_back(std::move(*record));
    }
    return out;
}

// Tab 1 gives "TabButtonON_Tag" or "TabButtonOFF_Tag". Tab 0 has an empty suffix, and an index
// past the last tab gets the same names as tab 0. TabController builds its states from this
// function, so the names played in OnSwitchTab match them.
std::string BattleRecordScene::TabStateName(std::size_t tab, bool on) {
    static constexpr std::array<std::string_view, TabCount> suffix{"", "_Tag", "_Recommend"};
    return std::string(on ? "TabButtonON" : "TabButtonOFF") + std::string(tab < TabCount ? suffix[tab] : "");
}

namespace {

// Items stack down from under the league selector, one item's height apart, on the screen's layer.
void PlaceItem(eng::GameObject& item, std::size_t index) {
    if (eng::Transform* parent = item.GetTransform().Parent()) {
        SceneObjectUtilities::SetLayerRecursively(item.GetTransform(), parent->GetGameObject().Layer());
    }
    auto& rect = item.GetComponent<eng::RectTransform>() != nullptr ? *item.GetComponent<eng::RectTransform>()
                                                                     : item.AddComponent<eng::RectTransform>();
    // An item height of 90, for instance, would put indexes 0, 1 and 2 at heights 200, 100 and 0.
    rect.SetAnchoredPosition({0, 200 - static_cast<float>(index) * (BattleRecordObjectParts::ItemSize.y + 10)});
    rect.SetSizeDelta(BattleRecordObjectParts::ItemSize);
}

}  // namespace

// The records are taken by value because the coroutine outlives the caller's statement: the copy
// lives in the coroutine's frame across the waits between items.
eng::Routine BattleRecordScene::SetLocalRecord(std::vector<JS::BattleRecord> records, RecordType type) {
    if (records.empty()) co_return;
    // Newest first; equal times keep the store's order.
    std::stable_sort(records.begin(), records.end(),
                     [](const JS::BattleRecord& a, const JS::BattleRecord& b) { return a.Comments > b.Comments; });
    const auto tab = static_cast<std::size_t>(type);
    for (const JS::BattleRecord& record : records) {
        // Looked up again for each item, since the content may have gone away during the wait for
        // the previous frame; the build then stops.
        eng::Transform* parent = Content(tab);
        if (parent == nullptr) co_return;
        eng::GameObject& go = GetEngine().CreateGameObject(type == RecordType::Single ? "SingleObject" : "TagObject", parent);
        if (type == RecordType::Single) {
            auto& item = go.AddComponent<BattleRecordSingleObject>();
            item.Build();
            // The number of items listed so far is the new item's position, so it must be read
            // before the item is appended below.
            PlaceItem(go, _SingleObjects.size());
            item.SetUI(record);
            _SingleObjects.emplace_back(&item);
        } else {
            auto& item = go.AddComponent<BattleRecordTagObject>();
            item.Build();
            PlaceItem(go, _TagObjects.size());
            item.SetUI(record);
            _TagObjects.emplace_back(&item);
        }
        // Spreads the build over one item per frame. The first item is made before the first wait.
        co_await eng::NextFrame{};
    }
}

eng::Routine BattleRecordScene::SetRecommendRecord(std::vector<JS::CommonBattleReplayDefinitionsBattleReplay> records) {
    if (records.empty()) co_return;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Slot i shows replay i. An item still alive from another league is reused; a slot that is
        // missing, destroyed or removed gets a new item at the same position.
        BattleRecordRecommendSingleObject* item = i < _RecommendSingleObjects.size() ? _RecommendSingleObjects[i].Get() : nullptr;
        if (item == nullptr || item->Removed()) {
            eng::Transform* parent = Content(RecommendTab);
            if (parent == nullptr) co_return;
            eng::GameObject& go = GetEngine().CreateGameObject("RecommendSingleObject", parent);
            item = &go.AddComponent<BattleRecordRecommendSingleObject>();
            item->Build();
            PlaceItem(go, i);
            if (i < _RecommendSingleObjects.size()) {
                _RecommendSingleObjects[i] = item;
            } else {
                // Here i equals the list's size: each earlier pass left its slot filled, so
                // appending puts the item at index i.
                _RecommendSingleObjects.emplace_back(item);
            }
        }
        // SetUI hid the old items on the league change; a reused one comes back only if it accepts
        // the replay.
        if (item->SetUI(records[i])) item->GetGameObject().SetActive(true);
    }
    // The only wait comes after the last item, so no other league's fill can start between two
    // items of this one.
    co_await eng::NextFrame{};
}

eng::Routine BattleRecordScene::GetRecommendRecord() {
    const std::int32_t league = _SelectLeague;
    SetActive(SpinnerObject, true);
    // Lets the player page through leagues without a request for each: going from 3 over 4 to 5
    // faster than the delay asks for 5 alone. The league is noted before the wait for the
    // comparison after it.
    co_await eng::WaitSeconds{RecommendRequestDelay};
    if (league != _SelectLeague) co_return;
    // Set after the delay, not before it, so a league that was merely passed by can still be
    // requested later.
    _IsRecommendGetCalled[static_cast<std::size_t>(league - 1)] = true;
    const std::uint64_t visit = _visit;
    // The callback holds the visit and the league but no pointer to this screen, which may be gone
    // when the answer comes; it looks up the current instance instead.
    PlayerUtilities::RecommendBattleReplayGet(
        JS::BattleType::Single, league,
        [visit, league](const std::vector<JS::CommonBattleReplayDefinitionsBattleReplay>* replays) {
            BattleRecordScene* screen = Instance();
            if (screen == nullptr || screen->_visit != visit) return;  // a later screen or visit
            screen->OnRecommendAnswer(league, replays);
        });
}

void BattleRecordScene::OnRecommendAnswer(std::int32_t league,
                                          const std::vector<JS::CommonBattleReplayDefinitionsBattleReplay>* replays) {
    // The first answer for a league in a visit stands. The flag is set only after the delay, so
    // leaving a league and returning within it can lead to two requests.
    if (_RecommendSingleReplays.contains(league)) return;
    // The entry is made even when no replays were delivered. A null answer thus counts as an empty
    // list: the notice appears, and the league is not requested again in this visit.
    auto& stored = _RecommendSingleReplays[league];
    if (replays != nullptr) stored = *replays;
    // An answer for a league the player has left stays stored, and SetUI shows it when that league
    // is selected again.
    if (league != _SelectLeague) return;
    SetActive(SpinnerObject, false);
    StartRoutine(SetRecommendRecord(stored));
    SetActive(NoticeTextObject, stored.empty());
}

// Gives each item of the current tab its own record again, so that it redraws from the present
// state without a new load or a change of order.
void BattleRecordScene::BattleRecordStatusChanged() {
    ClosePlayerDetailObject();
    switch (static_cast<RecordType>(_CurrentId)) {
        case RecordType::Single:
            for (auto* item : SingleObjects()) item->SetUI(item->Shown());
            break;
        case RecordType::Tag:
            for (auto* item : TagObjects()) item->SetUI(item->Shown());
            break;
        case RecordType::RecommendSingle:
            for (auto* item : RecommendSingleObjects()) {
                // Hidden items are spares from a longer league and stay as they are.
                if (item->Removed() || !item->GetGameObject().ActiveSelf()) continue;
                // Copied first, so that SetUI's argument does not depend on the storage of the
                // item it is changing.
                const JS::CommonBattleReplayDefinitionsBattleReplay replay = item->Replay();
                item->SetUI(replay);
            }
            break;
    }
}

void BattleRecordScene::NextLeagueButtonOnClick() {
    ClosePlayerDetailObject();
    // Wraps around: with 5 leagues, 5 is followed by 1, and PrevLeagueButtonOnClick goes from 1
    // back to 5. The choice is stored at once, so the next visit starts with it.
    _SelectLeague = _SelectLeague >= MaxLeague() ? 1 : _SelectLeague + 1;
    PlayerPrefs::SetRecommendBattleReplayLeague(_SelectLeague);
    SetUI();
}

void BattleRecordScene::PrevLeagueButtonOnClick() {
    ClosePlayerDetailObject();
    _SelectLeague = _SelectLeague > 1 ? _SelectLeague - 1 : MaxLeague();
    PlayerPrefs::SetRecommendBattleReplayLeague(_SelectLeague);
    SetUI();
}

// A second call with the same player and height closes the open panel. Both must match, because
// one player can appear in several records: the same player at another height moves the panel
// there. An empty name shows the computer's name.
void BattleRecordScene::ShowPlayerDetailObject(float posY, std::int32_t playerId, std::string playerName) {
    eng::GameObject* panel = PlayerDetailObject.Get();
    if (panel == nullptr) return;
    eng::Vector3 position = panel->GetTransform().Position();
    // The height it was put at, not read back: a laid-out panel may round its position.
    if (panel->ActiveSelf() && _playerDetailPosY == posY && _playerDetailObjectPlayerId == playerId) {
        ClosePlayerDetailObject();
        position.y = 0;
        panel->GetTransform().SetPosition(position);
        _playerDetailPosY.reset();
        return;
    }
    _playerDetailObjectPlayerId = playerId;
    if (playerName.empty()) {
        if (eng::Text* text = PlayerDetailPlayerNameText.Get()) text->SetText(MenuServices::GetText("Battle_ComputerName"));
    } else {
        SetLiteralText(PlayerDetailPlayerNameText.Get(), std::move(playerName));
    }
    position.y = posY;
    panel->GetTransform().SetPosition(position);
    _playerDetailPosY = posY;
    panel->SetActive(true);
    if (eng::Animator* animator = PlayerDetailOpenAnimator.Get()) animator->Play("descriptionIn");
}

// The remembered height is not cleared here; ShowPlayerDetailObject compares it only while the
// panel is active.
void BattleRecordScene::ClosePlayerDetailObject() {
    if (IsActive(PlayerDetailObject) || _playerDetailObjectPlayerId) {
        SetActive(PlayerDetailObject, false);
        _playerDetailObjectPlayerId.reset();
    }
}

void BattleRecordScene::PlayerDetailButtonOnClick() {
    if (_playerDetailObjectPlayerId) {
        // Called before the panel is closed, as closing clears the id.
        if (const auto& open = BattleRecordServices::Current().OpenPlayerDetail) open(*_playerDetailObjectPlayerId);
    }
    ClosePlayerDetailObject();
}

std::vector<BattleRecordSingleObject*> BattleRecordScene::SingleObjects() const { return Live(_SingleObjects); }
std::vector<BattleRecordTagObject*> BattleRecordScene::TagObjects() const { return Live(_TagObjects); }
std::vector<BattleRecordRecommendSingleObject*> BattleRecordScene::RecommendSingleObjects() const {
    return Live(_RecommendSingleObjects);
}

bool BattleRecordScene::IsRecommendGetCalled(std::int32_t league) const {
    // The lower bound is tested first, so league 0 never reaches the index. Before SceneSetup has
    // sized the flags the answer is false.
    return league >= 1 && static_cast<std::size_t>(league) <= _IsRecommendGetCalled.size() &&
           _IsRecommendGetCalled[static_cast<std::size_t>(league - 1)];
}

// Null when the tab has no content object or it has been destroyed; the build routines stop on
// that.
eng::Transform* BattleRecordScene::Content(std::size_t tab) const {
    eng::GameObject* go = tab < RecordContents.size() ? RecordContents[tab].Get() : nullptr;
    return go != nullptr ? &go->GetTransform() : nullptr;
}

bool BattleRecordScene::TabHasItems(std::size_t tab) const {
    switch (static_cast<RecordType>(tab)) {
        case RecordType::Single: return !SingleObjects().empty();
        case RecordType::Tag: return !TagObjects().empty();
        case RecordType::RecommendSingle: return !RecommendSingleObjects().empty();
    }
    return false;
}

namespace {

// Makes a controller with a single layer holding one state per name, all of the same length.
std::shared_ptr<const eng::AnimatorController> StatesController(std::initializer_list<std::string> names, float length) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    for (const std::string& name : names) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = length;
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

std::shared_ptr<const eng::AnimatorController> TabController(std::size_t tab) {
    return StatesController({BattleRecordScene::TabStateName(tab, false), BattleRecordScene::TabStateName(tab, true)}, 0.2f);
}

std::shared_ptr<const eng::AnimatorController> OneStateController(const char* name, float length) {
    return StatesController({name}, length);
}

}  // namespace

void BattleRecordScene::Register(eng::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](eng::Engine& e, eng::Scene&) {
        // NameToLayer may give a negative number for an unknown name. Raising it to 0 keeps the
        // shift in the culling mask below defined.
        const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
        eng::GameObject& root = e.CreateGameObject("BattleRecordRoot");
        root.SetLayer(layer);
        auto& screen = root.AddComponent<BattleRecordScene>();
        // Puts every object on the camera's layer; one left on another layer would be culled by
        // the mask.
        auto child = [&](const char* name, eng::Transform& parent) -> eng::GameObject& {
            eng::GameObject& go = e.CreateGameObject(name, &parent);
            go.SetLayer(layer);
            go.AddComponent<eng::RectTransform>();
            return go;
        };
        eng::GameObject& camera = child("Camera", root.GetTransform());
        auto& c = camera.AddComponent<eng::Camera>();
        c.SetDepth(static_cast<float>(SceneController::SceneUIBackDepth));
        c.SetCullingMask(1u << layer);
        c.SetClearFlags(eng::CameraClearFlags::SolidColor);
        c.SetBackgroundColor({0.08f, 0.1f, 0.16f, 1});
        // One world unit per screen pixel.
        c.SetOrthographicSize(static_cast<float>(e.GetDevice().ScreenHeight()) / 2);
        c.GetTransform().SetPosition({0, 0, -10});
        eng::GameObject& canvas = child("Canvas", root.GetTransform());
        canvas.GetComponent<eng::RectTransform>()->SetSizeDelta({1334, 750});
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&c);
        eng::Transform& r = canvas.GetTransform();
        eng::GameObject& league = child("LeagueSelect", r);
        league.GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 320});
        screen.LeagueSellectObject = &league;
        eng::GameObject& leagueText = child("LeagueText", league.GetTransform());
        leagueText.GetComponent<eng::RectTransform>()->SetSizeDelta({300, 40});
        screen.LeagueText = &leagueText.AddComponent<eng::Text>();
        screen.LeagueText->SetColor({1, 1, 1, 1});
        screen.LeagueText->SetAlignment(eng::TextAnchor::MiddleCenter);
        eng::GameObject& local = child("RecordScrollView", r);
        eng::GameObject& recommend = child("RecommendRecordScrollView", r);
        screen.RecordScrollViewObject = &local;
        screen.RecommendRecordScrollViewObject = &recommend;
        // Listed in RecordType order, because Content and OnSwitchTab index by the tab.
        screen.RecordContents = {&child("SingleContent", local.GetTransform()), &child("TagContent", local.GetTransform()),
                                 &child("RecommendContent", recommend.GetTransform())};
        // The three tab buttons, each with its label, its ON and OFF states, and the name panel's
        // entrance.
        const char* tabNames[] = {"SingleTab", "TagTab", "RecommendTab"};
        const char* tabLabels[] = {"Record_Single", "Record_Tag", "Record_Recommended"};
        for (std::size_t i = 0; i < TabCount; ++i) {
            eng::GameObject& tab = child(tabNames[i], r);
            // Above the footer bar, which covers the screen's bottom 44 pixels.
            tab.GetComponent<eng::RectTransform>()->SetAnchoredPosition({-300 + 300 * static_cast<float>(i), -290});
            tab.GetComponent<eng::RectTransform>()->SetSizeDelta({260, 60});
            tab.AddComponent<eng::Image>().SetColor({0.25f, 0.45f, 0.75f, 1});
            eng::GameObject& label = child("Label", tab.GetTransform());
            label.GetComponent<eng::RectTransform>()->SetSizeDelta({260, 60});
            auto& labelText = label.AddComponent<eng::Text>();
            labelText.SetColor({1, 1, 1, 1});
            labelText.SetFontSize(26);
            labelText.SetAlignment(eng::TextAnchor::MiddleCenter);
            labelText.SetText(MenuServices::GetText(tabLabels[i]));
            auto& animator = tab.AddComponent<eng::Animator>();
            animator.SetController(TabController(i));
            screen.TabAnimators[i] = &animator;
            const auto id = static_cast<std::int32_t>(i);
            // The id is captured by value, one per button. The screen is captured by reference, so
            // the connection must not outlive it; it is kept in the screen's own list.
            screen._tabClicks.push_back(tab.AddComponent<eng::Button>().OnClick().Connect([&screen, id] { screen.OnSwitchTab(id); }));
        }
        eng::GameObject& detail = child("PlayerDetail", r);
        screen.PlayerDetailObject = &detail;
        screen.PlayerDetailPlayerNameText = &child("PlayerName", detail.GetTransform()).AddComponent<eng::Text>();
        auto& detailAnimator = detail.AddComponent<eng::Animator>();
        // The state name has to match the one ShowPlayerDetailObject plays.
        detailAnimator.SetController(OneStateController("descriptionIn", 0.2f));
        screen.PlayerDetailOpenAnimator = &detailAnimator;
        detail.SetActive(false);
        eng::GameObject& spinner = child("Spinner", r);
        spinner.SetActive(false);
        screen.SpinnerObject = &spinner;
        eng::GameObject& notice = child("Notice", r);
        notice.SetActive(false);
        screen.NoticeTextObject = &notice;
    });
    BattleRecordShareDialogScene::Register(engine);
}

// Installs the hook on the services object that is current at the time of the call, so menus can
// open this screen without including it.
void BindBattleRecordLauncher() {
    MenuServices::Current().OpenBattleRecord = [](RecordType type) { BattleRecordScene::Go(type); };
}

}  // namespace Modules::Matching

namespace Modules::Matching {

void BindBattleSceneHooks() {
    auto& hooks = BattleView::BattleSceneServices::Current();
    hooks.OpenBattleRecord = [](RecordType type) { BattleRecordScene::Go(type); };
    // A record finished while no store exists (a battle without the frame) is not kept.
    hooks.AddSingleRecord = [](const std::string& battleLog) {
        // The store is looked up at each call instead of being captured, so the hook follows a
        // store that is created or destroyed after binding.
        if (BattleRecordManager* records = BattleRecordManager::Instance()) records->AddSingleRecord(battleLog);
    };
    hooks.AddTagRecord = [](const std::string& battleLog) {
        if (BattleRecordManager* records = BattleRecordManager::Instance()) records->AddTagRecord(battleLog);
    };
}

// Clears the same three hooks that BindBattleSceneHooks sets; a hook added there needs its reset
// here.
void UnbindBattleSceneHooks() {
    auto& hooks = BattleView::BattleSceneServices::Current();
    hooks.OpenBattleRecord = nullptr;
    hooks.AddSingleRecord = nullptr;
    hooks.AddTagRecord = nullptr;
}

}  // namespace Modules::Matching
