// Linked into a test binary: every block freed through operator delete is filled with 0xDD first,
// so a read through a dangling pointer sees garbage instead of the old values, even in a plain
// build. Left out under AddressSanitizer, which reports such reads itself.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_POISON_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_POISON_UNDER_ASAN 1
#endif
#endif

#ifndef ZV_POISON_UNDER_ASAN

void* operator new(std::size_t size) {
    for (;;) {
        if (void* p = std::malloc(size == 0 ? 1 : size)) {
            return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}
void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* p) noexcept {
    if (p != nullptr) {
        std::memset(p, 0xDD, malloc_usable_size(p));
        // Without this the compiler drops the fill as a store to memory about to be freed.
        asm volatile("" : : "r"(p) : "memory");
        std::free(p);
    }
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

#endif
