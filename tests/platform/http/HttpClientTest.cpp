/*
 * Runs HttpClient transfers, against a GameApiServer where one is needed, and checks what both
 * ends saw. MakeRequest builds a request whose callback writes the end state, a copy of the
 * response and a call count into an Outcome. Send hands the request to the client, and PumpUntil
 * polls until a condition holds, usually that the count has moved. Only then does a test read the
 * Outcome for the client's view and the server's records or counts for the peer's. Clients that
 * need options get them at construction, so those tests build a new client for each case.
 */
#include "platform/http/HttpClient.h"

#include "foundation/Log.h"
#include "support/GameApiServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Platform::Http;
using TestSupport::GameApiServer;

namespace {

// Polls until done() holds, waiting on the sockets in between; gives up after a generous bound.
bool PumpUntil(HttpClient& client, const std::function<bool()>& done) {
    // The steady clock keeps the 20 second limit right even if the system time is changed during a
    // run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        // Polling comes before the check, so done() sees the results of this round and a finished
        // transfer costs no extra wait.
        client.Poll();
        if (done()) return true;
        client.Wait(20);
    }
    return false;
}

// State stays empty until the callback has run, which tells "never called" apart from every real
// end state. Calls shows a callback that came twice as well as one that came at all.
struct Outcome {
    std::optional<RequestState> State;
    std::optional<HttpResponse> Response;
    int Calls = 0;
};

// The callback holds outcome by reference, so the Outcome must stay alive for as long as the
// callback can run. Sending the same request again overwrites State and Response and raises Calls
// further.
std::shared_ptr<HttpRequest> MakeRequest(Method method, const std::string& uri, Outcome& outcome) {
    return std::make_shared<HttpRequest>(method, uri, [&outcome](HttpRequest& r, const HttpResponse* response) {
        outcome.State = r.State();
        // A null response means the transfer ended without an answer. Clearing the field in that
        // case keeps an answer from an earlier send from being mistaken for this one.
        outcome.Response = response ? std::optional<HttpResponse>(*response) : std::nullopt;
        ++outcome.Calls;
    });
}

}  // namespace

TEST(HttpClient, PostSendsTheRawBodyAndHeadersAndReadsTheAnswer) {
    GameApiServer server;
    ASSERT_TRUE(server.Running());
    HttpClient client;
    Outcome outcome;
    auto request = MakeRequest(Method::Post, server.Url("http") + "/api/battle_end", outcome);
    request->AddHeader("Request-Hash", "abc");
    request->AddHeader("X-Test", "one two");
    const std::string body = R"({"meta":{"player_id":3,"serial_number":9},"x":"\u00e9"})";
    request->SetRawData(body);
    request->ConnectTimeout = 6;
    request->Timeout = 60;
    client.Send(request);
    ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 0; }));
    EXPECT_EQ(outcome.State, RequestState::Finished);
    ASSERT_TRUE(outcome.Response);
    EXPECT_EQ(outcome.Response->StatusCode, 200);
    EXPECT_TRUE(outcome.Response->IsSuccess());
    EXPECT_EQ(outcome.Response->Header("content-type"), "application/json");
    EXPECT_NE(outcome.Response->Body.find(R"("serial_number":9)"), std::string::npos);

    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "POST");
    // The server records paths without the /api prefix of the URL; Script and Count use the same
    // short form.
    EXPECT_EQ(records[0].path, "/battle_end");
    EXPECT_EQ(records[0].body, body);
    EXPECT_EQ(records[0].headers.at("request-hash"), "abc");
    EXPECT_EQ(records[0].headers.at("x-test"), "one two");
    // An Expect header would let a client hold the body back until the peer agrees to take it, so
    // none may be added.
    EXPECT_EQ(records[0].headers.count("expect"), 0u);

    // The same request object goes out again unchanged.
    client.Send(request);
    // Calls is already 1 from the first send, so only a value above 1 proves that the second one
    // ended.
    ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 1; }));
    const auto again = server.Requests();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].body, body);
    EXPECT_EQ(again[1].headers.at("request-hash"), "abc");
}

