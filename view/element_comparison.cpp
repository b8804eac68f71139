/*
 * Finds elements by how their areas relate to one another and turns the result into a selection.
 * compare_layers lists the elements once, and a position in that list is the element's identity:
 * REFERENCE_SETS tags the reference groups with it, and element_meets uses it to skip the element
 * itself and to choose which of two equals is found. Zero-width elements go through
 * zero_width_pass instead. select_by_intersection then deselects what was not found, while
 * select_special_by_comparison starts from an empty selection and selects what was found. The
 * element tables must not change between listing and comparing.
 */
#include "view/element_comparison.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/db_services.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/distance.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polyops/polygon_offset.h"
#include "polysets/GRP_QT.h"
#include "view/element_outline_sets.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

namespace {

// How an element's aperture lets it take part: by area, by geometry (zero width), or not at all.
enum PART : uint8_t { PART_AREA, PART_ZERO_WIDTH, PART_NONE };

// Polygons and paths are settled before the slot is read, since they count by area whatever
// aperture they carry. Extents are compared by absolute value: 5 by 1 gives PART_AREA, 1 by 0
// gives PART_ZERO_WIDTH and 2 by 0 gives PART_NONE. An element whose slot yields no aperture takes
// no part.
PART part_of(const REGION& region) {
    if (region.kind == KIND_POLYGON || region.kind == KIND_PATH)
        return PART_AREA;
    if (region.kind > KIND_ARC)
        return PART_NONE;
    const APERTURE* a = aperture_of_slot(region.slot);
    if (!a)
        return PART_NONE;
    const lPOINT size = a->get_size(true);
    const int32_t big = std::max(std::abs(size.x), std::abs(size.y));
    const int32_t small = std::min(std::abs(size.x), std::abs(size.y));
    if (big <= 1)
        return PART_ZERO_WIDTH;
    return small == 0 ? PART_NONE : PART_AREA;
}

// compare_layers keeps two role vectors parallel to its vector of these entries, and the position
// of an entry ends up in the group tags. Reordering or removing entries after the sets are built
// would make the tags point at the wrong elements.
struct ENTRY {
    DBP element;
    int sublayer = 0;
    bool selected = false;
    PART part = PART_NONE;
    // Elements inside step-and-repeat blocks (one entry per copy, moved by the copy's offset)
    // and text blocks take part as reference only: they cannot be selected on their own.
    lPOINT offset{0, 0};
    // Set, it keeps the entry out of the destination role and out of the zero-width passes, but
    // not out of the reference role.
    bool in_block = false;
};

// The elements of the layer's sublayers, table 0 before table 1, in list order, blocks
// entered: their index is the storage order of the run.
std::vector<ENTRY> layer_elements(int layer, bool unselected, bool selected) {
    std::vector<ENTRY> out;
    std::vector<OUTLINE_ELEMENT> found;
    for (int t = 0; t < 2; ++t) {
        // Table 0 holds the unselected elements and table 1 the selected ones. A table that is not
        // shown adds nothing even when the caller asks for it.
        if ((t == 0 && !unselected) || (t == 1 && !selected) || !is_table_shown(t))
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
            found.clear();
            outline_elements_of_list(s->first, s->number, t == 1, lPOINT{0, 0}, false, found);
            for (const OUTLINE_ELEMENT& e : found)
                out.push_back(ENTRY{e.element, e.sublayer, e.selected, part_of(*e.element.region),
                                    e.offset, e.in_block});
        }
    }
    return out;
}

// The element's index sits above the low six bits of the tag: a tag of 320 belongs to index 5.
int tag_index(const lPOLYGROUP* group) {
    return group->tag >> 6;
}

// The outline groups of an element (a polygon swelled by 0.01 mil unless exact: the duplicate
// test looks for equal outlines, which the swell would only make slower), grown by the margin;
// empty when it has none.
lPOLYGROUP_CHAIN element_groups(ELEMENT_OUTLINER& outliner, const ENTRY& e, int32_t margin,
                                bool exact_polygons) {
    lPOLYGROUP_CHAIN chain = element_outline_groups(outliner, e.element, e.offset, exact_polygons);
    if (margin > 0 && !chain.is_empty()) {
        // The call takes twice the distance by which the outline moves. The largest margin
        // SelectByIntersection lets through, 1,000,000,000, doubles to 2,000,000,000 and still
        // fits a signed 32-bit integer; a larger limit there would overflow here.
        offset_group_chain(chain, 2 * margin, false);
        chain.remove_empty();
    }
    return chain;
}

