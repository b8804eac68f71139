#include "database/item_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_set>

namespace {

constexpr size_t k_arena_bytes = size_t(2) << 20;
constexpr size_t k_chunk_bytes = size_t(64) << 10;
// Block sizes go in steps of 8 bytes (items need no more alignment); blocks handed out through
// item_pool_allocate are multiples of 16, and a chunk's blocks start 16 bytes in, so those
// keep the alignment of any standard type.
constexpr size_t k_granule = 8;
constexpr size_t k_header_bytes = 16;
constexpr size_t k_classes = k_item_pool_max_bytes / k_granule;

struct FreeBlock {
    FreeBlock* next;
};

// A chunk's first 16 bytes hold the size of its blocks.
struct ChunkHeader {
    size_t block_bytes;
};

struct Pool {
    std::unordered_set<uintptr_t> arenas;
    FreeBlock* free_lists[k_classes + 1] = {};
    // The chunk of each size being carved, and its next unused byte.
    char* carve_next[k_classes + 1] = {};
    char* carve_end[k_classes + 1] = {};
    // The arena whose chunks are handed out, and its next unused chunk.
    char* arena_next = nullptr;
    char* arena_end = nullptr;
};

Pool& pool() {
    static Pool* p = new Pool; // lives as long as any item can
    return *p;
}

char* new_chunk(Pool& p) {
    if (p.arena_next == p.arena_end) {
        void* arena = std::aligned_alloc(k_arena_bytes, k_arena_bytes);
        if (!arena)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(arena, k_arena_bytes, MADV_HUGEPAGE);
#endif
        p.arenas.insert(reinterpret_cast<uintptr_t>(arena));
        p.arena_next = static_cast<char*>(arena);
        p.arena_end = p.arena_next + k_arena_bytes;
    }
    char* chunk = p.arena_next;
    p.arena_next += k_chunk_bytes;
    return chunk;
}

} // namespace

namespace {

// A block of `block` bytes (a multiple of the granule, at most the pool's largest).
void* allocate_block(size_t block) {
    const size_t cls = block / k_granule;
    Pool& p = pool();
    if (FreeBlock* f = p.free_lists[cls]) {
        p.free_lists[cls] = f->next;
        return f;
    }
    if (p.carve_next[cls] == nullptr || p.carve_end[cls] - p.carve_next[cls] < ptrdiff_t(block)) {
        char* chunk = new_chunk(p);
        reinterpret_cast<ChunkHeader*>(chunk)->block_bytes = block;
        p.carve_next[cls] = chunk + k_header_bytes;
        p.carve_end[cls] = chunk + k_chunk_bytes;
    }
    void* out = p.carve_next[cls];
    p.carve_next[cls] += block;
    return out;
}

} // namespace

void* item_pool_allocate(size_t bytes) {
    if (bytes == 0 || bytes > k_item_pool_max_bytes)
        return ::operator new(bytes);
    return allocate_block((bytes + 15) & ~size_t(15));
}

void* item_pool_allocate_item(size_t bytes) {
    if (bytes == 0 || bytes > k_item_pool_max_bytes)
        return ::operator new(bytes);
    return allocate_block((bytes + k_granule - 1) & ~(k_granule - 1));
}

void item_pool_free(void* ptr) noexcept {
    if (!ptr)
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Pool& p = pool();
    if (!p.arenas.contains(address & ~uintptr_t(k_arena_bytes - 1))) {
        ::operator delete(ptr);
        return;
    }
    const auto* header =
        reinterpret_cast<const ChunkHeader*>(address & ~uintptr_t(k_chunk_bytes - 1));
    const size_t cls = header->block_bytes / k_granule;
    auto* f = static_cast<FreeBlock*>(ptr);
    f->next = p.free_lists[cls];
    p.free_lists[cls] = f;
}
