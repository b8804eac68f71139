/*
 * Replaces or reshapes the selected polygons, and expands a closed contour of traces.
 * run_polygon_edit picks the routine for an operation number, and report_polygon_edit turns the
 * counters it filled into a status line. The selection is read from table 1; replacements go to
 * table 2 (unselected) or 3 (selected). Per-polygon operations store the replacement inside the
 * walk's callback and then answer ACT_DELETE, or ACT_KEEP to leave the polygon alone. Regrouping
 * operations gather copies by layer and sublayer, delete in one walk and add afterwards. The F
 * trace routines share global D code slots, which check_f_trace_dcode must set before
 * store_group_as_f_traces reads them.
 */
#include "editing/polygon_edit.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/TARGET_TABLE_SCOPE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "editing/arc_conversion.h"
#include "editing/area_fill.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/EDGE_CHAIN.h"
#include "polyops/chord_arcs.h"
#include "polyops/edge_connectivity.h"
#include "polyops/edge_to_element_value.h"
#include "polyops/group_chain_repair.h"
#include "polyops/group_polygons.h"
#include "polyops/medial_axis.h"
#include "polyops/polygon_offset.h"
#include "polyops/skeleton.h"
#include "polysets/group_intersections.h"
#include "view/ScanConversion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Counts one polygon; every eighth one shows the progress text and lets the user abort.
void polygon_progress_step(const char* format, int& done, int total) {
    // Counted on each call, shown or not, so the text gives the polygon's true position. The time
    // test runs for multiples of 8 alone: with 20 polygons the text can appear at 8 and 16, and an
    // abort is noticed at those points too.
    ++done;
    if (done % 8 != 0 || !progress_interval_elapsed())
        return;
    throw_if_user_abort();
    progress_printf(format, done, total);
}

// New elements of one polygon, stored at the polygon's layer and sublayer in g_target_table.
struct NEW_ELEMENTS {
    // Centre points alone; the aperture comes from the slot handed to store_new_elements.
    std::vector<lPOINT> pads;
    std::vector<END_PTS> traces;
};

// The table comes from g_target_table, so the caller must have a TARGET_TABLE_SCOPE in force. One
// region is opened for each kind present and its items are appended to it; the result counts the
// items that insertion accepted.
int store_new_elements(const NEW_ELEMENTS& made, int slot, int layer, int sublayer) {
    // Insertion moves the walk cursor; the engine's own walk needs it back afterwards.
    CURRENT_ELEMENT_SAVER saver;
    const EL_PLACE place{g_target_table, layer, sublayer};
    int n = 0;
    // An empty list is passed over so that no region without items is opened.
    if (!made.traces.empty()) {
        place.add_region(KIND_TRACE, slot);
        for (const END_PTS& s : made.traces)
            n += add_trace_item(s) ? 1 : 0;
    }
    if (!made.pads.empty()) {
        place.add_region(KIND_PAD, slot);
        for (const lPOINT& p : made.pads)
            n += add_pad_item(p) ? 1 : 0;
    }
    return n;
}

// The skeleton D code: an F aperture of size 0, the settings' default D code preferred.
int skeleton_dcode_slot() {
    // The slot found or made is handed back through g_new_element_dcode, so it is read at once,
    // before another D code request can replace it.
    if (!get_fill_dcode_slot(g_app_settings.get(settings_field::default_dcode), 0, 0))
        throw_error("The D code for the skeleton could not be made");
    return g_new_element_dcode;
}

// Type 2 gives the skeleton's end points as pads and makes no traces, so half_width has no effect
// there. The other types give segments, with type 0 setting the flag passed to skeleton_segments.
NEW_ELEMENTS skeleton_of(const lPOLYGROUP& group, int32_t half_width) {
    NEW_ELEMENTS made;
    if (g_skeleton_type == 2) {
        made.pads = skeleton_endpoints(group);
        return made;
    }
    for (const END_PTS& s : skeleton_segments(group, g_skeleton_type == 0, half_width)) {
        // A segment without length becomes a pad: (5,5) to (5,5) is stored as one pad at (5,5), so
        // a skeleton that shrinks to a point still leaves an element.
        if (s.p1 == s.p2)
            made.pads.push_back(s.p1);
        else
            made.traces.push_back(s);
    }
    return made;
}

// Every ring of the group reduced by op 3 or 13; the number of vertices removed.
int reduce_vertices(int op, lPOLYGROUP& group, int32_t tolerance) {
    // Summed over the outline and the holes, so a polygon counts as changed when any one of its
    // rings lost a vertex.
    int removed = 0;
    for (lPOLY* p = group.polygons; p; p = p->next) {
        // The last argument of fit_arcs is chosen ring by ring from its box: a ring 200 wide and
        // 100 high passes false, a square one passes true.
        if (op == k_polygon_op_chords_to_arcs)
            removed += fit_arcs(*p, tolerance, p->box.height() >= p->box.width());
        else
            removed += combine_short_straights(*p, tolerance);
    }
    return removed;
}

// What one polygon becomes: its replacements, unselected and selected; nothing to keep it.
struct REPLACEMENT {
    // A REPLACEMENT with both chains empty still deletes the polygon; it takes nullopt to keep it.
    // An offset that shrinks a polygon to nothing depends on this difference.
    lPOLYGROUP_CHAIN unselected;
    lPOLYGROUP_CHAIN selected;
    int removed = 0; // vertices removed
};
using POLYGON_REPLACER = std::function<std::optional<REPLACEMENT>(const lPOLYGROUP&)>;

// Takes the groups out of the chain and stores them in the given table, each with the properties
// passed. Returns 0 without touching the target table or the walk cursor when only empty groups
// were there.
int store_with_props(lPOLYGROUP_CHAIN& chain, uint8_t table, const PROP_LIST* props) {
    chain.remove_empty();
    if (chain.is_empty())
        return 0;
    CURRENT_ELEMENT_SAVER saver;
    int stored = 0;
    {
        const TARGET_TABLE_SCOPE target_scope(table);
        lPOLYGROUP* head = chain.head;
        // The chain lets go of its groups before they are handed over, so that its destructor does
        // not free them as well.
        chain.head = nullptr;
        stored = add_polygons_with_props(head, props);
    }
    return stored;
}

