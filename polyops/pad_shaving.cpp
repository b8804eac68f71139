/*
 * Cuts pads back to a clearance in two ways. In the first, collect_pads_and_trace gathers the
 * elements and pad_shaving_polygons returns the overlaps of the pads with the widened trace. In
 * the second, collect_shave_pair, plan_pair_shave and apply_pair_shave run in that order: the plan
 * holds the new outlines, and applying hands them over to the database. The collectors and the
 * planner return null for success and a refusal text otherwise, so test that before using what
 * they filled.
 */
#include "polyops/pad_shaving.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/region_visitors.h"
#include "foundation/units.h"
#include "geometry//lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/pkPOLY.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

// The output is cleared first but filled during the walk, so after a refusal it can hold part of
// the selection. The layer refusal is tested before the one for a second trace and wins when both
// are found.
const char* collect_pads_and_trace(PADS_AND_TRACE& out) {
    out = {};
    const char* refusal = nullptr;
    bool second_trace = false;
    inspect_table_regions(ELEMENT_TABLES[1], [&](const REGION* r) {
        if (refusal)
            return REGION_CHAIN::STOP_LIST;
        if (r->kind == KIND_SR || r->kind == KIND_TEXT || r->is_scratch())
            return REGION_CHAIN::SKIP;
        const int layer = r->layer();
        if (out.layer != 0 && layer != out.layer) {
            refusal = "Selection should be in one layer only";
            return REGION_CHAIN::STOP_LIST;
        }
        out.layer = layer;
        REGION* group = const_cast<REGION*>(r);
        if (r->kind == KIND_PAD) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                out.pads.push_back(DBP{group, i});
        } else if (r->kind == KIND_TRACE && !out.trace.region && r->item_count() == 1) {
            out.trace = DBP{group, r->first_item()};
        } else {
            // Reached for a second trace, for a trace group that does not hold exactly one item,
            // and for a group of another kind; one refusal text covers them all.
            second_trace = true;
            return REGION_CHAIN::STOP_LIST;
        }
        return REGION_CHAIN::SKIP;
    });
    if (refusal)
        return refusal;
    if (second_trace)
        return "Selection should contain pads and one trace only";
    if (out.pads.empty())
        return "There are no pads in the selection";
    if (out.trace.empty())
        return "There is no trace in the selection";
    return nullptr;
}

int pad_shaving_polygons(const PADS_AND_TRACE& plan, int32_t gap, lPOLYGROUP_CHAIN& out) {
    const std::unique_ptr<lPOLYGROUP_CHAIN> trace = outline(plan.trace);
    if (!trace)
        return 0;
    // The offset width is a diameter: twice the gap grows the band by the gap on each side.
    offset_group_chain(*trace, 2 * gap, false);
    if (trace->is_empty())
        return 0;
    // A width as well: the pieces grow by half of it.
    const int32_t hair =
        std::min<int32_t>(gap / 20, static_cast<int32_t>(std::lround(0.1 * g_user_unit_factor)));
    int kept = 0;
    for (const DBP& pad : plan.pads) {
        std::unique_ptr<lPOLYGROUP_CHAIN> piece = outline(pad);
        if (!piece)
            continue;
        for (const lPOLYGROUP* t = trace->head; t; t = t->next) {
            // Cut in a copy, because the whole pad outline is needed again for the next group of
            // the trace.
            lPOLYGROUP_CHAIN cut(*piece);
            cut.combine_each_with(*t);
            cut.remove_empty();
            if (cut.is_empty())
                continue;
            // With a gap of 200 the hair is 200 / 20 = 10, unless the unit cap is lower, and the
            // piece grows by 5 on each side; a gap below 20 gives a hair of 0.
            offset_group_chain(cut, hair, false);
            // Counted before the splice. The groups then belong to `out`, and the head is cleared
            // so that two chains do not hold them.
            kept += cut.count();
            out.splice_front(cut.head);
            cut.head = nullptr;
        }
    }
    return kept;
}

const char* collect_shave_pair(SHAVE_PAIR& out) {
    out = {};
    static const char* const k_refusal = "Select two pads, or a pad and a trace, in one layer";
    std::vector<DBP> chosen;
    int layer = 0;
    bool other = false;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l) {
        if (!ELEMENT_TABLES[1].layers[l].is_visible())
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf()) {
                    other = true;
                    continue;
                }
                // Collecting stops at three items, enough to prove that there are not exactly two.
                for (ITEM_LINK* i = r->first_item(); i && chosen.size() <= 2; i = i->next) {
                    if (layer != 0 && l != layer)
                        other = true;
                    layer = l;
                    chosen.push_back(DBP{r, i});
                }
            }
    }
    if (other || chosen.size() != 2)
        return k_refusal;
    const int a = chosen[0].kind(), b = chosen[1].kind();
    const auto stroke = [](int k) { return k == KIND_TRACE || k == KIND_ARC; };
    // The order is that of the walk: trace then pad, or pad then pad, makes the second one the
    // pad; pad then trace makes it the first. Two traces match neither branch.
    if (b == KIND_PAD && (a == KIND_PAD || stroke(a))) {
        out.pad = chosen[1];
        out.partner = chosen[0];
    } else if (a == KIND_PAD && stroke(b)) {
        out.pad = chosen[0];
        out.partner = chosen[1];
    } else {
        return k_refusal;
    }
    return nullptr;
}

