// The quote form's measurements on the copper polygons of whole layers: spacing between copper
// areas, trace width, selection of elements delimited by a layer's polygons, and clipping a layer
// to a polygon.
//
// Findings are answered "Error"/"Warning", the current layer and the place (two closest points).
// A counted finding obeys the protocol's one limit rule: a command writes at most the line limit's
// counted lines, then ends with TOO_MANY_ERRORS (answered code 0) or, stopping silently, stops
// answering.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "analyses/dfm/dfm_checks.h"
#include "analyses/dfm/width_spacing.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LIMITS_INDEX.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/DBP_outlines.h"
#include "polyops/clip_to_polygon.h"
#include "polyops/group_narrowest.h"
#include "polysets/GRP_QT.h"
#include "view/blankout_areas.h"
#include "view/selection_state.h"

#include <cmath>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

uint32_t segment_length_rounded(const END_PTS& s) {
    // The subtraction is done in double, so points far apart cannot overflow int32. The length is
    // rounded to the nearest unit: (0, 0) to (3, 4) gives 5 and (0, 0) to (1, 1) gives 1.
    const double d = std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
    return uint32_t(std::llround(d));
}

// Adds in 64 bits and clamps, so a box near the end of the 32-bit range does not wrap round: an
// xmax of 2147483600 grown by 100 becomes 2147483646.
lRECT grown(const lRECT& box, int64_t by) {
    const auto clamp = [](int64_t v) {
        return int32_t(std::max<int64_t>(INT32_MIN + 1, std::min<int64_t>(INT32_MAX - 1, v)));
    };
    lRECT r;
    r.xmin = clamp(int64_t(box.xmin) - by);
    r.ymin = clamp(int64_t(box.ymin) - by);
    r.xmax = clamp(int64_t(box.xmax) + by);
    r.ymax = clamp(int64_t(box.ymax) + by);
    return r;
}

// The end points may come in either order. A horizontal or vertical segment gives a box of zero
// height or width.
lRECT segment_box(const END_PTS& s) {
    lRECT r;
    r.xmin = std::min(s.p1.x, s.p2.x);
    r.ymin = std::min(s.p1.y, s.p2.y);
    r.xmax = std::max(s.p1.x, s.p2.x);
    r.ymax = std::max(s.p1.y, s.p2.y);
    return r;
}

// The tree entries of a set in the set's group order, indexed.
struct ORDERED_ENTRIES {
    std::vector<GRP_QT_ENTRY*> entries;
    // Maps a group to its position in entries. A group without an outline or without a tree entry
    // is in neither container.
    std::unordered_map<const lPOLYGROUP*, size_t> order;

    explicit ORDERED_ENTRIES(GRP_QT& set) {
        // The positions must follow the set's group list and not the tree walk, so the walk only
        // pairs groups with entries and the second loop hands out the numbers.
        std::unordered_map<const lPOLYGROUP*, GRP_QT_ENTRY*> by_group;
        if (set.root)
            set.root->walk([&](GRP_QT_ENTRY& e) {
                e.ensure_index();
                by_group[e.group()] = &e;
            });
        set.for_each_group([&](lPOLYGROUP* g) {
            const auto it = by_group.find(g);
            if (it == by_group.end() || !g->outline())
                return;
            order[g] = entries.size();
            entries.push_back(it->second);
        });
    }
    // Answers size_t(-1) for an entry that was left out. Callers have to test for it before
    // comparing, because it is larger than any real position.
    size_t index_of(const GRP_QT_ENTRY& e) const {
        const auto it = order.find(e.group());
        return it == order.end() ? size_t(-1) : it->second;
    }
};

