// The quote form's net and rout verbs: netlist extraction and compare, the board outline test,
// routing paths turned into traces, polygons and holes, rout compensation and the picture of
// the routed board.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/netlist_extraction.h"
#include "analyses/net_compare.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_text.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/hole_type_words.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "fabrication/group_to_paths.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polyops/medial_axis.h"
#include "polyops/self_crossing_split.h"
#include "polysets/GRP_QT.h"
#include "polysets/aperture_outlines.h"

#include <cmath>
#include <iterator>
#include <list>
#include <set>
#include <vector>

namespace {

[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

const char* const k_compensations[] = {"<Several>", "None", "Left", "Right", nullptr};

LAYER_CHOOSER_BASE single(int layer) {
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    return set;
}

int highest_used_layer() {
    return std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
}

// The routing paths of a layer in both tables, in walk order.
std::vector<DBP> layer_paths(int layer) {
    std::vector<DBP> paths;
    for (int table : {0, 1})
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                        paths.push_back(DBP{r, item});
    return paths;
}

ROUTING_PATH& path_of(const DBP& element) {
    return static_cast<PATH_ITEM*>(element.item)->path;
}

// The largest routing path of a layer: the greatest larger side of its box (not grown by the
// tool), the first found on a tie; null when the layer has none.
ROUTING_PATH* largest_routing_path(int layer) {
    ROUTING_PATH* best = nullptr;
    int64_t best_side = -1;
    for (const DBP& p : layer_paths(layer)) {
        ROUTING_PATH& path = path_of(p);
        const lRECT box = path.bounding_box(false);
        const int64_t side = std::max(int64_t(box.xmax) - box.xmin, int64_t(box.ymax) - box.ymin);
        if (side > best_side) {
            best = &path;
            best_side = side;
        }
    }
    return best;
}

// Replaces every routing path of the layers by traces and arcs of the round D code of its tool's
// diameter, along the path's own (uncompensated) edges. The number of paths replaced.
int paths_to_traces(const LAYER_CHOOSER_BASE& layers) {
    int replaced = 0;
    process_two_tables_guarded(
        0, layers, []() -> ACT_V { return ACT_KEEP; },
        [&]() -> ACT_V {
            if (!g_walk_cursor.region || g_walk_cursor.region->kind != KIND_PATH)
                return ACT_KEEP;
            ROUTING_PATH& path = path_of(g_walk_cursor);
            const int number = get_round_dcode(path.tool_diameter(), 1000);
            const int slot = number > 0 ? dcode_slot_of(number) : k_no_dcode_slot;
            if (slot == k_no_dcode_slot)
                return ACT_ABORT;
            const DBP saved = g_walk_cursor;
            const int layer = saved.region->layer();
            const int sublayer = saved.region->sublayer_number();
            const lPOLY& poly = path.path;
            const int32_t edges = poly.is_open() ? poly.count - 1 : poly.count;
            int32_t index = 0;
            for (int32_t e = 0; e < edges; ++e, index = poly.next_vertex_index(index)) {
                lPOLY_EDGE edge = poly.get_edge(index);
                const EL_PLACE place{2, layer, sublayer};
                if (edge.is_arc()) {
                    place.add_region(KIND_ARC, slot);
                    edge.to_clockwise_form();
                    add_arc_item(edge);
                } else {
                    place.add_region(KIND_TRACE, slot);
                    add_trace_item(END_PTS(edge.start_point(), edge.end_point()));
                }
            }
            g_walk_cursor = saved;
            ++replaced;
            return ACT_DELETE;
        });
    reset_engine_cursors();
    commit_pending_swapped(false, true, false);
    if (replaced)
        g_layer_polygons_stale = 1;
    return replaced;
}

// Paths to traces, then the layer's traces, arcs and polygons made into routing paths as Group To
// Paths makes them (within a selection of the layer); the layer's largest routing path then, or
// null when it has none.
ROUTING_PATH* regrouped_largest_path(int layer) {
    paths_to_traces(single(layer));
    {
        LAYER_SELECTION_SCOPE selected(single(layer));
        group_to_paths(UINT32_MAX);
    }
    return largest_routing_path(layer);
}

// The largest of the closed paths (greatest larger side of the box; the first on a tie).
const lPOLY* largest_path(const std::vector<std::unique_ptr<lPOLY>>& paths) {
    const lPOLY* best = nullptr;
    int64_t best_side = -1;
    for (const auto& p : paths) {
        const int64_t side =
            std::max(int64_t(p->box.xmax) - p->box.xmin, int64_t(p->box.ymax) - p->box.ymin);
        if (side > best_side) {
            best = p.get();
            best_side = side;
        }
    }
    return best;
}

// A circle through the polygon's points within the tolerance (at least 3 units, so that the
// rounding of a true circle's vertices to whole units always fits): centre and diameter.
bool fit_circle(const lPOLY& poly, int32_t tolerance_asked, lPOINT& centre, int32_t& diameter) {
    if (poly.count < 2)
        return false;
    const int32_t tolerance = std::max<int32_t>(tolerance_asked, 3);
    const double cx = (double(poly.box.xmin) + poly.box.xmax) / 2;
    const double cy = (double(poly.box.ymin) + poly.box.ymax) / 2;
    const double r =
        ((double(poly.box.xmax) - poly.box.xmin) + (double(poly.box.ymax) - poly.box.ymin)) / 4;
    int32_t index = 0;
    for (int32_t v = 0; v < poly.count; ++v, index = poly.next_vertex_index(index)) {
        const lPOINT p = poly.vertex_point(index);
        if (std::fabs(std::hypot(p.x - cx, p.y - cy) - r) > tolerance)
            return false;
        const lPOLY_EDGE e = poly.get_edge(index);
        if (e.is_arc() && std::fabs(double(e.radius) - r) > tolerance)
            return false;
    }
    centre = lPOINT(int32_t(std::llround(cx)), int32_t(std::llround(cy)));
    diameter = int32_t(std::llround(2 * r));
    return true;
}

// A ring that crosses itself falls apart into several rings where it crosses: the crossing is a
// vertex of one piece on the boundary of another.
bool crosses_itself(const lPOLY& ring, lPOINT& crossing) {
    const std::list<lPOLY> pieces = split_self_intersections(ring, 0);
    if (pieces.size() < 2)
        return false;
    const lPOLY& first = pieces.front();
    for (auto other = std::next(pieces.begin()); other != pieces.end(); ++other) {
        int32_t index = 0;
        for (int32_t v = 0; v < first.count; ++v, index = first.next_vertex_index(index)) {
            const lPOINT p = first.vertex_point(index);
            if (other->distance_to_point(p.x, p.y) <= 1) {
                crossing = p;
                return true;
            }
        }
    }
    crossing = first.vertex_point(0);
    return true;
}

} // namespace

void verb_ExtractNetlist() {
    const bool report = next_bool();
    const CString file = has_more_arguments() ? next_output_path() : CString();
    BUSY_GUARD busy(2);
    // The extraction changes layer states on the way (mask layers read as positive); the verb
    // gives every layer's state, board layer number and type back however it ends.
    struct FLAGS_BACK {
        LAYER_FLAGS_SNAPSHOT states;
        ~FLAGS_BACK() { states.restore(); }
    } flags_back;
    // The stack-up as the Extract Netlist command checks it: every drill layer takes part (the
    // plated tools joining copper, the non-plated ones nothing), no combining asked for.
    if (!validate_stackup(false))
        throw QUOTE_EXCEPTION{5};
    bool extracted = false;
    try {
        // The board's nets: the board layers joined through the holes, whatever is reported.
        extracted = run_netlist_extraction(true, report);
    } catch (const USER_CANCEL_EXCEPTION&) {
        throw;
    } catch (...) {
        extracted = false;
    }
    if (!extracted)
        throw_error("Netlist extraction failed");
    if (!file.IsEmpty()) {
        LAYER_CHOOSER_BASE electrical;
        for (int layer = 1; layer <= 255; ++layer)
            electrical.set(layer, is_electrical_layer(layer));
        save_job_for_quote(file, 0, false, electrical);
    }
    if (!report)
        return;
    // The end points of the nets on the outer copper layers: the pads the soldermask leaves open.
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_outer_copper_layer(layer))
            continue;
        quote->set_current_layer(layer);
        for (int table : {0, 1})
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_PAD)
                        continue;
                    for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
                        const PAD_ITEM* pad = static_cast<PAD_ITEM*>(item);
                        if (!(pad->net & 1) || !net_word_has_net(pad->net))
                            continue;
                        const lPOINT at = pad->pos;
                        append_answer("%d, %s\n", layer, format_xy(at.x, at.y).GetString());
                    }
                }
    }
}

