// The tutorial through the program: the main job's own root and screens, touched only through the
// engine's pointer delivery, as a person would.

#include "ProgramTest.h"
#include "ScreenTrail.h"
#include "app/ClientStartup.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/scene/PositionConverter.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/SceneController.h"
#include "home/HomeScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;
using Modules::BattleCore::BattleManager;
using Modules::BattleView::HandSetCardHUD;
using Modules::Tutorial::Tutorial;
using Modules::Tutorial::TutorialManager;
using Status = TutorialManager::Status;

// A person's touches, one a frame: queued before the frame that delivers it.
class Finger {
public:
    bool Busy() const { return !_script.empty(); }
    void Tap(eng::Vector2 at) {
        _script.push_back({eng::TouchPhase::Began, at});
        _script.push_back({eng::TouchPhase::Ended, at});
    }
    bool TapObject(const eng::GameObject& object) {
        const auto* rect = object.GetComponent<eng::RectTransform>();
        if (rect == nullptr) return false;
        Tap(eng::ScreenCenterOf(*rect));
        return true;
    }
    void Drag(eng::Vector2 from, eng::Vector2 to, int steps = 4) {
        _script.push_back({eng::TouchPhase::Began, from});
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            _script.push_back({eng::TouchPhase::Moved, from + (to - from) * t});
        }
        _script.push_back({eng::TouchPhase::Ended, to});
    }
    // Queues the next touch of the script for the coming frame.
    void Next(eng::Engine& engine) {
        if (_script.empty()) return;
        const auto [phase, at] = _script.front();
        _script.pop_front();
        engine.Extension<eng::EventSystem>().QueueTouch(0, phase, at);
    }

private:
    std::deque<std::pair<eng::TouchPhase, eng::Vector2>> _script;
};

// The lines the overlay logs when a focus target is missing, gathered from every thread's log.
class FocusMisses {
public:
    FocusMisses() {
        _level = Modules::Common::Log::MinimumLevel();
        Modules::Common::Log::SetMinimumLevel(Modules::Common::LogLevel::Debug);
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) {
            if (line.rfind("Tutorial: ", 0) != 0) return;
            if (line.find("nothing to focus") == std::string_view::npos && line.find("is not there") == std::string_view::npos) return;
            const std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    ~FocusMisses() {
        Modules::Common::Log::SetSink({});
        Modules::Common::Log::SetMinimumLevel(_level);
    }
    std::vector<std::string> Lines() {
        const std::lock_guard lock(_mutex);
        return _lines;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
    Modules::Common::LogLevel _level;
};

class TutorialThroughTheProgram : public AppTesting::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fs::create_directories(dir);
    }

public:
    using ProgramTest::dir;
    // The state a new player's title leaves on the device.
    void StoreTutorialState(Status state) {
        StartupOptions options;
        options.PreferencesFile = dir / "prefs.json";
        ClientStartup start(options);
        Modules::PlayerPrefs::SetTutorialState(TutorialManager::Value(state));
    }
    std::ostringstream out, err;
};

bool Shown(const eng::GameObject* object) { return object != nullptr && object->ActiveInHierarchy(); }

// The first shown card of the local hand that the energy covers.
const HandSetCardHUD* PlayableCard(const Modules::BattleView::BattleScene& screen) {
    const auto* panel = screen.ChosenHandsPanel();
    const auto* container =
        panel != nullptr ? panel->GetGameObject().GetComponentInChildren<Modules::BattleView::HandSetCardHUDContainer>(true) : nullptr;
    if (container == nullptr) return nullptr;
    for (const auto& ref : container->handSetCardHUDs) {
        const HandSetCardHUD* card = ref.Get();
        if (card != nullptr && card->TargetCard != nullptr && Shown(card->contentWrapper.Get()) && card->LastUseable() &&
            !card->IsPending()) {
            return card;
        }
    }
    return nullptr;
}

