#pragma once
// Storage of the element items (ITEM_LINK and every record built on it). A job holds hundreds of
// thousands of small items; taking each from the general heap costs a page fault for nearly
// every page the job grows by. The pool carves items of up to k_item_pool_max_bytes from 2 MB
// arenas, each asked of the system as one huge page where it allows (one fault instead of 512),
// in 64 KB chunks of one size each; a freed item goes on its size's free list for the next one,
// so the memory is proportional to the most items the program has held. Larger items and
// pointers from elsewhere go to the general heap. An item may be freed through any of its types
// (the arena is found by its address). User-interface thread only, as all job data: no lock.

#include <cstddef>

constexpr size_t k_item_pool_max_bytes = 512;

// Storage for one block of the given size, aligned for any standard type; throws std::bad_alloc
// when the system has none.
void* item_pool_allocate(size_t bytes);
// The same for a record that needs at most 8-byte alignment (the element items): its size is
// rounded up to 8 bytes only, so a 40-byte trace takes 40 bytes, not 48.
void* item_pool_allocate_item(size_t bytes);
// Gives back storage from item_pool_allocate (null is ignored).
void item_pool_free(void* p) noexcept;
