/*
 * Carries Socket.IO namespaces over one WebSocket connection, plain or TLS, and reports what
 * happens as Inbound items. Each public call posts its work to the io_context, where the steps
 * form a chain: resolve, connect, TLS handshake when secure, WebSocket handshake, then a read loop
 * that decodes and handles one frame at a time. Outgoing frames share one write queue. The flags,
 * the namespace map and that queue have no lock, so they rely on a single thread running the
 * io_context; Inbox is the locked meeting point with the main thread.
 */
#include "platform/socketio/Transport.h"

#include "platform/socketio/JsonText.h"
#include "platform/socketio/PacketCodec.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <map>
#include <type_traits>
#include <vector>

namespace Platform::SocketIO::detail {

void Inbox::Push(Inbound item) {
    {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(item));
    }
    _ready.notify_all();
}

// An empty `out` is simply swapped with the queue, which keeps the time under the lock short.
// Otherwise the items are appended, so that older unhandled ones stay in front: `out` [a] and
// queue [b, c] give [a, b, c].
void Inbox::DrainInto(std::deque<Inbound>& out) {
    std::lock_guard lock(_mutex);
    if (out.empty()) {
        out.swap(_items);
        return;
    }
    for (auto& item : _items) out.push_back(std::move(item));
    _items.clear();
}

// Returns true at once if something is queued or as soon as it is, and false when maxWait passes
// with the queue still empty. Nothing is taken out; that is left to DrainInto.
bool Inbox::Wait(std::chrono::milliseconds maxWait) {
    std::unique_lock lock(_mutex);
    return _ready.wait_for(lock, maxWait, [this] { return !_items.empty(); });
}

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// Larger frames are a protocol abuse for this client; the peer's own default limit is 1 MB.
constexpr std::size_t MaxFrameBytes = 8 * 1024 * 1024;

