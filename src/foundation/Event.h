#pragma once
// Multicast event: handlers run in the order they were connected.
//
// Delivery rules:
// - a handler connected during a delivery is first called by the next delivery;
// - a handler disconnected during a delivery (by itself or by another handler) is not called again,
//   not even later in that same delivery, so a handler whose owner has gone is never reached;
// - deliveries may nest (a handler may raise the same event), and the event may be destroyed by a
//   handler: the running delivery finishes safely and calls nobody else.
// Invoke allocates nothing; slots are freed once no delivery is running.
// Connection is an RAII handle: destroying it disconnects. Main thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Modules::Common {

namespace detail {

struct EventStateBase {
    virtual ~EventStateBase() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
    virtual bool IsConnected(std::uint64_t id) const = 0;
};

}  // namespace detail

class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventStateBase> state, std::uint64_t id) : _state(std::move(state)), _id(id) {}
    Connection(Connection&& other) noexcept : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _state = std::move(other._state);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    // Idempotent; harmless after the event is gone.
    void Disconnect() {
        if (_id == 0) {
            return;
        }
        if (auto state = _state.lock()) {
            state->Disconnect(_id);
        }
        _id = 0;
        _state.reset();
    }

    bool Connected() const {
        auto state = _state.lock();
        return _id != 0 && state && state->IsConnected(_id);
    }

private:
    std::weak_ptr<detail::EventStateBase> _state;
    std::uint64_t _id = 0;  // 0: not connected
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        _state->Alive = false;
        for (auto& slot : _state->Slots) {
            slot->Connected = false;
        }
    }

    // Keep the returned Connection for as long as the handler may run.
    [[nodiscard]] Connection Connect(Handler handler) {
        std::uint64_t id = ++_state->LastId;
        _state->Slots.push_back(std::make_unique<Slot>(id, std::move(handler)));
        return Connection(std::weak_ptr<detail::EventStateBase>(_state), id);
    }

    // Calls every connected handler in connection order.
    void Invoke(Args... args) {
        // Holding the state keeps the slots alive even if a handler destroys this event.
        std::shared_ptr<State> state = _state;
        std::size_t count = state->Slots.size();
        ++state->Depth;
        struct DepthGuard {
            State& s;
            ~DepthGuard() {
                if (--s.Depth == 0) {
                    s.Compact();
                }
            }
        } guard{*state};
        for (std::size_t i = 0; i < count && state->Alive; ++i) {
            Slot& slot = *state->Slots[i];
            if (slot.Connected) {
                slot.Fn(args...);
            }
        }
    }
    void operator()(Args... args) { Invoke(args...); }

    // Number of connected handlers.
    std::size_t HandlerCount() const {
        std::size_t n = 0;
        for (const auto& slot : _state->Slots) {
            n += slot->Connected ? 1 : 0;
        }
        return n;
    }
    bool Empty() const { return HandlerCount() == 0; }

    void DisconnectAll() {
        for (auto& slot : _state->Slots) {
            slot->Connected = false;
        }
        if (_state->Depth == 0) {
            _state->Compact();
        }
    }

private:
    struct Slot {
        Slot(std::uint64_t id, Handler fn) : Id(id), Fn(std::move(fn)) {}
        std::uint64_t Id;
        bool Connected = true;
        Handler Fn;
    };

    struct State : detail::EventStateBase {
        // Ordered by id, since ids only grow.
        std::vector<std::unique_ptr<Slot>> Slots;
        std::uint64_t LastId = 0;
        int Depth = 0;
        bool Alive = true;

        Slot* Find(std::uint64_t id) const {
            auto it = std::lower_bound(Slots.begin(), Slots.end(), id,
                                       [](const std::unique_ptr<Slot>& s, std::uint64_t v) { return s->Id < v; });
            return it != Slots.end() && (*it)->Id == id ? it->get() : nullptr;
        }
        bool IsConnected(std::uint64_t id) const override {
            const Slot* slot = Find(id);
            return slot != nullptr && slot->Connected;
        }
        void Disconnect(std::uint64_t id) override {
            if (Slot* slot = Find(id)) {
                slot->Connected = false;
            }
            if (Depth == 0) {
                Compact();
            }
        }
        // Frees disconnected slots; only while no delivery runs, so no running handler is destroyed.
        void Compact() {
            std::erase_if(Slots, [](const std::unique_ptr<Slot>& s) { return !s->Connected; });
        }
    };

    std::shared_ptr<State> _state;
};

}  // namespace Modules::Common
