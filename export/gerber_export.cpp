#include "export/gerber_export.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/layer_types.h"
#include "database/region_apertures.h"
#include "database/via_span.h"
#include "export/COORD_WRITER.h"
#include "export/COPPER_STACK.h"
#include "export/aperture_section.h"
#include "export/cutter_hpgl.h"
#include "export/dpf_writer.h"
#include "export/dxf_writer.h"
#include "export/export_settings.h"
#include "export/gerber_blocks.h"
#include "export/gerber_header.h"
#include "export/gerber_layer_writer.h"
#include "export/mda_output.h"
#include "export/nc_drill_writer.h"
#include "export/output_files.h"
#include "export/xnc_writer.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"

#include <cctype>
#include <memory>
#include <optional>

bool (*g_export_output_allowed)() = nullptr;
lPOINT g_export_offset_point{0, 0};

namespace {
const char* format_name_of(EXPORT_KIND kind) {
    switch (kind) {
    case EXPORT_BASIC_GERBER:
        return "Basic GERBER";
    case EXPORT_RS274X:
        return "GERBER Extended";
    case EXPORT_X2:
        return "GERBER Extended V2";
    case EXPORT_MDA:
        return "MDA Autoplot";
    case EXPORT_CUTTER:
        return "Cutter Code";
    case EXPORT_NC:
        return "Drill & Rout (NC)";
    case EXPORT_DPF:
        return "DPF";
    default:
        return "";
    }
}

std::string lower(const char* s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct FILE_GROUP {
    CString file_name;
    std::vector<EXPORT_LAYER> layers;
    // MDA merging paint and scratch: the next picked layer, which the header names as the file
    // the plotter reads next (it has a file of its own).
    std::vector<EXPORT_LAYER> mda_next;
};

// Groups the layers by output file name (case-insensitive), in the order of first appearance.
bool group_layers(const GERBER_EXPORT_REQUEST& req, std::vector<FILE_GROUP>& groups) {
    if (!req.name.IsEmpty()) {
        CString name = output_file_name(req.name);
        if (name.IsEmpty()) {
            report_error(92, 0);
            return false;
        }
        groups.push_back({name, req.layers, {}});
        return true;
    }
    // MDA merging paint and scratch: each layer names the next picked layer's file as the one
    // that follows it; every layer keeps a file of its own, so that no file switches polarity.
    const bool mda_merge =
        req.kind == EXPORT_MDA &&
        (g_app_settings.get(settings_field::mda_options) & MDA_MERGE_PAINT_SCRATCH);
    for (size_t k = 0; k < req.layers.size(); ++k) {
        const EXPORT_LAYER& l = req.layers[k];
        CString name = output_file_name(l.name);
        // A DXF file of a layer without a name is named after its number.
        if (name.IsEmpty() && req.kind == EXPORT_DXF)
            name.Format("Layer%d", l.layer);
        // DPF asks about each unnamed layer: Yes leaves it out, No ends the export.
        if (name.IsEmpty() && req.kind == EXPORT_DPF) {
            if (ask_ignore("Layer %d is not named", l.layer))
                continue;
            show_aborted();
            return false;
        }
        if (name.IsEmpty()) {
            // One named layer asked for has nothing to be written under: the error. Among
            // several, an unnamed layer stops nothing: one without elements has nothing to write
            // (a range such as "All" picks every layer of the table); one with elements is left
            // out and the status line says so.
            if (req.layers.size() == 1) {
                report_error(92, l.layer);
                return false;
            }
            if (layer_has_data(l.layer))
                show_status("Layer %d has no name: it was not exported", l.layer);
            continue;
        }
        // X2 names end in .gbr: "top" and "top.gbr" are the same file.
        if (req.kind == EXPORT_X2)
            ensure_extension(name, "gbr");
        FILE_GROUP* found = nullptr;
        for (FILE_GROUP& g : groups)
            if (lower(g.file_name) == lower(name))
                found = &g;
        if (found)
            found->layers.push_back(l);
        else
            groups.push_back({name, {l}, {}});
        if (mda_merge && !found && k + 1 < req.layers.size())
            groups.back().mda_next.push_back(req.layers[k + 1]);
    }
    return true;
}

// MDA with merged paint and scratch and unique layer names: every layer whose name does not hold
// ".L<n>" (n its number) gets that as its extension, in the layer table too (the name stays
// after the export), so that a merged pair never shares one file name.
void make_mda_names_unique(std::vector<EXPORT_LAYER>& layers) {
    for (EXPORT_LAYER& l : layers) {
        const std::string tag = ".L" + std::to_string(l.layer);
        const auto retag = [&](CString& name) {
            std::string text = name.GetString();
            if (text.find(tag) != std::string::npos)
                return false;
            const size_t dot = text.rfind('.'), separator = text.find_last_of("/\\");
            if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
                text.resize(dot);
            name = CString(text + tag);
            return true;
        };
        retag(l.name);
        if (l.layer >= 1 && l.layer <= 255) {
            CString stored = layer_desc(l.layer).name;
            if (retag(stored))
                layer_desc(l.layer).assign_name(stored.GetString());
        }
    }
}

// Whether the layer's sub-layers switch between dark and clear.
bool layer_switches_polarity(int layer) {
    int seen = -1;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next) {
            if (!s->first)
                continue;
            const int clear = s->is_scratch() ? 1 : 0;
            if (seen >= 0 && seen != clear)
                return true;
            seen = clear;
        }
    return false;
}

// Whether the layers hold a step-and-repeat element, and whether they hold a polygon together
// with both paint and scratch sub-layers.
void scan_group_contents(const FILE_GROUP& g, bool& has_step_repeat, bool& mixed_with_polygon) {
    has_step_repeat = false;
    bool paint = false, scratch = false, polygon = false;
    for (const EXPORT_LAYER& l : g.layers) {
        if (l.layer < 1 || l.layer > 255)
            continue;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l.layer].head; s; s = s->next) {
                if (!s->first)
                    continue;
                (s->is_scratch() ? scratch : paint) = true;
                for (const REGION* r = s->first; r; r = r->next) {
                    has_step_repeat = has_step_repeat || r->kind == KIND_SR;
                    polygon = polygon || r->kind == KIND_POLYGON;
                }
            }
    }
    mixed_with_polygon = paint && scratch && polygon;
}