bool IsIpAddress(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// Tls is a compile-time choice, so the plain variant has no TLS layer and the code that needs one
// is discarded. An instance must be owned by a shared_ptr: the pending handlers capture
// shared_from_this(), which keeps it alive until the last has run.
template <bool Tls>
class WsTransport final : public Transport, public std::enable_shared_from_this<WsTransport<Tls>> {
    using Stream = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                      websocket::stream<beast::tcp_stream>>;

public:
    WsTransport(asio::io_context& io, TransportConfig config, std::shared_ptr<Inbox> inbox,
                std::unique_ptr<asio::ssl::context> tls)
        : _io(io),
          _config(std::move(config)),
          _inbox(std::move(inbox)),
          _tls(std::move(tls)),
          _resolver(io),
          _ws(MakeStream(io)),
          _pingTimer(io),
          _closeTimer(io) {}

    void Start() override {
        asio::post(_io, [self = this->shared_from_this()] { self->DoResolve(); });
    }

    void ConnectNamespace(std::string ns) override {
        asio::post(_io, [self = this->shared_from_this(), ns = std::move(ns)]() mutable {
            // Creates the entry on first use. Before the engine is open only the flag is kept, and
            // HandleFrame sends the CONNECT when the open packet arrives. A repeated request does
            // nothing.
            auto& state = self->_namespaces[ns];
            if (state.Requested) return;
            state.Requested = true;
            if (self->_engineOpen) self->SendConnect(ns);
        });
    }

    void Send(std::string ns, std::string frame) override {
        asio::post(_io, [self = this->shared_from_this(), ns = std::move(ns), frame = std::move(frame)]() mutable {
            // Looks up without creating an entry, so a frame for an unknown namespace leaves no
            // trace. Held frames go out from HandlePacket once the server confirms the namespace.
            const auto it = self->_namespaces.find(ns);
            if (it == self->_namespaces.end() || !it->second.Requested) return;
            if (it->second.Connected) self->Write(std::move(frame));
            else it->second.Held.push_back(std::move(frame));
        });
    }

    void Close() override {
        asio::post(_io, [self = this->shared_from_this()] { self->DoClose(); });
    }

private:
    // A namespace is idle (both flags false), connecting (only Requested) or connected (both
    // true), and Held fills only while connecting. Assigning a fresh value makes it idle again,
    // which drops held frames and lets ConnectNamespace ask anew.
    struct NamespaceState {
        bool Requested = false;
        bool Connected = false;
        std::vector<std::string> Held;
    };

    // Runs in the initialiser list and reads _tls, so _tls must stay declared before _ws: members
    // are initialised in declaration order.
    Stream MakeStream(asio::io_context& io) {
        if constexpr (Tls) return Stream(io, *_tls);
        else return Stream(io);
    }

    void Push(Inbound item) {
        if (!_finished) _inbox->Push(std::move(item));
    }

    // Ends the connection with a reason reported to the main thread; nothing follows it. During a
    // close the main thread no longer listens, but the connection still goes at once: the close
    // handshake cannot finish on a failed connection, and must not hold the thread for its grace.
    void Fail(std::string reason, std::string error) {
        if (!_finished) {
            Inbound item;
            item.What = Inbound::Kind::TransportClosed;
            item.Text = std::move(reason);
            item.Error = std::move(error);
            // Must come before _finished is set, because Push drops everything after that. The
            // flag also keeps a second failure, such as an aborted write after a failed read, from
            // being reported.
            Push(std::move(item));
            _finished = true;
        }
        Shutdown();
    }

    // May run more than once, so the socket calls take an error_code and do not throw on a socket
    // already closed. Cancelling and closing make pending operations complete with an error, so
    // their handlers run and release the transport.
    void Shutdown() {
        _shutdown = true;
        _pingTimer.cancel();
        _closeTimer.cancel();
        _resolver.cancel();
        error_code ec;
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(_ws).socket().close(ec);
    }

    void DoResolve() {
        if (_finished) return;
        _resolver.async_resolve(_config.Server.Host, std::to_string(_config.Server.Port),
                                [self = this->shared_from_this()](error_code ec, tcp::resolver::results_type results) {
                                    if (ec) return self->Fail("transport error", "resolve: " + ec.message());
                                    self->DoConnect(results);
                                });
    }

    void DoConnect(const tcp::resolver::results_type& results) {
        // Close may have run while the previous step was pending, and a step that had already
        // succeeded still calls its handler after a cancel. So each step of the chain checks
        // again.
        if (_finished) return;
        beast::get_lowest_layer(_ws).async_connect(
            results, [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) {
                if (ec) return self->Fail("transport error", "connect: " + ec.message());
                error_code ignored;
                beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true), ignored);
                if constexpr (Tls) self->DoTlsHandshake();
                else self->DoWsHandshake();
            });
    }

    void DoTlsHandshake() {
        if constexpr (Tls) {
            if (_finished) return;
            SSL* ssl = _ws.next_layer().native_handle();
            const auto& host = _config.Server.Host;
            bool ok = true;
            // The expected name must be set before the handshake, since verify_peer by itself
            // checks the certificate chain but not which host it was issued for. An address is
            // matched against the certificate's IP entries; a name is matched as a host and also
            // sent as SNI, which does not take addresses.
            if (IsIpAddress(host)) {
                ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
            } else {
                ok = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
            }
            if (!ok) return Fail("transport error", "TLS: cannot set the expected host name");
            _ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                             [self = this->shared_from_this()](error_code ec) {
                                                 if (ec) return self->Fail("transport error", "TLS: " + ec.message());
                                                 self->DoWsHandshake();
                                             });
        }
    }

    void DoWsHandshake() {
        if (_finished) return;
        _ws.read_message_max(MaxFrameBytes);
        _ws.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "zorvane-socketio");
        }));
        // Builds the Host header: an IPv6 address gets its brackets back, and the port is added
        // unless it is the scheme's default. Host "::1" with port 8080 gives "[::1]:8080"; with
        // port 443 on a secure connection it gives "[::1]".
        std::string host = _config.Server.Host.find(':') != std::string::npos ? "[" + _config.Server.Host + "]"
                                                                              : _config.Server.Host;
        const bool defaultPort = _config.Server.Port == (_config.Server.Secure ? 443 : 80);
        if (!defaultPort) host += ":" + std::to_string(_config.Server.Port);
        _ws.async_handshake(host, _config.Target, [self = this->shared_from_this()](error_code ec) {
            if (ec) return self->Fail("transport error", "WebSocket handshake: " + ec.message());
            self->_handshaken = true;
            self->_ws.text(true);
            self->DoRead();
        });
    }

    void DoRead() {
        _ws.async_read(_buffer, [self = this->shared_from_this()](error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(error_code ec) {
        if (_finished) {
            // Closing: the close handshake reads on its own; a dead connection ends it now.
            if (ec && ec != asio::error::operation_aborted) Shutdown();
            return;
        }
        if (ec) {
            // The peer hanging up, politely or not, is a close; anything else is a transport error.
            if (ec == websocket::error::closed || ec == asio::error::eof || ec == asio::error::connection_reset)
                return Fail("transport close", "");
            return Fail("transport error", ec.message());
        }
        if (!_ws.got_text()) return Fail("parse error", "binary frames are not supported");
        const auto data = _buffer.cdata();
        // A view into _buffer, not a copy, so the buffer may be consumed only after HandleFrame
        // has returned.
        const std::string_view frame(static_cast<const char*>(data.data()), data.size());
        try {
            HandleFrame(frame);
        } catch (const ProtocolError& e) {
            return Fail("parse error", e.what());
        }
        _buffer.consume(_buffer.size());
        if (!_finished) DoRead();
    }

    void HandleFrame(std::string_view frame) {
        const auto packet = ParseEnginePacket(frame);
        switch (packet.Type) {
            case EnginePacketType::Open: {
                if (_engineOpen) throw ProtocolError("second open packet");
                const auto handshake = ParseOpenHandshake(packet.Data);
                // The longest silence allowed between pings. An interval of 25000 ms and a timeout
                // of 20000 ms give 45000 ms, counted from the open packet and started again by
                // each ping; other traffic does not extend it.
                _pingWindow = std::chrono::milliseconds(handshake.PingIntervalMs + handshake.PingTimeoutMs);
                _engineOpen = true;
                ArmPingTimer();
                for (auto& [ns, state] : _namespaces) {
                    if (state.Requested) SendConnect(ns);
                }
                break;
            }
            case EnginePacketType::Ping:
                if (!_engineOpen) throw ProtocolError("ping before open");
                Write(EncodeEnginePacket(EnginePacketType::Pong, packet.Data));
                ArmPingTimer();
                break;
            case EnginePacketType::Message:
                if (!_engineOpen) throw ProtocolError("message before open");
                // Checked before the data, so the reason given is the one that matters.
                if (!packet.Data.empty() && (packet.Data[0] == '5' || packet.Data[0] == '6'))
                    throw ProtocolError("binary packets are not supported");
                HandlePacket(ParsePacket(packet.Data));
                break;
            case EnginePacketType::Close:
                Fail("transport close", "");
                break;
            case EnginePacketType::Pong:
            case EnginePacketType::Noop:
                break;
            case EnginePacketType::Upgrade:
                throw ProtocolError("unexpected upgrade packet");
        }
    }

    // Weighs each packet against the state of its namespace and silently drops one that does not
    // fit, such as an event before the connect, a second connect, or a connect error once
    // connected.
    void HandlePacket(Packet packet) {
        if (packet.Type == PacketType::BinaryEvent || packet.Type == PacketType::BinaryAck)
            throw ProtocolError("binary packets are not supported");
        const auto it = _namespaces.find(packet.Namespace);
        if (it == _namespaces.end() || !it->second.Requested) return;  // nothing asked for it
        auto& state = it->second;
        Inbound item;
        item.Namespace = packet.Namespace;
        switch (packet.Type) {
            case PacketType::Connect: {
                if (state.Connected) return;
                state.Connected = true;
                item.What = Inbound::Kind::Connected;
                const std::string_view data = packet.Data.empty() ? std::string_view("{}") : std::string_view(packet.Data);
                // The sid is optional: data that does not split as an object, or a value that does
                // not decode as a string, leaves Text empty and the namespace still connects.
                if (const auto members = JsonText::SplitObject(data)) {
                    for (const auto& [key, value] : *members) {
                        if (key == "sid") item.Text = JsonText::DecodeString(value).value_or("");
                    }
                }
                Push(std::move(item));
                // Connected is already in the Inbox, so it reaches the main thread ahead of any
                // answer to these frames. They go out in the order they were sent, before frames
                // from later Send calls.
                for (auto& frame : state.Held) Write(std::move(frame));
                state.Held.clear();
                return;
            }
            case PacketType::Disconnect:
                if (!state.Connected) return;
                state = NamespaceState{};
                item.What = Inbound::Kind::Disconnected;
                item.Text = "io server disconnect";
                Push(std::move(item));
                return;
            case PacketType::ConnectError:
                if (state.Connected) return;
                state = NamespaceState{};
                item.What = Inbound::Kind::ConnectError;
                item.Text = ConnectErrorMessage(packet.Data);
                item.Data = ConnectErrorData(packet.Data);
                Push(std::move(item));
                return;
            case PacketType::Event:
            case PacketType::Ack:
                if (!state.Connected) return;
                item.What = packet.Type == PacketType::Event ? Inbound::Kind::Event : Inbound::Kind::Ack;
                item.AckId = packet.AckId;
                item.Text = std::move(packet.Data);
                Push(std::move(item));
                return;
            default:
                return;
        }
    }

    void SendConnect(const std::string& ns) {
        Packet p;
        p.Type = PacketType::Connect;
        p.Namespace = ns;
        p.Data = _config.Auth;
        Write(EncodeEnginePacket(EnginePacketType::Message, EncodePacket(p)));
    }

    void ArmPingTimer() {
        // A new expiry cancels the wait still pending, whose handler then receives an error and
        // does nothing. Only a wait that runs its full time reports the timeout.
        _pingTimer.expires_after(_pingWindow);
        _pingTimer.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->Fail("ping timeout", "");
        });
    }

    // One write in flight at a time; the rest wait in order.
    void Write(std::string frame) {
        if (_shutdown || _closing) return;
        _writeQueue.push_back(std::move(frame));
        if (!_writing) DoWrite();
    }

    void DoWrite() {
        _writing = true;
        // The buffer refers to the string without copying it, so the frame stays at the front of
        // the queue until the write completes. Write may append meanwhile: push_back on a deque
        // leaves references to existing elements valid.
        _ws.async_write(asio::buffer(_writeQueue.front()), [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->_writing = false;
            self->_writeQueue.pop_front();
            if (ec) return self->Fail("transport error", ec.message());
            if (!self->_writeQueue.empty()) self->DoWrite();
            else if (self->_closing) self->StartCloseHandshake();
        });
    }

    void DoClose() {
        if (_finished) return;
        _finished = true;  // the main thread has stopped listening
        if (!_handshaken) return Shutdown();
        // Each connected namespace is left politely before the connection goes.
        for (auto& [ns, state] : _namespaces) {
            if (!state.Connected) continue;
            Packet p;
            p.Type = PacketType::Disconnect;
            p.Namespace = ns;
            Write(EncodeEnginePacket(EnginePacketType::Message, EncodePacket(p)));
        }
        // Set after the loop, because Write refuses frames from here on and would drop the
        // DISCONNECTs. The timer then limits the wait for queued writes and the peer's answer to
        // CloseGrace.
        _closing = true;
        _closeTimer.expires_after(_config.CloseGrace);
        _closeTimer.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->Shutdown();
        });
        _pingTimer.cancel();
        // With a write in flight, DoWrite's handler starts the close handshake instead, once the
        // queue is empty.
        if (!_writing) StartCloseHandshake();
    }

    void StartCloseHandshake() {
        if (_closeStarted) return;
        _closeStarted = true;
        _ws.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code) { self->Shutdown(); });
    }

    asio::io_context& _io;
    TransportConfig _config;
    std::shared_ptr<Inbox> _inbox;
    std::unique_ptr<asio::ssl::context> _tls;
    tcp::resolver _resolver;
    Stream _ws;
    asio::steady_timer _pingTimer;
    asio::steady_timer _closeTimer;
    beast::flat_buffer _buffer;
    std::deque<std::string> _writeQueue;
    std::map<std::string, NamespaceState> _namespaces;
    std::chrono::milliseconds _pingWindow{0};
    bool _handshaken = false;
    bool _engineOpen = false;
    bool _writing = false;
    bool _closing = false;
    bool _closeStarted = false;
    bool _finished = false;  // nothing more goes to the main thread
    bool _shutdown = false;  // the socket is closed
};

// The peer must present a certificate that chains to the default CA paths or to caFile, which adds
// to them and does not replace them. load_verify_file throws when the file cannot be loaded, and
// that leaves Create before a transport exists.
std::unique_ptr<asio::ssl::context> MakeTlsContext(const std::string& caFile) {
    auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    ctx->set_verify_mode(asio::ssl::verify_peer);
    ctx->set_default_verify_paths();
    if (!caFile.empty()) ctx->load_verify_file(caFile);
    return ctx;
}

}  // namespace

void InitTlsLibrary() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // later calls do no work.
    static const bool done = OPENSSL_init_ssl(0, nullptr) == 1;
    (void)done;
}

std::shared_ptr<Transport> Transport::Create(boost::asio::io_context& io, TransportConfig config,
                                             std::shared_ptr<Inbox> inbox) {
    if (config.Server.Secure) {
        // A statement of its own, because CaFile has to be read before config is moved into the
        // transport.
        auto tls = MakeTlsContext(config.CaFile);
        return std::make_shared<WsTransport<true>>(io, std::move(config), std::move(inbox), std::move(tls));
    }
    return std::make_shared<WsTransport<false>>(io, std::move(config), std::move(inbox), nullptr);
}

}  // namespace Platform::SocketIO::detail
