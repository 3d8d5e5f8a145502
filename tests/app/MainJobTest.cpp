// The program's main job: the title to home on the built-in data, headless on a virtual clock.

#include "ProgramTest.h"
#include "ScreenTrail.h"
#include "app/Cli.h"
#include "app/ClientStartup.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "battle_core/control/BattleManager.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"
#include "services/TimeManager.h"
#include "frame/CommonDialog.h"
#include "playerdata/PlayerDataManager.h"
#include "masterdata/MasterData.h"
#include "masterdata/LeagueInfoList.h"
#include "frame/CardWidgets.h"
#include "frame/DialogContent.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Widgets.h"
#include "frame/SceneController.h"
#include "home/HomeScene.h"
#include "title/TopSceneComponent.h"
#include <algorithm>
#include "webapi/HttpUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstddef>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace Zorvane::App;

// Keeps the two output streams as members, so a test can read what the last run printed, and tests
// that call RunMainJob themselves can pass the same streams.
class MainJob : public AppTesting::ProgramTest {
protected:
    // Both streams are emptied first, so tests that run the program several times in a loop check
    // the output of the latest run alone.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunMain(args, out, err, false);
    }
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(MainJob, AFreshFolderReachesHomeWithTheDummyPlayerAndItsSummary) {
    ASSERT_EQ(Run({"--data-dir", dir.string()}), ExitOk) << err.str();
    // The line ends inside the searched texts matter: they make sure that the screen name or the
    // percentage is the last thing on its line.
    const std::string text = out.str();
    EXPECT_NE(text.find("screen: Top\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bar 100%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("screen: Home\n"), std::string::npos) << text;
    EXPECT_NE(text.find("home: player *"), std::string::npos) << text;
    for (const char* line : {"slot 1: chest 102, locked", "slot 3: chest 101, ready to open", "slot 4: empty",
                             "bonus chest: 1 in stock", "battle-point chest: 120 points", "badges: presents"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // Everything lives under the data folder: the preferences and the mirrored data.
    EXPECT_TRUE(fs::exists(dir / "prefs.json"));
    EXPECT_TRUE(fs::exists(dir / "cache" / "production_Download" / "data" / "version.txt"));
}

TEST_F(MainJob, HomeShowsTheEmblemOfThePlayersLeagueFromTheBuiltInContent) {
    std::vector<std::string> errors;
    // The sink is shared by the whole process and holds a reference to the local list, so it must
    // be taken out again before the test returns.
    Modules::Common::Log::SetSink([&errors](Modules::Common::LogLevel level, std::string_view message) {
        if (level == Modules::Common::LogLevel::Error) errors.emplace_back(message);
    });
    const int code = Run({"--data-dir", dir.string()});
    // Reset ahead of the assertion, because a failing ASSERT leaves the function at once and the
    // sink would keep a dangling reference.
    Modules::Common::Log::SetSink({});
    ASSERT_EQ(code, ExitOk) << err.str();
    // Other error messages are let through; just those that mention the emblem fail the test.
    for (const std::string& line : errors) {
        EXPECT_EQ(line.find("Emblem"), std::string::npos) << line;
    }
}

// The emblem names the league and class of the player's rating by the loaded league list.
TEST_F(MainJob, HomesEmblemShowsTheLeagueAndClassOfThePlayersRating) {
    MainJobOptions options;
    options.DataDir = dir;
    const Modules::Common::Emblem* emblem = nullptr;
    // The two pairs start out different, so a callback that finds no emblem or no league row
    // cannot pass by comparing untouched values.
    std::pair<std::int32_t, std::int32_t> shown{-2, -2}, expected{-3, -3};
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        auto* home = Modules::Home::HomeScene::Instance();
        emblem = home != nullptr ? home->GetGameObject().GetComponentInChildren<Modules::Common::Emblem>() : nullptr;
        if (emblem != nullptr) {
            // The numbers are copied while home is alive. After the run the emblem pointer is
            // compared with null and not followed.
            shown = {emblem->League(), emblem->ClassId()};
            const auto rating = Modules::PlayerDataManager::Instance()->PlayerData->Player.RatingPoint;
            const auto* row = Modules::MasterData::Instance()->LeagueInfoList()->GetByRatingPoint(rating);
            if (row != nullptr) expected = {row->League, row->ClassNo};
        }
        // One look on the first frame after arrival is enough, so the job is told to stop.
        return false;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    ASSERT_NE(emblem, nullptr);
    EXPECT_EQ(shown, expected);
}

// In a child process that the kernel kills at its first internet socket: the local debug mode
// reads only file:// and talks to no server.
TEST_F(MainJob, TheLocalDebugModeOpensNoInternetSocket) {
    // A seccomp filter cannot be removed once installed and its verdict here kills the whole
    // process, so it is set up in a child and the test runner stays unrestricted.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The jump numbers count instructions to skip. A call other than socket skips four and
        // lands on ALLOW. For socket the first argument is loaded: AF_INET skips one and lands on
        // KILL, AF_INET6 falls through to KILL, and another family, such as AF_UNIX, skips one to
        // ALLOW. Adding or removing an instruction means recounting these.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 4),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET6, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // Without no-new-privileges an ordinary user may not install a filter. Exit code 3 tells
        // the parent that the filter could not be set, which is different from the exit codes the
        // program run gives.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(3);
        }
        ::_exit(Run({"--data-dir", dir.string()}));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the exit code, which has a meaning only when the child ended by itself.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status) << ": an internet socket was opened";
    ASSERT_TRUE(WIFEXITED(status));
    // A kernel or container that refuses filters leaves nothing to test, so the test is skipped
    // rather than failed.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no seccomp filters here";
    EXPECT_EQ(WEXITSTATUS(status), ExitOk);
}

TEST_F(MainJob, NoHomeWithinTheTimeOutExitsOneNamingTheState) {
    // A twentieth of a second is too short to reach home, so the run ends in the time-out's error
    // line. That line must carry the state and the error flags as well as the limit.
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--timeout", "0.05"}), ExitFailure);
    EXPECT_NE(err.str().find("no home within"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("state "), std::string::npos);
    EXPECT_NE(err.str().find("error flags "), std::string::npos);
}

TEST_F(MainJob, AnAccountFileThatIsNotIdColonTokenFailsWithoutEchoingIt) {
    fs::create_directories(dir);
    const auto file = dir / "account";
    // One text for each way to break the form: no colon at all, an id that is no number, an empty
    // id, and an empty token.
    for (const std::string text : {"secret-token-only", "abc:secret-token", ":secret-token", "12:"}) {
        // The temporary stream truncates the old text and closes at the end of this statement, so
        // the file is complete when the run opens it.
        std::ofstream(file) << text;
        EXPECT_EQ(Run({"--api-server", "http://127.0.0.1:1", "--resource-server", "http://127.0.0.1:1",
                       "--account-file", file.string(), "--data-dir", dir.string()}),
                  ExitFailure)
            << text;
        EXPECT_EQ(err.str().find("secret"), std::string::npos) << err.str();
        EXPECT_EQ(out.str().find("secret"), std::string::npos) << out.str();
    }
}

// Refused before anything is stored or sent: one line that names the file, and no preferences.
TEST_F(MainJob, AnAccountFileThatIsAFolderTooLargeOrHoldsALineBreakOrNulIsRefusedAtOnce) {
    fs::create_directories(dir);
    const auto file = dir / "account";
    // The limit is tested from just above: 3 bytes of id and colon plus 4094 make 4097, one more
    // than 4 KiB. The text with the NUL is built with its length, 14, because a plain literal
    // would stop at the NUL and lose the rest.
    const struct {
        const char* name;
        std::string text;  // empty: a folder
        const char* why;
    } cases[] = {
        {"a folder", "", "is a folder"},
        {"10 MiB", "42:" + std::string(10 << 20, 's'), "larger than 4 KiB"},
        {"just over 4 KiB", "42:" + std::string(4094, 's'), "larger than 4 KiB"},
        {"CR inside", "42:secret\rmore", "more than one line or a NUL"},
        {"LF inside", "42:secret\nmore\n", "more than one line or a NUL"},
        {"NUL inside", std::string("42:secret\0more", 14), "more than one line or a NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a folder under this name, which could not be opened for writing as
        // a file. The home folder goes too, so a prefs.json found later can come only from this
        // case's run.
        fs::remove_all(file);
        fs::remove_all(dir / "home");
        if (c.text.empty()) {
            fs::create_directories(file);
        } else {
            std::ofstream(file, std::ios::binary) << c.text;
        }
        EXPECT_EQ(Run({"--api-server", "http://127.0.0.1:1", "--resource-server", "http://127.0.0.1:1",
                       "--account-file", file.string(), "--data-dir", (dir / "home").string()}),
                  ExitFailure);
        const std::string text = err.str();
        // Exactly one line also means that the refusal comes without a separate warning about the
        // file's permissions.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text.substr(0, 300);
        EXPECT_NE(text.find("'" + file.string() + "' "), std::string::npos) << text.substr(0, 300);
        EXPECT_NE(text.find(c.why), std::string::npos) << text.substr(0, 300);
        EXPECT_EQ(text.find("secret"), std::string::npos);
        // The oversized tokens are made of this one letter, so a run of it in the error would mean
        // that part of the token was printed.
        EXPECT_EQ(text.find("sss"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "home" / "prefs.json"));
    }
    // The line's own ending is no line break inside the token, and exactly 4 KiB is still a file.
    for (const std::string& text : {std::string("42:token\r\n"), "42:" + std::string(4093, 't')}) {
        // The second text is 3 + 4093 = 4096 bytes, exactly at the limit that the 4097-byte case
        // above exceeds by one.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // Made private because the check below looks for the words "account file", which the
        // permission warning would also contain.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        Run({"--api-server", "http://127.0.0.1:1", "--resource-server", "http://127.0.0.1:1", "--account-file",
             file.string(), "--data-dir", (dir / "home").string(), "--timeout", "0.05"});
        EXPECT_EQ(err.str().find("account file"), std::string::npos) << text.size() << " " << err.str();
        // Running into the time-out is the sign of acceptance here: a refused file would have
        // ended the run earlier with a different message.
        EXPECT_NE(err.str().find("no home within"), std::string::npos) << err.str();
    }
}

// Readable by group or others: a warning, and the account is still used.
TEST_F(MainJob, AnAccountFileOthersMayReadGivesAWarningLine) {
    fs::create_directories(dir);
    const auto file = dir / "account";
    // The read-only mode comes last, since the file is opened for writing again at the start of
    // each round and an ordinary owner could not do that after 0400.
    for (const auto mode : {0600, 0640, 0604, 0400}) {
        SCOPED_TRACE(mode);
        std::ofstream(file, std::ios::trunc) << "42:secret-token\n";
        ::chmod(file.c_str(), static_cast<mode_t>(mode));
        Run({"--api-server", "http://127.0.0.1:1", "--resource-server", "http://127.0.0.1:1", "--account-file",
             file.string(), "--data-dir", (dir / "home").string(), "--timeout", "0.05"});
        const bool warned = err.str().find("zorvane: warning: the account file '" + file.string() +
                                           "' is readable by group or others") != std::string::npos;
        // The mask 044 holds the read bits of group and others: 0640 leaves 040 and 0604 leaves
        // 004, so both warn, while 0600 and 0400 leave zero.
        EXPECT_EQ(warned, (mode & 044) != 0) << err.str();
        EXPECT_NE(err.str().find("no home within"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("secret"), std::string::npos);
    }
}

// The folder's owner chose its mode; only a folder the program makes is made private.
TEST_F(MainJob, TheDataFolderKeepsAnExistingModeAndAMissingOneIsMadePrivate) {
    for (const int mode : {0500, 0750, 0711, 0700}) {
        SCOPED_TRACE(mode);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::chmod(dir.c_str(), static_cast<mode_t>(mode));
        // The exit code is ignored, because what the run can do in a folder its owner may not
        // write to is not the point; only the mode afterwards counts.
        Run({"--data-dir", dir.string(), "--timeout", "0.05"});
        struct ::stat info {};
        ASSERT_EQ(::stat(dir.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds. Full owner rights are put
        // back right after, so that the next round can remove the folder.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(mode));
        ::chmod(dir.c_str(), 0700);
    }
    fs::remove_all(dir);
    // Two missing levels, so the program has to create the parent as well as the data folder
    // itself.
    const fs::path nested = dir / "made" / "here";
    Run({"--data-dir", nested.string(), "--timeout", "0.05"});
    struct ::stat info {};
    ASSERT_EQ(::stat(nested.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

// Pausing, resuming and checking are spread over three frames, so the engine runs a frame while
// paused and another after the resume before the job is stopped.
TEST_F(MainJob, AResumeTellsHomeOnceThatTheTimeMayHaveJumped) {
    MainJobOptions options;
    options.DataDir = dir;
    int frame = 0;
    std::size_t homeHandlers = 0;
    int notices = 0;
    Modules::Common::Connection counted;
    options.EachFrame = [&](Platform::Engine::Engine& engine, Modules::Common::ManualClock& clock, bool arrived) {
        if (!arrived) return true;
        auto* time = engine.FindObjectOfType<Modules::TimeManager>();
        if (time == nullptr) return false;
        switch (frame++) {
            case 0:
                // Counted before the test connects its own handler, otherwise the test would find
                // itself and pass even if home did not listen.
                homeHandlers = time->OnTimeChanged.HandlerCount();
                counted = time->OnTimeChanged.Connect([&] { ++notices; });
                engine.SetApplicationPaused(true);
                return true;
            case 1:
                // Away for ten minutes: not long enough to go back to the title.
                clock.Advance(Modules::Common::TimeSpan::FromSeconds(600));
                // The resume has to follow the clock's advance: the time away is what passes
                // between the pause and this call.
                engine.SetApplicationPaused(false);
                return true;
            default:
                return false;
        }
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    EXPECT_GE(homeHandlers, 1u) << "home listens to the time manager";
    EXPECT_EQ(notices, 1);
    // A return to the title would print its screen line a second time, after home's.
    EXPECT_EQ(out.str().find("screen: Top\nscreen: Home\nscreen: Top"), std::string::npos) << out.str();
}

TEST(MainJobArgs, TheDataFolderDefaultsToTheUsersDataFolderNeverTheWorkingDirectory) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    const std::string savedXdg = xdg ? xdg : "";
    std::string error;
    ::setenv("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ(ParseMainJobArgs({}, error)->DataDir, fs::path("/srv/xdg/zorvane"));
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The expectation is made just when HOME is an absolute path, since the environment the tests
    // run in may lack one.
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(ParseMainJobArgs({}, error)->DataDir, fs::path(home) / ".local/share/zorvane");
    }
    // A relative XDG_DATA_HOME is not a data folder.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_NE(ParseMainJobArgs({}, error)->DataDir, fs::path("relative/zorvane"));
    // The original pointer is used here only to tell an unset variable from an empty one; its
    // value comes from the copy.
    if (xdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ParseMainJobArgs({"--data-dir", "/x", "--timeout", "2.5"}, error)->TimeoutSeconds, 2.5);
}

TEST(MainJobArgs, TheDesktopLanguageComesFromLang) {
    // Languages other than the two named, the plain C locale and an unset variable, passed as
    // null, all come out as Unknown.
    const struct {
        const char* lang;
        Modules::SystemLanguage expected;
    } cases[] = {
        {"ja_JP.UTF-8", Modules::SystemLanguage::Japanese},
        {"en_US.UTF-8", Modules::SystemLanguage::English},
        {"de_DE.UTF-8", Modules::SystemLanguage::Unknown},
        {"C", Modules::SystemLanguage::Unknown},
        {nullptr, Modules::SystemLanguage::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromLang(c.lang), c.expected) << (c.lang ? c.lang : "unset");
    }
}

}  // namespace

namespace {

class MainJobTutorial : public MainJob {
protected:
    // Writes the state through a short-lived client start on the same prefs.json that a run with
    // this data folder uses. The start object must live across the SetTutorialState call, and it
    // is gone before the test begins its own run.
    void StoreTutorialState(std::int32_t state) {
        fs::create_directories(dir);
        StartupOptions options;
        options.PreferencesFile = dir / "prefs.json";
        ClientStartup start(options);
        Modules::PlayerPrefs::SetTutorialState(state);
    }
};

TEST_F(MainJobTutorial, TheStoredTutorialStateChoosesWhereTheTitleHandsOver) {
    const struct {
        std::int32_t state;
        const char* screen;
    } cases[] = {{0, "screen: Prologue"}, {4096, "tutorial: the first battle starts"}};
    // Each state gets an emptied folder, so nothing from the previous run can influence where the
    // title leads. The run must succeed without home ever being printed, which shows that these
    // screens count as arrivals too.
    for (const auto& c : cases) {
        fs::remove_all(dir);
        StoreTutorialState(c.state);
        EXPECT_EQ(Run({"--data-dir", dir.string(), "--timeout", "20"}), ExitOk) << c.state << err.str();
        EXPECT_NE(out.str().find(c.screen), std::string::npos)
            << c.state << "\n" << out.str() << err.str();
        EXPECT_EQ(out.str().find("screen: Home"), std::string::npos) << c.state;
    }
}

TEST_F(MainJob, WithNoServerTheBattleButtonEndsInTheMatchingErrorWhoseButtonGoesHome) {
    MainJobOptions options;
    options.DataDir = dir;
    std::vector<std::string> seen;
    int frames = 0;
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        auto* controller = Modules::SceneController::Instance();
        AppTesting::NoteScreen(seen);
        // The first frame after arrival is spent on starting the battle; the later ones just watch
        // what follows.
        if (frames++ == 0) {
            Modules::Home::HomeScene::Instance()->OnBattleStart();
            return true;
        }
        if (auto* dialog = dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject());
            dialog != nullptr && dialog->Arguments()) {
            // Dialog titles go into the same list as the screens, which keeps their order. The end
            // test wants more than two entries, so the home the run started from cannot end it.
            seen.push_back("dialog " + dialog->Arguments()->TitleText);
            dialog->OnFirstButton();
            return true;
        }
        // Back home with the dialog gone, or a bound on the wait.
        return !(seen.size() > 2 && seen.back() == "HomeScene" && !controller->IsBusy()) && frames < 60 * 60;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    // Stops here on a short list, because front and back on an empty vector are undefined.
    ASSERT_GE(seen.size(), 3u) << out.str();
    EXPECT_EQ(seen.front(), "HomeScene");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "dialog Matching Failed"), seen.end()) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "HomeScene") << testing::PrintToString(seen);
}

// The same failure as a person meets it: the dialog is painted in front of the matching screen
// (and of the battle loading behind it), and a tap on its button takes the player home.
TEST_F(MainJob, TheMatchingErrorIsPaintedInFrontAndATapOnItsButtonGoesHome) {
    namespace eng = Platform::Engine;
    MainJobOptions options;
    options.DataDir = dir;
    std::vector<std::string> seen;
    int frames = 0;
    int dialogFrames = 0;
    eng::Color32 windowPixel{};
    std::vector<std::string> behind;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        auto* controller = Modules::SceneController::Instance();
        // Back home after the tap, or a bound on the wait.
        const auto goOn = [&] { return !(dialogFrames >= 60 && seen.back() == "HomeScene" && !controller->IsBusy()) && frames < 60 * 60; };
        AppTesting::NoteScreen(seen);
        if (frames++ == 0) {
            Modules::Home::HomeScene::Instance()->OnBattleStart();
            return true;
        }
        auto* dialog = dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject());
        // Frames without a usable dialog come through here, both before it opens and after the tap
        // has closed it, so the check for being home again sits in goOn.
        if (dialog == nullptr || dialog->Button1.Get() == nullptr) return goOn();
        // Counts the frames on which the dialog was present: the first sets the screen size, and
        // the sixtieth takes the picture and taps. The frames between let the dialog be drawn at
        // the new size.
        if (++dialogFrames == 1) {
            // Painted at a window's size from here on.
            engine.GetDevice().SetScreenSize(1334, 750);
        }
        if (dialogFrames == 60) {
            // The picture is taken before the tap in the same frame, while the dialog is still
            // there.
            eng::Texture2D picture(1334, 750);
            engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, 1334, 750}, 0, 0);
            // The dialog's window, at a corner clear of its texts and buttons.
            if (const auto* rect = dialog->AnimationObject->GetComponent<eng::RectTransform>()) {
                // The first corner of the window is turned into screen pixels, and the sample is
                // taken ten pixels to the right and ten up from it.
                const eng::Vector2 low = eng::WorldToScreenPoint(dialog->RootCamera.Get(), rect->GetWorldCorners()[0]);
                windowPixel = picture.GetPixel(static_cast<int>(low.x) + 10, static_cast<int>(low.y) + 10);
            }
            // The screens behind are drawn by cameras behind the dialog's, not over every camera.
            for (const char* path : {"BattleScene/HUD", "MatchingScene/Canvas"}) {
                // A screen that does not exist or is inactive is passed over, so the list holds
                // what is really loaded behind. The test insists on the battle's HUD alone.
                const eng::GameObject* object = engine.Find(path);
                if (object == nullptr || !object->ActiveInHierarchy()) continue;
                behind.push_back(path);
                const eng::Camera* camera = object->GetComponent<eng::Canvas>()->WorldCamera();
                EXPECT_TRUE(camera != nullptr && dialog->RootCamera.Get() != nullptr &&
                            camera->Depth() < dialog->RootCamera->Depth())
                    << path;
            }
            seen.push_back("dialog " + dialog->Arguments()->TitleText);
            // The tap travels through the pointer input instead of calling OnFirstButton directly,
            // so the button has to be reachable on the screen.
            eng::PointerDriver(engine).TapObject(dialog->Button1->GetGameObject());
        }
        return goOn();
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "dialog Matching Failed"), seen.end()) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "HomeScene") << testing::PrintToString(seen);
    // An exact match of the colour: anything painted over the window at that pixel, even half
    // transparent, would change it.
    EXPECT_EQ(windowPixel, eng::Color32::From(Modules::DialogLayout{}.WindowColor));
    EXPECT_NE(std::find(behind.begin(), behind.end(), "BattleScene/HUD"), behind.end()) << "the battle loads behind";
}