// The key of an element as the set builders meet it again.
struct ELEMENT_KEY {
    // The item alone does not identify an entry, because the copies of a step-and-repeat block
    // share their items and differ only in the offset.
    const ITEM_LINK* item;
    int32_t x, y;
    bool operator<(const ELEMENT_KEY& o) const {
        return std::tie(item, x, y) < std::tie(o.item, o.x, o.y);
    }
};

// One polygon set per sublayer number (one set under key 0 without the same-polarity flag) of
// the reference elements' outlines, built from the reference layer's tables, each group tagged
// with its element's index.
class REFERENCE_SETS {
public:
    // The tables are walked a second time here, after layer_elements, and elements are recognised
    // by item address and offset. Both walks must therefore see the same tables: a selection
    // change in between could leave reference elements unrecognised or missing.
    REFERENCE_SETS(const std::vector<ENTRY>& elements, const std::vector<bool>& is_reference,
                   int layer, bool by_sublayer, bool exact_polygons) {
        std::map<ELEMENT_KEY, int32_t> index;
        for (size_t i = 0; i < elements.size(); ++i)
            if (is_reference[i] && elements[i].part == PART_AREA)
                index.emplace(ELEMENT_KEY{elements[i].element.item, elements[i].offset.x,
                                          elements[i].offset.y},
                              int32_t(i));
        // An element that is not a reference, or does not take part by area, is absent from the
        // index and answers -1. The map is captured by reference, so the tagger must not outlive
        // this constructor.
        const OUTLINE_TAGGER tagger = [&index](const OUTLINE_ELEMENT& e) {
            const auto found = index.find(ELEMENT_KEY{e.element.item, e.offset.x, e.offset.y});
            return found == index.end() ? int32_t(-1) : found->second;
        };
        for (int t = 0; t < 2; ++t) {
            if (!is_table_shown(t))
                continue;
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
                // Sublayers with the same number in the two tables share one set, so selected and
                // unselected elements are compared together. Without by_sublayer everything lands
                // under key 0, the key compare_layers then asks for.
                auto& set = sets_[by_sublayer ? s->number : 0];
                if (!set)
                    set = std::make_unique<GRP_QT>();
                build_frame_set(*set, *s, nullptr, -1, tagger, exact_polygons);
            }
        }
        for (auto it = sets_.begin(); it != sets_.end();) {
            // Dropping empty sets lets set_of answer null for them, which compare_layers treats as
            // having nothing to compare with. The tree is built only now, when both tables have
            // added their groups.
            if (it->second->groups.is_empty()) {
                it = sets_.erase(it);
                continue;
            }
            it->second->build_tree();
            ++it;
        }
    }
    GRP_QT* set_of(int key) {
        const auto found = sets_.find(key);
        return found == sets_.end() ? nullptr : found->second.get();
    }

private:
    std::map<int, std::unique_ptr<GRP_QT>> sets_;
};

// Every entry of the set whose box meets the probe's, with the probe published, until the
// callback answers true.
GRP_QT_ENTRY* find_entry(GRP_QT& set, lPOLYGROUP* probe,
                         const std::function<bool(GRP_QT_ENTRY&, pkPOLY&)>& test) {
    return set.find_interacting(probe, [&](GRP_QT_ENTRY& entry) {
        // Entries without a group are passed over because the tests read the element index from
        // the group's tag.
        if (!entry.group() || !g_current_pkpoly)
            return false;
        return test(entry, *g_current_pkpoly);
    });
}

// The two groups hold the same polygons, vertex word for vertex word.
bool same_polygons(const lPOLYGROUP& a, const lPOLYGROUP& b) {
    const lPOLY* p = a.polygons;
    const lPOLY* q = b.polygons;
    for (; p && q; p = p->next, q = q->next)
        if (!(*p == *q))
            return false;
    // Both lists must end together, so a group with an extra polygon is not equal. The comparison
    // also depends on order: the same polygons listed differently are left to the tolerant match
    // in element_meets.
    return !p && !q;
}

