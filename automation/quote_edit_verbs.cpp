// The quote form's element editing verbs: insert pads, drill hits, traces and arcs listed in a
// file, draw a contour around the job frame, delete or move drill hits, remove redundant
// elements, reduce apertures to unique shapes, align a drill layer and change a tool's diameter.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_text.h"
#include "database/duplicate_search.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/hole_type_words.h"
#include "database/region_apertures.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "geometry/lPOLY_EDGE.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/layer_alignment.h"
#include "layers_dcodes/layer_moves.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void bad_arguments() {
    throw_error("Bad or missing arguments");
}

int round_dcode_slot(int32_t size) {
    const int number = get_round_dcode(size, 1000);
    const int slot = number > 0 ? dcode_slot_of(number) : k_no_dcode_slot;
    if (slot == k_no_dcode_slot)
        throw_error("Can't set D Code");
    return slot;
}

lPOINT next_xy() {
    lPOINT p;
    if (!next_xy_point(p))
        bad_arguments();
    return p;
}

// One element line of InsertElements: the element goes pending onto each listed layer.
bool insert_element_line() {
    static const char* const k_kinds[] = {"Pad", "Hole", "Straight", "Arc", "Polygon", "Path"};
    const CString word = next_item();
    int kind = -1;
    for (int i = 0; i < 6 && kind < 0; ++i)
        if (word.GetLength() >= int(strlen(k_kinds[i])) &&
            word.Left(int(strlen(k_kinds[i]))).CompareNoCase(k_kinds[i]) == 0)
            kind = i;
    const bool dark = next_bool();
    const int32_t size = next_length();
    if (size < 0)
        bad_arguments();
    int slot = k_no_dcode_slot;
    int element_kind = KIND_PAD;
    lPOINT point;
    END_PTS segment;
    lARC arc;
    switch (kind) {
    case 0: // Pad
        slot = round_dcode_slot(size);
        point = next_xy();
        break;
    case 1: { // Hole
        const int type = parse_hole_type(next_item());
        if (type < 0 || type == k_tool_unmapped)
            bad_arguments();
        TOOL_DESC tool;
        tool.diameter = size;
        tool.type = uint32_t(type);
        if (!get_dcode_slot_for(&slot, tool.to_aperture(), 5, 1000, false))
            throw_error("Can't set D Code");
        point = next_xy();
        break;
    }
    case 2: // Straight
        slot = round_dcode_slot(size);
        element_kind = KIND_TRACE;
        segment.p1 = next_xy();
        segment.p2 = next_xy();
        break;
    case 3: { // Arc
        slot = round_dcode_slot(size);
        element_kind = KIND_ARC;
        const lPOINT a = next_xy();
        const lPOINT m = next_xy();
        const lPOINT b = next_xy();
        lPOLY_EDGE edge;
        edge.set_arc_3_points(a, m, b);
        if (!edge.is_arc() || edge.radius <= 0)
            throw_error("The points %s, %s and %s make no arc",
                        format_xy(a.x, a.y).GetString(), format_xy(m.x, m.y).GetString(),
                        format_xy(b.x, b.y).GetString());
        edge.to_clockwise_form();
        arc = edge;
        break;
    }
    default:
        return false;
    }
    const LAYER_CHOOSER_BASE layers = next_layer_list(false, false);
    if (!layers.any())
        bad_arguments();
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        const bool paint = dark != layer_desc(layer).is_negative();
        EL_PLACE place{2, layer, paint ? -1 : -2};
        place.add_region(element_kind, slot);
        bool added = false;
        if (element_kind == KIND_PAD)
            added = add_pad_item(point);
        else if (element_kind == KIND_TRACE)
            added = add_trace_item(segment);
        else
            added = add_arc_item(arc);
        if (!added)
            return false;
    }
    return true;
}

// The drill-hit groups (tool other than 0).
bool is_drill_hit_group(const REGION& region, int& tool) {
    if (region.kind != KIND_PAD || region_aperture(region).shape != k_shape_drill)
        return false;
    tool = region_tool_number(region);
    return tool != 0;
}

} // namespace

void verb_InsertElements() {
    try {
        run_file_lines(insert_element_line);
    } catch (...) {
        // A file inserts all or nothing: the earlier lines' elements leave the pending tables.
        clear_pending_tables();
        throw;
    }
    if (commit_and_mark("inserted"))
        refresh_layer_display();
}