// A camera that sees no layer is there for later content or for its depth; clearing the screen
// above another camera, it would wipe what that camera drew (the battle's field and displays sit
// below the root's cameras). Only the lowest may clear: the backdrop under every screen.
TEST_F(MainJob, NoCameraThatSeesNothingWipesWhatTheCamerasBelowDrew) {
    namespace eng = Platform::Engine;
    MainJobOptions options;
    options.DataDir = dir;
    std::vector<std::string> wiping;
    int cameras = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        for (const eng::Camera* camera : engine.Extension<eng::CameraRegistry>().ByDepth()) {
            // The count comes first in the condition so that it goes up for each camera. It is
            // zero for the first in depth order, which leaves the lowest camera out of the check.
            if (cameras++ > 0 && camera->CullingMask() == 0 && camera->ClearFlags() == eng::CameraClearFlags::SolidColor) {
                wiping.push_back(camera->GetGameObject().Name());
            }
        }
        return false;
    };
    RunMainJob(options, out, err);
    // Guards against an empty pass: with no cameras registered, the list of offenders would be
    // empty as well.
    EXPECT_GT(cameras, 2);
    EXPECT_TRUE(wiping.empty()) << testing::PrintToString(wiping);
}

// The program's first frame, drawn on the software surface at the reference size, already shows the
// title's name over its backdrop, not the root's bare backdrop.
TEST_F(MainJob, TheFirstDrawnFrameAlreadyShowsTheTitle) {
    namespace eng = Platform::Engine;
    constexpr int Width = 1334;
    constexpr int Height = 750;
    MainJobOptions options;
    options.DataDir = dir;
    // The callback runs twice: the first call sets the size and brings up the renderer, the second
    // inspects the frame drawn in between. The arrival flag is ignored, since the frame wanted
    // comes before home.
    int calls = 0;
    bool titleStarted = false;
    // Starts at the failing value, so the test cannot pass without the second call having looked.
    bool covered = true;
    int namePixels = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool) {
        if (calls++ == 0) {
            engine.GetDevice().SetScreenSize(Width, Height);
            engine.Extension<eng::SoftwareRenderer>();  // draws from the first frame on
            return true;
        }
        auto* top = Modules::Title::TopSceneComponent::Instance();
        titleStarted = top != nullptr && top->Logic() != nullptr;
        auto* controller = Modules::SceneController::Instance();
        // A missing controller counts as covered.
        covered = controller == nullptr || controller->ChangeSceneMask->ChangeSceneMaskCanvas->ActiveSelf();
        eng::Texture2D picture(Width, Height);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        const eng::Color32 name = eng::Color32::From(Modules::Title::TopSceneLayout{}.NameColor);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const eng::Color32 c = picture.GetPixel(x, y);
                // Each channel may differ by up to 24 either way, which admits slightly blended
                // pixels. The subtraction is done in int, so it may go negative, and the bool adds
                // one for each match.
                namePixels += std::abs(c.r - name.r) <= 24 && std::abs(c.g - name.g) <= 24 && std::abs(c.b - name.b) <= 24;
            }
        }
        return false;
    };
    RunMainJob(options, out, err);
    ASSERT_EQ(calls, 2);
    EXPECT_TRUE(titleStarted);
    EXPECT_FALSE(covered);
    // Out of 1334 x 750 = 1,000,500 pixels, about one in five hundred must carry the name's
    // colour, more than a few stray matches would give.
    EXPECT_GT(namePixels, 2000);
}

