/*
 * Runs a design-rule check from the choice of layers to the result shown to the user. DRC picks a
 * runner by method name; the runner calls check_drc_layers, which empties the violation list and
 * looks for copper with data, and then run_engine inside a guarded busy section. run_engine reads
 * the rules from the settings, hands the layers to one engine and moves the findings into
 * g_drc_violations. The report, result text or gap histogram is then built from that shared list,
 * so this order has to be kept.
 */
#include "analyses/drc/drc_checks.h"

#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "analyses/engines/raster_drc.h"
#include "analyses/engines/vector_drc.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/element_counts.h"
#include "database/layer_types.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/time_texts.h"
#include "foundation/units.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cctype>
#include <cstring>

CString g_drc_last_result_text;
CString g_drc_last_note;

namespace {

bool is_auxiliary_type(int type) {
    return type == k_lt_via || type == k_lt_vid || type == k_lt_sku || type == k_lt_skl ||
           type == k_lt_spu || type == k_lt_spl;
}

// Tells a deliberate choice of layers from none at all; drc_layers_to_check falls back to the
// active layers with data only when this is false.
bool any_layer_picked() {
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_picked(layer))
            return true;
    return false;
}

} // namespace

LAYER_CHOOSER_BASE drc_layers_to_check() {
    // A script that chose no layer (no sheet was shown) checks every active layer with data:
    // the copper among them is what a check looks at.
    const bool picked = any_layer_picked();
    // A picked layer has to be visible but may still be without data, so callers that need copper
    // to measure test layer_has_data themselves.
    LAYER_CHOOSER_BASE set;
    for (int layer = 1; layer <= 255; ++layer)
        if (picked ? is_layer_picked(layer) && layer_desc(layer).is_visible()
                   : is_layer_active_with_data(layer))
            set.set(layer, true);
    return set;
}

namespace {

LAYER_CHOOSER_BASE picked_active_layers() {
    return drc_layers_to_check();
}

// What the user must set when no layer can be checked: the layers seen that are no copper
// layer, and where types, board layer numbers and the choice of layers are set.
CString no_layer_detail(const LAYER_CHOOSER_BASE& seen, bool auxiliary_only) {
    // The short text is for a choice made up of auxiliary types alone. An empty set counts as
    // neither auxiliary nor other in check_drc_layers, so it gets the longer explanation below.
    if (auxiliary_only)
        return "Via, solderpaste and silkscreen layers are used only\nas auxiliary layers.";
    CString listed;
    int shown = 0;
    for (int layer : seen.to_vector()) {
        if (!layer_has_data(layer))
            continue;
        // Keeps the message short: with nine layers holding data, eight are listed and the ninth
        // becomes the dots.
        if (++shown > 8) {
            listed += ", ...";
            break;
        }
        if (!listed.IsEmpty())
            listed += ", ";
        const CString abbrev = layer_type_abbrev(layer_desc(layer).type);
        listed +=
            format_cstring("%d (%s)", layer, abbrev.IsEmpty() ? "no type" : abbrev.GetString());
    }
    CString text;
    // When layers are picked and some of them hold data, neither sentence applies and the text
    // starts with the list of non-copper layers.
    if (!any_layer_picked())
        text = "No layer is chosen and no active layer with data is a copper layer.\n";
    else if (listed.IsEmpty())
        text = "None of the chosen layers is active and holds data.\n";
    if (!listed.IsEmpty())
        text += "Not copper: layer " + listed + ".\n";
    text += "The checks look at copper layers (types CPU, CPL, SIG and the inner types):\n"
            "set each copper layer's type and board layer number in Setup > Layers\n"
            "(LayerType and LayerBoardNum from a script) and choose the layers on the\n"
            "check's Layers page (ChosenLayers from a script).";
    return text;
}

// The picked active layers and the drill layers beside them (the rings need the holes).
LAYER_CHOOSER_BASE checked_layers() {
    // The drill and pad layers join even when the user did not pick them, so this set can be
    // larger than the one check_drc_layers examined.
    LAYER_CHOOSER_BASE set = picked_active_layers();
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && is_drill_or_pad_type(layer_desc(layer).type))
            set.set(layer, true);
    return set;
}

