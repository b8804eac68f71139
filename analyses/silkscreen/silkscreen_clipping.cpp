/*
 * Takes silkscreen away near pads in one of two ways: by laying clear polygons over it or by
 * cutting its traces. Both methods refuse equal layers, measure with the lengths in g_silk_clip
 * and the flag bits in the settings, gather what has to change and then write it inside one undo
 * scope. The automation functions go through take_silk_arguments, which writes those shared
 * values, so they must be set before a method starts.
 */
#include "analyses/silkscreen/silkscreen_clipping.h"

#include "analyses/analysis_arguments.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "fabrication/trace_trim_engine.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/polygon_offset.h"
#include "polysets/GRP_QT.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/element_outline_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

SILK_CLIP_LENGTHS g_silk_clip;

namespace {

// Stores the groups on the layer as scratch polygons in the pending table that stays
// unselected; the number stored.
int store_scratches(int layer, const std::vector<lPOLYGROUP*>& groups) {
    // The target table is global, so it is put back after the loop; later insertions would
    // otherwise go to the scratch table.
    const uint8_t saved = g_target_table;
    int stored = 0;
    for (const lPOLYGROUP* g : groups) {
        ELEMENT_VALUE v;
        v.kind = KIND_POLYGON;
        v.slot = NO_SLOT;
        v.layer = layer;
        v.polygon = new lPOLYGROUP(*g);
        // The copy stands alone: a link taken over from the source chain would tie it to groups
        // that are not part of this value.
        v.polygon->next = nullptr;
        v.sublayer = choose_sublayer_number(true, layer, v.bounding_box());
        g_target_table = 3;
        v.table = 3;
        if (store_value(v, false))
            ++stored;
    }
    g_target_table = saved;
    return stored;
}

// Whether the group is anything but apart from some group of the set. The set may hold groups in
// its list or its tree, so it counts as empty only when both are. An entry without a group, or a
// null g_current_pkpoly, is no match.
bool meets(GRP_QT& set, lPOLYGROUP* group) {
    if (set.groups.is_empty() && !set.root)
        return false;
    return set.find_interacting(group, [](GRP_QT_ENTRY& entry) {
        return entry.group() && g_current_pkpoly &&
               g_current_pkpoly->interaction(entry.poly) != INTERACTION_APART;
    }) != nullptr;
}

} // namespace

