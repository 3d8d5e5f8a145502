/*
 * Fills, logs and resets the concrete messages of the back end. Each Create here takes a stamped
 * message through Take, writes its arguments into the fields and wraps it in a PooledPtr; when the
 * last handle goes, the message returns to its pool and OnSaveToPool puts fields back to neutral
 * values. AppendText formats the log line through LineText, a stack buffer that reaches the
 * caller's string in as few appends as possible, and kinds that log nothing beyond their summon id
 * share LabelLine. CreatePools sets up the pools that Take draws on, so it belongs before the
 * first Create of a battle.
 */
#include "battle_interface/BackEndMessages.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "battle_interface/BattleInterfaceConstants.h"

namespace Modules::BattleInterface::BackEndMessages {

namespace {

// One log line built in a local buffer and appended to the caller's text at once: a handful of
// short pieces per message, where appending each to the string would cost a call apiece. The
// writers are forced inline: mostly fed literals, each piece then becomes a bounds check and a
// fixed-size copy instead of two calls.
class LineText {
public:
    // Text already in the string stays, and the line goes behind it. Only a reference is kept, so
    // the string must outlive this object.
    explicit LineText(std::string& text) : _text(text) {}
    // A copy would hold the same pending characters and the same target string, and finishing both
    // would append the line's tail twice.
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    [[gnu::always_inline]] inline void Put(char c) {
        // An equality test is enough because _size never exceeds Capacity: each writer makes room
        // before it advances _size.
        if (_size == Capacity) {
            Flush();
        }
        _buffer[_size++] = c;
    }
    [[gnu::always_inline]] inline void Put(std::string_view piece) {
        // Compared against the free space, not as _size + piece.size(), so a huge piece cannot
        // wrap the sum; the subtraction itself cannot wrap since _size is at most Capacity. A
        // piece that exactly fills the buffer still takes the short path.
        if (piece.size() > Capacity - _size) {
            PutLong(piece);
            return;
        }
        std::memcpy(_buffer + _size, piece.data(), piece.size());
        _size += piece.size();
    }
    // The decimal text of a value, as std::to_string writes it.
    [[gnu::always_inline]] inline void PutInt(std::int64_t value) {
        // Reserves room for the longest possible value up front, so none of the three branches
        // below has to check again. The buffer may be flushed a little early, which changes
        // nothing in the resulting text.
        if (Capacity - _size < MaxIntChars) {
            Flush();
        }
        // Cells, durations and counts are mostly below 100: one or two digits written directly.
        if (static_cast<std::uint64_t>(value) < 10) {
            _buffer[_size++] = static_cast<char>('0' + value);
            return;
        }
        // The cast turns a negative value into a huge unsigned one, so it fails this test like the
        // one before and reaches to_chars, which writes the sign. For 42 the two characters are 42
        // / 10 = 4 and 42 % 10 = 2.
        if (static_cast<std::uint64_t>(value) < 100) {
            _buffer[_size] = static_cast<char>('0' + value / 10);
            _buffer[_size + 1] = static_cast<char>('0' + value % 10);
            _size += 2;
            return;
        }
        // to_chars writes no terminator and returns the position one past the last digit; its
        // distance from the start of the buffer is the new _size. It cannot run out of space,
        // because at least MaxIntChars bytes are free here.
        _size = static_cast<std::size_t>(std::to_chars(_buffer + _size, _buffer + Capacity, value).ptr - _buffer);
    }
    // "(X,Y)", as FieldPosition::ToString writes it.
    [[gnu::always_inline]] inline void PutPosition(FieldPosition position) {
        Put('(');
        PutInt(position.X);
        Put(',');
        PutInt(position.Y);
        Put(')');
    }
    // Exactly five decimal digits of 0 <= value < 100000.
    [[gnu::always_inline]] inline void PutFiveDigits(std::uint32_t value) {
        if (Capacity - _size < 5) {
            Flush();
        }
        char* out = _buffer + _size;
        // Filled from the last place to the first, so leading zeros come out by themselves: 42
        // gives 2, 4, 0, 0, 0 from right to left, read as "00042". A value of 100000 or more would
        // lose its upper digits, which is why Head checks the range before it calls this.
        for (int i = 4; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        _size += 5;
    }
    // Appends what is left; the line is complete.
    [[gnu::always_inline]] inline void Finish() { Flush(); }

private:
    // Must stay at least MaxIntChars: PutInt flushes once and then relies on the empty buffer to
    // hold any 64-bit value.
    static constexpr std::size_t Capacity = 160;
    // "-9223372036854775808"
    static constexpr std::size_t MaxIntChars = 20;

    // Moves the pending characters to the caller's string and starts over. There is no destructor
    // that does this, so a writer that leaves out Finish loses whatever is still in the buffer.
    void Flush() {
        _text.append(_buffer, _size);
        _size = 0;
    }
    // A piece that does not fit what is left of the buffer.
    [[gnu::noinline]] void PutLong(std::string_view piece) {
        // The pending text has to go out first, or a long piece appended directly would land in
        // front of it. With 150 characters pending and a piece of 30, the 150 are appended and the
        // 30 then start the empty buffer.
        Flush();
        // Longer than the whole buffer, such as a very long name: it goes straight to the string
        // and the buffer stays empty. A piece of exactly Capacity characters still fits below.
        if (piece.size() > Capacity) {
            _text.append(piece);
            return;
        }
        std::memcpy(_buffer, piece.data(), piece.size());
        _size = piece.size();
    }

    std::string& _text;
    // Left uninitialised, as only the first _size bytes are ever read.
    char _buffer[Capacity];
    std::size_t _size = 0;
};

// "  " and the turn as at least five decimal digits, the sign in front ("  00042", "  -00042").
[[gnu::always_inline]] inline void Head(LineText& line, std::int32_t turn) {
    line.Put("  ");
    // A battle's turns: five digits exactly, which is what the general form below writes for them.
    if (turn >= 0 && turn < 100000) {
        line.PutFiveDigits(static_cast<std::uint32_t>(turn));
        return;
    }
    // Widened to 64 bits before the sign is dropped, because negating the lowest 32-bit value
    // would overflow in 32 bits. The magnitude has at most ten digits, so the array below always
    // holds it and the conversion cannot fail.
    std::int64_t value = turn;
    char digits[16];
    std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    std::size_t length = static_cast<std::size_t>(end.ptr - digits);
    if (value < 0) {
        line.Put('-');
    }
    // Pads the digits, not the sign: for -42 the length is 2, so three zeros follow the minus and
    // the result is "-00042". From 100000 upwards there are six or more digits and no padding, so
    // such lines are wider than the rest.
    if (length < 5) {
        line.Put(std::string_view("00000", 5 - length));
    }
    line.Put(std::string_view(digits, length));
}

// Head, then the summon id as eight upper-case hexadecimal digits of its 32 bits, in brackets.
[[gnu::always_inline]] inline void Head(LineText& line, std::int32_t turn, std::int32_t summonId) {
    Head(line, turn);
    // All eight digits at once: each nibble spread into a byte of its own (the first digit in the
    // top byte), 7 more for the letters, byte-swapped into writing order.
    std::uint64_t v = static_cast<std::uint32_t>(summonId);
    // The id was made unsigned before it was widened, so a negative id does not spread its sign
    // into the upper half; -1 prints as FFFFFFFF. These three steps halve the group size each
    // time: 0x12345678 becomes 0x0000123400005678, then 0x0012003400560078, then
    // 0x0102030405060708.
    v = ((v & 0xFFFF0000u) << 16) | (v & 0xFFFFu);
    v = ((v & 0x0000FF000000FF00u) << 8) | (v & 0x000000FF000000FFu);
    v = ((v & 0x00F000F000F000F0u) << 4) | (v & 0x000F000F000F000Fu);
    // Adding 6 carries a digit of 10 to 15 into bit 4 of its byte and leaves 0 to 9 below it, so
    // each byte of the result is 1 for a letter and 0 otherwise. The largest sum, 15 + 6 = 21,
    // stays within its byte, so neighbouring digits do not disturb each other.
    const std::uint64_t letters = ((v + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
    // A digit of 2 becomes 0x32, '2'; a digit of 10 becomes 0x30 + 10 + 7 = 0x41, 'A'. The swap
    // then puts the first digit at the lowest address, so an id of 42 reads "0000002A" in memory.
    v = __builtin_bswap64(v + 0x3030303030303030u + letters * 7);
    static_assert(std::endian::native == std::endian::little, "the first digit is the lowest byte");
    // Exactly a space, the opening bracket, eight digits and the closing bracket, with no
    // terminator; the view below is therefore given its length explicitly.
    char hex[11] = {' ', '['};
    std::memcpy(hex + 2, &v, sizeof v);
    hex[10] = ']';
    line.Put(std::string_view(hex, sizeof hex));
}

// The line of a message that carries nothing but its object's id: head and label.
// Inline, so that each label is a fixed-size copy.
[[gnu::always_inline]] inline void LabelLine(std::string& text, std::int32_t turn, std::int32_t summonId,
                                             std::string_view label) {
    // No other field of the message reaches the text, so two messages that differ only in, say,
    // their target or position give the same line. A front end that needs those values has to read
    // them from the message, not from the log.
    LineText line(text);
    Head(line, turn, summonId);
    line.Put(label);
    line.Finish();
}

// A flag's name and value as one fixed-size piece.
[[gnu::always_inline]] inline void PutFlag(LineText& line, bool value, std::string_view whenTrue,
                                           std::string_view whenFalse) {
    line.Put(value ? whenTrue : whenFalse);
}

}  // namespace

// ---- battle ----

PooledPtr<BattleFinish> BattleFinish::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t winnerId) {
    // Take allocates the sequence id, so the order of Create calls is the order of the messages,
    // and a message that is created and then dropped still uses up a number.
    BattleFinish* m = Take(pools, turn);
    m->_winnerId = winnerId;
    return PooledPtr<BattleFinish>(m);
}
void BattleFinish::AppendText(std::string& text) const {
    LineText line(text);
    // A battle-wide message has no summon id, so the head is the turn alone: turn 42 with winner 1
    // gives "  00042 BattleFinish 1".
    Head(line, _turn);
    line.Put(" BattleFinish ");
    line.PutInt(_winnerId);
    line.Finish();
}
void BattleFinish::OnSaveToPool() {
    // Overrides have to run the base version: it sets the sequence id to -1, the value that the
    // assertion in SaveToPool tests to catch a message given back twice.
    BackEndMessage::OnSaveToPool();
    _winnerId = -1;
}

PooledPtr<BattleRemainingSec> BattleRemainingSec::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t sec) {
    BattleRemainingSec* m = Take(pools, turn);
    m->_sec = sec;
    return PooledPtr<BattleRemainingSec>(m);
}
void BattleRemainingSec::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn);
    line.Put(" BattleRemainingSec ");
    line.PutInt(_sec);
    line.Finish();
}
void BattleRemainingSec::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    // -1 marks a message at rest, since 0 would read as a real count of seconds.
    _sec = -1;
}

