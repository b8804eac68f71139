/*
 * Turns the selected traces, arcs and polygons into rout paths, and selected rout paths back into
 * traces and arcs. The forward direction breaks crossings first and commits the pieces, then gives
 * each trace width one tool over all layers, and only then collects paths layer by layer in a
 * fresh GROUP_TO_PATHS_CONTEXT. Paths that pass the size test are stored in table 2 while their
 * source elements are gathered, and the sources are deleted together after the last layer. The
 * reverse direction settles all D codes first, then copies and deletes the paths, and writes their
 * edges last.
 */
#include "fabrication/group_to_paths.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/polygon_edit.h"
#include "fabrication/rout_edge_chain.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/EDGE.h"
#include "polyops/intersecting_traces.h"

#include <algorithm>

#include <list>
#include <memory>
#include <vector>

namespace {

bool is_trace_kind(int kind) {
    return kind == KIND_TRACE || kind == KIND_ARC;
}

bool is_path_kind(int kind) {
    return kind == KIND_PATH;
}

// Every item of the groups of kinds that pass in the shown sublayers of a layer's data, blocks
// entered.
void collect_items(LIST_HOLDER* holder, bool (*kind_passes)(int), DBP_LIST& out) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->is_block() && r->block_holder())
            collect_items(r->block_holder(), kind_passes, out);
        else if (r->is_leaf() && kind_passes(r->kind))
            out.add_region_items(r);
    }
}

// A hidden layer gives an empty list, so its selected elements take no part in a conversion. The
// entries refer to the live groups and items, whose slots and geometry are read through them
// later.
DBP_LIST selected_items(int layer, bool (*kind_passes)(int)) {
    DBP_LIST out;
    LAYER_DATA& data = ELEMENT_TABLES[1].layers[layer];
    if (!data.is_shown())
        return out;
    for (SUBLAYER* s = data.head; s; s = s->next)
        collect_items(s, kind_passes, out);
    return out;
}

bool is_polygon_kind(int kind) {
    return kind == KIND_POLYGON;
}

struct CONVERTED_ROUTING_PATH {
    std::unique_ptr<ROUTING_PATH> path;
    // The elements that the path replaces. All rings of one polygon name the same element: an
    // outline with two holes gives three records with one source between them.
    std::vector<DBP> sources;
};

// The conversion of one layer.
struct GROUP_TO_PATHS_CONTEXT {
    std::list<CONVERTED_ROUTING_PATH> records;
    // The number of paths still wanted when this layer starts, not the limit of the whole run.
    uint32_t limit = UINT32_MAX;
    bool accept_open = true;
    // A width that is absent here has no tool, and its chains are passed over.
    std::map<int32_t, int32_t> tool_by_width;
    // Only remembered here; group_to_paths reports it once after all layers.
    bool tool_missing = false;

    // Appends a record; answers whether more paths are wanted.
    bool add_converted(std::unique_ptr<ROUTING_PATH> path, std::vector<DBP> sources) {
        if (!path->is_closed()) {
            // An open path keeps its start when a member other than the last starts there;
            // otherwise it is cut from its other end.
            const lPOINT plunge = path->start_point();
            bool kept = false;
            // With a single source the loop does not run, so a lone trace or arc takes its other
            // end as its start. Writing k + 1 on the left keeps an empty list from wrapping below
            // zero.
            for (size_t k = 0; k + 1 < sources.size(); ++k)
                kept = kept || sources[k].first_point() == plunge;
            if (!kept) {
                const lPOLY& comp = path->compensated_path();
                // A single vertex has no other end to move the start to.
                if (comp.count > 1)
                    path->set_start_point(comp.vertex_point(comp.last_vertex_index()));
            }
        }
        // The record that reaches the limit is still kept; the answer only stops further ones.
        // With a limit of 2 the first call sees 1 < 2 and goes on, the second sees 2 < 2 and ends
        // the search.
        records.push_back({std::move(path), std::move(sources)});
        return records.size() < limit;
    }

