// Group chain repair: the order in which the crossing split, the directed-edge walk, the edge
// overlap removal, the edge connection and the grouping are applied to a crossing group, and
// what is done with their results.

#include "polyops/group_chain_repair.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/edge_connectivity.h"
#include "polyops/edge_overlaps.h"
#include "polyops/group_polygons.h"
#include "polyops/self_crossing_split.h"
#include "polyops/set_operations.h"
#include "polysets/regroup_chain.h"

#include <memory>
#include <utility>

namespace {

// Callers drop the stored orientation marks before they orient again, so that a mark made for the
// earlier vertices does not stand for the changed ring. The walk covers the outline and its holes.
void clear_orientation_flags(lPOLYGROUP& group) {
    for (lPOLY* p = group.polygons; p; p = p->next)
        p->flags &= ~uint32_t(POLY_CLOCKWISE | POLY_ORIENT_KNOWN);
}

void clear_orientation_flags(lPOLYGROUP_CHAIN& chain) {
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        clear_orientation_flags(*g);
}

// The chain's groups, each minus the union of the other chain (read even-odd, so the holes are
// united first).
lPOLYGROUP_CHAIN subtract_chain(const lPOLYGROUP_CHAIN& from, lPOLYGROUP_CHAIN& holes) {
    regroup_chain(holes, true);
    lPOLYGROUP_CHAIN out;
    // The engine only reads both chains, which stay with their owners; the result is a new chain
    // that out owns.
    out.head = combine_groups(from.head, holes.head, SET_DIFFERENCE);
    return out;
}

// Groups whose outline encloses nothing (degenerate) hold no area; an arc and its chord do.
void remove_degenerate_groups(lPOLYGROUP_CHAIN& chain) {
    chain.remove_if_fn([](lPOLYGROUP* g) {
        const lPOLY* o = g->outline();
        return !o || o->count < 2 || o->is_degenerate();
    });
}

// The clean-up rounds move vertices by a unit here and there, which can leave a hole crossing
// its outline by that much, or a ring passing one vertex twice: such a group is settled by the
// engine's even-odd self-clean.
void settle_remaining_crossings(lPOLYGROUP_CHAIN& chain) {
    lPOLYGROUP_CHAIN out;
    while (lPOLYGROUP* g = chain.pop_front()) {
        std::unique_ptr<lPOLYGROUP> group(g);
        if (!group->has_crossings(false)) {
            out.push_front(group.release());
            continue;
        }
        // The union may give several groups or none, and they replace the one group, which is
        // freed at the end of the round.
        lPOLYGROUP_CHAIN settled(combine_groups(group.get(), nullptr, SET_UNION));
        out.splice_front(settled.head);
        // The groups have moved to out; a head left here would have them freed with settled as
        // well.
        settled.head = nullptr;
    }
    remove_degenerate_groups(out);
    chain = std::move(out);
}

} // namespace

// Only the outline is judged, by its box and its shape; holes are not looked at.
bool is_invalid_group(const lPOLYGROUP& group) {
    const lPOLY* o = group.outline();
    if (!o)
        return true;
    const lRECT& b = o->box;
    const bool valid_rect = poly_coord_valid(b.xmin) && poly_coord_valid(b.ymin) &&
                            poly_coord_valid(b.xmax) && poly_coord_valid(b.ymax) &&
                            !b.is_inverted();
    return !valid_rect || o->is_two_vertex_sliver();
}

// Each polygon becomes the outline of a group of its own, holes included; which ring lies in which
// is settled later by group_polygons. The list ends up empty and the order is reversed.
void groups_from_poly_list(lPOLYGROUP_CHAIN& chain, std::list<lPOLY>& list) {
    while (!list.empty()) {
        chain.push_front(new_poly_group(new lPOLY(std::move(list.front()))));
        list.pop_front();
    }
}

