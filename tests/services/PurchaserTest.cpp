// Store purchases: the order of the start checks, pending-until-confirmed, restore and the report of a
// confirmed purchase.

#include "services/Purchaser.h"

#include "ServicesTestSupport.h"
#include "platform/device/StandInDevice.h"
#include "platform/purchase/StandInPurchaseService.h"
#include "services/AnalyticsDispatcher.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>

using Modules::Purchaser;
using Platform::Device::RuntimePlatform;
using Platform::Purchase::Product;
using Platform::Purchase::ProductPtr;
using Platform::Purchase::ProductType;
using Platform::Purchase::PurchaseFailureReason;
using Platform::Purchase::PurchaseProcessingResult;
using Reason = Purchaser::BuyFailureReason;

namespace {

// An empty transaction makes a product without a receipt. The transaction is moved from in the
// last assignment, because the receipt lines before it still need its text.
ProductPtr MakeProduct(std::string id, std::string transaction, bool available = true, double price = 1.99) {
    auto p = std::make_shared<Product>();
    p->definition = {id, id, ProductType::Consumable};
    p->metadata = {price, "$1.99", "USD"};
    p->availableToPurchase = available;
    p->hasReceipt = !transaction.empty();
    p->receipt = transaction.empty() ? "" : "receipt-of-" + transaction;
    p->transactionID = std::move(transaction);
    return p;
}

// The service and the device are declared before the purchaser that is built from them. The
// platform is a parameter so that a derived fixture can run the same setup for another one.
class PurchaserFixture : public ::testing::Test {
protected:
    explicit PurchaserFixture(RuntimePlatform platform = RuntimePlatform::Android) : purchaser(service, device, platform, "PUBKEY") {
        // Each entry holds three store ids, and the last is the one registered on Android.
        purchaser.ConsumableProducts = {{"ios.gem1", "ios.gem1", "android.gem1"}, {"ios.gem2", "ios.gem2", "android.gem2"}};
        gem = MakeProduct("gem", "t-1");
        locked = MakeProduct("locked", "", false);
        // Purchases are looked up in this product list of the service, so the tests buy "gem"
        // although no consumable above has that name.
        service.products = {gem, locked};
    }

    // Initialize merely starts the process; the purchaser is not usable until the service reports
    // completion.
    void Ready() {
        purchaser.Initialize();
        service.CompleteInitialization();
    }

    Purchaser::SuccessEvent Success() {
        return [this](const ProductPtr& p) { calls.push_back("success " + p->transactionID); };
    }
    // The reason is recorded as its enum number, so an expected text such as "failure t-5 1"
    // depends on the order of that enum.
    Purchaser::FailureEvent Failure() {
        return [this](const ProductPtr& p, PurchaseFailureReason r) {
            calls.push_back("failure " + p->transactionID + " " + std::to_string(static_cast<int>(r)));
        };
    }

