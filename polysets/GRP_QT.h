#pragma once
// GRP_QT: the polygon set. A collection of polygon groups (outline then holes) with a quadtree
// over the outlines' boxes. Each group is either in the set's chain (`groups`; the set is then
// unbuilt or holds groups not yet placed) or in exactly one entry of the tree, which owns it
// with its index (a pkPOLY). Building the tree moves the chain's groups into entries; dropping
// it moves them back. Wholesale changes work on the chain; queries build the tree first.
//
// Placement: an entry lies in the deepest node whose quadrant box holds its whole box, within
// the depth (a node at level depth - 1 takes everything that reaches it); an entry whose box
// straddles a node's centre lines, or reaches outside the node's box, stays at that node. Walks
// visit a node's own entries head to tail and then children 3, 2, 1, 0 unless stated otherwise.
//
// Process-wide state (user-interface thread only): g_current_grp_qt (geometry/POLY_OP_SCOPE.h),
// the probe g_current_pkpoly, and the walk parameters below. Every constructor makes the new set
// current; GRP_QT_SCOPE and PKPOLY_PROBE_SCOPE restore the previous current set and probe when
// they end, also when an exception (a user abort included) passes. Allocation failure throws
// std::bad_alloc; a null std::function throws std::bad_function_call.

#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/QTMAIN.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/pkPOLY.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class GRP_QT;

// The walk parameters of GRP_QT::entries_box, GRP_QT::subtract and
// GRP_QT::collect_group_pointers; valid only while that walk runs.
extern lRECT* g_box_accumulator;
extern lPOLYGROUP_CHAIN* g_cut_output;
extern std::list<lPOLYGROUP*>* g_group_pointer_list;

// Bit of an outline's flags reserved to GRP_QT::add_chain: the member interacts with an
// incoming group. Cleared before add_chain returns.
inline constexpr uint32_t POLY_INTERACTS = 0x400000;

// Sets a process-wide pointer for the scope's life and restores its previous value afterwards,
// also when an exception passes.
template <typename T> class POINTER_SCOPE {
public:
    POINTER_SCOPE(T*& target, T* value) : target_(target), saved_(target) { target = value; }
    ~POINTER_SCOPE() { target_ = saved_; }
    POINTER_SCOPE(const POINTER_SCOPE&) = delete;
    POINTER_SCOPE& operator=(const POINTER_SCOPE&) = delete;

private:
    T*& target_;
    T* saved_;
};

// Makes a set current for the scope's life.
class GRP_QT_SCOPE : public POINTER_SCOPE<GRP_QT> {
public:
    explicit GRP_QT_SCOPE(GRP_QT* set) : POINTER_SCOPE(g_current_grp_qt, set) {}
};

// Publishes a probe for the scope's life.
class PKPOLY_PROBE_SCOPE : public POINTER_SCOPE<pkPOLY> {
public:
    explicit PKPOLY_PROBE_SCOPE(pkPOLY* probe) : POINTER_SCOPE(g_current_pkpoly, probe) {}
};

// One member of a built set: the indexed group and the outline's box when the entry was made.
// The entry owns its group and index, except a borrowed entry (GRP_QT::index_in_place), whose
// group stays in the set's chain.
struct GRP_QT_ENTRY {
    pkPOLY poly;
    lRECT box;
    bool borrowed = false;

    GRP_QT_ENTRY() = default;
    GRP_QT_ENTRY(lPOLYGROUP* group, std::unique_ptr<pkPOLY_PG> outline_index,
                 std::unique_ptr<BOX_TREE> hole_tree);
    ~GRP_QT_ENTRY();
    GRP_QT_ENTRY(const GRP_QT_ENTRY&) = delete;
    GRP_QT_ENTRY& operator=(const GRP_QT_ENTRY&) = delete;

    // An entry taking the group: box := its outline's box, then indexed with the flag.
    static std::unique_ptr<GRP_QT_ENTRY> make(lPOLYGROUP* group, bool flag);
    lPOLYGROUP* group() const { return poly.group.get(); }
    // Indexes with outlines counter-clockwise when not indexed. A borrowed entry whose outline
    // is degenerate is left unindexed (its group is not the entry's to free).
    void ensure_index();
    // Frees the index and hands the group out (null for an empty entry).
    lPOLYGROUP* take_group();
};

using GRP_QT_ENTRY_PTR = std::unique_ptr<GRP_QT_ENTRY>;

// The entries of one node, newest at the head; the box grows with every entry added and never
// shrinks. A list whose count dropped to 0 counts as absent.
struct GRP_QT_LIST {
    std::list<GRP_QT_ENTRY_PTR> entries;
    lRECT box;

    int32_t count() const { return int32_t(entries.size()); }
};

