/*
 * Lowers the number of switches between paint parts (odd numbers) and scratch parts (even numbers)
 * on the layers of the selection, and can restack parts. A run first moves selected elements to
 * lower parts of the same polarity and commits, then reads the new order to plan deletions and
 * hole cuts, and applies that plan in a second walk. The plan identifies elements by their item
 * pointers, so nothing may change the tables between planning and applying. Table 1 holds the
 * selected elements and table 0 the unselected ones; changes go to table 3 or 2 until
 * commit_pending. The single-layer entry lends a layer's unselected elements to table 1 for the
 * run, takes them back, and then closes gaps in the part numbers.
 */
#include "editing/polarity_optimize.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/TARGET_TABLE_SCOPE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polysets/GRP_QT.h"
#include "polysets/pkPOLY.h"

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Two parts can share a level only when this gives the same answer for both, because paint over
// paint or scratch over scratch looks the same in either order.
bool is_paint_number(int number) {
    return (number & 1) != 0;
}

// One outline group placed at a level, with the element it came from.
struct PLACED {
    // Owned here, which makes the entry movable but not copyable.
    std::unique_ptr<pkPOLY> poly;
    // Already widened by group_box, so a disjoint box rules out a meeting without the costlier
    // outline test.
    lRECT box;
    // Not owned. It also serves as the map key that leads from a met paint group back to its
    // element.
    ITEM_LINK* source = nullptr;
    bool from_polygon = false; // the element is a polygon (a hole can be cut into it)
};

// The groups of a level share one polarity, because elements change level only in steps of two.
struct LEVEL {
    int number = 0;
    std::vector<PLACED> placed;
};

// The margin is half the longer side plus 2: a box of 100 by 40 grows by 52 on each side. Too
// large a box only costs an extra outline test, while too small a one would hide a real meeting.
lRECT group_box(const lPOLYGROUP& g) {
    lRECT box;
    poly_chain_bbox(box, g.polygons);
    // Arc bulges lie outside the vertex box: a margin keeps touching outlines in the search.
    const int32_t r = std::max(box.xmax - box.xmin, box.ymax - box.ymin) / 2 + 2;
    box.xmin -= r;
    box.ymin -= r;
    box.xmax += r;
    box.ymax += r;
    return box;
}

// Copies the group, because the callers' outline chains end with the element being visited while
// the entry lives on in its level or paint list.
PLACED place_group(const lPOLYGROUP& g, ITEM_LINK* source, bool from_polygon) {
    PLACED p;
    p.box = group_box(g);
    p.poly = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(g));
    p.source = source;
    p.from_polygon = from_polygon;
    return p;
}

// How the probe meets the placed groups: the number of groups it meets (stopping at `stop`)
// and the last one met.
int count_meeting(pkPOLY& probe, const lRECT& box, std::vector<PLACED>& placed, int stop,
                  PLACED** last, INTERACTION_RESULT* how) {
    // With `stop` at 1 this is a plain yes or no test that ends at the first meeting. `last` and
    // `how` may be null, and they are left untouched when nothing is met.
    int n = 0;
    for (PLACED& p : placed) {
        if (p.box.is_disjoint(box))
            continue;
        const INTERACTION_RESULT i = probe.interaction(*p.poly);
        if (i == INTERACTION_APART)
            continue;
        ++n;
        if (last)
            *last = &p;
        // Overwritten at each meeting, so it describes the same group as `last`.
        if (how)
            *how = i;
        if (n >= stop)
            break;
    }
    return n;
}

// The state of one run: the levels of the layer being worked on, lowest first; a level's number
// is its part number in the new numbering (odd paint, even scratch).
struct POLARITY_LEVELS {
    // The numbers are consecutive without gaps; level() relies on this to turn a number into an
    // index.
    std::vector<LEVEL> levels;
    int layer = 0;
    int top_level = 0;
    int first_level = 0;