    Platform::Purchase::StandInPurchaseService service;
    Platform::Device::StandInDevice device;
    Purchaser purchaser;
    ProductPtr gem;
    ProductPtr locked;
    std::vector<std::string> calls;
};

// The main id is chosen by platform, while the map lists the id for each store. Once
// initialisation has succeeded, further calls of either start method must not reach the service
// again, so its count stays at 1.
TEST_F(PurchaserFixture, InitialisationRegistersTheStoreIdsOfThePlatformOnce) {
    EXPECT_EQ(purchaser.InitPurchaseState(), Purchaser::InitializeState::NotInitialization);
    purchaser.Initialize();
    EXPECT_TRUE(purchaser.Isinitializing());
    EXPECT_EQ(service.configuration.googlePlayPublicKey, "PUBKEY");
    ASSERT_EQ(service.configuration.products.size(), 2U);
    const auto& first = service.configuration.products[0];
    EXPECT_EQ(first.id, "android.gem1");
    EXPECT_EQ(first.type, ProductType::Consumable);
    EXPECT_EQ(first.storeIds, (std::map<std::string, std::string>{
                                  {"dummy", "ios.gem1"}, {"AppleAppStore", "ios.gem1"}, {"GooglePlay", "android.gem1"}}));

    service.CompleteInitialization();
    EXPECT_TRUE(purchaser.IsInitialized());
    EXPECT_EQ(purchaser.InitPurchaseState(), Purchaser::InitializeState::Successful);
    purchaser.Initialize();
    purchaser.InitializePurchasing();
    EXPECT_EQ(service.initializeCount, 1);

    Platform::Purchase::PurchaseConfiguration other;
    Purchaser::AddProduct(other, ProductType::Consumable, purchaser.ConsumableProducts, RuntimePlatform::Other);
    // An empty list adds nothing, so the count below is still the two products of the call before.
    Purchaser::AddProduct(other, ProductType::Consumable, {}, RuntimePlatform::Other);
    ASSERT_EQ(other.products.size(), 2U);
    EXPECT_EQ(other.products[1].id, "ios.gem2");
}

// The order of the checks decides which message the caller sees. A missing handler is reported
// even though the purchaser is not initialised either, because without both handlers no result
// could be delivered.
TEST_F(PurchaserFixture, BuyingAnswersTheFirstFailingCheckInOrder) {
    // Before initialisation: missing handlers come first.
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), nullptr), Reason::NotReceiveMessage);
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", nullptr, Failure()), Reason::NotReceiveMessage);
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::NotInitialization);
    purchaser.Initialize();
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::Initializing);
    // A failed start answers the same as one never made, so the caller cannot tell them apart from
    // this result; InitPurchaseState can.
    service.FailInitialization();
    EXPECT_EQ(purchaser.InitPurchaseState(), Purchaser::InitializeState::Failure);
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::NotInitialization);
    // The service may still report success after a failure, and the purchaser then becomes usable
    // without a second Initialize.
    service.CompleteInitialization();

    EXPECT_EQ(purchaser.BuyProductID("nope", "7", Success(), Failure()), Reason::UnknownItem);
    EXPECT_EQ(purchaser.BuyProductID("locked", "7", Success(), Failure()), Reason::UnavailableItem);
    device.internetReachable = false;
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::NetworkUnavailable);
    device.internetReachable = true;
    // None of the refusals above may have reached the store.
    EXPECT_TRUE(service.purchases.empty());

    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::None);
    ASSERT_EQ(service.purchases.size(), 1U);
    EXPECT_EQ(service.purchases[0].first, "gem");
    // The second argument travels to the store unchanged as the payload.
    EXPECT_EQ(service.purchases[0].second, std::optional<std::string>("7"));
}

// The overload without a payload is refused on Android before the store is asked, and the handlers
// passed with it must not be kept. Otherwise the delivery below would be announced to a caller who
// was told that nothing had started.
TEST_F(PurchaserFixture, AnAndroidPurchaseWithoutPayloadStartsNothingAndKeepsNoHandlers) {
    Ready();
    EXPECT_EQ(purchaser.BuyProductID("gem", Success(), Failure()), Reason::NotReceiveMessage);
    EXPECT_TRUE(service.purchases.empty());
    // A delivery now is an earlier run's purchase: it waits, and the refused caller hears nothing.
    EXPECT_EQ(service.Deliver(gem), PurchaseProcessingResult::Pending);
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(purchaser.GetPendingProducts());
    EXPECT_EQ(purchaser.GetPendingProducts()->size(), 1U);
}

// The handlers are stored before the store is called, so the path through the exception has to
// drop them again. The delivery afterwards shows that it did.
TEST_F(PurchaserFixture, AStoreThatThrowsAnswersUnknownAndClearsTheHandlers) {
    Ready();
    service.throwOnPurchase = true;
    EXPECT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::Unknown);
    service.Deliver(gem);
    EXPECT_TRUE(calls.empty());
}

