/*
 * Boots a whole engine around the tutorial overlay for each test and lets the test drive it by
 * hand. SetUp fills the global service tables with recording lambdas, registers the scenes and
 * boots; from then on time passes as Frames steps clock and engine together, and Settle steps
 * until screen changes and popups are done. A test picks a status with Enter, acts through Go,
 * Next or Read, and checks the overlay, the focus controller or the recorded vectors. The services
 * and singletons are global, so TearDown empties or kills them while the fixture's members are
 * still alive.
 */
#pragma once
// The tutorial overlay in a root of the test's own: the frame, the sound front on the recording
// backend, the focus controller and the overlay; small stand-in screens under the names the
// tutorial looks at ("Top", "Home", "Deck", "BattleMain" with its "Battle", a "CardDetailDialog"
// and a name entry popup); the preferences and the player store on the sample master data; texts
// that are their keys; the battle launcher, the name entry and the link opener recorded. A
// headless offline battle stands for the running battle whose clock the tutorial pauses.

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/FocusScreenController.h"
#include "frame/FrameServices.h"
#include "frame/PopupBase.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/PrologueAnimator.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/UserPolicyDialogScene.h"

#include "support/FrameTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TutorialTesting {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using namespace Modules::Tutorial;
using Status = TutorialManager::Status;
using TutorialOverlay = Modules::Tutorial::Tutorial;

// The manual clock starts here, so release times computed from it come out the same on every run.
inline const Common::DateTime kNow(2026, 12, 15, 0, 0, 0);

// A screen that does nothing on setup or teardown. T is the derived class itself, which supplies
// TypeName; SetUp registers it under the same name less the ending "Scene", as "Top" for
// "TopScene".
template <class T>
class StandInScreen : public eng::Cloneable<T, Scene0Arg<T>> {
public:
    void SceneSetup() override {}
    void SceneTerminate() override {}
};
class TopStandIn : public StandInScreen<TopStandIn> {
public:
    static constexpr std::string_view TypeName = "TopScene";
};
class HomeStandIn : public StandInScreen<HomeStandIn> {
public:
    static constexpr std::string_view TypeName = "HomeScene";
};
class DeckStandIn : public StandInScreen<DeckStandIn> {
public:
    static constexpr std::string_view TypeName = "DeckScene";
};
class BattleMainStandIn : public StandInScreen<BattleMainStandIn> {
public:
    static constexpr std::string_view TypeName = "BattleMainScene";
};

// The popup counterpart, with the same pairing of names: "NameEntryDialog" is registered for
// "NameEntryDialogScene".
template <class T>
class StandInPopup : public eng::Cloneable<T, Popup0Arg<T>> {
public:
    void PopupSetup() override {}
    void PopupTerminate() override {}
};
class CardDetailStandIn : public StandInPopup<CardDetailStandIn> {
public:
    static constexpr std::string_view TypeName = "CardDetailDialogScene";
};
class NameEntryStandIn : public StandInPopup<NameEntryStandIn> {
public:
    static constexpr std::string_view TypeName = "NameEntryDialogScene";
};

// Answers with a constant, so no test depends on a configured server.
class PrefsHost final : public PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// One offline battle of the sample decks, computers in every place, its manager the running one.
struct HeadlessBattle {
    explicit HeadlessBattle(const Common::IClock& clock) : Controller(clock) {
        // Loaded once per process and shared by later battles; env below is this battle's own
        // object and can be altered freely.
        static const Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
        core::BattleEnvironment env = data.Environment();
        env.Clock = &clock;
        // Has to equal the id given to players[0] below, which makes that place the local
        // player's; the opponent gets -2.
        env.LocalPlayerId = 31;
        env.ComputerName = "Computer";
        std::vector<core::BattleManager::BattlePlayer> players(2);
        players[0].Player.Id = 31;
        players[1].Player.Id = -2;
        for (auto& p : players) p.Player.Rank = 1;
        Debug::DealSampleDecks(players, data.Cards, 1);
        std::vector<core::Computer*> places;
        // places holds bare pointers, in the order of players, while Computers owns the objects
        // and has to outlive the manager.
        for (int i = 0; i < 2; ++i) {
            Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(Computers.back().get());
        }
        Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer, players, places,
                                            env, "", "", 1, nullptr);
        // The controller starts last, once the manager that was built on it is in place.
        Controller.Start();
    }
    // The controller leaves the battle before the global instance is dropped. The members then go
    // in reverse order of declaration: Manager first, while the Computers and the Controller it
    // was built with still exist.
    ~HeadlessBattle() {
        Controller.Exit();
        core::BattleManager::Kill();
    }
    // Reads the flag off the battle's own clock, which is where a pause by the tutorial shows.
    bool IsUserPaused() { return Controller.OfflineClock().IsUserPaused; }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

