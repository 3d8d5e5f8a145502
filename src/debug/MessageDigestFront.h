#pragma once
// A headless front end that digests what the battle shows: the MD5 of every back-end message's
// text line ("ToString" and a newline), in delivery order. Two runs of one battle, or a battle and
// its replay, show the same thing exactly when the digests agree. The lines are fed to the hasher
// in chunks as they come instead of being kept. The other calls are no-ops that a subclass may
// override (counting card uses, say).

#include <cstdint>
#include <optional>
#include <string>

#include "battle_interface/IFront.h"
#include "platform/crypto/Crypto.h"

namespace Modules::Debug {

class MessageDigestFront : public BattleInterface::NullFront {
public:
    MessageDigestFront();

    // std::logic_error once the digest has been taken: it covers the lines up to then only.
    void OnBackEndMessage(BattleInterface::BackEndMessagePtr message) override;

    // 32 lower-case hexadecimal digits of the MD5 of the lines so far. The first call closes the
    // digest; later calls answer the same.
    std::string MessageDigest() const;
    std::int64_t MessageCount() const { return _count; }

private:
    // Lines gathered before they go to the hasher.
    static constexpr std::size_t ChunkBytes = 64 * 1024;

    mutable Platform::Crypto::Hasher _hasher;
    mutable std::string _pending;
    mutable std::optional<std::string> _digest;
    std::int64_t _count = 0;
};

}  // namespace Modules::Debug
