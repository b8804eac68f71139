/*
 * Runs a design-rule check over the chosen layers and turns what it finds into markers, a report
 * and a navigator. run_dfm_check loads one layer's copper at a time into the analysis and calls
 * the check's function, which records violations through the add_ methods; these drop hits in
 * limit frames and count the rest against a budget. show_dfm_results then prints, sorts and opens
 * the marker list, or in batch leaves it for count_dfm_markers and write_dfm_violations_file. A
 * run empties the process-wide list when it starts, so results must be taken before the next run.
 */
#include "analyses/dfm/DFM_ANALYSIS.h"

#include "analyses/dfm/DFM_PARAMETERS.h"
#include "analyses/dfm/drill_rules.h"
#include "analyses/result_windows.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "foundation/CAMUserMessages.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "foundation/progress.h"
#include "foundation/time_texts.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/GRP_QT.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/blankout_areas.h"
#include "view/markers.h"

#include <cmath>
#include <exception>
#include <stdexcept>

DFM_ANALYSIS* g_dfm_analysis = nullptr;

namespace {

// The marker list empties with the navigator.
void clear_marker_navigator() {
    if (result_windows().close_markers)
        result_windows().close_markers();
    g_marker_list.clear();
}

// The two points are stored in the order given, not sorted: a segment from (10, 5) to (0, 20)
// keeps 10 in box[0] and 0 in box[2].
GX_MARKER make_marker(int kind, int layer, int other, double x1, double y1, double x2,
                      double y2) {
    GX_MARKER m;
    m.kind = kind;
    m.layer = layer;
    m.second_layer = other;
    m.box[0] = x1;
    m.box[1] = y1;
    m.box[2] = x2;
    m.box[3] = y2;
    m.scale = 1.0;
    return m;
}

lRECT segment_box(const END_PTS& s) {
    lRECT b;
    b.include_point(s.p1.x, s.p1.y);
    b.include_point(s.p2.x, s.p2.y);
    return b;
}

// The database units per mil at the current resolution.
int32_t margin_of_outline() { return 80; }

} // namespace

// Only the drill rules come from the settings here. The spacing, acid-trap and width values keep
// their header defaults until the code that sets up the check fills them in.
DFM_ANALYSIS::DFM_ANALYSIS(uint8_t inside, uint8_t bol, const LAYER_CHOOSER_BASE& chosen)
    : check_bol(bol), inside_frame(inside), layers(chosen), drill_layers(chosen) {
    namespace f = settings_field;
    const uint32_t rules = g_app_settings.get(f::dfm_drill_rules);
    // Two bits of one settings word: 0x30 turns on both double hits and hole spacing, 0x20 hole
    // spacing alone.
    double_hits = (rules & 0x10) ? 1 : 0;
    hole_spacing_on = (rules & 0x20) ? 1 : 0;
    clearance_nonplated = g_app_settings.get(f::dfm_drill_clearance_nonplated).to_db_size();
    min_drill_size = g_app_settings.get(f::dfm_min_drill_size).to_db_size();
    hole_spacing = g_app_settings.get(f::dfm_hole_spacing).to_db_size();
    hole_spacing_large = g_app_settings.get(f::dfm_hole_spacing_large).to_db_size();
    hs_diam_large = g_app_settings.get(f::dfm_hs_diam_large).to_db_size();
    limits = g_limits.build_index(g_blankouts_shown);
    polygons = std::make_unique<GRP_QT>(0, 1);
    g_dfm_analysis = this;
    drill_layers.keep_if(is_drill_layer);
}

// The pointer is cleared only while it still names this object, so an analysis constructed later
// keeps its registration when an earlier one goes.
DFM_ANALYSIS::~DFM_ANALYSIS() {
    if (g_dfm_analysis == this)
        g_dfm_analysis = nullptr;
}

// Counts down before testing: with a budget of 3 the third violation brings it to 0 and throws.
// The add_ methods store the marker first, so the one that ends the run is still in the list.
void DFM_ANALYSIS::count_violation() {
    if (--violations_left <= 0)
        throw TOO_MANY_ERRORS();
}

GX_MARKER* DFM_ANALYSIS::add_point_violation(int32_t x, int32_t y) {
    if (limits.has_tree() && limits.hits_xy(x, y))
        return nullptr;
    GX_MARKER& m =
        add_marker(g_marker_list, make_marker(1, current_layer, other_layer, x, y, x, y));
    count_violation();
    return &m;
}

GX_MARKER* DFM_ANALYSIS::add_point_violation_with_outline(int32_t x, int32_t y,
                                                          const lPOLY& shape) {
    if (limits.has_tree() && limits.hits_xy(x, y))
        return nullptr;
    GX_MARKER& m =
        add_marker(g_marker_list, make_marker(1, current_layer, other_layer, x, y, x, y));
    // The outline is attached before the count, because count_violation may throw and the last
    // marker must carry its outline too.
    lPOLYGROUP_CHAIN chain;
    chain.push_back(new lPOLYGROUP(shape));
    m.set_outlines(chain, 0, acid_trap_swell);
    count_violation();
    return &m;
}

