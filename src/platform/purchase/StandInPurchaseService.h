#pragma once
// The Linux stand-in for the purchase service. Initialisation and every delivery happen only when the
// test says so; what the client asked (configuration, purchases with their payloads, confirmations,
// restores) is recorded.

#include "platform/purchase/IPurchaseService.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Purchase {

class StandInPurchaseService final : public IPurchaseService, public IStoreController, public IExtensionProvider {
public:
    // Scripted: the products the store knows.
    std::vector<ProductPtr> products;
    // Scripted: InitiatePurchase throws.
    bool throwOnPurchase = false;

    // Recorded.
    int initializeCount = 0;
    PurchaseConfiguration configuration;
    std::vector<std::pair<std::string, std::optional<std::string>>> purchases;  // product id, payload
    std::vector<std::string> confirmed;                                         // transaction ids
    std::vector<std::function<void(bool)>> restores;

    IStoreListener* listener = nullptr;

    void Initialize(IStoreListener& l, const PurchaseConfiguration& c) override {
        ++initializeCount;
        listener = &l;
        configuration = c;
    }

    // Test side.
    void CompleteInitialization() { listener->OnInitialized(*this, *this); }
    void FailInitialization() { listener->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable); }
    PurchaseProcessingResult Deliver(const ProductPtr& product) { return listener->ProcessPurchase(product); }
    void Fail(const ProductPtr& product, PurchaseFailureReason reason) { listener->OnPurchaseFailed(product, reason); }

    std::vector<ProductPtr> Products() const override { return products; }
    ProductPtr WithID(const std::string& id) const override {
        for (const auto& p : products) {
            if (p->definition.id == id) return p;
        }
        return nullptr;
    }
    void InitiatePurchase(const ProductPtr& product, const std::optional<std::string>& payload) override {
        if (throwOnPurchase) throw std::runtime_error("store connection lost");
        purchases.emplace_back(product->definition.id, payload);
    }
    void ConfirmPendingPurchase(const ProductPtr& product) override { confirmed.push_back(product->transactionID); }
    void RestoreTransactions(std::function<void(bool)> onDone) override { restores.push_back(std::move(onDone)); }
};

}  // namespace Platform::Purchase
