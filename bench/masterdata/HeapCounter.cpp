// Replaces the global allocation functions with counting ones; the usable size of each block
// (glibc) gives the live bytes without a header of our own. Kept in its own file so that they are
// never inlined next to the code they count.

#include "HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Count(void* p) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const long long live = g_live.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Release(void* p) {
    if (p != nullptr) {
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
        std::free(p);
    }
}
}  // namespace

long long BenchHeap::Allocations() { return g_allocations.load(std::memory_order_relaxed); }
long long BenchHeap::LiveBytes() { return g_live.load(std::memory_order_relaxed); }
long long BenchHeap::PeakLiveBytes() { return g_peak.load(std::memory_order_relaxed); }
void BenchHeap::ResetPeak() { g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        Count(p);
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
