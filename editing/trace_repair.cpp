/*
 * Gathers traces and arcs layer by layer, hands them to the geometry engines, and either replaces
 * them or selects the ones found. The edits read the selected table 1, collect edges and sources
 * over all layers, and finish together in apply_trimmed_edges, which relies on its caller for the
 * undo scope. The selections read the unselected table 0 through select_from_layers, which passes
 * each layer's candidates to a search function and selects the combined finds at the end.
 */
#include "editing/trace_repair.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/TARGET_TABLE_SCOPE.h"
#include "database/database_units.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/BOX_TREE.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/DBP_outlines.h"
#include "polyops/intersecting_traces.h"
#include "polyops/trim_traces.h"
#include "polysets/proximity.h"
#include "view/markers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

// Cleared when apply_trimmed_edges starts and filled only near its end, so both counts read zero
// after a failed run.
TRACE_EDIT_COUNTS g_trace_edit_counts;

namespace {

int32_t mils(double m) {
    return round_to_int(m * g_db_units_per_mil);
}

bool in_sublayer(const DBP& d) {
    return d.region && d.region->holder && d.region->holder->holder_kind == HOLDER_SUBLAYER;
}

// The traces and arcs of one layer of a table that lie in visible paint groups of the sublayers
// themselves (blocks are left alone: the edits never reach into them).
DBP_LIST layer_traces(int table, int layer) {
    DBP_LIST list;
    if (layer > ELEMENT_TABLES[table].highest_layer)
        return list;
    collect_visible_paint_traces(ELEMENT_TABLES[table].layers[layer], list);
    list.items.remove_if([](const DBP& d) { return !in_sublayer(d); });
    return list;
}

// A negative length becomes the largest unsigned value, which no int32 length can exceed; 0 passes
// through and keeps its meaning of switched off.
uint32_t engine_length(int32_t v) {
    if (v < 0)
        return UINT32_MAX;
    return uint32_t(v);
}

void mark_found(const DBP_LIST& found, int layer, const char* text) {
    for (const DBP& d : found.items) {
        GX_MARKER m;
        m.kind = 1;
        m.layer = layer;
        m.text = text;
        const EDGE e(d);
        // An arc's mid point is relative to its centre, so the centre is added back. The ends of a
        // straight trace are summed in 64 bits, because two coordinates of 2,000,000,000 would
        // overflow 32 bits before the halving.
        const lPOINT p = e.is_arc()
                             ? e.as_arc().mid_point() + e.as_arc().centre
                             : lPOINT(int32_t((int64_t(e.start_point().x) + e.end_point().x) / 2),
                                      int32_t((int64_t(e.start_point().y) + e.end_point().y) / 2));
        // Both corners of the box are the same point, so the marker has no extent.
        m.box[0] = m.box[2] = p.x;
        m.box[1] = m.box[3] = p.y;
        add_marker(g_marker_list, m);
    }
}

// The selection of found elements of every layer (the unselected table's), reported.
int select_found(DBP_COLLECTION& found) {
    if (found.items.empty() && found.list.items.empty()) {
        report_operation_count(0, "trace", "selected");
        return 0;
    }
    return select_collection(found, true);
}

// A selection over the visible layers: everything deselected, the markers cleared; `find` turns
// each layer's candidate traces into the ones to select (and marks them); the found ones become
// the selection.
template <class F> int select_from_layers(F find) {
    const BUSY_GUARD busy(1);
    g_marker_list.clear();
    // Must come before the search: only table 0 is read below, so elements still in the selected
    // table would be missed.
    deselect_all();
    DBP_COLLECTION found;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && l < 256; ++l) {
        if (!is_layer_active_with_data(l))
            continue;
        DBP_LIST candidates = layer_traces(0, l);
        if (candidates.items.empty())
            continue;
        // The search function may shorten the candidates in place; only the vector it returns
        // counts towards the selection.
        const std::vector<DBP> chosen = find(l, candidates);
        found.items.insert(found.items.end(), chosen.begin(), chosen.end());
    }
    return select_found(found);
}

} // namespace