// Runs method 0 (raster), 1 (vector) or anything else (contour) with the rules as the settings
// hold them now. A false return comes before the list is touched, so after check_drc_layers it
// stays empty.
bool run_engine(int method) {
    // Stored globally because drc_violation_text words a zero distance differently for the vector
    // check.
    g_drc_method = method;
    const DRC_PARAMETERS rules = make_drc_parameters();
    const LAYER_CHOOSER_BASE layers = checked_layers();
    if (!check_used_dcodes_mapped(layers))
        return false;
    // Tested on the picked layers alone, without the drill layers that checked_layers adds.
    if ((rules.options & k_drc_opt_same_net) && !check_scratch_for_same_net(picked_active_layers()))
        return false;
    lRECT frame;
    const bool inside = (rules.options & k_drc_opt_inside_frame) != 0;
    // The engines receive a null frame when the option is off, so the rectangle is filled and read
    // only when it is on.
    if (inside)
        frame = job_frame();
    std::vector<CDRCViolation> found;
    // The contour engine is given no note to fill, so without this the note of an earlier raster
    // or vector run would be shown with its result.
    g_drc_last_note.Empty();
    if (method == 1)
        run_vector_engine(rules, layers, found, inside ? &frame : nullptr, &g_drc_last_note);
    else if (method == 0)
        run_raster_engine(rules, layers, raster_pixel_mils(), found, inside ? &frame : nullptr,
                          &g_drc_last_note);
    else
        run_contour_engine(rules, layers, found, inside ? &frame : nullptr);
    // Copper narrower than the width rule: the raster check measures it on its raster, the
    // vector check on each element's exact outline.
    if (const int32_t width = drc_min_width(); width > 0 && method != 2) {
        if (method == 0)
            for (const RASTER_WIDTH& w :
                 raster_area_widths(layers, width, raster_pixel_mils(), inside ? &frame : nullptr))
                found.push_back(drc_gap_violation(w.points, round_to_int(w.distance), w.board_layer,
                                                  k_drc_width));
        else
            for (const VECTOR_WIDTH& w :
                 vector_element_widths(layers, width, inside ? &frame : nullptr))
                found.push_back(drc_gap_violation(w.points, round_to_int(w.distance), w.board_layer,
                                                  k_drc_width));
    }
    // Cuts from the end, so width findings, appended after the gaps, are dropped first. A limit of
    // zero or less means no cut here.
    if (rules.max_errors > 0 && found.size() > size_t(rules.max_errors))
        found.resize(size_t(rules.max_errors));
    // Orders the vector findings by board layer, then code, then smallest distance; equal ones
    // keep the order in which they were found. It runs after the cut, so it arranges the kept
    // findings and does not choose them.
    if (method == 1)
        std::stable_sort(found.begin(), found.end(),
                         [](const CDRCViolation& a, const CDRCViolation& b) {
                             if (a.board_layer != b.board_layer)
                                 return a.board_layer < b.board_layer;
                             if (a.code != b.code)
                                 return a.code < b.code;
                             return a.distance < b.distance;
                         });
    g_drc_violations.items = std::move(found);
    return true;
}

// The report section of a run (option 0x0400 with a report name).
void write_text_report(const char* title) {
    // Returns silently when the option is off, no report name is set or the report cannot be
    // opened; the result of the check does not depend on it. Numbers start at 1 in list order, as
    // in the saved violations file.
    const DRC_PARAMETERS rules = make_drc_parameters();
    if (!(rules.options & k_drc_opt_report) || g_report_file.IsEmpty())
        return;
    REPORT_FILE report;
    if (!report.open(title, false, nullptr, true) || !report.is_open())
        return;
    int sequence = 0;
    for (const CDRCViolation& v : g_drc_violations.items)
        report.printf("%d) %s\n", ++sequence, drc_violation_text(v).GetString());
    report.close(nullptr);
}

} // namespace

bool check_drc_layers(int op) {
    clear_drc_violations();
    // For op 3 the clearing above was the whole job, so no layer is required.
    if (op == 3)
        return true;
    const LAYER_CHOOSER_BASE set = drc_layers_to_check();
    // Both flags are needed: the auxiliary message is right only when at least one auxiliary layer
    // and no other kind was seen.
    bool auxiliary = false, other = false;
    for (int layer : set.to_vector()) {
        const int type = layer_desc(layer).type;
        // A copper layer with data is what the engines check; a drill layer alone has no gaps.
        if (is_copper_type(type) && layer_has_data(layer))
            return true;
        if (is_auxiliary_type(type))
            auxiliary = true;
        else
            other = true;
    }
    report_error(180, no_layer_detail(set, auxiliary && !other).GetString());
    return false;
}

