#pragma once
// A view's queue of message handles: first in, first out, on a ring that doubles when full, so a
// warm queue allocates nothing. Dropping the queue (or Clear) gives every message back.

#include "battle_interface/BackEndMessage.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Modules::BattleView {

class MessageQueue {
public:
    // Enough for one frame of a busy unit; it grows past it.
    static constexpr std::size_t InitialCapacity = 16;

    MessageQueue() : _ring(InitialCapacity) {}

    void Push(BattleInterface::BackEndMessagePtr message) {
        if (_count == _ring.size()) {
            Grow();
        }
        _ring[(_head + _count) % _ring.size()] = std::move(message);
        ++_count;
    }
    // The oldest message; an empty handle when the queue is empty.
    BattleInterface::BackEndMessagePtr Pop() {
        if (_count == 0) {
            return {};
        }
        BattleInterface::BackEndMessagePtr message = std::move(_ring[_head]);
        _head = (_head + 1) % _ring.size();
        --_count;
        return message;
    }
    void Clear() {
        while (_count > 0) {
            Pop();
        }
        _head = 0;
    }
    std::size_t Count() const { return _count; }
    bool Empty() const { return _count == 0; }
    std::size_t Capacity() const { return _ring.size(); }

private:
    void Grow() {
        std::vector<BattleInterface::BackEndMessagePtr> bigger(_ring.size() * 2);
        for (std::size_t i = 0; i < _count; ++i) {
            bigger[i] = std::move(_ring[(_head + i) % _ring.size()]);
        }
        _ring = std::move(bigger);
        _head = 0;
    }

    std::vector<BattleInterface::BackEndMessagePtr> _ring;
    std::size_t _head = 0;
    std::size_t _count = 0;
};

}  // namespace Modules::BattleView
