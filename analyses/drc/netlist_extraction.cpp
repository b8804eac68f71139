#include "analyses/drc/netlist_extraction.h"

#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/drc/vector_result.h"
#include "analyses/engines/contour_netlist.h"
#include "analyses/result_windows.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "export/export_settings.h"
#include "export/polygons_file.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/time_texts.h"
#include "foundation/units.h"
#include "gerber_nc_import/env_writer.h"
#include "importers/net_info_import.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polysets/GRP_QT.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <strings.h>
#include <vector>

CString g_netlist_last_message;

namespace {

CString base_file_name(const CString& result) {
    const int at = result.Find("BaseFilename=");
    if (at < 0)
        return CString();
    CString rest = result.Mid(at + 13);
    const int comma = rest.Find(',');
    return comma < 0 ? rest : rest.Left(comma);
}

void show_result(bool as_box, const CString& text) {
    g_netlist_last_message = text;
    show_info_or_status(as_box, "%s", text.GetString());
}

void polygons_of(const BOARD_LAYER_ARRAY& array, POLYGONS_BY_BOARD_LAYER& out) {
    for (const auto& [b, chain] : array.entries)
        for (const lPOLYGROUP* g = chain.head; g; g = g->next)
            out.add_group(b, new lPOLYGROUP(*g));
}

bool data_outside_frame(const lRECT& frame) {
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= 255; ++layer) {
            const lRECT b = ELEMENT_TABLES[t].layers[layer].extent(true, false, true);
            if (!b.is_inverted() && (b.xmin < frame.xmin || b.ymin < frame.ymin ||
                                     b.xmax > frame.xmax || b.ymax > frame.ymax))
                return true;
        }
    return false;
}

// A file field that names an output file (not empty, not a parameter text).
bool names_output_file(const char* file) {
    return file && *file && !is_parameter_text(file);
}

} // namespace

bool extract_contour_netlist(bool silent, const char* file) {
    if (silent) {
        const lRECT frame = job_frame();
        CString text;
        if (frame.xmin != 0 || frame.ymin != 0)
            text = "Frame lower-left corner is not at (0,0):\n  Exported data will be moved";
        if (data_outside_frame(frame)) {
            if (!text.IsEmpty())
                text += "\n";
            text += "Frame does not surround all data:\n  Data outside frame will be ignored";
        }
        if (!text.IsEmpty() && !show_warning_text(0, false, text.GetString()))
            return false;
    }
    CEX_APP_PARAMS params;
    make_cex_params(params, file, silent, !g_limits.empty() && !silent);
    mark_used_dcodes();
    std::shared_ptr<CNL_PARAMS> options = init_contour_netlist(&params);
    if (!options)
        return false;
    const bool quick = (options->word1 & k_cnl_quick) != 0;
    if (!validate_stackup(quick)) {
        cnl_extract_nets(nullptr, nullptr);
        return false;
    }
    if ((options->word1 & k_cnl_export) &&
        (options->word1 & (k_cnl_adjacency | k_cnl_phase_test)) &&
        (options->word2 & k_cnl_net_n_names))
        show_error("The export option \"Net number output as N<number>\" is checked.\nIt needs to "
                   "be unchecked if either adjancency data or phase test data is generated.\nThe "
                   "exported file cannot be used in Caverly.");
    STOPWATCH clock;
    bool ok = false;
    CString message;
    const bool guarded = run_guarded([&] {
        BUSY_GUARD busy(2);
        BOARD_LAYER_ARRAY array;
        ok = extract_board_layer_nets(array, &params, options.get());
        if (!ok)
            return;
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
        if (!silent && !quick) {
            show_progress("Saving polygons");
            POLYGONS_BY_BOARD_LAYER polygons;
            polygons_of(array, polygons);
            polygons.write_polygons_temp_file();
        }
        message = "Netlist finished";
        if (!params.message.IsEmpty())
            message += "\n" + params.message;
        // An output file named by the caller gets the net list (the short circuits go beside
        // it): a file name that left only the short-circuit file was a run without a result.
        if (silent || (options->word1 & k_cnl_export) || names_output_file(file)) {
            if (export_contour_netlist(&params, options.get())) {
                if (!silent)
                    message += "\nNet file(s) exported";
            } else {
                ok = false;
            }
        }
        message += "\nElapsed time: " + clock.elapsed_text();
    });
    ok = ok && guarded;
    cnl_extract_nets(nullptr, nullptr);
    if (!ok) {
        clear_progress_text();
        return false;
    }
    show_result(!file || !*file, message);
    load_short_circuits(base_file_name(params.result).GetString(), true);
    return true;
}

