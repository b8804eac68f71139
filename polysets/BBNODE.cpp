#include "polysets/BBNODE.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <tuple>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace {

// A slot of the node pool: a header word, then the node. The header of a node in use tells a
// pooled node from one of the heap; a free slot's holds the next free slot (the list is taken
// from its head, so the nodes freed last are made first, still in the cache).
constexpr uintptr_t k_from_pool = 1;
constexpr uintptr_t k_from_heap = 2;
constexpr size_t k_header = sizeof(uintptr_t);
constexpr size_t k_slot =
    k_header + (sizeof(BBNODE) + alignof(BBNODE) - 1) / alignof(BBNODE) * alignof(BBNODE);
constexpr size_t k_block_bytes = 2048 * k_slot;

uintptr_t& header_of(char* slot) {
    return *reinterpret_cast<uintptr_t*>(slot);
}

// The pool is the process's: any thread makes and frees nodes (a tree read on a worker is freed
// on the window's thread), one at a time under a lock held for a few instructions, uncontended in
// a union.
class NODE_POOL {
public:
    class HOLD {
    public:
        explicit HOLD(NODE_POOL& pool) : pool_(pool) {
            while (pool_.held_.exchange(true, std::memory_order_acquire))
                while (pool_.held_.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        ~HOLD() { pool_.held_.store(false, std::memory_order_release); }
        HOLD(const HOLD&) = delete;
        HOLD& operator=(const HOLD&) = delete;

    private:
        NODE_POOL& pool_;
    };

    char* take() {
        char* slot;
        if (free_) {
            slot = free_;
            free_ = reinterpret_cast<char*>(header_of(slot));
        } else {
            if (fresh_ == fresh_end_)
                add_block();
            slot = fresh_;
            fresh_ += k_slot;
        }
        // A fresh slot's header lies in the poisoned block too.
        ASAN_UNPOISON_MEMORY_REGION(slot, k_slot);
        header_of(slot) = k_from_pool;
        ++live_;
        return slot;
    }

    // n slots at once (one hold of the lock for a whole tree); when a block cannot be had, the
    // slots taken go back before the failure is passed on.
    void take_many(char** slots, size_t n) {
        size_t k = 0;
        try {
            for (; k < n; ++k)
                slots[k] = take();
        } catch (...) {
            while (k > 0)
                give(slots[--k]);
            throw;
        }
    }

    void give(char* slot) {
        header_of(slot) = reinterpret_cast<uintptr_t>(free_);
        free_ = slot;
        ASAN_POISON_MEMORY_REGION(slot + k_header, k_slot - k_header);
        if (--live_ == 0)
            empty();
    }

    size_t live() const { return live_; }
    size_t blocks() const { return blocks_.size(); }

private:
    std::atomic<bool> held_{false};
    std::vector<char*> blocks_;
    char* free_ = nullptr;
    char* fresh_ = nullptr;
    char* fresh_end_ = nullptr;
    size_t live_ = 0;

    void add_block() {
        blocks_.reserve(blocks_.size() + 1);
        char* block = static_cast<char*>(::operator new(k_block_bytes));
        blocks_.push_back(block);
        ASAN_POISON_MEMORY_REGION(block, k_block_bytes);
        fresh_ = block;
        fresh_end_ = block + k_block_bytes;
    }

    // No node is left: every block but the first goes back to the heap, and the first is
    // made again from its start.
    void empty() {
        for (size_t k = 1; k < blocks_.size(); ++k) {
            ASAN_UNPOISON_MEMORY_REGION(blocks_[k], k_block_bytes);
            ::operator delete(blocks_[k]);
        }
        blocks_.resize(std::min<size_t>(blocks_.size(), 1));
        free_ = nullptr;
        fresh_ = fresh_end_ = nullptr;
        if (!blocks_.empty()) {
            ASAN_POISON_MEMORY_REGION(blocks_[0], k_block_bytes);
            fresh_ = blocks_[0];
            fresh_end_ = blocks_[0] + k_block_bytes;
        }
    }
};

// Never destroyed: a tree held by a static object may be freed after the pool would have gone.
NODE_POOL& node_pool() {
    static NODE_POOL* const pool = new NODE_POOL;
    return *pool;
}

} // namespace

void* BBNODE::operator new(size_t bytes) {
    NODE_POOL& pool = node_pool();
    char* slot;
    if (bytes == sizeof(BBNODE)) {
        const NODE_POOL::HOLD hold(pool);
        slot = pool.take();
    } else {
        slot = static_cast<char*>(::operator new(k_header + bytes));
        header_of(slot) = k_from_heap;
    }
    return slot + k_header;
}

void BBNODE::operator delete(void* node, size_t bytes) noexcept {
    if (!node)
        return;
    char* slot = static_cast<char*>(node) - k_header;
    if (header_of(slot) == k_from_heap) {
        ::operator delete(slot, k_header + bytes);
    } else {
        NODE_POOL& pool = node_pool();
        const NODE_POOL::HOLD hold(pool);
        pool.give(slot);
    }
}

namespace {

// Frees the tree under n, its nodes' children already taken where they are freed: a node with a
// left child is turned right about it, one without is freed and its right child goes on. A
// union frees tens of thousands of trees a round; through the nodes' own destructors each node
// cost a call of its destructor and of the pool's lock.
void free_tree(BBNODE* n, NODE_POOL& pool) {
    while (n) {
        if (BBNODE* l = n->left.release()) {
            n->left.reset(l->right.release());
            l->right.reset(n);
            n = l;
            continue;
        }
        // Its children taken, the node's destructor would do nothing: its slot is given back.
        BBNODE* r = n->right.release();
        char* slot = reinterpret_cast<char*>(n) - k_header;
        if (header_of(slot) == k_from_heap)
            ::operator delete(slot, k_header + sizeof(BBNODE));
        else
            pool.give(slot);
        n = r;
    }
}

} // namespace

BBNODE::~BBNODE() {
    if (!left && !right)
        return;
    NODE_POOL& pool = node_pool();
    const NODE_POOL::HOLD hold(pool);
    free_tree(left.release(), pool);
    free_tree(right.release(), pool);
}

size_t BBNODE::pooled_nodes() {
    NODE_POOL& pool = node_pool();
    const NODE_POOL::HOLD hold(pool);
    return pool.live();
}

size_t BBNODE::pool_blocks() {
    NODE_POOL& pool = node_pool();
    const NODE_POOL::HOLD hold(pool);
    return pool.blocks();
}

std::unique_ptr<BBNODE> BBNODE::join(std::unique_ptr<BBNODE> left, std::unique_ptr<BBNODE> right) {
    if (!left && !right)
        return nullptr;
    auto n = std::make_unique<BBNODE>();
    if (left && right) {
        n->box = left->box;
        n->box.include(right->box);
    } else {
        n->box = left ? left->box : right->box;
    }
    n->left = std::move(left);
    n->right = std::move(right);
    return n;
}

bool BBNODE::all_leaves(const BBNODE* node, const std::function<bool(const lpEDGE_PTR&)>& fn) {
    if (!node)
        return true;
    if (node->is_leaf())
        return fn(node->edge);
    return all_leaves(node->left.get(), fn) && all_leaves(node->right.get(), fn);
}

bool BBNODE::any_leaf_in_box(const BBNODE* node, const lRECT& box,
                             const std::function<bool(const lpEDGE_PTR&)>& fn) {
    if (!node || node->box.is_disjoint(box))
        return false;
    if (node->is_leaf())
        return fn(node->edge);
    return any_leaf_in_box(node->left.get(), box, fn) ||
           any_leaf_in_box(node->right.get(), box, fn);
}

void BBNODE::translate(BBNODE* node, lPOINT offset) {
    if (!node)
        return;
    node->box.xmin += offset.x;
    node->box.xmax += offset.x;
    node->box.ymin += offset.y;
    node->box.ymax += offset.y;
    translate(node->left.get(), offset);
    translate(node->right.get(), offset);
}

size_t BBNODE::leaf_count(const BBNODE* node) {
    if (!node)
        return 0;
    if (node->is_leaf())
        return 1;
    return leaf_count(node->left.get()) + leaf_count(node->right.get());
}

int BBNODE::depth(const BBNODE* node) {
    if (!node || node->is_leaf())
        return 0;
    return 1 + std::max(depth(node->left.get()), depth(node->right.get()));
}

namespace {

// The balanced tree over a table's edges (halves split at the middle, the right one made
// first), its 2n - 1 nodes taken from the pool under one hold and linked in place: a union builds
// tens of thousands of trees a round, most of a few dozen edges, and node by node each node cost
// a hold of the lock, a zeroed node from make_unique and the moves of its children through join.
// A node is linked to its parent before its own children are made, so that a throw frees what
// was made with the root; the slots not used go back to the pool.
class TREE_BUILD {
public:
    TREE_BUILD(const std::vector<int32_t>& table, const lPOLY& poly, size_t nodes)
        : table_(table), poly_(poly), slots_(kept_slots()) {
        slots_.resize(nodes);
        NODE_POOL& pool = node_pool();
        const NODE_POOL::HOLD hold(pool);
        pool.take_many(slots_.data(), nodes);
    }
    ~TREE_BUILD() {
        if (next_ < slots_.size()) {
            NODE_POOL& pool = node_pool();
            const NODE_POOL::HOLD hold(pool);
            for (size_t k = next_; k < slots_.size(); ++k)
                pool.give(slots_[k]);
        }
        // A very large polygon's room is not kept.
        if (slots_.capacity() > k_kept_slots)
            std::vector<char*>().swap(slots_);
    }
    TREE_BUILD(const TREE_BUILD&) = delete;
    TREE_BUILD& operator=(const TREE_BUILD&) = delete;