// ---- creation and removal ----

PooledPtr<CreateUnit> CreateUnit::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t requestId,
                                         std::int32_t summonId, std::int32_t groupId, std::int32_t playerId,
                                         std::int32_t teamId, std::string_view devCardName,
                                         std::string_view devUnitName, FieldPosition position) {
    // The message may be one used before, so every argument is written to its field; a field added
    // later needs its assignment here as well, or it can carry a value from an earlier use.
    CreateUnit* m = Take(pools, turn);
    m->_requestId = requestId;
    m->_summonId = summonId;
    m->_groupId = groupId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    // The names are copied into the message's own strings, because the views may point to text
    // that does not live as long as the message. assign reuses the capacity left from earlier uses
    // when it is large enough.
    m->_devCardName.assign(devCardName);
    m->_devUnitName.assign(devUnitName);
    m->_position = position;
    return PooledPtr<CreateUnit>(m);
}
// Gives, for turn 42 and summon id 42, "  00042 [0000002A] CreateUnit " followed by the card name,
// a space and the unit name. The names are the only pieces here of unbounded length, and LineText
// copes with any size.
void CreateUnit::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn, _summonId);
    line.Put(" CreateUnit ");
    line.Put(_devCardName);
    line.Put(' ');
    line.Put(_devUnitName);
    line.Finish();
}
void CreateUnit::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    // Has to come after the base call, which sets the summon id to 0; in the opposite order a
    // message in the pool would hold 0 instead of -1.
    _summonId = -1;
    _requestId = -1;
    _groupId = -1;
    _playerId = -1;
    _teamId = -1;
    // clear() keeps the capacity, so names of a steady battle stop allocating.
    _devCardName.clear();
    _devUnitName.clear();
    _position = FieldPosition(0, 0);
}

