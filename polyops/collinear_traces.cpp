/*
 * Shortens the selected traces by joining pieces that continue each other. The command points the
 * global target table at the pending table and runs the merge, which collects trace groups, sorts
 * them and hands each run of equal groups to the segment search. The search only fills two lists,
 * originals to drop and segments to add. New traces go to the pending table run by run, while the
 * originals are deleted together at the end. The commit comes last, and only if the deletion
 * succeeded.
 */
#include "polyops/collinear_traces.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "geometry/BOX_TREE.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

namespace {

struct SEGMENT_ITEM {
    END_PTS seg;
    DBP element; // empty for a segment made by a merge
    lRECT box;

    SEGMENT_ITEM(const END_PTS& s, const DBP& e) : seg(s), element(e), box(END_PTS(s)) {}
    double length() const {
        const double dx = double(seg.p2.x) - seg.p1.x, dy = double(seg.p2.y) - seg.p1.y;
        // One difference is zero here, so the sum is the length apart from its sign.
        if (dx == 0 || dy == 0)
            return std::fabs(dx + dy);
        return std::hypot(dx, dy);
    }
};

// Distance of p from the infinite line through s (from s's first end for a point segment).
double line_distance(const END_PTS& s, lPOINT p) {
    const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
    const double px = double(p.x) - s.p1.x, py = double(p.y) - s.p1.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return std::hypot(px, py);
    // The cross product divided by the length is the height over the line: for (0,0)-(10,0) and p
    // = (5,2) it is |10*2 - 0*5| / 10 = 2.
    return std::fabs(dx * py - dy * px) / len;
}

bool box_inside(const lRECT& inner, const lRECT& outer) {
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

// The comparisons include equality, because traces that only touch end to end share no more than a
// point, and a horizontal trace's box has no height.
bool boxes_meet(const lRECT& a, const lRECT& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Expects two segments already found to be nearly in line; boxes alone would not tell crossing
// segments apart. The result's ends are always ends of c or k, so it never reaches outside their
// common box.
END_PTS merged_segment(const SEGMENT_ITEM& c, const SEGMENT_ITEM& k) {
    if (box_inside(c.box, k.box))
        return k.seg;
    if (box_inside(k.box, c.box))
        return c.seg;
    lRECT u = c.box;
    u.include(k.box);
    const lPOINT candidates[4] = {c.seg.p1, c.seg.p2, k.seg.p2, k.seg.p1};
    std::vector<lPOINT> corners;
    // Segments in line span their common box from corner to corner: (0,0)-(10,10) and
    // (8,8)-(20,20) give (0,0)-(20,20). A point equal to the first corner is skipped, or two
    // segments sharing an end could yield a point.
    for (lPOINT p : candidates)
        if ((p.x == u.xmin || p.x == u.xmax) && (p.y == u.ymin || p.y == u.ymax))
            if (corners.empty() || corners.front() != p)
                corners.push_back(p);
    if (corners.size() >= 2)
        return END_PTS(corners[0], corners[1]);
    // Slightly off the line, no end need sit on a corner: the two ends farthest apart.
    END_PTS best = c.seg;
    double far = -1;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const double d = std::hypot(double(candidates[i].x) - candidates[j].x,
                                        double(candidates[i].y) - candidates[j].y);
            if (d > far) {
                far = d;
                best = END_PTS(candidates[i], candidates[j]);
            }
        }
    return best;
}

// The order of trace groups: layer, sublayer number, then equal apertures together, else slot.
int compare_trace_regions(const REGION* a, const REGION* b) {
    if (a->layer() != b->layer())
        return a->layer() < b->layer() ? -1 : 1;
    if (a->sublayer_number() != b->sublayer_number())
        return a->sublayer_number() < b->sublayer_number() ? -1 : 1;
    const APERTURE* pa = aperture_of_slot(a->slot);
    const APERTURE* pb = aperture_of_slot(b->slot);
    if (a->slot == b->slot || (pa && pb && pa->same_as(*pb, 0)))
        return 0;
    return a->slot < b->slot ? -1 : 1;
}

} // namespace

void merge_segment_set(const DBP_LIST& set, DBP_LIST& replaced, std::vector<END_PTS>& added) {
    // A list keeps its items in place while merged segments are appended; a vector could move them
    // and leave the tree with dangling pointers.
    std::list<SEGMENT_ITEM> items; // the tree's entries point into this list
    lRECT bounds;
    for (const DBP& d : set.items) {
        items.emplace_back(d.segment(), d);
        bounds.include(items.back().box);
    }
    BOX_TREE tree;
    tree.init(bounds, uint32_t(items.size()));
    for (SEGMENT_ITEM& s : items)
        tree.insert({nullptr, &s, s.box});

    // Looks the item up by its box, so the box must stay as it was when inserted.
    auto take_out = [&tree](SEGMENT_ITEM* item) {
        tree.remove_if([item](BOX_TREE_ENTRY& e) { return e.item == item; }, item->box);
    };
    // Each pass leaves one entry fewer, taking out either one or two and putting one back, so the
    // loop ends.
    while (tree.count() > 0) {
        SEGMENT_ITEM* c = nullptr;
        tree.walk_until([&c](BOX_TREE_ENTRY& e) {
            c = static_cast<SEGMENT_ITEM*>(e.item);
            return true;
        });
        if (!c)
            break;
        // Out of the tree before the search, or c would find itself as its own neighbour.
        take_out(c);
        // Length 4 gives t = 1 and grow = 1; length 100 gives t = 1.5 and grow = 2.
        const double t = std::min(0.25 * c->length(), 1.5);
        const int32_t grow = int32_t(std::lround(t));
        lRECT query = c->box;
        query.xmin -= grow;
        query.ymin -= grow;
        query.xmax += grow;
        query.ymax += grow;
        SEGMENT_ITEM* k = nullptr;
        tree.any_entry(
            [&](BOX_TREE_ENTRY& e) {
                auto* s = static_cast<SEGMENT_ITEM*>(e.item);
                if (!boxes_meet(s->box, query))
                    return false;
                // The candidate's own length also limits the offset, so a short stub standing
                // across the line is refused: at length 2 the limit is 0.5, and its far end lies 2
                // away.
                const double limit = std::min(0.25 * s->length(), t);
                if (line_distance(c->seg, s->seg.p1) > limit ||
                    line_distance(c->seg, s->seg.p2) > limit)
                    return false;
                k = s;
                return true;
            },
            query);
        // Nothing extends c, so it is final. An original stays as it is; only a merged segment has
        // to be created.
        if (!k) {
            if (c->element.empty())
                added.push_back(c->seg);
            continue;
        }
        take_out(k);
        const END_PTS merged = merged_segment(*c, *k);
        // Merged intermediates carry no element, so only original traces are listed for deletion.
        if (!c->element.empty())
            replaced.items.push_back(c->element);
        if (!k->element.empty())
            replaced.items.push_back(k->element);
        items.emplace_back(merged, DBP{});
        tree.insert({nullptr, &items.back(), items.back().box});
    }
}

int merge_collinear_traces() {
    std::vector<REGION*> groups;
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l < 256; ++l)
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE && r->first_item())
                    groups.push_back(r);
    std::stable_sort(groups.begin(), groups.end(), [](const REGION* a, const REGION* b) {
        return compare_trace_regions(a, b) < 0;
    });
    // Deletion waits until after the loop, since later passes still read the regions held in
    // groups.
    DBP_COLLECTION replaced;
    for (size_t i = 0; i < groups.size();) {
        size_t j = i + 1;
        while (j < groups.size() && compare_trace_regions(groups[i], groups[j]) == 0)
            ++j;
        DBP_LIST set;
        for (size_t g = i; g < j; ++g)
            set.add_region_items(groups[g]);
        DBP_LIST gone;
        std::vector<END_PTS> added;
        merge_segment_set(set, gone, added);
        replaced.items.insert(replaced.items.end(), gone.items.begin(), gone.items.end());
        if (!added.empty()) {
            // The new traces take layer, sublayer and aperture slot from the run's first group,
            // even where other groups use an equal aperture in another slot.
            EL_PLACE place = EL_PLACE::of_region(groups[i]);
            place.table = g_target_table;
            place.add_region(KIND_TRACE, groups[i]->slot);
            for (const END_PTS& s : added)
                if (s.p1 != s.p2)
                    add_trace_item(s);
        }
        i = j;
    }
    if (replaced.items.empty())
        return 0;
    return delete_listed_elements(replaced);
}

int merge_collinear_traces_command() {
    if (!confirm_selection_without_sr())
        return -1;
    int deleted = 0;
    int added = 0;
    {
        const BUSY_GUARD busy(1);
        UndoStepScope undo;
        const int saved_target = g_target_table;
        g_target_table = 3;
        deleted = merge_collinear_traces();
        g_target_table = saved_target;
        // Traces already added are still pending; left there, a later commit would place them
        // beside the originals.
        if (deleted < 0) {
            clear_pending_tables();
            return -1;
        }
        // Runs while the undo scope is open, so that additions and deletions belong to one step.
        added = commit_pending_redraw(true, true, false);
    }
    if (deleted == 0)
        show_status("There were no collinear, extending traces in the selection");
    else
        show_status("%d traces replaced with %d", deleted, added);
    return deleted;
}
