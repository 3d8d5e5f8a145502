/*
 * Runs the Socket.IO client against a live test server, plain sockets and an injected clock. A
 * typical test builds a SocketManager on the server's address, registers handlers on its sockets,
 * calls Open, and then polls until something observable has happened. The tests rely on callbacks
 * running inside Poll on the test's own thread, which is why handlers write to plain locals
 * without locks. TestServer::Control steers the server from the side, for example to mute answers,
 * cut connections or send raw frames. Events and acknowledgement results are then compared in
 * full, so an extra callback fails a test just as a missing one does.
 */
#include "platform/socketio/SocketManager.h"

#include "platform/socketio/TestServer.h"

#include "foundation/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

using namespace Platform::SocketIO;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;
using SocketIoTest::TestServer;
using Args = std::vector<std::string>;

namespace {

// Polls like a frame loop until `done` holds. The bound only keeps a broken build from hanging;
// nothing here depends on how long things take.
template <typename Pred>
bool PumpUntil(SocketManager& manager, Pred done) {
    // The bound runs on the real steady clock, so it also expires in tests whose ManualClock
    // stands still.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // Polling comes before the check, so at least one Poll happens even when the condition
        // already holds. The wait is capped at 50 ms because some conditions change without an
        // event on this manager, such as the server's client count or a second manager polled
        // inside the predicate. The predicate can run many times.
        manager.Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        manager.WaitForEvents(std::chrono::milliseconds(50));
    }
}

// Records every reserved event of a socket, in order.
struct Recorder {
    std::vector<std::string> Log;
    // The handlers keep a pointer to this recorder, so it must stay in place while the socket can
    // still call them. In these tests it is declared after the manager and therefore destroyed
    // first, which works because destroying a manager raises no events.
    void Attach(Socket& socket) {
        for (auto name : {SocketEvents::Connect, SocketEvents::Disconnect, SocketEvents::ConnectError,
                          SocketEvents::ConnectTimeout, SocketEvents::Error}) {
            socket.On(std::string(name), [this, name](const Args& args) {
                // A line is the event name with its arguments joined by colons: connect has none
                // and gives "connect", while a refusal gives "connect_error:not authorized".
                // Messages of reserved events arrive as plain text, without JSON quotes.
                std::string line(name);
                for (const auto& a : args) line += ":" + a;
                Log.push_back(line);
            });
        }
    }
    bool Has(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }
};

// The clock is held by pointer, so a test that passes a ManualClock declares it before the manager
// to let it live longer.
SocketOptions Options(const ManualClock* clock = nullptr) {
    SocketOptions o;
    o.Clock = clock;
    return o;
}

}  // namespace

TEST(SocketManager, ConnectsEchoesAndDeliversInArrivalOrder) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto socket = manager.RootSocket();
    Recorder rec;
    rec.Attach(*socket);
    std::vector<Args> echoes;
    socket->On("echo", [&](const Args& a) { echoes.push_back(a); });
    std::vector<std::string> ticks;
    bool burstDone = false;
    socket->On("tick", [&](const Args& a) { ticks.push_back(a.at(0)); });
    socket->On("burst_done", [&](const Args&) { burstDone = true; });
    // A throwing handler does not stop the next one.
    socket->On("burst_done", [](const Args&) { throw std::runtime_error("handler fault"); });

    // Emitted before the connection exists: held and sent once the namespace is connected.
    socket->Emit("echo", {R"("text with \"quotes\"")", R"({"a":[1,{"b":null}]})", "42"});
    // Asks the server for 300 ticks, numbered from 0 to 299, followed by burst_done.
    socket->Emit("burst", {"300"});
    manager.Open();
    // The echo was requested before the burst and burst_done closes it, so with delivery in order
    // this one condition covers everything checked below.
    ASSERT_TRUE(PumpUntil(manager, [&] { return burstDone; }));

    // One entry proves two things: connect was raised once, and the exception thrown by the
    // handler was not turned into an error or a disconnect.
    EXPECT_EQ(rec.Log, Args{"connect"});
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_FALSE(socket->Id().empty());
    ASSERT_EQ(echoes.size(), 1u);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The arguments must come back as the same JSON text, not reformatted.
    EXPECT_EQ(echoes[0], (Args{R"("text with \"quotes\"")", R"({"a":[1,{"b":null}]})", "42"}));
    ASSERT_EQ(ticks.size(), 300u);
    for (std::size_t i = 0; i < ticks.size(); ++i) ASSERT_EQ(ticks[i], std::to_string(i));
}

TEST(SocketManager, AcknowledgementsCarryTheServersAnswer) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto socket = manager.RootSocket();
    manager.Open();
    std::vector<AckResult> results;
    for (int i = 0; i < 20; ++i) {
        // The number i is sent along and comes back in the answer, so an answer handed to the
        // wrong callback would show. The emits are made before the first poll and have to wait for
        // the connection.
        socket->Emit("ack", {std::to_string(i), R"({"k":"v"})"}, [&](const AckResult& r) { results.push_back(r); });
    }
    ASSERT_TRUE(PumpUntil(manager, [&] { return results.size() == 20; }));
    // Indexing by i also fixes the order: the callbacks must run in the order of the emits.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(results[i].Status, AckStatus::Ok);
        EXPECT_EQ(results[i].Args, (Args{std::to_string(i), R"({"k":"v"})"}));
    }
}