// Whether the destination element (index d, its groups) meets the relation of the flags.
bool element_meets(const COMPARISON_CONTEXT& context, GRP_QT& set, int d,
                   lPOLYGROUP_CHAIN& groups) {
    const uint32_t flags = context.flags;
    if (groups.is_empty())
        return false;
    // Each group needs one other element that contains it, but different groups may be contained
    // by different elements. One uncovered group is enough to reject the whole element.
    if (flags & k_rel_covered_test) {
        for (lPOLYGROUP* g = groups.head; g; g = g->next) {
            const bool found = find_entry(set, g, [&](GRP_QT_ENTRY& entry, pkPOLY& probe) {
                const int r = tag_index(entry.group());
                if (r == d)
                    return false;
                const int c = entry.poly.contains_group(probe, 5);
                // A result of -1 counts only against a later element, which keeps two elements
                // that contain each other from both being found. With indices 3 and 7, element 3
                // is found because 3 < 7, while element 7 fails the same test against 3 and stays.
                return c == 1 || (c == -1 && d < r);
            });
            if (!found)
                return false;
        }
        return true;
    }
    if (flags & k_rel_duplicate) {
        // Only later elements count as matches, so the last one of a set of twins is never found
        // through the others: of twins at 2, 5 and 9, elements 2 and 5 are found and 9 remains.
        // Tolerances below 5 are raised to 5 for outlines.
        const uint32_t tolerance = uint32_t(std::max<int32_t>(context.tolerance, 5));
        for (lPOLYGROUP* g = groups.head; g; g = g->next) {
            // Exact twins first, by their vertex words, without indexing the group.
            lRECT box;
            poly_chain_bbox(box, g->polygons);
            // An empty tree has no root, hence the check. A hit here skips the costlier tolerant
            // match for this group only; the remaining groups must still find their own match.
            if (set.root && set.root->find_first(
                                [&](GRP_QT_ENTRY& entry) {
                                    return entry.group() && tag_index(entry.group()) > d &&
                                           same_polygons(*entry.group(), *g);
                                },
                                box))
                continue;
            const bool found = find_entry(set, g, [&](GRP_QT_ENTRY& entry, pkPOLY& probe) {
                const int r = tag_index(entry.group());
                lPOINT place;
                return r > d && entry.poly.matches_within(probe, tolerance, place);
            });
            if (!found)
                return false;
        }
        return true;
    }
    // Holds the relations that every group so far has met; each group can only clear bits, and one
    // surviving bit is enough at the end. Suppose one group covers a reference and a second group
    // meets nothing: the first clears "covered" and "outside", the second clears "covers", and the
    // element is rejected.
    uint32_t wanted = flags & (k_rel_covers | k_rel_covered | k_rel_outside);
    for (lPOLYGROUP* g = groups.head; g; g = g->next) {
        bool any_covered_by_g = false, any_covering_g = false, any_meeting = false;
        bool partial = false;
        find_entry(set, g, [&](GRP_QT_ENTRY& entry, pkPOLY& probe) {
            if (tag_index(entry.group()) == d)
                return false;
            const INTERACTION_RESULT meet = probe.interaction(entry.poly);
            if (meet == INTERACTION_APART)
                return false;
            any_meeting = true;
            // Any nonzero result counts here, so an outline that contains and is contained by the
            // entry satisfies both relations and is not partial.
            const bool covers = probe.contains_group(entry.poly, 5) != 0;
            const bool covered = entry.poly.contains_group(probe, 5) != 0;
            any_covered_by_g |= covers;
            any_covering_g |= covered;
            if (!covers && !covered)
                partial = true;
            // Once the answer cannot change any more the search stops.
            return (flags & k_rel_partial) && partial;
        });
        // Partial overlap differs from the other relations: a single group overlapping a single
        // entry decides for the whole element, so it is answered at once and never enters the
        // wanted bits.
        if ((flags & k_rel_partial) && partial)
            return true;
        if ((wanted & k_rel_covers) && !any_covered_by_g)
            wanted &= ~k_rel_covers;
        if ((wanted & k_rel_covered) && !any_covering_g)
            wanted &= ~k_rel_covered;
        if ((wanted & k_rel_outside) && any_meeting)
            wanted &= ~k_rel_outside;
    }
    return wanted != 0;
}