bool check_layer_group(const FILE_GROUP& g, const GERBER_EXPORT_REQUEST& req) {
    if (req.name.IsEmpty() && g.layers.size() >= 2 && !ask_warning(78, 1))
        return false;
    if (req.kind == EXPORT_MDA) {
        // The plotter has no polarity switches: merged paint and scratch layers are the one
        // way to clear, each layer of one polarity.
        for (const EXPORT_LAYER& l : g.layers)
            if (layer_switches_polarity(l.layer)) {
                report_error(160);
                return false;
            }
    }
    if (req.kind == EXPORT_RS274X || req.kind == EXPORT_X2) {
        for (const EXPORT_LAYER& l : g.layers) {
            if (l.negative != g.layers.front().negative) {
                report_error(85);
                return false;
            }
        }
    }
    // One file of all layers: holes cannot go to the opposite polarity inside step-and-repeat
    // blocks or between paint and scratch sub-layers, so polygons are cut into strips instead.
    if (req.kind != EXPORT_MDA && !req.name.IsEmpty() && g_gerber_format &&
        !(g_gerber_format->field_flags & FIELD_STRIPS)) {
        bool step_repeat = false, mixed = false;
        scan_group_contents(g, step_repeat, mixed);
        if (step_repeat || mixed)
            g_gerber_format->field_flags |= FIELD_STRIPS;
    }
    return true;
}