    // Restarts the numbering at the bottom by polarity alone: a layer whose first part is 5 starts
    // at level 1, one whose first part is 4 starts at level 2.
    void begin_layer(int part, int part_layer) {
        levels.clear();
        const bool new_layer = part_layer != layer;
        layer = part_layer;
        top_level = is_paint_number(part) ? 0 : 1;
        push_level();
        if (new_layer)
            first_level = top_level;
    }
    void push_level() {
        ++top_level;
        levels.push_back(LEVEL{top_level, {}});
    }
    // The caller must leave at least one level, since level() and top() read the ends of the
    // vector.
    void pop_level() {
        --top_level;
        levels.pop_back();
    }
    // `number` must lie between the front level's number and top_level; there is no range check.
    LEVEL& level(int number) { return levels[size_t(number - levels.front().number)]; }
    LEVEL& top() { return levels.back(); }
};

// The layers to leave alone: shown layers of the selection whose unselected table has elements.
std::set<int> layers_with_unselected_elements() {
    // Renumbering only the selected elements could change their order against unselected ones in
    // the same layer, and with it the picture. The set is sorted, so its first entry is the lowest
    // such layer.
    std::set<int> out;
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    for (int l = 1; l <= sel.highest_layer && l < 256; ++l)
        if (sel.layers[l].is_shown() && sel.layers[l].count > 1 &&
            ELEMENT_TABLES[0].layers[l].has_data())
            out.insert(l);
    return out;
}

int selected_element_count() {
    int n = 0;
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    for (int l = 1; l <= sel.highest_layer && l < 256; ++l)
        if (sel.layers[l].is_shown())
            n += sel.layers[l].count_elements();
    return n;
}

// Pass 1: every selected element renumbered to the lowest level the picture allows.
int place_elements(const std::set<int>& skipped, int& countdown) {
    // The levels grow while the walk runs, so the result depends on the parts of a layer arriving
    // in drawing order, lowest first. The first callback follows layer and polarity changes, the
    // second places each element.
    POLARITY_LEVELS levels;
    ELEMENT_OUTLINER outliner;
    int renumbered = 0;
    const bool ok = run_element_operation(
        [&]() -> ACT_V {
            REGION* r = g_current_block;
            const EL_PLACE place = EL_PLACE::of_region(r);
            if (!r->is_leaf() || skipped.count(place.layer))
                return ACT_SKIP;
            // The polarity is compared with the top level, not with the previous part number, so
            // neighbouring parts of equal polarity share a level: parts 1, 2, 4, 5 open levels 1,
            // 2, 2, 3 when nothing sinks.
            if (place.layer != levels.layer) {
                levels.begin_layer(place.sublayer, place.layer);
                show_progress("Optimizing in layer %d: ", place.layer);
            } else if (is_paint_number(place.sublayer) != is_paint_number(levels.top_level)) {
                // Stepping back also gives the right polarity, as levels alternate: if all paint
                // meant for level 3 sank to level 1, the next scratch part continues at level 2.
                show_progress("Optimizing in layer %d: %d", place.layer, --countdown);
                // An empty top level is dropped, unless it is the only one left.
                if (!levels.top().placed.empty() || levels.levels.size() == 1)
                    levels.push_level();
                else
                    levels.pop_level();
            }
            return ACT_KEEP;
        },
        [&]() -> ACT_V {
            REGION* r = g_current_block;
            const int part = g_element_value.sublayer;
            lPOLYGROUP_CHAIN outline;
            outliner.add_item(*r, g_walk_cursor.item, lPOINT{0, 0}, outline);
            outline.remove_empty();
            // The search starts at the top level, which the region callback has already matched to
            // this part's polarity.
            int L = levels.top_level;
            if (outline.is_empty()) {
                // An element without an outline covers nothing, so it can go to the lowest level
                // of its polarity: with first_level 1, paint goes to 1 and scratch to 2. It is not
                // entered in the levels.
                L = is_paint_number(part) == is_paint_number(levels.first_level)
                        ? levels.first_level
                        : levels.first_level + 1;
            } else {
                std::vector<PLACED> mine;
                for (const lPOLYGROUP* g = outline.head; g; g = g->next)
                    mine.push_back(place_group(*g, g_walk_cursor.item, r->kind == KIND_POLYGON));
                // To sink two levels an element must pass only the level between, which has the
                // opposite polarity. Paint at level 5 that misses the scratch of level 4 drops to
                // 3; if it meets scratch of level 2, it stays at 3. The bound keeps L from falling
                // below first_level.
                while (L > levels.first_level + 1) {
                    LEVEL& below = levels.level(L - 1);
                    bool meets = false;
                    // All groups of the element move together, so one group that meets the level
                    // below holds the whole element.
                    for (PLACED& m : mine)
                        if (count_meeting(*m.poly, m.box, below.placed, 1, nullptr, nullptr)) {
                            meets = true;
                            break;
                        }
                    if (meets)
                        break;
                    L -= 2;
                }
                // A level below the layer's lowest (an empty first level was kept) is made.
                while (L < levels.levels.front().number)
                    L += 2;
                // Recorded even when the number stays the same, because later elements must be
                // tested against everything already placed.
                for (PLACED& m : mine)
                    levels.level(L).placed.push_back(std::move(m));
            }
            if (L == part)
                return ACT_KEEP;
            ++renumbered;
            // The old state is recorded before the part number is overwritten; unchanged elements
            // have returned above and add nothing to the undo data.
            undo_record_current_item(1);
            g_element_value.sublayer = L;
            return ACT_MOVE;
        });
    if (!ok)
        throw KRV_EXCEPTION("");
    // The new order must be in the tables before plan_finishing reads them.
    commit_pending(true, false);
    return renumbered;
}