// Zero-width elements of the layer by sublayer number.
std::map<int, std::vector<ENTRY>> zero_width_by_sublayer(int layer, int kind) {
    std::map<int, std::vector<ENTRY>> out;
    // Both tables are read, so selected and unselected elements are compared with each other.
    // Block members are left out entirely and do not even serve as the counterpart.
    for (const ENTRY& e : layer_elements(layer, true, true))
        if (e.part == PART_ZERO_WIDTH && e.element.region->kind == kind && !e.in_block)
            out[e.sublayer].push_back(e);
    return out;
}

// These three accessors cast without checking, so they may only be given entries of their own
// kind. The lists from zero_width_by_sublayer hold one kind each.
const PAD_ITEM& pad_of(const ENTRY& e) {
    return *static_cast<const PAD_ITEM*>(e.element.item);
}
const END_PTS& trace_of(const ENTRY& e) {
    return static_cast<const TRACE_ITEM*>(e.element.item)->seg;
}
const lARC& arc_of(const ENTRY& e) {
    return static_cast<const ARC_ITEM*>(e.element.item)->arc;
}

// Of each cluster of pads within the tolerance of one another (chained), all but the first
// seed are found.
void pad_clusters(const std::vector<ENTRY>& pads, int32_t tolerance, std::vector<DBP>& found) {
    // Each unvisited pad starts a flood fill that reaches its neighbours, then theirs. With
    // tolerance 10 and pads at x 0, 8 and 16 on one line, the first finds the second and the
    // second finds the third, so both are found although the third lies 16 from the seed.
    std::vector<size_t> order(pads.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorted by x for the neighbour window; the seeds are taken in storage order.
    std::vector<size_t> by_x = order;
    std::sort(by_x.begin(), by_x.end(), [&](size_t a, size_t b) {
        return pad_of(pads[a]).pos.x < pad_of(pads[b]).pos.x;
    });
    // The inverse of by_x: it gives a pad's position in the sorted order, from which the window is
    // scanned both ways. Pads with equal x may sort either way without changing which pads form a
    // cluster.
    std::vector<size_t> place(pads.size());
    for (size_t k = 0; k < by_x.size(); ++k)
        place[by_x[k]] = k;
    std::vector<bool> visited(pads.size(), false);
    for (size_t seed : order) {
        if (visited[seed])
            continue;
        visited[seed] = true;
        std::vector<size_t> queue{seed};
        while (!queue.empty()) {
            const size_t c = queue.back();
            queue.pop_back();
            const lPOINT p = pad_of(pads[c]).pos;
            const auto near = [&](size_t k) {
                const size_t j = by_x[k];
                if (visited[j])
                    return;
                const lPOINT q = pad_of(pads[j]).pos;
                if (hypot_rounded(int64_t{q.x} - p.x, int64_t{q.y} - p.y) <= uint32_t(tolerance)) {
                    // Marked when queued rather than when taken out, so that a pad near several
                    // members is reported once.
                    visited[j] = true;
                    found.push_back(pads[j].element);
                    queue.push_back(j);
                }
            };
            for (size_t k = place[c] + 1;
                 k < by_x.size() && int64_t{pad_of(pads[by_x[k]]).pos.x} - p.x <= tolerance; ++k)
                near(k);
            // The decrement happens in the condition, so the scan starts just left of the pad,
            // includes position 0 and stops before the unsigned index could be used after
            // wrapping.
            for (size_t k = place[c];
                 k-- > 0 && int64_t{p.x} - pad_of(pads[by_x[k]]).pos.x <= tolerance;)
                near(k);
        }
    }
}

// The tolerance applies to each axis separately, so points up to t apart in both x and y match
// although their distance is greater than t. The differences are taken in 64 bits to avoid
// overflow.
bool within(const lPOINT& a, const lPOINT& b, int32_t t) {
    return std::abs(int64_t{a.x} - b.x) <= t && std::abs(int64_t{a.y} - b.y) <= t;
}

// Either pairing of the ends counts, so two traces drawn in opposite directions still match.
bool ends_match(const lPOINT& a1, const lPOINT& a2, const lPOINT& b1, const lPOINT& b2,
                int32_t t) {
    return (within(a1, b1, t) && within(a2, b2, t)) || (within(a1, b2, t) && within(a2, b1, t));
}

// One unit is allowed because the closest point is itself given in whole units and need not fall
// exactly on the line.
bool point_on_segment(const lPOINT& p, const END_PTS& s) {
    const lPOINT c = closest_point_on_segment(s, p.x, p.y);
    return hypot_rounded(int64_t{c.x} - p.x, int64_t{c.y} - p.y) <= 1;
}

// For each candidate in list order: found (and taken out of the search) when another remaining
// candidate matches it.
template <class MATCH>
void pairwise_pass(const std::vector<ENTRY>& items, MATCH match, std::vector<DBP>& found) {
    // Taking a found element out of the search keeps one of each pair: A matches B and is removed,
    // then B no longer sees A and stays. The element matched against may be removed later, so if A
    // matches B and B matches C, only C may remain.
    std::vector<bool> removed(items.size(), false);
    for (size_t e = 0; e < items.size(); ++e)
        for (size_t c = 0; c < items.size(); ++c) {
            if (c == e || removed[c] || !match(items[e], items[c]))
                continue;
            removed[e] = true;
            found.push_back(items[e].element);
            break;
        }
}

std::vector<DBP> zero_width_pass(int layer, bool duplicates, int32_t tolerance) {
    std::vector<DBP> found;
    for (const auto& [sub, pads] : zero_width_by_sublayer(layer, KIND_PAD))
        pad_clusters(pads, duplicates ? tolerance : 0, found);
    for (const auto& [sub, traces] : zero_width_by_sublayer(layer, KIND_TRACE))
        pairwise_pass(
            traces,
            [&](const ENTRY& e, const ENTRY& c) {
                const END_PTS& a = trace_of(e);
                const END_PTS& b = trace_of(c);
                if (duplicates)
                    return ends_match(a.p1, a.p2, b.p1, b.p2, tolerance);
                // A segment that has both ends on a straight trace lies on it as a whole, so
                // testing the ends is enough.
                return point_on_segment(a.p1, b) && point_on_segment(a.p2, b);
            },
            found);
    for (const auto& [sub, arcs] : zero_width_by_sublayer(layer, KIND_ARC))
        pairwise_pass(
            arcs,
            [&](const ENTRY& e, const ENTRY& c) {
                const lARC& a = arc_of(e);
                const lARC& b = arc_of(c);
                if (duplicates) {
                    if (!within(a.centre, b.centre, tolerance) ||
                        std::abs(int64_t{a.radius} - b.radius) > tolerance)
                        return false;
                    // A full circle is matched by another full circle whatever their start points,
                    // so the ends are not compared.
                    if (a.is_full_circle())
                        return b.is_full_circle();
                    return ends_match(a.start_abs(), a.end_abs(), b.start_abs(), b.end_abs(),
                                      tolerance);
                }
                // Unlike the duplicate test, this one allows no tolerance: centre and radius must
                // be equal.
                if (a.centre != b.centre || a.radius != b.radius)
                    return false;
                // Tested before the opposite case so that a full circle can be covered by an equal
                // one; pairwise_pass then keeps one of the two.
                if (b.is_full_circle())
                    return true;
                if (a.is_full_circle())
                    return false;
                return b.arc_covers_direction(a.start.x, a.start.y) &&
                       b.arc_covers_direction(a.end.x, a.end.y);
            },
            found);
    return found;
}

// Deselects every selected element not in `keep`; the number left selected.
int keep_only_selected(const std::vector<DBP>& keep) {
    // The elements to drop are gathered first and deselected in one call after the walk, because
    // deselecting takes them out of the very lists being walked. All 255 layers are covered, so
    // selected elements of other layers are dropped too.
    DBP_COLLECTION keep_sorted;
    keep_sorted.items = keep;
    keep_sorted.sort();
    DBP_COLLECTION drop;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf()) {
                    // Blocks are never kept; their groups go with the block.
                    continue;
                }
                for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
                    const DBP e{r, item};
                    if (!keep_sorted.contains(e))
                        drop.items.push_back(e);
                }
            }
    if (!drop.items.empty())
        change_selection_of_collection(drop, -1, false);
    // Counted afresh from the tables after the change. A leaf region counts its items, any other
    // region counts as one.
    int n = 0;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                n += r->is_leaf() ? r->item_count() : 1;
    return n;
}

} // namespace