TEST(SocketManager, NamespacesPathAndQueryReachTheServer) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    auto options = Options();
    // The space and the ampersand need escaping in a query string; a bare & would end the note
    // after "a b" and start another parameter.
    options.Query = {{"token", "letmein"}, {"note", "a b&c"}};
    // The engine path may come with the address, as "/socket.io/".
    SocketManager manager(server.Url() + "/socket.io/", options);
    auto chat = manager.GetSocket("/chat");
    auto priv = manager.GetSocket("/private");
    manager.Open();
    std::optional<AckResult> who;
    chat->Emit("whoami", {}, [&](const AckResult& r) { who = r; });
    // The /private namespace opens here because the token is in the query. Without a token the
    // same namespace refuses, as RefusedNamespaceReportsConnectError shows.
    ASSERT_TRUE(PumpUntil(manager, [&] { return who && priv->IsOpen(); }));
    ASSERT_EQ(who->Status, AckStatus::Ok);
    ASSERT_EQ(who->Args.size(), 1u);
    EXPECT_NE(who->Args[0].find(R"("nsp":"/chat")"), std::string::npos) << who->Args[0];
    EXPECT_NE(who->Args[0].find(R"("token":"letmein")"), std::string::npos) << who->Args[0];
    EXPECT_NE(who->Args[0].find(R"("note":"a b&c")"), std::string::npos) << who->Args[0];
    EXPECT_FALSE(manager.RootSocket()->IsOpen());  // only the namespaces asked for are joined

    // A broadcast from a second client reaches this one on the same namespace.
    SocketManager other(server.Url(), Options());
    // The name is given without its slash and must still mean /chat, otherwise the broadcast below
    // would not reach the first client.
    auto otherChat = other.GetSocket("chat");
    other.Open();
    std::vector<Args> got;
    // The first client has already joined /chat, since whoami was answered there, and the handler
    // is in place before the broadcast leaves. The broadcast therefore cannot slip past unseen.
    chat->On("broadcast", [&](const Args& a) { got.push_back(a); });
    otherChat->Emit("broadcast", {R"("hi")"});
    // The second manager needs polling too: its emit is held until its own namespace is connected,
    // and that progress happens in its Poll.
    ASSERT_TRUE(PumpUntil(manager, [&] {
        other.Poll();
        return !got.empty();
    }));
    EXPECT_EQ(got[0], Args{R"("hi")"});
}

TEST(SocketManager, RefusedNamespaceReportsConnectError) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto priv = manager.GetSocket("/private");
    Recorder rec;
    rec.Attach(*priv);
    std::optional<AckResult> ack;
    // Emitted before the refusal is known, so it is still held when the namespace is turned down.
    // Its callback must then end with Disconnected instead of waiting for a deadline.
    priv->Emit("ack", {"1"}, [&](const AckResult& r) { ack = r; });
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return ack.has_value(); }));
    // A refusal raises connect_error first and error second, and no disconnect, because the
    // namespace was never connected.
    EXPECT_EQ(rec.Log, (Args{"connect_error:not authorized", "error:not authorized"}));
    EXPECT_EQ(ack->Status, AckStatus::Disconnected);
    EXPECT_FALSE(priv->IsOpen());
}

TEST(SocketManager, UnreachableServerReportsConnectError) {
    int port = 0;
    {
        // A port that was just free and nothing listens on.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the kernel choose a free one; getsockname then reads the
        // choice back, and closing the descriptor frees the port again.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        ::close(fd);
    }
    SocketManager manager("ws://127.0.0.1:" + std::to_string(port), Options());
    auto socket = manager.RootSocket();
    Recorder rec;
    rec.Attach(*socket);
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return rec.Log.size() >= 2; }));
    ASSERT_EQ(rec.Log.size(), 2u);
    // Calling rfind with position 0 is a starts-with test. The rest of the message depends on the
    // system, so only the prefix is compared.
    EXPECT_EQ(rec.Log[0].rfind("connect_error:", 0), 0u) << rec.Log[0];
    EXPECT_EQ(rec.Log[1].rfind("error:", 0), 0u) << rec.Log[1];
    EXPECT_FALSE(manager.IsOpen());
}

