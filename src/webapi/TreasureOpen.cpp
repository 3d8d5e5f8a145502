/*
 * Sends chest, shop and receipt requests through the request queue when logged on. Chest openings
 * and receipt checks take a callback, which hears null or false at once if the request cannot be
 * queued and otherwise gets the outcome from the answer handler. Receipt checks also hand over a
 * list of refusal codes, and ReceiptAccepted turns the returned code or the presence of data into
 * one yes or no. The two shop purchases take no callback, so their caller learns nothing of the
 * result.
 */
#include "webapi/TreasureOpen.h"

#include "webapi/EndpointCatalogue.h"
#include "webapi/EndpointWrapper.h"

#include <algorithm>

namespace Modules {

namespace JS = Zorvane::JsonSchema;
using namespace EndpointWrapper;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

namespace {

// Keeps three states apart: no value stays unset, false becomes 0 and true becomes 1.
std::optional<std::int32_t> Flag(std::optional<bool> value) {
    if (!value) return std::nullopt;
    return *value ? 1 : 0;
}

// Copies the constant views into strings of their own, giving each request a fresh list.
std::vector<std::string> IgnoredReceiptCodes() {
    return {ReceiptVerifyCodes::Ignored.begin(), ReceiptVerifyCodes::Ignored.end()};
}

// What a receipt answer means: accepted, or refused after the dialog the code asks for.
bool ReceiptAccepted(bool hasData, const std::optional<std::string>& reason) {
    const auto& codes = ReceiptVerifyCodes::Ignored;
    // The reason is tested before the data, so a listed code means refusal even if a record came
    // with it. "422_2" asks for the dialog and gives false; "422_4" gives false without one.
    if (reason && std::find(codes.begin(), codes.end(), *reason) != codes.end()) {
        if (*reason != ReceiptVerifyCodes::Silent) {
            if (HttpUtilities* queue = HttpUtilities::Instance()) {
                // The button handler is empty: the refusal is already decided, whichever button is
                // pressed.
                queue->Host().OpenDialog(ReceiptVerifyCodes::Dialog, [](ButtonCode) {});
            }
        }
        return false;
    }
    // No data: the checks failed and the queue returns to the title; the caller still hears of it.
    return hasData;
}

}  // namespace

void TreasureOpen::Send(JS::TreasureType type, std::optional<std::int32_t> chestId, std::optional<std::int32_t> slotId,
                        std::optional<std::int32_t> useGem, std::optional<bool> isViewVideo, Callback callback) {
    // Logged out: the caller hears at once, so a waiting chest screen does not hang.
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    JS::TreasureOpenRequest request;
    request.Type = type;
    // Arguments the type does not use are dropped and stay unset in the request. ChestSlotGem
    // called with chest 7, slot 2, 30 gems and a video flag sends chest, slot and gems, but no
    // flag.
    switch (type) {
        case JS::TreasureType::ChestSlot:
            request.ChestId = chestId;
            request.SlotId = slotId;
            request.IsViewVideo = Flag(isViewVideo);
            break;
        case JS::TreasureType::Shop:
            request.ChestId = chestId;
            break;
        case JS::TreasureType::ChestSlotGem:
            request.ChestId = chestId;
            request.SlotId = slotId;
            request.UseGem = useGem;
            break;
        // Other types carry nothing but the type itself.
        default:
            break;
    }
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::TreasureOpenResponse* data,
                                 const std::optional<std::string>&) {
        if (callback) callback(data);
        return ResponseBehaviour::Success;
    };
    // The locals are captured by reference, so TrySend must run this before it returns; moving
    // from request and onFinished also allows one run only.
    const bool queued = TrySend("TreasureOpen", [&] {
        // Uses this class's own AnimationDelay in place of the endpoint's default.
        TreasureOpenAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false, std::nullopt, true,
                                    AnimationDelay);
    });
    if (!queued && callback) callback(nullptr);
}

void ShopSoftPurchase::Send(std::int32_t goldCount) {
    if (!IsLogon()) return;
    JS::ShopSoftPurchaseRequest request;
    request.GoldCount = goldCount;
    TrySend("ShopSoftPurchase", [&] {
        ShopSoftPurchaseAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                        ShopSoftPurchaseAPI::DefaultAnimationDelay);
    });
}

void ShopSpecialCard::Send(std::int32_t shopSpecialCardId) {
    if (!IsLogon()) return;
    JS::ShopSpecialCardRequest request;
    request.ShopSpecialCardId = shopSpecialCardId;
    TrySend("ShopSpecialCard", [&] {
        ShopSpecialCardAPI::SendDirect(std::move(request), nullptr, nullptr, true, false, std::nullopt, false,
                                       ShopSpecialCardAPI::DefaultAnimationDelay);
    });
}

// All three texts have the same type, so swapping os and item code would still compile; the pack
// variant takes them in the other order.
void GemReceiptVerify::Send(std::string os, std::string itemCode, std::string receipt, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(false);
        return;
    }
    JS::GemReceiptVerifyRequest request;
    request.Os = std::move(os);
    request.ItemCode = std::move(itemCode);
    request.Data = std::move(receipt);
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::EmptyResponse* data,
                                 const std::optional<std::string>& reason) {
        // Evaluated before the callback, so a refusal dialog is asked for before the caller
        // reacts.
        const bool accepted = ReceiptAccepted(data != nullptr, reason);
        if (callback) callback(accepted);
        return ResponseBehaviour::Success;
    };
    const bool queued = TrySend("GemReceiptVerify", [&] {
        GemReceiptVerifyAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false,
                                        IgnoredReceiptCodes(), true, GemReceiptVerifyAPI::DefaultAnimationDelay);
    });
    // Counts as not accepted, but without a dialog, since no code came back.
    if (!queued && callback) callback(false);
}

void PackReceiptVerify::Send(std::string itemCode, std::string os, std::string receipt, Callback callback) {
    if (!IsLogon()) {
        if (callback) callback(nullptr);
        return;
    }
    JS::PackReceiptVerifyRequest request;
    request.ItemCode = std::move(itemCode);
    request.Os = std::move(os);
    request.Data = std::move(receipt);
    auto onFinished = [callback](RequestState, const HttpResponse*, JS::PackReceiptVerifyResponse* data,
                                 const std::optional<std::string>& reason) {
        const bool accepted = ReceiptAccepted(data != nullptr, reason);
        // The record is withheld when a refusal code came with it, so a non-null pointer means an
        // accepted receipt.
        if (callback) callback(accepted ? data : nullptr);
        return ResponseBehaviour::Success;
    };
    const bool queued = TrySend("PackReceiptVerify", [&] {
        PackReceiptVerifyAPI::SendDirect(std::move(request), nullptr, std::move(onFinished), true, false,
                                         IgnoredReceiptCodes(), true, PackReceiptVerifyAPI::DefaultAnimationDelay);
    });
    if (!queued && callback) callback(nullptr);
}

}  // namespace Modules