std::vector<DBP> compare_layers(const COMPARISON_CONTEXT& context, int reference_layer,
                                int destination_layer) {
    std::vector<DBP> out;
    if (reference_layer < 1 || reference_layer > 255 || destination_layer < 1 ||
        destination_layer > 255)
        return out;
    POLY_OP_SCOPE scope;
    const bool self_test = (context.flags & (k_rel_duplicate | k_rel_covered_test)) != 0;
    const bool by_sublayer = (context.flags & k_rel_same_polarity) != 0;
    // One list for both roles, so that an element that is both reference and destination (R = D)
    // has one index and is never compared with itself.
    std::vector<ENTRY> elements;
    std::vector<bool> is_reference, is_destination;
    // For the duplicate and covered tests the reference layer is only checked for range; both
    // roles come from the destination layer. In the other case R = D, the same-polarity flag
    // limits the references to selected elements.
    if (self_test || reference_layer == destination_layer) {
        elements = layer_elements(destination_layer, true, true);
        // A duplicate is of the destination's kinds: only those are outlined for reference.
        const bool kinds_only = (context.flags & k_rel_duplicate) != 0;
        for (const ENTRY& e : elements) {
            const bool kind_ok = !kinds_only || (context.kinds >> e.element.region->kind & 1u);
            is_reference.push_back(kind_ok && (self_test || !by_sublayer || e.selected));
            is_destination.push_back((self_test || e.selected) && !e.in_block);
        }
    } else {
        // Destinations come first and references are appended, so no index has both roles and the
        // self test in element_meets never applies. The three vectors must grow together, as they
        // are read by the same index.
        elements = layer_elements(destination_layer, false, true);
        for (const ENTRY& e : elements)
            is_destination.push_back(!e.in_block);
        is_reference.assign(elements.size(), false);
        for (const ENTRY& e : layer_elements(reference_layer, !by_sublayer, true)) {
            elements.push_back(e);
            is_reference.push_back(true);
            is_destination.push_back(false);
        }
    }
    const bool exact = (context.flags & k_rel_duplicate) != 0;
    REFERENCE_SETS sets(elements, is_reference,
                        self_test || reference_layer == destination_layer ? destination_layer
                                                                          : reference_layer,
                        by_sublayer, exact);
    // Covered and duplicate tests compare outlines as they are, whatever margin the context holds.
    const int32_t margin = self_test ? 0 : context.margin;
    ELEMENT_OUTLINER outliner;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!is_destination[i] || elements[i].part != PART_AREA ||
            !(context.kinds >> elements[i].element.region->kind & 1u))
            continue;
        lPOLYGROUP_CHAIN groups = element_groups(outliner, elements[i], margin, exact);
        GRP_QT* set = sets.set_of(by_sublayer ? elements[i].sublayer : 0);
        bool meets;
        if (!set)
            // Nothing to compare with: only "outside" can hold, and a sublayer without a
            // counterpart is never selected.
            meets = !by_sublayer && !self_test && !groups.is_empty() &&
                    (context.flags & k_rel_outside);
        else
            meets = element_meets(context, *set, int(i), groups);
        if (meets)
            out.push_back(elements[i].element);
    }
    return out;
}