// Groups the picked layers into output files and checks every group: MDA layers first get
// unique names when the options ask for it; the Gerber kinds check each group (same-name
// warning, polarity, strip decomposition). False ends the export (the reason was shown).
bool check_export_layers(const GERBER_EXPORT_REQUEST& req, std::vector<FILE_GROUP>& groups) {
    const uint8_t mda_options = g_app_settings.get(settings_field::mda_options);
    GERBER_EXPORT_REQUEST unique_names;
    const bool make_unique = req.kind == EXPORT_MDA && req.name.IsEmpty() &&
                             req.layers.size() > 1 && (mda_options & MDA_MERGE_PAINT_SCRATCH) &&
                             (mda_options & MDA_UNIQUE_LAYER_NAMES);
    if (make_unique) {
        unique_names = req;
        make_mda_names_unique(unique_names.layers);
    }
    if (!group_layers(make_unique ? unique_names : req, groups))
        return false;
    if (groups.empty()) {
        show_error("None of the chosen layers has a name: nothing was exported");
        return false;
    }
    if (req.kind == EXPORT_DXF || req.kind == EXPORT_DPF)
        return true;
    for (const FILE_GROUP& g : groups)
        if (!check_layer_group(g, req))
            return false;
    return true;
}

bool is_drill_or_rout_type(int type) {
    return is_drill_type(type) || (type >= k_lt_rou && type <= k_lt_rni);
}

// Drill & Rout writes every file as an NC program; the Gerber kinds hand over files of drill
// layers only when the option asks for them.
bool group_is_nc(const FILE_GROUP& g, const GERBER_EXPORT_REQUEST& req) {
    if (req.kind == EXPORT_NC)
        return true;
    // X2 hands drill layers to the XNC writer (x2_group_is_xnc).
    if (req.kind == EXPORT_X2 || !g_app_settings.get(settings_field::drill_layers_as_nc))
        return false;
    for (const EXPORT_LAYER& l : g.layers)
        if (!is_drill_or_rout_type(l.type))
            return false;
    return true;
}

// X2 writes drill layers as XNC files when drill layers go out as NC data in Excellon.
bool x2_group_is_xnc(const FILE_GROUP& g, const GERBER_EXPORT_REQUEST& req) {
    if (req.kind != EXPORT_X2 || !g_app_settings.get(settings_field::drill_layers_as_nc) ||
        nc_export_options().format.language != NC_EXCELLON)
        return false;
    for (const EXPORT_LAYER& l : g.layers)
        if (!is_drill_or_rout_type(l.type))
            return false;
    return true;
}

// A drill program holds drill-tool elements only: each NC layer with other elements is asked
// about (warning 21, asked per layer); No leaves that layer out and the export goes on with the
// others. False (said) when no layer is left.
bool leave_out_refused_nc_layers(std::vector<FILE_GROUP>& groups, const GERBER_EXPORT_REQUEST& req,
                                 GERBER_EXPORT_RESULT& result) {
    bool any_left_out = false;
    for (FILE_GROUP& g : groups) {
        if (!group_is_nc(g, req))
            continue;
        std::erase_if(g.layers, [&](const EXPORT_LAYER& l) {
            if (!nc_layer_has_other_shapes(l.layer) || ask_warning(21, 3, l.layer))
                return false;
            result.left_out_layers.push_back(l.layer);
            any_left_out = true;
            return true;
        });
    }
    std::erase_if(groups, [](const FILE_GROUP& g) { return g.layers.empty(); });
    if (any_left_out && groups.empty()) {
        show_error("Every chosen layer was left out: nothing was exported");
        return false;
    }
    return true;
}

bool write_nc_group(const FILE_GROUP& g, const CString& path, const GERBER_EXPORT_REQUEST& req) {
    NC_EXPORT_OPTIONS options = nc_export_options();
    if (!open_output_file(path, options.character_coding))
        return false;
    bool complete = false;
    try {
        g_export_run->current_file_name = g.file_name;
        g_export_run->current_file_path = path;
        complete = write_nc_file(options, layer_numbers(g.layers), req.origin);
    } catch (...) {
        discard_text_stream();
        close_output_file(path);
        throw;
    }
    if (!complete) {
        // A refused question ends the program early: the old target stays.
        discard_text_stream();
        close_output_file(path);
        return false;
    }
    return close_output_file(path);
}

