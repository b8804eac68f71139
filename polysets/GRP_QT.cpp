/*
 * Keeps a set of polygon groups as a linked chain or as a quadtree of entries, and moves them
 * between the two forms without copying. build_tree empties the chain into entries, place takes
 * each one down the quadrants, and drop_tree pushes the owned groups back for work such as
 * normalize. Queries pass over nodes, lists and entries by their boxes before they run a predicate
 * or an exact point test. Groups travel as raw pointers, so one holder must let go before another
 * takes over; borrowed entries only index groups that stay in the chain.
 */
#include "polysets/GRP_QT.h"

#include "polysets/regroup_chain.h"

#include <stdexcept>

lRECT* g_box_accumulator = nullptr;
lPOLYGROUP_CHAIN* g_cut_output = nullptr;
std::list<lPOLYGROUP*>* g_group_pointer_list = nullptr;

namespace {

lRECT outline_box_of(const lPOLYGROUP* g) {
    return g && g->polygons ? g->polygons->box : lRECT::empty();
}

// Answers true when a callback stopped the walk. Callers that need all the children return false
// from the callback; absent children are passed.
template <typename Fn> bool children_until(const GRP_QT_NODE& n, Fn&& fn) {
    for (int q = 3; q >= 0; --q)
        if (GRP_QT_NODE* c = n.child(q); c && fn(*c))
            return true;
    return false;
}

// Own entries head to tail, then children 3..0; stops at the first true. Nodes, lists and
// entries are passed when `prune` says their box is out of the query (the root is never pruned
// by its own box: entries placed while the bounds were smaller may reach outside it).
template <typename Prune, typename Fn>
GRP_QT_ENTRY* first_in(GRP_QT_NODE& n, bool is_root, Prune&& prune, Fn&& fn) {
    if (!is_root && prune(n.box))
        return nullptr;
    if (n.has_entries() && !prune(n.entries->box))
        for (GRP_QT_ENTRY_PTR& e : n.entries->entries)
            if (!prune(e->box) && fn(*e))
                return e.get();
    // children_until reports only that something was found, so the entry itself comes out through
    // this captured variable.
    GRP_QT_ENTRY* hit = nullptr;
    children_until(n, [&](GRP_QT_NODE& c) {
        hit = first_in(c, false, prune, fn);
        return hit != nullptr;
    });
    return hit;
}

bool node_is_prunable(const GRP_QT_NODE* n) {
    return n && !n->has_entries() && !n->has_children();
}

} // namespace

GRP_QT_ENTRY::GRP_QT_ENTRY(lPOLYGROUP* group, std::unique_ptr<pkPOLY_PG> outline_index,
                           std::unique_ptr<BOX_TREE> hole_tree) {
    poly.group.reset(group);
    poly.outline_index = std::move(outline_index);
    poly.hole_tree = std::move(hole_tree);
    // The box is a snapshot: placement and queries use it, and it does not follow later changes to
    // the outline.
    box = poly.outline_box();
}

GRP_QT_ENTRY::~GRP_QT_ENTRY() {
    // A borrowed group must leave the unique_ptr unfreed, because the chain still links it. An
    // owned group is freed by the member's own destructor.
    if (borrowed) {
        poly.free_index();
        (void)poly.group.release();
    }
}

std::unique_ptr<GRP_QT_ENTRY> GRP_QT_ENTRY::make(lPOLYGROUP* group, bool flag) {
    auto e = std::make_unique<GRP_QT_ENTRY>(group, nullptr, nullptr);
    e->poly.ensure_index(flag);
    return e;
}

void GRP_QT_ENTRY::ensure_index() {
    lPOLYGROUP* g = group();
    if (borrowed && (!g || !g->polygons || g->polygons->is_degenerate()))
        return;
    poly.ensure_index(true);
}

lPOLYGROUP* GRP_QT_ENTRY::take_group() {
    // The index goes first, while its group is still held; the caller may change or delete the
    // group afterwards.
    poly.free_index();
    return poly.group.release();
}