int clip_silkscreen_scratches(int pads, int silk) {
    if (pads == silk) {
        show_error("Pad and silk layers must be different");
        return -1;
    }
    const BUSY_GUARD busy(1);
    report_error(0);
    const bool frame_only = (g_app_settings.get(settings_field::silk_clip_flags) & k_silk_frame_only) != 0;
    const lRECT frame = ::job_frame();
    GRP_QT silk_set, pad_set;
    build_layer_set(silk_set, silk, 3, frame_only ? &frame : nullptr, -1);
    build_layer_set(pad_set, pads, 3, frame_only ? &frame : nullptr, -1);
    lPOLYGROUP_CHAIN grown = pad_set.take_chain();
    // After this a hit means silkscreen within the clearance. With a clearance of 0 the pads keep
    // their size and only direct contact counts.
    if (g_silk_clip.clearance > 0)
        offset_group_chain(grown, 2 * g_silk_clip.clearance, false);
    if (!silk_set.groups.is_empty())
        silk_set.build_tree();
    std::vector<lPOLYGROUP*> interfering;
    int left = 0;
    for (lPOLYGROUP* g = grown.head; g; g = g->next)
        ++left;
    for (lPOLYGROUP* g = grown.head; g; g = g->next) {
        // Counts down and prints at multiples of 16: with 40 pads at 32, 16 and 0.
        if (--left % 16 == 0)
            progress_printf("Examinimg pads (%d)", left);
        // Borrowed pointers into the grown chain, which must live until the scratches and the
        // subtraction below are done.
        if (!g->is_empty() && meets(silk_set, g))
            interfering.push_back(g);
    }
    if (interfering.empty()) {
        show_info("No interfering elements found in layer %d", silk);
        return 0;
    }
    int stored = 0;
    {
        UndoStepScope undo;
        stored = store_scratches(silk, interfering);
        const int32_t shorter = g_silk_clip.delete_shorter_than;
        if (shorter > 0) {
            // The silkscreen left between the scratches: remnants with a perimeter of at most
            // twice the length are covered too, grown a little.
            lPOLYGROUP_CHAIN rest = silk_set.take_chain();
            // Groups the set still holds after take_chain are added as copies, so the subtraction
            // changes rest and not the set's own groups.
            silk_set.for_each_group([&](lPOLYGROUP* g) {
                lPOLYGROUP* copy = new lPOLYGROUP(*g);
                copy->next = nullptr;
                rest.push_front(copy);
            });
            lPOLYGROUP_CHAIN cut;
            for (const lPOLYGROUP* g : interfering) {
                lPOLYGROUP* copy = new lPOLYGROUP(*g);
                copy->next = nullptr;
                cut.push_front(copy);
            }
            subtract_chains(rest, cut, false);
            std::vector<lPOLYGROUP*> small;
            // A thin strip has a perimeter of about twice its length, hence the factor. With a
            // length of 1000, a strip of 900 by 50 has a perimeter of 1900 and is covered; one of
            // 1000 by 50 has 2100 and stays.
            for (lPOLYGROUP* g = rest.head; g; g = g->next)
                if (g->outline() && g->outline()->perimeter() <= 2.0 * shorter)
                    small.push_back(g);
            lPOLYGROUP_CHAIN grown_small;
            for (lPOLYGROUP* g : small) {
                lPOLYGROUP* copy = new lPOLYGROUP(*g);
                copy->next = nullptr;
                grown_small.push_front(copy);
            }
            // Grows by a fifteenth of the length, at most 600 units: a length of 3000 gives 200,
            // passed as 400, and 9000 or more gives 600, passed as 1200. Integer division makes it
            // 0 below 15.
            offset_group_chain(grown_small, 2 * std::min(shorter / 15, 600), false);
            std::vector<lPOLYGROUP*> more;
            for (lPOLYGROUP* g = grown_small.head; g; g = g->next)
                more.push_back(g);
            stored += store_scratches(silk, more);
        }
        commit_pending_redraw(false, true, false);
    }
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    show_info("%s", count_found_text(stored, "interference", "corrected").GetString());
    return stored;
}

namespace {

// Whether the layer holds a visible group of the kind (text blocks: only inside the frame when
// one is given).
bool layer_holds(int layer, int kind, const lRECT* frame) {
    // Each table has its own highest layer, so a layer beyond the one may still be found in the
    // other.
    for (int t = 0; t < 2; ++t) {
        if (layer > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* sub = ELEMENT_TABLES[t].layers[layer].head; sub; sub = sub->next)
            for (REGION* r = sub->first; r; r = r->next)
                if (r->kind == kind && r->is_visible() &&
                    (kind == KIND_TEXT ? !frame || !frame->is_disjoint(r->box) : r->first_item() != nullptr))
                    return true;
    }
    return false;
}

} // namespace

