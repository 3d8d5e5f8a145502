/*
 * Runs the main-thread side of a Socket.IO connection: it keeps the sockets by namespace, hands
 * outgoing frames to a Transport and turns the items queued in an Inbox into handler and callback
 * calls. Socket, AckReply and SocketManager are thin fronts that forward to one ManagerCore, the
 * first two through weak pointers. Open() starts the transport and its thread; Poll() then drains
 * the inbox, dispatches the items and checks deadlines last. Handlers may close or destroy the
 * manager, so loops that call them recheck the state. Close() hands the thread to RetiredThreads,
 * so that closing need not wait for it.
 */
#include "platform/socketio/SocketManager.h"

#include "platform/socketio/JsonText.h"
#include "platform/socketio/PacketCodec.h"
#include "platform/socketio/Transport.h"
#include "platform/socketio/Uri.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Platform::SocketIO {
namespace detail {

namespace {

// A clock tick is 100 ns, so the default 20000 ms time-out becomes 200,000,000 ticks.
constexpr std::int64_t TicksPerMs = 10'000;

// Names a server event may not use: Dispatch() drops such an event, so handlers of "connect" or
// "error" run only for what the manager itself observed.
bool IsReserved(std::string_view name) {
    return name == SocketEvents::Connect || name == SocketEvents::Disconnect || name == SocketEvents::ConnectError ||
           name == SocketEvents::ConnectTimeout || name == SocketEvents::Error || name == "disconnecting" ||
           name == "newListener" || name == "removeListener";
}

// Network threads of closed managers finish on their own (a name lookup in progress, the close
// handshake) while the main thread goes on. Finished ones are joined as new ones retire; the rest
// are joined at exit, so no thread outlives the process's static data.
class RetiredThreads {
public:
    struct Entry {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };

    static RetiredThreads& Instance() {
        // Never destroyed: a manager may still close during static destruction.
        static RetiredThreads* const instance = [] {
            // Before the join is registered, so that at exit the threads end before TLS is torn down.
            InitTlsLibrary();
            auto* threads = new RetiredThreads();
            std::atexit([] { Instance().JoinAll(); });
            return threads;
        }();
        return *instance;
    }

    // Takes over a running thread and joins those that have finished. They are moved to a local
    // list first, so that the joins happen outside the mutex.
    void Retire(Entry entry) {
        std::vector<Entry> finished;
        {
            std::lock_guard lock(_mutex);
            // JoinAll() has already taken its list, so nobody would join this thread, and
            // destroying a joinable std::thread ends the process.
            if (_exiting) {
                entry.Thread.detach();
                return;
            }
            for (auto it = _entries.begin(); it != _entries.end();) {
                if (it->Done->load()) {
                    finished.push_back(std::move(*it));
                    it = _entries.erase(it);
                } else {
                    ++it;
                }
            }
            _entries.push_back(std::move(entry));
        }
        for (auto& e : finished) e.Thread.join();  // each has returned already or is about to
    }

private:
    void JoinAll() {
        std::vector<Entry> entries;
        {
            std::lock_guard lock(_mutex);
            // Set under the same lock as the swap, so a thread retired at the same time is either
            // in the swapped list or detached by Retire().
            _exiting = true;
            entries.swap(_entries);
        }
        for (auto& e : entries) e.Thread.join();
    }

    std::mutex _mutex;
    std::vector<Entry> _entries;
    bool _exiting = false;
};

}  // namespace

// Holds the state behind a SocketManager. Its members are used without a lock, so its methods
// belong on the main thread. The thread it starts captures the context and the done flag, not the
// core, so the core can be destroyed while that thread still runs.
class ManagerCore : public std::enable_shared_from_this<ManagerCore> {
public:
    // Idle goes to Open once; Ended means the connection is over but Poll() still fails leftover
    // acknowledgements; Closed is final and can follow any other state.
    enum class State { Idle, Open, Ended, Closed };