// Copper lies across the gap: a group other than the two it joins meets the segment away from its
// ends (or holds it).
bool gap_is_crossed(GRP_QT& set, const ORDERED_ENTRIES& ordered, size_t first, size_t second,
                    const END_PTS& s) {
    // Areas that touch have a closest pair of one single point, and a gap of no length has nothing
    // to be crossed by.
    if (!set.root || s.p1 == s.p2)
        return false;
    const lPOLY_EDGE edge = straight_edge(s.p1, s.p2);
    // A crossing within 2 units of an end on both axes counts as meeting the end. For a gap from
    // (0, 0) to (100, 0), one at (2, 1) is ignored and one at (3, 0) makes the gap crossed.
    const auto near_end = [&](const lPOINT& p) {
        const auto close = [&](const lPOINT& q) {
            return std::llabs(int64_t(p.x) - q.x) <= 2 && std::llabs(int64_t(p.y) - q.y) <= 2;
        };
        return close(s.p1) || close(s.p2);
    };
    return set.root->find_first(
               [&](GRP_QT_ENTRY& e) {
                   const size_t i = ordered.index_of(e);
                   // The two groups that the gap joins meet it at its own ends, so they are passed
                   // over together with entries that have no position.
                   if (i == size_t(-1) || i == first || i == second)
                       return false;
                   std::list<lPOINT> points;
                   e.poly.collect_edge_crossings(edge, points);
                   for (const lPOINT& p : points)
                       if (!near_end(p))
                           return true;
                   // Copper that holds the whole gap inside it crosses it too.
                   const lPOINT mid((s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2);
                   // Without a crossing the gap lies wholly inside or wholly outside this group,
                   // so its middle point can stand for all of it.
                   return points.empty() && e.poly.strictly_contains_point(mid.x, mid.y);
               },
               grown(segment_box(s), 1)) != nullptr;
}

// Works through the areas in group order. The tree yields the partners nearer than the warning
// distance; each pair is then tested against the limits and for copper in between, and what
// remains is answered.
void minimum_spacing_in_layer(int layer, const LENGTH_RANGE& range) {
    quote->set_current_layer(layer);
    GRP_QT set{uint32_t(layer)};
    layer_copper(set, layer);
    const bool positive = !layer_desc(layer).is_negative();
    progress_set_prefix("Processing layer %s", layer_name_or_default(layer).GetString());
    const LIMITS_INDEX limits = g_limits.build_index(g_blankouts_shown);
    ORDERED_ENTRIES ordered(set);
    for (size_t gi = 0; gi < ordered.entries.size(); ++gi) {
        throw_if_user_abort();
        // set.root cannot be null inside this loop, because entries is filled only from a walk of
        // the root.
        GRP_QT_ENTRY& g = *ordered.entries[gi];
        std::vector<std::pair<END_PTS, size_t>> kept;
        // The search box is the outline's box grown by the warning distance plus 1, so a partner
        // near enough to be kept has to reach into it.
        set.root->find_first(
            [&](GRP_QT_ENTRY& h) {
                const size_t hi = ordered.index_of(h);
                // Each pair is measured once, from its lower position, and never an area against
                // itself. Of three areas, 0 looks at 1 and 2, 1 looks at 2, and 2 looks at none.
                if (hi == size_t(-1) || hi <= gi)
                    return false;
                // distance_to leaves the two points in the global g_closest_pair, which the next
                // measurement replaces, so the pair is copied into kept at once.
                const uint32_t d = h.poly.distance_to(g.poly);
                if (d != NO_DISTANCE && d < range.warning)
                    kept.emplace_back(g_closest_pair, hi);
                // False even for a kept pair: true would end find_first at the first neighbour and
                // the others would be missed.
                return false;
            },
            grown(g.group()->outline()->box, int64_t(range.warning) + 1));
        for (const auto& [s, other] : kept) {
            const lRECT box = segment_box(s);
            if (limits.has_tree() && limits.hits_point(lPOINT(box.xmin, box.ymin)))
                continue;
            if (gap_is_crossed(set, ordered, gi, other, s))
                continue;
            // On a negative layer no finding is counted, whatever its length. With warning 200 and
            // error 100 on a positive layer, a gap of 80 is counted, one of 150 is answered
            // uncounted, and one of 200 was never kept.
            const bool counted = positive && segment_length_rounded(s) < range.error;
            // A false answer means that no more may be written, so the remaining pairs of the
            // layer are dropped.
            if (!append_finding(positive, counted, s))
                return;
        }
    }
}

// The width findings of MinimumTraceWidth.
class MTW_COLLECTOR : public DIM_VIOLATION_COLLECTOR {
public:
    MTW_COLLECTOR(const LIMITS_INDEX& limits, uint32_t error) : limits_(limits), error_(error) {}
    void callback(const END_PTS& place, uint32_t flag, const lPOLY*) override {
        // The callback returns nothing and so cannot end the check that calls it. After
        // append_finding has refused once, later places are simply ignored.
        if (stopped_)
            return;
        if (limits_.has_tree() && limits_.hits_box(segment_box(place)))
            return;
        const bool error = flag != 0;
        // Only places with a nonzero flag can count against the line limit, and of those only the
        // ones narrower than the error limit; the rest are still answered.
        const bool counted = error && segment_length_rounded(place) < error_;
        if (!append_finding(error, counted, place))
            stopped_ = true;
    }

private:
    // Held by reference: the index must outlive the collector, as the local declared ahead of it
    // in verb_MinimumTraceWidth does.
    const LIMITS_INDEX& limits_;
    uint32_t error_;
    bool stopped_ = false;
};

// The smallest flagged width of one layer (GetMinimumTraceWidth).
class GET_MTW_COLLECTOR : public DIM_VIOLATION_COLLECTOR {
public:
    // -1 means that no layer is being collected, and flush then writes nothing. The verb sets
    // layer and resets smallest before each check.
    int32_t layer = -1;
    END_PTS place;
    // The largest uint32_t stands for no flagged place so far, which lets the first one found
    // replace it.
    uint32_t smallest = 0xFFFFFFFFu;

    void callback(const END_PTS& p, uint32_t flag, const lPOLY*) override {
        if (!flag)
            return;
        const uint32_t w = segment_length_rounded(p);
        // The strict comparison keeps the first of several places of equal width.
        if (w < smallest) {
            smallest = w;
            place = p;
        }
    }
    void flush() {
        if (layer > 0 && smallest != 0xFFFFFFFFu)
            append_answer("%d, %s\n", layer, place_text(place).GetString());
        // Both fields go back to their empty marks, so a second flush cannot repeat the line.
        layer = -1;
        smallest = 0xFFFFFFFFu;
    }
};

void run_width_check(GRP_QT& set, uint32_t limit, DIM_VIOLATION_COLLECTOR& collector) {
    WIDTH_CHECK_PARAMS params;
    params.mode = 2;
    params.feature_limit = limit;
    params.sliver_limit = limit;
    params.target = &collector;
    params.groups_left = set.count();
    set.for_each_group([&](lPOLYGROUP* g) {
        throw_if_user_abort();
        if (g->outline())
            check_width_of_group(params, *g);
        // Counted down for groups without an outline too, so the number stays in step with
        // set.count().
        --params.groups_left;
    });
}

// The narrowest place of a layer's groups; a place never set when there is none.
END_PTS narrowest_of(GRP_QT& set) {
    uint32_t best = NO_DISTANCE;
    // An x of 2147483647 marks a place that was never set. verb_GetMinimumTraceWidth tests for it,
    // and verb_GetMinimumSpacing uses the same mark.
    END_PTS place(2147483647, 0, 0, 0);
    set.for_each_group([&](lPOLYGROUP* g) {
        if (!g->outline())
            return;
        const uint32_t d = group_narrowest(*g, true, best);
        if (d < best) {
            best = d;
            // Copied now, because measuring the next group can replace the global pair.
            place = g_closest_pair;
        }
    });
    return place;
}

} // namespace

