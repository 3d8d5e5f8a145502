// The back key in the running program: pressed through the engine's input, where a window's
// Escape lands, it reaches the top popup, then home, as a person meets them.

#include "ProgramTest.h"
#include "ScreenTrail.h"
#include "app/Cli.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "foundation/Clock.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "menu/MenuDialogScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;
using Modules::CommonDialogTemplate;
using Modules::SceneController;

// Each test sets an EachFrame callback and then calls RunMainJob, which drives it. Returning true
// asks for another frame, false ends the run. The callback is a small state machine: it acts in
// one phase and checks the outcome in a later settled frame, so input has time to take effect.
class MainJobBackKey : public AppTesting::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        options.DataDir = dir;
    }
    // Only queues the key. The result must be looked for in a later frame, never straight after
    // this call.
    static void Back(eng::Engine& engine) { engine.Extension<eng::EventSystem>().QueueBackKey(); }
    // Nothing opening, closing or loading: what a person could press now.
    static bool Settled() {
        // The null check comes first, and the callbacks rely on it: they use Instance() unchecked,
        // but only after Settled() has returned true.
        const SceneController* c = SceneController::Instance();
        return c != nullptr && !c->IsBusy() && c->QueueCount() == 0 && !c->InputMask->Blocked();
    }
    // Null means either no popup at all or a top popup of another type. A phase that needs an
    // empty popup stack must therefore test the popup object itself.
    static CommonDialogTemplate* TopDialog() {
        return dynamic_cast<CommonDialogTemplate*>(SceneController::Instance()->CurrentPopupObject());
    }

    MainJobOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(MainJobBackKey, ClosesTheTopPopupThenHomeAsksToQuitAndTheQuitButtonQuits) {
    std::vector<std::string> steps;
    int phase = 0;
    int frames = 0;
    // The headless job itself asks to quit once home shows: only a further ask counts.
    int quitsBefore = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        // Frames are counted from arrival only. A phase that never completes ends the run here
        // after 3600 frames, and the short steps list then fails the comparison below.
        if (++frames > 60 * 60) return false;
        if (!Settled()) return true;
        Modules::PopupBase* top = SceneController::Instance()->CurrentPopupObject();
        CommonDialogTemplate* dialog = TopDialog();
        switch (phase) {
            case 0:
                AppTesting::NoteScreen(steps);
                Modules::Menu::MenuDialogScene::Popup();
                phase = 1;
                break;
            case 1:
                // Breaking without changing the phase is how a step waits: the same case runs
                // again on the next settled frame.
                if (dynamic_cast<Modules::Menu::MenuDialogScene*>(top) == nullptr) break;
                steps.push_back("menu");
                Back(engine);
                phase = 2;
                break;
            case 2:
                // Tests top rather than dialog, because dialog is also null while a popup of
                // another type is still open.
                if (top != nullptr) break;
                steps.push_back("closed");
                Back(engine);
                phase = 3;
                break;
            case 3:
                if (dialog == nullptr) break;
                steps.push_back("asked " + dialog->Arguments()->TitleText);
                // The question has an X: the back key presses it and only closes the question.
                Back(engine);
                phase = 4;
                break;
            case 4:
                if (top != nullptr) break;
                steps.push_back("closed");
                Back(engine);
                phase = 5;
                break;
            case 5:
                if (dialog == nullptr) break;
                // Read just before the tap, so that earlier requests drop out. With a count of 1
                // here, the last phase waits until it is no longer 1.
                quitsBefore = engine.GetDevice().QuitRequests();
                steps.push_back("asked " + dialog->Arguments()->TitleText);
                eng::PointerDriver(engine).TapObject(dialog->Button2_2->GetGameObject());
                phase = 6;
                break;
            default:
                if (engine.GetDevice().QuitRequests() == quitsBefore) break;
                steps.push_back("quit");
                return false;
        }
        return true;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    // The second "asked Quit" shows that the back key on the first question left the program
    // running and able to ask again.
    EXPECT_EQ(steps, (std::vector<std::string>{"HomeScene", "menu", "closed", "asked Quit", "closed", "asked Quit", "quit"}));
}

// The replay list is a top screen of the footer: past its first-visit note, the back key asks to
// quit there as on home.
TEST_F(MainJobBackKey, TheReplayListAsksToQuitAsHomeDoes) {
    std::vector<std::string> steps;
    int phase = 0;
    int frames = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        if (++frames > 60 * 60) return false;
        if (!Settled()) return true;
        CommonDialogTemplate* dialog = TopDialog();
        const auto* current = SceneController::Instance()->CurrentScene().get();
        switch (phase) {
            case 0:
                Modules::MenuServices::BattleRecord(Modules::RecordType::Single);
                phase = 1;
                break;
            case 1:
                // The screen change takes several frames and the old scene may still be current,
                // so the key must wait for the scene's name.
                if (current == nullptr || current->Name != "BattleRecord") break;
                // The note has to go first, or the back key would reach it instead of the screen.
                // The phase stays at 1, so the next settled frame checks again, and a run without
                // a note goes straight on.
                if (dialog != nullptr) {
                    // The first-visit note, closed by its button.
                    eng::PointerDriver(engine).TapObject(dialog->Button1->GetGameObject());
                    break;
                }
                steps.push_back("replays");
                Back(engine);
                phase = 2;
                break;
            default:
                if (dialog == nullptr) break;
                steps.push_back("asked " + dialog->Arguments()->TitleText);
                return false;
        }
        return true;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    EXPECT_EQ(steps, (std::vector<std::string>{"replays", "asked Quit"}));
}