// Pass 2 read first: which scratch elements clear nothing, and which become holes of a paint
// polygon element (the cut tried on a copy: a cut that splits the polygon keeps both).
struct FINISHING {
    std::set<const ITEM_LINK*> deleted;
    std::map<ITEM_LINK*, lPOLYGROUP> cut_polygons; // paint element -> its new geometry
    int merged = 0;
};

// Only reads the tables. Candidate holes are gathered per paint polygon over all layers, then
// tried on copies at the end.
FINISHING plan_finishing(const std::set<int>& skipped) {
    FINISHING plan;
    ELEMENT_OUTLINER outliner;
    std::map<ITEM_LINK*, lPOLYGROUP_CHAIN> cut_map;
    // The scratch elements behind each set of cutters; they are deleted only if that cut succeeds.
    std::map<ITEM_LINK*, std::vector<const ITEM_LINK*>> cut_sources;
    std::map<ITEM_LINK*, const POLY_ITEM*> paint_items;
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    for (int l = 1; l <= sel.highest_layer && l < 256; ++l) {
        const LAYER_DATA& layer = sel.layers[l];
        if (!layer.is_shown() || skipped.count(l))
            continue;
        show_progress("Finalizing layer %d", l);
        std::vector<PLACED> paint; // every paint part below the scratch part being looked at
        for (SUBLAYER* s = layer.head; s; s = s->next) {
            const bool is_paint = is_paint_number(s->number);
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || !r->is_visible())
                    continue;
                for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
                    // An abort leaves by exception. No part of the plan has been applied by then,
                    // but the renumbering of the first pass is already committed.
                    throw_if_user_abort();
                    lPOLYGROUP_CHAIN outline;
                    outliner.add_item(*r, item, lPOINT{0, 0}, outline);
                    outline.remove_empty();
                    // Elements without an outline take no part here and are not deleted.
                    if (outline.is_empty())
                        continue;
                    if (is_paint) {
                        // Since the parts are read in list order, a scratch part is tested only
                        // against paint gathered before it; later paint is unaffected by it.
                        for (const lPOLYGROUP* g = outline.head; g; g = g->next)
                            paint.push_back(place_group(*g, item, r->kind == KIND_POLYGON));
                        if (r->kind == KIND_POLYGON)
                            paint_items[item] = static_cast<const POLY_ITEM*>(item);
                        continue;
                    }
                    // The paint groups the scratch outline meets, up to two.
                    std::vector<PLACED*> met;
                    INTERACTION_RESULT how = INTERACTION_APART;
                    for (const lPOLYGROUP* g = outline.head; g && met.size() < 2; g = g->next) {
                        PLACED probe = place_group(*g, item, false);
                        for (PLACED& p : paint) {
                            if (p.box.is_disjoint(probe.box))
                                continue;
                            // The scratch group is the first operand, so INTERACTION_FIRST_INSIDE
                            // means scratch inside paint, not the reverse.
                            const INTERACTION_RESULT i = probe.poly->interaction(*p.poly);
                            if (i == INTERACTION_APART)
                                continue;
                            // Two counts are enough to rule out a hole. One paint group can be
                            // counted twice, when two groups of the scratch element meet it.
                            met.push_back(&p);
                            how = i;
                            if (met.size() >= 2)
                                break;
                        }
                    }
                    // Pointers into `paint` remain valid here, because the list does not grow
                    // while a scratch element is examined.
                    PLACED* last = met.empty() ? nullptr : met.back();
                    if (met.empty()) {
                        plan.deleted.insert(item);
                        continue;
                    }
                    // Only read after the KIND_POLYGON test below has passed.
                    const auto* scratch = static_cast<const POLY_ITEM*>(item);
                    // A hole replaces the scratch exactly only if the scratch is one polygon
                    // without holes, lying wholly inside the single paint group it meets. If it
                    // crossed the edge or met a second paint group, one hole could not stand for
                    // it.
                    if (met.size() == 1 && r->kind == KIND_POLYGON && !scratch->group.holes() &&
                        outline.count() == 1 && last->from_polygon &&
                        how == INTERACTION_FIRST_INSIDE) {
                        // The chain gets its own copy; the scratch element keeps its geometry in
                        // case the cut is given up.
                        cut_map[last->source].push_front(new lPOLYGROUP(scratch->group));
                        cut_sources[last->source].push_back(item);
                    }
                }
            }
        }
    }
    // All cutters of a polygon are tried together: if three scratches lie in one polygon and the
    // joint cut throws, all three stay, even if one alone would have worked.
    for (auto& [paint_item, cutters] : cut_map) {
        auto it = paint_items.find(paint_item);
        if (it == paint_items.end())
            continue;
        lPOLYGROUP cut(it->second->group);
        try {
            cut_group(cut, cutters);
        } catch (const KRV_EXCEPTION&) {
            continue; // the polygon would fall apart: both stay as they are
        }
        if (cut.is_empty())
            continue;
        for (const ITEM_LINK* s : cut_sources[paint_item])
            plan.deleted.insert(s);
        plan.merged += int(cut_sources[paint_item].size());
        plan.cut_polygons.emplace(paint_item, std::move(cut));
    }
    return plan;
}