class TutorialTest : public ::testing::Test {
protected:
    // The order matters: global services are emptied before they are filled, preferences and
    // master data stand before the player data, and the scenes are registered before Boot.
    void SetUp() override {
        engine.GetDevice().SetScreenSize(160, 90);
        FrameServices::Reset();
        MenuServices::Reset();
        TutorialServices::Reset();
        TutorialManager::ClearHooks();
        // The step is static state kept outside the preferences and would carry over from the test
        // before. The status needs no such reset, since every test starts with an empty store.
        TutorialManager::SetCurrentStatusDetail(0);
        // Both sinks feed one list, in the order the lines arrive. The foundation log is global
        // and its sink captures this, so TearDown has to remove it; the engine's log belongs to
        // the engine member.
        Common::Log::SetSink([this](Common::LogLevel, std::string_view m) { logs.emplace_back(m); });
        engine.GetLog().SetSink([this](eng::LogType, std::string_view m) { logs.emplace_back(m); });
        PlayerPrefs::Attach(store, clock, prefsHost);
        LoadMaster();
        PlayerDataManager::Init();

        MenuServices::Current().Text = [](std::string_view key) { return std::string(key); };
        auto& common = CommonDialogServices::Current();
        common = {};
        // Every name finds a dialog, as operator[] makes the row on first use. The title is the
        // name itself, which lets TopDialog tell dialogs apart. Key, title, type and close button
        // are rewritten at each lookup, but other fields a test has set in rows stay. The returned
        // pointer remains valid because a std::map doesn't move its elements on insertion.
        common.FindDialog = [this](std::string_view name) -> const JS::Dialog* {
            JS::Dialog& row = rows[std::string(name)];
            row.Key = std::string(name);
            row.TitleEn = std::string(name);
            row.Type = JS::DialogType::Confirm;
            row.EnableCloseButton = true;
            return &row;
        };
        common.Locale = [] { return std::string("en"); };
        common.Text = [](std::string_view key) { return std::string(key); };

        auto& services = TutorialServices::Current();
        services.OpenComBattleMatchingScene = [this](std::int32_t type) { launched.push_back(type); };
        services.OpenNameEntryDialog = [this] {
            ++nameEntryOpened;
            NameEntryStandIn::Popup();
        };
        // A call with "a" is kept as "a encoded" or "a raw", so one string comparison covers both
        // arguments.
        services.OpenURL = [this](std::string_view url, bool encode) {
            opened.push_back(std::string(url) + (encode ? " encoded" : " raw"));
        };
        services.HomeSceneCamera = [] { return static_cast<const eng::Camera*>(nullptr); };
        // Looked up at each call and not captured as a pointer: book1 is set when the home scene
        // is built, and set again at each later build.
        services.HomeBook1Rect = [this]() -> eng::RectTransform* { return book1.Get(); };

        // Makes Se_Battle_Voice0 to Se_Battle_Voice5, each with a single default sub item; what
        // gets played can be read through Voices.
        for (int i = 0; i < 6; ++i) {
            Platform::Audio::AudioItem item;
            item.Name = "Se_Battle_Voice" + std::to_string(i);
            item.SubItems.push_back({});
            audioBackend.AddItem("BattleSe", item);
        }
        AudioServices audio;
        audio.Backend = &audioBackend;
        audio.Engine = &engine;
        // Without a battle manager the answer is empty, so the sound side sees a battle just while
        // a HeadlessBattle exists. Only IsPlay is filled in; the other facts keep their defaults.
        audio.CurrentBattle = []() -> std::optional<BattleSoundFacts> {
            auto* manager = core::BattleManager::Instance();
            if (manager == nullptr) return std::nullopt;
            BattleSoundFacts facts;
            facts.IsPlay = manager->IsPlay();
            return facts;
        };
        audio.TutorialStatus = [] { return TutorialManager::CurrentStatus(); };
        audio.PlayerLeague = [] { return std::optional<std::int32_t>(); };
        AudioServices::Set(std::move(audio));

        // The layers must be defined before a scene is built, because the builders in Screen and
        // Popup look their layer up by name.
        DefineFrameLayers(engine);
        // The builder runs when the scene loads, not here, so overlayObject and focusBlock stay
        // null until then.
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene& scene) {
            BuildRootScene(e, scene);
            e.CreateGameObject("Audio").AddComponent<AudioEvent>();
            BuildFocus(e);
            RegisterTutorialPictures(e);
            overlayObject = &BuildTutorialOverlay(e).GetGameObject();
        });
        Screen<TopStandIn>("Top");
        Screen<HomeStandIn>("Home", [this](eng::Engine& e, eng::GameObject& root) {
            // The first chest slot of the home screen, on an overlay canvas.
            eng::GameObject& canvas = e.CreateGameObject("HomeCanvas", &root.GetTransform());
            canvas.AddComponent<eng::RectTransform>();
            canvas.AddComponent<eng::Canvas>();
            eng::GameObject& slot = e.CreateGameObject("Book1_Open", &canvas.GetTransform());
            auto& rect = slot.AddComponent<eng::RectTransform>();
            rect.SetSizeDelta({200, 240});
            book1 = &rect;
        });
        Screen<DeckStandIn>("Deck");
        Screen<BattleMainStandIn>("BattleMain");
        engine.RegisterScene("Battle", [](eng::Engine& e, eng::Scene&) {
            // The battle screen's hand of cards and points display, where the steps look them up.
            eng::GameObject& root = e.CreateGameObject("BattleScene");
            // Names and nesting are what count: HandsPanel sits under HUD, CanvasHeaderFooter and
            // HandsPanelSingle, HeaderBattlePoint directly under CanvasHeaderFooter. A renamed or
            // moved object would no longer be where the steps look.
            eng::GameObject& hud = e.CreateGameObject("HUD", &root.GetTransform());
            hud.AddComponent<eng::RectTransform>();
            hud.AddComponent<eng::Canvas>();
            eng::GameObject& header = e.CreateGameObject("CanvasHeaderFooter", &hud.GetTransform());
            header.AddComponent<eng::RectTransform>();
            eng::GameObject& single = e.CreateGameObject("HandsPanelSingle", &header.GetTransform());
            single.AddComponent<eng::RectTransform>();
            e.CreateGameObject("HandsPanel", &single.GetTransform()).AddComponent<eng::RectTransform>().SetSizeDelta({100, 30});
            e.CreateGameObject("HeaderBattlePoint", &header.GetTransform()).AddComponent<eng::RectTransform>().SetSizeDelta({40, 20});
        });
        Popup<CardDetailStandIn>("CardDetailDialog");
        Popup<NameEntryStandIn>("NameEntryDialog");
        RegisterTutorialScenes(engine);
        engine.Boot();
        Frames(3);
        MakeTemplate();
        // A fatal check, since Overlay() dereferences the instance without testing it. A fatal
        // failure in SetUp makes GoogleTest skip the test body, and TearDown still runs.
        ASSERT_NE(TutorialOverlay::Instance(), nullptr);
    }
    // The battle goes first, while the clock, engine and services around it are intact, and one
    // more frame runs without it. The service lambdas hold this, so the tables are emptied before
    // the members die. Player data, master data and preferences go in the reverse order of their
    // setup.
    void TearDown() override {
        battle.reset();
        Frames(1);
        CommonDialogServices::Current() = {};
        AudioServices::Set({});
        TutorialServices::Reset();
        MenuServices::Reset();
        FrameServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Common::Log::SetSink(nullptr);
    }

    // Passes ownership to MasterData, which keeps the instance until MasterData::Kill in TearDown.
    // Loading the localised texts is an empty function, as the tests' texts are their keys.
    void LoadMaster() {
        MasterDataServices services;
        services.Files = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
    }

    // The focus frame on a full-screen overlay canvas of the reference size.
    void BuildFocus(eng::Engine& e) {
        auto& canvas = e.CreateGameObject("FocusCanvas");
        auto& canvasRect = canvas.AddComponent<eng::RectTransform>();
        auto& canvasComponent = canvas.AddComponent<eng::Canvas>();
        auto* mask = &e.CreateGameObject("Mask", &canvas.GetTransform());
        mask->AddComponent<eng::RectTransform>();
        auto& image = mask->AddComponent<eng::RawImage>();
        auto* block = &e.CreateGameObject("Block", &canvas.GetTransform());
        focusBlock = block;
        block->AddComponent<eng::RectTransform>();
        // Both start switched off, so InputBlocked answers false until Block is activated.
        mask->SetActive(false);
        block->SetActive(false);
        auto& focus = canvas.AddComponent<FocusScreenController>();
        focus.FocusScreen = mask;
        focus.FocusScreenImage = &image;
        focus.FocusInputBlock = block;
        focus.Canvas = &canvasComponent;
        focus.CanvasRect = &canvasRect;
    }

    // The builder runs at each load of the scene, long after this call has returned, so it keeps
    // its own copies of name and content. The content is built before the component T is added, so
    // T joins a root whose children are complete. An empty content is skipped.
    template <class T>
    void Screen(const std::string& name, std::function<void(eng::Engine&, eng::GameObject&)> content = {}) {
        engine.RegisterScene(name, [name, content](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject(name + "Root");
            root.SetLayer(e.NameToLayer(SceneController::Active0LayerName));
            if (content) content(e, root);
            root.AddComponent<T>();
        });
    }
    // Works as Screen does, without extra content.
    template <class T>
    void Popup(const std::string& name) {
        engine.RegisterScene(name, [name](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject(name + "Root");
            root.SetLayer(e.NameToLayer(SceneController::Active0LayerName));
            root.AddComponent<T>();
        });
    }

    void MakeTemplate() {
        TestSupport::MakeDialogTemplate(engine);
        Frames(1);
    }

    // The clock moves first and by the same amount as the engine's delta, so code that reads the
    // time and code that sums up deltas agree: Frames(3) is 0.3 seconds for both.
    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(Common::TimeSpan::FromSeconds(delta));
            engine.Step(delta);
        }
    }
    SceneController& Controller() { return *SceneController::Instance(); }
    // A popup in its opening or closing animation is known by the key it holds in the input mask;
    // the prefix is enough, whatever follows it.
    bool Animating() {
        for (const auto& [key, lock] : Controller().InputMask->Debug_GetInputMaskKeys()) {
            if (key.starts_with("PopupOpenAnimation") || key.starts_with("PopupCloseAnimation")) return true;
        }
        return false;
    }
    // Gives up without a failure after 100 frames, which is 10 seconds of test time, so a screen
    // that never settles shows in the checks that follow. The extra frame runs in any case, even
    // if nothing was pending.
    void Settle() {
        for (int i = 0; i < 100 && (Controller().IsBusy() || Controller().QueueCount() > 0 || Animating()); ++i) Frames(1);
        Frames(1);
    }
    template <class T>
    void Go() {
        T::Go();
        Settle();
    }
    PopupBase* Top() { return Controller().CurrentPopupObject(); }
    std::string TopDialog() {
        auto* dialog = dynamic_cast<CommonDialogTemplate*>(Top());
        return dialog != nullptr && dialog->Arguments() ? dialog->Arguments()->TitleText : std::string();
    }

    TutorialOverlay& Overlay() { return *TutorialOverlay::Instance(); }
    std::int32_t StatusValue() { return TutorialManager::CurrentStatus(); }
    std::int32_t Step() { return TutorialManager::CurrentStatusDetail(); }
    // The status has to be set first: setting it puts the step back to 0, which would wipe out a
    // step set before it.
    void Enter(Status status, std::int32_t step = 0) {
        TutorialManager::SetCurrentStatus(status);
        TutorialManager::SetCurrentStatusDetail(step);
    }
    std::string Shown() { return Overlay().TutorialText->GetText(); }
    bool GuideShown() { return Overlay().Fairy->ActiveSelf(); }
    bool FingerShown() { return Overlay().TutorialFinger->ActiveSelf(); }
    bool FingerPlays(std::string_view state) {
        return FingerShown() && Overlay().FingerAnimator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    bool NextShown() { return Overlay().NextTextButton->ActiveSelf(); }
    // Clicks the button component directly, with no touch position involved; check NextShown where
    // visibility matters.
    void Next() { Overlay().NextTextButton->GetComponent<eng::Button>()->Click(); }
    // Taps through the queued texts, which must be `texts` in order; the last tap moves on.
    void Read(const std::vector<std::string>& texts) {
        // Each text is checked before its tap. The fatal assertion leaves Read alone, not the
        // calling test, which goes on with its next statement.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(GuideShown()) << texts[i];
            EXPECT_EQ(Shown(), texts[i]);
            Next();
        }
    }
    FocusScreenController& Focus() { return *FocusScreenController::Instance(); }
    // The frame counts as focused from the start of its animation, not just once it has arrived.
    bool Focused() {
        const auto s = Focus().CurrentState();
        return s == FocusScreenController::State::StartAnimating || s == FocusScreenController::State::Waiting;
    }
    // The focus frame's target centre in reference units from the screen centre.
    eng::Vector3 FocusAt() { return Focus().TargetPos(); }
    std::vector<std::string> Voices() {
        std::vector<std::string> out;
        for (const auto& s : audioBackend.Played()) out.push_back(s.Id);
        return out;
    }
    // One battle at a time: the manager is a single global instance, and destroying a
    // HeadlessBattle kills it.
    void StartBattle() { battle = std::make_unique<HeadlessBattle>(clock); }
    // Without a chest id the slot is sent as empty, with no player slot id either; with one it
    // gets the fixed id 501. InSeconds supplies a matching release text.
    void SetSlot1(std::optional<std::int32_t> chestId, std::string release) {
        JS::ChestSlot slot;
        slot.SlotNo = 1;
        slot.ChestId = chestId;
        if (chestId) slot.PlayerChestSlotId = 501;
        slot.ReleaseDatetime = std::move(release);
        PlayerDataManager::Instance()->PlayerData->UpdateChestSlots({slot});
    }
    // Counts from the preferences' current time, not from kNow, so frames already stepped are
    // included. A negative value gives a moment in the past.
    std::string InSeconds(double seconds) {
        return (PlayerPrefs::UtcDateTime() + Common::TimeSpan::FromSeconds(seconds)).ToString();
    }
    // Replaces the whole deck list, leaving deck number 1 as the player's sole deck.
    void SetFirstDeck(std::vector<std::int32_t> cards) {
        JS::PlayerDeck deck;
        deck.DeckNo = 1;
        for (std::int32_t id : cards) deck.Cards.push_back({id});
        PlayerDataManager::Instance()->PlayerData->Deck = {deck};
    }

    // The row id stays 900, so calls with different levels speak of the same player card.
    void Card18AtLevel(std::int32_t level) {
        JS::PlayerCard card;
        card.Id = 900;
        card.CardId = TutorialManager::ExchangeCardId;
        card.Level = level;
        card.Count = 1;
        PlayerDataManager::Instance()->PlayerData->UpdateCards({card});
    }
    // Every touch blocked: the blocker off the screen.
    bool InputBlocked() {
        // The position is derived from the layout, so it is brought up to date before it is read.
        focusBlock->GetComponent<eng::RectTransform>()->ApplyLayout();
        return focusBlock->ActiveSelf() && focusBlock->GetTransform().LocalPosition().x > 1000;
    }

    // Rows appear as dialogs are looked up; a test may fill one in beforehand.
    std::map<std::string, JS::Dialog> rows;
    std::vector<std::string> logs;
    // Battle types in the order requested: 0 for the first tutorial battle, 1 for the second.
    std::vector<std::int32_t> launched;
    std::vector<std::string> opened;
    int nameEntryOpened = 0;
    Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    PrefsHost prefsHost;
    Platform::Audio::RecordingAudioBackend audioBackend;
    // Built on the clock and therefore declared after it. Being destroyed before logs, it can
    // still write through its sink while it shuts down.
    eng::Engine engine{clock};
    eng::GameObject* overlayObject = nullptr;
    eng::GameObject* focusBlock = nullptr;
    eng::ObjectRef<eng::RectTransform> book1;
    // Declared last and so destroyed first, as the battle refers to the clock.
    std::unique_ptr<HeadlessBattle> battle;
};

}  // namespace TutorialTesting
