/*
 * Drives a purchase from store set-up to confirmation. Initialize registers the products and
 * OnInitialized supplies the controller that the buying, confirming and lookup calls depend on.
 * BuyProductID stores the caller's two handlers, and the store later answers through
 * ProcessPurchase or OnPurchaseFailed, which take them out again. Delivered products with a
 * receipt wait in the pending list until ConfirmPendingPurchase removes them; RestorePurchases
 * reads that same list.
 */
#include "services/Purchaser.h"

#include "foundation/Log.h"
#include "services/AnalyticsDispatcher.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace Modules {

namespace {

using Platform::Device::RuntimePlatform;
using Platform::Purchase::ProductType;

// Caller handlers run inside service callbacks: nothing they throw may reach the service.
template <class Fn, class... Args>
void CallHandler(const char* what, const Fn& fn, Args&&... args) {
    try {
        fn(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("Purchaser: ") + what + " failed: " + e.what());
    } catch (...) {
        Common::Log::Error(std::string("Purchaser: ") + what + " failed");
    }
}

}  // namespace

Purchaser::Purchaser(Platform::Purchase::IPurchaseService& service, const Platform::Device::IDeviceServices& device,
                     RuntimePlatform platform, std::string googlePlayPublicKey)
    : _service(service), _device(device), _platform(platform), _googlePlayPublicKey(std::move(googlePlayPublicKey)) {}

void Purchaser::Initialize() {
    // The controller stays null after a failed initialisation, so a later call tries again; after
    // a success this does nothing.
    if (_storeController == nullptr) {
        InitializePurchasing();
    }
}

void Purchaser::InitializePurchasing() {
    if (IsInitialized()) {
        return;
    }
    // State and list are reset before the service is called, so that an answer or a delivery
    // arriving during that call is not overwritten.
    _initPurchaseState = InitializeState::Initializing;
    _pendingProduct.clear();
    Platform::Purchase::PurchaseConfiguration builder;
    if (_platform == RuntimePlatform::Android) {
        builder.googlePlayPublicKey = _googlePlayPublicKey;
    }
    AddProduct(builder, ProductType::Consumable, ConsumableProducts, _platform);
    _service.Initialize(*this, builder);
}

void Purchaser::AddProduct(Platform::Purchase::PurchaseConfiguration& builder, ProductType productType,
                           const std::vector<PurchaseProduct>& products, RuntimePlatform platform) {
    for (const auto& row : products) {
        Platform::Purchase::ProductConfiguration product;
        product.type = productType;
        product.storeIds = {{Platform::Purchase::EditorStoreName, row.EditorName},
                            {Platform::Purchase::AppleStoreName, row.AppleName},
                            {Platform::Purchase::GooglePlayStoreName, row.GooglePlayName}};
        // The product id is the name used by the running platform's store, while storeIds carries
        // all three. A row with names e, a and g gets the id g on Android, a on iPhone and e
        // elsewhere.
        switch (platform) {
            case RuntimePlatform::Android: product.id = row.GooglePlayName; break;
            case RuntimePlatform::IPhone: product.id = row.AppleName; break;
            case RuntimePlatform::Other: product.id = row.EditorName; break;
        }
        builder.products.push_back(std::move(product));
    }
}

void Purchaser::OnInitialized(Platform::Purchase::IStoreController& controller,
                              Platform::Purchase::IExtensionProvider& extensions) {
    // Both pointers are borrowed from the service and are not reset here, so IsInitialized stays
    // true from now on and the service's objects must stay alive as long as they are used.
    _storeController = &controller;
    _storeExtensionProvider = &extensions;
    _initPurchaseState = InitializeState::Successful;
}

void Purchaser::OnInitializeFailed(Platform::Purchase::InitializationFailureReason error) {
    Common::Log::Warning("Purchaser: initialisation failed, reason " + std::to_string(static_cast<int>(error)));
    _initPurchaseState = InitializeState::Failure;
}

Purchaser::BuyFailureReason Purchaser::BuyProductID(const std::string& productId, SuccessEvent successResult,
                                                    FailureEvent failureEvent) {
    return BuyProductID(productId, std::nullopt, std::move(successResult), std::move(failureEvent));
}