// Looks up each visited item by pointer in the plan. An empty plan returns before the walk, so
// nothing is committed.
int apply_finishing(FINISHING& plan) {
    if (plan.deleted.empty() && plan.cut_polygons.empty())
        return 0;
    int changed = 0;
    const bool ok = run_element_operation(
        [] { return g_current_block->is_leaf() ? ACT_KEEP : ACT_SKIP; },
        [&]() -> ACT_V {
            ITEM_LINK* item = g_walk_cursor.item;
            if (plan.deleted.count(item)) {
                // Only deleted elements are counted: two scratches turned into holes of one
                // polygon give 2, and the replaced polygon adds nothing.
                ++changed;
                return ACT_DELETE;
            }
            auto it = plan.cut_polygons.find(item);
            if (it == plan.cut_polygons.end())
                return ACT_KEEP;
            // The holed polygon takes the element's place with its custom properties.
            const auto* poly = static_cast<const POLY_ITEM*>(item);
            CURRENT_ELEMENT_SAVER saver;
            // Table 3 is the pending side of the selected table, so the new polygon is selected
            // like the one it replaces.
            const TARGET_TABLE_SCOPE target_scope(3);
            add_polygons_with_props(new lPOLYGROUP(it->second), &poly->props);
            return ACT_DELETE;
        });
    if (!ok)
        throw KRV_EXCEPTION("");
    commit_pending(true, false);
    return changed;
}

} // namespace

// A negative limit means no limit.
int count_selected_switches(int limit) {
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    if (!sel.is_shown())
        return 0;
    const int per_layer = limit < 0 ? INT_MAX : limit;
    int n = 0;
    for (int l = std::min(sel.highest_layer, 255); l >= 1; --l) {
        if (!sel.layers[l].is_shown())
            continue;
        const int here = sel.layers[l].polarity_changes(per_layer);
        n += here;
        // The test looks at one layer, not at the sum: with limit 2, three layers of one switch
        // each are all read and give 3.
        if (limit >= 0 && here >= limit)
            break;
    }
    return n;
}

