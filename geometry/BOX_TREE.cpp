/*
 * Keeps boxed entries in a quadtree, so that searches by box or by point can skip whole quadrants.
 * An insert moves each entry down to the smallest quadrant that still holds its box, creating
 * nodes on the way; searches and removals then recurse from the root and prune by two boxes per
 * node, its quadrant and the union of its own entries. The walks share the tree's cursor, which is
 * set to an entry before the callback gets it, so a callback can read the current entry from the
 * tree. The header's bounds must be set before the first insert, because the root takes its box
 * from them.
 */
#include "geometry/BOX_TREE.h"

namespace {

using NODE = BOX_TREE::NODE;

bool meets(const lRECT& a, const lRECT& b) {
    return !a.is_disjoint(b);
}

// Visits the existing children from quadrant 3 down to 0 and stops at the first for which fn
// returns true. A callback that returns false therefore reaches them all, which the query and
// nearest walks rely on.
template <typename Fn> bool children_until(NODE& n, Fn&& fn) {
    if (!n.children)
        return false;
    for (int q = 3; q >= 0; --q)
        if ((*n.children)[q] && fn(*(*n.children)[q]))
            return true;
    return false;
}

// A node's own entries come before its children here, while the box searches below go through the
// children first. fn must not remove the entry it is given, since the loop still stands on it.
bool walk_node(NODE& n, BOX_TREE& tree, const std::function<bool(BOX_TREE_ENTRY&)>& fn) {
    for (BOX_TREE_ENTRY& e : n.entries) {
        tree.cursor = &e;
        if (fn(e))
            return true;
    }
    return children_until(n, [&](NODE& c) { return walk_node(c, tree, fn); });
}

// Nodes are pruned by their quadrant box, except the root: entries that lie outside the bounds
// stay at the root and must still be found.
bool node_meets(const NODE& n, const lRECT& box, bool is_root) {
    return is_root || meets(n.box, box);
}

void query_node(NODE& n, bool is_root, BOX_TREE& tree, const lRECT& box,
                const std::function<void(BOX_TREE_ENTRY&)>& fn) {
    if (!node_meets(n, box, is_root))
        return;
    children_until(n, [&](NODE& c) {
        query_node(c, false, tree, box, fn);
        return false;
    });
    // entries_box covers this node's own entries and not those of its children, so it may be
    // tested only after the children have been visited.
    if (!meets(n.entries_box, box))
        return;
    for (BOX_TREE_ENTRY& e : n.entries) {
        if (meets(e.box, box)) {
            tree.cursor = &e;
            fn(e);
        }
    }
}

bool any_node(NODE& n, bool is_root, BOX_TREE& tree, const lRECT& box,
              const std::function<bool(BOX_TREE_ENTRY&)>& fn) {
    if (!node_meets(n, box, is_root))
        return false;
    if (children_until(n, [&](NODE& c) { return any_node(c, false, tree, box, fn); }))
        return true;
    if (!meets(n.entries_box, box))
        return false;
    for (BOX_TREE_ENTRY& e : n.entries) {
        if (!meets(e.box, box))
            continue;
        tree.cursor = &e;
        if (fn(e))
            return true;
    }
    return false;
}

// Returns whether the node is now empty (no entries, no children).
bool remove_in_node(NODE& n, bool is_root, BOX_TREE& tree, const lRECT& box,
                    const std::function<bool(BOX_TREE_ENTRY&)>& fn, size_t& removed) {
    // A node that misses the box is left as it is, and the return value still tells the parent
    // whether it is empty.
    if (node_meets(n, box, is_root)) {
        for (auto it = n.entries.begin(); it != n.entries.end();) {
            tree.cursor = &*it;
            if (meets(it->box, box) && fn(*it)) {
                it = n.entries.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        // entries_box is reset only when the last entry goes. After a partial removal it may be
        // larger than needed, which costs a few extra tests but never hides an entry.
        if (n.entries.empty())
            n.entries_box = lRECT::empty();
        if (n.children) {
            bool any_child = false;
            for (int q = 3; q >= 0; --q) {
                auto& c = (*n.children)[q];
                // Emptied children are freed on the way back up, so a branch without entries
                // disappears in the same pass. The root stays even when it is empty.
                if (c && remove_in_node(*c, false, tree, box, fn, removed))
                    c.reset();
                any_child = any_child || c;
            }
            if (!any_child)
                n.children.reset();
        }
    }
    return n.entries.empty() && !n.children;
}

// best is read again at each test but never written here: fn has to lower it through the caller's
// variable to narrow the search. With best at 100, an entry at distance 40 is reported; if fn then
// sets best to 40, another at 40 is skipped and one at 39 is still reported.
void nearest_in_node(NODE& n, bool is_root, BOX_TREE& tree, const lPOINT& p, uint32_t& best,
                     const std::function<void(BOX_TREE_ENTRY&, uint32_t)>& fn) {
    if (!is_root && n.box.distance_to_point(p.x, p.y) >= best)
        return;
    if (!n.entries.empty() && n.entries_box.distance_to_point(p.x, p.y) < best) {
        for (BOX_TREE_ENTRY& e : n.entries) {
            const uint32_t d = e.box.distance_to_point(p.x, p.y);
            if (d < best) {
                tree.cursor = &e;
                fn(e, d);
            }
        }
    }
    children_until(n, [&](NODE& c) {
        nearest_in_node(c, false, tree, p, best, fn);
        return false;
    });
}

} // namespace

void BOX_TREE::init_header() {
    header = QTMAIN();
    header.depth = 7;
    header.bounds = lRECT::empty();
    header.current_box = lRECT::empty();
    header.centre = {0, 0};
    root.reset();
    cursor = nullptr;
    parameter = 0;
    count_ = 0;
    owned_edges_.clear();
}

// The old nodes go first because their boxes were derived from the previous bounds.
void BOX_TREE::init(const lRECT& bounds, uint32_t expected_count) {
    drop_root();
    header.init(bounds, expected_count);
}

// Goes down at most header.depth levels and stops early where the box fits no single quadrant. The
// returned reference is to the stored copy, not to the argument.
BOX_TREE_ENTRY& BOX_TREE::insert(const BOX_TREE_ENTRY& entry) {
    if (!root) {
        root = std::make_unique<NODE>();
        root->box = header.bounds;
    }
    NODE* n = root.get();
    for (int level = 0; level < header.depth; ++level) {
        const lRECT& b = n->box;
        // An inverted box or one shrunk to a single point cannot be divided further.
        if (b.is_inverted() || (b.xmin == b.xmax && b.ymin == b.ymax) ||
            !b.contains_rect(entry.box))
            break;
        const int q = quadrant_of_rect_in_rect(entry.box, b);
        if (q < 0)
            break;
        if (!n->children)
            n->children = std::make_unique<std::array<std::unique_ptr<NODE>, 4>>();
        auto& child = (*n->children)[q];
        if (!child) {
            child = std::make_unique<NODE>();
            child->box = quadrant_box_of_rect(b, q);
        }
        n = child.get();
    }
    n->entries.push_front(entry);
    n->entries_box.include(entry.box);
    ++count_;
    return n->entries.front();
}

// Destroys every entry, so references from insert end here; the header and parameter keep their
// values.
void BOX_TREE::drop_root() {
    root.reset();
    cursor = nullptr;
    count_ = 0;
    owned_edges_.clear();
}

bool BOX_TREE::walk_until(const std::function<bool(BOX_TREE_ENTRY&)>& fn) {
    return root && walk_node(*root, *this, fn);
}

void BOX_TREE::query(const lRECT& box, const std::function<void(BOX_TREE_ENTRY&)>& fn) {
    if (root)
        query_node(*root, true, *this, box, fn);
}

// fn gets no argument and has to look at cursor to know which entry is being tested. After a true
// result, cursor still points at the entry that matched.
bool BOX_TREE::any(const std::function<bool()>& fn, const lRECT& box) {
    return root && any_node(*root, true, *this, box, [&](BOX_TREE_ENTRY&) { return fn(); });
}

bool BOX_TREE::any_entry(const std::function<bool(BOX_TREE_ENTRY&)>& fn, const lRECT& box) {
    return root && any_node(*root, true, *this, box, fn);
}

void BOX_TREE::remove_if(const std::function<bool(BOX_TREE_ENTRY&)>& fn, const lRECT& box) {
    if (!root)
        return;
    // A copy: callers pass an entry's own box to remove that entry, and the walk goes on reading
    // the box after the entry is erased.
    const lRECT where = box;
    size_t removed = 0;
    remove_in_node(*root, true, *this, where, fn, removed);
    count_ -= removed;
    // The entry that cursor last pointed at may have been erased.
    cursor = nullptr;
}

void BOX_TREE::visit_all(const std::function<void(BOX_TREE_ENTRY&)>& fn) {
    walk_until([&](BOX_TREE_ENTRY& e) {
        fn(e);
        return false;
    });
}

void BOX_TREE::find_nearest(const lPOINT& p, uint32_t& best,
                            const std::function<void(BOX_TREE_ENTRY&, uint32_t)>& fn) {
    if (root)
        nearest_in_node(*root, true, *this, p, best, fn);
}
