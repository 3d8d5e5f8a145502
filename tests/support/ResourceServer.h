#pragma once
// The loopback resource server (tests/servers/resources/server.js): a file tree in memory served as
// "qzsync.manifest" and "/data/<path>", switchable scenarios, and the record of every request.

#include "json/JsonMapper.h"
#include "support/NodeTestServer.h"

#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct ResourceRequest {
    std::string path;  // percent-decoded
    std::string url;   // as received
    std::map<std::string, std::string> headers;

    ZV_JSON_RECORD(ResourceRequest,
        ZV_JSON_MEMBER(path),
        ZV_JSON_MEMBER(url),
        ZV_JSON_MEMBER(headers))
};

class ResourceServer : public NodeTestServer {
public:
    ResourceServer() : NodeTestServer("resources", {}, /*needsPackages=*/false) {}

    std::string Root() const { return Url("http"); }

    // "standard", "five", "small <n>", "big <mib>": the number of files.
    int Tree(const std::string& name) {
        const auto a = Control("tree " + name);
        return a.rfind("ok tree ", 0) == 0 ? std::stoi(a.substr(8)) : -1;
    }
    void Put(const std::string& path, const std::string& text) {
        EXPECT_EQ(Control(R"(put {"path":)" + Quote(path) + R"(,"text":)" + Quote(text) + "}"), "ok put");
    }
    void Remove(const std::string& path) { EXPECT_EQ(Control("remove " + Quote(path)), "ok remove"); }
    void CrLf(bool on) { EXPECT_EQ(Control(std::string("crlf ") + (on ? "on" : "off")), "ok crlf"); }
    void Manifest(const std::string& text) { EXPECT_EQ(Control("manifest " + Quote(text)), "ok manifest"); }
    void GeneratedManifest() { EXPECT_EQ(Control("manifest null"), "ok manifest"); }
    // kind: "status", "short", "cut", "badhash", "long", "slow".
    void Fault(const std::string& path, const std::string& kind, int status = 500) {
        EXPECT_EQ(Control(R"(fault {"path":)" + Quote(path) + R"(,"kind":)" + Quote(kind) +
                          R"(,"status":)" + std::to_string(status) + "}"),
                  "ok fault");
    }
    void ClearFaults() { EXPECT_EQ(Control("clearfaults"), "ok clearfaults"); }
    void Auth(const std::string& user, const std::string& password) {
        EXPECT_EQ(Control(R"(auth {"user":)" + Quote(user) + R"(,"password":)" + Quote(password) + "}"), "ok auth");
    }
    std::vector<ResourceRequest> Requests() {
        const auto a = Control("requests");
        if (a.rfind("ok ", 0) != 0) return {};
        return Zorvane::Json::JsonMapper::ToObject<std::vector<ResourceRequest>>(a.substr(3));
    }
    // Decoded paths of the data files requested so far, in order, without the "/data/" prefix.
    std::vector<std::string> DataRequests() {
        std::vector<std::string> out;
        for (const auto& r : Requests()) {
            if (r.path.rfind("/data/", 0) == 0) out.push_back(r.path.substr(6));
        }
        return out;
    }
    void Forget() { EXPECT_EQ(Control("forget"), "ok forget"); }
    std::map<std::string, std::string> Hashes() {
        const auto a = Control("hashes");
        if (a.rfind("ok ", 0) != 0) return {};
        return Zorvane::Json::JsonMapper::ToObject<std::map<std::string, std::string>>(a.substr(3));
    }

private:
    static std::string Quote(const std::string& text) { return Zorvane::Json::JsonMapper::ToJson(text); }
};

}  // namespace TestSupport