namespace {

// Layer 0 stands for all layers, as in run_optimize.
int switches_of(int only_layer) {
    if (only_layer == 0)
        return count_selected_switches();
    const LAYER_DATA& layer = ELEMENT_TABLES[1].layers[only_layer];
    return layer.is_shown() ? layer.polarity_changes(INT_MAX) : 0;
}

// Returns 0 when there is nothing to do and -1 when the user declines. `out` may be null.
int run_optimize(int only_layer, POLARITY_OPTIMIZE_RESULT* out) {
    POLARITY_OPTIMIZE_RESULT result;
    // One shown layer with more than one part is enough to go on; a layer with a single part has
    // no order to improve.
    bool parts = false;
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    if (sel.is_shown())
        for (int l = 1; l <= sel.highest_layer && l < 256 && !parts; ++l)
            parts = (only_layer == 0 || l == only_layer) && sel.layers[l].is_shown() &&
                    sel.layers[l].count > 1;
    if (!parts) {
        show_status("Already at optimum");
        if (out)
            *out = result;
        return 0;
    }
    // Step-and-repeat blocks keep their parts; the user may stop here (warning 36).
    if (!confirm_selection_without_sr()) {
        if (out)
            *out = result;
        return -1;
    }
    std::set<int> skipped = layers_with_unselected_elements();
    result.skipped_layers = int(skipped.size());
    result.first_skipped = skipped.empty() ? 0 : *skipped.begin();
    // A single-layer run skips the other layers through the same set. The reported count is
    // cleared first, so they do not appear in the message as left alone.
    if (only_layer != 0) {
        result.skipped_layers = 0;
        for (int l = 1; l < 256; ++l)
            if (l != only_layer)
                skipped.insert(l);
    }
    // Must be read before the first pass, as it is the base for both the progress countdown and
    // the eliminated count.
    result.switches_before = switches_of(only_layer);
    if (selected_element_count() == 0) {
        show_status("Already at optimum");
        return 0;
    }
    POLY_OP_SCOPE scope;
    int countdown = result.switches_before;
    result.changed += place_elements(skipped, countdown);
    FINISHING plan = plan_finishing(skipped);
    result.changed += apply_finishing(plan);
    clear_progress_text();
    result.switches_after = switches_of(only_layer);
    // Elements can be renumbered, deleted or merged without any switch going away, so the message
    // falls back to the number of changes.
    const int eliminated = result.switches_before - result.switches_after;
    CString text;
    if (eliminated > 0)
        text = count_found_text(eliminated, "polarity switch", "eliminated", true);
    else if (result.changed != 0)
        text = count_found_text(result.changed, "element", "deleted/merged");
    else
        text = "Already at optimum";
    if (result.skipped_layers > 0)
        text.AppendFormat(" (%s left alone: %s unselected elements, first layer %d)",
                          count_noun_text(result.skipped_layers, "layer", false).GetString(),
                          result.skipped_layers == 1 ? "it holds" : "they hold",
                          result.first_skipped);
    show_status("%s", text.GetString());
    if (result.changed != 0)
        g_db_services.mark_data_changed();
    if (out)
        *out = result;
    // The meaning depends on the outcome: 7 switches before and 3 after return 4, while 3 before
    // and after with 5 changes return 5.
    return eliminated > 0 ? eliminated : result.changed;
}

} // namespace

int optimize_polarity(POLARITY_OPTIMIZE_RESULT* out) {
    return run_optimize(0, out);
}

// Compares only the top parts, taken from the list tails. Selected top 3 under unselected top 4
// gives true; equal numbers give false.
bool can_raise_selection() {
    const ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    if (!sel.is_shown())
        return false;
    for (int l = 1; l <= sel.highest_layer && l < 256; ++l) {
        const SUBLAYER* top_sel = sel.layers[l].tail;
        const SUBLAYER* top_unsel = ELEMENT_TABLES[0].layers[l].tail;
        if (top_sel && top_unsel && top_sel->number < top_unsel->number)
            return true;
    }
    return false;
}

