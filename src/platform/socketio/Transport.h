#pragma once
// Internal: the network side of one manager. Runs on the manager's io_context thread; its public
// calls may come from any thread and are posted there. What the server sends is pushed to the
// Inbox, which the main thread drains in Poll().

#include "platform/socketio/Uri.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace boost::asio {
class io_context;
}

namespace Platform::SocketIO::detail {

struct Inbound {
    enum class Kind { Connected, ConnectError, Disconnected, Event, Ack, TransportClosed };
    Kind What = Kind::Event;
    std::string Namespace;
    std::optional<std::uint64_t> AckId;
    std::string Text;   // event/ack data, the sid on Connected, the message on ConnectError, the reason otherwise
    std::string Error;  // TransportClosed: what went wrong, empty on a clean close
    std::string Data;   // ConnectError: the JSON text of the server's "data", empty when none
};

class Inbox {
public:
    void Push(Inbound item);
    // Moves everything queued to the back of `out`.
    void DrainInto(std::deque<Inbound>& out);
    bool Wait(std::chrono::milliseconds maxWait);

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Inbound> _items;
};

// Sets up the TLS library now (at most once). Its own at-exit clean-up is registered then, so an
// at-exit step registered afterwards (the join of the network threads) runs before it: a thread
// still freeing its TLS stream after the clean-up would leave its per-thread state behind.
void InitTlsLibrary();

struct TransportConfig {
    ServerUri Server;
    std::string Target;  // path and query of the WebSocket handshake
    std::string CaFile;
    std::chrono::milliseconds CloseGrace{500};
    std::string Auth;  // JSON object text sent with every CONNECT, or empty
};

class Transport {
public:
    virtual ~Transport() = default;
    // Throws when the TLS set-up cannot be made (e.g. an unreadable CA file).
    static std::shared_ptr<Transport> Create(boost::asio::io_context& io, TransportConfig config,
                                             std::shared_ptr<Inbox> inbox);
    virtual void Start() = 0;
    // Asks for a namespace; its CONNECT goes out once the engine is open.
    virtual void ConnectNamespace(std::string ns) = 0;
    // A complete Engine.IO frame for a namespace: sent when it is connected, held while it is
    // connecting, dropped otherwise.
    virtual void Send(std::string ns, std::string frame) = 0;
    // Graceful close (DISCONNECT for each connected namespace, then the WebSocket close), forced
    // after CloseGrace; nothing is pushed afterwards. Returns at once: the network thread finishes it.
    virtual void Close() = 0;
};

}  // namespace Platform::SocketIO::detail
