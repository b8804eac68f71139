/*
 * Lets scripts run trace repair, arc conversion, snapping, pad removal, soldermask consolidation
 * and filleting. The handlers that take values check lengths, factors and numbers first, then
 * store them in the application settings or in global parameter blocks, and start the editing
 * function inside run_guarded. The stored values are not put back, so a script call also changes
 * what later runs find there. Where a count is answered, it starts at -1 and keeps that value if
 * the guarded run assigns nothing.
 */
#include "automation/trace_repair_members.h"

#include "analyses/soldermask_consolidation.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "editing/arc_conversion.h"
#include "editing/snapping.h"
#include "editing/tool_layers.h"
#include "editing/trace_repair.h"
#include "editing/unused_pads.h"
#include "fabrication/filleting.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cstdio>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

// A D-code number of the fillet members: 4 to 99999, else error 18 and then error 136.
bool fillet_dcode_ok(long number) {
    // Zero passes without an error because it stands for "no first D code": both fillet members
    // then switch their new-D-code flag off and leave the stored first number alone.
    if (number == 0 || (number >= 4 && number <= 99999))
        return true;
    report_error(18, int(number));
    report_error(k_bad_argument_error, "");
    return false;
}

// Replaces one bit in either direction, so a flag left on by an earlier run is also switched off.
// With flags 0x05 and mask 0x04, off gives 0x01 and on gives 0x05.
uint8_t set_flag(uint8_t flags, uint8_t mask, bool on) {
    return on ? uint8_t(flags | mask) : uint8_t(flags & ~mask);
}

} // namespace