TEST_F(MainJob, TheDebugMenusRequestDelayReachesTheRunningQueue) {
    MainJobOptions options;
    options.DataDir = dir;
    std::vector<double> delays;
    // Two frames give the four values. The first reads 0, switches the delay on when the list
    // holds one entry, and reads 1. The second still reads 1, switches it off because the list now
    // holds three, and reads 0. With four entries the run stops.
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        auto* queue = Modules::HttpUtilities::Instance();
        if (queue == nullptr) return false;
        delays.push_back(queue->APIDelay());
        Modules::PlayerPrefs::SetWebAPIDelay(delays.size() == 1);
        delays.push_back(queue->APIDelay());
        return delays.size() < 4;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    EXPECT_EQ(delays, (std::vector<double>{0.0, 1.0, 1.0, 0.0}));
}

TEST_F(MainJobTutorial, TheFirstTutorialBattleSetsUpOverTheLoadedMasterData) {
    // The state must be stored before the job starts, since the title reads it to choose the first
    // tutorial battle over home.
    StoreTutorialState(4096);
    MainJobOptions options;
    options.DataDir = dir;
    options.TimeoutSeconds = 20;
    int frames = 0;
    bool playing = false;
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        auto* battle = Modules::BattleCore::BattleManager::Instance();
        playing = battle != nullptr && battle->GetStatus() == Modules::BattleCore::BattleManager::Status::Play;
        // Ends as soon as the battle is in play, or after 1200 frames; in the second case playing
        // stays false and the test fails with the output.
        return !playing && ++frames < 60 * 20;
    };
    ASSERT_EQ(RunMainJob(options, out, err), ExitOk) << err.str();
    EXPECT_TRUE(playing) << out.str() << err.str();
}

}  // namespace

