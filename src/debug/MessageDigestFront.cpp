#include "debug/MessageDigestFront.h"

#include "foundation/HashUtilities.h"

namespace Modules::Debug {

void MessageDigestFront::OnBackEndMessage(BattleInterface::BackEndMessagePtr message) {
    if (!message) {
        return;
    }
    _lines += message->ToString();
    _lines += '\n';
    ++_count;
}

std::string MessageDigestFront::MessageDigest() const { return Common::HashUtilities::CalcMD5(_lines); }

}  // namespace Modules::Debug