int clip_silkscreen_traces(int pads, int silk) {
    if (pads == silk) {
        show_error("Pad and silk layers must be different");
        return -1;
    }
    if (pads < 1 || pads > 255 || silk < 1 || silk > 255)
        return -1;
    report_error(0);
    const uint8_t flags = g_app_settings.get(settings_field::silk_clip_flags);
    const lRECT job = ::job_frame();
    const lRECT* frame = (flags & k_silk_frame_only) ? &job : nullptr;
    // Passes no frame, so traces outside it are enough to get past this check.
    if (!layer_holds(silk, KIND_TRACE, nullptr)) {
        show_error("No %s found in %s layer (%d)", "traces", "SILKSCREEN", silk);
        return -1;
    }
    if (!layer_holds(pads, KIND_PAD, nullptr)) {
        show_error("No %s found in %s layer (%d)", "pads", "PADMASTER", pads);
        return -1;
    }
    if (layer_holds(silk, KIND_TEXT, frame) && !ask_warning(17, 1, silk))
        return -1;
    const BUSY_GUARD busy(1);
    std::vector<TRIM_TRACE> traces = collect_trim_traces(silk, frame);
    // Pieces are appended behind the traces collected here, so this count separates originals from
    // pieces in the loops below.
    const size_t originals = traces.size();
    TRACE_TRIM_ENGINE engine;
    const int32_t clearance = g_silk_clip.clearance;
    // One round per pad D code: classify the shape, begin, trim, end. A shape the engine rejects
    // or a begin that fails skips the D code, and end runs only after a begin that succeeded.
    for (const int32_t slot : pad_slots_of_layer(pads)) {
        const APERTURE* a = aperture_of_slot(slot);
        if (!a || !engine.classify_shape(a->shape, slot))
            continue;
        show_progress("Working on D Code %d, layer %d", g_dcode_table.entries[slot].number, pads);
        if (!engine.begin(pads, slot, frame))
            continue;
        // The window depends on the trace: a half width of 50 and a clearance of 80 ask for 130,
        // so that the trace's edge, not its centre line, keeps the clearance.
        trim_traces(traces, engine,
                    [&](const TRIM_TRACE& t) { return engine.window(t.half_width + clearance); });
        engine.end();
    }
    // A trace the pads consume entirely goes; pieces shorter than the length vanish; any other
    // touched trace counts as changed and stays beside its pieces unless the originals are to go.
    std::vector<bool> has_pieces(originals, false);
    const int32_t shorter = g_silk_clip.delete_shorter_than;
    for (size_t k = originals; k < traces.size(); ++k) {
        if (!traces[k].alive)
            continue;
        // Set before the length test, so a trace whose pieces are all too short still counts as
        // cut, not as consumed. The source is the index of an original.
        has_pieces[size_t(traces[k].source)] = true;
        const END_PTS& e = traces[k].seg;
        // Length of the centre line, subtracted in double because int32 could overflow. From (0,0)
        // to (300,400) it is 500: kept at a limit of 500, dropped at 501. A limit of 0 drops none.
        if (std::llround(std::hypot(double(e.p2.x) - e.p1.x, double(e.p2.y) - e.p1.y)) < shorter)
            traces[k].alive = false;
    }
    int changed = 0;
    for (size_t k = 0; k < originals; ++k) {
        if (!traces[k].touched)
            continue;
        ++changed;
        if (has_pieces[k] && !(flags & k_silk_delete_original))
            traces[k].alive = true;
    }
    if (changed > 0) {
        UndoStepScope undo;
        apply_trace_changes(LAYER_CHOOSER_BASE::range_of(silk, silk), {}, FOUND_ACTION::remove,
                            {}, 0, silk, &traces);
    }
    if (g_last_error_code != 0)
        return -1;
    show_info("%d traces changed", changed);
    return changed;
}

namespace {

// Checks the automation arguments and stores the lengths and the flags (the frame flag, the
// delete flag when asked); false for a bad layer or length.
bool take_silk_arguments(long pads, long silk, double clearance, double shorter_than,
                         long frame_only, int delete_original) {
    // Converted into locals first, so a bad second length leaves the stored lengths and flags
    // untouched.
    int32_t c = 0, s = 0;
    if (pads < 1 || pads > 255 || silk < 1 || silk > 255 || !user_length_to_db(clearance, c) ||
        !user_length_to_db(shorter_than, s))
        return false;
    g_silk_clip.clearance = c;
    g_silk_clip.delete_shorter_than = s;
    using namespace settings_field;
    // A negative delete_original leaves the stored flag alone, 0 clears it and a positive value
    // sets it. Bits outside the mask, such as the milestone bit, are kept.
    const uint8_t mask = k_silk_frame_only | (delete_original >= 0 ? k_silk_delete_original : 0);
    uint8_t flags = g_app_settings.get(silk_clip_flags) & ~mask;
    if (frame_only)
        flags |= k_silk_frame_only;
    if (delete_original > 0)
        flags |= k_silk_delete_original;
    g_app_settings.set(silk_clip_flags, flags);
    return true;
}

} // namespace

// Passes -1 because the scratch method does not use the delete flag. The stored lengths and frame
// flag outlast the run, also when it returns -1 for equal layers.
int ClipSilkscreen(long pads, long silk, double clearance, double shorter_than, long frame_only) {
    if (!take_silk_arguments(pads, silk, clearance, shorter_than, frame_only, -1))
        return -1;
    return clip_silkscreen_scratches(int(pads), int(silk));
}

int ClipSilkscreenTraces(long pads, long silk, double clearance, double shorter_than,
                         long frame_only, long delete_original) {
    if (!take_silk_arguments(pads, silk, clearance, shorter_than, frame_only,
                             delete_original ? 1 : 0))
        return -1;
    g_padmaster_layer = int32_t(pads);
    return clip_silkscreen_traces(int(pads), int(silk));
}