// Where the field camera shows an own cell in front of the own towers.
eng::Vector2 OwnCellPoint(const Modules::BattleView::BattleScene& screen, const BattleManager& battle) {
    const Modules::BattleInterface::FieldPosition cell = battle.MyTeamId() == 0 ? Modules::BattleInterface::FieldPosition{20, 19}
                                                                                : Modules::BattleInterface::FieldPosition{71, 19};
    const eng::Vector3 point =
        screen.battleFieldCamera->WorldToScreenPoint(screen.GetPositionConverter()->ToWorldPosition(cell, {0, 0}));
    return {point.x, point.y};
}

// A fresh player's tutorial from the first battle to home after the second: the guide's texts
// tapped through, hand cards dragged onto the field in front of the own towers until each battle
// is won, the result's next tapped. Between the battles the chest and deck steps are skipped (the
// deck screen is only a least form): the status moves to the second battle's as those steps would
// leave it. No focus the tutorial names may be missing on the way.
TEST_F(TutorialThroughTheProgram, AFreshPlayerPlaysBothTutorialBattlesByTouchAndReachesHome) {
    constexpr float BattleSpeed = 4;
    StoreTutorialState(Status::PrologueFinished);
    FocusMisses misses;
    MainJobOptions options;
    options.DataDir = dir;
    options.TimeoutSeconds = 20;
    Finger finger;
    std::vector<std::string> seen;
    std::vector<std::int32_t> statuses;
    std::vector<std::string> battles;  // the computer of each battle played
    std::vector<int> cardsPlayed;
    int frames = 0, lastDrag = 0;
    std::size_t spedUp = 0;  // the battles whose clock runs fast
    bool done = false;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        ++frames;
        if (!arrived) return true;
        if (frames > 60 * 60 * 8) return false;  // a bound on the run
        AppTesting::NoteScreen(seen);
        const std::int32_t status = TutorialManager::CurrentStatus();
        if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
        if (finger.Busy()) {
            finger.Next(engine);
            return true;
        }
        auto* controller = Modules::SceneController::Instance();
        if (controller->IsBusy() || controller->QueueCount() > 0) return true;
        Tutorial* overlay = Tutorial::Instance();
        if (overlay != nullptr && Shown(overlay->NextTextButton.Get())) {
            finger.TapObject(*overlay->NextTextButton.Get());
            finger.Next(engine);
            return true;
        }
        const std::string screen = seen.back();
        if (screen == "HomeScene") {
            if (status == TutorialManager::Value(Status::SecondBattleFinished)) {
                done = true;
                return false;
            }
            if (status == TutorialManager::Value(Status::FirstBattleFinished)) {
                // As the chest and deck steps leave it.
                TutorialManager::SetCurrentStatus(Status::CardLevelUpFinished);
                Tutorial::NextStatusDetail(0);
                return true;
            }
            if (status == TutorialManager::Value(Status::CardLevelUpFinished)) {
                if (auto* home = Modules::Home::HomeScene::Instance(); home != nullptr && home->BattleButton.Get() != nullptr) {
                    finger.TapObject(home->BattleButton->GetGameObject());
                    finger.Next(engine);
                }
            }
            return true;
        }
        auto* battle = BattleManager::Instance();
        auto* field = Modules::BattleView::BattleScene::Instance();
        if (battle == nullptr || field == nullptr) return true;
        if (battle->IsPlay() && battles.size() < static_cast<std::size_t>(std::count(seen.begin(), seen.end(), "BattleMainScene"))) {
            const auto& computers = battle->Computers();
            const bool scripted = computers.size() > 1 &&
                                  dynamic_cast<const Modules::BattleCore::TutorialComputer*>(computers[1]) != nullptr;
            battles.push_back(scripted ? "tutorial computer" : "no computer");
            cardsPlayed.push_back(0);
        }
        if (Shown(field->resultNextButton)) {
            finger.TapObject(*field->resultNextButton);
            finger.Next(engine);
            return true;
        }
        // The battle's clock at a higher rate: fewer frames for the same play. Once a battle plays:
        // the clock's start returns the turn to its normal length but keeps the rate it reports.
        if (auto* clock = dynamic_cast<Modules::BattleCore::OfflineTurnManager*>(&battle->Controller().TurnManager());
            clock != nullptr && battle->IsPlay() && spedUp < battles.size()) {
            clock->SetSpeedRate(BattleSpeed);
            spedUp = battles.size();
        }
        if (!battle->IsPlay() || battle->TimeScale() == 0 || frames - lastDrag < 30) return true;
        if (const HandSetCardHUD* card = PlayableCard(*field)) {
            const auto* rect = card->GetGameObject().GetComponent<eng::RectTransform>();
            finger.Drag(eng::ScreenCenterOf(*rect), OwnCellPoint(*field, *battle));
            finger.Next(engine);
            lastDrag = frames;
            ++cardsPlayed.back();
        }
        return true;
    };
    const int code = RunMainJob(options, out, err);
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_TRUE(done) << testing::PrintToString(seen) << "\n" << testing::PrintToString(statuses) << "\nframes " << frames
                      << ", drags " << testing::PrintToString(cardsPlayed);
    EXPECT_EQ(battles, (std::vector<std::string>{"no computer", "tutorial computer"}));
    EXPECT_TRUE(misses.Lines().empty()) << testing::PrintToString(misses.Lines());
}

}  // namespace