GX_MARKER* DFM_ANALYSIS::add_point_violation_text(int32_t x, int32_t y, const char* text) {
    GX_MARKER* m = add_point_violation(x, y);
    if (m && text)
        m->text = text;
    return m;
}

GX_MARKER* DFM_ANALYSIS::add_segment_violation(const END_PTS& s, const lPOLY* shape,
                                               const char* text) {
    // The whole box of the segment is tested, not the line itself, so a diagonal from (0, 0) to
    // (100, 100) is also dropped for a limit frame near (90, 10).
    if (limits.has_tree() && limits.hits_box(segment_box(s)))
        return nullptr;
    if (s.p1 == s.p2) {
        GX_MARKER* m = add_point_violation(s.p1.x, s.p1.y);
        if (m && text)
            m->text = text;
        return m;
    }
    GX_MARKER& m = add_marker(
        g_marker_list, make_marker(2, current_layer, other_layer, s.p1.x, s.p1.y, s.p2.x, s.p2.y));
    if (shape) {
        lPOLYGROUP_CHAIN chain;
        chain.push_back(new lPOLYGROUP(*shape));
        m.set_outlines(chain, 0, margin_of_outline());
    }
    if (text)
        m.text = text;
    count_violation();
    return &m;
}

void DFM_ANALYSIS::progress(const char* format) {
    progress_set_prefix(format, current_layer);
    progress_printf("%s", "");
}

// Goes straight to the list, past the limit frames and the budget: the entry is a remark about the
// layer, not a violation.
void add_no_spacing_entry(int layer) {
    add_marker(g_marker_list, make_marker(0, layer, 0, 0, 0, 0, 0));
}

void load_dfm_layer(DFM_ANALYSIS& a, int layer) {
    // The previous layer's copper goes first, so an inactive layer leaves an empty set behind and
    // not the copper of the layer before.
    a.polygons->release(true);
    a.polygons->layer = uint32_t(layer);
    if (!(layer_desc(layer).state & 1)) // only an active layer is loaded
        return;
    lRECT frame;
    if (a.inside_frame) {
        frame = job_frame();
        if (frame.xmax <= frame.xmin || frame.ymax <= frame.ymin)
            throw KRV_EXCEPTION("Frame has 0 dimensions");
    }
    POLARITY_STACK stack;
    if (!layer_polarity_stack_all(stack, layer))
        throw_user_cancel();
    lPOLYGROUP_CHAIN chain = merge_polarity_stack(stack);
    if (a.inside_frame) {
        lPOLY rect(frame);
        lPOLYGROUP frame_group(rect);
        lPOLYGROUP_CHAIN clipped;
        // Each group popped belongs to this loop: it is either handed on whole or deleted once its
        // intersection with the frame has been made.
        while (lPOLYGROUP* g = chain.pop_front()) {
            const lRECT b = g->outline()->box;
            // A group wholly inside skips the costly intersection. With a frame from 0 to 1000 in
            // x and y, a group spanning 100 to 900 passes unchanged, while one spanning 900 to
            // 1100 is cut at 1000.
            if (b.xmin >= frame.xmin && b.xmax <= frame.xmax && b.ymin >= frame.ymin &&
                b.ymax <= frame.ymax) {
                clipped.push_back(g);
                continue;
            }
            lPOLYGROUP* pieces = combine_groups(g, &frame_group, SET_INTERSECTION);
            delete g;
            clipped.push_back(pieces);
        }
        chain = std::move(clipped);
    }
    while (lPOLYGROUP* g = chain.pop_front())
        a.polygons->push_group(g);
    // Comes after the last push, since the set's derived data is rebuilt from the complete chain.
    a.polygons->recompute_from_chain();
}

bool run_dfm_check(DFM_ANALYSIS& a, const char* name, const char* short_name,
                   DFM_LAYER_FUNCTION per_layer, bool show_text) {
    bool completed = false;
    {
        // The inner block ends before show_dfm_results is called, so this message object is gone
        // by the time the results appear.
        CAMUserMessages messages("Finding Violations", true);
        // Only layers holding data are checked; they are made active.
        a.layers.keep_if(layer_has_data);
        // load_dfm_layer returns an empty set for a layer without this bit, so it must be set
        // before the loop below. It is not reset after the run.
        for (int layer : a.layers.to_vector())
            layer_desc(layer).state |= 1;
        clear_marker_navigator();
        show_progress("Finding %s", name);
        try {
            POLY_OP_SCOPE scope;
            TIMED_STEP timed([](const CString& text) { show_status("%s", text.GetString()); },
                             CString(name) + " computed");
            a.drill_sets.clear();
            if (a.check_drill) {
                if (!a.drill_layers.any())
                    messages.Warning(true, "No Drill Layers",
                                     "Drill violation check is active, but there are no drill "
                                     "layers");
                for (int layer : a.drill_layers.to_vector()) {
                    a.current_layer = layer;
                    prepare_drill_layer(a, layer);
                    check_drill_holes(a, layer);
                }
            }
            for (int layer : a.layers.to_vector()) {
                // Drill layers had their own pass above; here they would be treated as copper.
                if (a.check_drill && is_drill_layer(layer))
                    continue;
                load_dfm_layer(a, layer);
                a.current_layer = layer;
                // Reset for each layer, so that a second layer left by the drill pass or the
                // previous check does not show up as "vs" in this layer's markers.
                a.other_layer = 0;
                per_layer(a);
                throw_if_user_abort();
            }
            completed = true;
        } catch (const TOO_MANY_ERRORS&) {
            show_status("Exceeded error limit");
            // Running out of budget counts as a finished run and its markers are shown. The two
            // handlers below leave completed false, and show_dfm_results then throws the partial
            // list away.
            completed = true;
        } catch (const KRV_EXC_BASE& e) {
            report_caught_exception(e);
        } catch (const std::exception& e) {
            report_std_exception(e);
        }
        a.polygons->release(true);
    }
    return show_dfm_results(completed, name, short_name, a.inside_frame != 0, show_text);
}