GRP_QT_NODE::~GRP_QT_NODE() = default;

bool GRP_QT_NODE::has_children() const {
    if (!children)
        return false;
    // The array can exist with all four slots null, so its presence alone proves nothing.
    for (const auto& c : *children)
        if (c)
            return true;
    return false;
}

void GRP_QT_NODE::walk(const ENTRY_FN& fn) {
    // Tested here because the lambda below is never null: without this test a null fn would go
    // unnoticed in an empty tree.
    if (!fn)
        throw std::bad_function_call();
    all_of([&](GRP_QT_ENTRY& e) {
        fn(e);
        return true;
    });
}

void GRP_QT_NODE::for_each_group(const std::function<void(lPOLYGROUP*)>& fn) {
    if (!fn)
        throw std::bad_function_call();
    walk([&](GRP_QT_ENTRY& e) {
        if (e.group())
            fn(e.group());
    });
}

bool GRP_QT_NODE::all_of(const ENTRY_PRED& fn) {
    if (!fn)
        throw std::bad_function_call();
    if (has_entries())
        for (GRP_QT_ENTRY_PTR& e : entries->entries)
            if (!fn(*e))
                return false;
    // The answer is turned round twice: a child that fails makes children_until stop with true,
    // which becomes false here. A subtree without entries answers true.
    return !children_until(*this, [&](GRP_QT_NODE& c) { return !c.all_of(fn); });
}

GRP_QT_ENTRY* GRP_QT_NODE::find_first(const ENTRY_PRED& pred, const lRECT& box) {
    if (!pred)
        throw std::bad_function_call();
    // `box` may be the caller's variable that the predicate narrows: it is read at every test.
    return first_in(
        *this, true, [&](const lRECT& b) { return b.is_disjoint(box); }, pred);
}

GRP_QT_ENTRY* GRP_QT_NODE::find_at_point(int32_t x, int32_t y) {
    return find_at_point_in(x, y, true);
}

GRP_QT_ENTRY* GRP_QT_NODE::find_at_point_in(int32_t x, int32_t y, bool is_root) {
    if (!is_root && !box.contains(x, y))
        return nullptr;
    GRP_QT_ENTRY* hit = nullptr;
    // Deeper nodes are asked before this node's own entries, the reverse of first_in, so a hit in
    // a child wins over an entry that straddles the centre lines here.
    if (children_until(*this, [&](GRP_QT_NODE& c) {
            hit = c.find_at_point_in(x, y, false);
            return hit != nullptr;
        }))
        return hit;
    if (!has_entries() || !entries->box.contains(x, y))
        return nullptr;
    for (GRP_QT_ENTRY_PTR& e : entries->entries) {
        if (!e->box.contains(x, y))
            continue;
        // Indexes are built on demand, only for entries whose box holds the point. A borrowed
        // degenerate outline stays unindexed and is passed by the next test.
        e->ensure_index();
        if (e->poly.is_indexed() && e->poly.contains_point(x, y))
            return e.get();
    }
    return nullptr;
}

void GRP_QT_NODE::remove_if(const ENTRY_PRED& pred, const lRECT& query) {
    if (!pred)
        throw std::bad_function_call();
    remove_if_in(pred, query, true);
}

void GRP_QT_NODE::remove_if_in(const ENTRY_PRED& pred, const lRECT& query, bool is_root) {
    if (!is_root && box.is_disjoint(query))
        return;
    if (has_entries() && !entries->box.is_disjoint(query)) {
        auto& list = entries->entries;
        for (auto it = list.begin(); it != list.end();) {
            // Erasing destroys the entry, and with it any owned group the predicate has not taken
            // out. The iterator returned by erase carries the loop on.
            if (!(*it)->box.is_disjoint(query) && pred(**it))
                it = list.erase(it);
            else
                ++it;
        }
        if (list.empty())
            entries.reset();
    }
    for (int q = 3; q >= 0; --q)
        if (GRP_QT_NODE* c = child(q)) {
            c->remove_if_in(pred, query, false);
            // Pruning follows the recursion, so emptied nodes go from the bottom up. When the last
            // child goes, the array goes too, and child(q) then answers null for the remaining
            // quadrants.
            prune_child(q);
        }
}