void verb_MinimumSpacing() {
    const LENGTH_RANGE range = next_length_range();
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    VERB_PROGRESS progress(layers, 5000);
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            minimum_spacing_in_layer(layer, range);
}

void verb_GetMinimumSpacing() {
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    VERB_PROGRESS progress(layers, 5000);
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        GRP_QT set{uint32_t(layer)};
        layer_copper(set, layer);
        // Each chosen layer gets exactly one line. With fewer than two areas, or when no distance
        // is found, that line holds the place never set.
        END_PTS pair(2147483647, 0, 0, 0);
        if (set.count() >= 2) {
            END_PTS found;
            if (closest_group_boundaries(set, found) != NO_DISTANCE)
                pair = found;
        }
        append_answer("%d, %s\n", layer, place_text(pair).GetString());
    }
}

void verb_MinimumTraceWidth() {
    const LENGTH_RANGE range = next_length_range();
    // A warning limit of 8 or less ends the verb before the layer list is read, with nothing
    // answered.
    if (range.warning <= 8)
        return;
    const LIMITS_INDEX limits = g_limits.build_index(g_blankouts_shown);
    // One collector serves all the layers, so its stop carries over: once append_finding has
    // refused, later layers are still checked but answer nothing.
    MTW_COLLECTOR collector(limits, range.error);
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    VERB_PROGRESS progress(layers, 5000);
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        start_layer(layer, "MTW in layer %s");
        GRP_QT set{uint32_t(layer)};
        layer_copper(set, layer);
        run_width_check(set, range.warning, collector);
    }
}