// A purchase stays with the store as pending until it is confirmed, which leaves time to verify
// it. Analytics hears of it at confirmation, not at delivery, so an abandoned purchase is not
// counted.
TEST_F(PurchaserFixture, ADeliveredPurchaseStaysPendingUntilConfirmedOnline) {
    std::vector<std::string> reported;
    auto connection = Modules::AnalyticsDispatcher::OnPurchaseItem().Connect(
        [&](std::string_view code, std::string_view text, std::string_view revenue, std::string_view quantity) {
            reported.push_back(std::string(code) + "|" + std::string(text) + "|" + std::string(revenue) + "|" +
                               std::string(quantity));
        });
    // With nothing pending the answer is a false value, not an empty list, so callers must test it
    // before using it.
    EXPECT_FALSE(purchaser.GetPendingProducts());
    EXPECT_FALSE(purchaser.ConfirmPendingPurchase(gem));  // not initialised
    Ready();
    ASSERT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::None);

    EXPECT_EQ(service.Deliver(gem), PurchaseProcessingResult::Pending);
    EXPECT_EQ(service.Deliver(gem), PurchaseProcessingResult::Pending);  // delivered again: still one entry
    // The second delivery makes no second call, because the handlers are dropped after the first
    // one.
    EXPECT_EQ(calls, (std::vector<std::string>{"success t-1"}));
    ASSERT_TRUE(purchaser.GetPendingProducts());
    EXPECT_EQ(purchaser.GetPendingProducts()->size(), 1U);

    device.internetReachable = false;
    // A refused confirmation changes nothing: the store is not told, nothing is reported and the
    // product remains pending, so the same call can succeed later.
    EXPECT_FALSE(purchaser.ConfirmPendingPurchase(gem));
    EXPECT_TRUE(service.confirmed.empty());
    EXPECT_TRUE(purchaser.GetPendingProducts());
    EXPECT_TRUE(reported.empty());

    device.internetReachable = true;
    EXPECT_TRUE(purchaser.ConfirmPendingPurchase(gem));
    EXPECT_EQ(service.confirmed, (std::vector<std::string>{"t-1"}));
    EXPECT_FALSE(purchaser.GetPendingProducts());
    // The fields are the currency code, the display text, the plain amount made from the number
    // 1.99, and the quantity 1.
    EXPECT_EQ(reported, (std::vector<std::string>{"USD|$1.99|1.99|1"}));
}

// The deliveries t-1, t-2, t-1 leave t-2 followed by t-1, because a repeated delivery moves its
// entry to the end. The products share the id "gem", so the product id cannot be what tells the
// entries apart.
TEST_F(PurchaserFixture, PendingProductsKeepTheOrderOfTheirLastDelivery) {
    Ready();
    auto second = MakeProduct("gem", "t-2");
    auto noReceipt = MakeProduct("gem", "");
    service.Deliver(gem);
    service.Deliver(second);
    service.Deliver(noReceipt);  // nothing to verify: never pending
    service.Deliver(gem);
    const auto pending = purchaser.GetPendingProducts();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 2U);
    EXPECT_EQ((*pending)[0], second);
    EXPECT_EQ((*pending)[1], gem);
    // No purchase was started in this run, so there are no handlers to call for these deliveries.
    EXPECT_TRUE(calls.empty());
}

// A started purchase ends in one call to a handler, whatever goes wrong on the way. Three
// purchases run one after another, each needing new handlers because the previous outcome used
// them up.
TEST_F(PurchaserFixture, HandlerOutcomesReachTheFailureHandlerWithTheServiceReason) {
    ServicesTest::LogCapture log;
    Ready();
    // A success handler that throws turns into the catch-all failure.
    ASSERT_EQ(purchaser.BuyProductID("gem", "7", [](const ProductPtr&) { throw std::runtime_error("server down"); },
                                     Failure()),
              Reason::None);
    service.Deliver(gem);
    // A delivered product without an id is unavailable.
    ASSERT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::None);
    // The product has a transaction and a receipt, so the empty id alone causes the failure.
    auto anonymous = MakeProduct("", "t-9");
    service.Deliver(anonymous);
    // A failed purchase reaches the failure handler once; afterwards the handlers are gone.
    ASSERT_EQ(purchaser.BuyProductID("gem", "7", Success(), Failure()), Reason::None);
    auto cancelled = MakeProduct("gem", "t-5");
    service.Fail(cancelled, PurchaseFailureReason::UserCancelled);
    // The repeated failure and the delivery after it must stay silent.
    service.Fail(cancelled, PurchaseFailureReason::UserCancelled);
    service.Deliver(cancelled);

    // The trailing numbers are reasons: 3 for the success handler that threw, 0 for the product
    // without an id and 1 for the cancelled purchase.
    EXPECT_EQ(calls, (std::vector<std::string>{"failure t-1 3", "failure t-9 0", "failure t-5 1"}));
    EXPECT_TRUE(log.Contains("server down"));
    // Receipts must stay out of the log, even when a failure is written there.
    EXPECT_FALSE(log.Contains("receipt-of-"));
}

