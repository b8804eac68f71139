#include "gerber_nc_import/nc_import.h"

#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/PATH_ITEM.h"
#include "database/import_take_back.h"
#include "database/layer_file_names.h"
#include "database/layer_sets.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/input_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

void largest_path_number(const LIST_HOLDER* holder, int32_t& largest) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_PATH) {
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                largest = std::max(largest, static_cast<const PATH_ITEM*>(i)->path.path_number);
        } else if (!r->is_leaf()) {
            largest_path_number(r->block_holder(), largest);
        }
    }
}

} // namespace

int32_t largest_rout_path_number_in_job() {
    int32_t largest = 0;
    const int last = highest_layer_in_use();
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= last; ++l)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                largest_path_number(s, largest);
    return largest;
}

NC_READER_SETTINGS nc_reader_settings(const NC_DRILL_SETTINGS& drill, uint32_t import_flags) {
    NC_READER_SETTINGS s;
    s.ignore_zero_set = drill.ignore_zero_set;
    s.block_delete = drill.block_delete;
    s.m00 = drill.m00;
    s.format2 = drill.format2;
    s.keep_format = (import_flags & k_import_keep_given_format) != 0;
    s.renumber_all = (import_flags & k_import_auto_transcode) != 0;
    return s;
}

bool read_nc_program(NCImport& reader, const std::string& text, const CString& name,
                     IImportSink& sink, double origin_x, double origin_y) {
    reader.sink = &sink;
    try {
        reader.read(text, name, origin_x, origin_y);
    } catch (const NC_READ_ABORT& abort) {
        reader.sink = nullptr;
        // The numbered message names the problem; the status line names where it stopped.
        show_status("File '%s', line %d: reading ended", name.GetString(), abort.line);
        return false;
    }
    reader.sink = nullptr;
    return true;
}

bool import_nc_file(const CString& path, int layer, const char* layer_name,
                    const GUESSED_READ& guessed) {
    remember_input_file(path);
    MESSAGE_SCOPE scope;
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in) {
        report_file_read_error(path.GetString());
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Files punched for tape readers come in EBCDIC or EIA: translated back before reading.
    if (const uint8_t* table = text_code_table(g_nc_import_options.character_coding, true))
        for (char& c : text)
            c = char(table[uint8_t(c)]);
    const CString shown = shown_import_path(path);
    const int warnings_before = g_last_warning_code;
    g_last_warning_code = 0;
    report_error(0);
    TRANSCODE_REPORT_SCOPE report_scope(folder_of(path.GetString()));
    // A file that fails, is cancelled or whose D codes or tools cannot all get numbers of their
    // own leaves the job as it was: nothing of it stays.
    IMPORT_SCOPE take_back;
    if (!take_back.saved())
        return false;
    g_import_sink.reset(0, layer);
    g_import_sink.set_file_layer_name(
        layer_name ? CString(layer_name) : CString(file_name_of(path.GetString())), false);
    // A plated or non-plated drill layer, or a rout layer, by what a Gerber job file beside the
    // file or its name says, unless the file itself says it (the reader's transfer).
    if (!layer_name)
        g_import_sink.set_layer_type(guessed.layer_type != 255
                                         ? guessed.layer_type
                                         : layer_type_from_file_name(path.GetString()));
    g_dcode_transcoder.begin_file(shown);
    NC_IMPORT_OPTIONS options = g_nc_import_options;
    options.first_new_dcode = g_nc_drill_settings.first_new_dcode;
    NC_READER_SETTINGS settings = nc_reader_settings(g_nc_drill_settings, g_import_options.flags);
    // A doubtful guess leaves the reading to the reader's own recognition, which asks.
    if (guessed.info && guessed.info->keep_format)
        settings.keep_format = apply_guessed_nc_format(options, *guessed.info);
    NCImport reader(options, settings);
    bool ok = false;
    try {
        ok =
            read_nc_program(reader, text, shown, g_import_sink, guessed.offset_x, guessed.offset_y);
        g_import_sink.finish();
        if (ok)
            g_import_sink.finish_layer();
    } catch (...) {
        g_import_sink.finish();
        // A file that fails, is cancelled or whose tools cannot all get numbers of their own:
        // nothing of it stays.
        throw; // the scope takes the file back once the reader is gone
    }
    if (!ok) {
        // The scope takes the file back when it ends, after the reader (whose apertures name
        // the job's D codes) is gone.
        // An error that ended the read stays on the status line as the reason.
        if (g_last_error_code <= 0 || import_numbers_ran_out(g_last_error_code))
            show_status("%s: not imported, nothing of it was kept", shown.GetString());
        return false;
    }
    take_back.keep_if(true);
    // Tools renumbered to keep clear of the job's are not renumbered unseen.
    g_dcode_transcoder.add_tool_lines(reader.result.transcoding);
    const CString transcoded = g_dcode_transcoder.end_file();
    if (!transcoded.IsEmpty())
        show_status_text(transcoded.GetString());
    if (ok) {
        // A text the sink could not draw is not lost unseen.
        if (!reader.result.texts.empty())
            show_status("File '%s': %d canned texts not imported", shown.GetString(),
                        int(reader.result.texts.size()));
    }
    import_result(ok, shown, g_last_warning_code != 0 || reader.recognised_with_doubt());
    if (g_last_warning_code == 0)
        g_last_warning_code = warnings_before;
    return ok;
}