PooledPtr<CreateSpell> CreateSpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t birthTurn,
                                           std::int32_t requestId, std::int32_t summonId, std::int32_t playerId,
                                           std::int32_t teamId, std::string_view devUnitName, FieldPosition position,
                                           FieldPosition startPosition, std::int32_t duration,
                                           std::int32_t runningTurn, std::int32_t ownerSummonId,
                                           std::int32_t attackRadius) {
    // The birth turn is a separate argument from the message's own turn, which Take stamps; the
    // log line shows only the latter.
    CreateSpell* m = Take(pools, turn);
    m->_birthTurn = birthTurn;
    m->_requestId = requestId;
    m->_summonId = summonId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    m->_devUnitName.assign(devUnitName);
    m->_position = position;
    m->_startPosition = startPosition;
    m->_duration = duration;
    m->_runningTurn = runningTurn;
    m->_ownerSummonId = ownerSummonId;
    m->_attackRadius = attackRadius;
    return PooledPtr<CreateSpell>(m);
}
void CreateSpell::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn, _summonId);
    line.Put(" CreateSpell ");
    line.Put(_devUnitName);
    line.Finish();
}
void CreateSpell::OnSaveToPool() {
    // Calls the root version, which clears just the sequence id and the turn; the summon id gets
    // its -1 in this method.
    BackEndMessage::OnSaveToPool();
    _birthTurn = -1;
    _requestId = -1;
    _summonId = -1;
    _playerId = -1;
    _teamId = -1;
    _duration = -1;
    _ownerSummonId = -1;
    _attackRadius = -1;
    _devUnitName.clear();
    _position = FieldPosition(0, 0);
    _startPosition = FieldPosition(0, 0);
}