TEST(HttpClient, EndStatesOfTransfers) {
    GameApiServer server;
    ASSERT_TRUE(server.Running());
    // The entries are used up one per request in this order: 503 for the first, a closed
    // connection for the second, silence for the third. The sends below must keep that order.
    server.Script("/battle_end", R"([{"status":503,"raw":"busy"},{"close":true},{"never":true}])");
    HttpClient client;
    const auto uri = server.Url("http") + "/api/battle_end";

    Outcome error503;
    client.Send(MakeRequest(Method::Post, uri, error503));
    ASSERT_TRUE(PumpUntil(client, [&] { return error503.Calls > 0; }));
    EXPECT_EQ(error503.State, RequestState::Finished);  // a status of 400 or more is still an answer...
    ASSERT_TRUE(error503.Response);
    EXPECT_FALSE(error503.Response->IsSuccess());  // ...but an error one
    EXPECT_EQ(error503.Response->Body, "busy");

    Outcome closed;
    client.Send(MakeRequest(Method::Post, uri, closed));
    ASSERT_TRUE(PumpUntil(client, [&] { return closed.Calls > 0; }));
    EXPECT_EQ(closed.State, RequestState::Error);
    EXPECT_FALSE(closed.Response);

    Outcome silent;
    auto never = MakeRequest(Method::Post, uri, silent);
    // The peer never answers this one, so the request's own limit has to end it, long before
    // PumpUntil gives up. It must be told apart from Error.
    never->Timeout = 0.3;
    client.Send(never);
    ASSERT_TRUE(PumpUntil(client, [&] { return silent.Calls > 0; }));
    EXPECT_EQ(silent.State, RequestState::TimedOut);

    Outcome refused;
    // This goes to port 1 on the loopback address instead of the test server, so that the
    // connection itself fails.
    client.Send(MakeRequest(Method::Post, "http://127.0.0.1:1/api/battle_end", refused));
    ASSERT_TRUE(PumpUntil(client, [&] { return refused.Calls > 0; }));
    EXPECT_EQ(refused.State, RequestState::Error);

    Outcome wrongScheme;
    // A POST to a file URL ends in Error whether or not AllowFileUrls is set, so this result does
    // not depend on the default.
    client.Send(MakeRequest(Method::Post, "file:///etc/hostname", wrongScheme));
    ASSERT_TRUE(PumpUntil(client, [&] { return wrongScheme.Calls > 0; }));
    EXPECT_EQ(wrongScheme.State, RequestState::Error);
}