namespace {

// A UI rectangle's lower-left and upper-right corners in screen pixels, through its canvas's camera.
std::pair<eng::Vector2, eng::Vector2> ScreenBox(const eng::RectTransform& rect) {
    const eng::Camera* camera = nullptr;
    for (const eng::Transform* t = &rect.GetTransform(); t != nullptr && camera == nullptr; t = t->Parent()) {
        if (const auto* canvas = t->GetGameObject().GetComponent<eng::Canvas>()) camera = canvas->WorldCamera();
    }
    const auto corners = rect.GetWorldCorners();
    return {eng::WorldToScreenPoint(camera, corners[0]), eng::WorldToScreenPoint(camera, corners[2])};
}

// The second battle, started from home's battle button by a tap, is the second tutorial battle
// (against the scripted computer), not the first again, and the player holds the first seat: the
// scripted opponent's id must not be taken for the local player's, or the player would share the
// computer's seat and nobody would play the other.
TEST_F(TutorialThroughTheProgram, HomesBattleButtonBeforeTheSecondBattleOpensTheSecondTutorialBattle) {
    StoreTutorialState(Status::CardLevelUpFinished);
    MainJobOptions options;
    options.DataDir = dir;
    options.TimeoutSeconds = 20;
    Finger finger;
    std::vector<std::string> seen;
    std::string opponent;
    std::int32_t localSeat = -1;
    std::vector<std::int32_t> deck;
    int frames = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        if (++frames > 60 * 30) return false;
        AppTesting::NoteScreen(seen);
        if (finger.Busy()) {
            finger.Next(engine);
            return true;
        }
        if (seen.back() == "HomeScene" && seen.size() == 1 && !Modules::SceneController::Instance()->IsBusy()) {
            finger.TapObject(Modules::Home::HomeScene::Instance()->BattleButton->GetGameObject());
            finger.Next(engine);
            return true;
        }
        auto* battle = BattleManager::Instance();
        if (battle == nullptr || !battle->IsPlay()) return true;
        const auto& computers = battle->Computers();
        opponent = computers.size() > 1 && dynamic_cast<const Modules::BattleCore::TutorialComputer*>(computers[1]) != nullptr
                       ? "tutorial computer"
                       : "no computer";
        localSeat = battle->MyPlayerIndex();
        for (const auto& card : battle->Players()[0].Deck) deck.push_back(card.CardId);
        return false;
    };
    ASSERT_EQ(RunMainJob(options, out, err), 0) << err.str();
    EXPECT_EQ(opponent, "tutorial computer") << testing::PrintToString(seen);
    EXPECT_EQ(localSeat, 0);
    // The first seat is the player's, with the second battle's deck (shuffled: the first battle is over).
    std::sort(deck.begin(), deck.end());
    EXPECT_EQ(deck, (std::vector<std::int32_t>{2, 5, 6, 8, 9, 11, 18, 48}));
}

