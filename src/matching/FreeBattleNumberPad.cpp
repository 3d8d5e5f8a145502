/*
 * Edits a fixed-length string in place; the input count marks the first place that still shows a
 * dash.
 */
#include "matching/FreeBattleNumberPad.h"

namespace Modules::Matching {

void FreeBattleNumberPad::Digit(std::int32_t digit) {
    if (digit < 0 || digit > 9) return;
    if (_inputCount < Length) ++_inputCount;
    // At a count of 5 the index stays 4, so typing 6 after 12345 gives 12346.
    _text[static_cast<std::size_t>(_inputCount - 1)] = static_cast<char>('0' + digit);
}

void FreeBattleNumberPad::Delete() {
    if (_inputCount == 0) return;
    --_inputCount;
    _text[static_cast<std::size_t>(_inputCount)] = '-';
}

void FreeBattleNumberPad::Clear() {
    _inputCount = 0;
    _text.assign(Length, '-');
}

}  // namespace Modules::Matching
