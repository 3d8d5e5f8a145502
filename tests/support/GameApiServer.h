#pragma once
// The loopback game API peer (tests/servers/game_api/server.js): scripted replies per path and attempt,
// and the record of every request it received.

#include "json/JsonMapper.h"
#include "support/NodeTestServer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// A fixed signing key for tests only; the deployment's key is a build setting.
inline constexpr const char* kTestSigningKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

struct ServerRecord {
    int64_t time = 0;
    std::string method;
    std::string url;
    std::string path;
    std::string body;
    std::map<std::string, std::string> headers;
    bool signatureOk = false;

    ZV_JSON_RECORD(ServerRecord,
        ZV_JSON_MEMBER(time),
        ZV_JSON_MEMBER(method),
        ZV_JSON_MEMBER(url),
        ZV_JSON_MEMBER(path),
        ZV_JSON_MEMBER(body),
        ZV_JSON_MEMBER(headers),
        ZV_JSON_MEMBER(signatureOk))
};

class GameApiServer : public NodeTestServer {
public:
    explicit GameApiServer(std::vector<std::string> extraArgs = {})
        : NodeTestServer("game_api", WithKey(std::move(extraArgs)), /*needsPackages=*/false) {}

    // Replies for the next attempts of path, as a JSON array text.
    void Script(const std::string& path, const std::string& replies) {
        EXPECT_EQ(Control("script " + path + " " + replies), "ok script");
    }
    // The replay list "/recommend_battle_replay_get" answers beyond its script.
    void Replays(const std::string& list) { EXPECT_EQ(Control("replays " + list), "ok replays"); }
    // A second share of the same replay id is refused with "500_6" from now on.
    void RefuseRepeatedShares() { EXPECT_EQ(Control("refuse-repeated-shares"), "ok refuse-repeated-shares"); }
    void Defaults(const std::string& members) { EXPECT_EQ(Control("defaults " + members), "ok defaults"); }
    int Release(const std::string& path) {
        const auto answer = Control("release " + path);
        return answer.rfind("ok release ", 0) == 0 ? std::stoi(answer.substr(11)) : -1;
    }
    int Count(const std::string& path) {
        const auto answer = Control("count " + path);
        return answer.rfind("ok ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
    }
    std::vector<ServerRecord> Requests() {
        const auto answer = Control("requests");
        if (answer.rfind("ok ", 0) != 0) return {};
        return Zorvane::Json::JsonMapper::ToObject<std::vector<ServerRecord>>(answer.substr(3));
    }
    std::vector<std::string> Paths() {
        const auto answer = Control("paths");
        if (answer.rfind("ok ", 0) != 0) return {};
        return Zorvane::Json::JsonMapper::ToObject<std::vector<std::string>>(answer.substr(3));
    }

private:
    static std::vector<std::string> WithKey(std::vector<std::string> args) {
        args.insert(args.begin(), {"--key", kTestSigningKey});
        return args;
    }
};

// A throwaway self-signed certificate for 127.0.0.1 and localhost, made at test time; false when the
// openssl command is missing or fails.
inline bool MakeTestCertificate(const std::filesystem::path& dir, const std::string& name, const std::string& san) {
    std::filesystem::create_directories(dir);
    const auto cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                     " -subj /CN=" + name + " -addext subjectAltName=" + san +
                     " -keyout " + (dir / (name + ".key")).string() + " -out " + (dir / (name + ".pem")).string() +
                     " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace TestSupport
