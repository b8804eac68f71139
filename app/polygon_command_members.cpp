/*
 * Exposes the polygon, outline and polarity commands to scripts by giving each automation member a
 * handler. A handler checks its arguments, runs the same command body as the menu under a guard,
 * and turns the outcome into JSON. Members that count answer with a number, where -1 stands for a
 * refusal or failure; the others answer null whatever happened. D codes and outline flags travel
 * to the operations partly through globals, which keep their values after the call.
 */
#include "app/polygon_command_members.h"

#include "app/outline_generation_commands.h"
#include "app/polarity_cleanup_commands.h"
#include "app/polygon_edit_commands.h"
#include "app/polygon_merge_commands.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/DCODE_TABLE.h"
#include "editing/outline_generation.h"
#include "editing/polygon_edit.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>

namespace {

using json = nlohmann::json;

// Runs a command body guarded: its answer, or `failed` when it threw (reported).
template <class FN> long guarded_count(FN&& fn, long failed = -1) {
    // An exception ends here: run_guarded returns false and the script gets `failed`. A body that
    // fails without throwing passes its own negative answer through, so with the default both
    // cases look like -1.
    long result = failed;
    if (!run_guarded([&] { result = fn(); }))
        return failed;
    return result;
}

// A polygon edit with a tolerance argument in user units; -1 when it is out of range.
json with_tolerance(const AutomationCall& call, int op, bool removed) {
    int32_t db = 0;
    if (!script_size_arg(call.arg_double(0), db))
        return -1;
    // A negative n wins over the counts, which mean nothing after a failure. With 4 polygons
    // visited and 9 vertices removed, the answer is 9 when `removed` is set and 4 otherwise; an
    // empty selection gives 0 either way.
    return guarded_count([&] {
        POLYGON_EDIT_COUNTS counts;
        const int n = polygon_command_counted(op, db, counts);
        return long(n < 0 ? -1 : removed ? counts.removed : n);
    });
}

// For operations without a tolerance. `made` selects the number of new elements as the answer
// instead of the number of polygons visited: 2 polygons cut into 15 strips answer 15.
json plain_edit(int op, bool made) {
    return guarded_count([&] {
        POLYGON_EDIT_COUNTS counts;
        const int n = polygon_command_counted(op, 0, counts);
        return long(n < 0 ? -1 : made ? counts.made : n);
    });
}

} // namespace

void install_polygon_command_members() {
    set_member_handler("ConvertSelectionToPolygons", [](AutomationCall&) -> json {
        run_guarded([] { convert_to_polygons_command(); });
        return nullptr;
    });
    set_member_handler("ReplaceSelectionWithOutlines", [](AutomationCall& call) -> json {
        const bool per_board_layer = call.arg_long(0) != 0;
        run_guarded([per_board_layer] { merged_polygons_command(per_board_layer); });
        return nullptr;
    });
    set_member_handler("OffsetSelectedPolygons", [](AutomationCall& call) -> json {
        int32_t db = 0;
        // A size out of range answers null like a completed call, so the script can't tell the two
        // apart from the return value.
        if (!script_size_arg(call.arg_double(0), db))
            return nullptr;
        run_guarded([db] { polygon_command(k_polygon_op_offset, db); });
        return nullptr;
    });
    set_member_handler("PolygonsToF", [](AutomationCall& call) -> json {
        const long dcode = call.arg_long(0);
        // The clamp keeps the narrowing to int from wrapping a huge number into an ordinary one:
        // 200000 is checked as 100000, and -50 as -1.
        if (!check_dcode_number(int(std::clamp<long>(dcode, -1, 100000))))
            return -1;
        // plain_edit has no D code parameter, so the number goes through this global, as in the
        // menu command. It is set only after the check, so a refused number leaves the former one
        // in place.
        g_f_trace_dcode = int(dcode);
        return plain_edit(k_polygon_op_to_f, true);
    });
    set_member_handler("MakeSelectedPolygonsWellFormed", [](AutomationCall&) -> json {
        return plain_edit(k_polygon_op_well_formed, true);
    });
    set_member_handler("ChordsToArcs", [](AutomationCall& call) -> json {
        return with_tolerance(call, k_polygon_op_chords_to_arcs, false);
    });
    set_member_handler("CombineShortStraights", [](AutomationCall& call) -> json {
        return with_tolerance(call, k_polygon_op_short_straights, true);
    });
    set_member_handler("PolygonsToStrips", [](AutomationCall&) -> json {
        return plain_edit(k_polygon_op_strips, true);
    });
    set_member_handler("PolygonHoles", [](AutomationCall& call) -> json {
        return plain_edit(call.arg_long(0) != 0 ? k_polygon_op_attach_holes
                                                : k_polygon_op_separate_holes,
                          true);
    });
    set_member_handler("FillSolid", [](AutomationCall& call) -> json {
        const long dcode = call.arg_long(0);
        if (!check_dcode_number(int(std::clamp<long>(dcode, -1, 100000))))
            return -1;
        // The default operation of replace_with_fill_command applies, and the answer is the number
        // of fill traces. The D code also becomes the kept and current one, as from the menu.
        return guarded_count([dcode] { return long(replace_with_fill_command(int(dcode))); });
    });
    set_member_handler("ReplaceSelectedPolygonsWithOverlaps", [](AutomationCall&) -> json {
        run_guarded([] { polygon_command(k_polygon_op_overlaps); });
        return nullptr;
    });
    set_member_handler("PolygonsToSkeleton", [](AutomationCall&) -> json {
        return plain_edit(k_polygon_op_skeleton, false);
    });
    set_member_handler("OutlinesSettings", [](AutomationCall& call) -> json {
        // Reading the property returns the settings as text; assigning to it parses the text into
        // the same parameters that the sheet and GenerateOutlines use.
        if (!call.is_put())
            return std::string(outline_settings_text(g_outline_params).GetString());
        CString bad;
        if (!parse_outline_settings(call.value().get<std::string>(), g_outline_params, &bad))
            report_error(136, bad.GetString());
        return nullptr;
    });
    set_member_handler("GenerateOutlines", [](AutomationCall& call) -> json {
        // Arguments 1 to 3 are all checked before the first flag is touched, so a refused call
        // leaves the flags as they were.
        for (size_t i = 1; i < 4; ++i)
            if (!script_int_range_arg(call.arg_long(i), -2147483647L - 1, 2147483647L))
                return nullptr;
        uint8_t& flags = g_outline_params.flags;
        // Sets or clears one bit and leaves the others alone. The change is made in the global
        // parameters, so it outlasts this call and shows in the next sheet.
        const auto set_bit = [&flags](uint8_t bit, bool on) {
            flags = uint8_t(on ? (flags | bit) : (flags & ~bit));
        };
        set_bit(k_outline_clear_destination, call.arg_long(1) != 0);
        set_bit(k_outline_in_frame, call.arg_long(2) != 0);
        set_bit(k_outline_current_dcode, call.arg_long(3) != 0);
        run_guarded([] { generate_outlines_on_picked_layers(); });
        return nullptr;
    });
    set_member_handler("OptimizePaintScratch", [](AutomationCall&) -> json {
        return guarded_count([] { return long(optimize_polarity_command()); });
    });
}