GRP_QT_ENTRY_PTR GRP_QT_NODE::pop_first() {
    if (has_entries()) {
        GRP_QT_ENTRY_PTR e = std::move(entries->entries.front());
        entries->entries.pop_front();
        // An emptied list is dropped at once, so that prune_child in the parent can free this
        // node.
        if (entries->entries.empty())
            entries.reset();
        return e;
    }
    for (int q = 3; q >= 0; --q)
        if (GRP_QT_NODE* c = child(q)) {
            GRP_QT_ENTRY_PTR e = c->pop_first();
            // Done before the return, so repeated calls drain the subtree without leaving empty
            // nodes behind.
            prune_child(q);
            if (e)
                return e;
        }
    return nullptr;
}

GRP_QT_LIST* GRP_QT_NODE::single_list() {
    if (has_entries())
        return entries.get();
    GRP_QT_LIST* found = nullptr;
    int lists = 0;
    children_until(*this, [&](GRP_QT_NODE& c) {
        c.all_lists([&](GRP_QT_LIST& l) {
            found = &l;
            ++lists;
        });
        // The walk stops between children once two lists are known. Lists in children 3 and 1, for
        // example, give a count of 2 and a null result.
        return lists > 1;
    });
    return lists == 1 ? found : nullptr;
}

void GRP_QT_NODE::all_lists(const std::function<void(GRP_QT_LIST&)>& fn) {
    if (has_entries())
        fn(*entries);
    children_until(*this, [&](GRP_QT_NODE& c) {
        c.all_lists(fn);
        return false;
    });
}

int32_t GRP_QT_NODE::count() const {
    int32_t n = has_entries() ? entries->count() : 0;
    children_until(*this, [&](GRP_QT_NODE& c) {
        n += c.count();
        return false;
    });
    return n;
}

void GRP_QT_NODE::prune_child(int q) {
    if (children && node_is_prunable((*children)[size_t(q)].get()))
        (*children)[size_t(q)].reset();
    // The array is freed with its last child, so a node whose children have all gone looks like a
    // leaf again.
    if (children && !has_children())
        children.reset();
}

std::unique_ptr<GRP_QT_NODE> GRP_QT_NODE::copy() const {
    auto n = std::make_unique<GRP_QT_NODE>(box);
    if (has_entries()) {
        n->entries = std::make_unique<GRP_QT_LIST>();
        n->entries->box = entries->box;
        for (const GRP_QT_ENTRY_PTR& e : entries->entries) {
            // A borrowed group is copied with the chain that holds it.
            if (e->borrowed)
                continue;
            lPOLYGROUP* g = e->group() ? new lPOLYGROUP(*e->group()) : nullptr;
            auto c = std::make_unique<GRP_QT_ENTRY>(g, nullptr, nullptr);
            // The source's box replaces the one the constructor took from the outline: the entry
            // keeps its place in the tree, and that place was chosen by the old box.
            c->box = e->box;
            if (e->poly.is_indexed())
                c->poly.build_index();
            // Appending keeps the source's order, whereas place adds at the head.
            n->entries->entries.push_back(std::move(c));
        }
    }
    if (children) {
        n->children = std::make_unique<std::array<std::unique_ptr<GRP_QT_NODE>, 4>>();
        for (size_t q = 0; q < 4; ++q)
            if ((*children)[q])
                (*n->children)[q] = (*children)[q]->copy();
    }
    return n;
}