TEST(SocketManager, ConnectTimesOutOnTheInjectedClock) {
    // A listener that never answers the WebSocket handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The socket listens but accept is never called. The kernel still completes the TCP connection
    // from the backlog, so the client gets through to its WebSocket request and then hears
    // nothing.
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    ManualClock clock;
    SocketManager manager("ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), Options(&clock));
    auto socket = manager.RootSocket();
    Recorder rec;
    rec.Attach(*socket);
    std::optional<AckResult> ack;
    // The deadline of 60 s lies well beyond the connect timeout, so the acknowledgement can end
    // only through the failed connection, not through its own timeout.
    socket->Emit("ack", {}, [&](const AckResult& r) { ack = r; }, std::chrono::milliseconds(60000));
    manager.Open();
    // The connect timeout is 20000 ms counted from Open: at 19999 ms nothing may be reported, and
    // the next millisecond must trigger it. No real time has to pass.
    clock.Advance(TimeSpan::FromMilliseconds(19999));
    manager.Poll();
    EXPECT_TRUE(rec.Log.empty());
    clock.Advance(TimeSpan::FromMilliseconds(1));
    manager.Poll();
    // A timeout has its own event in place of connect_error, followed by the general error event.
    EXPECT_EQ(rec.Log, (Args{"connect_timeout", "error:timeout"}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->Status, AckStatus::Disconnected);
    EXPECT_FALSE(manager.IsOpen());
    // Closing after the connect attempt has already failed must be accepted. It comes before the
    // listener is closed, so the client lets go first.
    manager.Close();
    ::close(fd);
}

TEST(SocketManager, AcknowledgementDeadlineFollowsTheInjectedClock) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    ManualClock clock;
    SocketManager manager(server.Url(), Options(&clock));
    auto socket = manager.RootSocket();
    manager.Open();
    // The injected clock stands still here, but network events arrive regardless of it, so
    // connecting still works.
    ASSERT_TRUE(PumpUntil(manager, [&] { return socket->IsOpen(); }));
    // A muted server leaves acknowledgement requests unanswered, so only the deadlines can end the
    // two emits below.
    ASSERT_EQ(server.Control("mute on"), "ok mute on");

    std::optional<AckResult> shortAck, defaultAck;
    socket->Emit("ack", {}, [&](const AckResult& r) { shortAck = r; }, std::chrono::milliseconds(1000));
    socket->Emit("ack", {}, [&](const AckResult& r) { defaultAck = r; });
    // The deadline is inclusive: 999 ms leaves the callback alone, and exactly 1000 ms ends it at
    // the next poll.
    clock.Advance(TimeSpan::FromMilliseconds(999));
    manager.Poll();
    EXPECT_FALSE(shortAck);
    clock.Advance(TimeSpan::FromMilliseconds(1));
    manager.Poll();
    ASSERT_TRUE(shortAck);
    EXPECT_EQ(shortAck->Status, AckStatus::Timeout);
    EXPECT_FALSE(defaultAck);
    // Together 999 + 1 + 19000 gives 20000 ms since the emit, exactly the default deadline.
    clock.Advance(TimeSpan::FromMilliseconds(19000));  // the default deadline, 20 s
    manager.Poll();
    ASSERT_TRUE(defaultAck);
    EXPECT_EQ(defaultAck->Status, AckStatus::Timeout);
    EXPECT_TRUE(socket->IsOpen());  // a late answer is no reason to drop the connection
}

TEST(SocketManager, LostConnectionEndsPendingAcknowledgements) {
    const struct {
        const char* command;
        const char* reason;
    } cases[] = {
        {"drop", "disconnect:io server disconnect"},
        {"kill", "disconnect:transport close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case gets its own server, so muting and cutting the connection in one cannot affect
        // the other.
        TestServer server;
        ASSERT_TRUE(server.Running());
        SocketManager manager(server.Url(), Options());
        auto socket = manager.RootSocket();
        Recorder rec;
        rec.Attach(*socket);
        manager.Open();
        ASSERT_TRUE(PumpUntil(manager, [&] { return socket->IsOpen(); }));
        // Without the mute the answer could arrive before the connection is lost, and the status
        // would be Ok.
        server.Control("mute on");
        std::optional<AckResult> ack, afterLoss;
        socket->Emit("ack", {}, [&](const AckResult& r) { ack = r; });
        server.Control(c.command);
        ASSERT_TRUE(PumpUntil(manager, [&] { return ack.has_value(); }));
        EXPECT_EQ(ack->Status, AckStatus::Disconnected);
        // The reason tells the two losses apart: drop is a disconnect sent by the server, kill is
        // a transport that simply ends. Neither raises an error event.
        EXPECT_EQ(rec.Log, (Args{"connect", c.reason}));
        EXPECT_FALSE(socket->IsOpen());
        // Emitting on the lost socket fails its acknowledgement at the next poll rather than waiting.
        socket->Emit("ack", {}, [&](const AckResult& r) { afterLoss = r; });
        manager.Poll();
        ASSERT_TRUE(afterLoss);
        EXPECT_EQ(afterLoss->Status, AckStatus::Disconnected);
    }
}

TEST(SocketManager, SilentServerTripsThePingTimeout) {
    // The handshake announces these values. Under the Engine.IO protocol the client gives up when
    // no ping comes within interval plus timeout, here 100 + 100 = 200 ms, so the real clock can
    // be used without a long wait.
    TestServer server({"--ping-interval", "100", "--ping-timeout", "100"});
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto socket = manager.RootSocket();
    Recorder rec;
    rec.Attach(*socket);
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return socket->IsOpen(); }));
    ASSERT_EQ(server.Control("stop-pings"), "ok stop-pings");
    ASSERT_TRUE(PumpUntil(manager, [&] { return rec.Log.size() >= 2; }));
    // The connection is still up when the pings stop, so the reason has to come from the client's
    // own watch over them and not from the transport.
    EXPECT_EQ(rec.Log, (Args{"connect", "disconnect:ping timeout"}));
}

