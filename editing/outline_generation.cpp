/*
 * Walks the chosen source layers and turns pads, and on request traces, arcs and routing paths,
 * into outlines. generate_polygon_outlines fills one OUTLINE_RUN, points g_run at it and hands
 * process_layer_in_tables a table of plain functions, one per element kind. Each function builds
 * an outline chain, from the working aperture or from a routing path's sweep, and passes it to
 * replace_with_outline, which stores it and decides whether the element goes or stays. The
 * settings text functions work only on the parameters given to them and need no run.
 */
#include "editing/outline_generation.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "editing/polygon_edit.h"
#include "foundation/StringUtil.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/ROUTING_PATH.h"
#include "layers_dcodes/dcode_operations.h"
#include "polyops/polygon_offset.h"
#include "polysets/aperture_outlines.h"
#include "polysets/stroke_outlines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

OUTLINE_PARAMS g_outline_params;
LAYER_CHOOSER_BASE g_outline_layers;

namespace {

// The run's state, read by the kind actions (plain functions).
struct OUTLINE_RUN {
    OUTLINE_PARAMS params;
    int output_layer = 0;
    bool same_layer = true;
    // Counts elements, not polygons; comparing it before and after a layer's walk tells whether
    // that layer used its destination.
    int outlined = 0;
    int made = 0;
    // The slot that working, grown and pad_cache were built for; -1 makes the next pad, trace or
    // arc build them again.
    int32_t cached_slot = -1;
    APERTURE working;          // the element's aperture grown by the margins
    bool grown = false;        // the margins were applied to the aperture itself
    lPOLYGROUP_CHAIN pad_cache; // the working aperture's outline about the origin
};
// Points at a local of generate_polygon_outlines and is null outside it, so the kind actions work
// only during a run.
OUTLINE_RUN* g_run = nullptr;

CString length_text(int32_t db) {
    return format_real_trimmed(double(db) / g_user_unit_factor, 9);
}

bool parse_bool(const std::string& v, bool& out) {
    std::string s;
    // The cast is needed because tolower is undefined for negative char values.
    for (char c : v)
        s += char(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "1" || s == "yes") {
        out = true;
        return true;
    }
    if (s == "false" || s == "0" || s == "no") {
        out = false;
        return true;
    }
    return false;
}

// A length typed in the display unit (or with its unit word); false when it does not read or
// lies outside +-1,000,000,000 database units.
bool parse_length_value(const std::string& v, bool may_be_negative, int32_t& out) {
    if (v.empty())
        return false;
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    if (end == v.c_str())
        return false;
    const double db = parse_length_unrounded(CString(v.c_str()));
    if (!std::isfinite(db) || std::fabs(db) > double(MAX_VALID_COORD) ||
        (!may_be_negative && db < 0))
        return false;
    // The range test has to come first: inside that range the rounded value fits int32_t.
    out = int32_t(std::lround(db));
    return true;
}

std::string trimmed(const std::string& s) {
    return trim_std_string(s);
}

// Keys compare without case; a key holding a NUL byte matches none.
bool iequals(const std::string& a, const char* b) {
    // c_str() ends at the first NUL, so without the find test a key of F, a NUL and more
    // characters would pass as F.
    return a.find('\0') == std::string::npos && CString(a.c_str()).CompareNoCase(b) == 0;
}

// The working aperture of a slot: a copy grown by the doubled margins when its shape allows.
void prepare_aperture(int32_t slot) {
    OUTLINE_RUN& run = *g_run;
    if (slot == run.cached_slot)
        return;
    run.cached_slot = slot;
    run.pad_cache.clear();
    const int number = slot >= 0 ? int(g_dcode_table.entries[slot].number) : 0;
    if (slot < 0 || g_dcode_table.entries[slot].aperture.shape == k_shape_undefined)
        throw_error("Error 50:\nThe shape of D%d is undefined", number);
    run.working = g_dcode_table.entries[slot].aperture;
    run.grown = true;
    // A drill counts as a circle of size zero, so only the margins can give it area: an X and Y
    // margin of 100, kept as 200, makes it 200 across.
    if (run.working.shape == k_shape_drill) {
        run.working.reset(k_shape_circle);
        run.working.x = run.working.y = 0;
    }
    // These are total growths, both sides together: a pad 1000 wide with an X margin of 100 has dx
    // = 200 and comes out 1200 wide.
    const int32_t dx = run.params.x_margin2, dy = run.params.y_margin2;
    if (dx != 0 || dy != 0) {
        if (run.working.shape == k_shape_square && run.working.y != 0 &&
            run.working.y != run.working.x) {
            run.grown = false; // a square with a second size: its outline is offset instead
        } else {
            // The X and Y growth may differ, which a square cannot express, so it becomes a
            // rectangle before swelling.
            if (run.working.shape == k_shape_square)
                run.working.make_rectangle();
            APERTURE grown = run.working;
            if (!swell_aperture(grown, false, dx, dy, false))
                throw_error("Margin too big for D Code %d", number);
            run.working = grown;
        }
    }
    // Built once per slot; outline_flash copies this chain and moves the copy, so the cached one
    // must stay about the origin.
    group_chain_from_aperture(run.pad_cache, run.working, true);
    run.pad_cache.remove_empty();
}

// Whether the element of the current value is too small to be outlined.
bool below_minimum() {
    // When the aperture was grown, the margins count towards its size: with a minimum of 500, an
    // aperture of 400 and a doubled margin of 200 give 600 and pass. A size equal to the minimum
    // is outlined too.
    const lPOINT size = g_run->working.get_size(false);
    return std::max(std::abs(size.x), std::abs(size.y)) < g_run->params.min_size;
}

// The outline chain stored on the output layer; the element is replaced when in place.
ACT_V replace_with_outline(lPOLYGROUP_CHAIN& outline) {
    OUTLINE_RUN& run = *g_run;
    outline.remove_empty();
    if (outline.is_empty())
        return ACT_KEEP;
    // Reached for a square with a second size and for routing paths, whose growth is applied to
    // the finished outline. If the offset leaves nothing, the element is kept.
    if (!run.grown && run.params.x_margin2 != 0) {
        lPOLYGROUP_CHAIN offset;
        for (const lPOLYGROUP* g = outline.head; g; g = g->next)
            offset.splice_front(offset_group(*g, run.params.x_margin2, false));
        offset.remove_empty();
        outline = std::move(offset);
        if (outline.is_empty())
            return ACT_KEEP;
    }
    ++run.outlined;
    // The saver must stand before the next line, which overwrites the current element's layer
    // while the layer walk is still on that element.
    CURRENT_ELEMENT_SAVER saver;
    g_element_value.layer = run.output_layer;
    if (run.params.flags & k_outline_f_traces) {
        for (const lPOLYGROUP* g = outline.head; g; g = g->next) {
            const int n = store_group_as_f_traces(*g);
            // A negative count is a failure, not an empty result, and stops the walk.
            if (n < 0)
                return ACT_ABORT;
            run.made += n;
        }
    } else {
        const EL_PLACE place{g_target_table, run.output_layer, g_element_value.sublayer};
        place.add_region(KIND_POLYGON, NO_SLOT);
        // The list is handed over to add_polygon_chain_items, so the chain lets go of it first;
        // otherwise its destructor would still own the same polygons.
        lPOLYGROUP* head = outline.head;
        outline.head = nullptr;
        run.made += add_polygon_chain_items(head);
    }
    return run.same_layer ? ACT_DELETE : ACT_KEEP;
}

ACT_V outline_flash() {
    prepare_aperture(g_element_value.slot);
    if (below_minimum())
        return ACT_KEEP;
    const auto* pad = static_cast<const PAD_ITEM*>(g_walk_cursor.item);
    lPOLYGROUP_CHAIN outline(g_run->pad_cache);
    outline.translate(pad->pos);
    return replace_with_outline(outline);
}

ACT_V outline_draw() {
    prepare_aperture(g_element_value.slot);
    if (below_minimum())
        return ACT_KEEP;
    const auto* trace = static_cast<const TRACE_ITEM*>(g_walk_cursor.item);
    lPOLYGROUP_CHAIN outline;
    if (std::unique_ptr<lPOLYGROUP> g = make_draw_group(trace->seg, g_run->working))
        outline.push_front(g.release());
    return replace_with_outline(outline);
}

ACT_V outline_arc() {
    prepare_aperture(g_element_value.slot);
    if (below_minimum())
        return ACT_KEEP;
    const auto* arc = static_cast<const ARC_ITEM*>(g_walk_cursor.item);
    auto group = std::make_unique<lPOLYGROUP>();
    arc_stroke_group(*group, arc->arc, std::abs(g_run->working.x), 1);
    lPOLYGROUP_CHAIN outline;
    outline.push_front(group.release());
    return replace_with_outline(outline);
}

// Uses neither the working aperture nor the minimum size, since the outline comes from the path's
// own sweep. A path without a swept group is kept.
ACT_V outline_routing_path() {
    auto* path = static_cast<PATH_ITEM*>(g_walk_cursor.item);
    lPOLYGROUP_CHAIN outline;
    if (std::unique_ptr<lPOLYGROUP> g = rout_path_swept_group(path->path))
        outline.push_front(g.release());
    // The tool's sweep is offset by the margin, as an aperture that could not be grown.
    const bool grown = g_run->grown;
    g_run->grown = false;
    const ACT_V v = replace_with_outline(outline);
    g_run->grown = grown;
    g_run->cached_slot = -1;
    return v;
}

} // namespace