GRP_QT::GRP_QT(uint32_t layer_word, uint8_t owns) : owns_groups(owns), layer(layer_word) {
    // A starting depth, giving levels 0 to 6; build_tree and index_in_place set it again from the
    // number of groups.
    depth = 7;
    bounds = lRECT::empty();
    current_box = lRECT::empty();
    centre = {0, 0};
    g_current_grp_qt = this;
}

std::unique_ptr<GRP_QT> GRP_QT::from_chain(const lPOLYGROUP_CHAIN& chain) {
    auto set = std::make_unique<GRP_QT>(0, 1);
    set->groups.head = copy_poly_group_chain(chain.head);
    set->recompute_from_chain();
    return set;
}

std::unique_ptr<GRP_QT> GRP_QT::from_list(lPOLYGROUP* first, uint8_t owns) {
    auto set = std::make_unique<GRP_QT>(0, owns);
    while (first) {
        lPOLYGROUP* g = first;
        first = first->next;
        // The link is overwritten only after first has moved on. Linking at the head reverses the
        // list: a, b, c becomes c, b, a.
        g->next = set->groups.head;
        set->groups.head = g;
    }
    set->recompute_from_chain();
    return set;
}

GRP_QT::GRP_QT(const GRP_QT& other)
    : QTMAIN(other), owns_groups(1), chain_count(other.chain_count), layer(other.layer),
      query_context(other.query_context) {
    if (other.root)
        root = other.root->copy();
    groups.head = copy_poly_group_chain(other.groups.head);
    g_current_grp_qt = this;
}

GRP_QT::~GRP_QT() {
    release(owns_groups != 0);
}

void GRP_QT::release(bool free_groups) {
    if (root) {
        // Each group is taken out of its entry, so destroying the tree frees none of them. Owned
        // groups are deleted here on request; borrowed ones are left to the chain below, which
        // frees them once. The tree goes first because its indexes refer to groups the chain may
        // free.
        root->walk([&](GRP_QT_ENTRY& e) {
            lPOLYGROUP* g = e.take_group();
            if (free_groups && !e.borrowed)
                delete g;
        });
        root.reset();
    }
    if (free_groups)
        groups.clear();
    else
        while (groups.pop_front()) {
        }
    chain_count = 0;
}

bool GRP_QT::is_empty() const {
    return groups.is_empty() && tree_is_empty();
}

bool GRP_QT::tree_is_empty() const {
    // A root left behind by removals, with no entries and no children, counts as empty.
    return !root || (!root->has_entries() && !root->has_children());
}

int32_t GRP_QT::count() const {
    return root ? root->count() : groups.count();
}

lRECT GRP_QT::box() const {
    return root ? bounds : groups.get_bbox();
}

// Unites the outlines' present boxes, not the boxes stored in the entries, so the result can
// differ from both bounds and the list boxes. The callback captures nothing and reaches the sum
// through g_box_accumulator.
lRECT GRP_QT::entries_box() {
    if (!root)
        return groups.get_bbox();
    lRECT acc;
    POINTER_SCOPE<lRECT> publish(g_box_accumulator, &acc);
    root->walk([](GRP_QT_ENTRY& e) {
        const lPOLY* outline = e.poly.outline_index && e.poly.outline_index->poly
                                   ? e.poly.outline_index->poly
                                   : (e.group() ? e.group()->polygons : nullptr);
        if (outline)
            g_box_accumulator->include(outline->box);
    });
    return acc;
}

void GRP_QT::push_group(lPOLYGROUP* group) {
    if (!group)
        return;
    // The group must not be linked elsewhere, as its next is overwritten. Only the count is kept
    // up here; the bounds wait for recompute_from_chain.
    group->next = groups.head;
    groups.head = group;
    ++chain_count;
}

void GRP_QT::push_groups(lPOLYGROUP* first) {
    while (first) {
        lPOLYGROUP* g = first;
        first = first->next;
        push_group(g);
    }
}