TEST(SocketManager, MalformedFramesCloseTheConnectionWithAnError) {
    // After "raw ", 4 marks an engine message and 2 an event. The event's array and the 600
    // brackets inside it nest 601 deep, above the limit of 512.
    const std::string deep = "raw 42[\"e\"," + std::string(600, '[') + std::string(600, ']') + "]";
    const struct {
        std::string command;
        const char* error;  // the error event's message, where it matters
    } frames[] = {
        {"raw x", nullptr},                                            // unknown engine packet type
        {"raw 49[\"e\"]", nullptr},                                    // unknown socket packet type
        {"raw 42[\"unterminated", nullptr},                            // broken JSON
        {"raw 42[\"e\"]]", nullptr},                                   // text after the JSON
        {"raw 43999999999999999999999[]", nullptr},                    // ack id beyond range
        {"raw 451-[\"up\",{\"_placeholder\":true,\"num\":0}]", "error:binary packets are not supported"},
        {"raw 451-{\"not\":\"an array\"}", "error:binary packets are not supported"},
        {"raw 0{\"sid\":\"again\",\"pingInterval\":1,\"pingTimeout\":1}", nullptr},  // second open
        {"raw ", nullptr},                                             // empty frame
        {"rawbin", "error:binary frames are not supported"},           // binary WebSocket frame
        {deep, "error:JSON data nested deeper than 512 levels"},
    };
    // One server serves all the rows, with a new manager for each, so a bad frame must cost only
    // the connection that received it.
    TestServer server;
    ASSERT_TRUE(server.Running());
    for (const auto& [command, error] : frames) {
        // The cut at 60 characters keeps the 1200 brackets of the last row out of the failure
        // output.
        SCOPED_TRACE(command.substr(0, 60));
        SocketManager manager(server.Url(), Options());
        auto socket = manager.RootSocket();
        Recorder rec;
        rec.Attach(*socket);
        manager.Open();
        ASSERT_TRUE(PumpUntil(manager, [&] { return socket->IsOpen(); }));
        server.Control(command);
        // The three entries are connect, disconnect and error. In contrast to a refused namespace,
        // the disconnect comes before the error because the socket was already open.
        ASSERT_TRUE(PumpUntil(manager, [&] { return rec.Log.size() >= 3; }));
        ASSERT_EQ(rec.Log.size(), 3u);
        EXPECT_EQ(rec.Log[1], "disconnect:parse error");
        EXPECT_EQ(rec.Log[2].rfind("error:", 0), 0u) << rec.Log[2];
        // Rows with nullptr leave the wording open. The second binary row also has data that is
        // not an array, yet the binary message must win, so the packet type is judged before the
        // shape of its data.
        if (error) {
            EXPECT_EQ(rec.Log[2], error);
        }
        manager.Close();
        // Clients of this server that are already gone must not receive the next raw frame.
        ASSERT_TRUE(PumpUntil(manager, [&] { return server.Control("count") == "ok count 0"; }));
    }
}