// Measures the narrowest place of each layer first. Below a limit of 9 that is the answer; from 9
// on, the width check runs as well, but only where the measured width is above 0 and within the
// limit.
void verb_GetMinimumTraceWidth() {
    const uint32_t limit = uint32_t(next_nonneg_length());
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    VERB_PROGRESS progress(layers, 5000);
    GET_MTW_COLLECTOR collector;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        if (limit >= 9)
            start_layer(layer, nullptr);
        progress_set_prefix("Processing layer %s", layer_name_or_default(layer).GetString());
        GRP_QT set{uint32_t(layer)};
        layer_copper(set, layer);
        const END_PTS narrowest = narrowest_of(set);
        if (limit < 9) {
            append_answer("%d, %s\n", layer, place_text(narrowest).GetString());
            continue;
        }
        const uint32_t w = narrowest.p1.x == 2147483647 ? 0 : segment_length_rounded(narrowest);
        // Zero covers both a place never set and one of no length. With a limit of 100, a
        // narrowest width of 120 is answered as measured, while 80 goes on to the width check,
        // whose smallest flagged place is answered instead.
        if (w == 0 || w > limit) {
            append_answer("%d, %s\n", layer, place_text(narrowest).GetString());
            continue;
        }
        collector.layer = layer;
        collector.smallest = 0xFFFFFFFFu;
        run_width_check(set, limit, collector);
        // The check flagged nothing although the measured width is within the limit. The answer is
        // then a segment from (0, 0) to (limit, 0), whose length is the limit itself.
        if (collector.smallest == 0xFFFFFFFFu)
            append_answer("%d, %s\n", layer,
                          place_text(END_PTS(0, 0, int32_t(limit), 0)).GetString());
        else
            collector.flush();
    }
}

void verb_ClipToPoly() {
    WORKING_GUARD working;
    const bool select_outside = next_bool();
    const int32_t margin = next_nonneg_length();
    const int polygon_layer = next_layer();
    const int input_layer = next_layer();
    const int output_layer = next_layer();
    // Only the input layer has its blocks flattened, and this has to come before the clip that
    // reads it.
    flatten_layer_blocks(LAYER_CHOOSER_BASE::range_of(input_layer, input_layer));
    clip_to_polygon(select_outside, margin, polygon_layer, input_layer, output_layer,
                    RESOLUTION / 10);
    g_layer_polygons_stale = 1;
}

namespace {

// The user's selection limits (layer, net, custom property, D code) and criterion, switched off
// for a verb and put back at its end.
class NEUTRAL_FILTER_SCOPE {
public:
    NEUTRAL_FILTER_SCOPE()
        : all_layers_(g_selection_state.all_layers()), all_dcodes_(g_selection_state.all_dcodes()),
          all_nets_(g_selection_state.all_nets), all_properties_(g_selection_state.all_properties),
          criterion_(g_selection_state.type_filter) {
        // The four limits are opened here, but the type filter is only saved, because the verb
        // sets its own afterwards.
        g_selection_state.set_layer_scope(true);
        g_selection_state.set_all_dcodes(true);
        g_selection_state.all_nets = 1;
        g_selection_state.all_properties = 1;
    }
    // Runs on a throw as well, so a bad filter name in verb_SelectElementsDelimitedBy still gives
    // the user's settings back.
    ~NEUTRAL_FILTER_SCOPE() {
        g_selection_state.type_filter = criterion_;
        g_selection_state.set_layer_scope(all_layers_);
        g_selection_state.set_all_dcodes(all_dcodes_);
        g_selection_state.all_nets = all_nets_;
        g_selection_state.all_properties = all_properties_;
    }
    // A copy would put the saved settings back a second time, possibly over newer ones.
    NEUTRAL_FILTER_SCOPE(const NEUTRAL_FILTER_SCOPE&) = delete;
    NEUTRAL_FILTER_SCOPE& operator=(const NEUTRAL_FILTER_SCOPE&) = delete;

private:
    bool all_layers_, all_dcodes_;
    uint8_t all_nets_, all_properties_, criterion_;
};

} // namespace

