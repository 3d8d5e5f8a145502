#pragma once
// Back-end messages: everything the simulation tells its front end, as small pooled objects.
//
// A kind's static Create takes a message from the kind's pool in the battle's BattleObjectPools,
// stamps it with the battle's next sequence id and the turn, fills it and returns a handle. The
// handle passes from the emitter to the back end's callback, the battle manager and the front end;
// whoever drops it last gives the message back to its pool (SaveToPool), which clears it. The
// sequence id orders all messages of one back end across kinds; the simulation never reads a
// message back.

#include <cassert>
#include <cstdint>
#include <string>

#include "battle_interface/BattleObjectPools.h"

namespace Modules::BattleInterface {

// The exact kind of a message, one number per concrete kind, so that a front end dispatches with
// one switch instead of a chain of casts.
enum class MessageKindId : std::uint8_t {
    BattleFinish = 0,
    BattleRemainingSec = 1,
    CreateUnit = 2,
    CreateSpell = 3,
    CreateItem = 4,
    DestroyUnit = 5,
    DestroySpell = 6,
    DestroyItem = 7,
    AttackStart = 8,
    AttackStay = 9,
    Attacked = 10,
    AttackFinished = 11,
    Damaged = 12,
    Died = 13,
    StatusFlagsChanged = 14,
    GeneratingCard = 15,
    GeneratingCardLeft = 16,
    GettingOffVehicle = 17,
    JumpStart = 18,
    JumpingEntry = 19,
    JumpEnd = 20,
    Jumping = 21,
    Moving = 22,
    Stay = 23,
    InvokeSpell = 24,
    FieldUnitPaint = 25,
    FieldAreaPaint = 26,
    FieldResetPaint = 27,
    FieldCoating = 28,
};
inline constexpr int MessageKindCount = 29;

class BackEndMessage {
public:
    virtual ~BackEndMessage() = default;

    virtual MessageKindId KindId() const = 0;

    // -1 while the message lies in its pool.
    std::int32_t SeqId() const { return _seqId; }
    std::int32_t Turn() const { return _turn; }

    // The kind's log line.
    std::string ToString() const {
        std::string text;
        AppendText(text);
        return text;
    }
    // Appends the log line to text: a front that keeps or digests every line writes them into
    // one buffer without a string per message.
    virtual void AppendText(std::string& text) const = 0;
    // Clears the message; the pool runs it on every message it makes and takes back.
    virtual void OnSaveToPool() {
        _seqId = -1;
        _turn = 0;
    }
    // Gives the message back to its kind's pool. Normally done by dropping its PooledPtr; a
    // message is given back once and not used afterwards.
    virtual void SaveToPool() = 0;

protected:
    BackEndMessage() = default;
    BackEndMessage(const BackEndMessage&) = delete;
    BackEndMessage& operator=(const BackEndMessage&) = delete;

    BattleObjectPools* _pools = nullptr;
    std::int32_t _seqId = -1;
    std::int32_t _turn = 0;

    template <class Derived, class Base>
    friend class MessageKind;
};

using BackEndMessagePtr = PooledPtr<BackEndMessage>;

// Messages about a unit, building, fort or king.
class BackEndUnitMessage : public BackEndMessage {
public:
    std::int32_t SummonId() const { return _summonId; }
    void OnSaveToPool() override {
        BackEndMessage::OnSaveToPool();
        _summonId = 0;
    }

protected:
    std::int32_t _summonId = 0;
};

// Messages about a spell.
class BackEndSpellMessage : public BackEndMessage {
public:
    std::int32_t SummonId() const { return _summonId; }
    void OnSaveToPool() override {
        BackEndMessage::OnSaveToPool();
        _summonId = 0;
    }

protected:
    std::int32_t _summonId = 0;
};

// Messages about the painting of the field.
class BackEndPaintMessage : public BackEndMessage {};

// Pool plumbing shared by the concrete kinds: taking a stamped message and giving it back.
template <class Derived, class Base>
class MessageKind : public Base {
public:
    MessageKindId KindId() const final { return Derived::Kind; }
    void SaveToPool() final {
        assert(this->_seqId != -1 && "message given back twice");
        this->_pools->template Pool<Derived>().Save(static_cast<Derived*>(this));
    }

protected:
    // The most recently given back message of the kind (or a new one), stamped.
    static Derived* Take(BattleObjectPools& pools, std::int32_t turn) {
        Derived* message = pools.Pool<Derived>().Get();
        message->_pools = &pools;
        message->_seqId = pools.AllocateSeqId();
        message->_turn = turn;
        return message;
    }
};

}  // namespace Modules::BattleInterface