    // The callback of chain_rout_edges for one finished chain. The tool comes from the first
    // member alone, so the chain is taken to be of one width.
    bool add_chain(bool closed, const DBP& first, std::list<DBP>& members,
                   lPOLY_COLLECTOR& polyline) {
        const APERTURE* aperture = aperture_of_slot(first.region->slot);
        int32_t tool = 0;
        // A drill aperture already carries its tool number in y, so it needs neither a free tool
        // nor a definition here.
        if (aperture && aperture->shape == k_shape_drill) {
            tool = aperture->y;
        } else {
            const int32_t width = rout_width_of_aperture_slot(first.region->slot);
            const auto found = tool_by_width.find(width);
            if (found == tool_by_width.end()) {
                // No free rout tool for this width: its elements stay as they are.
                tool_missing = true;
                // Answering true keeps the chaining going, so that chains of other widths are
                // still converted.
                return true;
            }
            tool = found->second;
            // The tool is defined only now, when a chain uses it; a width that yields no chain
            // leaves its assigned tool untouched. Later chains of the same width set the same
            // values again.
            TOOL_DESC desc;
            desc.tool = uint32_t(tool);
            desc.diameter = width;
            desc.type = k_tool_rout;
            desc.params = TOOL_PARAMS{};
            g_tool_table.set_tool(desc);
        }
        auto path = std::make_unique<ROUTING_PATH>(make_routing_path(polyline, tool, 0, closed));
        return add_converted(std::move(path), std::vector<DBP>(members.begin(), members.end()));
    }

    // Every ring of every selected polygon of the layer; false when the limit was reached.
    bool add_polygons(int layer) {
        const DBP_LIST polygons = selected_items(layer, is_polygon_kind);
        for (const DBP& p : polygons.items) {
            const int tool = g_tool_table.get_rout_tool(0, false);
            if (tool < 0) {
                tool_missing = true;
                continue;
            }
            const lPOLYGROUP& group = static_cast<const POLY_ITEM*>(p.item)->group;
            // The first ring in the list is the outline and the rings after it are holes, which
            // decides the direction set below.
            bool outline = true;
            for (const lPOLY* ring = group.polygons; ring; ring = ring->next, outline = false) {
                auto path = std::make_unique<ROUTING_PATH>(*ring, tool, 0, 0);
                path->set_clockwise(!outline);
                if (!add_converted(std::move(path), {p}))
                    return false;
            }
        }
        return true;
    }
};

// Breaks the selected traces and arcs of every shown layer where they cross; the pieces stay
// selected. True when anything was broken.
bool break_selected_crossings() {
    bool changed = false;
    for (int layer = ELEMENT_TABLES[1].highest_layer; layer >= 1; --layer) {
        if (layer > 255)
            continue;
        DBP_LIST elements = selected_items(layer, is_trace_kind);
        if (elements.items.empty())
            continue;
        std::list<EDGE> pieces;
        // Afterwards `elements` is taken to hold the broken elements: an empty list means that
        // nothing crossed in this layer, otherwise exactly these are replaced by `pieces`.
        break_intersecting_traces(pieces, elements);
        if (elements.items.empty())
            continue;
        // The target table is global state shared with other insertions, so it is set to the
        // pending selected table only for this call and then put back.
        const uint8_t saved_target = g_target_table;
        g_target_table = 3;
        add_edges_as_elements(pieces, 3);
        g_target_table = saved_target;
        DBP_COLLECTION broken;
        broken.items.assign(elements.items.begin(), elements.items.end());
        // Originals left beside their pieces would put the same stretches into the chains twice,
        // so a failed deletion ends the conversion.
        if (delete_listed_elements(broken) < 0)
            throw KRV_EXCEPTION("the crossing traces could not be broken");
        changed = true;
    }
    return changed;
}

} // namespace

int32_t rout_width_of_aperture_slot(int32_t slot) {
    const APERTURE* a = aperture_of_slot(slot);
    if (!a)
        return 0;
    if (shape_flags(a->shape) & k_sf_x_not_length)
        return round_to_int(40.0 * g_db_units_per_mil);
    return a->get_size(true).x;
}

