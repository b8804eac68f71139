#include "gerber_nc_import/import_dispatch.h"

#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/import_take_back.h"
#include "database/layer_file_names.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/COMPONENT_LAYER_READER.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/ImportWorkspace.h"
#include "platform/input_files.h"

uint32_t g_import_kind = 0;
uint32_t g_import_flat = 0;
int g_import_start_layer = 1;

namespace {

// The folder of the current SHOWN_FOLDER_SCOPE (with a trailing "/") and its shown name.
CString g_shown_folder, g_shown_as;

std::vector<uint32_t> free_tools() {
    std::vector<uint32_t> tools;
    for (uint32_t t = 1; t <= 255; ++t)
        if (g_tool_table.is_unmapped_unused(int(t)))
            tools.push_back(t);
    return tools;
}

} // namespace

CString imported_layer_name(const CString& path) {
    return CString(file_name_of(path.GetString()));
}

SHOWN_FOLDER_SCOPE::SHOWN_FOLDER_SCOPE(const CString& folder, const CString& shown_as)
    : saved_folder_(g_shown_folder), saved_shown_(g_shown_as) {
    g_shown_folder = folder;
    if (!g_shown_folder.IsEmpty() && g_shown_folder.Right(1) != "/")
        g_shown_folder += "/";
    g_shown_as = shown_as;
}

SHOWN_FOLDER_SCOPE::~SHOWN_FOLDER_SCOPE() {
    g_shown_folder = saved_folder_;
    g_shown_as = saved_shown_;
}

CString shown_import_path(const CString& path) {
    const int n = g_shown_folder.GetLength();
    if (n == 0 || path.GetLength() <= n || path.Left(n) != g_shown_folder)
        return path;
    return g_shown_as + "/" + path.Mid(n);
}

bool import_gerber_file(const CString& path, int layer, std::vector<CString>* problems,
                        const char* layer_name, const GUESSED_READ& guessed,
                        GERBER_COMMENT_HANDLER comment_handler) {
    remember_input_file(path);
    MESSAGE_SCOPE scope;
    check_gerberx_options(g_import_options, g_import_kind);
    g_import_options.comment_handler = comment_handler;
    if (guessed.info)
        apply_guessed_gerber_format(g_import_options, *guessed.info);
    const int warnings_before = g_last_warning_code;
    g_last_warning_code = 0;
    report_error(0);

    TRANSCODE_REPORT_SCOPE report_scope(folder_of(path.GetString()));
    // A file that fails, is cancelled or whose D codes or tools cannot all get numbers of their
    // own leaves the job as it was: nothing of it stays.
    IMPORT_SCOPE take_back;
    if (!take_back.saved())
        return false;
    READER_FILE file;
    file.path = path;
    const CString shown = shown_import_path(path);
    if (shown != path)
        file.display_text = shown;
    g_import_sink.reset(0, layer);
    g_import_sink.set_flat_polygons(g_import_kind == 0 && g_import_flat == 1);
    g_import_sink.set_file_layer_name(layer_name ? CString(layer_name) : imported_layer_name(path),
                                      g_import_options.has(k_import_ln_sets_layer_name));
    // A layer named by the caller (an environment's layer) keeps the type it was given unless
    // the file states one; otherwise a Gerber job file beside it, else the file's name, says it.
    if (!layer_name) {
        g_import_sink.set_layer_type(guessed.layer_type != 255
                                         ? guessed.layer_type
                                         : layer_type_from_file_name(path.GetString()));
        if (guessed.negative >= 0)
            g_import_sink.set_layer_negative(guessed.negative != 0);
    }
    g_dcode_transcoder.begin_file(shown);
    ImportWorkspace workspace(free_tools());
    GerberReader reader(g_import_sink, g_import_options, file);
    // Data after M02: "discard" ends the reading there; "new layer" closes this layer (its
    // attributes applied) so that what follows goes to the layer above; "same layer" goes on.
    auto on_m02 = [] {
        g_import_sink.reset_net(false);
        g_import_sink.set_component_name(CString());
        g_import_sink.set_component_pin(CString());
        if (g_import_options.data_after_m02 == 0)
            g_import_sink.start_new_layer();
        return g_import_options.data_after_m02 == 2;
    };
    bool ok = false;
    // The problems are handed out on every way out of the read.
    struct ProblemCopy {
        const GerberReader& reader;
        std::vector<CString>* out;
        ~ProblemCopy() {
            if (out)
                *out = reader.problems();
        }
    } copy{reader, problems};
    try {
        ok = reader.ReadGerber(on_m02, guessed.offset_x, guessed.offset_y);
        g_import_sink.finish();
        if (ok)
            g_import_sink.finish_layer();
    } catch (const X2ComponentLayer&) {
        g_import_sink.finish();
        // An X2 file whose file function names a component layer is read by the component
        // layer reader into the layer.
        const CString error = read_component_layer_file(path, layer);
        ok = error.IsEmpty();
        if (ok)
            g_import_sink.finish_layer();
        else
            show_error("%s", error.GetString());
    } catch (...) {
        g_import_sink.finish();
        // A cancelled or failed read leaves the job as it was.
        throw; // the scope takes the file back once the reader is gone
    }
    // A file that failed (its D codes could not all get numbers of their own, say) leaves
    // nothing behind.
    if (!ok) {
        // The scope takes the file back when it ends, after the reader (whose apertures name
        // the job's D codes) is gone.
        // An error that ended the read stays on the status line as the reason.
        if (g_last_error_code <= 0 || import_numbers_ran_out(g_last_error_code))
            show_status("%s: not imported, nothing of it was kept", shown.GetString());
        show_aborted_if_progress();
        return false;
    }
    // A reader this one called (the component layer's) that failed fails the file too.
    if (!take_back.keep_if(true)) {
        show_status("%s: not imported, nothing of it was kept", shown.GetString());
        return false;
    }
    // D codes renumbered so far stay renumbered even when the read failed: say so.
    const CString transcoded = g_dcode_transcoder.end_file();
    if (!transcoded.IsEmpty())
        show_status_text(transcoded.GetString());
    if (ok) {
        // The questions asked during the read do not say where they arose: the status does.
        for (const CString& problem : reader.problems())
            show_status_text(problem.GetString());
    }
    import_result(ok, shown, g_last_warning_code != 0 || reader.missing_end_code());
    if (g_last_warning_code == 0)
        g_last_warning_code = warnings_before;
    return ok;
}

void import_result(bool ok, const CString& shown, bool with_warnings) {
    if (!ok) {
        show_aborted_if_progress();
        return;
    }
    CString text;
    text.Format("Imported %s", shown.GetString());
    if (with_warnings)
        text += " (with warnings)";
    show_status_text(text.GetString());
}

int import_gerber_files(const std::vector<CString>& paths, int first_layer) {
    int layer = first_layer;
    int read = 0;
    for (const CString& path : paths) {
        if (read > 0 && layer_has_data(layer))
            ++layer;
        if (layer > 255 || !import_gerber_file(path, layer))
            break;
        ++read;
    }
    if (paths.size() > 1 && read > 0)
        show_status_text(count_found_text(read, "file", "imported").GetString());
    return read;
}
