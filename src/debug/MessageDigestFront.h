#pragma once
// A headless front end that digests what the battle shows: the MD5 of every back-end message's
// text line ("ToString" and a newline), in delivery order. Two runs of one battle, or a battle and
// its replay, show the same thing exactly when the digests agree. The other calls are no-ops that
// a subclass may override (counting card uses, say).

#include <cstdint>
#include <string>

#include "battle_interface/IFront.h"

namespace Modules::Debug {

class MessageDigestFront : public BattleInterface::NullFront {
public:
    void OnBackEndMessage(BattleInterface::BackEndMessagePtr message) override;

    // 32 lower-case hexadecimal digits of the MD5 of the lines so far.
    std::string MessageDigest() const;
    std::int64_t MessageCount() const { return _count; }
    const std::string& Lines() const { return _lines; }

private:
    std::string _lines;
    std::int64_t _count = 0;
};

}  // namespace Modules::Debug