bool write_file(const FILE_GROUP& g, const CString& path, const GERBER_EXPORT_REQUEST& req) {
    if (group_is_nc(g, req))
        return write_nc_group(g, path, req);
    if (req.kind == EXPORT_RS274X && req.settings.character_coding == 2) {
        report_error(190);
        return false;
    }
    if (!open_output_file(path, req.settings.character_coding))
        return false;
    try {
        g_export_run->current_file_name = g.file_name;
        g_export_run->current_file_path = path;
        g_coord_writer.setup_gerber(g_gerber_format->coord);
        g_gerber_writer = GERBER_WRITER_STATE();
        reset_aperture_section();
        if (req.kind == EXPORT_MDA) {
            write_output_comment_header("*G04 %s*");
            std::vector<EXPORT_LAYER> header_layers = g.layers;
            if (!g.mda_next.empty())
                header_layers = {g.layers.front(), g.mda_next.front()};
            if (!write_mda_header(header_layers, req.origin)) {
                discard_text_stream();
                close_output_file(path);
                return false;
            }
        } else {
            write_gerber_header(g.layers, req.all_layers.empty() ? req.layers : req.all_layers);
        }
        write_layer_body(layer_numbers(g.layers));
        write_end_of_file();
    } catch (...) {
        // The partial file goes; an old target stays as it was.
        discard_text_stream();
        close_output_file(path);
        throw;
    }
    return close_output_file(path);
}
// The cutter's file: the layers as RS-274X into a working file of the private temporary root,
// converted into HPGL at `path`; the working file goes with its folder.
bool write_cutter_file(const FILE_GROUP& g, const CString& path, const GERBER_EXPORT_REQUEST& req) {
    if (group_is_nc(g, req))
        return write_nc_group(g, path, req);
    TEMP_FOLDER_SCOPE scratch("cutter");
    if (scratch.path().IsEmpty()) {
        show_error("No private temporary folder for the cutter file %s", path.GetString());
        return false;
    }
    const CString temporary = path_join(scratch.path().GetString(), "cutter.tmp", nullptr);
    GERBER_EXPORT_REQUEST as_gerber = req;
    as_gerber.kind = EXPORT_RS274X;
    as_gerber.settings.character_coding = 0;
    g_gerber_format->kind = EXPORT_RS274X;
    struct RestoreKind {
        ~RestoreKind() { g_gerber_format->kind = EXPORT_CUTTER; }
    } restore;
    if (!write_file(g, temporary, as_gerber))
        return false;
    g_export_run->current_file_path = path;
    return OutputCutterHPGLFile(temporary.GetString(), path.GetString(), g_export_cutter_pads);
}
} // namespace

HOLE_PLATING hole_plating_of(int layer) {
    bool plated = false, nonplated = false, unknown = false;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (!r->first_item() || r->kind == KIND_SR || r->kind == KIND_TEXT)
                    continue;
                const int tool = region_tool_number(*r);
                // A Plated that no file or user stated (the reader's default) says nothing.
                const int type = g_tool_table.type_known(tool)
                                     ? int(g_tool_table.types[size_t(tool)])
                                     : int(k_tool_unmapped);
                if (type == k_tool_plated || type == k_tool_via)
                    plated = true;
                else if (type == k_tool_nonplated || type == k_tool_tooling)
                    nonplated = true;
                else
                    unknown = true;
            }
    if (unknown || (plated && nonplated))
        return plated || nonplated ? HOLE_PLATING::mixed : HOLE_PLATING::unknown;
    return plated      ? HOLE_PLATING::plated
           : nonplated ? HOLE_PLATING::nonplated
                       : HOLE_PLATING::unknown;
}

EXPORT_LAYER export_layer_of(int layer) {
    const LYDESC& d = layer_desc(layer);
    EXPORT_LAYER l;
    l.layer = layer;
    l.name = layer_name_without_span(d);
    l.type = d.type;
    l.board_layer = d.bnum;
    l.negative = d.is_negative();
    if (is_drill_or_rout_type(d.type))
        l.plating = hole_plating_of(layer);
    LAYER_RANGE span = layer_via_span(d);
    if (!span.empty()) {
        l.via_first = span.first;
        l.via_last = span.last;
    } else {
        l.via_first = 1;
        l.via_last = 0;
    }
    return l;
}

std::vector<EXPORT_LAYER> picked_export_layers() {
    std::vector<EXPORT_LAYER> out;
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_desc(layer).state & LAYER_PICKED)
            out.push_back(export_layer_of(layer));
    return out;
}