TEST(SocketManager, ServerCannotRaiseReservedEvents) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto socket = manager.RootSocket();
    Recorder rec;
    rec.Attach(*socket);
    std::vector<Args> echoes;
    socket->On("echo", [&](const Args& a) { echoes.push_back(a); });
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return socket->IsOpen(); }));
    // Both frames are well-formed events that merely carry reserved names. They must be dropped
    // without reaching the handlers and without being treated as a parse error.
    server.Control(R"(raw 42["disconnect","forged"])");
    server.Control(R"(raw 42["connect"])");
    // The echo serves as a fence: its answer follows the two forged frames on the same connection,
    // so once it arrives they have been handled and the log can be judged.
    socket->Emit("echo", {"1"});
    ASSERT_TRUE(PumpUntil(manager, [&] { return !echoes.empty(); }));
    EXPECT_EQ(rec.Log, Args{"connect"});
    EXPECT_TRUE(socket->IsOpen());
}

TEST(SocketManager, CloseOrDestroyInsideAHandlerStopsAllCallbacks) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        // The manager sits in a unique_ptr so that a handler can destroy it in the middle of its
        // own Poll.
        auto manager = std::make_unique<SocketManager>(server.Url(), Options());
        auto socket = manager->RootSocket();
        int ticks = 0, acks = 0, disconnects = 0;
        bool connected = false;
        socket->On("connect", [&](const Args&) { connected = true; });
        socket->On("disconnect", [&](const Args&) { ++disconnects; });
        socket->On("tick", [&](const Args&) {
            // The third tick ends the manager while more ticks and the acknowledgement are still
            // outstanding. Poll must cope with its object being closed or gone when the handler
            // returns.
            if (++ticks == 3) {
                if (destroy) manager.reset();
                else manager->Close();
            }
        });
        // Registered second for the same event, so it runs after the handler above. It sees ticks
        // as 1 and 2; for the third tick it must be skipped, because the close happened between
        // the two handlers.
        socket->On("tick", [&](const Args&) { EXPECT_LT(ticks, 3) << "second handler ran after close"; });
        manager->Open();
        // A plain pointer is used for polling because the unique_ptr is already empty once the
        // handler has destroyed the manager.
        SocketManager* raw = manager.get();
        ASSERT_TRUE(PumpUntil(*raw, [&] { return connected; }));
        // The answer to the acknowledgement comes after the ticks, so it is pending or queued at close.
        socket->Emit("burst", {"50"});
        socket->Emit("ack", {}, [&](const AckResult&) { ++acks; });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Once the manager is destroyed, ticks is 3, and the condition reads that local first. The
        // loop therefore ends without using the dangling pointer again.
        while (ticks < 3 && std::chrono::steady_clock::now() < giveUp) {
            raw->WaitForEvents(std::chrono::milliseconds(50));
            raw->Poll();  // the last call destroys or closes the manager from inside
        }
        EXPECT_EQ(ticks, 3);
        // The socket handle outlives the manager in the destroy case. It must still answer IsOpen
        // and accept an Emit, whose callback is then never run.
        EXPECT_FALSE(socket->IsOpen());
        // Closing from this side raises no disconnect event; that event is for losses the program
        // did not ask for.
        EXPECT_EQ(disconnects, 0);
        socket->Emit("echo", {"1"}, [&](const AckResult&) { ++acks; });  // a no-op now
        // Only the closed manager still exists to be polled, and that poll must not release any
        // callback left over from before the close.
        if (!destroy) {
            manager->Poll();
            manager.reset();
        }
        EXPECT_EQ(acks, 0) << "no acknowledgement after close";
    }
}