    ManagerCore(ServerUri server, SocketOptions options) : _server(std::move(server)), _options(std::move(options)) {
        if (!_options.Encoder) _options.Encoder = std::make_shared<DefaultPayloadEncoder>();
        _clock = _options.Clock ? _options.Clock : &Modules::Common::SystemClock::Instance();
    }

    ~ManagerCore() { Close(); }

    std::shared_ptr<Socket> GetSocket(std::string_view ns) {
        std::string name = ns.empty() ? std::string("/") : std::string(ns);
        if (name.front() != '/') name.insert(name.begin(), '/');
        if (const auto it = _sockets.find(name); it != _sockets.end()) return it->second;
        // The core owns its sockets, so they point back weakly; a strong pointer would keep both
        // alive forever.
        auto socket = std::make_shared<Socket>(name, weak_from_this());
        _sockets.emplace(name, socket);
        // A socket made after Open() connects at once. Once the connection has ended it starts as
        // Disconnected, so its events are dropped instead of piling up in _unsent.
        if (_state == State::Open) StartConnecting(*socket);
        else if (_state != State::Idle) socket->_state = Socket::State::Disconnected;
        return socket;
    }

    void Open() {
        if (_state != State::Idle) return;
        _state = State::Open;
        _inbox = std::make_shared<Inbox>();
        _io = std::make_shared<boost::asio::io_context>(1);
        RetiredThreads::Instance();  // made before any network thread exists
        TransportConfig config;
        config.Server = _server;
        config.Target = HandshakeTarget();
        config.CaFile = _options.CaFile;
        config.CloseGrace = _options.CloseGrace;
        config.Auth = _options.Auth;
        try {
            _transport = Transport::Create(*_io, std::move(config), _inbox);
        } catch (const std::exception& e) {
            // The TLS set-up failed (e.g. an unreadable CA file): reported like a failed connect.
            Inbound item;
            item.What = Inbound::Kind::TransportClosed;
            item.Text = "transport error";
            item.Error = std::string("TLS set-up: ") + e.what();
            _inbox->Push(std::move(item));
        }
        // Done even without a transport: TransportClosed() reports connect_error only to sockets
        // that are Connecting. With one, the namespaces and their waiting frames are handed over
        // before Start().
        for (auto& [name, socket] : _sockets) StartConnecting(*socket);
        if (_transport) {
            _transport->Start();
            _threadDone = std::make_shared<std::atomic<bool>>(false);
            // The thread holds the context: after Close() it finishes a lookup or the close
            // handshake on its own and then frees the context there.
            _thread = std::thread([io = _io, done = _threadDone]() mutable {
                // Returns when the context has no work left. The flag is set last, so that
                // Retire() does not wait on a thread that still has network work to do.
                io->run();
                io.reset();
                done->store(true);
            });
        }
    }

    // Returns at once; the network thread drops whatever still arrives.
    void Close() {
        if (_state == State::Closed) return;
        // Set before anything else so that a Poll() or handler loop further up the call stack sees
        // it and stops.
        _state = State::Closed;
        if (_transport) _transport->Close();
        _transport.reset();  // before the context it was made on
        _io.reset();
        if (_thread.joinable()) RetiredThreads::Instance().Retire({std::move(_thread), std::move(_threadDone)});
        _work.clear();
        for (auto& [name, socket] : _sockets) {
            socket->_state = Socket::State::Disconnected;
            socket->_pendingAcks.clear();
            socket->_unsent.clear();
        }
    }

    bool IsOpen() const { return _state == State::Open; }

    // Looks only at queued items: a deadline that passes does not end the wait, and before Open()
    // the answer is false at once. _work holds items only when this is called from a handler
    // inside Poll().
    bool WaitForEvents(std::chrono::milliseconds maxWait) {
        if (!_work.empty()) return true;
        return _inbox && _inbox->Wait(maxWait);
    }