struct GRP_QT_NODE {
    lRECT box; // the descent's quadrant box at the node's creation
    std::unique_ptr<std::array<std::unique_ptr<GRP_QT_NODE>, 4>> children;
    std::unique_ptr<GRP_QT_LIST> entries;

    explicit GRP_QT_NODE(const lRECT& b) : box(b) {}
    ~GRP_QT_NODE();

    using ENTRY_FN = std::function<void(GRP_QT_ENTRY&)>;
    using ENTRY_PRED = std::function<bool(GRP_QT_ENTRY&)>;

    bool has_entries() const { return entries && entries->count() > 0; }
    bool has_children() const;
    GRP_QT_NODE* child(int q) const { return children ? (*children)[size_t(q)].get() : nullptr; }

    // Every entry: own entries head to tail, then children 3..0.
    void walk(const ENTRY_FN& fn);
    // Every non-empty entry's group, in walk order.
    void for_each_group(const std::function<void(lPOLYGROUP*)>& fn);
    // False at the first entry whose callback answers false.
    bool all_of(const ENTRY_PRED& fn);
    // The first entry (walk order) whose box meets the query box and whose predicate answers
    // true; nodes, lists and entries disjoint from the box are passed. The box is read at every
    // test, so a predicate may narrow the caller's variable passed here.
    GRP_QT_ENTRY* find_first(const ENTRY_PRED& pred, const lRECT& box);
    bool any_of(const ENTRY_PRED& pred, const lRECT& box) {
        return find_first(pred, box) != nullptr;
    }
    // Children 3..0 first, then own entries: the first entry whose group contains the point
    // (boundary counts); nodes and lists must contain the point.
    GRP_QT_ENTRY* find_at_point(int32_t x, int32_t y);
    // Unlinks and frees every entry meeting the box for which the predicate answers true (the
    // predicate takes over or frees the group first: take_group); emptied children are pruned.
    void remove_if(const ENTRY_PRED& pred, const lRECT& box);
    // Takes the first entry of the subtree (own list's head, else children 3..0); null when none.
    GRP_QT_ENTRY_PTR pop_first();
    // The node's own list when it has one, else the only list of the subtree, else null.
    GRP_QT_LIST* single_list();
    int32_t count() const;
    // Frees child q when it has no entries and no children.
    void prune_child(int q);
    // A deep copy (same boxes and placement; groups copied, indexed where the source was;
    // borrowed entries are left to the copy of the chain that holds their groups).
    std::unique_ptr<GRP_QT_NODE> copy() const;

    // The cut walk of GRP_QT::subtract (polysets/GRP_QT_algebra.cpp): every entry meeting the
    // probe's box becomes itself minus the probe; new pieces go to g_cut_output.
    void cut_by(pkPOLY& probe, const lRECT& probe_box, bool is_root = true);

private:
    GRP_QT_ENTRY* find_at_point_in(int32_t x, int32_t y, bool is_root);
    void remove_if_in(const ENTRY_PRED& pred, const lRECT& query, bool is_root);
    void all_lists(const std::function<void(GRP_QT_LIST&)>& fn);
};

// A probe over the caller's group for one query: indexed (when not degenerate) with the flag on
// construction; the index is freed and the group handed back on destruction.
struct BORROWED_PKPOLY {
    pkPOLY probe;
    BORROWED_PKPOLY(lPOLYGROUP* group, bool flag);
    ~BORROWED_PKPOLY();
    BORROWED_PKPOLY(const BORROWED_PKPOLY&) = delete;
    BORROWED_PKPOLY& operator=(const BORROWED_PKPOLY&) = delete;
};

// The result of GRP_QT::closest_to.
struct GRP_QT_NEAREST {
    GRP_QT_ENTRY* entry = nullptr;
    uint32_t distance = 0xFFFFFFFFu;
    END_PTS pair;
};

class GRP_QT : public QTMAIN {
public:
    uint8_t owns_groups = 1;
    std::unique_ptr<GRP_QT_NODE> root;
    lPOLYGROUP_CHAIN groups;
    int32_t chain_count = 0;
    uint32_t layer = 0;
    void* query_context = nullptr;

    GRP_QT(uint32_t layer = 0, uint8_t owns = 1);
    // A deep copy of the chain; owns its groups.
    static std::unique_ptr<GRP_QT> from_chain(const lPOLYGROUP_CHAIN& chain);
    // Takes the groups of a raw list (linked through next), each linked at the chain's head.
    static std::unique_ptr<GRP_QT> from_list(lPOLYGROUP* first, uint8_t owns);
    GRP_QT(const GRP_QT& other);
    GRP_QT& operator=(const GRP_QT&) = delete;
    ~GRP_QT();

    // Drops the tree (entries' indexes freed, groups freed when asked) and the chain (groups
    // freed when asked, else only unlinked). Chain and tree end empty.
    void release(bool free_groups);