    BBNODE* node() { return ::new (slots_[next_++] + k_header) BBNODE(); }

    // Fills `n` as the tree over edges lo..hi (lo <= hi), right half first.
    void fill(BBNODE* n, uint32_t lo, uint32_t hi) {
        if (lo == hi) {
            fill_leaf(n, table_[lo]);
            return;
        }
        fill_inner(n, lo, hi);
    }

private:
    // fill for lo < hi; a half of one edge is filled as its leaf here, without a call (half the
    // nodes of a tree are leaves).
    void fill_inner(BBNODE* n, uint32_t lo, uint32_t hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        BBNODE* right = node();
        n->right.reset(right);
        if (mid + 1 == hi)
            fill_leaf(right, table_[hi]);
        else
            fill_inner(right, mid + 1, hi);
        BBNODE* left = node();
        n->left.reset(left);
        if (lo == mid)
            fill_leaf(left, table_[lo]);
        else
            fill_inner(left, lo, mid);
        // A leaf's box is never inverted, so neither is any node's: their union directly.
        n->box = lRECT{
            std::min(left->box.xmin, right->box.xmin), std::min(left->box.ymin, right->box.ymin),
            std::max(left->box.xmax, right->box.xmax), std::max(left->box.ymax, right->box.ymax)};
    }

