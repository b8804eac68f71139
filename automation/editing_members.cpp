/*
 * Registers the members that move, copy and stretch the selection, rework layers, set drill
 * formats, insert frame-sized shapes and print bitmaps. A handler that takes arguments checks them
 * first and then calls the editing function, mostly inside run_guarded; its answer is preset to
 * the failure value, so a run that does not finish reports failure. Move offsets do not travel as
 * parameters but through the global transform_offset, which is set just before the operation and
 * put back after it. The bitmap member likewise works on global output state, and that state keeps
 * its new values after the call.
 */
#include "automation/editing_members.h"

#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/script_args.h"
#include "database/ELEMENT_VALUE.h"
#include "database/database_units.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "database/selection_stretch.h"
#include "editing/selection_edits.h"
#include "export/BmpOutput.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/bmp_print_commands.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "layers_dcodes/dcode_operations.h"
#include "layers_dcodes/layer_alignment.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_files.h"
#include "layers_dcodes/layer_moves.h"
#include "layers_dcodes/polarity_layers.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/frame_sized_inserts.h"
#include "view/tool_clicks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

using json = nlohmann::json;
constexpr int k_bad_argument_error = 136;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

// An offset or point of the client (display unit) as database units; error 136 and false when
// a coordinate lies beyond the database's limits.
bool client_point(const AutomationCall& call, size_t first, lPOINT& out) {
    // `first` is the argument index of x, with y right after it. `out` is written only when both
    // coordinates are accepted.
    int32_t x = 0, y = 0;
    if (!script_coordinate_arg(call.arg_double(first), x) ||
        !script_coordinate_arg(call.arg_double(first + 1), y))
        return false;
    out = lPOINT(x, y);
    return true;
}

// The selection mover with the offset as its move offset; the previous offset is kept for the
// tools that share it.
void move_selection_by(int mode, const lPOINT& offset) {
    // transform_offset must hold the new offset until the mover has returned, so the restore comes
    // after the guarded run.
    const lPOINT kept = transform_offset;
    transform_offset = offset;
    run_guarded([mode] { move_or_copy_selection(mode, 0); });
    transform_offset = kept;
}

// LayerDelete's element kind from the first letters of its text: "T" traces, "PA" pads, any
// other "P" polygons, anything else everything.
int layer_delete_kind(const std::string& what) {
    // Reads past the end as a null character, so a one-letter text can be tested for its second
    // letter.
    const auto up = [&what](size_t i) {
        return i < what.size() ? char(std::toupper(static_cast<unsigned char>(what[i]))) : '\0';
    };
    if (up(0) == 'T')
        return k_delete_traces;
    // "pads" and "PA" give pads, while "P" and "Poly" give polygons.
    if (up(0) == 'P')
        return up(1) == 'A' ? k_delete_pads : k_delete_polygons;
    return k_delete_everything;
}

void install_selection_move_members() {
    on("MoveSelected", [](AutomationCall& call) -> json {
        lPOINT offset;
        if (client_point(call, 0, offset))
            move_selection_by(k_move_by_offset, offset);
        return nullptr;
    });
    on("CopySelected", [](AutomationCall& call) -> json {
        lPOINT offset;
        if (client_point(call, 0, offset))
            move_selection_by(k_copy_by_offset, offset);
        return nullptr;
    });
    on("ReplicateSelected", [](AutomationCall& call) -> json {
        // Clamped while still a long: a huge number becomes 256 instead of wrapping to some other
        // layer number when narrowed to int. check_layer_number then decides.
        const int layer = int(std::clamp<long>(call.arg_long(0), -1, 256));
        if (check_layer_number(layer))
            run_guarded([layer] { move_or_copy_selection(k_replicate_to_layers, layer); });
        return nullptr;
    });
    on("CenterSelectedToFrame", [](AutomationCall&) -> json {
        run_guarded([] { move_or_copy_selection(k_centre_on_frame, 0); });
        return nullptr;
    });
    on("MoveActiveLayers", [](AutomationCall& call) -> json {
        lPOINT offset;
        // Leaves before the shared offset is touched, so a refused point needs no restore.
        if (!client_point(call, 0, offset))
            return nullptr;
        const lPOINT kept = transform_offset;
        transform_offset = offset;
        run_guarded([] { move_active_layers(); });
        transform_offset = kept;
        return nullptr;
    });
    on("StretchTraces", [](AutomationCall& call) -> json {
        lPOINT a, b, offset;
        // Arguments 0 to 3 are two opposite frame corners, 4 and 5 the offset. All three points
        // are checked before the selection or the shared offset changes.
        if (!client_point(call, 0, a) || !client_point(call, 2, b) || !client_point(call, 4, offset))
            return nullptr;
        // The corners may come in any order: (50, 10) and (20, 40) give the frame (20, 10) to (50,
        // 40).
        const END_PTS frame(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                            std::max(a.y, b.y));
        const lPOINT kept = transform_offset;
        transform_offset = offset;
        // The stretch works on the selection that the line before it makes, so the order matters.
        // Both share one guarded run: if selecting throws, nothing is stretched.
        run_guarded([&] {
            select_in_frame(0, frame.p1, frame.p2, 1, false);
            stretch_selection_in_frame(&frame);
        });
        transform_offset = kept;
        return nullptr;
    });
}