void verb_NetCompare() {
    const CString path = next_input_path();
    const int first = highest_used_layer() + 2;
    if (first > 255 || !import_job_file(path, first, 0, 0, false, false, true))
        throw QUOTE_EXCEPTION{2};
    g_layer_polygons_stale = 1;
    const int start =
        g_job_setup.reference_start_layer > 0 ? g_job_setup.reference_start_layer : first;
    const int last = highest_used_layer();
    const LAYER_CHOOSER_BASE reference = LAYER_CHOOSER_BASE::range_of(start, last);
    std::set<int> boards;
    for (int layer = start; layer <= last; ++layer)
        if (layer_has_data(layer) && layer_desc(layer).bnum != 255)
            boards.insert(layer_desc(layer).bnum);
    NETCMP_OPTIONS options;
    std::string report;
    const NETCMP_RESULT result = compare_netlists(boards, options, report);
    if (result.nut_nets < 0)
        throw QUOTE_EXCEPTION{8};
    if (result.errors == 0) {
        append_answer("0 errors\n");
        DeleteLayerData(reference, k_delete_everything, false, false);
        g_job_setup.reference_start_layer = 0;
        refresh_layer_display();
        return;
    }
    append_answer("%d errors\n", result.errors);
    append_answer("REF: %s\n", reference.to_text().GetString());
    if (g_net_compare_errors) {
        int index = 0;
        for (const ERROR_DESC& e : g_net_compare_errors->errors) {
            CString nets;
            for (size_t i = 0; i < e.nets.size(); ++i) {
                CString n;
                n.Format(i ? ", %d" : "%d", e.nets[i] >> 6);
                nets += n;
            }
            append_answer("%d, %s, %s\n", index++, e.kind == 1 ? "Short" : "Open",
                          nets.GetString());
        }
    }
    discard_net_compare_errors();
    refresh_layer_display();
}