// Each selected polygon that the replacer changes is recorded for undo and deleted; its
// replacements, with its custom properties, wait in the pending tables.
bool run_replacer(const char* format, POLYGON_EDIT_COUNTS& counts,
                  const POLYGON_REPLACER& replace) {
    // Taken before the walk starts, because the walk deletes polygons as it goes and a later count
    // would shrink.
    const int total = count_selected_polygons();
    int done = 0;
    return run_element_operation(
        [] { return g_current_block->kind == KIND_POLYGON ? ACT_KEEP : ACT_SKIP; },
        [&] {
            // The block filter above lets through polygon blocks alone, which is what makes this
            // cast valid.
            auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
            polygon_progress_step(format, done, total);
            // The replacer sees the stored group as const and must build its result from a copy;
            // the element itself has to stay unchanged until it is recorded for undo.
            std::optional<REPLACEMENT> r = replace(item->group);
            if (!r)
                return ACT_KEEP;
            // Stored before ACT_DELETE is answered, while the element and the property list it
            // owns still exist.
            counts.made += store_with_props(r->unselected, 2, &item->props);
            counts.made += store_with_props(r->selected, 3, &item->props);
            counts.removed += r->removed;
            ++counts.visited;
            return ACT_DELETE;
        });
}

// Ops 3 and 13: each changed polygon is recorded for undo and deleted, and its new form, with
// its custom properties, waits in the pending unselected table.
bool run_vertex_edit(int op, POLYGON_EDIT_COUNTS& counts, int32_t tolerance) {
    // Refused before the walk, so a bad value leaves the selection untouched.
    if (tolerance < 0)
        throw_error("The tolerance %d is not a valid length", tolerance);
    const char* format =
        op == k_polygon_op_chords_to_arcs ? "To arcs: %d/%d" : "Short straights: %d/%d";
    return run_replacer(format, counts,
                        [op, tolerance](const lPOLYGROUP& g) -> std::optional<REPLACEMENT> {
                            auto copy = std::make_unique<lPOLYGROUP>(g);
                            const int removed = reduce_vertices(op, *copy, tolerance);
                            // A polygon that lost no vertex is kept as it is, so it is neither
                            // recorded for undo nor counted. A copy reduced to nothing also leaves
                            // the polygon in place.
                            if (removed <= 0 || copy->is_empty())
                                return std::nullopt;
                            REPLACEMENT r;
                            r.removed = removed;
                            r.unselected.push_front(copy.release());
                            // A rebuilt ring keeps the group's outline and hole senses.
                            r.unselected.orient(true);
                            return r;
                        });
}

// At least 1, so that coarse database units never give a tolerance of zero. With 1000 units to a
// mil the result is 10; with 20 units, 0.2 rounds to 0 and is raised to 1.
int32_t hundredth_mil() {
    return std::max<int32_t>(1, int32_t(std::lround(0.01 * db_units_per(k_unit_mil))));
}

// Repairs a copy held in a chain, since one polygon may come back as several. The polygon is kept
// when the repair answers false and also when nothing is left after it, so this operation does not
// delete a polygon without a successor.
std::optional<REPLACEMENT> well_formed(const lPOLYGROUP& group) {
    lPOLYGROUP_CHAIN chain;
    chain.push_front(new lPOLYGROUP(group));
    // Any stored setting other than 1 is taken as method 0.
    const uint8_t method = g_app_settings.get(settings_field::polygon_wf_method) == 1 ? 1 : 0;
    if (!repair_group_chain(chain, uint32_t(hundredth_mil()), method))
        return std::nullopt;
    chain.remove_empty();
    if (chain.is_empty())
        return std::nullopt;
    REPLACEMENT r;
    r.unselected = std::move(chain);
    return r;
}

// The former holes go to the selected table and the rest of the copy to the unselected one, so the
// next command works on the separated holes. Polygons without holes are kept and not counted.
std::optional<REPLACEMENT> separate_holes(const lPOLYGROUP& group) {
    if (!group.holes())
        return std::nullopt;
    auto copy = std::make_unique<lPOLYGROUP>(group);
    REPLACEMENT r;
    r.selected = holes_as_groups(*copy);
    r.selected.orient(true); // a hole standing alone runs counter-clockwise
    r.unselected.push_front(copy.release());
    return r;
}

std::optional<REPLACEMENT> offset_polygon(const lPOLYGROUP& group, int32_t amount) {
    // The offset polygons take the place of the selected ones in the selection, so that the
    // next command (or script call) works on them.
    REPLACEMENT r;
    // A negative amount shrinks. The outline moves by half the amount, so -20 moves it 10 inward.
    // When nothing is left the chain is empty and the polygon is deleted without a successor.
    r.selected = lPOLYGROUP_CHAIN(offset_group(group, amount, false));
    return r;
}

std::optional<REPLACEMENT> remove_dents(const lPOLYGROUP& group, int32_t depth) {
    if (!group.polygons)
        return std::nullopt;
    auto copy = std::make_unique<lPOLYGROUP>(group);
    // Works on the first ring, the outline; the holes are carried over unchanged. The depth must
    // not be negative, since the cast would turn -1 into 4294967295; run_polygon_edit checks this
    // beforehand.
    const int32_t removed = RemoveShortEdges(*copy->polygons, uint32_t(depth));
    if (removed <= 0)
        return std::nullopt;
    REPLACEMENT r;
    r.removed = removed;
    r.unselected.push_front(copy.release());
    return r;
}

std::optional<REPLACEMENT> arcs_to_chords_of(const lPOLYGROUP& group, const CHORD_PARAMS& params) {
    auto copy = std::make_unique<lPOLYGROUP>(group);
    // A false answer or an empty result keeps the polygon, so the count in the status line covers
    // just the polygons that were replaced.
    if (!copy->arcs_to_chords(params) || copy->is_empty())
        return std::nullopt;
    REPLACEMENT r;
    r.unselected.push_front(copy.release());
    return r;
}

std::optional<REPLACEMENT> strips_of(const lPOLYGROUP& group) {
    // Tested here as well as in decompose_into_strips, so that a polygon without holes stays in
    // place instead of being replaced by a copy.
    if (!group.holes())
        return std::nullopt;
    lPOLYGROUP_CHAIN strips = decompose_into_strips(group);
    if (strips.is_empty())
        return std::nullopt;
    REPLACEMENT r;
    r.unselected = std::move(strips);
    return r;
}

// The value is a radius when by_radius is true and otherwise an offset, both in database units. A
// polygon for which round_corners answers false is kept.
std::optional<REPLACEMENT> round_chamfers_of(const lPOLYGROUP& group, bool by_radius,
                                             int32_t value) {
    auto copy = std::make_unique<lPOLYGROUP>(group);
    if (!copy->round_corners(by_radius, value) || copy->is_empty())
        return std::nullopt;
    REPLACEMENT r;
    r.unselected.push_front(copy.release());
    return r;
}