void install_layer_table_members() {
    on("CenterLayersToFrame", [](AutomationCall& call) -> json {
        LAYER_RANGE range;
        const std::string text = call.arg_text(0);
        if (!parse_layer_range(range, text.c_str())) {
            report_error(k_bad_argument_error, text.c_str());
            return nullptr;
        }
        const bool together = call.arg_long(1) != 0;
        run_guarded([&] {
            // Lives until the end of the lambda, so the busy state covers the whole centring and
            // ends even when it throws.
            BUSY_GUARD busy(1);
            // Layer 0 is never centred: a range from 0 to 5 is handled as 1 to 5.
            center_layers_in_frame(std::max(range.first, 1), range.last, together, job_frame());
        });
        return nullptr;
    });
    on("AutoAlignDrillLayer", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        // Each way of getting no alignment point answers "?", so a client need only test for that
        // one text.
        if (!script_size_arg(call.arg_double(0), tolerance))
            return "?";
        lPOINT last;
        // Starts as true, so the alignment must clear it to count as done. `text` carries either
        // the error or the status message, and `failed` tells which.
        bool failed = true;
        CString text;
        if (!run_guarded([&] { text = auto_align_drill_layers(tolerance, &last, &failed); }))
            return "?";
        if (failed) {
            show_error_text(text.GetString());
            return "?";
        }
        show_status_text(text.GetString());
        // INT32_MAX in x marks that no point was set. The status text has been shown by then, but
        // the client still gets "?".
        if (last.x == INT32_MAX)
            return "?";
        CString answer;
        point_text(answer, last, ",");
        return std::string(answer.GetString());
    });
    on("LayerDelete", [](AutomationCall& call) -> json {
        const int layer = int(std::clamp<long>(call.arg_long(0), -1, 256));
        const std::string what = call.arg_text(1);
        // An empty text has to stop here, because layer_delete_kind would turn it into everything.
        if (!check_layer_number(layer) || what.empty())
            return nullptr;
        const bool keep_name = call.arg_long(2) != 0;
        run_guarded([&] {
            DeleteLayerData(LAYER_CHOOSER_BASE::range_of(layer, layer), layer_delete_kind(what),
                            keep_name, true);
        });
        return nullptr;
    });
    on("TransferLoadedLayersRange", [](AutomationCall& call) -> json {
        const int layer = int(std::clamp<long>(call.arg_long(0), -1, 256));
        const long delta = call.arg_long(1);
        // `delta` is checked as a long before it is narrowed to int below. A refused layer or
        // distance answers false and moves nothing.
        if (!check_layer_number(layer) || !script_int_range_arg(delta, -254, 254))
            return false;
        // Stays false when the guarded run ends before the move returns its result.
        bool moved = false;
        run_guarded([&] { moved = move_loaded_block(layer, int(delta)); });
        return moved;
    });
    on("RenumberBoardLayers", [](AutomationCall&) -> json {
        run_guarded([] { report_operation_count(renumber_board_layers(), "layer", "renumbered"); });
        return nullptr;
    });
    on("LoadLayerTypeToColorMap", [](AutomationCall& call) -> json {
        const std::string path = automation_path(call.arg_text(0));
        bool loaded = false;
        run_guarded([&] { loaded = load_type_map_file(path.c_str()); });
        return loaded;
    });
    on("DeleteUnusedDCodes", [](AutomationCall&) -> json {
        run_guarded([] { delete_unused_dcodes(); });
        return nullptr;
    });
}

void install_polarity_members() {
    on("PolaritySeparateAll", [](AutomationCall&) -> json {
        run_guarded([] { separate_all_layers(); });
        return nullptr;
    });
    on("PolarityCombineAll", [](AutomationCall&) -> json {
        run_guarded([] { combine_all_board_layers(); });
        return nullptr;
    });
    // Builds the handler for an operation on one layer. The function pointer is captured by value,
    // so the handler stays valid after this installer returns.
    const auto one_layer = [](int (*operation)(int)) {
        return [operation](AutomationCall& call) -> json {
            const int layer = int(std::clamp<long>(call.arg_long(0), -1, 256));
            if (!check_layer_number(layer))
                return -1;
            // -1 answers both for a refused layer number and for an operation that did not finish;
            // otherwise the client gets the operation's own result.
            long result = -1;
            run_guarded([&] { result = operation(layer); });
            return result;
        };
    };
    on("PolaritySeparateLayer", one_layer(separate_one_layer));
    on("PolarityCombineAtLayer", one_layer(combine_at_layer));
}