void verb_RemoveNetInformation() {
    LAYER_CHOOSER_BASE layers;
    for (int layer = 1; layer <= 255; ++layer)
        layers.set(layer, layer_has_data(layer));
    clear_net_numbers(layers);
}

void verb_OutlineIsUnbrokenPath() {
    const int layer = next_layer();
    WORKING_GUARD working;
    select_all(false);
    bool had_edges = false;
    lPOINT open_point = lPOINT::invalid();
    const std::vector<std::unique_ptr<lPOLY>> paths =
        outline_paths_of_layer(layer, &had_edges, &open_point);
    if (!had_edges) {
        append_answer("None\n");
        return;
    }
    const lPOLY* outline = largest_path(paths);
    if (!outline || !open_point.is_invalid()) {
        const lPOINT at = open_point.is_invalid() ? lPOINT(0, 0) : open_point;
        append_answer("Open, %s\n", format_xy(at.x, at.y).GetString());
        return;
    }
    lPOINT crossing;
    if (crosses_itself(*outline, crossing)) {
        append_answer("Intersects, %s\n", format_xy(crossing.x, crossing.y).GetString());
        return;
    }
    append_answer("Closed\n");
    // The elements of the layer that are not part of the outline.
    const uint32_t tolerance = 2;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (!r->is_leaf())
                continue;
            for (ITEM_LINK* item = r->first_item(); item; item = item->next) {
                const DBP element{r, item};
                bool on_outline = false;
                if (r->kind == KIND_TRACE || r->kind == KIND_ARC) {
                    const END_PTS ends = element.segment();
                    const lPOINT mid = element.center();
                    on_outline = outline->distance_to_point(ends.p1.x, ends.p1.y) <= tolerance &&
                                 outline->distance_to_point(ends.p2.x, ends.p2.y) <= tolerance &&
                                 outline->distance_to_point(mid.x, mid.y) <= tolerance;
                }
                if (on_outline)
                    continue;
                if (quote->line_count >= quote->line_limit)
                    return;
                ++quote->line_count;
                append_answer("%s\n", element_text(element).GetString());
            }
        }
}