// Reads the outline of the first group only, yet on most paths replaces the whole chain, so
// callers pass a chain of one group whose holes they have taken off. The outline is cut into
// simple rings, the rings are sorted into groups, and holes found that way are subtracted. The
// chain may end up empty.
void untangle_outline(lPOLYGROUP_CHAIN& chain, uint8_t split_first, uint32_t tolerance) {
    if (!chain.head || !chain.head->outline())
        return;
    lPOLY o(*chain.head->outline());
    o.next = nullptr;
    lPOLYGROUP_CHAIN a;
    if (split_first) {
        std::list<lPOLY> l = split_at_crossings(o);
        // An empty list means that nothing was split, so the polygon itself goes on. The same
        // holds for the inner call.
        if (l.empty())
            l.push_back(o);
        for (lPOLY& p : l) {
            std::list<lPOLY> m = split_self_intersections(p, tolerance);
            if (m.empty())
                m.push_back(std::move(p));
            groups_from_poly_list(a, m);
        }
    } else {
        std::list<lPOLY> m = split_self_intersections(o, tolerance);
        if (m.empty()) {
            o.clean(0, 10);
            o.repair_arc_radii();
            std::list<lPOLY> simple;
            if (!o.is_degenerate())
                simple = split_into_simple(o);
            if (simple.empty()) {
                // Nothing to split: the group keeps its cleaned outline, or goes when the outline
                // became degenerate.
                lPOLY* outline = chain.head->outline();
                // The hole chain is unhooked while the outline takes its new contents and hung
                // back afterwards, so that the holes stay with the group.
                lPOLY* holes = outline->next;
                outline->next = nullptr;
                o.next = holes;
                outline->take_contents(o);
                outline->next = holes;
                if (outline->is_degenerate())
                    chain.head->free_holes(), outline->release_coords();
                chain.remove_empty();
                return;
            }
            groups_from_poly_list(a, simple);
        } else {
            // The edges of all pieces go into one chain, so that overlaps between different pieces
            // are found and not just those within one.
            EDGE_CHAIN c;
            for (const lPOLY& p : m) {
                EDGE_CHAIN e(p, false);
                c.edges.splice(c.edges.end(), e.edges);
            }
            std::list<lPOLY> n;
            if (remove_overlaps(c)) {
                std::list<lPOLY*> linked;
                connect_edge_chain(linked, c, 0, 0, 0);
                // The list holds plain pointers to polygons owned here: the contents are moved out
                // and the emptied object is deleted.
                for (lPOLY* p : linked) {
                    n.push_back(std::move(*p));
                    delete p;
                }
            } else {
                n = std::move(m);
            }
            for (lPOLY& p : n) {
                p.normalize(4, 3);
                if (p.is_degenerate())
                    continue;
                // Joining and normalizing can leave a ring that crosses itself, so each one is
                // tested again before it becomes a group.
                if (p.has_crossings(false)) {
                    std::list<lPOLY> simple = split_into_simple(p);
                    groups_from_poly_list(a, simple);
                } else {
                    std::list<lPOLY> one;
                    one.push_back(std::move(p));
                    groups_from_poly_list(a, one);
                }
            }
        }
    }
    // Invalid groups go before the grouping, so that a sliver or a ring out of range is not sorted
    // in as an outline or a hole.
    a.remove_if_fn([](lPOLYGROUP* g) { return is_invalid_group(*g); });
    normalize_group_chain(a, 1, 10);
    group_polygons(a, 5, true);
    lPOLYGROUP_CHAIN result;
    while (lPOLYGROUP* g = a.pop_front()) {
        std::unique_ptr<lPOLYGROUP> group(g);
        if (!group->holes()) {
            result.push_front(group.release());
            continue;
        }
        // A group with holes goes through the engine's difference, so that a hole reaching over
        // its outline cuts into it. One group can come back as several.
        lPOLYGROUP_CHAIN holes = holes_as_groups(*group);
        lPOLYGROUP_CHAIN alone;
        alone.push_front(group.release());
        lPOLYGROUP_CHAIN pieces = subtract_chain(alone, holes);
        result.splice_front(pieces.head);
        pieces.head = nullptr;
    }
    result.remove_empty();
    chain = std::move(result);
}

// The outline and each hole are untangled separately, and the holes are subtracted at the end. The
// work is done on a copy, so the given group stays as it is. An empty result means that nothing
// was left of the outline; repair_group and untangle_group_chain then keep the group they had.
lPOLYGROUP_CHAIN untangle_group(const lPOLYGROUP& group, uint8_t split_first, uint32_t tolerance) {
    POLY_OP_SCOPE scope;
    lPOLYGROUP copy(group);
    lPOLY* holes = copy.detach_holes();
    // Detached holes no longer belong to the copy; this frees them on every way out, exceptions
    // included.
    const std::unique_ptr<lPOLY, void (*)(lPOLY*)> hole_chain(holes, free_poly_chain);
    lPOLYGROUP_CHAIN s;
    s.assign_group(copy);
    untangle_outline(s, split_first, tolerance);
    if (s.is_empty())
        return s;
    regroup_chain(s, true);
    if (!holes)
        return s;
    lPOLYGROUP_CHAIN h;
    for (const lPOLY* p = holes; p; p = p->next) {
        lPOLYGROUP_CHAIN one;
        one.assign_polygon(*p);
        untangle_outline(one, split_first, tolerance);
        h.splice_front(one.head);
        one.head = nullptr;
    }
    return subtract_chain(s, h);
}