// A path the overlay focuses and the screen it is looked at on.
struct FocusCase {
    Status state;        // where the title hands over (no tutorial: home)
    const char* screen;  // the screen the path is looked at on
    std::string_view camera;
    std::string_view target;
};

// Each path looked up on the program's own screens: the camera is a camera and the target a shown
// rectangle of some size on the screen.
void LookUpOnTheProgramsScreens(TutorialThroughTheProgram& fixture, const std::vector<FocusCase>& cases) {
    auto& dir = fixture.dir;
    auto& out = fixture.out;
    auto& err = fixture.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fixture.StoreTutorialState(c.state);
        bool looked = false;
        int frames = 0;
        MainJobOptions options;
        options.DataDir = dir;
        options.TimeoutSeconds = 20;
        std::vector<std::string> seen;
        options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
            ++frames;
            if (!arrived) return true;
            AppTesting::NoteScreen(seen);
            auto* controller = Modules::SceneController::Instance();
            if (seen.back() != c.screen || controller->IsBusy()) return frames < 60 * 30;
            // The battle's displays are laid out once it plays.
            if (auto* battle = BattleManager::Instance(); c.screen == std::string("BattleMainScene") && (battle == nullptr || !battle->IsPlay())) {
                return frames < 60 * 30;
            }
            looked = true;
            const eng::GameObject* cameraObject = engine.Find(c.camera);
            EXPECT_TRUE(cameraObject != nullptr && cameraObject->GetComponent<eng::Camera>() != nullptr) << c.camera;
            const eng::GameObject* target = engine.Find(c.target);
            const auto* rect = target != nullptr ? target->GetComponent<eng::RectTransform>() : nullptr;
            EXPECT_NE(rect, nullptr);
            if (rect == nullptr) return false;
            EXPECT_TRUE(target->ActiveInHierarchy());
            // On the job's small headless screen.
            const auto width = static_cast<float>(engine.GetDevice().ScreenWidth());
            const auto height = static_cast<float>(engine.GetDevice().ScreenHeight());
            const auto [low, high] = ScreenBox(*rect);
            EXPECT_GT(high.x - low.x, 2) << low.x << " " << high.x;
            EXPECT_GT(high.y - low.y, 2) << low.y << " " << high.y;
            EXPECT_TRUE(low.x >= -1 && low.y >= -1 && high.x <= width + 1 && high.y <= height + 1)
                << low.x << "," << low.y << " " << high.x << "," << high.y;
            return false;
        };
        EXPECT_EQ(RunMainJob(options, out, err), 0) << err.str();
        EXPECT_TRUE(looked) << testing::PrintToString(seen);
    }
}

TEST_F(TutorialThroughTheProgram, EveryBattlePathTheOverlayFocusesNamesAShownControlOfTheBattleScreen) {
    LookUpOnTheProgramsScreens(*this, {
        {Status::PrologueFinished, "BattleMainScene", Tutorial::BattleHUDCameraPath, Tutorial::BattleHandsPanelPath},
        {Status::PrologueFinished, "BattleMainScene", Tutorial::BattleHUDCameraPath, Tutorial::BattleHeaderBattlePointPath},
    });
}

// The root's footer is still a row of bare stand-in buttons: these run once it is laid out.
TEST_F(TutorialThroughTheProgram, TheFooterTabsTheOverlayFocusesAreShownOnHome) {
    LookUpOnTheProgramsScreens(*this, {
        {Status::DebugMode, "HomeScene", Tutorial::HeaderFooterCameraPath, Tutorial::FooterHomeTabPath},
        {Status::DebugMode, "HomeScene", Tutorial::HeaderFooterCameraPath, Tutorial::FooterDeckTabPath},
    });
}

}  // namespace