Purchaser::BuyFailureReason Purchaser::BuyProductID(const std::string& productId,
                                                    std::optional<std::string> developerPayload,
                                                    SuccessEvent successResult, FailureEvent failureEvent) {
    // Both handlers are required up front, because ProcessPurchase treats a purchase lacking
    // either one as not started in this run. The checks down to the network test return before
    // anything is stored, so a refusal there leaves the handlers already held untouched.
    if (!successResult || !failureEvent) {
        return BuyFailureReason::NotReceiveMessage;
    }
    if (!IsInitialized()) {
        switch (_initPurchaseState) {
            case InitializeState::Initializing: return BuyFailureReason::Initializing;
            case InitializeState::Successful: return BuyFailureReason::Unknown;
            case InitializeState::NotInitialization:
            case InitializeState::Failure: return BuyFailureReason::NotInitialization;
        }
    }
    try {
        const ProductPtr product = _storeController->WithID(productId);
        if (!product) {
            return BuyFailureReason::UnknownItem;
        }
        if (!product->availableToPurchase) {
            return BuyFailureReason::UnavailableItem;
        }
        if (!hasNetworkConnection()) {
            return BuyFailureReason::NetworkUnavailable;
        }
        // Stored before the purchase is initiated, since the store's answer is delivered through
        // these members and could arrive during the call.
        _onPurchaseSuccessResult = std::move(successResult);
        _onPurchaseFailureResult = std::move(failureEvent);
        if (_platform == RuntimePlatform::Android) {
            // Android needs a payload, so the overload without one can start a purchase only on
            // the other platforms.
            if (!developerPayload) {
                // Nothing was started, so no answer will ever come for these handlers.
                ClearHandlers();
                return BuyFailureReason::NotReceiveMessage;
            }
            _storeController->InitiatePurchase(product, developerPayload);
        } else {
            _storeController->InitiatePurchase(product, std::nullopt);
        }
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("Purchaser: purchase could not start: ") + e.what());
        ClearHandlers();
        return BuyFailureReason::Unknown;
    }
    // None means only that the purchase was started; its outcome reaches the caller through one of
    // the handlers.
    return BuyFailureReason::None;
}

Purchaser::PurchaseProcessingResult Purchaser::ProcessPurchase(const ProductPtr& product) {
    if (!product) {
        return PurchaseProcessingResult::Pending;
    }
    // Recorded before the success handler runs, so that a handler which confirms at once finds the
    // entry and removes it. Recording afterwards would put a confirmed product back in the list.
    UpdatePendingProduct(product->transactionID, product, PurchaseProcessingResult::Pending);
    if (!_onPurchaseSuccessResult || !_onPurchaseFailureResult) {
        // Not started in this run (an earlier run's purchase delivered again): RestorePurchases offers it.
        return PurchaseProcessingResult::Pending;
    }
    // Taken out first so that a handler starting the next purchase keeps that purchase's handlers.
    SuccessEvent success = std::move(_onPurchaseSuccessResult);
    FailureEvent failure = std::move(_onPurchaseFailureResult);
    ClearHandlers();
    // A product without an id goes to the failure handler as ProductUnavailable. If the success
    // handler throws, the failure handler is called as well, with Unknown, so a caller may see
    // both for one purchase.
    if (!product->definition.id.empty()) {
        try {
            success(product);
        } catch (const std::exception& e) {
            Common::Log::Error(std::string("Purchaser: success handler failed: ") + e.what());
            CallHandler("failure handler", failure, product, PurchaseFailureReason::Unknown);
        } catch (...) {
            Common::Log::Error("Purchaser: success handler failed");
            CallHandler("failure handler", failure, product, PurchaseFailureReason::Unknown);
        }
    } else {
        CallHandler("failure handler", failure, product, PurchaseFailureReason::ProductUnavailable);
    }
    // Every path answers Pending, even after a handler failed; only ConfirmPendingPurchase
    // completes the purchase with the store.
    return PurchaseProcessingResult::Pending;
}

void Purchaser::OnPurchaseFailed(const ProductPtr& product, PurchaseFailureReason reason) {
    // Moved out before clearing, so the handler can start another purchase without having its new
    // handlers wiped afterwards.
    FailureEvent failure = std::move(_onPurchaseFailureResult);
    ClearHandlers();
    if (failure) {
        CallHandler("failure handler", failure, product, reason);
    }
}