namespace {

// Width and height from a PNG's header; zero when the file is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A PNG opens with 8 signature bytes, then the length and the type of its first chunk with 4
    // bytes each, so the width starts at byte 16 and the height at byte 20. These 24 bytes are all
    // that is needed, and a shorter file fails the read.
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N') return {0, 0};
    // PNG numbers are stored with the highest byte first: 00 00 05 36 is 5 x 256 + 54 = 1334.
    // Widening before the shift keeps a high byte of 0x80 or more from overflowing a signed int.
    const auto be = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 | std::uint32_t(header[at + 2]) << 8 |
               std::uint32_t(header[at + 3]);
    };
    return {be(16), be(20)};
}

TEST_F(MainJob, TheScreenshotSavesHomeDrawnOnTheSoftwareSurface) {
    // The picture lies beside the data folder, not in it, so the test deletes it by itself at the
    // end.
    const auto picture = dir.string() + ".png";
    ASSERT_EQ(Run({"--data-dir", dir.string(), "--screenshot", picture}), ExitOk) << err.str();
    EXPECT_NE(out.str().find("screen: Home"), std::string::npos);
    EXPECT_EQ(PngSize(picture), std::make_pair(1334u, 750u));
    // Home's text makes the picture far from one flat colour, which packs into a few hundred bytes.
    EXPECT_GT(fs::file_size(picture), 10'000u);
    fs::remove(picture);
}

// As for the battle: no display is the caller's condition (exit 2), in one line.
TEST_F(MainJob, WithoutADisplayTheWindowSaysSoInOneLineAndExitsTwo) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before the variable is removed, since the pointer from getenv may not outlive that.
    const std::string display = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const int code = Run({"--data-dir", dir.string(), "--window"});
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(code, ExitUsage);
    EXPECT_EQ(out.str(), "");
    const std::string line = err.str();
    // A search from the back that may start only at position 0 finds the text just when the line
    // begins with it.
    EXPECT_EQ(line.rfind("zorvane: window: no display can be opened", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
}

TEST_F(MainJob, InAWindowItShowsTheTitleThenHome) {
    const char* display = std::getenv("DISPLAY");
    const char* ci = std::getenv("CI");
    if (display == nullptr || display[0] == 0) {
        // On CI a missing display is a failure, because a skip there would let the window tests
        // drop out unnoticed.
        if (ci != nullptr && std::string(ci) == "true") FAIL() << "CI has no display for the window tests";
        GTEST_SKIP() << "no display";
    }
    const auto picture = dir.string() + "-window.png";
    ASSERT_EQ(Run({"--data-dir", dir.string(), "--window", "--screenshot", picture}), ExitOk) << err.str();
    const std::string text = out.str();
    // A missing title gives npos, the largest value, and fails this comparison. A missing home
    // would satisfy it, which is why home is looked for again on its own.
    EXPECT_LT(text.find("screen: Top"), text.find("screen: Home")) << text;
    EXPECT_NE(text.find("screen: Home"), std::string::npos) << text;
    EXPECT_EQ(PngSize(picture), std::make_pair(1334u, 750u));
    fs::remove(picture);
}

}  // namespace

namespace {

TEST_F(MainJob, AStartThatCannotBeMadeEndsTheScreenshotRunWithExitOne) {
    // No built-in data: the start fails inside the window layer's loop, which must still end.
    Modules::AssetsUtility::SetBuiltinDataFolder(dir / "nothing" / "masterdata");
    // The screenshot option is what sends the run through the window layer's loop without needing
    // a display.
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--screenshot", dir.string() + ".png"}), ExitFailure);
    EXPECT_NE(err.str().find("the client failed"), std::string::npos) << err.str();
    // Removing a file that was not written is no error, so this works whether or not the failed
    // run left a picture.
    fs::remove(dir.string() + ".png");
}

}  // namespace
