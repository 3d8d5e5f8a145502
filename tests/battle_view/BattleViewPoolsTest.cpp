/*
 * Checks the pooled array holders against the static pools they draw from. The fixture allocates
 * the pools before a test body runs and releases them afterwards, so tests share no saved arrays.
 * Most checks follow one array by its length: a holder takes it, gives it back on a resize or
 * release, and the pool's list for that length shows whether it arrived. The typed tests run once
 * for each holder type through the Kind traits.
 */
#include "battle_view/scene/BattleViewPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleView::BattleViewPools;
using Modules::BattleView::PooledColorArray;
using Modules::BattleView::PooledVector2Array;
using Modules::BattleView::PooledVector3Array;

// The destructor also runs after tests that have already released the pools themselves, so these
// tests rely on a second Release being accepted.
class PoolsTest : public ::testing::Test {
protected:
    PoolsTest() { BattleViewPools::Allocate(); }
    ~PoolsTest() override { BattleViewPools::Release(); }
};

// Each holder with its pool and a value unlike the element default.
template <class Holder>
struct Kind;
template <>
struct Kind<PooledVector2Array> {
    static auto& Pool() { return BattleViewPools::Vector2ArrayPool(); }
    static eng::Vector2 Mark() { return {1, 2}; }
};
template <>
struct Kind<PooledVector3Array> {
    static auto& Pool() { return BattleViewPools::Vector3ArrayPool(); }
    static eng::Vector3 Mark() { return {1, 2, 3}; }
};
template <>
struct Kind<PooledColorArray> {
    static auto& Pool() { return BattleViewPools::ColorArrayPool(); }
    static eng::Color Mark() { return {0.5f, 0.25f, 0.125f, 0.75f}; }
};

template <class Holder>
class PooledArrayTest : public PoolsTest {};
using Holders = ::testing::Types<PooledVector2Array, PooledVector3Array, PooledColorArray>;
TYPED_TEST_SUITE(PooledArrayTest, Holders);

// True for an empty span too, so the callers check the size or data pointer separately.
template <class Span, class T>
bool AllAre(Span span, T value) {
    return std::all_of(span.begin(), span.end(), [&](const auto& e) { return e == value; });
}

TYPED_TEST(PooledArrayTest, ResizingSwapsArraysOfExactLengthThroughThePool) {
    using K = Kind<TypeParam>;
    using T = decltype(K::Mark());
    TypeParam holder;
    holder.SetSize(8);
    // The mark differs from T{}, so an array that came back uncleared would show up in the later
    // checks.
    std::fill(holder.Array().begin(), holder.Array().end(), K::Mark());
    // Kept only to compare identity: the array itself moves from holder to pool to the second
    // holder.
    const T* eight = holder.Array().data();

    holder.SetSize(8);
    EXPECT_EQ(holder.Array().data(), eight) << "the same length keeps the array";
    EXPECT_TRUE(AllAre(holder.Array(), K::Mark())) << "and its contents";

    // The array of 8 goes to the pool's list for 8, and the holder gets a cleared one of 12.
    holder.SetSize(12);
    EXPECT_EQ(holder.Array().size(), 12u);
    EXPECT_TRUE(AllAre(holder.Array(), T{}));
    EXPECT_EQ(K::Pool().GetPoolList(8).size(), 1u);

    TypeParam other;
    other.SetSize(8);
    EXPECT_EQ(other.Array().data(), eight) << "any holder of the type gets the saved array back";
    EXPECT_TRUE(AllAre(other.Array(), T{})) << "cleared";
    EXPECT_TRUE(K::Pool().GetPoolList(8).empty());
}

TYPED_TEST(PooledArrayTest, SizeZeroAndReleaseHoldNothingAndReturnTheArrayOnce) {
    using K = Kind<TypeParam>;
    TypeParam holder;
    holder.SetSize(8);
    holder.SetSize(0);
    EXPECT_FALSE(holder.HasArray());
    EXPECT_TRUE(holder.Array().empty());
    EXPECT_EQ(K::Pool().GetPoolList(8).size(), 1u);

    holder.SetSize(5);
    holder.Release();
    // The second release has no array left to give, so the list for 5 still counts one.
    holder.Release();
    EXPECT_FALSE(holder.HasArray());
    EXPECT_EQ(K::Pool().GetPoolList(5).size(), 1u);
    holder.SetSize(0);
    EXPECT_EQ(K::Pool().GetPoolList(0).size(), 0u) << "an empty holder saves nothing";
}

TYPED_TEST(PooledArrayTest, ANewBattleReusesNothingOfTheLastOne) {
    using K = Kind<TypeParam>;
    TypeParam holder;
    holder.SetSize(8);
    holder.Release();
    ASSERT_EQ(K::Pool().GetPoolList(8).size(), 1u);
    BattleViewPools::Release();
    BattleViewPools::Allocate();
    EXPECT_TRUE(K::Pool().GetPoolList(8).empty());
}

TYPED_TEST(PooledArrayTest, AHolderMayBeDestroyedAfterThePoolsAreReleased) {
    auto holder = std::make_unique<TypeParam>();
    holder->SetSize(8);
    BattleViewPools::Release();
    holder.reset();  // drops its array; no pool is there to take it
    EXPECT_FALSE(BattleViewPools::IsAllocated());
    TypeParam late;
    EXPECT_THROW(late.SetSize(4), std::logic_error) << "resizing needs the pools";
}

TEST_F(PoolsTest, AllocateReplacesThePoolsAndHeldArraysGoIntoTheNewOnes) {
    PooledVector3Array holder;
    holder.SetSize(6);
    BattleViewPools::Allocate();
    // The array of 6 came from the pools that Allocate replaced, yet it is saved in the current
    // ones.
    holder.SetSize(7);
    EXPECT_EQ(BattleViewPools::Vector3ArrayPool().GetPoolList(6).size(), 1u);

    auto list = BattleViewPools::Vector2ListPool().Get(150);
    // Three elements make a missing clear visible: the list would come back with size 3.
    list.resize(3);
    BattleViewPools::Vector2ListPool().Save(std::move(list));
    EXPECT_EQ(BattleViewPools::Vector2ListPool().Get(300).size(), 0u) << "a cleared list of the 400 bucket";
    BattleViewPools::Release();
    EXPECT_THROW(BattleViewPools::Vector3ListPool(), std::logic_error);
    EXPECT_THROW(BattleViewPools::ColorArrayPool(), std::logic_error);
}

}  // namespace
