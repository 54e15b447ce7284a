#pragma once

// A counted heap for memory benchmarks: every operator new/delete of the program goes through
// counted_malloc/counted_free, which keep the bytes in use (usable size of each block) and
// their high-water mark. The C-style functions can be handed to libraries that take allocator
// callbacks (curl_global_init_mem). Include in exactly one file of a program: it replaces the
// global operator new and delete.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kivoro::bench {

inline std::atomic<long long> heap_current{0};
inline std::atomic<long long> heap_peak{0};

inline void count_block(void* p) {
    const long long now = heap_current += static_cast<long long>(malloc_usable_size(p));
    long long peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

inline void* counted_malloc(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) count_block(p);
    return p;
}

inline void counted_free(void* p) {
    if (p == nullptr) return;
    heap_current -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

inline void* counted_realloc(void* p, std::size_t size) {
    const long long before = p == nullptr ? 0 : static_cast<long long>(malloc_usable_size(p));
    void* q = std::realloc(p, size == 0 ? 1 : size);
    if (q == nullptr) return nullptr;
    heap_current -= before;
    count_block(q);
    return q;
}

inline void* counted_calloc(std::size_t count, std::size_t size) {
    void* p = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (p != nullptr) count_block(p);
    return p;
}

inline char* counted_strdup(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    auto* p = static_cast<char*>(counted_malloc(n));
    if (p != nullptr) std::memcpy(p, text, n);
    return p;
}

inline void* counted_new(std::size_t size) {
    void* p = counted_malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace kivoro::bench

void* operator new(std::size_t size) {
    return kivoro::bench::counted_new(size);
}
void* operator new[](std::size_t size) {
    return kivoro::bench::counted_new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return kivoro::bench::counted_malloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return kivoro::bench::counted_malloc(size);
}
void operator delete(void* p) noexcept {
    kivoro::bench::counted_free(p);
}
void operator delete[](void* p) noexcept {
    kivoro::bench::counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    kivoro::bench::counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    kivoro::bench::counted_free(p);
}