PooledPtr<CreateItem> CreateItem::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                         std::int32_t playerId, std::int32_t teamId, std::int32_t ownerSummonId,
                                         std::int32_t targetSummonId, FieldPosition position,
                                         FieldPosition targetPosition, std::string_view name,
                                         std::string_view ownerDevUnitName, std::int32_t attackRadius,
                                         std::int32_t duration) {
    CreateItem* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_playerId = playerId;
    m->_teamId = teamId;
    m->_ownerSummonId = ownerSummonId;
    m->_targetSummonId = targetSummonId;
    m->_position = position;
    m->_targetPosition = targetPosition;
    // Both names are copied, for the same lifetime reason as in CreateUnit; the log line shows
    // neither.
    m->_name.assign(name);
    m->_ownerDevUnitName.assign(ownerDevUnitName);
    m->_attackRadius = attackRadius;
    m->_duration = duration;
    return PooledPtr<CreateItem>(m);
}
// The log has always called items cards.
void CreateItem::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " CreateCard"); }
void CreateItem::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
    _ownerSummonId = -1;
    _targetSummonId = -1;
    _duration = -1;
    _name.clear();
    _position = FieldPosition(0, 0);
}

PooledPtr<DestroyUnit> DestroyUnit::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroyUnit* m = Take(pools, turn);
    // The message carries only the id of the removed object, so whoever receives it has to find
    // the object by that id.
    m->_summonId = summonId;
    return PooledPtr<DestroyUnit>(m);
}
void DestroyUnit::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " DestroyUnit"); }
void DestroyUnit::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroySpell> DestroySpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroySpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroySpell>(m);
}
void DestroySpell::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " DestroySpell"); }
void DestroySpell::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
}