TEST(SocketManager, TlsVerifiesTheCertificateAndHostName) {
    // A missing openssl command counts as a failure and not as a skip, so the TLS checks cannot
    // drop out unnoticed.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) FAIL() << "the openssl command is needed";
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("zv-socketio-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A throwaway self-signed certificate, made for this run only.
    const auto makeCert = [&](const std::string& name, const std::string& san) {
        // The name serves both as the subject and as the stem of the .key and .pem files. The
        // option -nodes leaves the key without a passphrase, so the server can load it unattended.
        // The san argument lists the hosts the certificate is valid for.
        const auto cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                         " -subj /CN=" + name + " -addext subjectAltName=" + san +
                         " -keyout " + (dir / (name + ".key")).string() + " -out " + (dir / (name + ".pem")).string() +
                         " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    };
    // The first certificate names both the host and the IP address, because the cases below reach
    // the server either way.
    ASSERT_TRUE(makeCert("localhost", "DNS:localhost,IP:127.0.0.1"));
    ASSERT_TRUE(makeCert("other.test", "DNS:other.test"));

    const struct {
        const char* cert;
        const char* host;
        bool trustCert;
        bool connects;
    } cases[] = {
        {"localhost", "127.0.0.1", false, false},  // unknown issuer
        {"localhost", "127.0.0.1", true, true},    // trusted, IP matches
        {"localhost", "localhost", true, true},    // trusted, name matches (sent as SNI)
        {"other.test", "127.0.0.1", true, false},  // trusted, but made out for another host
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cert) + " via " + c.host + (c.trustCert ? " trusted" : " untrusted"));
        const auto pem = (dir / (std::string(c.cert) + ".pem")).string();
        TestServer server({"--tls-cert", pem, "--tls-key", (dir / (std::string(c.cert) + ".key")).string()});
        ASSERT_TRUE(server.Running());
        auto options = Options();
        // A self-signed certificate is its own issuer, so the same PEM file serves as the list of
        // trusted authorities. Without it the chain cannot be verified.
        if (c.trustCert) options.CaFile = pem;
        SocketManager manager(server.Url("wss", c.host), options);
        auto socket = manager.RootSocket();
        Recorder rec;
        rec.Attach(*socket);
        std::optional<AckResult> ack;
        socket->Emit("ack", {R"("over tls")"}, [&](const AckResult& r) { ack = r; });
        manager.Open();
        // The acknowledgement ends either way, with Ok after a connection or Disconnected after a
        // refusal, so one wait serves both outcomes.
        ASSERT_TRUE(PumpUntil(manager, [&] { return ack.has_value(); }));
        if (c.connects) {
            EXPECT_EQ(ack->Status, AckStatus::Ok);
            EXPECT_EQ(ack->Args, Args{R"("over tls")"});
            EXPECT_EQ(rec.Log, Args{"connect"});
        } else {
            EXPECT_EQ(ack->Status, AckStatus::Disconnected);
            ASSERT_FALSE(rec.Log.empty());
            // Only the TLS prefix is fixed; the detail after it is left open.
            EXPECT_NE(rec.Log[0].find("connect_error:TLS"), std::string::npos) << rec.Log[0];
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(SocketManager, ReconnectionOptionIsRefused) {
    SocketOptions options;
    options.Reconnection = true;
    // The refusal comes from the constructor, before Open, so nothing is ever contacted at this
    // address.
    EXPECT_THROW(SocketManager("ws://127.0.0.1:1", options), std::invalid_argument);
}

TEST(SocketManager, ReplaceableEncoderShapesBothDirections) {
    // Sends each event with an extra marker argument and hands handlers the whole packet text.
    struct WholeTextEncoder final : IPayloadEncoder {
        std::string Encode(const std::vector<std::string>& values) override {
            // The input is const, so the marker goes onto a copy. It is written with its quotes
            // because the default encoder expects arguments as JSON text.
            auto withMarker = values;
            withMarker.push_back(R"("via encoder")");
            return DefaultPayloadEncoder().Encode(withMarker);
        }
        std::vector<std::string> Decode(std::string_view text) override {
            // An event starts with its name, so a quote follows the bracket, as in ["echo",1,...];
            // the answer [2,...] has a digit there. For an event the first element returned picks
            // the handlers. It is given bare here, while the default encoder returns it with
            // quotes, and the handler must be found in both forms.
            if (text.size() > 1 && text[1] == '"') return {"echo", std::string(text)};
            return {std::string(text)};
        }
    };
    TestServer server;
    ASSERT_TRUE(server.Running());
    auto options = Options();
    options.Encoder = std::make_shared<WholeTextEncoder>();
    SocketManager manager(server.Url(), options);
    auto socket = manager.RootSocket();
    std::vector<Args> echoes;
    std::optional<AckResult> ack;
    socket->On("echo", [&](const Args& a) { echoes.push_back(a); });
    socket->Emit("echo", {"1"});
    socket->Emit("ack", {"2"}, [&](const AckResult& r) { ack = r; });
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return ack && !echoes.empty(); }));
    // The marker made the trip to the server and back, which shows that Encode shaped the outgoing
    // event; the single argument holding the whole text shows that Decode shaped the incoming one.
    EXPECT_EQ(echoes[0], Args{R"(["echo",1,"via encoder"])"});
    // An answer carries no event name, so the whole decoded list becomes the callback's arguments.
    EXPECT_EQ(ack->Args, Args{R"([2,"via encoder"])"});
}