// The chain counts as one area: lying inside a single group ends the search with 0, otherwise the
// nearest group decides.
uint32_t area_distance(const lPOLYGROUP_CHAIN& chain, const lPOINT& p) {
    uint32_t best = NO_DISTANCE;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (g->contains_point(p.x, p.y))
            return 0;
        best = std::min(best, g->distance_to_point(p.x, p.y));
    }
    return best;
}

TRIM_PARAMS stored_trim_params() {
    TRIM_PARAMS p;
    const uint8_t s = g_app_settings.get(settings_field::trim_switches);
    // Bit 7 tells a stored "both off" (0x80) from a setting never written (0), which leaves both
    // switches on.
    if (s & 0x80) {
        p.connect = (s & 1) != 0;
        p.clip = (s & 2) != 0;
    }
    const int32_t gap = g_app_settings.get(settings_field::trim_connect_gap);
    // Zero or a negative value reads as not set, so a stored gap of 0 comes back as 4 mil.
    p.connect_gap = gap > 0 ? gap : mils(4.0);
    const int32_t clip = g_app_settings.get(settings_field::trim_clip_length);
    p.clip_length = clip > 0 ? clip : mils(2.0);
    const uint16_t f = g_app_settings.get(settings_field::trim_clip_fraction_plus_one);
    // The offset of one lets a real fraction of 0 be stored: it is kept as 1, while 0 means not
    // set. The default 0.05 would be kept as 501 and read back as 500 / 10000.
    p.clip_fraction = f > 0 ? (f - 1) / 10000.0 : 0.05;
    return p;
}

void store_trim_params(const TRIM_PARAMS& p) {
    using namespace settings_field;
    g_app_settings.set(trim_switches, uint8_t(0x80 | (p.connect ? 1 : 0) | (p.clip ? 2 : 0)));
    g_app_settings.set(trim_connect_gap, p.connect_gap);
    g_app_settings.set(trim_clip_length, p.clip_length);
    // The clamp keeps the stored number between 1 and 10001, which fits 16 bits and never collides
    // with the 0 that means not set.
    const double f = std::clamp(p.clip_fraction, 0.0, 1.0);
    g_app_settings.set(trim_clip_fraction_plus_one, uint16_t(std::lround(f * 10000.0) + 1));
}

void register_trim_unit_settings() {
    // The static initializer runs once, so repeated calls do not register the two offsets again.
    static const bool registered = [] {
        register_unit_setting(UnitSetting::rounded_length, settings_field::trim_connect_gap.offset);
        register_unit_setting(UnitSetting::rounded_length, settings_field::trim_clip_length.offset);
        return true;
    }();
    (void)registered;
}

int apply_trimmed_edges(std::list<EDGE>& result, DBP_LIST& sources) {
    g_trace_edit_counts = {};
    std::set<const ITEM_LINK*> source_items;
    for (const DBP& d : sources.items)
        source_items.insert(d.item);
    std::set<const ITEM_LINK*> replaced;
    int added = 0;
    // The first edge that comes from a listed source counts as its replacement, and further edges
    // from the same source count as added, as do edges without a listed source. One trace broken
    // into three pieces gives 1 changed and 2 added.
    for (const EDGE& e : result)
        if (!e.item || !source_items.count(e.item) || !replaced.insert(e.item).second)
            ++added;
    // Counts the sources, not their pieces: a source that leaves no edge in the result is deleted
    // as well and still counts as changed.
    const int changed = int(source_items.size());
    if (changed > 0 || added > 0) {
        {
            // The replacements are made while the sources still exist, because each edge takes its
            // layer, sublayer and D code from its source element. The inner block ends the target
            // scope before the deletion starts.
            const TARGET_TABLE_SCOPE target_scope(3);
            add_edges_as_elements(result, 3);
        }
        DBP_COLLECTION collection;
        collection.items.assign(sources.items.begin(), sources.items.end());
        // On failure the pending replacements are taken back instead of committed, and the
        // function leaves without a status text.
        if (delete_listed_elements(collection) < 0) {
            return_pending_elements();
            return -1;
        }
        // The order matters: the commit brings in the new pieces selected, so deselecting after it
        // would drop them from the selection too.
        deselect_all();
        commit_pending_redraw(false, true, false);
    }
    g_trace_edit_counts = {changed, added};
    CString text = count_found_text(changed, "trace", "changed");
    if (added > 0) {
        text += ", ";
        text += count_noun_text(added, "trace", false);
        text += " added";
    }
    show_status_text(text);
    return changed + added;
}