    static constexpr size_t k_kept_slots = size_t(16) << 10;
    const std::vector<int32_t>& table_;
    const lPOLY& poly_;
    std::vector<char*>& slots_;
    size_t next_ = 0;

    // The slots' list, kept from tree to tree on each thread.
    static std::vector<char*>& kept_slots() {
        thread_local std::vector<char*> kept;
        return kept;
    }

    // The box of the edge's ends. An arc's own bounding_box, for an arc read from the vertex
    // array (no quadrants marked), is the box of its ends again, measured from the centre and
    // moved back: in a checked array (arc flags set, the radius not negative, every coordinate
    // within the valid range, so an end's offset from the centre fits 32 bits) the same box.
    void fill_leaf(BBNODE* leaf, int32_t i) {
        leaf->edge = lpEDGE_PTR{&poly_, i};
        int32_t next = i + poly_.vertex_size(i);
        if (next >= poly_.used)
            next = 0;
        const lPOINT p1 = poly_.vertex_point(i), p2 = poly_.vertex_point(next);
        leaf->box = lRECT{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x),
                          std::max(p1.y, p2.y)};
    }
};

} // namespace

namespace {

// A larger table goes back to the heap (as the engine's kept arrays, at most 128 KB).
constexpr size_t k_kept_table_entries = size_t(32) << 10;

} // namespace

