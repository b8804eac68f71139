// The malloc family of this benchmark program: glibc's own allocator underneath, with the
// bytes in use and their peak counted while heap_peak_of runs. Defined in the program, these
// take the place of glibc's for every shared library too, operator new's among them.
#include "bench/support/heap_meter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

bool heap_meter_available() {
    return false;
}
int64_t heap_peak_of(const std::function<void()>& f) {
    f();
    // f has still run; -1 cannot be mistaken for a peak, which starts at 0 and only rises.
    return -1;
}

#else

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// Constant-initialised, so the allocator can be called before any dynamic initialiser has run.
std::atomic<bool> g_metering{false};
std::atomic<int64_t> g_in_use{0};
std::atomic<int64_t> g_peak{0};

// Adds the block's usable size, which count_out can read again from the pointer alone, so both
// sides of the balance match.
void count_in(void* p) {
    if (!p || !g_metering.load(std::memory_order_relaxed))
        return;
    const int64_t now =
        g_in_use.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
        int64_t(malloc_usable_size(p));
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends as soon as another thread has stored a
    // value at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void count_out(void* p) {
    if (p && g_metering.load(std::memory_order_relaxed))
        g_in_use.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

void* aligned(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    count_in(p);
    return p;
}

} // namespace

extern "C" {

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    count_in(p);
    return p;
}

void* calloc(size_t count, size_t n) {
    void* p = __libc_calloc(count, n);
    count_in(p);
    return p;
}

void* realloc(void* old, size_t n) {
    // Counted out first, because the size of old cannot be read once realloc has released it.
    count_out(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc keeps the old block.
    count_in(p ? p : (n ? old : nullptr));
    return p;
}

void free(void* p) {
    count_out(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t n) {
    return aligned(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    return aligned(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
    // Powers of two from the pointer size up pass: 32 & 31 is 0, while 24 & 23 is 16 and gives
    // EINVAL. On failure *out stays untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)))
        return EINVAL;
    void* p = aligned(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n) {
    return aligned(4096, n);
}

void* pvalloc(size_t n) {
    // Rounds up to whole 4096-byte pages: 5000 becomes 8192.
    return aligned(4096, (n + 4095) & ~size_t(4095));
}

} // extern "C"

bool heap_meter_available() {
    return true;
}

// The peak is relative to the start of f and includes what other threads allocate meanwhile. f
// must not call this itself: that would reset the counters and switch metering off.
int64_t heap_peak_of(const std::function<void()>& f) {
    g_in_use.store(0, std::memory_order_relaxed);
    g_peak.store(0, std::memory_order_relaxed);
    g_metering.store(true, std::memory_order_seq_cst);
    f();
    g_metering.store(false, std::memory_order_seq_cst);
    return g_peak.load(std::memory_order_relaxed);
}

#endif