std::vector<EXPORT_LAYER> job_export_layers() {
    std::vector<EXPORT_LAYER> out;
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_has_data(layer) || !layer_desc(layer).name.IsEmpty())
            out.push_back(export_layer_of(layer));
    return out;
}

CString output_file_name(const char* layer_name) {
    std::string name = layer_name ? layer_name : "";
    size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    if (name.empty() || name == "." || name == "..")
        return CString();
    return CString(name);
}

GERBER_EXPORT_RESULT export_layers(const GERBER_EXPORT_REQUEST& req) {
    GERBER_EXPORT_RESULT result;
    if (req.kind != EXPORT_BASIC_GERBER && req.kind != EXPORT_RS274X && req.kind != EXPORT_X2 &&
        req.kind != EXPORT_MDA && req.kind != EXPORT_CUTTER && req.kind != EXPORT_NC &&
        req.kind != EXPORT_DXF && req.kind != EXPORT_DPF) {
        show_error("This export format is not available.");
        return result;
    }
    BUSY_GUARD busy(1);
    static const struct {
        int kind;
        const char* name;
    } k_hidden[] = {{KIND_PAD, "Pad"}, {KIND_TRACE, "Trace"}, {KIND_POLYGON, "Polygon"}};
    for (const auto& h : k_hidden)
        if (!kind_is_displayed(h.kind) && !ask_warning(11, 1, h.name))
            return result;
    // The writers write what is shown: a hidden table that holds elements would be left out.
    static const char* const k_table_names[] = {"Unselected element", "Selected element"};
    for (int t = 0; t < 2; ++t)
        if (!is_table_shown(t) && !ELEMENT_TABLES[t].empty() &&
            !ask_warning(11, 1, k_table_names[t]))
            return result;
    if (g_export_output_allowed && !g_export_output_allowed())
        return result;
    MESSAGE_SCOPE scope;

    GERBER_OUTPUT_FORMAT format = gerber_output_format(req.kind, req.settings);
    format.single_layer = req.name.IsEmpty() || req.layers.size() < 2;
    format.quiet = req.quiet;
    format.nested_blocks = false;
    EXPORT_RUN run;
    run.requested_kind = run.current_kind = req.kind;
    run.format_name = format_name_of(req.kind);
    g_gerber_format = &format;
    g_export_run = &run;
    struct ClearRun {
        ~ClearRun() {
            g_gerber_format = nullptr;
            g_export_run = nullptr;
        }
    } clear_run;

    // A cutter's file starts at the data's own origin; DXF drawings and DPF files keep the job's.
    const bool at_origin = req.settings.absolute_origin || req.kind == EXPORT_CUTTER ||
                           req.kind == EXPORT_DXF || req.kind == EXPORT_DPF;
    g_coord_writer.origin_x = at_origin ? 0 : req.origin.x;
    g_coord_writer.origin_y = at_origin ? 0 : req.origin.y;
    g_export_offset_point = lPOINT(g_coord_writer.origin_x, g_coord_writer.origin_y);
    set_overwrite_approved(false);
    // The run's progress: the writers' texts go to the status line, and each report polls for
    // Esc, which ends the run "Aborted". A quiet run shows no progress.
    std::optional<PROGRESS_SCOPE> progress;
    if (!req.quiet) {
        try {
            progress.emplace("Writing", false, 1, false, true);
        } catch (const USER_CANCEL_EXCEPTION&) {
            show_aborted();
            return result;
        }
    }
    set_block_style((format.field_flags & FIELD_TWO_DIGIT) != 0,
                    (format.field_flags & FIELD_NEW_LINES) != 0);

    std::vector<FILE_GROUP> groups;
    if (!check_export_layers(req, groups))
        return result;
    DXF_EXPORT_OPTIONS dxf_options;
    const DPF_OPTIONS dpf_options = dpf_options_from_settings();
    if (req.kind == EXPORT_DXF) {
        dxf_options = dxf_export_options_from_settings();
        dxf_options.file_name = req.name;
    } else if (req.kind == EXPORT_DPF) {
        // The forced ".dpf" extension: replaced, or appended when two names would meet.
        std::vector<CString> names;
        for (const FILE_GROUP& g : groups)
            names.push_back(g.file_name);
        names = dpf_output_names(names, dpf_options.force_extension);
        for (size_t k = 0; k < groups.size(); ++k)
            groups[k].file_name = names[k];
    }
    if (!leave_out_refused_nc_layers(groups, req, result))
        return result;

    std::vector<GBRJOB_FILE> job_files;
    bool ok = true;
    try {
        for (FILE_GROUP& g : groups) {
            if (x2_group_is_xnc(g, req)) {
                // One XNC file per NC group of each drill layer, each listed in the job file
                // with the file function its attribute line states.
                const CString path = path_join(req.folder.IsEmpty() ? "." : req.folder.GetString(),
                                               g.file_name.GetString(), nullptr);
                for (const EXPORT_LAYER& l : g.layers) {
                    const int errors_before = g_last_error_code;
                    std::vector<std::string> functions;
                    const std::vector<CString> files = export_layer_xnc(path, l.layer, &functions);
                    result.files.insert(result.files.end(), files.begin(), files.end());
                    for (size_t i = 0; i < files.size() && i < functions.size(); ++i)
                        job_files.push_back(
                            {file_name_of(files[i].GetString()).GetString(), functions[i], false});
                    if (g_last_error_code != 0 && g_last_error_code != errors_before)
                        ok = false;
                }
                if (!ok)
                    break;
                continue;
            }
            if (req.kind == EXPORT_X2)
                ensure_extension(g.file_name, "gbr"); // the given name too
            CString path = path_join(req.folder.IsEmpty() ? "." : req.folder.GetString(),
                                     g.file_name.GetString(), nullptr);
            std::vector<CString> dxf_files;
            if (req.kind == EXPORT_DPF) {
                g_export_run->current_file_name = g.file_name;
                g_export_run->current_file_path = path;
            }
            const bool written =
                req.kind == EXPORT_DXF
                    ? write_dxf_file(path, layer_numbers(g.layers), dxf_files, dxf_options)
                : req.kind == EXPORT_CUTTER ? write_cutter_file(g, path, req)
                : req.kind == EXPORT_DPF    ? write_dpf_file(path, g.layers, dpf_options)
                                            : write_file(g, path, req);
            if (!written) {
                ok = false;
                break;
            }
            result.files.push_back(path);
            const std::vector<EXPORT_LAYER>& all =
                req.all_layers.empty() ? req.layers : req.all_layers;
            job_files.push_back(
                {g.file_name.GetString(),
                 g.layers.size() == 1 ? file_function_text(g.layers[0], all) : std::string(),
                 g.layers.size() == 1 ? x2_file_negative(g.layers[0]) : g.layers.front().negative});
        }
    } catch (const USER_CANCEL_EXCEPTION&) {
        show_aborted_if_progress();
        ok = false;
    } catch (const KRV_EXC_BASE& e) {
        report_caught_exception(e);
        ok = false;
    } catch (const std::exception& e) {
        report_std_exception(e);
        ok = false;
    }
    if (ok && req.kind == EXPORT_X2 && format.single_layer && req.name.IsEmpty()) {
        CString job_name = req.job_name.IsEmpty() ? CString("job") : req.job_name;
        job_name = output_file_name(job_name);
        change_extension(job_name, "gbrjob");
        CString job_path = path_join(req.folder.IsEmpty() ? "." : req.folder.GetString(),
                                     job_name.GetString(), nullptr);
        std::vector<int> profiles;
        for (const EXPORT_LAYER& l : req.layers)
            if (l.type == k_lt_bol)
                profiles.push_back(l.layer);
        const COPPER_STACK stack(req.all_layers.empty() ? req.layers : req.all_layers);
        if (write_gbrjob(job_path, job_files, layer_numbers(req.layers), profiles, stack.count()))
            result.job_file = job_path;
        else
            ok = false;
    }
    result.ok = ok && !result.files.empty() && g_last_error_code == 0;
    if (result.ok && !req.quiet)
        show_status("Last file written: \"%s\"", result.files.back().GetString());
    return result;
}
