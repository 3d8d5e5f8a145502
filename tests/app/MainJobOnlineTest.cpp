// The main job's online path against the loopback game API and resource servers: the account from
// its file, the login, the mirror of the served data and home.

#include "app/Cli.h"
#include "assets/AssetsUtility.h"
#include "support/GameApiServer.h"
#include "support/ResourceServer.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Zorvane::App;

TEST(MainJobOnline, AStoredAccountLogsInMirrorsTheServedDataAndReachesHome) {
    TestSupport::GameApiServer server;
    TestSupport::ResourceServer resources;
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(resources.Running());
    const fs::path data = fs::path(ZV_PROGRAM_DATA);
    ASSERT_GT(resources.Tree("dir " + (data / "mirror" / "data").string()), 0);
    // The client resource version the login names is the served "version.txt".
    server.Defaults(R"({"resource_version_client":"builtin","resource_version":"server-v1"})");
    server.Script("/player_login",
                  R"([{"meta":{"player_id":42},"extra":{"access_token":"fresh-secret","player_data":{"player":{"id":42,"name":"Online"}}}}])");

    const fs::path dir = fs::temp_directory_path() / ("zv_mainjob_online_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "account") << "42:stored-secret\n";
    // Readable by others: a warning, and the account still logs in.
    fs::permissions(dir / "account", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                         fs::perms::others_read);
    const fs::path saved = Modules::AssetsUtility::BuiltinDataFolder();
    Modules::AssetsUtility::SetBuiltinDataFolder(data / "masterdata");
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunMain({"--api-server", server.Url("http") + "/api", "--resource-server", resources.Root(),
                              "--account-file", (dir / "account").string(), "--data-dir", (dir / "home").string()},
                             out, err, false);
    Modules::AssetsUtility::SetBuiltinDataFolder(saved);
    EXPECT_EQ(code, ExitOk) << out.str() << err.str();
    EXPECT_NE(out.str().find("screen: Home"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("home: player Online"), std::string::npos) << out.str();
    EXPECT_EQ(server.Count("/player_login"), 1);
    EXPECT_NE(err.str().find("zorvane: warning: the account file"), std::string::npos) << err.str();
    // The tokens reach neither the console nor the data folder's listing.
    for (const char* secret : {"stored-secret", "fresh-secret"}) {
        EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
        EXPECT_EQ(err.str().find(secret), std::string::npos) << secret;
    }
    EXPECT_TRUE(fs::exists(dir / "home" / "cache" / "production_Download" / "data" / "version.txt"));
    fs::remove_all(dir);
}

// The logged-in player's title with the resource servers as the test sets them.
class MainJobOnlineTitle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        ASSERT_TRUE(resources.Running());
        ASSERT_GT(resources.Tree("dir " + (fs::path(ZV_PROGRAM_DATA) / "mirror" / "data").string()), 0);
        server.Defaults(R"({"resource_version_client":"builtin","resource_version":"server-v1"})");
        server.Script("/player_login",
                      R"([{"meta":{"player_id":42},"extra":{"access_token":"fresh","player_data":{"player":{"id":42,"name":"Online"}}}}])");
        dir = fs::temp_directory_path() / ("zv_mainjob_online_title_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "account") << "42:stored-secret\n";
        fs::permissions(dir / "account", fs::perms::owner_read | fs::perms::owner_write);
        saved = Modules::AssetsUtility::BuiltinDataFolder();
        Modules::AssetsUtility::SetBuiltinDataFolder(fs::path(ZV_PROGRAM_DATA) / "masterdata");
    }
    void TearDown() override {
        Modules::AssetsUtility::SetBuiltinDataFolder(saved);
        fs::remove_all(dir);
    }
    std::vector<std::string> Args(const std::string& timeout) const {
        return {"--api-server", server.Url("http") + "/api", "--resource-server", resources.Root(), "--account-file",
                (dir / "account").string(), "--data-dir", (dir / "home").string(), "--timeout", timeout};
    }
    TestSupport::GameApiServer server;
    TestSupport::ResourceServer resources;
    fs::path dir;
    fs::path saved;
};

// The time-out comes while the title's mirror waits for the manifest: the run ends with its error
// line, and the mirror's request is given up on a client that is still there. Freed memory is
// filled in the child, so a use after the free crashes it even without the sanitizers.
TEST_F(MainJobOnlineTitle, ATimeOutDuringTheDownloadEndsWithoutTouchingFreedClients) {
    resources.Fault("qzsync.manifest", "slow");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::mallopt(M_PERTURB, 0xA5);
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunMain(Args("5"), out, err, false);
        ::_exit(code == ExitFailure && err.str().find("no home within") != std::string::npos ? 7 : 8);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7) << "the time-out's error line and exit 1";
    bool asked = false;
    for (const auto& request : resources.Requests()) asked = asked || request.path == "/qzsync.manifest";
    EXPECT_TRUE(asked) << "the manifest was in flight";
}

// A manifest that would write outside the data folder: the error line says so, not only a flag.
TEST_F(MainJobOnlineTitle, ARefusedManifestIsNamedInTheErrorLine) {
    resources.Manifest("version.txt\t1\tx\n../outside.txt\t1\tx\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunMain(Args("120"), out, err, false), ExitFailure);
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("error flags 2 (the resource manifest was refused: row 2 names a path outside the data "
                        "folder: \"../outside.txt\")"),
              std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(dir / "home" / "cache" / "outside.txt"));
}

}  // namespace