bool extract_raster_netlist(bool silent, const char* file, bool do_export) {
    if (RESOLUTION == 1000) {
        report_error(198);
        return false;
    }
    if (!validate_stackup(false))
        return false;
    CEX_APP_PARAMS params;
    make_cex_params(params, file, silent, false);
    mark_used_dcodes();
    std::shared_ptr<CNL_PARAMS> options = init_contour_netlist(&params);
    if (!options)
        return false;
    STOPWATCH clock;
    bool ok = false;
    const bool guarded = run_guarded([&] {
        BUSY_GUARD busy(3);
        // The board layers' copper as pixels of the raster resolution, traced back into areas
        // that the engine joins through the holes as it joins the contour extraction's.
        BOARD_LAYER_ARRAY array;
        array.pixel_mils = raster_pixel_mils();
        ok = extract_board_layer_nets(array, &params, options.get());
        if (ok && g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    });
    ok = ok && guarded;
    CString text = format_cstring("%s %s %s", "Netlist", ok ? "finished:" : "stopped after",
                                  clock.elapsed_text().GetString());
    if (!params.message.IsEmpty())
        text += "\n" + params.message;
    const bool asked = do_export || (options->word1 & k_cnl_export);
    if (ok && (names_output_file(file) || (asked && (!file || !*file)))) {
        CString exported;
        ok = export_raster_netlist(silent, names_output_file(file) ? file : nullptr, exported);
        text += "\n" + exported;
    }
    cnl_extract_nets(nullptr, nullptr);
    if (!ok) {
        g_netlist_last_message = text;
        clear_progress_text();
        return false;
    }
    show_result(!file || !*file ? !silent : false, text);
    load_short_circuits(base_file_name(params.result).GetString(), true);
    return true;
}

bool export_raster_netlist(bool silent, const char* file, CString& message) {
    CEX_APP_PARAMS params;
    make_cex_params(params, file, silent, false);
    CNL_PARAMS options;
    options.word1 = g_app_settings.get(netlist_settings::word1);
    options.word2 = g_app_settings.get(netlist_settings::word2);
    if (!export_contour_netlist(&params, &options)) {
        message = params.message;
        return false;
    }
    message = silent ? CString("Done")
                     : format_cstring("Netlist exported (%s.f0?)", params.job_base.GetString());
    return true;
}

bool read_vector_result(const CString& path, const char* section, const char* what,
                        CString& message) {
    std::ifstream in(path.GetString());
    if (!in) {
        report_file_read_error(path.GetString());
        return false;
    }
    std::string line;
    bool found = false;
    message = "was not performed";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == std::string("[") + section + "]")
            continue;
        if (line.rfind("Message=", 0) == 0) {
            message = line.substr(8, 80).c_str();
            found = true;
        } else if (found && line.rfind("Shorts=", 0) == 0 && line.size() > 7 &&
                   (line[7] == 'y' || line[7] == 'Y')) {
            message += " (Shorts found)";
        }
    }
    in.close();
    std::remove(path.GetString());
    const bool ok = found && strncasecmp(message.GetString(), "Success", 7) == 0;
    if (!ok) {
        sound_warning_beep();
        show_info("%s: %s", what, message.GetString());
    }
    return ok;
}

namespace {

// The parameter file of the vector run: the section, the units, the folder of the run's files
// and what the data file counted.
bool write_vector_parameters(const CString& path, const char* section) {
    const CString text =
        format_cstring("[%s]\nUnits=%s\nDirectory=%s\nNumPads=%d\nNumTraces=%d\nNumArcs=%d\n",
                       section, METRIC_UNITS ? "metric" : "English", folder_of(path).GetString(),
                       g_job_written_counts[KIND_PAD], g_job_written_counts[KIND_TRACE],
                       g_job_written_counts[KIND_ARC]);
    return write_text_file(path.GetString(), text.GetString());
}

// A key's value in the parameter file ("Key=value" lines); empty when absent.
CString parameter_value(const CString& path, const char* key) {
    std::ifstream in(path.GetString());
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(prefix, 0) == 0)
            return CString(line.substr(prefix.size()).c_str());
    }
    return CString();
}