// Every dialog of the built-in table that shows an X closes on it and on the back key, opened the
// way the request queue opens dialogs by name; one without an X stays and shows the hint instead.
TEST_F(MainJobBackKey, TheXOfEveryBuiltInDialogThatHasOneClosesItAsTheBackKeyDoes) {
    std::ifstream file(fs::path(ZV_SOURCE_DIR) / "data/masterdata/dialog.json");
    ASSERT_TRUE(file);
    std::stringstream json;
    json << file.rdbuf();
    std::vector<std::string> names(Modules::CommonDialog::Names().begin(), Modules::CommonDialog::Names().end());
    // Pins the size of the table: adding or removing a dialog means changing this number.
    ASSERT_EQ(names.size(), 75u);
    // One record per dialog name. codes collects the answers of both openings, so a dialog with an
    // X should end with two entries.
    struct Seen {
        std::string name;
        bool x = false;
        bool closedByX = false;
        bool closedByBack = false;
        std::vector<Modules::ButtonCode> codes;
    };
    std::vector<Seen> seen;
    std::size_t next = 0;
    int phase = 0;
    int frames = 0;
    // Declared outside the callback so that the same host serves every frame of the run.
    Modules::FrameWebAPIHost host;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        // The limit covers the whole table: 14400 frames over 75 dialogs leaves 192 for each.
        if (++frames > 60 * 60 * 4) return false;
        if (!Settled()) return true;
        CommonDialogTemplate* dialog = TopDialog();
        switch (phase) {
            case 0:  // open the next one
                if (next == names.size()) return false;
                // next advances before the opening is tried, so a name that fails to open is
                // reported once and phase 0 moves on to the following one.
                seen.push_back(Seen{names[next++], false, false, false, {}});
                // The handler looks up seen.back() when it runs, not when the dialog opens. This
                // survives the vector growing, but a code must arrive before the next name is
                // pushed or it would be booked to that one.
                if (!host.OpenDialog(seen.back().name, [&](Modules::ButtonCode code) { seen.back().codes.push_back(code); })) {
                    ADD_FAILURE() << seen.back().name << " is not in the built-in table";
                    break;
                }
                phase = 1;
                break;
            case 1:  // its X, tapped
                if (dialog == nullptr) break;
                seen.back().x = dialog->CloseButton->GetGameObject().ActiveInHierarchy();
                // Without an X there is nothing to tap, so the back key is tried on this first
                // opening and phases 2 and 3 are skipped.
                if (!seen.back().x) {
                    Back(engine);
                    phase = 4;
                    break;
                }
                eng::PointerDriver(engine).TapObject(dialog->CloseButton->GetGameObject());
                phase = 2;
                break;
            case 2:  // closed: again, for the back key
                // Settled() has already ruled out a closing animation, so a null dialog here means
                // the tap closed it. One that stayed is cleared before the reopening, keeping the
                // two trials apart.
                seen.back().closedByX = dialog == nullptr;
                if (dialog != nullptr) Modules::SceneController::Instance()->CloseAllPopups();
                host.OpenDialog(seen.back().name, [&](Modules::ButtonCode code) { seen.back().codes.push_back(code); });
                phase = 3;
                break;
            case 3:
                if (dialog == nullptr) break;
                Back(engine);
                phase = 4;
                break;
            default:
                // Both routes end here. A dialog without an X is expected to be still open, so it
                // is removed before the next name.
                seen.back().closedByBack = dialog == nullptr;
                if (dialog != nullptr) Modules::SceneController::Instance()->CloseAllPopups();
                phase = 0;
        }
        return true;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    // Shows that every name was reached before the frame limit.
    ASSERT_EQ(seen.size(), names.size());
    int withX = 0;
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        // The closing quote is part of the search, so a name that is the beginning of a longer one
        // does not match it. The spacing must be exactly as in the file.
        const std::size_t row = json.str().find("\"key\": \"" + s.name + "\"");
        ASSERT_NE(row, std::string::npos);
        // Takes the text from the key up to the next closing brace, so the flag must follow the
        // key within the same flat object.
        const std::string line = json.str().substr(row, json.str().find('}', row) - row);
        const bool rowHasX = line.find("\"enable_close_button\": true") != std::string::npos;
        EXPECT_EQ(s.x, rowHasX);
        if (rowHasX) {
            ++withX;
            EXPECT_TRUE(s.closedByX);
            EXPECT_TRUE(s.closedByBack);
            // One code from the tap and one from the back key: both must report the same button.
            EXPECT_EQ(s.codes, (std::vector<Modules::ButtonCode>{Modules::ButtonCode::CloseButton, Modules::ButtonCode::CloseButton}));
        } else {
            EXPECT_FALSE(s.closedByBack) << "without an X the back key only shows the hint";
            // Also holds CloseAllPopups to reporting no button, since it is what removed these
            // dialogs.
            EXPECT_TRUE(s.codes.empty());
        }
    }
    // If no row carried the flag, the checks for an X would never run and the loop could still
    // pass.
    EXPECT_GT(withX, 0);
}

}  // namespace