TEST(HttpClient, AHeaderHoldingALineBreakOrNulIsNeverSentNorItsValueLogged) {
    GameApiServer server;
    ASSERT_TRUE(server.Running());
    std::vector<std::string> logged;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { logged.emplace_back(line); });
    // A failed ASSERT leaves the test early, so a destructor resets the sink. Declared after
    // logged and before client, it runs once the client is gone and while the vector the sink
    // writes to still exists.
    struct RestoreSink {
        ~RestoreSink() { Modules::Common::Log::SetSink({}); }
    } restore;
    HttpClient client;
    const auto uri = server.Url("http") + "/api/battle_end";
    // The NUL case needs an explicit length: 3 for "tok", 1 for the NUL and 15 for "X-Injected:
    // yes" make 19. Built from a plain literal, the string would stop after "tok" and test
    // nothing.
    const struct {
        const char* name;
        std::string header;
        std::string value;
    } cases[] = {
        {"CR LF in a value", "Authorization", "tok\r\nX-Injected: yes"},
        {"LF alone", "Authorization", "tok\nX-Injected: yes"},
        {"CR alone", "Authorization", "tok\rX-Injected: yes"},
        {"NUL", "Authorization", std::string("tok\0X-Injected: yes", 19)},
        {"CR LF in a name", "X-Name\r\nX-Injected", "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        auto request = MakeRequest(Method::Post, uri, outcome);
        request->AddHeader("Request-Hash", "abc");
        request->AddHeader(c.header, c.value);
        client.Send(request);
        ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 0; }));
        EXPECT_EQ(outcome.State, RequestState::Error);  // a transport failure: the web API retries, then asks
        EXPECT_FALSE(outcome.Response);
        EXPECT_FALSE(request->ErrorText().empty());
        // The error text may not repeat any part of the value, neither what stands before the
        // break nor what follows it.
        EXPECT_EQ(request->ErrorText().find("tok"), std::string::npos);
        EXPECT_EQ(request->ErrorText().find("Injected"), std::string::npos);
    }
    EXPECT_EQ(server.Count("/battle_end"), 0) << "nothing reached the peer";
    // Exactly one line for each refused request, so five here; extra lines from the client would
    // fail this too.
    ASSERT_EQ(logged.size(), std::size(cases));
    EXPECT_NE(logged[0].find("Authorization"), std::string::npos) << "the header is named";
    for (const auto& line : logged) {
        EXPECT_EQ(line.find("tok"), std::string::npos) << line;
        EXPECT_EQ(line.find("Injected"), std::string::npos) << line;
    }

    // The same header without the break goes out as one line.
    Outcome clean;
    auto request = MakeRequest(Method::Post, uri, clean);
    request->AddHeader("Authorization", "tok X-Injected: yes");
    client.Send(request);
    ASSERT_TRUE(PumpUntil(client, [&] { return clean.Calls > 0; }));
    EXPECT_EQ(clean.State, RequestState::Finished);
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 1u);
    // The text that looked like a second header is still there, but as part of the one value. It
    // was the break that got the others refused, not the wording.
    EXPECT_EQ(records[0].headers.at("authorization"), "tok X-Injected: yes");
    EXPECT_EQ(records[0].headers.count("x-injected"), 0u);
}

TEST(HttpClient, AbortEndsTheTransferAndTellsTheCaller) {
    GameApiServer server;
    ASSERT_TRUE(server.Running());
    server.Script("/battle_end", R"([{"hold":true}])");
    HttpClient client;
    Outcome outcome;
    auto request = MakeRequest(Method::Post, server.Url("http") + "/api/battle_end", outcome);
    client.Send(request);
    // The pump waits for the server to have the request, not for the callback, so the abort hits a
    // transfer that is truly under way.
    ASSERT_TRUE(PumpUntil(client, [&] { return server.Count("/battle_end") == 1; }));
    client.Abort(request);
    // Abort takes the request off the client's books at once, before any further Poll.
    EXPECT_EQ(client.InFlight(), 0u);
    client.Poll();
    // The callback may come from Abort or from the Poll after it, but only once in total.
    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_EQ(outcome.State, RequestState::Aborted);
}

TEST(HttpClient, GetReportsProgressAndAnErrorStatus) {
    GameApiServer server;
    ASSERT_TRUE(server.Running());
    HttpClient client;
    Outcome outcome;
    auto request = MakeRequest(Method::Get, server.Url("http") + "/api/battle_end", outcome);
    request->AddHeader("Accept", "application/json");
    std::uint64_t received = 0;
    request->OnProgress = [&](std::uint64_t now, std::uint64_t) { received = now; };
    client.Send(request);
    ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 0; }));
    EXPECT_EQ(outcome.State, RequestState::Finished);
    ASSERT_TRUE(outcome.Response);
    EXPECT_EQ(outcome.Response->StatusCode, 404);  // the peer serves POST only
    EXPECT_FALSE(outcome.Response->IsSuccess());
    // The last progress value has to equal the full body size, even though the answer is an error
    // page.
    EXPECT_EQ(received, outcome.Response->Body.size());
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[0].headers.at("accept"), "application/json");
}