// The vector netlist engine: it finds its job files by the parameter file's folder (a run
// without them is not performed), extracts the board with the contour engine from the job in
// memory and writes the net file; the outcome goes into the parameter file, "Shorts=y" when
// the copper joins pads of different named nets.
void vector_extract_net_list(const CString& parameters, const CString& net_file) {
    const CString folder = parameter_value(parameters, "Directory");
    const CString base = strip_extension(file_name_of(parameters.GetString()).GetString());
    CString message = "Failed";
    bool shorts = false;
    std::error_code none;
    if (folder.IsEmpty() || !std::filesystem::is_regular_file((folder + base + ".env").GetString(), none) ||
        !std::filesystem::is_regular_file((folder + base + ".bn").GetString(), none)) {
        message = "The job files of the run are missing";
    } else {
        CEX_APP_PARAMS params;
        make_cex_params(params, net_file.GetString(), true, false);
        mark_used_dcodes();
        std::shared_ptr<CNL_PARAMS> options = init_contour_netlist(&params);
        if (options && validate_stackup(false)) {
            BOARD_LAYER_ARRAY array;
            bool ok = false;
            run_guarded([&] { ok = extract_board_layer_nets(array, &params, options.get()); });
            cnl_extract_nets(nullptr, nullptr);
            shorts = ok && cnl_last_summary().shorts > 0;
            if (ok && export_contour_netlist(&params, options.get()))
                message = "Success";
            else if (!params.message.IsEmpty())
                message = params.message;
        }
    }
    write_text_file(parameters.GetString(),
                    format_cstring("[NET]\nMessage=%s\n%s", message.GetString(),
                                   shorts ? "Shorts=y\n" : "")
                        .GetString());
}

} // namespace

CString g_vector_job_base;

bool write_vector_job(const CString& base, const char* section, const LAYER_CHOOSER_BASE& layers) {
    show_working();
    g_vector_job_base = base;
    COORD_FORMAT_BYTES format = gerber_export_settings().coord;
    format.flags = uint8_t(METRIC_UNITS ? format.flags | COORD_METRIC : format.flags & ~COORD_METRIC);
    const CString title = result_windows().job_path
                              ? file_name_of(result_windows().job_path().GetString())
                              : CString();
    if (!write_environment(
            base + ".env", 4, layers,
            pack_env_format(format.flags, format.integer_digits, format.decimal_digits), title))
        return false;
    {
        // Our engines read the job from memory and take polygons, step-and-repeat copies and
        // scratch data into account; only the data file leaves them out, so there is nothing to
        // ask about them.
        MESSAGE_SCOPE scope;
        if (g_message_scope)
            for (const int code : {33, 34, 35})
                g_message_scope->remember_answer(code, 0);
        if (!save_job_file((base + ".bn").GetString(), 1, 0, layers, 2))
            return false;
    }
    return write_vector_parameters(base + ".ini", section);
}

bool extract_vector_netlist(bool silent, const char* file) {
    MESSAGE_SCOPE scope;
    BUSY_GUARD busy(1);
    // The run's files live in a private working folder, never in the current folder.
    TEMP_FOLDER_SCOPE folder("tarnnet");
    if (folder.path().IsEmpty()) {
        show_error("No private temporary folder could be made");
        return false;
    }
    const CString base = CFolderUtils::StandardName(folder.path().GetString()) + "tarnnet";
    const CString parameters = base + ".ini";
    if (!write_vector_job(base, "NET", active_layers_with_data())) {
        g_vector_job_base.Empty();
        return false;
    }
    // The net file's name is kept from run to run; one taken from an untitled job (no folder)
    // is no file of the user's and is taken again from the job.
    static CString netlist_base;
    if (netlist_base.IsEmpty() || netlist_base.FindOneOf("/\\") < 0)
        netlist_base = result_windows().job_path
                           ? strip_extension(result_windows().job_path().GetString())
                           : CString("netlist");
    if (netlist_base.IsEmpty())
        netlist_base = "netlist";
    // An untitled job has no folder of its own: its net file, imported right after, stays in
    // the run's private folder rather than landing in the current folder.
    const CString net_file = file && *file ? CString(file)
                             : netlist_base.FindOneOf("/\\") < 0
                                 ? base + "_" + netlist_base + ".f01"
                                 : netlist_base + ".f01";
    vector_extract_net_list(parameters, net_file);
    std::remove((base + ".env").GetString());
    CString message;
    bool ok = read_vector_result(parameters, "NET", "NETLIST", message);
    if (ok && !silent) {
        if (net_file.Right(4).CompareNoCase(".f00") == 0) {
            ask_warning(1, 0, net_file.GetString());
            ok = false;
        } else {
            ok = import_net_info(net_file.GetString(), 1, nullptr, 1, 255, false);
            if (ok) {
                show_result(true, "NETLIST completed" + message.Mid(7));
                load_short_circuits(net_file.GetString(), true);
            }
        }
    }
    std::remove((base + ".bn").GetString());
    g_vector_job_base.Empty();
    clear_progress_text();
    return ok;
}

