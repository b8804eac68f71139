/*
 * Registers the script members that work on the open document: cursor and zoom, selection
 * settings, reports, saving by board layer, colours, and importing. Handlers first turn client
 * input into checked values through the helpers at the top, db_coordinate for lengths and the two
 * path helpers for files, and these report the error themselves so that a handler just returns.
 * Longer work runs under a wait cursor and a BUSY_GUARD, in several members inside run_guarded.
 * The two import members also announce and flush the data changes before they separate polarities.
 */
#include "app/automation_document_members.h"

#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/CWaitCursor.h"
#include "app/contour_commands.h"
#include "app/document_services.h"
#include "app/duplicate_and_overlap_commands.h"
#include "app/frame_setup_commands.h"
#include "app/job_saving.h"
#include "app/layer_view_commands.h"
#include "app/units_command.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/geometry_aoi_members.h"
#include "automation/script_args.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REPORT_FILE.h"
#include "database/VIEW_WINDOW.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/selection_frame.h"
#include "export/job_report.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/prompt_answers.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "layers_dcodes/COLOR_SCHEME.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_moves.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/coordinate_display.h"
#include "view/element_comparison.h"
#include "view/selection_engine.h"
#include "view/selection_properties.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

using json = nlohmann::json;
constexpr int k_bad_argument_error = 136;
constexpr unsigned k_cmd_combine_by_board_number = 33774;
constexpr unsigned k_cmd_colours_by_layer_type = 33968;
// One bit of the select_flags setting; the remaining bits belong to other options and must survive
// a write.
constexpr uint8_t k_crossing_bit = 0x80;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

// A display-unit value as database units, halves away from zero; false (error 136 with the
// value) beyond the coordinate limits.
bool db_coordinate(double user, int32_t& db) {
    // g_user_unit_factor is the number of database units in one display unit. With a factor of 25,
    // 0.5 becomes 12.5 and is rounded to 13, and -0.5 becomes -13.
    const double v = std::round(user * g_user_unit_factor);
    // The finite test is needed for NaN, for which the comparison with 1e9 is false. The limit
    // lies below the 32-bit maximum of 2147483647, so the cast that follows cannot overflow. On a
    // refusal db keeps the caller's value.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        report_error(k_bad_argument_error, std::to_string(user).c_str());
        return false;
    }
    db = int32_t(v);
    return true;
}

// A client's output path: absolute against CurrentDirectory; refused (error 136 with the path)
// when empty or when it names something that is there and is not a regular file.
bool output_file_path(const std::string& text, std::string& path) {
    path = automation_path(text);
    struct stat st {};
    // A failing stat is accepted here, because an output file need not exist yet. path is filled
    // in even when the answer is false.
    if (path.empty() || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        report_error(k_bad_argument_error, text.c_str());
        return false;
    }
    return true;
}

// An input path: as above, and it must exist.
bool input_file_path(const std::string& text, std::string& path) {
    path = automation_path(text);
    struct stat st {};
    // Unlike for output, a failing stat is a refusal, so a missing file is caught before any
    // import or load begins.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        report_error(k_bad_argument_error, text.c_str());
        return false;
    }
    return true;
}