bool trim_selected_traces(int32_t connect_gap, int32_t clip_length, double clip_fraction) {
    // Asked before the undo scope opens, so a declined question ends the command before any step
    // is begun.
    if (!confirm_selection_without_sr())
        return false;
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    std::list<EDGE> result;
    DBP_LIST sources;
    const uint32_t connect = engine_length(connect_gap);
    const uint32_t clip = engine_length(clip_length);
    // Each layer goes to the engine alone, so traces on different layers never trim each other.
    // The lists are joined afterwards so that one apply covers all layers.
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l) {
        DBP_LIST elements = layer_traces(1, l);
        if (elements.items.empty())
            continue;
        std::list<EDGE> pieces;
        trim_traces(elements, connect, clip, clip_fraction, pieces);
        result.splice(result.end(), pieces);
        // Every element still in the list after the engine has run becomes a source, and is
        // therefore deleted when the result is applied.
        sources.items.splice(sources.items.end(), elements.items);
    }
    apply_trimmed_edges(result, sources);
    return true;
}

bool trim_two_picked_traces() {
    std::vector<DBP> picked;
    // Elements of every kind are counted, so two traces and a pad are refused as three picks. The
    // layer loop stops once more than two are found, as the exact number no longer matters.
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256 && picked.size() <= 2; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    picked.push_back(DBP{r, i});
    if (picked.size() != 2 || std::any_of(picked.begin(), picked.end(), [](const DBP& d) {
            return d.kind() != KIND_TRACE && d.kind() != KIND_ARC;
        })) {
        show_status("You need to pick two traces");
        return false;
    }
    const EDGE a(picked[0]), b(picked[1]);
    // The edges meet, so connecting is off (0), the clip length has no limit (-1) and the fraction
    // 1.0 allows an overhang as long as the whole trace.
    if (!edge_meeting_points(a.edge, b.edge).empty())
        return trim_selected_traces(0, -1, 1.0);
    const uint32_t d = edge_distance(a.edge, b.edge);
    // Leaves room for the + 2 below, which would otherwise overflow a signed 32-bit gap.
    if (d >= uint32_t(INT32_MAX - 2))
        return false;
    // A distance of 10 gives a connect gap of 12, while a clip length and fraction of 0 keep
    // clipping out of it.
    return trim_selected_traces(int32_t(d) + 2, 0, 0.0);
}

// Collects like trim_selected_traces but has no lengths to pass, and hands back the count of
// apply_trimmed_edges, including its -1.
int break_selected_intersecting_traces() {
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    std::list<EDGE> result;
    DBP_LIST sources;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l) {
        DBP_LIST elements = layer_traces(1, l);
        if (elements.items.empty())
            continue;
        std::list<EDGE> pieces;
        break_intersecting_traces(pieces, elements);
        result.splice(result.end(), pieces);
        sources.items.splice(sources.items.end(), elements.items);
    }
    return apply_trimmed_edges(result, sources);
}

int select_intersecting_traces() {
    return select_from_layers([](int layer, DBP_LIST& candidates) {
        // The engine reduces the list in place to the crossing elements, so the markers and the
        // selection come from the same list.
        find_crossing_elements(candidates, true);
        mark_found(candidates, layer, "intersecting trace");
        return std::vector<DBP>(candidates.items.begin(), candidates.items.end());
    });
}