int raise_selection_to_top() {
    int changed = 0;
    ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    {
        // One scope around the loop puts all layers into a single undo step.
        UndoStepScope step;
        for (int l = 1; l <= sel.highest_layer && l < 256; ++l) {
            LAYER_DATA& layer = sel.layers[l];
            const SUBLAYER* top_unsel = ELEMENT_TABLES[0].layers[l].tail;
            // Without selected parts there is nothing to raise, and without unselected parts above
            // 0 there is nothing to raise above.
            if (!layer.head || !top_unsel || top_unsel->number == 0)
                continue;
            // The new numbers: upward from the top unselected part, keeping the polarity order.
            std::vector<std::pair<SUBLAYER*, int>> moves;
            int r = top_unsel->number;
            bool differs = false;
            for (SUBLAYER* s = layer.head; s; s = s->next) {
                // Adds 1 only when the polarity differs from the number before. With unselected
                // top 4, selected parts 1, 2, 3 become 5, 6, 7; a lone part 2 becomes 4 and shares
                // that number; parts 1 and 3 both become 5.
                const int n = r + ((s->number ^ r) & 1);
                differs |= n != s->number;
                moves.emplace_back(s, n);
                r = n;
            }
            // A layer already in place gets no undo record and does not count as changed.
            if (!differs)
                continue;
            // Must come before the lists move, while the layer still holds its old parts.
            undo_record_layer(&layer, 1);
            for (auto& [s, n] : moves)
                move_region_list(ELEMENT_TABLES[3].layers[l].get_sublayer(n), s, true);
            layer.remove_empty_sublayers();
            ++changed;
        }
        if (changed > 0) {
            // The lists were moved between tables directly, so the highest layers are refreshed
            // before the commit and once more after it.
            refresh_highest_layers(15);
            commit_pending(true, false);
            refresh_highest_layers(3);
        }
    }
    show_status("Done");
    return changed;
}

// Joins neighbours of equal polarity and closes gaps, while the lowest part keeps its number: 1,
// 3, 4, 6, 7 become 1, 1, 2, 2, 3, and the return value is 4. Adding 1 only at a polarity change
// keeps paint odd and scratch even.
int merge_equal_neighbour_parts(int l) {
    LAYER_DATA& layer = ELEMENT_TABLES[0].layers[l];
    std::vector<std::pair<SUBLAYER*, int>> moves;
    int renumbered = 0;
    int previous = 0, number = 0;
    for (SUBLAYER* s = layer.head; s; s = s->next) {
        if (!moves.empty() && is_paint_number(s->number) == is_paint_number(previous))
            ; // joins the part before it
        else
            number = moves.empty() ? s->number : number + 1;
        // Keeps the old number, since the next comparison is between original polarities.
        previous = s->number;
        moves.emplace_back(s, number);
        renumbered += number != s->number ? 1 : 0;
    }
    if (renumbered == 0)
        return 0;
    undo_record_layer(&layer, 1);
    // The moves are collected first because moving lists while following s->next would disturb the
    // walk. Table 2 is the pending side of the unselected table.
    for (auto& [s, n] : moves)
        move_region_list(ELEMENT_TABLES[2].layers[l].get_sublayer(n), s, true);
    layer.remove_empty_sublayers();
    refresh_highest_layers(15);
    commit_pending(true, false);
    refresh_highest_layers(3);
    return renumbered;
}

int optimize_layer_polarity(int l) {
    if (l < 1 || l > 255)
        return 0;
    ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    // Lending the whole layer to the selected table leaves no unselected elements on it, so
    // layers_with_unselected_elements does not exclude it.
    sel.layers[l].move_from(ELEMENT_TABLES[0].layers[l], false, false);
    refresh_highest_layers(3);
    // As a destructor this also runs when run_optimize throws, for example on a user abort, so the
    // layer is not left selected.
    struct GIVE_BACK {
        int l;
        ~GIVE_BACK() {
            ELEMENT_TABLES[0].layers[l].move_from(ELEMENT_TABLES[1].layers[l], false, false);
            refresh_highest_layers(3);
        }
    };
    int result = 0;
    {
        // The inner block must close before the merge below, which works on table 0 and needs the
        // elements back there.
        GIVE_BACK give_back{l};
        result = run_optimize(l, nullptr);
    }
    // Runs even when the optimizer found nothing or the user declined; its count is not part of
    // the returned result.
    merge_equal_neighbour_parts(l);
    return result;
}
