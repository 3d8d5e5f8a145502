#pragma once
// The in-app purchase service as the client uses it: consumable products configured by per-store ids,
// purchases delivered to a listener and kept open until the client confirms them, and (on the iPhone
// store) a restore of earlier transactions. The service calls its listener on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Purchase {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

struct ProductDefinition {
    std::string id;               // the product's id in the client
    std::string storeSpecificId;  // its id in the store the service talks to
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    double localizedPrice = 0.0;  // the price as a number in the store's currency
    std::string localizedPriceString;
    std::string isoCurrencyCode;
};

// The service's product object; the service and the client share it.
struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    bool hasReceipt = false;
    std::string receipt;
    std::string transactionID;
};
using ProductPtr = std::shared_ptr<Product>;

enum class InitializationFailureReason { PurchasingUnavailable = 0, NoProductsAvailable = 1 };

enum class PurchaseFailureReason { ProductUnavailable = 0, UserCancelled = 1, PaymentDeclined = 2, Unknown = 3 };

enum class PurchaseProcessingResult { Complete = 0, Pending = 1 };

// Store names of the per-store ids.
inline constexpr const char* EditorStoreName = "dummy";
inline constexpr const char* AppleStoreName = "AppleAppStore";
inline constexpr const char* GooglePlayStoreName = "GooglePlay";

struct ProductConfiguration {
    std::string id;
    ProductType type = ProductType::Consumable;
    std::map<std::string, std::string> storeIds;  // store name -> id in that store
};

struct PurchaseConfiguration {
    // Base64 DER RSA public key the Android store's purchase signatures are checked with; empty elsewhere.
    std::string googlePlayPublicKey;
    std::vector<ProductConfiguration> products;
};

class IStoreController {
public:
    virtual ~IStoreController() = default;
    virtual std::vector<ProductPtr> Products() const = 0;
    // Null for an unknown id.
    virtual ProductPtr WithID(const std::string& id) const = 0;
    virtual void InitiatePurchase(const ProductPtr& product, const std::optional<std::string>& developerPayload) = 0;
    virtual void ConfirmPendingPurchase(const ProductPtr& product) = 0;
};

class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    // The iPhone store's restore; the callback gets its success flag.
    virtual void RestoreTransactions(std::function<void(bool)> onDone) = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const ProductPtr& product) = 0;
    virtual void OnPurchaseFailed(const ProductPtr& product, PurchaseFailureReason reason) = 0;
    virtual void OnInitialized(IStoreController& controller, IExtensionProvider& extensions) = 0;
};

class IPurchaseService {
public:
    virtual ~IPurchaseService() = default;
    // Starts the initialisation; its end reaches the listener, which must outlive the service's use.
    virtual void Initialize(IStoreListener& listener, const PurchaseConfiguration& configuration) = 0;
};

}  // namespace Platform::Purchase