// No value means that the caller keeps the group it passed, which may have been oriented or
// cleaned in place. That is the answer for an empty group, for one without crossings and for one
// whose untangling left nothing.
std::optional<lPOLYGROUP_CHAIN> repair_group(lPOLYGROUP& group, uint8_t clean,
                                             uint8_t crossing_flag, uint8_t split_first,
                                             uint32_t tolerance) {
    clear_orientation_flags(group);
    group.orient(true);
    if (group.is_empty())
        return std::nullopt;
    if (!group.has_crossings(crossing_flag != 0)) {
        // A clean that changed the group may have altered its rings, so their orientation is
        // worked out afresh.
        if (clean && group.clean(1, 10)) {
            clear_orientation_flags(group);
            group.orient(true);
        }
        return std::nullopt;
    }
    lPOLYGROUP_CHAIN r = untangle_group(group, split_first, tolerance);
    if (r.is_empty())
        return std::nullopt;
    if (clean)
        normalize_group_chain(r, 1, 10);
    clear_orientation_flags(r);
    r.orient(true);
    return r;
}

void repair_groups(lPOLYGROUP_CHAIN& chain, uint8_t clean, uint8_t crossing_flag,
                   uint8_t split_first, uint32_t tolerance) {
    // The work runs on a copy and the chain is replaced at the end, so an exception on the way
    // leaves it as it was.
    lPOLYGROUP_CHAIN work(chain);
    lPOLYGROUP_CHAIN accumulator;
    while (lPOLYGROUP* g = work.pop_front()) {
        std::unique_ptr<lPOLYGROUP> group(g);
        std::optional<lPOLYGROUP_CHAIN> r =
            repair_group(*group, clean, crossing_flag, split_first, tolerance);
        if (r) {
            r->remove_empty();
            accumulator.splice_front(r->head);
            r->head = nullptr;
        } else {
            accumulator.push_front(group.release());
        }
    }
    chain = std::move(accumulator);
}

// Returns false, with the chain untouched, when there are no crossings. Otherwise the groups are
// rebuilt in rounds: crossings resolved first unless split_first is set, then the repair, a clean
// with a second repair if it changed something, and last the engine for what still crosses.
bool repair_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t tolerance, uint8_t split_first) {
    if (!chain.has_crossings(false))
        return false;
    lPOLYGROUP_CHAIN work(chain);
    if (!split_first) {
        work.orient(true);
        lPOLYGROUP_CHAIN accumulator;
        while (lPOLYGROUP* g = work.pop_front()) {
            const std::unique_ptr<lPOLYGROUP> group(g);
            lPOLYGROUP_CHAIN rebuilt = resolve_crossings(*group);
            accumulator.splice_front(rebuilt.head);
            rebuilt.head = nullptr;
        }
        work = std::move(accumulator);
    }
    repair_groups(work, 1, 0, split_first, tolerance);
    if (!work.is_empty()) {
        bool changed = false;
        // The clean stands before the ||, so it runs for every group; the other way round, the
        // first change would stop the cleaning of the rest.
        for (lPOLYGROUP* g = work.head; g; g = g->next)
            changed = g->clean(2, 10) || changed;
        // Cleaning moves vertices and can bring new crossings, hence the second repair.
        if (changed)
            repair_groups(work, 1, 0, split_first, tolerance);
        work.remove_empty();
    }
    settle_remaining_crossings(work);
    chain = std::move(work);
    return true;
}

// Unlike repair_group_chain this neither cleans nor settles what remains: groups without
// crossings, and those whose untangling gives nothing, pass through unchanged.
void untangle_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t tolerance) {
    lPOLYGROUP_CHAIN work(chain);
    lPOLYGROUP_CHAIN out;
    while (lPOLYGROUP* g = work.pop_front()) {
        std::unique_ptr<lPOLYGROUP> group(g);
        if (group->has_crossings(false)) {
            lPOLYGROUP_CHAIN r = untangle_group(*group, 0, tolerance);
            if (!r.is_empty()) {
                out.splice_front(r.head);
                r.head = nullptr;
                continue;
            }
        }
        out.push_front(group.release());
    }
    chain = std::move(out);
}

lPOLYGROUP_CHAIN untangle(const lPOLYGROUP& group, uint32_t tolerance) {
    return untangle_group(group, 0, tolerance);
}

// The result tells whether crossings were found and a repair was run. It is a single round of
// repair_groups, without the engine's final settling that repair_group_chain adds.
bool make_valid(lPOLYGROUP_CHAIN& chain) {
    if (!chain.has_crossings(false))
        return false;
    repair_groups(chain, 1, 0, 0, 10);
    return true;
}