void install_outline_reset_hook() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    register_clear_hook([] { g_outline_layers = LAYER_CHOOSER_BASE(); });
}

// Margins are halved because they are stored doubled: an x_margin2 of 200 is written as the length
// of 100 database units, and parse_outline_settings doubles it again.
CString outline_settings_text(const OUTLINE_PARAMS& p) {
    CString text;
    text.Format("TracesAlso=%s, F=%s, MinSize=%s, XMargin=%s, YMargin=%s",
                (p.flags & k_outline_traces_also) ? "True" : "False",
                (p.flags & k_outline_f_traces) ? "True" : "False",
                length_text(p.min_size).GetString(), length_text(p.x_margin2 / 2).GetString(),
                length_text(p.y_margin2 / 2).GetString());
    return text;
}

// Items are applied from left to right to a copy, so a key not named keeps its value and a
// repeated key takes its last one. Starting from flags 17, "TracesAlso=yes,,F=0" sets bit 4 to
// give 21, skips the empty item and clears bit 16 to leave 5. A comma always separates items, so
// "XMargin=0,5" is refused at the item 5, which has no equals sign.
bool parse_outline_settings(const std::string& text, OUTLINE_PARAMS& params, CString* error) {
    OUTLINE_PARAMS p = params;
    const std::string all = trimmed(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string item = trimmed(all.substr(start, comma - start));
        start = comma + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        const std::string key = trimmed(item.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(item.substr(eq + 1));
        bool ok = eq != std::string::npos;
        bool on = false;
        int32_t length = 0;
        if (!ok) {
        } else if (iequals(key, "TracesAlso") || iequals(key, "F")) {
            ok = parse_bool(value, on);
            const uint8_t bit = iequals(key, "F") ? k_outline_f_traces : k_outline_traces_also;
            if (ok)
                p.flags = uint8_t(on ? (p.flags | bit) : (p.flags & ~bit));
        } else if (iequals(key, "MinSize")) {
            ok = parse_length_value(value, false, length);
            if (ok)
                p.min_size = length;
        } else if (iequals(key, "XMargin") || iequals(key, "YMargin")) {
            // The margin is kept doubled: its half must stay a valid length.
            ok = parse_length_value(value, true, length) &&
                 std::abs(int64_t(length)) * 2 <= MAX_VALID_COORD;
            if (ok)
                (iequals(key, "XMargin") ? p.x_margin2 : p.y_margin2) = 2 * length;
        } else if (iequals(key, "DCode")) {
            ok = true;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) {
                // The item as it can be shown: control characters (a NUL too) as '?'.
                std::string shown = item;
                for (char& c : shown)
                    if (static_cast<unsigned char>(c) < 0x20)
                        c = '?';
                *error = shown.c_str();
            }
            return false;
        }
    }
    params = p;
    return true;
}