void install_trace_repair_automation_members() {
    set_member_handler("ConvertArcsToChords", [](AutomationCall& call) -> json {
        CHORD_PARAMS params;
        if (!chord_params_from_mode(call.arg_text(0), call.arg_double(1), call.arg_double(2),
                                    params))
            return false;
        // The conversion below is called without parameters, so they have to be stored before it
        // starts. A refused mode has already returned with the stored ones untouched.
        store_chord_params(params);
        bool ok = false;
        run_guarded([&] { ok = convert_active_arcs_to_chords(); });
        return ok;
    });
    set_member_handler("SelectedArcsToQuadrants", [](AutomationCall&) -> json {
        long n = -1;
        run_guarded([&] { n = convert_selected_arcs(false); });
        return n;
    });
    set_member_handler("SnapToGridSelected", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        if (!script_size_arg(call.arg_double(0), tolerance))
            return nullptr;
        // The snap takes no argument; the tolerance goes into the settings first and stays there
        // afterwards.
        g_app_settings.set(settings_field::snap_tolerance, tolerance);
        run_guarded([] { snap_selection_to_grid(); });
        return nullptr;
    });
    set_member_handler("BreakIntersectingTraces", [](AutomationCall&) -> json {
        run_guarded([] { break_selected_intersecting_traces(); });
        return nullptr;
    });
    set_member_handler("SelectIntersectingTraces", [](AutomationCall&) -> json {
        long n = -1;
        run_guarded([&] { n = select_intersecting_traces(); });
        return n;
    });
    set_member_handler("SnapToPadmaster", [](AutomationCall& call) -> json {
        // Every argument first: a refused one changes nothing.
        const long padmaster = call.arg_long(0);
        int32_t tolerance = 0;
        if (!script_size_arg(call.arg_double(3), tolerance))
            return nullptr;
        if (!script_int_range_arg(padmaster, 1, 255))
            return nullptr;
        // Starts from the stored flags and clears just the three bits that this call decides.
        // Other stored bits carry over, both into the run and back into the settings.
        uint8_t flags =
            snap_padmaster_flags() & ~(SNAP_PM_IN_FRAME | SNAP_PM_CURRENT_DCODE | SNAP_PM_TRACES);
        if (call.arg_long(1))
            flags |= SNAP_PM_IN_FRAME;
        if (call.arg_long(2))
            flags |= SNAP_PM_CURRENT_DCODE;
        if (call.arg_long(4))
            flags |= SNAP_PM_TRACES;
        g_app_settings.set(settings_field::snap_tolerance, tolerance);
        set_snap_padmaster_flags(flags);
        // The layers to work on are those picked at the moment of the call, collected before the
        // guarded run begins.
        LAYER_CHOOSER_BASE layers;
        layers.init_from_predicate(is_layer_picked, 0);
        run_guarded([&] { snap_to_padmaster(int(padmaster), layers, flags); });
        return nullptr;
    });
    set_member_handler("RemovePads", [](AutomationCall& call) -> json {
        // Both lengths first: a refused one changes nothing.
        int32_t gap = 0, offset = 0;
        if (!script_size_arg(call.arg_double(7), gap) ||
            !script_size_arg(call.arg_double(8), offset))
            return nullptr;
        // Only the low byte of the argument counts: 1 and -1 are on, while 256 is off because its
        // low byte is zero.
        const auto on = [&](size_t i) { return (call.arg_long(i) & 0xFF) != 0; };
        // Just the milestone bit survives from the stored flags; the others are rebuilt from the
        // arguments, so an option that is off in this call does not linger from an earlier one.
        uint8_t flags = g_delete_pads.flags & DELETE_PADS_MILESTONE;
        if (on(0))
            flags |= DELETE_PADS_CLEAR_DESTINATION;
        if (on(1))
            flags |= DELETE_PADS_IN_FRAME;
        if (on(2))
            flags |= DELETE_PADS_CURRENT_DCODE;
        // This argument works the other way round from its neighbours: the transfer flag is set
        // when it is off.
        if (!on(3))
            flags |= DELETE_PADS_TRANSFER;
        if (on(4))
            flags |= DELETE_PADS_UNUSED;
        if (on(5))
            flags |= DELETE_PADS_STACKED;
        if (on(6))
            flags |= DELETE_PADS_CENTRE_OFFSET;
        g_delete_pads.flags = flags;
        g_delete_pads.pad_gap = gap;
        g_delete_pads.centre_offset = offset;
        LAYER_CHOOSER_BASE layers;
        layers.init_from_predicate(is_layer_picked, 0);
        run_guarded([&] { remove_pads(layers, g_destination_layer); });
        return nullptr;
    });
    // Soldermask consolidation of the first picked layer into the last destination layer.
    set_member_handler("Autoblob", [](AutomationCall& call) -> json {
        int32_t tolerance = 0, largest = 0;
        if (!script_size_arg(call.arg_double(2), tolerance) ||
            !script_size_arg(call.arg_double(3), largest))
            return nullptr;
        // The first two arguments become bits 0 and 1: on and off gives 0x01, off and on gives
        // 0x02, both on give 0x03.
        g_autoblob.flags = uint8_t((call.arg_long(0) ? 0x01 : 0) | (call.arg_long(1) ? 0x02 : 0));
        g_autoblob.tolerance = tolerance;
        g_autoblob.largest_shape = largest;
        LAYER_CHOOSER_BASE picked;
        picked.init_from_predicate(is_layer_picked, 0);
        // Only the first picked layer is used as the source. With none picked the call ends in a
        // message, by which time the three settings above are already stored.
        const int source = picked.first();
        if (source < 1) {
            show_error("No soldermask layer");
            return nullptr;
        }
        run_guarded([&] { autoblob_layer(source, g_destination_layer); });
        return nullptr;
    });
    // Filleting: every argument is checked before any setting changes; the run uses the
    // destination layer and the layers of the last sheet.
    set_member_handler("AddTeardropFilleting", [](AutomationCall& call) -> json {
        const double factor = call.arg_double(4);
        // Written as a negated comparison so that a NaN is refused as well. Exactly 1.0 is refused
        // too.
        if (!(factor > 1.0)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.10g", factor);
            report_error(k_bad_argument_error, text);
            return -1;
        }
        const long first = call.arg_long(3);
        if (!fillet_dcode_ok(first))
            return -1;
        using namespace settings_field;
        // The teardrop bit chooses the kind of filleting, since run_filleting is handed nothing
        // but the destination layer. AddSnowmanFilleting clears the same bit; the snowman bits are
        // left as they are here.
        uint8_t flags = g_app_settings.get(fillet_flags) | FILLET_TEARDROP;
        flags = set_flag(flags, FILLET_CLEAR_DESTINATION, call.arg_long(0) != 0);
        flags = set_flag(flags, FILLET_IN_FRAME, call.arg_long(1) != 0);
        flags = set_flag(flags, FILLET_CURRENT_DCODE, call.arg_long(2) != 0);
        flags = set_flag(flags, FILLET_TEARDROP_NEW_DCODE, first != 0);
        g_app_settings.set(fillet_flags, flags);
        g_app_settings.set(fillet_endpoint_factor, factor);
        if (first != 0)
            g_app_settings.set(fillet_first_dcode, int32_t(first));
        long n = -1;
        run_guarded([&] { n = run_filleting(g_destination_layer); });
        return n;
    });
    set_member_handler("AddSnowmanFilleting", [](AutomationCall& call) -> json {
        const double tolerance = call.arg_double(4), reduction = call.arg_double(7),
                     centre = call.arg_double(8);
        const long round = call.arg_long(5);
        // The negated ranges refuse NaN along with values outside them. The number of decimals
        // must lie between 2 and the decimals of the database unit, and one message shows all four
        // values whichever of them failed.
        if (!(round >= 2 && round <= db_unit_decimals()) || !(reduction >= 0 && reduction <= 1) ||
            !(tolerance >= 0 && tolerance <= 1) || !(centre >= 0)) {
            report_error(k_bad_argument_error,
                         format_string("RoundToDecimal=%ld, DCSizeTolerance=%.10g, "
                                       "ReductionFactor=%.10g, CenterpointFactor=%.10g",
                                       round, tolerance, reduction, centre)
                             .GetString());
            return -1;
        }
        const long first = call.arg_long(3);
        if (!fillet_dcode_ok(first))
            return -1;
        // Each factor may be valid alone and still fail here: 0.5 and 0.5 add up to 1.0 and are
        // refused, 0.6 and 0.5 add up to 1.1 and pass. Nothing has been stored up to this point.
        if (!(reduction + centre > 1.0)) {
            show_error("The settings RF=%.10g and CF=%.10g are inconsistent", reduction, centre);
            return -1;
        }
        using namespace settings_field;
        uint8_t flags = g_app_settings.get(fillet_flags) & ~FILLET_TEARDROP;
        flags = set_flag(flags, FILLET_SNOWMAN_PAD_AND_TRACE, call.arg_long(6) != 0);
        flags = set_flag(flags, FILLET_CLEAR_DESTINATION, call.arg_long(0) != 0);
        flags = set_flag(flags, FILLET_IN_FRAME, call.arg_long(1) != 0);
        flags = set_flag(flags, FILLET_CURRENT_DCODE, call.arg_long(2) != 0);
        flags = set_flag(flags, FILLET_SNOWMAN_NEW_DCODES, first != 0);
        g_app_settings.set(fillet_flags, flags);
        g_app_settings.set(fillet_reduction_factor, reduction);
        g_app_settings.set(fillet_centerpoint_factor, centre);
        g_app_settings.set(fillet_dcode_tolerance, tolerance);
        // The setting holds an index that begins at two decimals: 2 is stored as 0 and 4 as 2. The
        // lower limit of 2 checked above keeps the subtraction from going negative before the cast
        // to an unsigned byte.
        g_app_settings.set(fillet_round_index, uint8_t(round - 2));
        if (first != 0)
            g_app_settings.set(fillet_first_dcode, int32_t(first));
        long n = -1;
        run_guarded([&] { n = run_filleting(g_destination_layer); });
        return n;
    });
}