void GRP_QT::for_each_group(const std::function<void(lPOLYGROUP*)>& fn) {
    if (!fn)
        throw std::bad_function_call();
    // Groups the tree only refers to (borrowed entries) are visited once, in the chain.
    if (root)
        root->walk([&](GRP_QT_ENTRY& e) {
            if (!e.borrowed && e.group())
                fn(e.group());
        });
    // The next link is read after the callback returns, so the callback must not free or relink
    // the group.
    for (lPOLYGROUP* g = groups.head; g; g = g->next)
        fn(g);
}

// The list holds plain pointers and owns nothing; it is good only while the set keeps its groups.
std::list<lPOLYGROUP*> GRP_QT::collect_group_pointers() {
    std::list<lPOLYGROUP*> out;
    POINTER_SCOPE<std::list<lPOLYGROUP*>> publish(g_group_pointer_list, &out);
    for_each_group([](lPOLYGROUP* g) { g_group_pointer_list->push_back(g); });
    return out;
}

void GRP_QT::recompute_from_chain() {
    // One pass gives both results: the box is written to bounds and the number of groups is
    // returned.
    chain_count = group_chain_bbox(bounds, groups.head);
}

lPOLYGROUP_CHAIN GRP_QT::take_chain() {
    lPOLYGROUP_CHAIN out(groups.head);
    // The returned chain now holds the groups; clearing the head leaves them with one owner.
    groups.head = nullptr;
    chain_count = 0;
    return out;
}

void GRP_QT::build_tree() {
    if (!tree_is_empty())
        return;
    // Inverted bounds mean that no box has been computed yet; placement starts from bounds, so
    // they are needed before the first insert.
    if (bounds.is_inverted())
        recompute_from_chain();
    if (chain_count == 0)
        chain_count = groups.count();
    if (chain_count == 0)
        return;
    set_depth_for_count(uint32_t(chain_count));
    // An empty tree left by earlier removals would otherwise keep the chain's groups out of
    // every query: it is replaced.
    root.reset();
    insert_chain(groups, 0);
    chain_count = 0;
    // Each placement narrows current_box to the node it reached, so the full box is put back at
    // the end.
    current_box = bounds;
}

// Uses the depth and bounds as they stand, and a root of any kind stops it, even an empty one that
// build_tree would replace.
void GRP_QT::build_tree_now() {
    if (root)
        return;
    insert_chain(groups, 0);
    chain_count = 0;
}

void GRP_QT::index_in_place() {
    if (root || chain_count == 0)
        return;
    set_depth_for_count(uint32_t(chain_count));
    // The groups keep their chain links, so the loop can go on through next after each insertion.
    for (lPOLYGROUP* g = groups.head; g; g = g->next)
        insert_borrowed(g);
}

void GRP_QT::insert_borrowed(lPOLYGROUP* group) {
    auto e = std::make_unique<GRP_QT_ENTRY>(group, nullptr, nullptr);
    // Marked before placing: if place throws, the entry's destructor then releases the chain's
    // group and does not delete it.
    e->borrowed = true;
    place(std::move(e));
}

void GRP_QT::drop_tree() {
    if (!root)
        return;
    GRP_QT_SCOPE current(this);
    root->walk([](GRP_QT_ENTRY& e) {
        // A borrowed group is already in the chain; pushing it again would link it twice.
        if (e.borrowed)
            return;
        lPOLYGROUP* g = e.take_group();
        if (g)
            g_current_grp_qt->push_group(g);
    });
    root.reset();
}

GRP_QT_ENTRY& GRP_QT::insert(lPOLYGROUP* group, std::unique_ptr<pkPOLY_PG> outline_index,
                             std::unique_ptr<BOX_TREE> hole_tree) {
    auto e = std::make_unique<GRP_QT_ENTRY>(group, std::move(outline_index), std::move(hole_tree));
    // The reference outlives the move, since only the pointer changes hands and the entry stays
    // where it is in memory.
    GRP_QT_ENTRY& ref = *e;
    place(std::move(e));
    return ref;
}