std::map<int32_t, int32_t> assign_rout_tools_by_width(const std::set<int32_t>& widths) {
    std::vector<int> free_tools;
    // Both tests are needed: a tool may be unused and still be set up as another type, and such a
    // tool is not taken over.
    for (int t = 1; t <= 255; ++t)
        if (g_tool_table.is_unused(t) &&
            (g_tool_table.types[t] == k_tool_unmapped || g_tool_table.types[t] == k_tool_rout))
            free_tools.push_back(t);
    std::map<int32_t, int32_t> out;
    size_t k = 0;
    for (int32_t w : widths) {
        // With widths 100, 250 and 400 and free tools 3 and 7, the result is 100 to 3 and 250 to
        // 7; 400 is missing from the map, which callers must read as "no tool".
        if (k == free_tools.size())
            break;
        out[w] = free_tools[k++];
    }
    return out;
}

int group_to_paths(uint32_t limit, bool select_result) {
    if (!confirm_selection_without_sr())
        return -1;
    {
        // The pieces have to be committed before anything is collected, because selected_items
        // reads table 1 and the pieces wait in table 3 until then.
        BUSY_GUARD busy(1);
        UndoStepScope step;
        if (break_selected_crossings())
            commit_pending(true, false);
    }
    BUSY_GUARD busy(1);
    UndoStepScope step;
    // The widths of all layers are gathered before the first layer is converted, so that equal
    // widths get the same tool in every layer. Drill apertures are left out because they bring
    // their own tool.
    std::set<int32_t> widths;
    for (int layer = 1; layer <= ELEMENT_TABLES[1].highest_layer && layer <= 255; ++layer)
        for (const DBP& e : selected_items(layer, is_trace_kind).items) {
            const APERTURE* a = aperture_of_slot(e.region->slot);
            if (!a || a->shape != k_shape_drill)
                widths.insert(rout_width_of_aperture_slot(e.region->slot));
        }
    const std::map<int32_t, int32_t> tools = assign_rout_tools_by_width(widths);
    uint32_t wanted = limit;
    bool tool_missing = false;
    DBP_COLLECTION consumed;
    // Under a limit the highest layers are served first. With a limit of 5 and 3 paths found in
    // the top layer, the layers below share the remaining 2.
    for (int layer = std::min(ELEMENT_TABLES[1].highest_layer, 255); layer >= 1; --layer) {
        if (!ELEMENT_TABLES[1].layers[layer].is_shown())
            continue;
        show_progress("Finding paths in layer %d", layer);
        GROUP_TO_PATHS_CONTEXT context;
        context.limit = wanted;
        context.tool_by_width = tools;
        // When the polygons alone reach the limit, the traces and arcs of the layer are not
        // chained.
        if (context.add_polygons(layer)) {
            const DBP_LIST traces = selected_items(layer, is_trace_kind);
            chain_rout_edges(traces, context.accept_open,
                             [&](bool& closed, const DBP& first, std::list<DBP>& members,
                                 lPOLY_COLLECTOR& line) {
                                 return context.add_chain(closed, first, members, line);
                             });
        }
        tool_missing = tool_missing || context.tool_missing;
        // Counted before the length test below, so a path dropped as too short still uses up a
        // place under the limit.
        const uint32_t found = uint32_t(context.records.size());
        const int32_t shortest = round_to_int(3.0 * g_db_units_per_mil);
        for (CONVERTED_ROUTING_PATH& record : context.records) {
            // A path of fewer than two vertices, or shorter than 3 mils, is not made; its
            // elements stay as they are.
            if (record.path->vertex_count() < 2 || record.path->path.perimeter() < shortest)
                continue;
            if (!store_routing_path(EL_PLACE{2, layer, -1}, std::move(*record.path)))
                continue;
            // Sources are added only after their path was stored; those of a refused path stay in
            // the drawing.
            consumed.items.insert(consumed.items.end(), record.sources.begin(),
                                  record.sources.end());
        }
        if (found >= wanted)
            break;
        wanted -= found;
    }
    clear_progress_text();
    if (tool_missing)
        show_error("no free rout tool: the elements of some widths were not converted");
    // A polygon gives several paths: each element is deleted once.
    consumed.sort();
    consumed.items.erase(std::unique(consumed.items.begin(), consumed.items.end()),
                         consumed.items.end());
    const int n = consumed.items.empty() ? 0 : delete_listed_elements(consumed);
    // Without a deletion the stored paths would lie on top of their sources, so the pending ones
    // are taken back instead of committed.
    if (n <= 0) {
        return_pending_elements();
        show_status("No new routing paths found in selection");
        return 0;
    }
    const int m = select_result ? commit_results(false) : commit_pending(true, false);
    CString text = count_noun_text(n, "element", true);
    text += " converted to ";
    text += count_noun_text(m, "path", false);
    show_status(text.GetString());
    return m;
}