// On Android the answer is drawn from the pending products and the handler runs before
// RestorePurchases returns. It is called with a null product when there is nothing to offer, so a
// handler has to check for that.
TEST_F(PurchaserFixture, RestoreOffersOneRestorableProductAtOnceOnAndroid) {
    std::vector<ProductPtr> offered;
    auto handler = [&](const ProductPtr& p) { offered.push_back(p); };
    EXPECT_EQ(purchaser.RestorePurchases(handler), Reason::NotInitialization);
    Ready();
    device.internetReachable = false;
    EXPECT_EQ(purchaser.RestorePurchases(handler), Reason::NetworkUnavailable);
    device.internetReachable = true;

    EXPECT_EQ(purchaser.RestorePurchases(handler), Reason::None);
    ASSERT_EQ(offered.size(), 1U);
    EXPECT_EQ(offered[0], nullptr);  // nothing pending

    auto pass = MakeProduct("pass", "t-3");
    pass->definition.type = ProductType::NonConsumable;
    service.Deliver(pass);
    service.Deliver(gem);
    offered.clear();
    EXPECT_EQ(purchaser.RestorePurchases(handler), Reason::None);
    // Two products are pending but one is offered: the consumable gem, not the non-consumable pass
    // delivered before it.
    EXPECT_EQ(offered, (std::vector<ProductPtr>{gem}));
    // The store's own restore is not used on this platform.
    EXPECT_TRUE(service.restores.empty());
}

class IPhonePurchaser : public PurchaserFixture {
protected:
    // Reruns the base setup with the platform changed, which switches the registered ids, the
    // payload rule and the way of restoring.
    IPhonePurchaser() : PurchaserFixture(RuntimePlatform::IPhone) {}
};

// A missing payload is accepted here, unlike on Android, and the public key is left empty.
// Restoring is handed to the store, so the handler stays silent until the store calls back.
TEST_F(IPhonePurchaser, PurchasesGoWithoutPayloadAndRestoreWaitsForTheStore) {
    Ready();
    EXPECT_EQ(service.configuration.products[0].id, "ios.gem1");
    EXPECT_TRUE(service.configuration.googlePlayPublicKey.empty());
    EXPECT_EQ(purchaser.BuyProductID("gem", Success(), Failure()), Reason::None);
    ASSERT_EQ(service.purchases.size(), 1U);
    EXPECT_EQ(service.purchases[0].second, std::nullopt);
    service.Deliver(gem);

    std::vector<ProductPtr> offered;
    EXPECT_EQ(purchaser.RestorePurchases([&](const ProductPtr& p) { offered.push_back(p); }), Reason::None);
    EXPECT_TRUE(offered.empty());
    ASSERT_EQ(service.restores.size(), 1U);
    // The flag is false and the pending gem is offered all the same, so the result depends on what
    // was delivered and not on the flag.
    service.restores[0](false);  // whatever the store's flag
    EXPECT_EQ(offered, (std::vector<ProductPtr>{gem}));
}

// Decimal comma, as some devices format numbers.
struct CommaDecimal : std::numpunct<char> {
    // The other number rules stay those of the base class, so the decimal point is the single
    // difference under test.
    char do_decimal_point() const override { return ','; }
};

// Formatting through the global locale would turn 1.99 into 1,99 here, which a receiver of the
// amount could misread.
TEST(PurchaserRevenue, IsInvariantDecimalTextWhateverTheLocale) {
    // The locale takes ownership of the facet and deletes it, so it needs no delete here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // A whole price has no decimals at all, as 120.0 becomes "120", and no zeros are added, as
    // 1234.5 stays "1234.5".
    const std::pair<double, const char*> cases[] = {{1.99, "1.99"}, {120.0, "120"}, {0.99, "0.99"}, {1234.5, "1234.5"}};
    for (const auto& [price, text] : cases) {
        EXPECT_EQ(Purchaser::FormatRevenue(price), text);
    }
    // The locale belongs to the whole process, so leaving it changed would affect later tests. The
    // checks above do not return on failure, so this line is still reached.
    std::locale::global(previous);
}

}  // namespace