void install_frame_members() {
    on("ZoomLevel", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const double z = call.arg_double(0);
            // The cursor is taken before the zoom changes and handed to set_view, so the new view
            // is set at the point the user is working on. A refused level is reported, and the
            // answer is the zoom still in force.
            const lPOINT c = view_cursor();
            if (is_valid_zoom(z))
                set_view(z, c.x, c.y, true, true);
            else
                report_error(k_bad_argument_error, std::to_string(z).c_str());
        }
        return g_view_window.zoom;
    });
    // Builds the handler for one axis, so CursorX and CursorY share their code. The inner lambda
    // copies y_axis because it is called long after this function has returned.
    const auto cursor_axis = [](bool y_axis) {
        return [y_axis](AutomationCall& call) -> json {
            lPOINT c = view_cursor();
            int32_t v = 0;
            // A write replaces one coordinate and keeps the other from the present cursor. The
            // conditional expression on the left names the member itself, so the assignment
            // changes c.
            if (call.is_put() && db_coordinate(call.arg_double(0), v)) {
                (y_axis ? c.y : c.x) = v;
                center_on(c.x, c.y, true);
            }
            // Read afresh after the move and converted back to display units. A script may
            // therefore get a slightly different number from the one it wrote, because the
            // position was rounded to whole database units.
            const lPOINT now = view_cursor();
            return (y_axis ? now.y : now.x) / g_user_unit_factor;
        };
    };
    on("CursorX", cursor_axis(false));
    on("CursorY", cursor_axis(true));
    on("MoveCursor", [](AutomationCall& call) -> json {
        int32_t x = 0, y = 0;
        // Both values must convert before the cursor moves, so a bad y does not leave it half
        // moved. The && also stops after a bad x, which gives one error report and not two.
        if (db_coordinate(call.arg_double(0), x) && db_coordinate(call.arg_double(1), y))
            center_on(x, y, true);
        return nullptr;
    });
    on("GetCursorPosition", [](AutomationCall&) -> json {
        // As the Position bar shows it (relative or polar when those modes are on).
        return std::string(coordinate_text(true).GetString()) + ", " +
               coordinate_text(false).GetString();
    });
    on("CursorRelative", [](AutomationCall& call) -> json {
        if (call.is_put())
            set_cursor_relative(call.arg_bool(0));
        return g_coordinate_display.relative;
    });
    on("SelectionInside", [](AutomationCall& call) -> json {
        if (call.is_put())
            g_select_inside = call.arg_bool(0) ? 1 : 0;
        return g_select_inside != 0;
    });
    on("SelectionCrossing", [](AutomationCall& call) -> json {
        using settings_field::select_flags;
        if (call.is_put()) {
            const uint8_t old = g_app_settings.get(select_flags);
            // Sets or clears the one bit: 0x05 becomes 0x85 when turned on, and 0x85 becomes 0x05
            // when turned off. The operators work on int, hence the cast back to uint8_t.
            g_app_settings.set(select_flags, uint8_t(call.arg_bool(0) ? old | k_crossing_bit
                                                                      : old & ~k_crossing_bit));
        }
        return (g_app_settings.get(select_flags) & k_crossing_bit) != 0;
    });
    on("WellFormedMethod", [](AutomationCall& call) -> json {
        using settings_field::polygon_wf_method;
        // The position in this list is the stored value, so the order must not change: 0 is
        // Even-odd and 1 is Non-zero fill. A stored value other than 1 reads as Even-odd. The list
        // is static because the handler can be called many times and keeps no copy of its own.
        static const std::vector<const char*> names = {"Even-odd", "Non-zero fill"};
        int method = 0;
        if (call.is_put() && script_keyword_arg(method, call.arg_text(0), names))
            g_app_settings.set(polygon_wf_method, uint8_t(method));
        return names[g_app_settings.get(polygon_wf_method) == 1 ? 1 : 0];
    });
    on("NanometerResolution", [](AutomationCall& call) -> json {
        if (call.is_put())
            set_nanometer_resolution(call.arg_bool(0));
        return is_fine_resolution();
    });
    on("CenterDataInFrame", [](AutomationCall&) -> json {
        // The data of the active layers moves (one undo step) so that its middle lies on the
        // frame's middle; the cursor follows to the new middle.
        LAYER_CHOOSER_BASE layers;
        // Layers are numbered from 1 to 255. Inactive or empty ones stay out of the set, so they
        // neither influence the middle nor get moved.
        for (int l = 1; l <= 255; ++l)
            layers.set(l, is_layer_active_with_data(l));
        const lRECT frame = job_frame();
        const lPOINT c = center_of_data(layers, frame, false, false);
        // Added in 64 bits, since two large 32-bit limits may overflow: 2000000000 and 2100000000
        // sum to 4100000000, while their middle, 2050000000, fits again. The division drops a half
        // towards zero.
        const int32_t fx = int32_t((int64_t(frame.xmin) + frame.xmax) / 2);
        const int32_t fy = int32_t((int64_t(frame.ymin) + frame.ymax) / 2);
        run_guarded([&] {
            CWaitCursor wait;
            BUSY_GUARD busy(1);
            // The shift is the target minus the present middle: data centred at x = 300 in a frame
            // centred at x = 500 moves by +200.
            move_layers_by(fx - c.x, fy - c.y, layers);
        });
        center_on(fx, fy, true);
        return nullptr;
    });
    on("MoveCursorToCenterOfFramedData", [](AutomationCall&) -> json {
        move_cursor_to_center_of_framed_data();
        return nullptr;
    });
}

