/*
 * Turns each back-end message into a text line, gathers the lines in a buffer and feeds them to an
 * MD5 hasher in chunks; taking the digest flushes the rest and closes it.
 */
#include "debug/MessageDigestFront.h"

#include <stdexcept>

namespace Modules::Debug {

MessageDigestFront::MessageDigestFront() : _hasher(Platform::Crypto::HashAlgorithm::Md5) {
    // The extra 1024 bytes let a line run past the chunk limit without growing the buffer.
    _pending.reserve(ChunkBytes + 1024);
}

void MessageDigestFront::OnBackEndMessage(BattleInterface::BackEndMessagePtr message) {
    if (!message) {
        return;
    }
    if (_digest) {
        throw std::logic_error("back-end message after the message digest was taken");
    }
    message->AppendText(_pending);
    _pending += '\n';
    ++_count;
    if (_pending.size() >= ChunkBytes) {
        _hasher.Update(_pending);
        _pending.clear();
    }
}

std::string MessageDigestFront::MessageDigest() const {
    if (!_digest) {
        _hasher.Update(_pending);
        _pending.clear();
        _digest = Platform::Crypto::ToHex(_hasher.Final());
    }
    return *_digest;
}

}  // namespace Modules::Debug