bool run_netlist_extraction(bool combine, bool identify_midpoints) {
    BOARD_LAYER_ARRAY array;
    if (!extract_nets_for_connectivity(array, combine, identify_midpoints))
        return false;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    return true;
}

// ---- The connectivity tool

namespace {

// The replaced layers are kept in memory as they were: their own element nodes (both tables),
// in their order, with their net words, while the tool works on copies. Ending the tool puts
// those nodes back, so the job is the one the user had, group for group.
struct SAVED_LAYER {
    int layer = 0;
    uint8_t state = 0; // the negative and scratch bits the tool clears
    LAYER_DATA tables[2];
};

struct CONNECTIVITY_STATE {
    bool active = false;
    bool busy = false; // preparing or ending: the document's drop call waits
    LAYER_CHOOSER_BASE replaced;
    std::vector<std::unique_ptr<SAVED_LAYER>> saved;
    int current_layer = 0; // the layer current before the tool (a click makes another current)
    CString polygons_file;
};
CONNECTIVITY_STATE g_connectivity;

// Undo is off while the tool changes the job and gives it back: neither is a user's step.
class UNDO_OFF {
public:
    UNDO_OFF() : limit_(undo_memory_limit()) { set_undo_memory_limit(0); }
    ~UNDO_OFF() { set_undo_memory_limit(limit_); }
    UNDO_OFF(const UNDO_OFF&) = delete;
    UNDO_OFF& operator=(const UNDO_OFF&) = delete;

private:
    uint32_t limit_;
};

void remove_saved_files() {
    if (!g_connectivity.polygons_file.IsEmpty())
        remove_temp_file(g_connectivity.polygons_file);
    g_connectivity.polygons_file.Empty();
}

// Moves each layer's element nodes into the saved state and leaves a counted copy in the job
// for the tool to work on.
void save_layers(const LAYER_CHOOSER_BASE& set) {
    g_connectivity.current_layer = g_db_services.current_layer ? g_db_services.current_layer() : 0;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!set.contains(layer))
            continue;
        auto saved = std::make_unique<SAVED_LAYER>();
        saved->layer = layer;
        saved->state = uint8_t(layer_desc(layer).state & (LAYER_NEGATIVE | LAYER_SCRATCH));
        for (int t = 0; t < 2; ++t) {
            LAYER_DATA& live = ELEMENT_TABLES[t].layers[layer];
            saved->tables[t].layer = layer;
            saved->tables[t].append_from(live);
            live.copy_from(saved->tables[t]);
        }
        g_connectivity.saved.push_back(std::move(saved));
    }
}

// Frees the tool's copies and puts the saved nodes back with the layers' bits.
void restore_layers() {
    for (const auto& saved : g_connectivity.saved) {
        for (int t = 0; t < 2; ++t) {
            LAYER_DATA& live = ELEMENT_TABLES[t].layers[saved->layer];
            live.delete_elements(false);
            live.append_from(saved->tables[t]);
        }
        LYDESC& d = layer_desc(saved->layer);
        d.state = uint8_t((d.state & ~(LAYER_NEGATIVE | LAYER_SCRATCH)) | saved->state);
    }
    g_connectivity.saved.clear();
    refresh_highest_layers(3);
    if (g_connectivity.current_layer >= 1 && g_db_services.set_current_layer)
        g_db_services.set_current_layer(g_connectivity.current_layer);
    g_connectivity.current_layer = 0;
}