// Builds an area for each visible element of the layer, then asks which areas each end of a trace
// touches. Traces whose half width is 0 wait for a second pass that compares them with the other
// candidates instead.
int select_dangling_traces() {
    return select_from_layers([](int l, DBP_LIST& candidates) {
        // Every other element of the layer's paint sublayers as an area, in a box tree.
        struct AREA {
            DBP element;
            std::unique_ptr<lPOLYGROUP_CHAIN> outline;
            lRECT box;
        };
        std::vector<AREA> areas;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next) {
            if (s->is_scratch())
                continue;
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || !r->is_visible())
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    AREA a;
                    a.element = DBP{r, i};
                    a.outline = outline(a.element);
                    // An element without an outline cannot be reached, so it never holds up the
                    // end of a trace.
                    if (!a.outline || !a.outline->head)
                        continue;
                    a.box = a.outline->get_bbox();
                    areas.push_back(std::move(a));
                }
            }
        }
        BOX_TREE tree;
        lRECT world;
        for (const AREA& a : areas)
            world = world.union_with(a.box);
        tree.init(world, uint32_t(areas.size()));
        // The tree carries the index k in its item pointer, not an address, so the order of
        // `areas` must not change once it is filled.
        for (size_t k = 0; k < areas.size(); ++k)
            tree.insert(BOX_TREE_ENTRY{nullptr, reinterpret_cast<void*>(k), areas[k].box});
        // The areas an end reaches: inside or within w of their outline.
        const auto reached = [&](const lPOINT& p, int64_t w, const DBP& self) {
            std::vector<size_t> out;
            // Worked out in 64 bits and clamped: an end at -2147483000 with w = 1000 would reach
            // -2147484000, below the 32-bit range, and is held at -2147483647.
            const lRECT probe(int32_t(std::max<int64_t>(p.x - w, -INT32_MAX)),
                              int32_t(std::max<int64_t>(p.y - w, -INT32_MAX)),
                              int32_t(std::min<int64_t>(p.x + w, INT32_MAX)),
                              int32_t(std::min<int64_t>(p.y + w, INT32_MAX)));
            tree.query(probe, [&](BOX_TREE_ENTRY& entry) {
                const size_t k = reinterpret_cast<size_t>(entry.item);
                // A trace always touches its own ends. Left in, it would pair with a neighbour at
                // one end and hide that the other end is loose.
                if (areas[k].element == self)
                    return;
                // The tree compares boxes only, so the true distance to the outline decides.
                if (area_distance(*areas[k].outline, p) <= uint64_t(w))
                    out.push_back(k);
            });
            return out;
        };
        std::vector<DBP> second_stage;
        std::vector<DBP> dangling;
        for (const DBP& t : candidates.items) {
            // Integer halving sends a width of 1 to the second pass along with a width of 0.
            const int64_t w = t.aperture_min_size() / 2;
            if (w == 0) {
                second_stage.push_back(t);
                continue;
            }
            const EDGE e(t);
            const std::vector<size_t> first = reached(e.start_point(), w, t);
            const std::vector<size_t> second = reached(e.end_point(), w, t);
            bool joined = false;
            // The ends must reach two different areas. With {3} at both ends the trace only sits
            // on one element and is dangling; {3} and {3, 7} join 3 to 7. An end that reaches
            // nothing leaves no pair at all.
            for (size_t a : first)
                for (size_t b : second)
                    if (a != b)
                        joined = true;
            if (!joined)
                dangling.push_back(t);
        }
        // Zero-width traces: an end is connected when it lies on another candidate's centre line.
        for (const DBP& t : second_stage) {
            const EDGE e(t);
            // Unlike the first pass, both ends may rest on the same other trace here; each needs
            // only a distance of exactly 0 to some candidate.
            bool ends[2] = {false, false};
            const lPOINT p[2] = {e.start_point(), e.end_point()};
            for (const DBP& o : candidates.items) {
                if (o == t)
                    continue;
                for (int k = 0; k < 2; ++k)
                    if (!ends[k] && o.distance_to(p[k], nullptr) == 0)
                        ends[k] = true;
            }
            if (!ends[0] || !ends[1])
                dangling.push_back(t);
        }
        DBP_LIST marked;
        marked.items.assign(dangling.begin(), dangling.end());
        mark_found(marked, l, "dangling trace");
        return dangling;
    });
}