// Every edge of a ring, arc pieces of one circle joined, as a trace or arc of the slot at the
// place; the number stored.
int store_ring_edges(const lPOLY& ring, int slot, const EL_PLACE& place) {
    int n = 0;
    if (!ring.coords || ring.count < 2)
        return 0;
    ELEMENT_VALUE value;
    int open_kind = KIND_NONE;
    // Each call moves index past the edge, or the joined arc pieces, it has returned, and index is
    // 0 again once the ring is closed. The guard ends the loop after count + 1 rounds even if
    // index never comes back to 0.
    for (int32_t index = 0, guard = 0; guard <= ring.count; ++guard) {
        edge_to_element_value(value, ring, &index);
        // A region holds one kind, so a new one is opened at each change of kind. A ring of trace,
        // trace, arc, trace gives three regions: two traces, one arc, one trace.
        if (value.kind != open_kind) {
            place.add_region(value.kind, slot);
            open_kind = value.kind;
        }
        if (value.kind == KIND_ARC)
            n += add_arc_item(value.arc) ? 1 : 0;
        else
            n += add_trace_item(value.seg) ? 1 : 0;
        if (index == 0)
            break;
    }
    return n;
}

// Polygons to F: each polygon replaced by its rings drawn as F traces, selected.
bool run_polygons_to_f(POLYGON_EDIT_COUNTS& counts) {
    // Must come before the walk: it makes the outline's D code and clears the slot for holes, and
    // store_group_as_f_traces reads both for each polygon.
    if (!check_f_trace_dcode())
        throw_error("The D code for the F traces could not be made");
    const int total = count_selected_polygons();
    int done = 0;
    return run_element_operation(
        [] { return g_current_block->kind == KIND_POLYGON ? ACT_KEEP : ACT_SKIP; },
        [&] {
            auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
            polygon_progress_step("To F: %d/%d", done, total);
            if (item->group.is_empty())
                return ACT_KEEP;
            int stored = 0;
            {
                const TARGET_TABLE_SCOPE target_scope(3);
                stored = store_group_as_f_traces(item->group);
            }
            // A negative count is the signal that the D code for the holes failed. The exception
            // ends the run before this polygon is deleted.
            if (stored < 0)
                throw_error("The D code for the holes of F traces could not be made");
            counts.made += stored;
            ++counts.visited;
            return ACT_DELETE;
        });
}

// The selected polygons of each layer and sublayer regrouped by `regroup`, which answers whether
// the place's polygons are replaced by what it left in the chain; a place it declines keeps its
// polygons. The replaced polygons are deleted in one walk and the new ones added in their place.
struct PLACE_POLYGONS {
    // Addresses of the selected elements, not owned, used to recognise them again in the deleting
    // walk. An empty list marks a place that is left alone.
    std::vector<ITEM_LINK*> items;
    lPOLYGROUP_CHAIN chain;
};
bool regroup_selected_polygons(POLYGON_EDIT_COUNTS& counts,
                               const std::function<bool(int layer, PLACE_POLYGONS&)>& regroup) {
    // Keyed by layer and sublayer number, so polygons from several regions of one place end up
    // together, and the places are later handled in ascending order.
    std::map<std::pair<int, int32_t>, PLACE_POLYGONS> places;
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    // A hidden selection is no failure: the answer is true with all change counters still 0.
    if (!table.is_shown())
        return true;
    for (int l = 1; l <= table.highest_layer && l < 256; ++l) {
        if (!table.layers[l].is_shown())
            continue;
        for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                // Hidden regions take no part, so their polygons are neither regrouped nor
                // deleted.
                if (r->kind != KIND_POLYGON || !r->is_visible())
                    continue;
                PLACE_POLYGONS& p = places[{l, s->number}];
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    p.items.push_back(i);
                    // Copied, because the originals are deleted before the new polygons are added.
                    // Each is put in front, so the chain runs in the reverse order of the items.
                    p.chain.push_front(new lPOLYGROUP(static_cast<POLY_ITEM*>(i)->group));
                }
            }
    }
    std::unordered_set<const ITEM_LINK*> replaced;
    for (auto& [where, p] : places) {
        throw_if_user_abort();
        if (!regroup(where.first, p)) {
            // Emptying the list keeps these polygons out of the set to delete, and makes the
            // adding loop at the end pass over the place although its chain still holds groups.
            p.items.clear();
            continue;
        }
        for (ITEM_LINK* i : p.items)
            replaced.insert(i);
    }
    // When every place declined, no walk is started and nothing is recorded.
    if (replaced.empty())
        return true;
    const bool ok = run_element_operation(
        [] { return g_current_block->kind == KIND_POLYGON ? ACT_KEEP : ACT_SKIP; },
        [&] {
            // Polygons are recognised by address. That holds because nothing is inserted or
            // deleted between the gathering and this walk.
            if (replaced.count(g_walk_cursor.item) == 0)
                return ACT_KEEP;
            ++counts.visited;
            return ACT_DELETE;
        });
    // A walk that did not finish adds no new polygons.
    if (!ok)
        return false;
    for (auto& [where, p] : places) {
        if (p.items.empty())
            continue;
        CURRENT_ELEMENT_SAVER saver;
        // Written to the selected table, so the result is again the selection. The place names its
        // table itself, so no TARGET_TABLE_SCOPE is needed, and the chain gives up its groups
        // before they are added.
        EL_PLACE{3, where.first, where.second}.add_region(KIND_POLYGON, NO_SLOT);
        lPOLYGROUP* head = p.chain.head;
        p.chain.head = nullptr;
        counts.made += add_polygon_chain_items(head);
    }
    return true;
}

// Attach holes: the selected polygons of each place regrouped together; a place whose grouping
// changes nothing keeps its polygons.
bool attach_holes(POLYGON_EDIT_COUNTS& counts) {
    return regroup_selected_polygons(counts, [](int, PLACE_POLYGONS& p) {
        // The number of polygons before grouping is the yardstick for a change. With 5 polygons of
        // which 2 become holes, 3 groups remain and the place is replaced; with 5 remaining, it is
        // kept. A single polygon has no partner and is declined at once.
        const size_t before = p.items.size();
        if (before < 2)
            return false;
        group_polygons(p.chain, 0, true);
        // Has to precede the count, since groups left empty by the grouping would hide the change.
        p.chain.remove_empty();
        return static_cast<size_t>(p.chain.count()) != before; // false: nothing became a hole
    });
}

