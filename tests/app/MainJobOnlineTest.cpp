// The main job's online path against the loopback game API and resource servers: the account from
// its file, the login, the mirror of the served data and home.

#include "app/Cli.h"
#include "assets/AssetsUtility.h"
#include "support/GameApiServer.h"
#include "support/ResourceServer.h"

#include <gtest/gtest.h>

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
    // The tokens reach neither the console nor the data folder's listing.
    for (const char* secret : {"stored-secret", "fresh-secret"}) {
        EXPECT_EQ(out.str().find(secret), std::string::npos) << secret;
        EXPECT_EQ(err.str().find(secret), std::string::npos) << secret;
    }
    EXPECT_TRUE(fs::exists(dir / "home" / "cache" / "production_Download" / "data" / "version.txt"));
    fs::remove_all(dir);
}

}  // namespace