TEST(HttpClient, TlsVerifiesTheCertificateAndHostName) {
    // The certificates are made with the openssl command. A missing tool fails the test outright,
    // so the TLS checks cannot drop out unnoticed.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) FAIL() << "the openssl command is needed";
    const auto dir = std::filesystem::temp_directory_path() / ("zv-http-tls-" + std::to_string(::getpid()));
    ASSERT_TRUE(TestSupport::MakeTestCertificate(dir, "localhost", "DNS:localhost,IP:127.0.0.1"));
    ASSERT_TRUE(TestSupport::MakeTestCertificate(dir, "other.test", "DNS:other.test"));
    // Trust and host name are checked separately: other.test is trusted in its row, yet fails
    // because its only name does not cover 127.0.0.1.
    const struct {
        const char* cert;
        const char* host;
        bool trustCert;
        bool debugNoVerify;
        bool answers;
    } cases[] = {
        {"localhost", "127.0.0.1", false, false, false},  // unknown issuer: refused
        {"localhost", "127.0.0.1", true, false, true},    // trusted, IP matches
        {"localhost", "localhost", true, false, true},    // trusted, name matches
        {"other.test", "127.0.0.1", true, false, false},  // trusted, made out for another host
        {"localhost", "127.0.0.1", false, true, true},    // the debug switch alone lets it through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cert) + " via " + c.host + (c.trustCert ? " trusted" : " untrusted") +
                     (c.debugNoVerify ? " unverified" : ""));
        const auto pem = (dir / (std::string(c.cert) + ".pem")).string();
        // Each case starts its own server with its own certificate, so the request counts below
        // begin at zero.
        GameApiServer server({"--tls-cert", pem, "--tls-key", (dir / (std::string(c.cert) + ".key")).string()});
        ASSERT_TRUE(server.Running());
        HttpClientOptions options;
        // The server's own certificate doubles as the CA file, which is enough to make its issuer
        // known to the client.
        if (c.trustCert) options.CaFile = pem;
        options.DebugDisableTlsVerification = c.debugNoVerify;
        HttpClient client(options);
        Outcome outcome;
        client.Send(MakeRequest(Method::Post, server.Url("https", c.host) + "/api/battle_end", outcome));
        ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 0; }));
        if (c.answers) {
            EXPECT_EQ(outcome.State, RequestState::Finished);
            EXPECT_EQ(server.Count("/battle_end"), 1);
        } else {
            EXPECT_EQ(outcome.State, RequestState::Error);
            // A refused certificate must stop the exchange before the request is sent; failing
            // only after delivery would leave a count of 1.
            EXPECT_EQ(server.Count("/battle_end"), 0);
        }
    }
    // Verification has to be on for anyone who leaves the options alone.
    EXPECT_FALSE(HttpClientOptions().DebugDisableTlsVerification);
    std::filesystem::remove_all(dir);
}

TEST(HttpClient, FileUrlsAreReadOnlyWhenAllowedAndOnlyByGet) {
    const auto folder = std::filesystem::temp_directory_path() / ("zv_http_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The temporary stream closes at the end of this statement, so all five bytes are on disk
        // before a client reads them. The NUL in the middle shows that the body is not cut like a
        // C string.
        std::ofstream(folder / "a.bin", std::ios::binary) << std::string("ab\0cd", 5);
    }
    const std::string url = "file://" + (folder / "a.bin").string();
    struct Case {
        const char* name;
        bool allow;
        Method method;
        std::string uri;
        RequestState state;
        std::string body;
    };
    const Case cases[] = {
        {"allowed get", true, Method::Get, url, RequestState::Finished, std::string("ab\0cd", 5)},
        {"missing file", true, Method::Get, "file://" + (folder / "none.bin").string(), RequestState::Error, ""},
        {"not allowed", false, Method::Get, url, RequestState::Error, ""},
        {"post refused", true, Method::Post, url, RequestState::Error, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClientOptions options;
        options.AllowFileUrls = c.allow;
        HttpClient client(options);
        Outcome outcome;
        client.Send(MakeRequest(c.method, c.uri, outcome));
        ASSERT_TRUE(PumpUntil(client, [&] { return outcome.Calls > 0; }));
        EXPECT_EQ(outcome.State, c.state);
        if (c.state == RequestState::Finished) {
            ASSERT_TRUE(outcome.Response);
            // A file read has no HTTP exchange behind it, yet its response must still count as a
            // success.
            EXPECT_TRUE(outcome.Response->IsSuccess());
            EXPECT_EQ(outcome.Response->Body, c.body);
        }
    }
    std::filesystem::remove_all(folder);
}
