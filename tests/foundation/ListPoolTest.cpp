/*
 * Checks two pools that hand out vectors and take them back for reuse. ListPool files a list by
 * its capacity in one of four buckets and returns it empty with its memory kept, while ArrayPool
 * files by exact length and returns zeroed elements. A caller owns what Get returns until it is
 * moved into Save. Several tests compare data pointers to tell reused memory from new memory.
 */
#include "foundation/ListPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/ArrayPool.h"

using Modules::Common::ArrayPool;
using Modules::Common::ListPool;

TEST(ListPool, CapacitiesFallIntoFourBuckets) {
    struct Case { int capacity; int bucket; };
    // The limits are inclusive: 100 still falls into bucket 100, and 101 into 400. Zero and
    // negative capacities join the smallest bucket, and whatever exceeds 1600 goes to -1.
    const Case cases[] = {
        {-5, 100}, {0, 100}, {100, 100}, {101, 400}, {400, 400}, {401, 1600}, {1600, 1600}, {1601, -1}, {1 << 30, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListPool<int>::GetDictIndex(c.capacity), c.bucket) << c.capacity;
    }
}

TEST(ListPool, NewListsGetTheBucketCapacityOrTheAskedOneAboveTheLastBucket) {
    ListPool<int> pool;
    struct Case { int capacity; std::size_t reserved; };
    // Up to 1600 a new list gets its bucket's limit, so asking for 1000 reserves 1600. From 1601
    // on it gets what was asked for.
    const Case cases[] = {{0, 100}, {10, 100}, {101, 400}, {1000, 1600}, {1601, 1601}, {5000, 5000}};
    for (const auto& c : cases) {
        std::vector<int> list = pool.Get(c.capacity);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.capacity(), c.reserved) << c.capacity;
    }
}

TEST(ListPool, SharedBucketsReuseTheLastSavedListCleared) {
    ListPool<int> pool;
    std::vector<int> first = pool.Get(100);
    std::vector<int> second = pool.Get(0);  // same bucket as 100
    first.push_back(1);
    second.assign({7, 8, 9});
    // Moving a vector keeps its buffer, so this address identifies the list when it comes back.
    const int* secondData = second.data();
    pool.Save(std::move(first));
    pool.Save(std::move(second));
    EXPECT_EQ(pool.GetPoolList(100).size(), 2u);

    std::vector<int> reused = pool.Get(50);
    EXPECT_EQ(reused.data(), secondData);  // last in, first out
    EXPECT_TRUE(reused.empty());           // cleared when saved
    EXPECT_EQ(reused.capacity(), 100u);    // capacity kept
    EXPECT_EQ(pool.GetPoolList(100).size(), 1u);
}

TEST(ListPool, AListIsFiledUnderItsCapacityWhenSaved) {
    ListPool<int> pool;
    std::vector<int> list = pool.Get(10);
    // 128 is above 100, so the list is filed under 400 although it came from bucket 100.
    list.reserve(128);  // grew while in use
    pool.Save(std::move(list));
    EXPECT_EQ(pool.GetPoolList(100).size(), 0u);
    EXPECT_EQ(pool.GetPoolList(400).size(), 1u);
    // A reused list is not grown: 300 was asked for, but the only list in the bucket has 128.
    // Callers must not rely on the capacity.
    EXPECT_EQ(pool.Get(300).capacity(), 128u);
}

TEST(ListPool, LargeListsShareOneBucketWhateverTheirCapacity) {
    ListPool<int> pool;
    std::vector<int> big = pool.Get(1601);
    EXPECT_EQ(big.capacity(), 1601u);
    // Grows the list to a capacity of at least 3000. The bucket for large lists then returns it
    // even to a caller asking for 2000000.
    big.resize(3000);
    pool.Save(std::move(big));
    std::vector<int> reused = pool.Get(2000000);
    EXPECT_TRUE(reused.empty());
    EXPECT_GE(reused.capacity(), 3000u);
    EXPECT_LT(reused.capacity(), 2000000u);  // only a hint
}

TEST(ArrayPool, ReusedArraysOfTheExactLengthAreZeroed) {
    ArrayPool<int> pool;
    std::vector<int> array = pool.Get(5);
    EXPECT_EQ(array, std::vector<int>(5, 0));
    array = {1, 2, 3, 4, 5};
    const int* data = array.data();
    pool.Save(std::move(array));

    std::vector<int> six = pool.Get(6);
    EXPECT_EQ(six, std::vector<int>(6, 0));
    EXPECT_NE(six.data(), data);  // another length allocates

    std::vector<int> again = pool.Get(5);
    // The same address proves the reuse, and the zeros on the next line show that the old 1 to 5
    // were cleared.
    EXPECT_EQ(again.data(), data);
    EXPECT_EQ(again, std::vector<int>(5, 0));
    // Get took the array out of the pool, so it cannot be handed out twice.
    EXPECT_EQ(pool.GetPoolList(5).size(), 0u);
}

TEST(ArrayPool, ArraysOfStructsAreResetToTheirZeroValue) {
    // The member initialisers define the zero value that a reused element must return to.
    struct Vec3 {
        float X = 0, Y = 0, Z = 0;
    };
    ArrayPool<Vec3> pool;
    std::vector<Vec3> array = pool.Get(2);
    array[1] = {1, 2, 3};
    pool.Save(std::move(array));
    std::vector<Vec3> reused = pool.Get(2);
    EXPECT_EQ(reused[1].X, 0);
    EXPECT_EQ(reused[1].Z, 0);
}

TEST(ArrayPool, LengthZeroIsPooledAndNegativeLengthsAreRejected) {
    ArrayPool<int> pool;
    // Zero is a proper length with a list of its own in the pool.
    pool.Save(pool.Get(0));
    EXPECT_EQ(pool.GetPoolList(0).size(), 1u);
    EXPECT_THROW(pool.Get(-1), std::invalid_argument);
}
