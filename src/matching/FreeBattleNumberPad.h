#pragma once
// The free-battle room number as the number pad builds it: five places shown as digits or "-".
// With five digits entered a further digit replaces the fifth; a delete clears the last one.

#include <cstdint>
#include <string>

namespace Modules::Matching {

class FreeBattleNumberPad {
public:
    static constexpr std::int32_t Length = 5;

    // digit: 0..9; anything else is ignored.
    void Digit(std::int32_t digit);
    void Delete();
    void Clear();
    // The display: "-----" with nothing entered.
    const std::string& Text() const { return _text; }
    std::int32_t InputCount() const { return _inputCount; }
    // Every place holds a digit, so the text is a room number to send.
    bool IsComplete() const { return _text.find('-') == std::string::npos; }

private:
    std::int32_t _inputCount = 0;
    std::string _text = std::string(Length, '-');
};

}  // namespace Modules::Matching