void install_format_members() {
    on("DrillExportFormat", [](AutomationCall& call) -> json {
        // A put and a plain read share the answer below, which is built from the format in force.
        // After a refused put the client thus sees what is really set.
        if (call.is_put()) {
            CString error;
            // The setter may fail without giving a message; the error then quotes the client's
            // text instead.
            if (!set_drill_export_format(call.arg_text(0).c_str(), &error))
                report_error(k_bad_argument_error,
                             error.IsEmpty() ? call.arg_text(0).c_str() : error.GetString());
        }
        return std::string(drill_export_format_text().GetString());
    });
    on("DrillDataFormat", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            CString error;
            // Changes the global import options, so the format also applies to later users of them
            // and not just to this call.
            if (!set_drill_data_format(g_nc_import_options, call.arg_text(0).c_str(), &error))
                report_error(k_bad_argument_error,
                             error.IsEmpty() ? call.arg_text(0).c_str() : error.GetString());
        }
        return std::string(drill_data_format_text(g_nc_import_options).GetString());
    });
}

void install_insert_members() {
    on("InsertAsPaint", [](AutomationCall& call) -> json {
        // The stored flag has the opposite sense: putting true clears scratch, and the member
        // reads true while g_insert_as_scratch is 0.
        if (call.is_put())
            set_insert_as_scratch(!call.arg_bool(0));
        return g_insert_as_scratch == 0;
    });
    on("InsertFrameSizedPolygon", [](AutomationCall&) -> json {
        run_guarded([] { insert_frame_sized_polygon(); });
        return nullptr;
    });
    on("InsertFrameSizedContour", [](AutomationCall&) -> json {
        run_guarded([] { insert_frame_sized_contour(); });
        return nullptr;
    });
}

void install_bitmap_members() {
    // The mode first (a text not in the list ends the call), then the colours and the
    // resolution (either refused: nothing is rendered, the mode stays set), then the print.
    on("PrintToBMPFile", [](AutomationCall& call) -> json {
        const std::string mode_text = call.arg_text(1);
        const int mode = bmp_mode_from_text(mode_text.c_str());
        if (mode < 0) {
            report_error(k_bad_argument_error, mode_text.c_str());
            return nullptr;
        }
        // A reference to the global state, not a copy: the mode, colours, resolution and layers
        // set here remain for later use.
        BMP_OUTPUT_STATE& state = g_bmp_output_state;
        state.set_bmp_mode(mode);
        const std::string colours_text = call.arg_text(3);
        const int colours = bmp_colours_from_text(colours_text.c_str());
        const double resolution = call.arg_double(4);
        if (colours < 0) {
            report_error(k_bad_argument_error, colours_text.c_str());
            return nullptr;
        }
        // Written as a negated >= so that NaN is refused along with values that are too small.
        if (!(resolution >= k_bmp_min_resolution)) {
            report_error(k_bad_argument_error, std::to_string(resolution).c_str());
            return nullptr;
        }
        std::string path;
        // The path is checked before the colours, resolution and layers are stored, so a refused
        // path leaves those three as they were.
        if (!automation_output_path(call.arg_text(0), path))
            return nullptr;
        state.set_colour_choice(colours);
        state.resolution = resolution;
        LAYER_CHOOSER_BASE layers;
        init_from_text(layers, call.arg_text(2).c_str());
        state.board_layers = layers;
        run_guarded([&] { print_bmp(state, path.c_str()); });
        return nullptr;
    });
}

} // namespace

// Accepts a path that names no existing file or a regular one; a folder or a device is refused
// with the client's own text in the error. `path` is overwritten in both cases, so use it only
// after true.
bool automation_output_path(const std::string& text, std::string& path) {
    path = automation_path(text);
    std::error_code error;
    // The overload with an error code is used so that a failing file system query does not throw
    // out of the handler.
    const auto status = std::filesystem::status(path, error);
    if (!path.empty() &&
        (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)))
        return true;
    report_error(k_bad_argument_error, text.c_str());
    return false;
}

void install_editing_automation_members() {
    install_selection_move_members();
    install_layer_table_members();
    install_polarity_members();
    install_format_members();
    install_insert_members();
    install_bitmap_members();
}