// The output layer moves on only after a source that gave outlines. With destination 10 and
// sources 1, 2 and 3, of which 2 gives none, the outlines of 1 go to layer 10 and those of 3 to
// layer 11.
OUTLINE_COUNTS generate_polygon_outlines(const LAYER_CHOOSER_BASE& sources, int destination,
                                         const OUTLINE_PARAMS& params) {
    OUTLINE_RUN run;
    run.params = params;
    run.same_layer = destination == 0;
    // Clears g_run on a throw as well, since run does not outlive this call.
    struct RUN_SCOPE {
        explicit RUN_SCOPE(OUTLINE_RUN* r) { g_run = r; }
        ~RUN_SCOPE() { g_run = nullptr; }
    } scope(&run);
    const bool f_traces = (params.flags & k_outline_f_traces) != 0;
    if (f_traces && !check_f_trace_dcode())
        throw_error("The D code for the F traces could not be made");
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = outline_flash;
    if (params.flags & k_outline_traces_also) {
        actions.action[KIND_TRACE] = outline_draw;
        actions.action[KIND_ARC] = outline_arc;
        actions.action[KIND_PATH] = outline_routing_path;
    }
    const bool saved_layers = ALL_LAYERS_MODE, saved_dcodes = ALL_DCODES_MODE;
    // Puts both global modes back on return and on a throw, so later operations do not inherit the
    // settings of this run.
    struct MODES {
        bool layers, dcodes;
        ~MODES() {
            ALL_LAYERS_MODE = layers;
            ALL_DCODES_MODE = dcodes;
        }
    } modes{saved_layers, saved_dcodes};
    ALL_LAYERS_MODE = true;
    ALL_DCODES_MODE = (params.flags & k_outline_current_dcode) == 0;
    POLY_OP_SCOPE poly_scope;
    int output = destination;
    for (int l = 0; sources.next(l);) {
        if (!layer_has_data(l))
            continue;
        if (run.same_layer) {
            run.output_layer = l;
        } else {
            // Tested only when a source with data needs the layer, so output may reach 256 after
            // the last source without an error.
            if (output > 255)
                throw_error("Error 10:\nLayer number higher than 255");
            run.output_layer = output;
            // A source that is its own destination is not cleared, because its elements have yet
            // to be read.
            if ((params.flags & k_outline_clear_destination) && output != l)
                for (int t = 0; t < 2; ++t)
                    ELEMENT_TABLES[t].layers[output].delete_elements(true);
        }
        show_progress("Outlines of layer %d", l);
        const int before = run.outlined;
        run.cached_slot = -1;
        // A false result ends the run before the single commit below, so what earlier layers
        // stored is left to the caller.
        if (!process_layer_in_tables(l, (params.flags & k_outline_in_frame) != 0, actions, false,
                                     3, false))
            throw KRV_EXCEPTION("");
        if (!run.same_layer && run.outlined > before)
            ++output;
    }
    refresh_highest_layers(15);
    commit_pending(true, false);
    OUTLINE_COUNTS counts{run.outlined, run.made};
    show_status("%s", count_found_text(run.made, f_traces ? "F trace" : "polygon", "generated")
                          .GetString());
    return counts;
}