int path_to_elements(ROUTING_PATH& path, int32_t slot, bool compensated, const EL_PLACE& place) {
    const lPOLY& poly = compensated ? path.compensated_path() : path.path;
    int n = 0;
    // No edge has this kind, so the first edge opens a group. Edges trace, trace, arc, trace give
    // three groups, because a group holds one kind only.
    int open_kind = KIND_NONE;
    poly.for_each_edge([&](const lPOLY_EDGE& edge, int32_t) {
        const int kind = edge.is_arc() ? KIND_ARC : KIND_TRACE;
        if (kind != open_kind) {
            place.add_region(kind, slot);
            open_kind = kind;
        }
        if (kind == KIND_ARC) {
            // Arcs are stored in clockwise form; the edge belongs to the path and is const, so a
            // copy is turned.
            lPOLY_EDGE cw = edge;
            cw.to_clockwise_form();
            n += add_arc_item(static_cast<const lARC&>(cw)) ? 1 : 0;
        } else {
            n += add_trace_item(END_PTS(edge.start, edge.end)) ? 1 : 0;
        }
    });
    return n;
}

int convert_selected_routing_paths(bool compensated, int& paths) {
    paths = 0;
    if (!confirm_selection_without_sr())
        return -1;
    // The D codes first, so that a size without a D code changes nothing.
    std::map<int32_t, int32_t> slot_by_diameter;
    try {
        for (int layer = 1; layer <= ELEMENT_TABLES[1].highest_layer && layer <= 255; ++layer)
            for (const DBP& e : selected_items(layer, is_path_kind).items) {
                const int32_t d = static_cast<PATH_ITEM*>(e.item)->path.tool_diameter();
                // Each diameter asks for its D code once, however many paths share it.
                if (!slot_by_diameter.count(d))
                    slot_by_diameter[d] = round_dcode_slot(d);
            }
    } catch (const KRV_EXCEPTION& e) {
        show_error_text(e.message().GetString());
        return -1;
    }
    if (slot_by_diameter.empty())
        return 0;
    struct TAKEN {
        ROUTING_PATH path;
        EL_PLACE place;
    };
    // The new elements are written only after the walk has ended, from copies, because the walk
    // deletes the path items and must not have groups added under it.
    std::vector<TAKEN> taken;
    {
        OPERATION_SCOPE scope;
        const bool ok = run_element_operation(
            [] {
                // The same kind and visibility tests as in the D code search above; a path let
                // through only here could have a diameter that slot_by_diameter.at() does not
                // find.
                if (g_current_block->kind != KIND_PATH ||
                    !ELEMENT_TABLES[1]
                         .layers[EL_PLACE::of_region(g_current_block).layer]
                         .is_shown())
                    return ACT_SKIP;
                return ACT_KEEP;
            },
            [&] {
                // The path is copied before ACT_DELETE removes its item. Table 3 makes the traces
                // and arcs selected ones once the caller commits.
                taken.push_back({static_cast<PATH_ITEM*>(g_walk_cursor.item)->path,
                                 EL_PLACE{3, g_element_value.layer, g_element_value.sublayer}});
                return ACT_DELETE;
            });
        if (!ok)
            return -1;
    }
    CURRENT_ELEMENT_SAVER saver;
    int made = 0;
    for (TAKEN& t : taken) {
        made += path_to_elements(t.path, slot_by_diameter.at(t.path.tool_diameter()), compensated,
                                 t.place);
        ++paths;
    }
    return made;
}