void verb_TracesToPolygon() {
    g_layer_polygons_stale = 1;
    WORKING_GUARD working;
    const int layer = next_layer();
    flatten_layer_blocks(single(layer));
    ROUTING_PATH* largest = regrouped_largest_path(layer);
    // An open largest path encloses nothing, even when a smaller one is closed.
    if (!largest || !largest->is_closed())
        throw_error("No polygons found in layer %d", layer);
    lPOLY outline(largest->compensated_path());
    outline.next = nullptr;
    DeleteLayerData(single(layer), k_delete_everything, true, false);
    EL_PLACE{2, layer, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    add_polygon_item(new lPOLYGROUP(outline));
    commit_pending_swapped(false, true, false);
    CString status;
    status.Format("Layer %d replaced with one polygon", layer);
    show_status_text(status);
    refresh_layer_display();
}

void verb_PathsToTraces() {
    g_layer_polygons_stale = 1;
    WORKING_GUARD working;
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    flatten_layer_blocks(layers);
    paths_to_traces(layers);
    refresh_layer_display();
}

namespace {

// "Warning" lines at the largest inscribed circle of every part of A outside B whose area is
// larger than the minimum.
void compare_areas(const lPOLYGROUP& a, const lPOLYGROUP& b, double minimum) {
    lPOLYGROUP_CHAIN difference;
    difference.push_back(new lPOLYGROUP(a));
    lPOLYGROUP_CHAIN cutter;
    cutter.push_back(new lPOLYGROUP(b));
    subtract_chains(difference, cutter, false);
    for (const lPOLYGROUP* g = difference.head; g; g = g->next) {
        if (!g->outline() || std::fabs(g->outline()->area()) <= minimum)
            continue;
        const INSCRIBED_CIRCLE c = largest_inscribed_circle(*g);
        if (!c.centre.is_invalid())
            append_point_warning(c.centre);
    }
}

} // namespace

void verb_ConvertDataToRoutPaths() {
    const int layer = next_layer();
    quote->set_current_layer(layer);
    static const char* const k_directions[] = {"ClockWise", "CounterClockWise", nullptr};
    const bool clockwise = next_keyword(k_directions) == 0;
    const int compensation = next_keyword(k_compensations) - 1;
    double minimum = next_area();
    const int32_t diameter = next_nonneg_length();
    const double step = std::max(double(diameter / 50), 10.0 * RESOLUTION);
    minimum = std::max(minimum, step * step);
    const int tool = g_tool_table.get_rout_tool(diameter, false);
    if (tool < 0)
        throw_error("Cannot find an available routing tool");
    VERB_PROGRESS progress(single(layer), 5000);
    const auto make_path = [&](const lPOLY& ring) {
        lPOLY copy(ring);
        copy.next = nullptr;
        ROUTING_PATH path(copy, tool, 0, 0);
        path.set_clockwise(clockwise);
        path.set_compensation(compensation);
        return path;
    };
    const auto store = [&](ROUTING_PATH&& path) {
        const lPOINT first = path.path.count > 0 ? path.path.vertex_point(0) : lPOINT(0, 0);
        ROUTING_PATH kept(path);
        if (!store_routing_path(EL_PLACE{2, layer, -1}, std::move(path))) {
            append_point_warning(first);
            return std::unique_ptr<lPOLYGROUP>();
        }
        std::unique_ptr<lPOLYGROUP> swept = rout_path_swept_group(kept);
        if (!swept || !swept->outline())
            append_point_answer(true, first);
        return swept;
    };
    g_layer_polygons_stale = 1;
    select_all(false);
    if ((compensation == 2) == clockwise) {
        // Contour mode: each area of the layer becomes a path along its outline.
        GRP_QT contours{uint32_t(layer)};
        contours.load_layer(false, true, false, 0);
        std::vector<lPOLYGROUP> groups;
        contours.for_each_group([&](lPOLYGROUP* g) {
            if (g->outline())
                groups.emplace_back(*g);
        });
        DeleteLayerData(single(layer), k_delete_everything, true, false);
        for (const lPOLYGROUP& g : groups) {
            std::unique_ptr<lPOLYGROUP> swept = store(make_path(*g.outline()));
            if (!swept)
                continue;
            lPOLYGROUP outline(*g.outline());
            compare_areas(outline, *swept, minimum);
            compare_areas(*swept, outline, minimum);
        }
    } else {
        // Path mode: the largest closed path of the layer's traces and arcs. Group To Paths
        // takes only shown layers, so the layer is made active first (and stays so).
        set_layer_flags(layer, true, LAYER_VISIBLE);
        const ROUTING_PATH* largest = regrouped_largest_path(layer);
        if (!largest)
            throw_error("Cannot generate a routing path in layer %d", layer);
        lPOLY ring(largest->path);
        ring.next = nullptr;
        DeleteLayerData(single(layer), k_delete_everything, true, false);
        std::unique_ptr<lPOLYGROUP> swept = store(make_path(ring));
        if (swept) {
            if (!swept->holes()) {
                const INSCRIBED_CIRCLE c = largest_inscribed_circle(*swept);
                if (!c.centre.is_invalid())
                    append_point_warning(c.centre);
            } else {
                lPOLY hole(*swept->holes());
                hole.next = nullptr;
                compare_areas(lPOLYGROUP(hole), lPOLYGROUP(ring), minimum);
            }
        }
    }
    commit_and_mark(nullptr);
    refresh_layer_display();
}

void verb_SetRoutCompensation() {
    const int side = next_keyword(k_compensations) - 1;
    const int layer = next_layer();
    bool changed = false;
    for (const DBP& p : layer_paths(layer))
        changed |= path_of(p).set_compensation(side);
    if (changed)
        g_layer_polygons_stale = 1;
}

void verb_MakeRoutPCBView() {
    const int target = next_layer();
    const int rout = next_layer();
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, true);
    VERB_PROGRESS progress(single(rout), 5000);
    GRP_QT rout_set{uint32_t(rout)};
    rout_set.load_layer(false, true, false, 0);
    // A rout layer that yields no polygon encloses nothing: the result is empty.
    if (rout_set.is_empty() || !rout_set.groups.head || !rout_set.groups.head->outline())
        return;
    lPOLYGROUP_CHAIN inside;
    for (const lPOLY* hole = rout_set.groups.head->holes(); hole; hole = hole->next) {
        lPOLY copy(*hole);
        copy.next = nullptr;
        inside.push_back(new lPOLYGROUP(copy));
    }
    lPOLYGROUP_CHAIN cutters;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        GRP_QT set{uint32_t(layer)};
        set.load_layer(false, true, false, 0);
        for (const lPOLYGROUP* g = set.groups.head; g; g = g->next)
            if (g->outline()) {
                lPOLY copy(*g->outline());
                copy.next = nullptr;
                cutters.push_back(new lPOLYGROUP(copy));
            }
    }
    if (!cutters.is_empty())
        subtract_chains(inside, cutters, false);
    if (inside.is_empty())
        return;
    EL_PLACE{2, target, -1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    lPOLYGROUP* chain = inside.head;
    inside.head = nullptr;
    add_polygon_chain_items(chain);
    commit_pending_swapped(false, false, false);
    g_layer_polygons_stale = 1;
}