int32_t checked_vertex_count(const lPOLY& poly) {
    if (!poly.coords || poly.used == 0)
        return 0;
    const int32_t vertices = lPOLY::count_vertices_checked(poly.coords, poly.used);
    if (vertices < 0)
        throw_error("Malformed polygon vertex array (%d words): no edge index built.",
                    int(poly.used));
    return vertices;
}

int32_t checked_vertex_count_with_extreme(const lPOLY& poly, int32_t& extreme, bool& again) {
    if (!poly.coords || poly.used == 0)
        return 0;
    const int32_t vertices =
        lPOLY::count_vertices_checked_with_extreme(poly.coords, poly.used, extreme, again);
    if (vertices < 0)
        throw_error("Malformed polygon vertex array (%d words): no edge index built.",
                    int(poly.used));
    return vertices;
}

std::unique_ptr<BBNODE> build_edge_tree(const lPOLY& poly) {
    if (!poly.coords || poly.used == 0)
        return nullptr;
    const int32_t vertices = checked_vertex_count(poly);
    // The edges' places in the vertex array, in an array kept from tree to tree on each thread
    // (a union builds a tree for every group it indexes, most of a few dozen edges).
    thread_local std::vector<int32_t> kept_table;
    std::vector<int32_t>& table = kept_table;
    table.clear();
    table.reserve(size_t(vertices));
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i))
        table.push_back(i);
    size_t edges = table.size();
    if (poly.is_open() && edges > 0)
        --edges;
    if (edges == 0)
        return nullptr;
    std::unique_ptr<BBNODE> tree;
    {
        TREE_BUILD build(table, poly, 2 * edges - 1);
        tree.reset(build.node());
        build.fill(tree.get(), 0, uint32_t(edges - 1));
    }
    // A very large polygon's room is not kept.
    if (table.capacity() > k_kept_table_entries)
        std::vector<int32_t>().swap(table);
    return tree;
}

namespace {

std::unique_ptr<BBNODE> build_polygon_array_tree(std::vector<std::unique_ptr<BBNODE>>& trees,
                                                 size_t lo, size_t hi) {
    if (lo > hi)
        return nullptr;
    if (lo == hi)
        return std::move(trees[lo]);
    const size_t mid = lo + (hi - lo) / 2;
    std::unique_ptr<BBNODE> right = build_polygon_array_tree(trees, mid + 1, hi);
    std::unique_ptr<BBNODE> left = build_polygon_array_tree(trees, lo, mid);
    return BBNODE::join(std::move(left), std::move(right));
}

} // namespace

std::unique_ptr<BBNODE> build_group_edge_tree(const lPOLYGROUP& group) {
    if (!group.polygons)
        return nullptr;
    std::unique_ptr<BBNODE> outline = build_edge_tree(*group.polygons);
    std::vector<const lPOLY*> holes;
    for (const lPOLY* h = group.holes(); h; h = h->next)
        holes.push_back(h);
    if (holes.empty())
        return outline;
    std::stable_sort(holes.begin(), holes.end(), [](const lPOLY* a, const lPOLY* b) {
        return std::tie(a->box.xmin, a->box.ymin, a->box.xmax, a->box.ymax) <
               std::tie(b->box.xmin, b->box.ymin, b->box.xmax, b->box.ymax);
    });
    std::vector<std::unique_ptr<BBNODE>> trees;
    for (const lPOLY* h : holes)
        trees.push_back(build_edge_tree(*h));
    std::unique_ptr<BBNODE> hole_tree = build_polygon_array_tree(trees, 0, trees.size() - 1);
    return BBNODE::join(std::move(outline), std::move(hole_tree));
}

std::unique_ptr<BBNODE> build_chain_edge_tree(const lPOLYGROUP_CHAIN& chain) {
    std::unique_ptr<BBNODE> root;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::unique_ptr<BBNODE> t = build_group_edge_tree(*g);
        root = root ? BBNODE::join(std::move(root), std::move(t)) : std::move(t);
    }
    return root;
}