// Runs the raster or contour check and always leaves a result text once the layer check has
// passed, also when the engine stopped.
bool run_raster_or_contour_drc(bool raster) {
    // Any op other than 3 asks for the full layer check; 0 and 4 are treated alike there.
    if (!check_drc_layers(raster ? 0 : 4))
        return false;
    STOPWATCH clock;
    bool ok = false;
    {
        BUSY_GUARD busy(2);
        show_working();
        bool ran = false;
        // The lambda returns nothing, so ran carries the engine's own answer out; success needs
        // both it and the guard's answer.
        ok = run_guarded([&] { ran = run_engine(raster ? 0 : 2); }) && ran;
    }
    CString count;
    if (ok) {
        open_drc_navigator_if_any();
        count = count_noun_text(int(g_drc_violations.size()), "error", true);
        if (make_drc_parameters().options & k_drc_opt_inside_frame)
            count += " inside frame";
        write_text_report("Design Rules Check");
    }
    CString text = format_cstring("%s %s %s", "DRC", ok ? "finished:" : "stopped after",
                                  clock.elapsed_text().GetString());
    // An empty list puts the count on a line of its own; otherwise it follows the time in the same
    // line.
    if (!count.IsEmpty())
        text += (g_drc_violations.empty() ? "\n" : ".  ") + count;
    if (ok && !g_drc_last_note.IsEmpty())
        text += "\nNote: " + g_drc_last_note;
    g_drc_last_result_text = text;
    show_info_or_status(g_drc_violations.empty() || !ok, "%s", text.GetString());
    return ok;
}

// Op 3 ends after the clearing, op 2 turns the findings into a histogram and discards them, and
// other values keep them for the navigator.
bool run_vector_drc(int op) {
    if (!check_drc_layers(op))
        return false;
    if (op == 3)
        return true;
    bool ok = false;
    {
        BUSY_GUARD busy(2);
        show_working();
        bool ran = false;
        ok = run_guarded([&] { ran = run_engine(1); }) && ran;
    }
    if (!ok)
        return false;
    if (op == 2) {
        // The gap histogram: the gaps found below the air gap, counted by tenths of it.
        const DRC_PARAMETERS rules = make_drc_parameters();
        // At least 1, because the gap is the divisor below.
        const int32_t gap = std::max(rules.trace_trace, 1);
        int bins[10] = {0};
        // Codes 1 to 3 are the trace and pad gaps. With a gap of 100, a distance of 37 gives 370 /
        // 100 = 3, the bin from 30 to 40; a distance of 100 gives 10 and is clamped into bin 9.
        // The 64-bit product cannot overflow.
        for (const CDRCViolation& v : g_drc_violations.items)
            if (v.code >= 1 && v.code <= 3)
                ++bins[std::clamp(int(int64_t(v.distance) * 10 / gap), 0, 9)];
        // Without a report name the counts are not written. With one, its extension is replaced by
        // .dst, so the histogram stands beside the report.
        if (!g_report_file.IsEmpty()) {
            CString text = "Gap histogram\n";
            text += format_cstring("Maximum air gap: %s %s\n", drc_length_text(gap, false).GetString(),
                                   current_unit_name());
            for (int i = 0; i < 10; ++i)
                text += format_cstring("%s - %s: %d\n",
                                       drc_length_text(int32_t(int64_t(gap) * i / 10), false).GetString(),
                                       drc_length_text(int32_t(int64_t(gap) * (i + 1) / 10), false)
                                           .GetString(),
                                       bins[i]);
            write_text_file((strip_extension(g_report_file.GetString()) + ".dst").GetString(),
                            text.GetString());
        }
        // The findings served only for counting, so a successful histogram run makes DRC return 0.
        g_drc_violations.clear();
        show_done();
        return true;
    }
    write_text_report("Design Rules Check");
    g_drc_last_result_text = count_found_text(int(g_drc_violations.size()), "error", "found");
    if (!g_drc_last_note.IsEmpty())
        g_drc_last_result_text += "\nNote: " + g_drc_last_note;
    show_info_or_status(true, "%s", g_drc_last_result_text.GetString());
    open_drc_navigator_if_any();
    return true;
}

// The first fitting name wins, so "C" gives ClearErrors (3) and "Co" is the shortest prefix that
// gives Contour (4). The length test refuses names longer than the method, such as "Rasters".
int drc_method_index(const char* method) {
    static const char* const k_methods[] = {"Raster", "Vector", "HistogramVector", "ClearErrors",
                                            "Contour"};
    const size_t n = method ? std::strlen(method) : 0;
    for (int i = 0; n > 0 && i < 5; ++i)
        if (n <= std::strlen(k_methods[i]) && strncasecmp(method, k_methods[i], n) == 0)
            return i;
    return -1;
}

// Returns the size of the list left by the run, so 0 is a success without findings, also for
// clearing and the histogram, and -1 is a failure.
long DRC(const char* method) {
    const int which = drc_method_index(method);
    if (which < 0) {
        report_error(136, method ? method : "");
        return -1;
    }
    bool ok = false;
    switch (which) {
    case 0:
        ok = run_raster_or_contour_drc(true);
        break;
    case 1:
        ok = run_vector_drc(1);
        break;
    case 2:
        ok = run_vector_drc(2);
        break;
    case 3:
        ok = run_vector_drc(3);
        break;
    default:
        ok = run_raster_or_contour_drc(false);
        break;
    }
    return ok ? long(g_drc_violations.size()) : -1;
}