void verb_InsertFrameSizedContour() {
    const int layer = next_layer_or_all();
    const int32_t width = next_nonneg_length();
    if (layer == 0)
        bad_arguments();
    int slot = k_no_dcode_slot;
    if (width != 0) {
        slot = round_dcode_slot(width);
    } else {
        if (!get_fill_dcode_slot(1000, 0, 0))
            throw_error("Can't set D Code");
        slot = g_new_element_dcode;
    }
    const lRECT f = job_frame();
    const lPOINT corners[5] = {{f.xmin, f.ymin}, {f.xmax, f.ymin}, {f.xmax, f.ymax},
                               {f.xmin, f.ymax}, {f.xmin, f.ymin}};
    const bool paint = !layer_desc(layer).is_negative();
    EL_PLACE place{2, layer, paint ? -1 : -2};
    place.add_region(KIND_TRACE, slot);
    for (int i = 0; i < 4; ++i)
        add_trace_item(END_PTS(corners[i], corners[i + 1]));
    if (commit_and_mark("inserted"))
        refresh_layer_display();
}

void verb_DeleteHoles() {
    g_layer_polygons_stale = 1;
    const int32_t diameter = next_length();
    const int layer = next_layer();
    std::vector<lPOINT> points;
    run_file_lines([&] {
        lPOINT p;
        if (!next_xy_point(p))
            return false;
        points.push_back(p);
        return true;
    });
    std::sort(points.begin(), points.end(),
              [](const lPOINT& a, const lPOINT& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    select_all(false);
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    const auto is_listed = [&](const lPOINT& p) {
        return std::binary_search(points.begin(), points.end(), p, [](const lPOINT& a, const lPOINT& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
    };
    process_table(
        ELEMENT_TABLES[0], set, []() -> ACT_V { return ACT_KEEP; },
        [&]() -> ACT_V {
            int tool = 0;
            const REGION* region = g_walk_cursor.region;
            if (!region || !is_drill_hit_group(*region, tool) ||
                region_aperture(*region).get_size(false).x != diameter)
                return ACT_KEEP;
            return is_listed(g_walk_cursor.reference_point_offset()) ? ACT_DELETE : ACT_KEEP;
        });
    reset_engine_cursors();
    refresh_layer_display();
}

void verb_TransferHoles() {
    const CString which = next_item();
    if (which[0] != 'N' && which[0] != 'P')
        bad_arguments();
    const int wanted = which[0] == 'N' ? k_tool_nonplated : k_tool_plated;
    const int from = next_layer();
    const int to = next_layer();
    select_all(false);
    LAYER_CHOOSER_BASE set;
    set.set(from, true);
    // Every matching hit is copied pending onto the target layer, then deleted from the source.
    std::vector<DBP> moved;
    process_table(
        ELEMENT_TABLES[0], set, []() -> ACT_V { return ACT_KEEP; },
        [&]() -> ACT_V {
            int tool = 0;
            if (!is_drill_hit_group(*g_walk_cursor.region, tool) ||
                g_tool_table.types[tool] != wanted)
                return ACT_KEEP;
            const DBP element = g_walk_cursor;
            element.copy_to(2, to);
            g_walk_cursor = element;
            return ACT_DELETE;
        });
    reset_engine_cursors();
    commit_and_mark("transferred");
    g_layer_polygons_stale = 1;
}

void verb_RemoveRedundantElements() {
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    VERB_PROGRESS progress(layers, 5000);
    int removed = 0;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        removed += find_duplicate_elements(
            [&]() -> ACT_V {
                append_answer("%d, %s\n", layer, element_text(g_walk_cursor).GetString());
                return ACT_DELETE;
            },
            EDIT_WALK_DISPLAYED,
            [layer](const REGION& region) { return region_layer(&region) == layer; });
    }
    if (removed > 0)
        g_layer_polygons_stale = 1;
    clear_layer_polygon_cache();
}

void verb_UniqueShapes() {
    const bool other_shapes = next_bool();
    const bool drill_tools = next_bool();
    const int32_t tolerance = next_nonneg_length();
    const uint8_t flags = uint8_t((other_shapes ? k_unique_other_shapes : 0) |
                                  (drill_tools ? k_unique_drill_tools : 0));
    if (consolidate_similar_dcodes(tolerance, flags) > 0)
        g_layer_polygons_stale = 1;
}

void verb_AlignDrillLayer() {
    const int drill = next_layer();
    const int reference = next_layer();
    const int32_t tolerance = next_nonneg_length();
    CString message;
    const lPOINT offset = find_layer_alignment(drill, reference, tolerance, &message);
    if (offset.x == 0x7FFFFFFF && offset.y == 0x7FFFFFFF) {
        append_answer("No\n");
        return;
    }
    LAYER_CHOOSER_BASE set;
    set.set(drill, true);
    if (offset.x != 0 || offset.y != 0) {
        move_layers_by(offset.x, offset.y, set);
        g_layer_polygons_stale = 1;
    }
    append_answer("Yes\n");
}

void verb_SetToolDiameter() {
    const int tool = next_int(1, 255);
    const int32_t diameter = next_length();
    if (!g_tool_table.set_diameter(tool, diameter))
        throw DEBUG_EXCEPTION(3, nullptr, nullptr);
    g_layer_polygons_stale = 1;
    if (g_quote_hooks.redraw_view)
        g_quote_hooks.redraw_view();
}