    // Delivers one batch: what arrives during the dispatch waits for the next call. A nested call
    // from a handler returns at once, which keeps the arrival order.
    void Poll() {
        if (_polling || _state == State::Closed || _state == State::Idle) return;
        const auto keepAlive = shared_from_this();  // a handler may destroy the owning SocketManager
        _polling = true;
        _inbox->DrainInto(_work);
        while (!_work.empty() && _state != State::Closed) {
            Inbound item = std::move(_work.front());
            _work.pop_front();
            Dispatch(item);
        }
        // Last, so an answer that has already arrived wins over its deadline even when Poll() is
        // called late.
        if (_state != State::Closed) CheckDeadlines();
        _polling = false;
    }

    // Main-thread half of AckReply: the ACK packet for the server's event.
    void SendAck(const std::string& ns, std::uint64_t ackId, const std::vector<std::string>& args) {
        if (_state != State::Open || !_transport) return;
        auto* socket = Find(ns);
        if (!socket || socket->_state != Socket::State::Connected) return;
        Packet packet;
        packet.Type = PacketType::Ack;
        packet.Namespace = ns;
        packet.AckId = ackId;
        packet.Data = _options.Encoder->EncodeAck(args);
        _transport->Send(ns, EncodeEnginePacket(EnginePacketType::Message, EncodePacket(packet)));
    }

    // Main-thread half of Socket::Emit.
    void Emit(Socket& socket, std::string event, std::vector<std::string> args, Socket::AckCallback onAck,
              std::chrono::milliseconds timeout) {
        if (_state == State::Closed) return;
        std::vector<std::string> values;
        values.reserve(args.size() + 1);
        values.push_back(std::move(event));
        for (auto& a : args) values.push_back(std::move(a));
        Packet packet;
        packet.Type = PacketType::Event;
        packet.Namespace = socket._namespace;
        // Encoded before the acknowledgement is registered: if the encoder throws, no pending
        // entry is left behind.
        packet.Data = _options.Encoder->Encode(values);
        if (onAck) {
            const auto id = socket._nextAckId++;
            packet.AckId = id;
            // Zero or a negative value selects AckTimeout. With 250 ms at tick 5,000,000 the
            // deadline is 5,000,000 + 250 * 10,000 = 7,500,000. The time runs from this call, even
            // if the manager is not open yet.
            const auto wait = timeout.count() > 0 ? timeout : _options.AckTimeout;
            socket._pendingAcks.emplace(id, Socket::PendingAck{_clock->SteadyTicks() + wait.count() * TicksPerMs,
                                                               std::move(onAck)});
        }
        if (socket._state == Socket::State::Disconnected) return;  // its acknowledgement fails in Poll()
        auto frame = EncodeEnginePacket(EnginePacketType::Message, EncodePacket(packet));
        if (socket._state == Socket::State::Idle) socket._unsent.push_back(std::move(frame));
        else if (_transport) _transport->Send(socket._namespace, std::move(frame));
    }

private:
    std::string HandshakeTarget() const {
        // A path "/rt" with query "x=1" in the address and an option a=b give
        // "/rt?EIO=4&transport=websocket&x=1&a=b". The address query is appended as it stands;
        // only the option pairs are encoded.
        std::string target = !_server.Path.empty() && _server.Path != "/" ? _server.Path : _options.Path;
        if (target.empty() || target.front() != '/') target.insert(target.begin(), '/');
        target += "?EIO=4&transport=websocket";
        if (!_server.Query.empty()) target += "&" + _server.Query;
        for (const auto& [key, value] : _options.Query) {
            target += "&" + EncodeQueryComponent(key) + "=" + EncodeQueryComponent(value);
        }
        return target;
    }

    void StartConnecting(Socket& socket) {
        socket._state = Socket::State::Connecting;
        // Taken per socket, so one requested long after Open() still gets the full ConnectTimeout.
        socket._connectStartTicks = _clock->SteadyTicks();
        if (!_transport) return;
        _transport->ConnectNamespace(socket._namespace);
        for (auto& frame : socket._unsent) _transport->Send(socket._namespace, std::move(frame));
        socket._unsent.clear();
    }

