#pragma once
// Shop wrappers: chests and treasures, the gold shop, the special card offer and the verification of
// store receipts. For the receipt checks the "422" reason codes are answers, not failures.

#include "schema/ShopChestReceipt.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class TreasureOpen {
public:
    // The answer's record (valid during the call only), or null (logged out, failed).
    using Callback = std::function<void(const Zorvane::JsonSchema::TreasureOpenResponse*)>;
    // The loading animation of the input lock starts this long after the request is queued.
    static constexpr float AnimationDelay = 2.0f;

    TreasureOpen() = delete;
    // Only the members the type uses are sent: a chest slot takes chest, slot and the video flag, a shop
    // chest its chest, a chest slot opened with gems chest, slot and the gems paid (a server that reads
    // them as a flag sees it set).
    static void Send(Zorvane::JsonSchema::TreasureType type, std::optional<std::int32_t> chestId,
                     std::optional<std::int32_t> slotId, std::optional<std::int32_t> useGem,
                     std::optional<bool> isViewVideo, Callback callback);
};

class ShopSoftPurchase {
public:
    ShopSoftPurchase() = delete;
    static void Send(std::int32_t goldCount);
};

class ShopSpecialCard {
public:
    ShopSpecialCard() = delete;
    static void Send(std::int32_t shopSpecialCardId);
};

// Reason codes of a refused receipt: the first three are shown to the player, the fourth is not.
struct ReceiptVerifyCodes {
    static constexpr std::array<std::string_view, 4> Ignored{"422_1", "422_2", "422_3", "422_4"};
    static constexpr std::string_view Silent = "422_4";
    static constexpr std::string_view Dialog = "ShopReceiptValidationFailed";
};

class GemReceiptVerify {
public:
    // True when the server accepted the receipt.
    using Callback = std::function<void(bool)>;
    GemReceiptVerify() = delete;
    static void Send(std::string os, std::string itemCode, std::string receipt, Callback callback);
};

class PackReceiptVerify {
public:
    // The answer's record (valid during the call only) when the server accepted the receipt, else null.
    using Callback = std::function<void(const Zorvane::JsonSchema::PackReceiptVerifyResponse*)>;
    PackReceiptVerify() = delete;
    // Item code first, unlike the gem receipt.
    static void Send(std::string itemCode, std::string os, std::string receipt, Callback callback);
};

}  // namespace Modules