// The layer's copper as polygons in place of its elements, negative and scratch bits cleared.
void replace_by_polygons(int layer) {
    GRP_QT area(uint32_t(layer), 1);
    area.load_layer(true, true, true, 0);
    lPOLYGROUP_CHAIN chain = area.take_chain();
    LAYER_CHOOSER_BASE one;
    one.set(layer, true);
    delete_layers_data(one, true);
    set_layer_flags(layer, false, LAYER_NEGATIVE | LAYER_SCRATCH);
    if (!chain.head)
        return;
    EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_chain_items(chain.head);
    chain.head = nullptr;
    ELEMENT_TABLES[0].raise_highest(layer);
}

} // namespace

bool connectivity_tool_holds_result() {
    return g_connectivity.active;
}

bool prepare_connectivity_tool() {
    end_connectivity_tool();
    LAYER_CHOOSER_BASE set;
    int count = 0;
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_has_data(layer) && is_electrical_type(layer_desc(layer).type)) {
            set.set(layer, true);
            ++count;
        }
    if (count == 0) {
        show_error("There are no conductive layers present.\nPlease set layer types appropriately");
        return false;
    }
    bool ok = false;
    g_connectivity.busy = true;
    const UNDO_OFF undo_off;
    const bool guarded = run_guarded([&] {
        BUSY_GUARD busy(1);
        {
            const LAYER_FLAGS_SNAPSHOT states;
            set_layer_flags_from_set(LAYER_VISIBLE, set);
            const bool valid = validate_stackup(count < 2);
            states.restore();
            if (!valid)
                return;
        }
        // Everything the tool changes is kept: the electrical layers as they are now.
        g_connectivity.replaced = set;
        save_layers(set);
        // Board layers with painted areas, negative or scratch layers become plain polygons.
        for (int layer = 1; layer <= 255; ++layer) {
            if (!set.contains(layer) || !is_copper_type(layer_desc(layer).type) ||
                !is_layer_active_with_data(layer))
                continue;
            const LAYER_DATA& data = ELEMENT_TABLES[0].layers[layer];
            if (data.has_paint() || ELEMENT_TABLES[1].layers[layer].has_paint() ||
                (layer_desc(layer).state & (LAYER_NEGATIVE | LAYER_SCRATCH)))
                replace_by_polygons(layer);
        }
        BOARD_LAYER_ARRAY array;
        if (!extract_nets_for_connectivity(array, count >= 2, false))
            return;
        show_progress("Saving polygons");
        POLYGONS_BY_BOARD_LAYER polygons;
        polygons_of(array, polygons);
        if (polygons.write_polygons_temp_file())
            g_connectivity.polygons_file = g_polygons_temp_file;
        g_connectivity.active = true;
        ok = true;
    });
    g_connectivity.busy = false;
    if (!ok || !guarded) {
        end_connectivity_tool();
        return false;
    }
    show_status("Click on an element");
    return true;
}

void end_connectivity_tool() {
    g_connectivity.active = false;
    if (!g_connectivity.saved.empty()) {
        g_connectivity.busy = true;
        const UNDO_OFF undo_off;
        select_all(false);
        restore_layers();
        g_view_dirty = 1;
        g_connectivity.busy = false;
    }
    remove_saved_files();
}

void drop_connectivity_state() {
    if (!g_connectivity.busy)
        end_connectivity_tool();
}

// ---- Automation

bool ExtractNetlist(const char* method, const char* file) {
    switch (drc_method_index(method)) {
    case k_drc_method_raster:
        return extract_raster_netlist(false, file, false);
    case k_drc_method_vector:
        return extract_vector_netlist(false, file);
    case k_drc_method_contour:
        return extract_contour_netlist(false, file);
    case k_drc_method_histogram:
    case k_drc_method_clear:
        return false;
    default:
        report_error(136, method ? method : "");
        return false;
    }
}

bool LloydDoyle(const char* action, const char* method, const char* file) {
    const int which = drc_method_index(method);
    const size_t n = action ? std::strlen(action) : 0;
    if (n > 0 && n <= 6 && strncasecmp(action, "Export", n) == 0) {
        if (which != k_drc_method_raster) {
            report_error(136, method ? method : "");
            return false;
        }
        CString message;
        const bool ok = export_raster_netlist(true, file, message);
        show_status_text(message.GetString());
        return ok;
    }
    switch (which) {
    case k_drc_method_raster:
        return extract_raster_netlist(true, file, false);
    case k_drc_method_contour:
        return extract_contour_netlist(true, file);
    case k_drc_method_vector:
    case k_drc_method_histogram:
    case k_drc_method_clear:
        return false;
    default:
        report_error(136, method ? method : "");
        return false;
    }
}