    Socket* Find(const std::string& ns) {
        const auto it = _sockets.find(ns);
        return it == _sockets.end() ? nullptr : it->second.get();
    }

    // Runs the handlers of one event in order; stops when one of them closes the manager.
    void Fire(Socket& socket, std::string_view event, const std::vector<std::string>& args,
              const AckReply& reply = {}) {
        const auto it = socket._handlers.find(event);
        if (it == socket._handlers.end()) return;
        // Copies the pointer, not the list. On() and Off() replace or drop the map entry, so a
        // handler added now runs from the next event on and a removed one still runs in this
        // round.
        const auto handlers = it->second;  // handlers may add or remove handlers meanwhile
        for (const auto& handler : *handlers) {
            if (_state == State::Closed) return;
            try {
                handler(args, reply);
            } catch (...) {
                // A handler's failure is its own; the next handler and event still run.
            }
        }
    }

    // Exceptions stop here so that one failing callback cannot keep the remaining ones, or the
    // rest of Poll(), from running.
    void Complete(Socket::AckCallback& callback, AckResult result) {
        try {
            callback(result);
        } catch (...) {
        }
    }

    void FailAcks(Socket& socket, AckStatus status) {
        // Taken out of the socket first: a callback may emit again, and its new entry then goes
        // into the member map, not the one being walked. CheckDeadlines() fails that entry later.
        auto pending = std::move(socket._pendingAcks);
        socket._pendingAcks.clear();
        for (auto& [id, ack] : pending) {
            if (_state == State::Closed) return;
            Complete(ack.Callback, {status, {}});
        }
    }

    void Lose(Socket& socket) {
        // Set before the callbacks run, so they already see IsOpen() as false.
        socket._state = Socket::State::Disconnected;
        socket._id.clear();
        FailAcks(socket, AckStatus::Disconnected);
    }

    void Dispatch(Inbound& item) {
        if (item.What == Inbound::Kind::TransportClosed) return TransportClosed(item);
        auto* socket = Find(item.Namespace);
        if (!socket) return;
        // Keeps the socket alive through its handlers even if they drop every other reference.
        const auto hold = _sockets[item.Namespace];
        switch (item.What) {
            case Inbound::Kind::Connected:
                // An answer that comes after the connect time-out finds the socket Disconnected
                // and is ignored.
                if (socket->_state != Socket::State::Connecting) return;
                socket->_state = Socket::State::Connected;
                socket->_id = std::move(item.Text);
                Fire(*socket, SocketEvents::Connect, {});
                return;
            case Inbound::Kind::ConnectError:
                if (socket->_state != Socket::State::Connecting) return;
                Lose(*socket);
                if (item.Data.empty()) Fire(*socket, SocketEvents::ConnectError, {item.Text});
                else Fire(*socket, SocketEvents::ConnectError, {item.Text, item.Data});
                Fire(*socket, SocketEvents::Error, {item.Text});
                return;
            case Inbound::Kind::Disconnected:
                if (socket->_state != Socket::State::Connected) return;
                Lose(*socket);
                Fire(*socket, SocketEvents::Disconnect, {item.Text});
                return;
            case Inbound::Kind::Event: {
                if (socket->_state != Socket::State::Connected) return;
                std::vector<std::string> values;
                try {
                    values = _options.Encoder->Decode(item.Text);
                } catch (...) {
                    return;  // unreadable payload: the event is dropped
                }
                if (values.empty()) return;
                // An encoder may give the name as plain text or still as a JSON string.
                std::string name = JsonText::DecodeString(values.front()).value_or(std::move(values.front()));
                if (IsReserved(name)) return;
                values.erase(values.begin());
                AckReply reply;
                // Without an id the reply keeps a null state: Wanted() is false and calling it
                // sends nothing.
                if (item.AckId) {
                    reply._state = std::make_shared<AckReply::State>();
                    reply._state->Core = weak_from_this();
                    reply._state->Namespace = socket->_namespace;
                    reply._state->AckId = *item.AckId;
                }
                Fire(*socket, name, values, reply);
                return;
            }
            case Inbound::Kind::Ack: {
                if (!item.AckId) return;
                const auto it = socket->_pendingAcks.find(*item.AckId);
                if (it == socket->_pendingAcks.end()) return;  // late or unknown: its caller was already told
                // Removed before the call, so a second answer with the same id finds nothing, and
                // the callback may emit or close the manager.
                auto callback = std::move(it->second.Callback);
                socket->_pendingAcks.erase(it);
                AckResult result;
                try {
                    result.Args = _options.Encoder->Decode(item.Text);
                } catch (...) {
                    // The caller is still told, with empty Args, since the entry is gone and no
                    // deadline would end it any more.
                    result.Status = AckStatus::BadPayload;
                }
                Complete(callback, std::move(result));
                return;
            }
            case Inbound::Kind::TransportClosed:
                return;
        }
    }