PooledPtr<DestroyItem> DestroyItem::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    DestroyItem* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<DestroyItem>(m);
}
void DestroyItem::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " DestroyItem"); }
void DestroyItem::OnSaveToPool() {
    BackEndMessage::OnSaveToPool();
    _summonId = -1;
}

// ---- unit actions ----

PooledPtr<AttackStart> AttackStart::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                           std::int32_t target, float speed, FieldPosition position) {
    AttackStart* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    m->_speed = speed;
    m->_position = position;
    return PooledPtr<AttackStart>(m);
}
void AttackStart::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " AttackStart"); }
void AttackStart::OnSaveToPool() {
    // The base version also sets the summon id to 0, which is the resting value for this kind,
    // while the target rests at -1.
    BackEndUnitMessage::OnSaveToPool();
    _target = -1;
    _speed = 0.0f;
}

PooledPtr<AttackStay> AttackStay::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                         std::int32_t target) {
    AttackStay* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    return PooledPtr<AttackStay>(m);
}
void AttackStay::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " AttackStay"); }

PooledPtr<Attacked> Attacked::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                     std::int32_t target) {
    Attacked* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_target = target;
    return PooledPtr<Attacked>(m);
}
void Attacked::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Attacked"); }
void Attacked::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _target = -1;
}

PooledPtr<AttackFinished> AttackFinished::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                                 bool finished) {
    AttackFinished* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_finished = finished;
    return PooledPtr<AttackFinished>(m);
}
// The finished flag is not written, so an attack that ended and one that did not log the same
// text.
void AttackFinished::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " AttackFinished"); }

PooledPtr<Damaged> Damaged::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                   std::int32_t attackedSummonId) {
    Damaged* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_attackedSummonId = attackedSummonId;
    return PooledPtr<Damaged>(m);
}
void Damaged::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Damaged"); }
void Damaged::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _attackedSummonId = 0;
}

PooledPtr<Died> Died::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId, bool isBonus) {
    Died* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_isBonus = isBonus;
    return PooledPtr<Died>(m);
}
// The bonus flag is left out of the line and can be read only from the message.
void Died::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Died"); }

PooledPtr<StatusFlagsChanged> StatusFlagsChanged::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t summonId, std::int32_t cardId,
                                                         BattleInterface::StatusFlags statusFlags,
                                                         BattleInterface::StatusFlags oldStatusFlags,
                                                         std::int32_t effectiveTurnBegin,
                                                         std::int32_t effectiveTurnEnd) {
    StatusFlagsChanged* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_cardId = cardId;
    m->_statusFlags = statusFlags;
    m->_oldStatusFlags = oldStatusFlags;
    m->_effectiveTurnBegin = effectiveTurnBegin;
    m->_effectiveTurnEnd = effectiveTurnEnd;
    return PooledPtr<StatusFlagsChanged>(m);
}
// Old flags first, then the new ones, under the label the logs have always used.
void StatusFlagsChanged::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn, _summonId);
    line.Put(" EffectedFlagsChanged ");
    // Put copies the characters before it returns, so the text from ToString needs to live only
    // until the end of this statement. The same holds for the second call.
    line.Put(BattleInterface::ToString(_oldStatusFlags));
    line.Put(" => ");
    line.Put(BattleInterface::ToString(_statusFlags));
    line.Finish();
}
void StatusFlagsChanged::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _statusFlags = BattleInterface::StatusFlags::None;
}