// "Version=<2..14>", "Step And Repeat Blocks=<T/Y or not>", "Include Net Info" and "High
// Resolution" (accepted, no effect).
void set_save_options(const std::string& text) {
    // Starting from the preferences in force means that an option the text does not name keeps its
    // value.
    int version = CTarnDoc::job_save_version();
    bool blocks = CTarnDoc::job_save_blocks();
    script_text_arg(
        text, {"Include Net Info", "Step And Repeat Blocks", "Version", "High Resolution"},
        [&](const OptionItem& item, int key) {
            // key is the position in the list above, so 1 is the step and repeat option and 2 the
            // version. Keys 0 and 3 fall through and change nothing.
            if (key == 1) {
                blocks = option_value_true(item.value);
            } else if (key == 2) {
                char* end = nullptr;
                const long v = std::strtol(item.value.c_str(), &end, 10);
                // The whole text must be a number: "6x" stops at the x and is refused. A number
                // too large for strtol comes back as the largest long and fails the upper limit.
                if (item.value.empty() || *end != '\0' || v < 2 || v > 14)
                    return false;
                version = int(v);
            }
            // Items before a refused one take effect.
            CTarnDoc::set_job_save_preferences(version, blocks);
            return true;
        },
        false);
}

void install_document_members(CTarnApp* app) {
    on("ReportFileName", [](AutomationCall& call) -> json {
        // An empty text clears the name and is not resolved as a path; GenerateReportFile treats
        // an empty name as a case of its own.
        if (call.is_put())
            g_report_file = call.arg_text(0).empty()
                                ? CString()
                                : CString(automation_path(call.arg_text(0)).c_str());
        return std::string(g_report_file.GetString());
    });
    on("GenerateReportFile", [](AutomationCall&) -> json {
        // The report is appended to; a folder, device or pipe in its place is refused.
        std::string path;
        // With no name set the path check is skipped and the report is generated directly.
        // Otherwise path merely receives the result of the check; it is not passed on.
        if (g_report_file.IsEmpty() || output_file_path(g_report_file.GetString(), path))
            generate_job_report(job_file_title(true));
        return nullptr;
    });
    on("SaveBoardLayer", [](AutomationCall& call) -> json {
        std::string path;
        const long board_layer = call.arg_long(0);
        if (!output_file_path(call.arg_text(1), path))
            return false;
        CWaitCursor wait;
        BUSY_GUARD busy(1);
        // Checked while still a long, so the later cast to int cannot change the number. Both ends
        // are allowed, 0 and 255 included.
        if (board_layer > 255 || board_layer < 0) {
            report_error(
                k_bad_argument_error,
                format_string("%ld (should be between 0 and 255)", board_layer).GetString());
            return false;
        }
        if (!can_output_data())
            return false;
        return save_board_layer(path.c_str(), int(board_layer));
    });
    on("SaveByLayer", [](AutomationCall& call) -> json {
        std::string path;
        if (!output_file_path(call.arg_text(0), path))
            return false;
        // replace_extension() without an argument removes the last extension: "/jobs/board.gbr"
        // gives "/jobs/board", and "a.top.gbr" gives "a.top". save_by_board_layer takes no name as
        // an argument, so the global has to be set before the call.
        g_base_name = std::filesystem::path(path).replace_extension().string().c_str();
        return save_by_board_layer();
    });
    on("SetSaveOptions", [](AutomationCall& call) -> json {
        set_save_options(call.arg_text(0));
        return nullptr;
    });
    on("MakeOnlyVisibleLayers", [](AutomationCall& call) -> json {
        LAYER_CHOOSER_BASE set;
        // The set is built from the client's text and replaces the present choice of visible
        // layers.
        init_from_text(set, call.arg_text(0).c_str());
        show_layers(set, true);
        return nullptr;
    });
    on("CombineLayersByBoardNumber", [app](AutomationCall&) -> json {
        app->commands().dispatch(k_cmd_combine_by_board_number);
        return nullptr;
    });
    on("SetLayerColorsFromLayerType", [app](AutomationCall&) -> json {
        app->commands().dispatch(k_cmd_colours_by_layer_type);
        return nullptr;
    });
    on("MergeColinearTraces", [app](AutomationCall&) -> json {
        app->commands().dispatch(k_cmd_merge_collinear_traces);
        return nullptr;
    });
    on("SelectionProperties", [](AutomationCall&) -> json {
        return std::string(selection_properties_text().GetString());
    });
    on("GetInfoForSelectedPolygons", [](AutomationCall&) -> json {
        return std::string(selected_polygons_info_text().GetString());
    });
    on("SelectCoveredElements", [](AutomationCall&) -> json {
        // Stays 0 if the guarded work ends before the assignment, so 0 does not prove that a
        // search was completed.
        long count = 0;
        run_guarded([&] {
            CWaitCursor wait;
            BUSY_GUARD busy(1);
            count = select_covered_elements(operation_layer_set(), true);
        });
        return count;
    });
    on("SelectDuplicateElements", [](AutomationCall&) -> json {
        long count = 0;
        run_guarded([&] { count = select_duplicate_elements(operation_layer_set()); });
        return count;
    });
    on("ColorsSetup", [](AutomationCall& call) -> json {
        const bool restore = call.arg_long(0) != 0;
        std::string path;
        // A nonzero first argument restores and zero saves. Restoring needs a file that exists,
        // while saving may name a new one, hence the different helper for each.
        if (restore ? !input_file_path(call.arg_text(1), path)
                    : !output_file_path(call.arg_text(1), path))
            return false;
        if (!restore) {
            if (!COLOR_SCHEME(COLOR_SCHEME::CURRENT).save(path.c_str()))
                return false;
            show_info("Current color settings %s:\n'%s'", "saved to", path.c_str());
            return true;
        }
        COLOR_SCHEME scheme(COLOR_SCHEME::CURRENT);
        scheme.load(path.c_str());
        // Tested before apply(), so a file that failed to load leaves the colours on screen as
        // they are.
        if (!scheme.ok())
            return false;
        // The document is marked and redrawn only if apply() returns true. The message below
        // appears in either case, as the file itself was read.
        if (scheme.apply(COLOR_SCHEME::APPLY_CURRENT)) {
            g_db_services.mark_data_changed();
            RefreshLayersUi();
            g_db_services.redraw_view();
        }
        show_info("Current color settings %s:\n'%s'", "restored from", path.c_str());
        return true;
    });
    on("ImportX", [](AutomationCall& call) -> json {
        // FileType is the type word, then optionally the answers of the import's questions as
        // an option list: "IPC, Step=panel" imports the step "panel" of an IPC-2581 file with
        // several (without it a window asks; the windowless server takes the first step and
        // says so). A bad origin, a text that names no type or an unknown option is error 136.
        int32_t dx = 0, dy = 0;
        const std::string type_text = call.arg_text(1);
        const char separator = call.server.list_separator();
        // Splits the type word from its options at the first list separator. With a comma, "IPC,
        // Step=panel" gives cut = 3, the word "IPC" and the rest " Step=panel". Without a
        // separator cut is npos, and substr then returns the whole text.
        const size_t cut = type_text.find(separator);
        CString type_word(type_text.substr(0, cut));
        type_word.Trim();
        const std::string type(type_word.GetString());
        if (!db_coordinate(call.arg_double(3), dx) || !db_coordinate(call.arg_double(4), dy))
            return false;
        if (import_type_from_text(type) < 0) {
            report_error(k_bad_argument_error, type_text.c_str());
            return false;
        }
        // Declared outside the loop so that the prepared answer is still alive when
        // import_files_as runs further down. If Step is given twice, emplace destroys the first
        // scope and the last value counts.
        std::optional<PROMPT_ANSWER_SCOPE> step;
        if (cut != std::string::npos) {
            for (const OptionItem& item : split_option_list(type_text.substr(cut + 1), separator)) {
                // The key is compared without regard to case. An item without a value or with
                // another key ends the call before the file is opened.
                if (!item.has_value || CString(item.key.c_str()).CompareNoCase("Step") != 0) {
                    report_error(k_bad_argument_error, item.text.c_str());
                    return false;
                }
                step.emplace(k_pick_step_caption, CString(item.value.c_str()));
            }
        }
        std::string path;
        if (!input_file_path(call.arg_text(0), path))
            return false;
        const long layer = call.arg_long(2);
        // A number outside 1 to 255, such as 0, selects the current layer and is not treated as an
        // error.
        const int base = layer >= 1 && layer <= 255 ? int(layer) : g_db_services.current_layer();
        const bool ok = import_files_as({CString(path.c_str())}, type, base, lPOINT(dx, dy));
        // Done before ok is examined, so the rest of the program also hears of changes left by an
        // import that failed part way.
        notify_data_changed(true, true);
        flush_data_changes();
        if (!ok)
            return false;
        separate_polarity_after_import(call.server);
        return true;
    });
    on("GuessFileTypes", [](AutomationCall& call) -> json {
        const std::string folder = automation_path(call.arg_text(0));
        std::error_code error;
        // The overload with an error_code does not throw; a missing or unreadable folder simply
        // gives false and the answer "?".
        if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
            report_error(189, call.arg_text(0).c_str());
            return "?";
        }
        std::string text;
        // Every kind the folder import reads is named: a netlist or an IPC-2581 file said
        // "Unknown" beside the Gerber files, though the import reads it.
        for (const IMPORT_ENTRY& entry : GetImportDirectoryInformation(folder.c_str(), false))
            text += std::filesystem::path(entry.path.GetString()).filename().string() + "=" +
                    import_entry_type_word(entry) + "\n";
        return text;
    });
    on("ImportJob", [](AutomationCall& call) -> json {
        std::string path;
        int32_t dx = 0, dy = 0;
        const long offset = call.arg_long(1);
        // All arguments are checked before the import starts, and the first bad one ends the
        // chain.
        if (!db_coordinate(call.arg_double(2), dx) || !db_coordinate(call.arg_double(3), dy) ||
            !script_int_range_arg(offset, 0, 254) || !input_file_path(call.arg_text(0), path))
            return nullptr;
        // The offset counts from 0 but layers count from 1, so 0 becomes layer 1 and 254 becomes
        // layer 255.
        const bool ok = import_job_file(path.c_str(), int(offset) + 1, dx, dy, true, false, true);
        notify_data_changed(true, true);
        flush_data_changes();
        // A failed import does not mark the document here, though the notifications before and the
        // separation after run either way. The script gets null in both cases.
        if (ok)
            mark_document_modified();
        separate_polarity_after_import(call.server);
        return nullptr;
    });
}

} // namespace

// The document handlers keep the address of app, so it must outlive them; the frame handlers do
// not use it.
void install_document_automation_members(CTarnApp& app) {
    install_frame_members();
    install_document_members(&app);
}
