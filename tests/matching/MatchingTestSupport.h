#pragma once
// The matching peer (tests/servers/matching/server.js) and clients of it: each client has its own
// battle-room connection and answers its web API calls from the peer's control channel, one call
// a step, in order, as the request queue sends them. The web API transport itself is covered by
// the tests that go through the real request queue.

#include "battle_net/BattleNetwork.h"
#include "foundation/Clock.h"
#include "json/JsonMapper.h"
#include "json/JsonUtilities.h"
#include "matching/MatchingUtilities.h"
#include "support/NodeTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace MatchingTest {

namespace JS = Zorvane::JsonSchema;
using Zorvane::Common::Network::BattleNetwork;

struct RoomMessage {
    std::string room;
    std::int32_t f = 0;
    std::int32_t t = 0;
    std::string c;
    ZV_JSON_RECORD(RoomMessage, ZV_JSON_MEMBER(room), ZV_JSON_MEMBER(f), ZV_JSON_MEMBER(t), ZV_JSON_MEMBER(c))
};

struct ApiRecord {
    std::string path;
    std::string body;
    ZV_JSON_RECORD(ApiRecord, ZV_JSON_MEMBER(path), ZV_JSON_MEMBER(body))
};

class MatchingServer : public TestSupport::NodeTestServer {
public:
    explicit MatchingServer(std::vector<std::string> extraArgs = {}) : NodeTestServer("matching", std::move(extraArgs)) {}

    void Switch(const std::string& command) { EXPECT_EQ(Control(command).rfind("ok", 0), 0u) << command; }
    // An endpoint's answer body as the peer gives it to that player.
    std::string Api(const std::string& path, const std::string& body) {
        const auto answer = Control("api " + path + " " + body);
        EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
        return answer.size() > 3 ? answer.substr(3) : "";
    }
    std::vector<RoomMessage> Messages(std::int32_t t = 0) {
        const auto answer = Control("messages");
        auto all = Zorvane::Json::JsonMapper::ToObject<std::vector<RoomMessage>>(answer.substr(3));
        std::vector<RoomMessage> out;
        for (auto& m : all) {
            if (t == 0 || m.t == t) out.push_back(std::move(m));
        }
        return out;
    }
    std::vector<ApiRecord> Requests(const std::string& path) {
        const auto answer = Control("requests");
        auto all = Zorvane::Json::JsonMapper::ToObject<std::vector<ApiRecord>>(answer.substr(3));
        std::vector<ApiRecord> out;
        for (auto& r : all) {
            if (r.path == path) out.push_back(std::move(r));
        }
        return out;
    }
};

// A player's web API, answered by the peer's control channel one call per Step.
class ControlApi {
public:
    ControlApi(MatchingServer& server, std::int32_t playerId) : _server(&server), _playerId(playerId) {}

    Modules::Matching::MatchingWebApi Bind() {
        Modules::Matching::MatchingWebApi api;
        api.Create = [this](JS::BattleCreateRequest request, auto onCreated, auto onNotFound) {
            _queue.push_back([this, request, onCreated, onNotFound]() mutable {
                const auto body = Call("/battle_create", request);
                if (body.find("\"reason\"") != std::string::npos) {
                    onNotFound();
                } else {
                    onCreated(Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(body));
                }
            });
        };
        api.InfoGet = [this](JS::BattleInfoGetRequest request, auto callback) {
            _queue.push_back([this, request, callback]() mutable {
                const auto body = Call("/battle_info_get", request);
                if (body.find("\"reason\"") != std::string::npos) {
                    callback(nullptr);
                    return;
                }
                const auto info = Zorvane::Json::JsonMapper::ToObject<JS::BattleInfoGetResponse>(body);
                callback(&info);
            });
        };
        api.Cancel = [this](JS::BattleCancelRequest request, auto update, auto done) {
            _queue.push_back([this, request, update, done]() mutable {
                update(request);
                Call("/battle_cancel", request);
                done();
            });
        };
        return api;
    }
    // Answers the oldest pending call; false when none is pending.
    bool Step() {
        if (_queue.empty()) return false;
        auto job = std::move(_queue.front());
        _queue.pop_front();
        job();
        return true;
    }
    std::size_t Pending() const { return _queue.size(); }

private:
    template <class Request>
    std::string Call(const std::string& path, Request request) {
        request.Meta.PlayerId = _playerId;
        return _server->Api(path, Modules::Common::JsonUtilities::ToJson(request));
    }
    MatchingServer* _server;
    std::int32_t _playerId;
    std::deque<std::function<void()>> _queue;
};

// Waits on the sockets of the given connections, stepping each, until done() holds; gives up after
// a generous bound. Steps no clock: time is the test's.
inline bool PumpUntil(const std::vector<BattleNetwork*>& networks, const std::vector<ControlApi*>& apis,
                      const std::function<void()>& step, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        for (ControlApi* api : apis) api->Step();
        for (BattleNetwork* network : networks) network->Update();
        if (step) step();
        if (done()) return true;
        if (!networks.empty()) networks.front()->WaitForEvents(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace MatchingTest