PooledPtr<GeneratingCard> GeneratingCard::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    GeneratingCard* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GeneratingCard>(m);
}
void GeneratingCard::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " GeneratingCard"); }

PooledPtr<GeneratingCardLeft> GeneratingCardLeft::Create(BattleObjectPools& pools, std::int32_t turn,
                                                         std::int32_t summonId) {
    GeneratingCardLeft* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GeneratingCardLeft>(m);
}
void GeneratingCardLeft::AppendText(std::string& text) const {
    // The label differs from the kind's name, so a search through logs has to use this spelling.
    // Changing it would change the text that a front end keeps or digests.
    LabelLine(text, _turn, _summonId, " GeneratingCardLeaved");
}

PooledPtr<GettingOffVehicle> GettingOffVehicle::Create(BattleObjectPools& pools, std::int32_t turn,
                                                       std::int32_t summonId) {
    GettingOffVehicle* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<GettingOffVehicle>(m);
}
void GettingOffVehicle::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " GettingOffVehicle"); }

// JumpStart and JumpEnd log under the label of the flight itself.
void JumpStart::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Jumping"); }
void JumpingEntry::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " JumpingEntry"); }
void JumpEnd::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Jumping"); }

PooledPtr<Jumping> Jumping::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                   FieldPosition source, FieldPosition destination, std::int32_t duration,
                                   float gravity) {
    Jumping* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_source = source;
    m->_destination = destination;
    m->_duration = duration;
    m->_gravity = gravity;
    return PooledPtr<Jumping>(m);
}
// JumpStart and JumpEnd write this same label, so the three kinds are told apart by KindId, not by
// their log lines.
void Jumping::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Jumping"); }
void Jumping::OnSaveToPool() {
    BackEndUnitMessage::OnSaveToPool();
    _source = FieldPosition(0, 0);
    _destination = FieldPosition(0, 0);
    _duration = 0;
}

PooledPtr<Moving> Moving::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId,
                                 std::int32_t durationTurn, FieldPosition source, FieldPosition destination,
                                 bool knockBack, bool pushed, bool onVehicle) {
    Moving* m = Take(pools, turn);
    m->_summonId = summonId;
    m->_durationTurn = durationTurn;
    m->_source = source;
    m->_destination = destination;
    m->_knockBack = knockBack;
    m->_pushed = pushed;
    m->_onVehicle = onVehicle;
    return PooledPtr<Moving>(m);
}
// A full line for turn 42, id 42, a duration of 10 and no flags set reads "  00042 [0000002A]
// Moving Duration=10 (3,4)=>(3,5) KB=False PS=False OV=False". The order of the pieces is part of
// the log format.
void Moving::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn, _summonId);
    line.Put(" Moving Duration=");
    line.PutInt(_durationTurn);
    line.Put(' ');
    line.PutPosition(_source);
    line.Put("=>");
    line.PutPosition(_destination);
    PutFlag(line, _knockBack, " KB=True", " KB=False");
    PutFlag(line, _pushed, " PS=True", " PS=False");
    PutFlag(line, _onVehicle, " OV=True", " OV=False");
    line.Finish();
}

PooledPtr<Stay> Stay::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    Stay* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<Stay>(m);
}
void Stay::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " Stay"); }

// ---- spell ----

PooledPtr<InvokeSpell> InvokeSpell::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t summonId) {
    InvokeSpell* m = Take(pools, turn);
    m->_summonId = summonId;
    return PooledPtr<InvokeSpell>(m);
}
void InvokeSpell::AppendText(std::string& text) const { LabelLine(text, _turn, _summonId, " InvokeSpell"); }

// ---- paint ----

PooledPtr<FieldUnitPaint> FieldUnitPaint::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                                 PaintPosition position, std::int32_t moveDirectionX,
                                                 std::int32_t moveDirectionY) {
    FieldUnitPaint* m = Take(pools, turn);
    // Paint messages belong to a team and a cell, not to a summoned object, so there is no summon
    // id to set and their log lines use the head with the turn alone.
    m->_teamId = teamid;
    m->_position = position;
    m->_dirX = moveDirectionX;
    m->_dirY = moveDirectionY;
    return PooledPtr<FieldUnitPaint>(m);
}
void FieldUnitPaint::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn);
    line.Put(" FieldUnitPaint");
    line.Finish();
}