namespace {

// The group cut flat: everything beyond the line through `at`, square to the unit direction
// `u`, is taken away; the largest piece is kept (null when nothing remains).
std::unique_ptr<lPOLYGROUP> cut_beyond(const lPOLYGROUP& group, dPOINT at, dPOINT u) {
    // No point of the box is further from `at` than the diagonal plus the distance from `at` to
    // one corner, so a knife of this reach covers everything beyond the line. For a box
    // (0,0)-(300,400) and `at` (300,0) it is 500 + 300 + 10 = 810.
    const lRECT box = group.polygons->box;
    const double reach = std::hypot(double(box.xmax) - box.xmin, double(box.ymax) - box.ymin) +
                         std::hypot(at.x - box.xmin, at.y - box.ymin) + 10;
    const dPOINT n(-u.y, u.x);
    const auto corner = [&](double along, double across) {
        return lPOINT(static_cast<int32_t>(std::lround(at.x + u.x * along + n.x * across)),
                      static_cast<int32_t>(std::lround(at.y + u.y * along + n.y * across)));
    };
    const lPOINT knife[] = {corner(0, -reach), corner(reach, -reach), corner(reach, reach),
                            corner(0, reach)};
    auto cutter = std::make_unique<lPOLYGROUP>(lPOLY(knife, 4));
    cutter->orient(true);
    pkPOLY a(std::make_unique<lPOLYGROUP>(group));
    pkPOLY b(std::move(cutter));
    std::list<lPOLYGROUP*> pieces;
    const int result = subtract_group(pieces, a, b);
    lPOLYGROUP_CHAIN kept;
    // Result 0 gives back a copy of the whole group and 1 means that nothing is left; other
    // results go on to the piece list.
    if (result == 0)
        return std::make_unique<lPOLYGROUP>(group);
    if (result == 1)
        return nullptr;
    kept.push_list_values(pieces);
    kept.remove_empty();
    // The largest piece is taken out of the chain so that it outlives `kept`; the other pieces
    // stay behind.
    lPOLYGROUP* largest = kept.detach_largest();
    if (largest)
        largest->orient(true);
    return std::unique_ptr<lPOLYGROUP>(largest);
}

} // namespace

const char* plan_pair_shave(const SHAVE_PAIR& pair, int32_t gap, SHAVE_CUTS& out) {
    out = {};
    const std::unique_ptr<lPOLYGROUP_CHAIN> pad = outline(pair.pad);
    const std::unique_ptr<lPOLYGROUP_CHAIN> partner = outline(pair.partner);
    if (!pad || !partner || pad->count() != 1 || partner->count() != 1)
        return "Pad shape is too complex";
    pkPOLY a(std::make_unique<lPOLYGROUP>(*pad->head));
    pkPOLY b(std::make_unique<lPOLYGROUP>(*partner->head));
    a.distance_to(b);
    // Copied at once, since the pair is a global that another distance query could overwrite.
    const END_PTS closest = g_closest_pair; // the pad's point first
    // The fraction is cut off: outlines 99.7 apart count as 99, so a gap of 100 still shaves them.
    out.distance = static_cast<int32_t>(segment_length(closest));
    if (out.distance >= gap)
        return "Gap is already large enough";
    // The direction from the pad to its partner; through the pad's centre when they touch.
    const lPOINT from = out.distance > 0 ? closest.p1 : pair.pad.center();
    dPOINT u(double(closest.p2.x) - from.x, double(closest.p2.y) - from.y);
    const double len = std::hypot(u.x, u.y);
    if (!(len > 0))
        return "Pad shape is too complex";
    u = dPOINT(u.x / len, u.y / len);
    const bool pad_partner = pair.partner.kind() == KIND_PAD;
    // The pads share the missing clearance; a trace leaves it all to the pad.
    const double depth = pad_partner ? (gap - out.distance) / 2.0 : double(gap - out.distance);
    // With gap 100, distance 40 and closest points (0,0) and (40,0), two pads give up 30 each and
    // are cut at x = -30 and x = 70, 100 apart. Beside a trace the pad alone is cut, at x = -60.
    out.pad =
        cut_beyond(*pad->head, dPOINT(closest.p1.x - u.x * depth, closest.p1.y - u.y * depth), u);
    if (pad_partner)
        out.partner = cut_beyond(*partner->head,
                                 dPOINT(closest.p2.x + u.x * depth, closest.p2.y + u.y * depth),
                                 dPOINT(-u.x, -u.y));
    return nullptr;
}

// Cuts are matched by item pointer, so the pair must still name the items the walk meets. A null
// cut, as when nothing of the pad would remain, leaves that pad in place.
int apply_pair_shave(const SHAVE_PAIR& pair, SHAVE_CUTS& cuts) {
    int replaced = 0;
    run_element_operation([] { return g_current_block->kind == KIND_PAD ? ACT_KEEP : ACT_SKIP; },
                          [&] {
                              std::unique_ptr<lPOLYGROUP>* cut =
                                  g_walk_cursor.item == pair.pad.item       ? &cuts.pad
                                  : g_walk_cursor.item == pair.partner.item ? &cuts.partner
                                                                            : nullptr;
                              if (!cut || !*cut)
                                  return ACT_KEEP;
                              // Taken while the cursor still names the pad. The store reads its
                              // props, so the pad may go only afterwards, through ACT_DELETE.
                              auto* pad = static_cast<PAD_ITEM*>(g_walk_cursor.item);
                              // Storing moves the walk cursor onto the new polygon; the engine
                              // is to delete the pad.
                              CURRENT_ELEMENT_SAVER saver;
                              // Put back on the normal and the exception path alike, or later
                              // inserts would still see table 2 as their target.
                              const uint8_t saved_target = g_target_table;
                              g_target_table = 2;
                              try {
                                  add_polygons_with_props(cut->release(), &pad->props);
                              } catch (...) {
                                  g_target_table = saved_target;
                                  throw;
                              }
                              g_target_table = saved_target;
                              ++replaced;
                              return ACT_DELETE;
                          });
    return replaced;
}