void verb_PathsToHoles() {
    WORKING_GUARD working;
    const int32_t tolerance = next_nonneg_length();
    const int32_t largest = next_nonneg_length();
    const int type = parse_hole_type(next_item());
    if (type < 0 || type == k_tool_unmapped)
        bad_arguments();
    const int layer = next_layer();
    select_all(false);
    struct HOLE {
        lPOINT centre;
        int32_t diameter;
    };
    // The D codes come first: a path is deleted only when its hole can be made.
    std::vector<std::pair<DBP, HOLE>> holes;
    for (const DBP& p : layer_paths(layer)) {
        ROUTING_PATH& path = path_of(p);
        if (!path.is_closed())
            continue;
        const lPOLY& c = path.compensated_path();
        const int64_t w = int64_t(c.box.xmax) - c.box.xmin;
        const int64_t h = int64_t(c.box.ymax) - c.box.ymin;
        if ((w + h) / 2 > largest || std::llabs(w - h) > tolerance)
            continue;
        lPOINT centre;
        int32_t diameter = 0;
        if (!fit_circle(c, tolerance, centre, diameter))
            continue;
        holes.push_back({p, HOLE{centre, diameter + path.tool_diameter()}});
    }
    std::vector<int> slots;
    for (const auto& h : holes) {
        TOOL_DESC tool;
        tool.diameter = h.second.diameter;
        tool.type = uint32_t(type);
        // The answer is the D code's slot (k_no_dcode_slot when none could be had).
        const int slot =
            find_or_make_dcode_for(tool.to_aperture(), 5, 1000, tolerance, 10 * RESOLUTION, false);
        if (slot == k_no_dcode_slot)
            break;
        slots.push_back(slot);
    }
    if (slots.size() < holes.size())
        throw_error("No D code for a hole of %s: no path was converted",
                    format_length(holes[slots.size()].second.diameter).GetString());
    std::set<const ITEM_LINK*> converted;
    for (size_t i = 0; i < holes.size(); ++i) {
        EL_PLACE{2, layer, -1}.add_region(KIND_PAD, slots[i]);
        add_pad_item(holes[i].second.centre);
        converted.insert(holes[i].first.item);
    }
    process_two_tables_guarded(
        0, single(layer), []() -> ACT_V { return ACT_KEEP; },
        [&]() -> ACT_V { return converted.count(g_walk_cursor.item) ? ACT_DELETE : ACT_KEEP; });
    reset_engine_cursors();
    commit_and_mark("converted");
}