// Walks down from the bounds, creating nodes on the way, until the entry no longer fits in one
// quadrant or the depth is used up. With bounds 0..1024 and depth 7, a box of 10..20 on both axes
// passes widths 1024, 512, 256, 128 and 64 and stops in the node 0..32, whose centre at 16 it
// straddles.
void GRP_QT::place(GRP_QT_ENTRY_PTR entry) {
    set_box(bounds);
    std::unique_ptr<GRP_QT_NODE>* slot = &root;
    for (int level = 0;; ++level) {
        if (!*slot)
            *slot = std::make_unique<GRP_QT_NODE>(current_box);
        const lRECT& b = current_box;
        const bool point_box = b.xmin == b.xmax && b.ymin == b.ymax;
        // An entry that reaches outside the current box (a box placed while the bounds were
        // smaller) stays here: a deeper node's box would not hold it and pruned walks would
        // miss it.
        const int q = quadrant_of_rect(entry->box);
        // At depth 1 everything stays in the root. A box that is a single point cannot be divided,
        // so the descent ends there too.
        if (level + 1 >= depth || point_box || q < 0 || b.is_inverted() ||
            !b.contains_rect(entry->box))
            break;
        GRP_QT_NODE& n = **slot;
        if (!n.children)
            n.children = std::make_unique<std::array<std::unique_ptr<GRP_QT_NODE>, 4>>();
        enter_quadrant(q);
        slot = &(*n.children)[size_t(q)];
    }
    GRP_QT_NODE& n = **slot;
    if (!n.entries)
        n.entries = std::make_unique<GRP_QT_LIST>();
    // The list box must grow before the entry is moved away on the next line; without it, queries
    // would pass over the list.
    n.entries->box.include(entry->box);
    n.entries->entries.push_front(std::move(entry));
}

void GRP_QT::insert_chain(lPOLYGROUP_CHAIN& chain, uint32_t flags) {
    // Groups leave the chain from its head and enter each node's list at the head, so two groups
    // a, b that share a node end up as b, a.
    while (lPOLYGROUP* g = chain.pop_front()) {
        if (g->polygons)
            g->polygons->flags |= flags;
        insert(g);
    }
}

void GRP_QT::normalize() {
    // Regrouping sees only the chain, so the tree's groups must be back in it first; uniting
    // changes their number and extent, hence the recount.
    drop_tree();
    regroup_chain(groups, true);
    recompute_from_chain();
}

BORROWED_PKPOLY::BORROWED_PKPOLY(lPOLYGROUP* group, bool flag) {
    // The unique_ptr holds the caller's group only for the probe's life; the destructor releases
    // it undeleted.
    probe.group.reset(group);
    if (group && group->polygons && !group->polygons->is_degenerate())
        probe.ensure_index(flag);
}

BORROWED_PKPOLY::~BORROWED_PKPOLY() {
    probe.free_index();
    (void)probe.group.release();
}

GRP_QT_ENTRY* GRP_QT::find_interacting(lPOLYGROUP* group, const GRP_QT_NODE::ENTRY_PRED& pred) {
    if (!group)
        return nullptr;
    if (!pred)
        throw std::bad_function_call();
    BORROWED_PKPOLY p(group, true);
    // A group without polygons or with a degenerate outline gets no index and can match nothing,
    // so the tree is not built for it.
    if (!p.probe.is_indexed())
        return nullptr;
    build_tree();
    if (!root)
        return nullptr;
    // These scopes are declared after p and end before it, so the published probe pointer is
    // withdrawn while the probe still exists.
    GRP_QT_SCOPE current(this);
    PKPOLY_PROBE_SCOPE published(&p.probe);
    const lRECT probe_box = outline_box_of(group);
    return root->find_first(pred, probe_box);
}

GRP_QT_ENTRY* GRP_QT::find_at_point(int32_t x, int32_t y) {
    build_tree();
    return root ? root->find_at_point(x, y) : nullptr;
}
