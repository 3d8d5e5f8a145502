/*
 * Checks a singleton slot that changes only on explicit calls: Init builds and stores an instance,
 * Kill empties the slot, SetInstance puts a given one in, and Instance merely reads. Holder
 * records constructions and destructions in static counters, which outlive a single test, so the
 * fixture resets them each time.
 */
#include "foundation/SimpleSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using Modules::Common::SimpleSingleton;

namespace {

struct Holder : SimpleSingleton<Holder> {
    static inline int Constructed = 0;
    static inline int Destroyed = 0;
    static inline bool Fail = false;
    // Which instance was current while this one's destructor ran.
    static inline Holder* SeenOnDestruction = nullptr;
    Holder() {
        // Throws before the count goes up, so a failed construction is not recorded, and no
        // destructor runs for it either.
        if (Fail) {
            throw std::runtime_error("load failed");
        }
        ++Constructed;
    }
    ~Holder() {
        ++Destroyed;
        SeenOnDestruction = Instance();
    }
};

class SimpleSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the counters are zeroed, since destroying a leftover instance raises
        // Destroyed.
        Holder::Kill();
        Holder::Constructed = 0;
        Holder::Destroyed = 0;
        Holder::Fail = false;
    }
    void TearDown() override { Holder::Kill(); }
};

}  // namespace

TEST_F(SimpleSingletonTest, InstanceIsAbsentUntilInitAndNeverCreatesOne) {
    EXPECT_EQ(Holder::Instance(), nullptr);
    EXPECT_EQ(Holder::Instance(), nullptr);
    EXPECT_EQ(Holder::Constructed, 0);
    Holder::Init();
    EXPECT_NE(Holder::Instance(), nullptr);
    Holder::Kill();
    EXPECT_EQ(Holder::Instance(), nullptr);
    EXPECT_EQ(Holder::Destroyed, 1);
}

TEST_F(SimpleSingletonTest, InitAlwaysReplacesTheInstance) {
    Holder::Init();
    Holder* first = Holder::Instance();
    Holder::Init();
    Holder* second = Holder::Instance();
    EXPECT_EQ(Holder::Constructed, 2);
    EXPECT_EQ(Holder::Destroyed, 1);
    EXPECT_EQ(Holder::SeenOnDestruction, second);  // the old one goes after the new one is in place
    EXPECT_NE(first, nullptr);
}

TEST_F(SimpleSingletonTest, AFailedConstructionStoresNothing) {
    Holder::Init();
    Holder* current = Holder::Instance();
    Holder::Fail = true;
    EXPECT_THROW(Holder::Init(), std::runtime_error);
    // A throwing Init leaves the previous instance in place; after Kill there is none, and the
    // slot stays null.
    EXPECT_EQ(Holder::Instance(), current);
    Holder::Kill();
    EXPECT_THROW(Holder::Init(), std::runtime_error);
    EXPECT_EQ(Holder::Instance(), nullptr);
}

TEST_F(SimpleSingletonTest, TheSlotCanBeWritten) {
    Holder::Init();
    // The second Holder is built by the test and its ownership moves into the slot, which destroys
    // the one from Init.
    Holder::SetInstance(std::make_unique<Holder>());
    EXPECT_EQ(Holder::Constructed, 2);
    EXPECT_EQ(Holder::Destroyed, 1);
    Holder::SetInstance(nullptr);
    EXPECT_EQ(Holder::Instance(), nullptr);
}