void Purchaser::ClearHandlers() {
    _onPurchaseSuccessResult = nullptr;
    _onPurchaseFailureResult = nullptr;
}

void Purchaser::UpdatePendingProduct(const std::string& transactionId, const ProductPtr& product,
                                     PurchaseProcessingResult result) {
    if (!product || !product->hasReceipt) {
        return;
    }
    // Removing the old entry first keeps one entry per transaction and moves a repeated delivery
    // to the end: with A and B pending, A delivered again gives B, A. A Complete result only
    // removes.
    std::erase_if(_pendingProduct, [&](const auto& entry) { return entry.first == transactionId; });
    if (result == PurchaseProcessingResult::Pending) {
        _pendingProduct.emplace_back(transactionId, product);
    }
}

bool Purchaser::ConfirmPendingPurchase(const ProductPtr& product) {
    // Checked before the store is touched, so a false answer has no side effects and the caller
    // can try again later.
    if (!product || !IsInitialized() || !hasNetworkConnection()) {
        return false;
    }
    _storeController->ConfirmPendingPurchase(product);
    UpdatePendingProduct(product->transactionID, product, PurchaseProcessingResult::Complete);
    // Reported after the store call, so an exception thrown there leaves the entry pending and
    // sends no purchase event. The quantity is always 1.
    AnalyticsDispatcher::InvokeOnPurchaseItem(product->metadata.isoCurrencyCode, product->metadata.localizedPriceString,
                                              FormatRevenue(product->metadata.localizedPrice), "1");
    return true;
}

std::optional<std::vector<Purchaser::ProductPtr>> Purchaser::GetPendingProducts() const {
    if (!IsInitialized() || _pendingProduct.empty()) {
        return std::nullopt;
    }
    // The products are copied into a new list, so a caller can confirm them while walking through
    // it without disturbing the loop.
    std::vector<ProductPtr> products;
    for (const auto& entry : _pendingProduct) {
        products.push_back(entry.second);
    }
    return products;
}

Purchaser::ProductPtr Purchaser::GetProduct(const std::string& productId) const {
    return IsInitialized() ? _storeController->WithID(productId) : nullptr;
}

std::optional<std::vector<Purchaser::ProductPtr>> Purchaser::GetProducts() const {
    if (!IsInitialized()) {
        // No value means that the store is not ready, which differs from a ready store with an
        // empty product list.
        return std::nullopt;
    }
    return _storeController->Products();
}

Purchaser::BuyFailureReason Purchaser::RestorePurchases(SuccessEvent successEvent) {
    if (!IsInitialized()) {
        return BuyFailureReason::NotInitialization;
    }
    if (!hasNetworkConnection()) {
        return BuyFailureReason::NetworkUnavailable;
    }
    const auto pending = GetPendingProducts();
    if (!pending) {
        // Nothing pending is not an error: the handler gets a null product and the result is None.
        if (successEvent) CallHandler("restore handler", successEvent, ProductPtr());
        return BuyFailureReason::None;
    }
    // Picks the oldest pending consumable with a receipt; it stays null if there is none. Further
    // products need another call after this one has been confirmed.
    ProductPtr restorable;
    for (const auto& product : *pending) {
        if (product->hasReceipt && product->definition.type == ProductType::Consumable) {
            restorable = product;
            break;
        }
    }
    if (_platform == RuntimePlatform::IPhone) {
        // The product was chosen before the store's restore begins, and the callback keeps its own
        // copies of the handler and product because this method has returned by the time a later
        // answer arrives.
        _storeExtensionProvider->RestoreTransactions([successEvent, restorable](bool) {
            if (successEvent) CallHandler("restore handler", successEvent, restorable);
        });
    } else if (_platform == RuntimePlatform::Android) {
        if (successEvent) CallHandler("restore handler", successEvent, restorable);
    }
    return BuyFailureReason::None;
}

std::string Purchaser::FormatRevenue(double price) {
    char buffer[64];
    // to_chars ignores the locale, so 1.99 gives "1.99" even where a comma is usual. It writes no
    // terminating zero, hence the string is built from the end pointer; 64 characters are more
    // than the shortest form of a double can need.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, price);
    return std::string(buffer, result.ptr);
}

}  // namespace Modules