// A negative tolerance is treated as 0, which asks for coinciding geometry.
std::vector<DBP> zero_width_duplicates(int layer, int32_t tolerance) {
    return zero_width_pass(layer, true, std::max<int32_t>(tolerance, 0));
}

std::vector<DBP> zero_width_covered(int layer) {
    return zero_width_pass(layer, false, 0);
}

int select_by_intersection(int reference_layer, int destination_layer, int32_t margin,
                           uint32_t flags) {
    // Checked before the filters are lifted and before anything is changed, so the error leaves
    // the selection as it was. One sublayer with a selected region is enough.
    bool usable = false;
    if (reference_layer >= 1 && reference_layer <= 255 && is_table_shown(1) &&
        is_layer_active_with_data(reference_layer))
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[reference_layer].head; s && !usable;
             s = s->next)
            usable = s->first != nullptr;
    if (!usable) {
        report_error(105, reference_layer);
        return -1;
    }
    // Every visible element takes part: the type filter and the layer, net, property and D-code
    // limits are lifted for the run and put back afterwards.
    struct FILTERS_LIFTED {
        // The member initialisers run before the constructor body and so save the old values; the
        // destructor puts them back however the function is left. As the object lives to the end
        // of the function, the deselection and the redraw also run with the filters lifted.
        uint8_t type_filter = g_selection_state.type_filter;
        uint8_t all_nets = g_selection_state.all_nets;
        uint8_t all_properties = g_selection_state.all_properties;
        bool all_layers = ALL_LAYERS_MODE, all_dcodes = ALL_DCODES_MODE;
        FILTERS_LIFTED() {
            g_selection_state.type_filter = 0;
            g_selection_state.all_nets = 1;
            g_selection_state.all_properties = 1;
            ALL_LAYERS_MODE = true;
            ALL_DCODES_MODE = true;
        }
        ~FILTERS_LIFTED() {
            g_selection_state.type_filter = type_filter;
            g_selection_state.all_nets = all_nets;
            g_selection_state.all_properties = all_properties;
            ALL_LAYERS_MODE = all_layers;
            ALL_DCODES_MODE = all_dcodes;
        }
    } lifted;
    COMPARISON_CONTEXT context;
    context.margin = margin;
    // The mask removes the duplicate and covered-test bits, which would make compare_layers ignore
    // the reference layer. With none of the four relations given, nothing is kept. Zero-width
    // elements are never kept either, since compare_layers returns only elements that take part by
    // area.
    context.flags = flags & (k_rel_covers | k_rel_covered | k_rel_partial | k_rel_outside |
                             k_rel_same_polarity);
    const std::vector<DBP> keep = compare_layers(context, reference_layer, destination_layer);
    const int n = keep_only_selected(keep);
    show_status("%d %s %s", n, n == 1 ? "element" : "elements", "selected");
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return n;
}