    bool is_empty() const;
    bool tree_is_empty() const;
    int32_t count() const;
    lRECT box() const;
    lRECT entries_box();
    void push_group(lPOLYGROUP* group);
    void push_groups(lPOLYGROUP* first);
    std::list<lPOLYGROUP*> collect_group_pointers();
    void for_each_group(const std::function<void(lPOLYGROUP*)>& fn);

    void build_tree();
    void build_tree_now();
    void index_in_place();
    void drop_tree();
    // Places a group (the tree takes it); the index parts are the caller's to hand over.
    GRP_QT_ENTRY& insert(lPOLYGROUP* group, std::unique_ptr<pkPOLY_PG> outline_index = nullptr,
                         std::unique_ptr<BOX_TREE> hole_tree = nullptr);
    GRP_QT_ENTRY& insert_group(lPOLYGROUP* group) { return insert(group); }
    // Every group of the chain, from its head, with the flags ORed into its outline's flags.
    void insert_chain(lPOLYGROUP_CHAIN& chain, uint32_t flags);
    // The tree dropped, the chain regrouped (overlaps united), bounds and count recomputed.
    void normalize();

    // The first entry, over the group's outline box, for which the predicate (reading the
    // probe g_current_pkpoly) answers true; null for a null group.
    GRP_QT_ENTRY* find_interacting(lPOLYGROUP* group, const GRP_QT_NODE::ENTRY_PRED& pred);
    // The entry containing the point (boundary counts), null when none; builds the tree.
    GRP_QT_ENTRY* find_at_point(int32_t x, int32_t y);

    // Nearest members (polysets/GRP_QT_algebra.cpp): the member whose boundary is nearest to
    // the point; the member nearest to the probe (with skip_interacting, members that
    // interact with it are passed). Build the tree; null / no entry for an empty set.
    GRP_QT_ENTRY* closest_to_point(int32_t x, int32_t y);
    GRP_QT_NEAREST closest_to(pkPOLY& probe, uint32_t limit, bool skip_interacting);

    // The union of the set and the incoming groups; the chain is consumed.
    void add_chain(lPOLYGROUP_CHAIN& incoming);
    // add_chain for a chain already normalised (no empty group, no two groups sharing area,
    // outlines counter-clockwise and holes clockwise, as GRP_QT::normalize leaves it): into a
    // set that holds nothing the chain moves as it is, in its order, not united again.
    void add_normalized_chain(lPOLYGROUP_CHAIN& incoming);
    // The set minus the cutters' area; the chain is consumed.
    void subtract(lPOLYGROUP_CHAIN& cutters);

    // Recomputes the bounds and chain_count from the chain.
    void recompute_from_chain();
    // Moves the chain out (the set keeps nothing in its chain).
    lPOLYGROUP_CHAIN take_chain();

    // The area of the set's layer (`layer`) as its groups: sub-layers in number order, paint
    // united, scratch subtracted, copies of step-and-repeat blocks expanded. With active_only an
    // inactive layer loads nothing; with invert_negative a negative layer is inverted within its
    // extent grown by negative_margin; "Preparing layer %s" is shown unless quiet. Replaces what
    // the set held. Defined with the element outlines (polyops/layer_area.cpp).
    void load_layer(bool active_only, bool quiet, bool invert_negative, int32_t negative_margin);

private:
    // The chain becomes the set's (what the set held is freed); bounds and count recomputed, the
    // tree dropped.
    void move_chain_in(lPOLYGROUP_CHAIN& incoming);
    // add_chain into a set that holds something; `united` when no two incoming groups share
    // area (a normalised chain).
    void add_to_members(lPOLYGROUP_CHAIN& incoming, bool united);
    void place(GRP_QT_ENTRY_PTR entry);
    void insert_borrowed(lPOLYGROUP* group);
};

// Chain-level operations (polysets/GRP_QT_algebra.cpp), each inside a POLY_OP_SCOPE.
// The group's polygons become those of the group minus the cutters; throws KRV_EXCEPTION
// "Polygon is being cut" when that splits the group (the group then keeps no polygons).
void cut_group(lPOLYGROUP& group, const lPOLYGROUP_CHAIN& cutters);
// a := a minus b.
void subtract_chain(lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b);
// a := a minus b; b is consumed.
void subtract_chains(lPOLYGROUP_CHAIN& a, lPOLYGROUP_CHAIN& b, bool already_normalized);
// Both chains cover the same area (and have the same box).
bool group_chains_same_area(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b);

class LAYER_CHOOSER_BASE;
// The united area of the layers of the set (each layer's dark elements minus its clear ones, as
// GRP_QT::load_layer takes it, then the layers united), as a chain of groups the caller owns.
// Defined with the element outlines (polyops/layer_area.cpp).
lPOLYGROUP_CHAIN layer_outline_groups(const LAYER_CHOOSER_BASE& layers);
