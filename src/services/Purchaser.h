#pragma once
// Real-money purchases of consumables. A delivered purchase stays pending with the store until the
// game server has seen its receipt and the shop confirms it, so a crash or a lost answer leaves it
// for the next run, where RestorePurchases offers it again (one product per call). Each confirmed
// purchase is reported to the analytics hub with its price as invariant decimal text ("1.99").
//
// Handlers of the caller are stored when a purchase starts and cleared when it ends, whichever way.
// Main thread only; the service calls the listener operations on the main thread.

#include "platform/device/IDeviceServices.h"
#include "platform/device/RuntimePlatform.h"
#include "platform/purchase/IPurchaseService.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Modules {

class Purchaser final : public Platform::Purchase::IStoreListener {
public:
    using ProductPtr = Platform::Purchase::ProductPtr;
    using PurchaseFailureReason = Platform::Purchase::PurchaseFailureReason;
    using PurchaseProcessingResult = Platform::Purchase::PurchaseProcessingResult;

    static constexpr std::string_view EditorStore = Platform::Purchase::EditorStoreName;

    enum class InitializeState { NotInitialization = 0, Initializing = 1, Successful = 2, Failure = 3 };

    enum class BuyFailureReason {
        None = 0,
        NotInitialization = 1,
        Initializing = 2,
        UnknownItem = 3,
        UnavailableItem = 4,
        NotReceiveMessage = 5,
        NetworkUnavailable = 6,
        NotSupported = 7,  // kept for its value; never answered
        Unknown = 8,
    };

    struct PurchaseProduct {
        std::string EditorName;
        std::string AppleName;
        std::string GooglePlayName;
    };

    using SuccessEvent = std::function<void(const ProductPtr&)>;
    using FailureEvent = std::function<void(const ProductPtr&, PurchaseFailureReason)>;

    // googlePlayPublicKey: the build's Base64 DER RSA key for Android purchase signatures.
    Purchaser(Platform::Purchase::IPurchaseService& service, const Platform::Device::IDeviceServices& device,
              Platform::Device::RuntimePlatform platform, std::string googlePlayPublicKey);

    std::vector<PurchaseProduct> ConsumableProducts;

    InitializeState InitPurchaseState() const { return _initPurchaseState; }

    void Initialize();
    void InitializePurchasing();
    bool IsInitialized() const { return _storeController != nullptr && _storeExtensionProvider != nullptr; }
    bool Isinitializing() const { return _initPurchaseState == InitializeState::Initializing; }

    BuyFailureReason BuyProductID(const std::string& productId, SuccessEvent successResult, FailureEvent failureEvent);
    BuyFailureReason BuyProductID(const std::string& productId, std::optional<std::string> developerPayload,
                                  SuccessEvent successResult, FailureEvent failureEvent);

    bool hasNetworkConnection() const { return _device.IsInternetReachable(); }

    // False (the purchase stays pending) when not initialised or offline.
    bool ConfirmPendingPurchase(const ProductPtr& product);
    void UpdatePendingProduct(const std::string& transactionId, const ProductPtr& product,
                              PurchaseProcessingResult result);
    // In the order they became pending; nothing when not initialised or when none is pending.
    std::optional<std::vector<ProductPtr>> GetPendingProducts() const;
    ProductPtr GetProduct(const std::string& productId) const;
    std::optional<std::vector<ProductPtr>> GetProducts() const;
    // The handler receives one restorable product, or null when there is none.
    BuyFailureReason RestorePurchases(SuccessEvent successEvent);

    static void AddProduct(Platform::Purchase::PurchaseConfiguration& builder, Platform::Purchase::ProductType productType,
                           const std::vector<PurchaseProduct>& products, Platform::Device::RuntimePlatform platform);

    // The price as the analytics hub carries it: shortest round-trip decimal text, '.' as separator,
    // whatever the device's number format.
    static std::string FormatRevenue(double price);

    // Listener operations.
    void OnInitializeFailed(Platform::Purchase::InitializationFailureReason error) override;
    PurchaseProcessingResult ProcessPurchase(const ProductPtr& product) override;
    void OnPurchaseFailed(const ProductPtr& product, PurchaseFailureReason reason) override;
    void OnInitialized(Platform::Purchase::IStoreController& controller,
                       Platform::Purchase::IExtensionProvider& extensions) override;

private:
    void ClearHandlers();

    Platform::Purchase::IPurchaseService& _service;
    const Platform::Device::IDeviceServices& _device;
    Platform::Device::RuntimePlatform _platform;
    std::string _googlePlayPublicKey;

    Platform::Purchase::IStoreController* _storeController = nullptr;
    Platform::Purchase::IExtensionProvider* _storeExtensionProvider = nullptr;
    SuccessEvent _onPurchaseSuccessResult;
    FailureEvent _onPurchaseFailureResult;
    // Transaction id -> product, in the order the entries were (re)added.
    std::vector<std::pair<std::string, ProductPtr>> _pendingProduct;
    InitializeState _initPurchaseState = InitializeState::NotInitialization;
};

}  // namespace Modules