void verb_SelectElementsDelimitedBy() {
    const int delimiter_layer = next_layer_or_all();
    const bool select_inside = next_bool();
    select_all(false);
    // Must come before the type filter is set by name, since it saves the criterion that this call
    // replaces.
    NEUTRAL_FILTER_SCOPE neutral;
    if (!g_selection_state.set_type_filter_by_name(next_item(), false))
        throw_error("Bad or missing arguments");
    const bool scratch_also = next_bool();
    GRP_QT delimiter{uint32_t(delimiter_layer)};
    lPOLYGROUP_CHAIN areas;
    // Without a positive delimiter layer the areas stay empty and every element that passes the
    // filter is taken.
    if (delimiter_layer > 0) {
        layer_copper(delimiter, delimiter_layer);
        // The groups are copied because a chain links them through their own next pointers, and
        // those of the set are already in use.
        delimiter.for_each_group([&](lPOLYGROUP* g) { areas.push_back(new lPOLYGROUP(*g)); });

    }
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    // Elements are gathered during the walk and selected in one step after it, so the walk does
    // not run over data that the selection is changing.
    DBP_COLLECTION chosen;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        // The walk hands its callback a void pointer, so the lambda captures nothing and finds
        // what it needs here. The context only has to last for the one call.
        struct CONTEXT {
            bool scratch_also, select_inside, delimited;
            const lPOLYGROUP_CHAIN* areas;
            DBP_COLLECTION* chosen;
        } context{scratch_also, select_inside, delimiter_layer > 0, &areas, &chosen};
        walk_layer_data(
            ELEMENT_TABLES[0].layers[layer], false, false, true,
            [](REGION* region, void* c) {
                auto& x = *static_cast<CONTEXT*>(c);
                if (region->is_scratch() && !x.scratch_also)
                    return true;
                for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
                    const DBP element{region, item};
                    ELEMENT_VALUE value;
                    value.load(element);
                    if (!element_passes_select_filter(value))
                        continue;
                    bool take = true;
                    if (x.delimited) {
                        // An element that meets an area is taken whatever select_inside says; that
                        // choice decides only for elements that meet none.
                        take = !x.areas->is_empty() && intersects_groups(element, *x.areas);
                        if (!take) {
                            // An element that meets no area lies entirely on one side, so a single
                            // point on it is enough to tell which.
                            const lPOINT p = point_on_element(element);
                            bool inside = false;
                            for (const lPOLYGROUP* g = x.areas->head; g && !inside; g = g->next) {
                                if (!g->outline() || !g->outline()->contains_point(p.x, p.y))
                                    continue;
                                inside = true;
                                for (const lPOLY* h = g->holes(); h; h = h->next)
                                    if (h->strictly_contains_point(p.x, p.y))
                                        inside = false;
                            }
                            // If the delimiter layer has no copper, inside stays false: asking for
                            // the outside takes every filtered element, asking for the inside
                            // takes none.
                            take = inside == x.select_inside;
                        }
                    }
                    if (take)
                        x.chosen->items.push_back(element);
                }
                return true;
            },
            &context);
    }
    // An empty collection is not passed on, but the count of 0 is still reported.
    const int count = chosen.items.empty() ? 0 : change_selection_of_collection(chosen, 0, false);
    report_operation_count(count, nullptr, "selected");
}