int select_special_by_comparison(const LAYER_CHOOSER_BASE& layers, uint32_t mode_flag, bool show,
                                 int32_t tolerance) {
    // Everything is deselected first, so the elements to search are in table 0, and layers are
    // skipped when that table is not shown.
    select_all(false);
    COMPARISON_CONTEXT context;
    context.margin = 0;
    context.flags = mode_flag | k_rel_same_polarity;
    context.tolerance = tolerance;
    DBP_COLLECTION found;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer) || !is_layer_active_with_data(layer) || !is_table_shown(0))
            continue;
        show_progress("Searching layer %d for redundant elements", layer);
        const std::vector<DBP> zero = (mode_flag & k_rel_duplicate)
                                          ? zero_width_duplicates(layer, tolerance)
                                          : zero_width_covered(layer);
        found.items.insert(found.items.end(), zero.begin(), zero.end());
        const std::vector<DBP> area = compare_layers(context, layer, layer);
        found.items.insert(found.items.end(), area.begin(), area.end());
    }
    // Applied once after the last layer, so no element changes tables while the search is still
    // collecting pointers into them. An element appears in only one of the two results, being
    // either zero-width or compared by area.
    const int n = change_selection_of_collection(found, 0, show);
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return n;
}

int select_covered_elements(const LAYER_CHOOSER_BASE& layers, bool show) {
    // The tolerance is passed as 0 because the covered test does not read it.
    return select_special_by_comparison(layers, k_rel_covered_test, show, 0);
}

int select_approx_duplicate_elements(const LAYER_CHOOSER_BASE& layers, int32_t tolerance) {
    return select_special_by_comparison(layers, k_rel_duplicate, true, tolerance);
}

int SelectByIntersection(int reference_layer, int destination_layer, int flags, double margin) {
    if (reference_layer < 1 || reference_layer > 255 || destination_layer < 1 ||
        destination_layer > 255)
        return -1;
    const double db = margin * g_user_unit_factor;
    // Written as a negated range so that a margin that is not a number, for which both comparisons
    // are false, is refused as well.
    if (!(db >= 0.0 && db <= 1e9)) {
        CString text;
        text.Format("%g", margin);
        report_error(136, text.GetString());
        return -1;
    }
    // The margin is rounded to the nearest database unit: with a unit factor of 1000, a margin of
    // 0.0126 becomes 12.6 and is passed on as 13.
    return select_by_intersection(reference_layer, destination_layer,
                                  int32_t(db >= 0 ? db + 0.5 : db - 0.5), uint32_t(flags));
}

int SelectCoveredElements() {
    return select_covered_elements(operation_layer_set(), true);
}