PooledPtr<FieldAreaPaint> FieldAreaPaint::Create(BattleObjectPools& pools, std::int32_t turn, std::int32_t teamid,
                                                 const std::vector<PaintPosition>& positionList) {
    FieldAreaPaint* m = Take(pools, turn);
    m->_teamId = teamid;
    // Copies the cells, so the caller may reuse or clear its list right after the call. The
    // storage reserved by the constructor takes them without a new allocation as long as they fit.
    m->_paintPositions.assign(positionList.begin(), positionList.end());
    return PooledPtr<FieldAreaPaint>(m);
}
// Runs once per message object, not per use. One factor is widened first, so the product is
// computed as size_t.
FieldAreaPaint::FieldAreaPaint() {
    // One fill claims at most every scoring cell.
    _paintPositions.reserve(static_cast<std::size_t>(BattleInterfaceConstants::PaintCellCountX) *
                            BattleInterfaceConstants::PaintCellCountY);
}
void FieldAreaPaint::OnSaveToPool() {
    BackEndPaintMessage::OnSaveToPool();
    _teamId = 0;
    // clear leaves the reserved storage in place, so the next fill of this message can use it
    // again.
    _paintPositions.clear();
}
void FieldAreaPaint::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn);
    line.Put(" FieldAreaPaint");
    line.Finish();
}

PooledPtr<FieldResetPaint> FieldResetPaint::Create(BattleObjectPools& pools, std::int32_t turn,
                                                   PaintPosition position) {
    FieldResetPaint* m = Take(pools, turn);
    m->_position = position;
    return PooledPtr<FieldResetPaint>(m);
}
void FieldResetPaint::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn);
    line.Put(" FieldResetPaint");
    line.Finish();
}

PooledPtr<FieldCoating> FieldCoating::Create(BattleObjectPools& pools, std::int32_t turn, PaintPosition position,
                                             std::int32_t coatingEndTurn) {
    FieldCoating* m = Take(pools, turn);
    m->_position = position;
    // Stored as the turn at which the coating ends, not as a length, so it is read against turn
    // numbers directly.
    m->_endTurn = coatingEndTurn;
    return PooledPtr<FieldCoating>(m);
}
void FieldCoating::AppendText(std::string& text) const {
    LineText line(text);
    Head(line, _turn);
    line.Put(" FieldCoating");
    line.Finish();
}

// ---- pools ----

namespace {

// Creates one pool per listed type, in the order of the list, each with the count its kind
// declares as PoolCount.
template <class... Kinds>
void CreateKindPools(BattleObjectPools& pools) {
    // Stops the build when a kind is added without extending the list in CreatePools. It compares
    // the number of kinds only, not which ones are listed.
    static_assert(sizeof...(Kinds) == KindCount);
    (pools.CreatePool<Kinds>(Kinds::PoolCount), ...);
}

}  // namespace

void CreatePools(BattleObjectPools& pools) {
    // The order need not follow MessageKindId, since a pool is looked up by its type; what matters
    // is that each kind appears once.
    CreateKindPools<BattleFinish, BattleRemainingSec, CreateUnit, CreateSpell, CreateItem, DestroyUnit, DestroySpell,
                    DestroyItem, AttackStart, AttackStay, Attacked, AttackFinished, Damaged, Died, StatusFlagsChanged,
                    GeneratingCard, GeneratingCardLeft, GettingOffVehicle, JumpStart, Jumping, JumpingEntry, JumpEnd,
                    Moving, Stay, InvokeSpell, FieldUnitPaint, FieldAreaPaint, FieldResetPaint, FieldCoating>(pools);
}

}  // namespace Modules::BattleInterface::BackEndMessages