uint32_t count_dfm_markers() {
    uint32_t n = 0;
    for (const GX_MARKER& m : g_marker_list.markers)
        if (m.kind != 0)
            ++n;
    return n;
}

CString dfm_report_text(const char* short_name) {
    const size_t count = g_marker_list.markers.size();
    // The width of the number column is the digit count of the marker total: 9 gives 1, 10 gives
    // 2, 250 gives 3. Zero is handled apart because its logarithm is not finite.
    const int w = count == 0 ? 1 : int(std::floor(std::log10(double(count)))) + 1;
    CString text = format_string("%*s Layer %-*s At\n", w + 1, "", 15, short_name);
    text += CString(std::string(55, '-').c_str()) + "\n";
    int n = 0;
    for (auto it = g_marker_list.markers.begin(); it != g_marker_list.markers.end();) {
        const GX_MARKER& m = *it;
        ++n;
        if (m.kind == 0) {
            text += format_string("%*d) %3d   No spacing. Missing data or only one connected area\n",
                                  w, n, m.layer);
            // The current position must leave this entry before the erase, which would make its
            // iterator invalid.
            if (g_marker_list.current == it)
                g_marker_list.current = g_marker_list.markers.end();
            it = g_marker_list.markers.erase(it);
            continue;
        }
        CString description, place;
        if (m.kind == 2) {
            description = marker_value_text(m);
            place = box_to_text(m.int_box());
        } else {
            description = CString(std::string(m.text.GetString()).substr(0, 15).c_str());
            const lPOINT p = m.location();
            point_text(place, p, " ");
        }
        text += format_string("%*d) %3d   %-*s %s", w, n, m.layer, 15, description.GetString(),
                              place.GetString());
        if (m.second_layer != 0)
            text += format_string(" (vs #%d)", m.second_layer);
        text += "\n";
        ++it;
    }
    text += CString(std::string(55, '-').c_str()) + "\n";
    return text;
}

// Returns true when markers are left to look at, and also for any completed batch run, even one
// with an empty list.
bool show_dfm_results(bool completed, const char* name, const char* short_name,
                      bool inside_frame, bool show_text) {
    if (!completed) {
        g_marker_list.clear();
        return false;
    }
    if (g_verbosity <= 0) // batch: the markers stay for the caller
        return true;
    if (g_marker_list.markers.empty()) {
        show_info_or_status(g_verbosity == 2, "There were no %s", name);
        g_marker_list.clear();
        return false;
    }
    const RESULT_WINDOWS& windows = result_windows();
    const CString title = windows.document_title ? windows.document_title() : CString();
    CString text = format_string("%s for %s\n", name, title.GetString());
    text += format_string("%d %s", int(g_marker_list.markers.size()), name);
    if (inside_frame)
        text += format_string(" inside frame %s", box_to_text(job_frame()).GetString());
    text += "\n\n";
    text += dfm_report_text(short_name);
    // If the report has just dropped the last entries, no navigator will open, so the text is
    // shown even without show_text.
    if (show_text || g_marker_list.markers.empty()) {
        if (windows.show_text)
            windows.show_text(name, text);
        else
            show_info("%s", text.GetString());
    }
    if (g_marker_list.markers.empty())
        return false;
    // Sorting follows the report, so the report's numbers follow the order in which the markers
    // were recorded.
    sort_markers(g_marker_list);
    if (windows.open_markers)
        windows.open_markers(name, "violation", true);
    return true;
}

void write_dfm_violations_file(const char* path) {
    if (g_last_error_code != 0 || !path || !*path)
        return;
    CString text;
    bool first = true;
    for (const GX_MARKER& m : g_marker_list.markers) {
        // Kind-0 entries can still be here: a batch run returns from show_dfm_results before the
        // report takes them out.
        if (m.kind == 0)
            continue;
        const lRECT b = m.int_box();
        CString p1, p2;
        point_text(p1, lPOINT(b.xmin, b.ymin), ", ");
        point_text(p2, lPOINT(b.xmax, b.ymax), ", ");
        if (!first)
            text += "\n";
        first = false;
        text += format_string("%d, %s, %s", m.layer, p1.GetString(), p2.GetString());
    }
    // Without violations the file is still written, with empty text.
    write_text_file(path, text);
}