    void TransportClosed(const Inbound& item) {
        // Ignored when CheckDeadlines() has already ended the connection, as the sockets were told
        // by then.
        if (_state != State::Open) return;
        _state = State::Ended;
        // Error is the detailed text and Text the general reason. connect_error prefers the
        // detail; disconnect gets Text, and error follows it only when there is a detail.
        const std::string message = item.Error.empty() ? item.Text : item.Error;
        const auto sockets = _sockets;  // handlers may add sockets
        for (auto& [name, socket] : sockets) {
            if (_state == State::Closed) return;
            const auto before = socket->_state;
            if (before == Socket::State::Connecting) {
                Lose(*socket);
                Fire(*socket, SocketEvents::ConnectError, {message});
                Fire(*socket, SocketEvents::Error, {message});
            } else if (before == Socket::State::Connected) {
                Lose(*socket);
                Fire(*socket, SocketEvents::Disconnect, {item.Text});
                if (!item.Error.empty()) Fire(*socket, SocketEvents::Error, {item.Error});
            }
        }
    }

    void CheckDeadlines() {
        const auto now = _clock->SteadyTicks();
        const auto connectLimit = _options.ConnectTimeout.count() * TicksPerMs;
        const auto sockets = _sockets;
        bool anyAlive = false;
        for (auto& [name, socket] : sockets) {
            if (_state == State::Closed) return;
            if (socket->_state == Socket::State::Connecting && now - socket->_connectStartTicks >= connectLimit) {
                Lose(*socket);
                Fire(*socket, SocketEvents::ConnectTimeout, {});
                Fire(*socket, SocketEvents::Error, {"timeout"});
                if (_state == State::Closed) return;
            }
            if (socket->_state == Socket::State::Disconnected) {
                // Covers acknowledged events emitted on a socket that was already Disconnected:
                // Emit() only registers them, and they fail here whatever their deadline.
                if (!socket->_pendingAcks.empty()) FailAcks(*socket, AckStatus::Disconnected);
                continue;
            }
            anyAlive = true;
            // Ids are collected first and looked up again below, because a callback may change
            // _pendingAcks and could invalidate an iterator held across the call.
            std::vector<std::uint64_t> expired;
            for (const auto& [id, ack] : socket->_pendingAcks) {
                if (ack.DeadlineTicks <= now) expired.push_back(id);
            }
            for (const auto id : expired) {
                if (_state == State::Closed) return;
                const auto it = socket->_pendingAcks.find(id);
                if (it == socket->_pendingAcks.end()) continue;
                auto callback = std::move(it->second.Callback);
                socket->_pendingAcks.erase(it);
                Complete(callback, {AckStatus::Timeout, {}});
            }
        }
        // Every namespace gave up while the connection is still up or still being made: end it.
        if (!anyAlive && !_sockets.empty() && _state == State::Open && _transport) {
            // Requires at least one socket, so a manager opened before its first GetSocket() stays
            // open. Ended makes IsOpen() false and any later TransportClosed item a no-op.
            _transport->Close();
            _state = State::Ended;
        }
    }