// The rings of a group as point lists, arcs replaced by chords no higher than a hundredth of
// a mil over their arcs.
std::vector<std::vector<lPOINT>> flattened_rings(const lPOLYGROUP& group) {
    lPOLYGROUP copy(group);
    CHORD_PARAMS params;
    params.mode = 3;
    params.sagitta = hundredth_mil();
    copy.arcs_to_chords(params);
    std::vector<std::vector<lPOINT>> rings;
    for (const lPOLY* p = copy.polygons; p; p = p->next) {
        std::vector<lPOINT> ring;
        // Repeated points in a row are taken once, and a closing point equal to the first is
        // dropped: A, A, B, C, A becomes A, B, C. A ring left with fewer than three points
        // encloses no area and is left out.
        p->for_each_vertex([&ring](lPOINT v) {
            if (ring.empty() || !(ring.back() == v))
                ring.push_back(v);
        });
        while (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        if (ring.size() >= 3)
            rings.push_back(std::move(ring));
    }
    return rings;
}

// The fill traces of a group with a round aperture of the width at the fill angle (degrees,
// 0 horizontal): rows spread evenly between the lowest and the highest line the aperture can
// reach, no farther apart than `pitch`, each trace kept half the width (rounded up) inside
// every ring.
std::vector<END_PTS> fill_traces_of(const lPOLYGROUP& group, int32_t width, int32_t pitch,
                                    double angle) {
    const std::vector<std::vector<lPOINT>> rings = flattened_rings(group);
    if (rings.empty())
        return {};
    // Rounded up, so that an odd width does not let the aperture reach over the outline: width 5
    // gives 3, not 2.
    const int32_t radius = (width + 1) / 2;
    // Heights across the rows: the rings turned by -angle, as the scan-line fill turns them.
    const double a = angle * M_PI / 180.0;
    // In floating point the cosine of 90 degrees comes out near 6e-17 instead of 0. Such
    // remainders are set to 0, so that rows along an axis get exact heights.
    double c = std::cos(a), s = std::sin(a);
    if (std::fabs(c) < 1e-15)
        c = 0;
    if (std::fabs(s) < 1e-15)
        s = 0;
    double ymin = INFINITY, ymax = -INFINITY;
    for (const auto& ring : rings)
        for (lPOINT p : ring) {
            // The height of the point after turning by -angle. At 0 degrees it is y itself; at 90
            // degrees it is -x, so the rows run vertically.
            const double y = -double(p.x) * s + double(p.y) * c;
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    const double first = std::ceil(ymin + radius);
    const double last = ymax - radius;
    int32_t step = std::max<int32_t>(pitch, 1);
    // Fits a whole number of steps between the two end rows. With heights 0 to 1000, width 100 and
    // pitch 80, the rows span 50 to 950; 900 / 80 = 11.25 is raised to 12 steps of 75. When last
    // does not exceed first there is no span to divide, and the pitch stays as it is.
    if (last > first) {
        const double rows = std::ceil((last - first) / step);
        step = std::max<int32_t>(1, int32_t(std::floor((last - first) / rows)));
    }
    return scan_fill_polygon(rings, {}, angle, step, radius, 0, first);
}

// "Polygon at %s" with the group's first vertex.
CString polygon_place_text(const lPOLYGROUP& group) {
    CString text;
    // A group without a vertex gives an empty text, since vertex_point(0) needs at least one
    // vertex.
    if (!group.polygons || !group.polygons->coords || group.polygons->count < 1)
        return text;
    const lPOINT p = group.polygons->vertex_point(0);
    text.Format("Polygon at %s, %s", format_user_length(p.x).GetString(),
                format_user_length(p.y).GetString());
    return text;
}

// The contour fill of a group: its rings drawn with the D code of the width at the place,
// the first (`first`: the group shrunk by the width) half the width inside the outline and the
// holes, each next one `pitch` farther in, until nothing is left; the number of elements
// stored. Every ring is an offset of the group itself, a batch of them at a time from one
// pass of each of its rings through the offset.
int store_contour_fill(const lPOLYGROUP& group, lPOLYGROUP_CHAIN first, int32_t width, int slot,
                       int32_t pitch, const EL_PLACE& place) {
    // Needed because each region and item stored moves the walk cursor, and the caller is in the
    // middle of its own walk.
    CURRENT_ELEMENT_SAVER saver;
    int n = 0;
    auto store = [&](const lPOLYGROUP_CHAIN& rings) {
        throw_if_user_abort();
        for (const lPOLYGROUP* g = rings.head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                n += store_ring_edges(*p, slot, place);
    };
    first.remove_empty();
    // Nothing inside the first ring's reach means nothing to draw, and the count is 0.
    if (first.is_empty())
        return n;
    store(first);
    // The first ring lies width / 2 in (the offset moves by half its width, rounded toward 0).
    const int64_t first_move = width / 2;
    // At least 1, so that each ring lies farther in than the one before and the loop comes to an
    // end.
    const int64_t step = std::max<int32_t>(pitch, 1);
    int64_t ring = 1;
    size_t batch = 8;
    for (;;) {
        std::vector<int> widths;
        for (size_t k = 0; k < batch; ++k) {
            // Distances count from the outline, not from the previous ring, so rounding does not
            // add up. With width 100 and pitch 80 the first ring lies 50 in and ring 1 lies 130
            // in, which is asked for as width -260; ring 2 lies 210 in, as -420.
            const int64_t move = first_move + (ring + int64_t(k)) * step;
            // Keeps twice the distance within an int: the largest move let through is 1073741823,
            // and its double, 2147483646, still fits.
            if (move > INT32_MAX / 2)
                break;
            widths.push_back(-int(2 * move));
        }
        if (widths.empty())
            return n;
        std::vector<lPOLYGROUP_CHAIN> rings = offset_group_widths(group, widths, false);
        // The results are taken in the order of the widths, from the outside in, which is what
        // allows the loop to stop at the first empty one.
        for (lPOLYGROUP_CHAIN& r : rings) {
            r.remove_empty();
            // A ring that leaves nothing leaves nothing farther in either.
            if (r.is_empty())
                return n;
            store(r);
        }
        ring += int64_t(widths.size());
        // Batches of 8, 16, 32 and then 64: a small polygon has few surplus rings computed past
        // its centre, and a large one needs fewer passes through the offset.
        batch = std::min<size_t>(batch * 2, 64);
    }
}

// Replace with fill (op 8, rows of traces) and with contour fill (op 11, rings following the
// outline): every selected polygon that the fill D code can enter is replaced, its traces
// selected; warnings 29 and 30 are asked once per run (a No aborts).
bool run_replace_with_fill(POLYGON_EDIT_COUNTS& counts, int number, bool contours = false) {
    // fill_dcode_slot accepts only a round aperture larger than 0, so the width below is at least
    // 1 and the bounds 0 to width - 1 given to clamp are in order.
    const int slot = fill_dcode_slot(number);
    if (slot < 0)
        throw_error("%s", k_fill_dcode_refusal);
    const int32_t width = g_dcode_table.entries[slot].aperture.x;
    const int32_t overlap = std::clamp<int32_t>(g_fill_setup.overlap, 0, width - 1);
    // At least 1 through the clamp: width 100 with overlap 20 gives 80, and with overlap 250 the
    // overlap is cut to 99 and the pitch is 1.
    const int32_t pitch = width - overlap;
    MESSAGE_SCOPE answers; // each warning asked once per run
    const int total = count_selected_polygons();
    int done = 0;
    return run_element_operation(
        [] { return g_current_block->kind == KIND_POLYGON ? ACT_KEEP : ACT_SKIP; },
        [&] {
            auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
            polygon_progress_step("Filling: %d/%d", done, total);
            if (item->group.is_empty())
                return ACT_KEEP;
            const int layer = g_element_value.layer, sublayer = g_element_value.sublayer;
            // What the aperture's centre can reach: the polygon shrunk by its radius.
            lPOLYGROUP_CHAIN reach(offset_group(item->group, -width, false));
            reach.remove_empty();
            NEW_ELEMENTS made;
            // The rows are worked out from the polygon itself, since fill_traces_of does its own
            // inset by the radius. The shrunken group serves here as a test of whether the
            // aperture fits at all.
            if (!reach.is_empty() && !contours)
                made.traces = fill_traces_of(item->group, width, pitch, g_fill_setup.angle);
            // Rows are refused when no trace came out; contours are refused when the shrunken
            // polygon is empty. If the user goes on after the warning, the polygon stays.
            if (made.traces.empty() && (!contours || reach.is_empty())) {
                ask_warning_or_abort(29, 1, number, polygon_place_text(item->group).GetString(),
                                     layer);
                return ACT_KEEP;
            }
            // More than one piece means that the aperture cannot pass between parts of the
            // polygon. This is a question, not a refusal: the fill continues unless the user
            // aborts.
            if (reach.count() > 1)
                ask_warning_or_abort(30, 1, number, polygon_place_text(item->group).GetString(),
                                     layer);
            int stored = 0;
            if (contours) {
                // The shrunken polygon is the first ring and is moved into the call, so reach must
                // not be used after this. The place names table 3 itself, while store_new_elements
                // in the other branch needs the scope.
                stored = store_contour_fill(item->group, std::move(reach), width, slot, pitch,
                                            EL_PLACE{3, layer, sublayer});
            } else {
                const TARGET_TABLE_SCOPE target_scope(3);
                stored = store_new_elements(made, slot, layer, sublayer);
            }
            counts.made += stored;
            ++counts.visited;
            return ACT_DELETE;
        });
}

// Replace with overlaps: the selected polygons of each place replaced by the overlaps of their
// pairs; a place without overlaps keeps its polygons.
bool replace_with_overlaps(POLYGON_EDIT_COUNTS& counts) {
    return regroup_selected_polygons(counts, [](int layer, PLACE_POLYGONS& p) {
        progress_printf("Overlaps: layer %d", layer);
        // Turns the chain of polygons into the chain of their overlaps; an empty chain afterwards
        // means that no two of them overlap.
        intersect_groups_of_chain(p.chain);
        p.chain.remove_empty();
        return !p.chain.is_empty() && p.items.size() >= 2;
    });
}

int32_t mils(double m) {
    return std::max<int32_t>(1, int32_t(std::lround(m * db_units_per(k_unit_mil))));
}

} // namespace

// 1 selects rounding by offset; any other value selects rounding by radius.
int g_round_chamfer_method = 0;
// A D code number; 0 or less means the settings' default D code is used.
int g_f_trace_dcode = 0;

int32_t round_chamfer_radius() {
    const int32_t v = g_app_settings.get(settings_field::round_chamfer_radius);
    // An unset or negative setting falls back to 10 mil, so callers get a length above 0.
    return v > 0 ? v : mils(10);
}

int32_t round_chamfer_offset() {
    const int32_t v = g_app_settings.get(settings_field::round_chamfer_offset);
    // Falls back to 2 mil in the same way.
    return v > 0 ? v : mils(2);
}

bool check_f_trace_dcode() {
    const int number = g_f_trace_dcode > 0 ? g_f_trace_dcode
                                           : int(g_app_settings.get(settings_field::default_dcode));
    // Cleared for each run, so that the first polygon with a hole makes the slot afresh to suit
    // the present outline D code. A slot kept from an earlier run would be used unchecked.
    g_fill_dcode_interior = k_no_dcode_slot;
    return get_fill_dcode_slot(number, 1, 0);
}

// Needs check_f_trace_dcode beforehand, and g_element_value must describe the polygon, as it gives
// the layer and sublayer. Returns the number of elements stored, or -1 when the D code for the
// holes could not be made; the outline may be stored by then, so the caller has to give up the
// run.
int store_group_as_f_traces(const lPOLYGROUP& group) {
    CURRENT_ELEMENT_SAVER saver;
    const int outline_slot = g_new_element_dcode;
    const EL_PLACE place{g_target_table, g_element_value.layer, g_element_value.sublayer};
    int n = 0;
    for (const lPOLY* p = group.polygons; p; p = p->next) {
        int slot = outline_slot;
        if (p != group.polygons) {
            // Made at the first hole met and kept in the global for the later polygons of the run;
            // a run without holes asks for no second D code.
            if (g_fill_dcode_interior == k_no_dcode_slot) {
                const int number = outline_slot >= 0 ? int(g_dcode_table.entries[outline_slot].number) : 10;
                if (!get_fill_dcode_slot(number, 2, 0))
                    return -1;
                // Puts the outline's slot back in case the request above changed it, because the
                // next polygon reads its outline slot from this global.
                g_new_element_dcode = outline_slot;
            }
            slot = g_fill_dcode_interior;
        }
        n += store_ring_edges(*p, slot, place);
    }
    return n;
}

// Cuts the group at the lowest and highest line of each hole, so that a hole reaches from edge to
// edge of the bands it lies in and is no longer enclosed. An outline from 0 to 100 with a hole
// from 30 to 60 gives the bands 0-30, 30-60 and 60-100, the middle one falling into a left and a
// right piece. Without holes the result is empty.
lPOLYGROUP_CHAIN decompose_into_strips(const lPOLYGROUP& group) {
    lPOLYGROUP_CHAIN strips;
    if (!group.polygons || !group.holes())
        return strips;
    const lRECT box = group.polygons->box;
    std::set<int32_t> cuts{box.ymin, box.ymax};
    for (const lPOLY* h = group.holes(); h; h = h->next) {
        // Clamped so that no band starts or ends outside the outline's box. The set drops equal
        // heights, so holes that share a line add it once and no band has zero height.
        cuts.insert(std::clamp(h->box.ymin, box.ymin, box.ymax));
        cuts.insert(std::clamp(h->box.ymax, box.ymin, box.ymax));
    }
    for (auto lo = cuts.begin(), hi = std::next(lo); hi != cuts.end(); ++lo, ++hi) {
        throw_if_user_abort();
        lRECT band;
        // One unit beyond the box on either side, so that the band cuts with its top and bottom
        // alone and its sides do not meet the outline.
        band.xmin = box.xmin - 1;
        band.xmax = box.xmax + 1;
        band.ymin = *lo;
        band.ymax = *hi;
        const lPOLYGROUP rect{lPOLY(band)};
        lPOLYGROUP_CHAIN piece;
        // A new copy for each band, since combining changes the group in the chain.
        piece.push_front(new lPOLYGROUP(group));
        piece.combine_each_with(rect);
        piece.remove_empty();
        strips.splice_front(piece.head);
        // The groups now belong to strips; clearing the head keeps piece from freeing them at the
        // end of the round.
        piece.head = nullptr;
    }
    strips.orient(true);
    return strips;
}

int round_dcode_slot(int32_t diameter, int mode) {
    APERTURE circle;
    circle.reset(k_shape_circle);
    circle.x = diameter;
    circle.y = diameter;
    int slot = k_no_dcode_slot;
    // Failure is thrown, so callers can use the returned slot without a test.
    if (!get_dcode_slot_for(&slot, circle, mode, 10, true))
        throw_error("No D code could be made for a round aperture of diameter %d", diameter);
    return slot;
}

// Counts in the selected table alone, so replacements waiting in tables 2 and 3 do not raise the
// number. It serves as the total of the progress texts and as counts.selected.
int count_selected_polygons() {
    int n = 0;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l)
        n += layer_kind_counts(ELEMENT_TABLES[1].layers[l], false).n[KIND_POLYGON];
    return n;
}

// Returns -1 for a number out of range, a number without a slot, and an aperture that is not round
// or has no size. Fills take aperture.x as their trace width, so it has to be a positive diameter.
int fill_dcode_slot(int number) {
    if (number < k_min_dcode_number || number > k_max_dcode_number)
        return -1;
    const int slot = dcode_slot_of(number);
    if (slot < 0 || slot >= k_dcode_slots)
        return -1;
    const APERTURE& a = g_dcode_table.entries[slot].aperture;
    return a.shape == k_shape_circle && a.x > 0 ? slot : -1;
}

const char* polygon_edit_name(int op) {
    switch (op) {
    case k_polygon_op_skeleton:
        return "Replace with skeletons";
    case k_polygon_op_inscribed_pad:
        return "Replace with round";
    case k_polygon_op_chords_to_arcs:
        return "Chords to arcs";
    case k_polygon_op_short_straights:
        return "Combine short straights";
    case k_polygon_op_well_formed:
        return "Make well formed";
    case k_polygon_op_separate_holes:
        return "Separate holes";
    case k_polygon_op_attach_holes:
        return "Attach holes";
    case k_polygon_op_offset:
        return "Offset";
    case k_polygon_op_remove_dents:
        return "Remove dents";
    case k_polygon_op_to_f:
        return "Polygons to F";
    case k_polygon_op_arcs_to_chords:
        return "Arcs to chords";
    case k_polygon_op_strips:
        return "Decompose into strips";
    case k_polygon_op_round_chamfers:
        return "Add round chamfers";
    case k_polygon_op_fill:
        return "Replace with fill";
    case k_polygon_op_contour_fill:
        return "Replace with contour fill";
    case k_polygon_op_overlaps:
        return "Replace with overlaps";
    // An unknown operation gets a general name here, while run_polygon_edit throws for it.
    default:
        return "Polygon edit";
    }
}

// The meaning of tolerance depends on the operation: a tolerance for the vertex edits, the signed
// amount for the offset, the depth for dents and the D code number for both fills. The others
// ignore it. The result is false when the element walk did not finish.
bool run_polygon_edit(int op, POLYGON_EDIT_COUNTS& counts, int32_t tolerance) {
    // Cleared first, since the routines only add to the counters and the caller may pass a used
    // structure.
    counts = {};
    counts.selected = count_selected_polygons();
    if (op == k_polygon_op_chords_to_arcs || op == k_polygon_op_short_straights)
        return run_vertex_edit(op, counts, tolerance);
    switch (op) {
    case k_polygon_op_well_formed:
        return run_replacer("Well formed: %d/%d", counts, well_formed);
    case k_polygon_op_separate_holes:
        return run_replacer("Separate holes: %d/%d", counts, separate_holes);
    case k_polygon_op_attach_holes:
        return attach_holes(counts);
    case k_polygon_op_offset:
        // An offset of 0 would replace each polygon by an equal one, so it ends here with nothing
        // recorded and no polygon counted.
        if (tolerance == 0)
            return true;
        return run_replacer("Offset: %d/%d", counts, [tolerance](const lPOLYGROUP& g) {
            return offset_polygon(g, tolerance);
        });
    case k_polygon_op_to_f:
        return run_polygons_to_f(counts);
    case k_polygon_op_arcs_to_chords: {
        // Read once before the walk, so that all polygons of a run get the same chords.
        const CHORD_PARAMS params = stored_chord_params();
        return run_replacer("To chords: %d/%d", counts, [params](const lPOLYGROUP& g) {
            return arcs_to_chords_of(g, params);
        });
    }
    case k_polygon_op_strips:
        return run_replacer("Strips: %d/%d", counts, strips_of);
    case k_polygon_op_round_chamfers: {
        const bool by_radius = g_round_chamfer_method != 1;
        const int32_t value = by_radius ? round_chamfer_radius() : round_chamfer_offset();
        return run_replacer("Chamfers: %d/%d", counts, [by_radius, value](const lPOLYGROUP& g) {
            return round_chamfers_of(g, by_radius, value);
        });
    }
    case k_polygon_op_fill:
        return run_replace_with_fill(counts, int(tolerance));
    case k_polygon_op_contour_fill:
        return run_replace_with_fill(counts, int(tolerance), true);
    case k_polygon_op_overlaps:
        return replace_with_overlaps(counts);
    case k_polygon_op_remove_dents:
        // Checked here because remove_dents casts the depth to an unsigned number.
        if (tolerance < 0)
            throw_error("The depth %d is not a valid length", tolerance);
        return run_replacer("Dents: %d/%d", counts, [tolerance](const lPOLYGROUP& g) {
            return remove_dents(g, tolerance);
        });
    default:
        break;
    }
    // The skeleton and the inscribed pad are the two operations that pass through the switch to
    // the code below; any other number is refused before the selection is touched.
    if (op != k_polygon_op_skeleton && op != k_polygon_op_inscribed_pad)
        throw_error("There is no polygon operation %d", op);
    const int total = count_selected_polygons();
    const bool skeleton = op == k_polygon_op_skeleton;
    const char* format = skeleton ? "Skeletons: %d/%d" : "Inscribed: %d/%d";
    int skeleton_slot = NO_SLOT;
    int32_t half_width = 0;
    if (skeleton) {
        // One D code serves all skeletons of the run, so it is made before the walk. Inscribed
        // pads need a slot for each diameter and get it inside the walk.
        skeleton_slot = skeleton_dcode_slot();
        const int w = g_skeleton_brush_width.to_db_size();
        if (w < 0)
            throw_error("The brush width of the skeleton is not a valid length");
        half_width = w / 2;
    }
    // New round pads are unselected; skeleton elements stay selected like their polygon.
    const uint8_t target = skeleton ? 3 : 2;
    int done = 0;
    const bool ok = run_element_operation(
        [] { return g_current_block->kind == KIND_POLYGON ? ACT_KEEP : ACT_SKIP; },
        [&] {
            auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
            polygon_progress_step(format, done, total);
            const int layer = g_element_value.layer, sublayer = g_element_value.sublayer;
            NEW_ELEMENTS made;
            int slot = skeleton_slot;
            if (skeleton) {
                made = skeleton_of(item->group, half_width);
            } else {
                const INSCRIBED_CIRCLE c = largest_inscribed_circle(item->group);
                const double diameter = 2 * c.radius;
                // Written with a negation so that a diameter that is not a number is refused as
                // well. The upper limit keeps the rounded value within 32 bits, whose largest
                // number is 2147483647.
                if (!(diameter >= 1) || diameter > 2e9)
                    return ACT_KEEP; // no circle fits: the polygon stays
                slot = round_dcode_slot(round_to_int(diameter));
                made.pads.push_back(c.centre);
                int32_t sides[2];
                // The hole test comes first, so a rectangle with a hole counts under with_holes
                // alone. The report subtracts both counters from the visited polygons and needs
                // them not to overlap.
                if (item->group.holes())
                    ++counts.with_holes;
                else if (item->group.outline() && item->group.outline()->is_rectangle(sides))
                    ++counts.rectangles;
            }
            // Reached without elements when a skeleton came out empty; the polygon then stays
            // instead of vanishing.
            if (made.pads.empty() && made.traces.empty())
                return ACT_KEEP;
            int stored = 0;
            {
                const TARGET_TABLE_SCOPE target_scope(target);
                stored = store_new_elements(made, slot, layer, sublayer);
            }
            counts.made += stored;
            ++counts.visited;
            return ACT_DELETE;
        });
    return ok;
}

void report_polygon_edit(int op, const POLYGON_EDIT_COUNTS& counts) {
    const CString polygons = count_noun_text(counts.visited, "polygon", false);
    if (op == k_polygon_op_arcs_to_chords || op == k_polygon_op_round_chamfers) {
        show_status("%s", count_found_text(counts.visited, "polygon", "changed").GetString());
    } else if (op == k_polygon_op_to_f) {
        show_status("%s converted into %d traces",
                    count_noun_text(counts.visited, "polygon", true).GetString(), counts.made);
    } else if (op == k_polygon_op_strips) {
        // Polygons without holes are kept and not counted, so a count of 0 is reported as a
        // selection without holes.
        if (counts.visited == 0)
            show_status("No holes in selection");
        else
            show_status("%s split into %d strips",
                        count_noun_text(counts.visited, "polygon", true).GetString(), counts.made);
    } else if (op == k_polygon_op_chords_to_arcs) {
        CString text = count_found_text(counts.visited, "polygon", "changed");
        if (counts.visited != 0)
            text.AppendFormat(" (%d vertices removed)", counts.removed);
        show_status("%s", text.GetString());
    } else if (op == k_polygon_op_short_straights) {
        // Each changed polygon is stored as a single new one, so the number made stands for the
        // number changed.
        const CString changed = count_noun_text(counts.made, "polygon", false);
        show_status("%s changed. %d vertices removed", changed.GetString(), counts.removed);
    } else if (op == k_polygon_op_well_formed) {
        // No polygon replaced is reported as all being well formed already. The singular is used
        // for exactly one selected polygon.
        if (counts.visited == 0) {
            show_status("%s already well-formed", counts.selected == 1
                                                      ? "Selected polygon was"
                                                      : "All selected polygons were");
            return;
        }
        CString text = count_found_text(counts.visited, "polygon", "changed");
        // The second number is shown when it tells something new: 3 polygons that became 5 add
        // "(replaced with 5)", while 3 that became 3 add nothing.
        if (counts.made != counts.visited)
            text.AppendFormat(" (replaced with %d)", counts.made);
        show_status("%s", text.GetString());
    } else if (op == k_polygon_op_separate_holes || op == k_polygon_op_attach_holes ||
               op == k_polygon_op_offset) {
        const CString counted = count_noun_text(counts.visited, "polygon", true);
        if (op == k_polygon_op_offset)
            show_status("%s offset", counted.GetString());
        else if (op == k_polygon_op_attach_holes)
            show_status("%s grouped, %d resulting", counted.GetString(), counts.made);
        else if (counts.visited == 0)
            show_status("No holes in selection");
        else
            show_status("%s separated into %d", counted.GetString(), counts.made);
    } else if (op == k_polygon_op_remove_dents) {
        CString text = count_found_text(counts.made, "polygon", "changed");
        if (counts.visited != 0)
            text.AppendFormat(" (%d vertices removed)", counts.removed);
        show_status("%s", text.GetString());
    } else if (op == k_polygon_op_fill || op == k_polygon_op_contour_fill) {
        show_status("%s replaced with %d traces",
                    count_noun_text(counts.visited, "polygon", true).GetString(), counts.made);
    } else if (op == k_polygon_op_overlaps) {
        if (counts.visited == 0)
            show_status("No overlapping polygons in the selection");
        else
            show_status("%s replaced with %s",
                        count_noun_text(counts.visited, "polygon", true).GetString(),
                        count_noun_text(counts.made, "overlap", false).GetString());
    } else if (op == k_polygon_op_skeleton) {
        report_operation_count(counts.visited, "polygon", "replaced with skeleton");
    } else {
        // Which kinds were replaced: a rectangle is most often a pad drawn as a region, a
        // polygon with holes a pour, and either may not have been meant.
        CString kinds;
        // What is neither a rectangle nor has holes: 10 visited with 4 rectangles and 1 with holes
        // leaves 5, and the list reads "4 rectangles, 1 with holes, 5 other outlines".
        const int others = counts.visited - counts.rectangles - counts.with_holes;
        const auto add = [&kinds](int n, const char* one, const char* many) {
            // Kinds with a count of 0 are left out, so the list is empty just when no polygon was
            // replaced, which the last test relies on.
            if (n > 0)
                kinds.AppendFormat("%s%d %s", kinds.IsEmpty() ? "" : ", ", n, n == 1 ? one : many);
        };
        add(counts.rectangles, "rectangle", "rectangles");
        add(counts.with_holes, "with holes", "with holes");
        add(others, "other outline", "other outlines");
        const CString pads = count_noun_text(counts.made, "round pad", false);
        if (kinds.IsEmpty())
            show_status("%s replaced with %s", polygons.GetString(), pads.GetString());
        else
            show_status("%s (%s) replaced with %s", polygons.GetString(), kinds.GetString(),
                        pads.GetString());
    }
}

// Works on the lowest shown layer that has selected elements and expects one closed contour of
// traces and arcs in each sublayer. All contours are computed before anything is deleted, so an
// error thrown on the way leaves the selection whole. Returns the number of contours replaced.
int expand_closed_trace_contour(bool relative, int32_t length, double percent) {
    ELEMENT_TABLE& sel = ELEMENT_TABLES[1];
    int layer = 0;
    for (int l = 1; l <= sel.highest_layer && l < 256 && layer == 0; ++l)
        if (sel.layers[l].is_shown() && sel.layers[l].count_elements(1) > 0)
            layer = l;
    if (layer == 0)
        throw_error("No closed contour found in selection");
    struct CONTOUR {
        int part = 0;
        int slot = NO_SLOT;
        lPOLYGROUP result;
    };
    std::vector<CONTOUR> contours;
    // The elements that went into a contour; the deleting walk removes these and leaves other
    // selected elements alone.
    std::unordered_set<const ITEM_LINK*> traced;
    for (SUBLAYER* s = sel.layers[layer].head; s; s = s->next) {
        EDGE_CHAIN chain;
        // Starts anew for each sublayer: one contour must be drawn with one D code, but contours
        // of different sublayers may differ.
        int slot = NO_SLOT;
        for (REGION* r = s->first; r; r = r->next) {
            if (!r->is_leaf() || !r->is_visible() ||
                (r->kind != KIND_TRACE && r->kind != KIND_ARC) || !r->first_item())
                continue;
            if (slot == NO_SLOT)
                slot = r->slot;
            else if (r->slot != slot)
                throw_error("Selection contains more than one D Code");
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                lPOLY_EDGE e;
                if (r->kind == KIND_TRACE) {
                    const END_PTS seg = static_cast<const TRACE_ITEM*>(i)->seg;
                    e.start = seg.p1;
                    e.end = seg.p2;
                } else {
                    // Fills the arc part of the edge, which carries its end points too; the flag
                    // then marks the edge as an arc.
                    static_cast<lARC&>(e) = static_cast<const ARC_ITEM*>(i)->arc;
                    e.flags = EDGE_ARC;
                }
                chain.append_edge(e);
                traced.insert(i);
            }
        }
        if (chain.empty())
            continue;
        std::list<lPOLY*> loops;
        connect_edge_chain(loops, chain, 2, 0, 0);
        // The list holds plain pointers, so this frees the loops on every way out of the round,
        // including the exceptions below.
        struct FREE {
            std::list<lPOLY*>& l;
            ~FREE() {
                for (lPOLY* p : l)
                    delete p;
            }
        } free_loops{loops};
        if (loops.empty())
            throw_error("No closed contour found in selection");
        if (loops.size() > 1)
            throw_error("Selection contains more than one closed contour");
        lPOLYGROUP contour(*loops.front());
        lPOLYGROUP_CHAIN oriented;
        oriented.push_front(new lPOLYGROUP(contour));
        // Gives the outline a fixed sense, so that the offset does not depend on the direction in
        // which the traces were drawn.
        oriented.orient(true);
        int32_t amount = length;
        if (relative) {
            // The percentage refers to the diameter of the largest circle inside. A round contour
            // of radius 50 at 10 percent gives 10; the offset moves the edge by half of that, so
            // the diameter grows from 100 to 110.
            const INSCRIBED_CIRCLE c = largest_inscribed_circle(*oriented.head);
            amount = round_to_int(c.radius * 2.0 * percent / 100.0);
        }
        lPOLYGROUP_CHAIN result(offset_group(*oriented.head, amount, false));
        result.remove_empty();
        // The result must be a single ring. A contour that vanished, fell apart or closed around a
        // hole cannot take the place of the old one.
        if (result.count() != 1 || result.head->holes())
            throw_error("Could not process selection");
        // Copied, because the chain holding the result ends with this round.
        contours.push_back(CONTOUR{s->number, slot, lPOLYGROUP(*result.head)});
    }
    if (contours.empty())
        throw_error("No closed contour found in selection");
    const bool ok = run_element_operation(
        [] { return g_current_block->is_leaf() ? ACT_KEEP : ACT_SKIP; },
        [&] { return traced.count(g_walk_cursor.item) ? ACT_DELETE : ACT_KEEP; });
    // A walk that did not finish becomes an exception, so no new contour is stored.
    if (!ok)
        throw KRV_EXCEPTION("");
    for (const CONTOUR& c : contours) {
        CURRENT_ELEMENT_SAVER saver;
        // Stored unselected in table 2, with the layer, sublayer and D code of the contour it
        // replaces.
        store_ring_edges(*c.result.polygons, c.slot, EL_PLACE{2, layer, c.part});
    }
    return int(contours.size());
}