TEST(SocketManager, CloseAndDestructionDoNotWaitForTheNetwork) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        auto options = Options();
        // Longer than any test runs: a close that waited for the handshake would hang here.
        options.CloseGrace = std::chrono::hours(1);
        auto manager = std::make_unique<SocketManager>(server.Url(), options);
        auto socket = manager->RootSocket();
        // Must stay 0 through the close and also through the later cut: a connection that ends
        // after the program has let go of it is no longer reported.
        int calls = 0;
        socket->On("disconnect", [&](const Args&) { ++calls; });
        manager->Open();
        ASSERT_TRUE(PumpUntil(*manager, [&] { return socket->IsOpen(); }));
        // The server stops reading: the close handshake cannot finish.
        ASSERT_EQ(server.Control("freeze"), "ok freeze");
        if (destroy) {
            manager.reset();
        } else {
            manager->Close();
            // A poll right after Close must return normally and deliver nothing.
            manager->Poll();
        }
        EXPECT_FALSE(socket->IsOpen());
        // Returned while the network thread still holds the connection, waiting for the handshake.
        EXPECT_EQ(server.Control("count"), "ok count 1");
        // Cutting the connection ends that thread's work; nothing reaches the closed manager.
        ASSERT_EQ(server.Control("kill"), "ok kill");
        // The manager pointer is null in the destroy case, so only a closed manager is polled in
        // this loop. The deadline may end the loop too, so the count is asked for once more below.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.Control("count") != "ok count 0" && std::chrono::steady_clock::now() < giveUp) {
            if (manager) manager->Poll();
        }
        EXPECT_EQ(server.Control("count"), "ok count 0");
        EXPECT_EQ(calls, 0);
    }
}

TEST(SocketManager, CloseLeavesEveryConnectedNamespace) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto root = manager.RootSocket();
    auto chat = manager.GetSocket("/chat");
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return root->IsOpen() && chat->IsOpen(); }));
    // Close has to send a disconnect packet for both namespaces before it ends the connection.
    manager.Close();
    // The Socket.IO server gives this reason when the client sends a disconnect packet. If the
    // connection were merely dropped, it would report a transport reason instead.
    const std::string expected = R"(ok reasons ["/ client namespace disconnect","/chat client namespace disconnect"])";
    // The order in which the namespaces leave is not part of the contract, so either one is
    // accepted.
    const std::string expectedOtherOrder = R"(ok reasons ["/chat client namespace disconnect","/ client namespace disconnect"])";
    // The list is fetched repeatedly because the server reads the packets in its own time. The
    // root entry is searched for as a quote, a slash and a space, since a slash alone would also
    // match /chat.
    std::string reasons;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        reasons = server.Control("reasons");
    } while (reasons == "ok reasons []" && std::chrono::steady_clock::now() < giveUp);
    // Both packets go in one burst; wait until the server has read the second too.
    while (reasons.find("/chat") == std::string::npos || reasons.find("\"/ ") == std::string::npos) {
        if (std::chrono::steady_clock::now() > giveUp) break;
        reasons = server.Control("reasons");
    }
    EXPECT_TRUE(reasons == expected || reasons == expectedOtherOrder) << reasons;
}

TEST(SocketManager, ExtremePingSettingsAreClampedAndTheConnectionHolds) {
    const struct {
        const char* interval;
        const char* timeout;
    } cases[] = {
        {"9223372036854775807", "9223372036854775807"},
        {"99999999999999999999", "1"},
        {"2147483647", "2147483647"},
        {"86400000", "86400000"},
    };
    // All the rows lie at or above the limit of 86400000 ms in at least one value; the last sits
    // exactly on it. The first would overflow 64 bits if its two values were added before being
    // lowered.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " / " + c.timeout);
        // The server itself pings every 100 ms; only what it announces is extreme.
        TestServer server({"--ping-interval", "100", "--ping-timeout", "5000", "--advertise-ping-interval", c.interval,
                           "--advertise-ping-timeout", c.timeout});
        ASSERT_TRUE(server.Running());
        SocketManager manager(server.Url(), Options());
        auto socket = manager.RootSocket();
        Recorder rec;
        rec.Attach(*socket);
        std::vector<AckResult> acks;
        manager.Open();
        // Several of the server's pings pass while the answers come.
        for (int i = 0; i < 3; ++i) {
            // The answers must keep coming after the extreme handshake. A deadline that had
            // wrapped into the past would end the connection and show up as a disconnect in the
            // log.
            socket->Emit("ack", {std::to_string(i)}, [&](const AckResult& r) { acks.push_back(r); });
            // Waiting for each answer before the next emit makes three separate round trips,
            // spread over time, instead of one burst.
            ASSERT_TRUE(PumpUntil(manager, [&] { return acks.size() == static_cast<std::size_t>(i + 1); }));
            EXPECT_EQ(acks.back().Status, AckStatus::Ok);
        }
        EXPECT_EQ(rec.Log, Args{"connect"});
        EXPECT_TRUE(socket->IsOpen());
    }
}