    ServerUri _server;
    SocketOptions _options;
    const Modules::Common::IClock* _clock = nullptr;
    State _state = State::Idle;
    bool _polling = false;
    // Entries are added but never erased, so the raw pointers from Find() stay valid as long as
    // the core lives.
    std::map<std::string, std::shared_ptr<Socket>, std::less<>> _sockets;
    std::shared_ptr<Inbox> _inbox;
    std::shared_ptr<boost::asio::io_context> _io;
    std::shared_ptr<Transport> _transport;
    std::thread _thread;
    std::shared_ptr<std::atomic<bool>> _threadDone;
    std::deque<Inbound> _work;
};

}  // namespace detail

// Checks every value before marking the reply as sent, so a call that throws can be repeated.
// Copies share one state, so the first call on any copy uses up the answer for all.
void AckReply::operator()(std::vector<std::string> args) const {
    for (const auto& a : args) {
        if (!JsonText::IsValue(a)) throw std::invalid_argument("acknowledgement value is not one JSON value");
    }
    if (!_state || _state->Sent) return;
    _state->Sent = true;
    if (auto core = _state->Core.lock()) core->SendAck(_state->Namespace, _state->AckId, args);
}

bool AckReply::Wanted() const { return _state && !_state->Sent && !_state->Core.expired(); }

void Socket::On(std::string event, ReplyHandler handler) {
    // Copies the list, appends and swaps the pointer in: a list that Fire() is walking is never
    // changed.
    auto& slot = _handlers[event];
    auto next = slot ? std::make_shared<std::vector<ReplyHandler>>(*slot)
                     : std::make_shared<std::vector<ReplyHandler>>();
    next->push_back(std::move(handler));
    slot = std::move(next);
}

void Socket::On(std::string event, Handler handler) {
    On(std::move(event), ReplyHandler([handler = std::move(handler)](const std::vector<std::string>& args,
                                                                     const AckReply&) { handler(args); }));
}

void Socket::Off(std::string_view event) {
    if (const auto it = _handlers.find(event); it != _handlers.end()) _handlers.erase(it);
}

void Socket::Off() { _handlers.clear(); }

void Socket::Emit(std::string event, std::vector<std::string> args) {
    // A socket may outlive its manager; emitting then does nothing, and the callback overload does
    // not call back either.
    if (auto core = _core.lock()) core->Emit(*this, std::move(event), std::move(args), nullptr, {});
}

void Socket::Emit(std::string event, std::vector<std::string> args, AckCallback onAck,
                  std::chrono::milliseconds timeout) {
    if (auto core = _core.lock()) core->Emit(*this, std::move(event), std::move(args), std::move(onAck), timeout);
}

SocketManager::SocketManager(std::string_view uri, SocketOptions options) {
    if (options.Reconnection) throw std::invalid_argument("automatic reconnection is not supported");
    if (!options.Auth.empty() && !JsonText::SplitObject(options.Auth))
        throw std::invalid_argument("the auth payload must be one JSON object");
    // Read before the options are moved away in the next statement.
    const bool autoConnect = options.AutoConnect;
    _core = std::make_shared<detail::ManagerCore>(ParseServerUri(uri), std::move(options));
    if (autoConnect) _core->Open();
}

SocketManager::~SocketManager() {
    // Needed although the pointer is released right after: a running Poll() or answer may still
    // hold the core, and its destructor would then close it too late to stop further handlers.
    if (_core) _core->Close();
}

std::shared_ptr<Socket> SocketManager::GetSocket(std::string_view ns) { return _core->GetSocket(ns); }
void SocketManager::Open() { _core->Open(); }
void SocketManager::Close() { _core->Close(); }
bool SocketManager::IsOpen() const { return _core->IsOpen(); }

void SocketManager::Poll() {
    const auto core = _core;  // this object may be destroyed by a handler
    core->Poll();
}

bool SocketManager::WaitForEvents(std::chrono::milliseconds maxWait) { return _core->WaitForEvents(maxWait); }

}  // namespace Platform::SocketIO
