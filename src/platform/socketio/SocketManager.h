#pragma once
// Socket.IO v4 client: one connection (Engine.IO 4 over WebSocket, optionally TLS) per
// SocketManager, one Socket per namespace on it.
//
// Threads: each opened manager runs one network thread (an Asio io_context) that does all socket
// I/O, answers the server's pings and watches the ping time-out. Everything the server sends is
// queued there and handed to handlers only inside Poll(), on the thread that calls it (the frame
// loop), in arrival order. Handlers, acknowledgement callbacks, the connect time-out and
// acknowledgement deadlines all run in Poll() and read the injected clock, so tests can expire
// them by stepping a ManualClock.
//
// Lifecycle: Idle --Open()--> open --(peer closes, error)--> ended; Close() from any state is
// final. After Close() (or destruction, both allowed from inside a handler) no handler or
// callback runs any more. Neither waits for the network: the network thread leaves each connected
// namespace (DISCONNECT), closes the WebSocket within CloseGrace, or finishes a name lookup still
// in progress, on its own, and drops whatever arrives meanwhile. An acknowledgement always ends: with the answer, on its deadline, or
// when its socket disconnects; pending ones are dropped without a call only by Close().
// Reserved events (plain-text arguments): "connect" (), "disconnect" (reason), "connect_error"
// (message, and the JSON text of the server's "data" when it sent one), "connect_timeout" (), "error" (message; after connect_error, after connect_timeout
// with "timeout", and after a disconnect caused by a transport or protocol error).

#include "foundation/Clock.h"
#include "platform/socketio/PayloadEncoder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::SocketIO {

namespace detail {
class ManagerCore;
}

struct SocketOptions {
    // Open() is called by the constructor when set.
    bool AutoConnect = false;
    // Automatic reconnection is not offered: callers build a new manager for every attempt.
    // Setting this is refused with std::invalid_argument.
    bool Reconnection = false;
    // From Open() until a namespace is connected; checked in Poll() against Clock.
    std::chrono::milliseconds ConnectTimeout{20000};
    // Deadline of an acknowledged emit given no deadline of its own.
    std::chrono::milliseconds AckTimeout{20000};
    // Engine.IO path; a path in the server address (other than "/") takes its place.
    std::string Path = "/socket.io/";
    // Extra handshake query parameters (percent-encoded when sent).
    std::vector<std::pair<std::string, std::string>> Query;
    // Auth payload sent with every namespace's CONNECT: one JSON object text, or empty for none
    // (anything else is refused with std::invalid_argument).
    std::string Auth;
    // How long the network thread may spend on the close handshake after Close().
    std::chrono::milliseconds CloseGrace{500};
    // wss:// only: a PEM file of extra trusted certificates, on top of the system store.
    std::string CaFile;
    // Replaceable payload encoder; DefaultPayloadEncoder when null.
    std::shared_ptr<IPayloadEncoder> Encoder;
    // Clock for the connect time-out and acknowledgement deadlines; the system clock when null.
    const Modules::Common::IClock* Clock = nullptr;
};

namespace SocketEvents {
inline constexpr std::string_view Connect = "connect";
inline constexpr std::string_view Disconnect = "disconnect";
inline constexpr std::string_view ConnectError = "connect_error";
inline constexpr std::string_view ConnectTimeout = "connect_timeout";
inline constexpr std::string_view Error = "error";
}  // namespace SocketEvents

enum class AckStatus {
    Ok,            // the server answered; Args hold its values
    Timeout,       // the deadline passed first
    Disconnected,  // the socket was not connected or lost its connection first
    BadPayload,    // the answer came but the encoder could not decode it
};

struct AckResult {
    AckStatus Status = AckStatus::Ok;
    std::vector<std::string> Args;
};

// Answers an event the server sent with an acknowledgement id. Only the first call sends; a call
// on an event that asked for no answer, or after the connection ended, does nothing. Main thread
// only; it may be kept and called after the handler returned.
class AckReply {
public:
    AckReply() = default;
    // The values are JSON texts, each exactly one value (std::invalid_argument otherwise).
    void operator()(std::vector<std::string> args = {}) const;
    // True when the server asked for an answer and none was sent yet.
    bool Wanted() const;

private:
    friend class detail::ManagerCore;
    struct State {
        std::weak_ptr<detail::ManagerCore> Core;
        std::string Namespace;
        std::uint64_t AckId = 0;
        bool Sent = false;
    };
    std::shared_ptr<State> _state;
};

class Socket {
public:
    using Handler = std::function<void(const std::vector<std::string>& args)>;
    // A handler that may answer the server's acknowledgement request.
    using ReplyHandler = std::function<void(const std::vector<std::string>& args, const AckReply& reply)>;
    using AckCallback = std::function<void(const AckResult& result)>;

    const std::string& Namespace() const { return _namespace; }
    // True between "connect" and the loss of the connection.
    bool IsOpen() const { return _state == State::Connected; }
    // The session id the server gave this namespace; empty before "connect".
    const std::string& Id() const { return _id; }

    // Adds a handler; handlers of one event run in the order they were added.
    void On(std::string event, Handler handler);
    void On(std::string event, ReplyHandler handler);
    // Removes the handlers of one event, or of every event.
    void Off(std::string_view event);
    void Off();

    // Sends an event with JSON-text arguments. Before the namespace is connected the event waits
    // and goes out on connect; on a socket that lost its connection it is dropped.
    void Emit(std::string event, std::vector<std::string> args = {});
    // The same with an acknowledgement that ends by `timeout` (the manager's AckTimeout when zero).
    void Emit(std::string event, std::vector<std::string> args, AckCallback onAck,
              std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());

    Socket(std::string ns, std::weak_ptr<detail::ManagerCore> core) : _namespace(std::move(ns)), _core(std::move(core)) {}

private:
    friend class detail::ManagerCore;
    enum class State { Idle, Connecting, Connected, Disconnected };
    struct PendingAck {
        std::int64_t DeadlineTicks = 0;
        AckCallback Callback;
    };

    std::string _namespace;
    std::weak_ptr<detail::ManagerCore> _core;
    State _state = State::Idle;
    std::string _id;
    std::int64_t _connectStartTicks = 0;
    std::uint64_t _nextAckId = 0;
    std::map<std::string, std::shared_ptr<const std::vector<ReplyHandler>>, std::less<>> _handlers;
    std::map<std::uint64_t, PendingAck> _pendingAcks;
    std::vector<std::string> _unsent;  // frames emitted before Open()
};

class SocketManager {
public:
    // `uri`: ws://host:port[/path][?query] or wss://...; throws std::invalid_argument on a bad one.
    explicit SocketManager(std::string_view uri, SocketOptions options = {});
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    // The socket of a namespace ("/" is the root), made on first use; it connects once the
    // manager is open.
    std::shared_ptr<Socket> GetSocket(std::string_view ns = "/");
    std::shared_ptr<Socket> RootSocket() { return GetSocket("/"); }

    // Starts connecting. Only the first call does anything.
    void Open();
    // Closes the connection for good; no handler or callback runs afterwards.
    void Close();
    // True from Open() until the connection ended or Close().
    bool IsOpen() const;

    // Delivers what arrived since the last call, then runs expired time-outs. Main thread only.
    void Poll();
    // Blocks until something waits for Poll() or `maxWait` passed; for tools and tests that have
    // no frame loop. Returns whether something is waiting.
    bool WaitForEvents(std::chrono::milliseconds maxWait);

private:
    std::shared_ptr<detail::ManagerCore> _core;
};

}  // namespace Platform::SocketIO