TEST(SocketManager, HandlersAnswerTheServersAcknowledgementRequests) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto socket = manager.RootSocket();
    std::vector<Args> answered;
    // Counts the server's unanswered events; it must stay 0, since the handlers below answer what
    // they are asked.
    int unanswered = 0;
    socket->On("answered", [&](const Args& a) { answered.push_back(a); });
    socket->On("unanswered", [&](const Args&) { ++unanswered; });
    bool wantedAfterReply = true;
    // A handler with a second parameter receives the reply object for the server's request. The
    // first call uses it up, so Wanted turns false at once and the second answer is dropped.
    socket->On("question", [&](const Args& a, const AckReply& reply) {
        EXPECT_TRUE(reply.Wanted());
        reply({R"("yes")", a.at(0)});
        wantedAfterReply = reply.Wanted();
        reply({R"("twice")"});  // only the first answer goes
    });
    // An empty reply wants nothing, so Wanted stays false until the handler stores a copy. The
    // wait further down uses that as its signal.
    AckReply kept;
    socket->On("later", [&](const Args&, const AckReply& reply) { kept = reply; });
    // Starts true so that the final wait can end only when a handler has seen a reply that is not
    // wanted.
    bool plainWanted = true;
    socket->On("plain", [&](const Args&, const AckReply& reply) { plainWanted = reply.Wanted(); });
    manager.Open();

    // The server sends back an event with the given name, asks for an acknowledgement, and reports
    // the answer it gets through "answered".
    socket->Emit("ask", {R"("question")", R"({"n":42})"});
    ASSERT_TRUE(PumpUntil(manager, [&] { return answered.size() == 1; }));
    EXPECT_EQ(answered[0], (Args{R"("yes")", R"({"n":42})"}));
    EXPECT_FALSE(wantedAfterReply);

    // An answer may come after the handler returned.
    socket->Emit("ask", {R"("later")"});
    ASSERT_TRUE(PumpUntil(manager, [&] { return kept.Wanted(); }));
    // An answer that is not JSON throws before anything is sent, and the reply is not used up, so
    // a correct answer can still follow.
    EXPECT_THROW(kept({"not json"}), std::invalid_argument);
    EXPECT_TRUE(kept.Wanted());
    kept({"[1,2]"});
    ASSERT_TRUE(PumpUntil(manager, [&] { return answered.size() == 2; }));
    EXPECT_EQ(answered[1], Args{"[1,2]"});

    // An event that asked for nothing offers nothing to answer.
    socket->Emit("echo", {});
    // Registering after the emit is early enough, because handlers run only inside Poll and none
    // has happened in between.
    socket->On("echo", [&](const Args&, const AckReply& reply) { plainWanted = reply.Wanted(); });
    ASSERT_TRUE(PumpUntil(manager, [&] { return !plainWanted; }));
    EXPECT_EQ(unanswered, 0);
}

TEST(SocketManager, AuthPayloadGoesWithEveryConnect) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    auto options = Options();
    // The auth payload is JSON text for an object and travels with the connect packet of each
    // namespace, not in the address.
    options.Auth = R"({"token":"letmein","n":1})";
    SocketManager manager(server.Url(), options);
    auto root = manager.RootSocket();
    auto priv = manager.GetSocket("/private");  // lets in by the auth token alone
    manager.Open();
    std::optional<AckResult> who;
    root->Emit("whoami", {}, [&](const AckResult& r) { who = r; });
    ASSERT_TRUE(PumpUntil(manager, [&] { return who && priv->IsOpen(); }));
    ASSERT_EQ(who->Args.size(), 1u);
    // The server's record of the auth data for the root namespace is compared here; /private
    // opening shows that the second namespace received it too.
    EXPECT_NE(who->Args[0].find(R"("auth":{"token":"letmein","n":1})"), std::string::npos) << who->Args[0];

    // An array, text cut short and a string are refused by the constructor. The last is valid
    // JSON, so being an object is checked as well.
    for (const char* bad : {"[1]", "{", "\"token\""}) {
        auto o = Options();
        o.Auth = bad;
        EXPECT_THROW(SocketManager(server.Url(), o), std::invalid_argument) << bad;
    }
}

TEST(SocketManager, ConnectErrorCarriesTheServersData) {
    TestServer server;
    ASSERT_TRUE(server.Running());
    SocketManager manager(server.Url(), Options());
    auto banned = manager.GetSocket("/banned");
    Recorder rec;
    rec.Attach(*banned);
    manager.Open();
    ASSERT_TRUE(PumpUntil(manager, [&] { return rec.Log.size() >= 2; }));
    // The message comes first and the server's data follows as JSON text in a second argument. The
    // general error event carries the message alone.
    EXPECT_EQ(rec.Log, (Args{R"(connect_error:banned:{"reason":"cheating","retry":5})", "error:banned"}));
}
