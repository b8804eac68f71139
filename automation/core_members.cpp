/*
 * Binds member names of the automation interface to small handlers that unpack a call's arguments
 * by position, run a core function and answer with JSON. A property has one handler for both
 * directions: a put is applied first, then the current value is read back, so the answer shows
 * what was really stored. State lives outside the handlers, in the server object, the program's
 * globals and settings, and the base folder that automation_path puts before a relative path.
 * install_core_automation_members fixes that folder first, then runs the installers of this and
 * the other member groups.
 */
#include "automation/core_members.h"

#include "automation/analysis_members.h"
#include "automation/layer_boolean_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/clip_members.h"
#include "automation/dfm_members.h"
#include "automation/drc_members.h"
#include "automation/edit_members.h"
#include "automation/editing_members.h"
#include "automation/export_automation.h"
#include "automation/fabrication_members.h"
#include "automation/geometry_aoi_members.h"
#include "automation/import_automation.h"
#include "automation/net_compare_members.h"
#include "automation/netlist_members.h"
#include "automation/option_members.h"
#include "automation/package_members.h"
#include "automation/query_members.h"
#include "automation/render_members.h"
#include "automation/rout_members.h"
#include "automation/script_args.h"
#include "automation/selection_members.h"
#include "automation/stencil_members.h"
#include "automation/svg_members.h"
#include "automation/text_members.h"
#include "automation/tool_members.h"
#include "automation/trace_repair_members.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "editing/pad_conversions.h"
#include "editing/scale_swell.h"
#include "editing/selection_edits.h"
#include "editing/selection_rotation.h"
#include "fabrication/custom_apertures.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/prompt_answers.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "layers_dcodes/dcode_operations.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_moves.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <unistd.h>

// Empty until install_core_automation_members or the first relative path given to automation_path
// fills it; after that only a put of CurrentDirectory replaces it.
std::string g_automation_current_directory;

namespace {

using json = nlohmann::json;
// The text sent with this error is the refused argument or list item itself, except in
// automation_point, which sends the member's name.
constexpr int k_bad_argument_error = 136;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

// A property kept in a variable: get reads it, put writes it.
template <typename T> void variable_property(const char* name, T& variable) {
    on(name, [&variable](AutomationCall& call) -> json {
        if (call.is_put())
            variable = call.value().get<T>();
        return variable;
    });
}

// A property that reads a fixed value and ignores writes.
void fixed_property(const char* name, json value) {
    // The handler keeps its own copy of the value. A put raises no error and gets the same answer
    // as a get.
    on(name, [value](AutomationCall&) { return value; });
}

// The error_code overload does not throw when the working folder has been deleted or can't be
// read. The fallback "/" keeps the base folder absolute, which automation_path relies on.
std::string current_folder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string("/") : folder.string();
}

void install_server_properties() {
    on("LastErrorNumber", [](AutomationCall& call) -> json {
        // Only a put of 0 has an effect, as a reset. With 136 held, a put of 5 changes nothing and
        // answers 136.
        if (call.is_put() && call.arg_long(0) == 0)
            g_last_error_code = 0;
        return g_last_error_code;
    });
    on("LastWarningNumber", [](AutomationCall& call) -> json {
        if (call.is_put() && call.arg_long(0) == 0)
            g_last_warning_code = 0;
        return g_last_warning_code;
    });
    // The separator, the item count and the polarity switch are fields of the server object, so
    // they are reached through the call and not through a global.
    on("CSVSeparator", [](AutomationCall& call) -> json {
        if (call.is_put())
            call.server.csv_separator = call.arg_text(0);
        return call.server.csv_separator;
    });
    on("LastItemCount", [](AutomationCall& call) -> json {
        // Clients may overwrite the count. The DFM checks use the same field: they set it to 0 at
        // their start and to the number of markers at their end.
        if (call.is_put())
            call.server.last_item_count = static_cast<int>(call.arg_long(0));
        return call.server.last_item_count;
    });
    on("PolaritySeparateAfterImport", [](AutomationCall& call) -> json {
        if (call.is_put())
            call.server.polarity_separate_after_import = call.arg_bool(0);
        return call.server.polarity_separate_after_import;
    });
    fixed_property("HighestPossibleLayerNumber", 255);
    fixed_property("NameOfResumeFile", "");
    fixed_property("ImportDiscardCircleInPolygon", false);
    fixed_property("ExportGBXG36", false);
    fixed_property("ExportGBXScratchPolygons", false);
    // Macro files are never run: a client's file must not start code in this program.
    fixed_property("MacroFileExecuting", false);
    fixed_property("StartMacroFileExecution", false);
}

void install_program_members() {
    on("MessagesMode", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string name = call.arg_text(0);
            const int level = messages_mode_from_name(name.c_str());
            // A level of -1 is a valid result and is applied. Only a lower number means that the
            // name was not recognised, and then the mode stays as it was.
            if (level < -1)
                report_error(k_bad_argument_error, name.c_str());
            else
                set_messages_mode(level);
        }
        // The name can be null for a level without one. A JSON string must not be built from a
        // null pointer, so the answer is then an empty text.
        const char* name = messages_mode_name(g_verbosity);
        return name ? name : "";
    });
    on("IsBusy", [](AutomationCall&) -> json { return application_busy(); });
    on("DisableApplication", [](AutomationCall& call) -> json {
        disable_application(call.arg_bool(0));
        return nullptr;
    });
    on("StatusLineMessage", [](AutomationCall& call) -> json {
        if (call.is_put())
            show_status_text(call.arg_text(0).c_str());
        return std::string(g_status_text.GetString());
    });
    on("GetProcessID", [](AutomationCall&) -> json { return static_cast<long>(::getpid()); });
    on("ExePathName",
       [](AutomationCall&) -> json { return std::string(module_file_name(nullptr).GetString()); });
    on("Version", [](AutomationCall&) -> json { return QUILLON_VERSION; });
    // A relative text is resolved against the folder held so far, so a put of "sub" steps down
    // from it and a put of ".." steps up.
    on("CurrentDirectory", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            // The folder of the path (the path itself when it is a folder); the process's own
            // working folder stays as it is.
            std::filesystem::path path(automation_path(call.arg_text(0)));
            std::error_code error;
            // With the error_code overload a missing path counts as "not a folder" and does not
            // throw. For "/jobs/a/board.gbr" the parent "/jobs/a" is tried next; if that is no
            // folder either, or the text was empty, error 136 is reported and the old folder
            // stays.
            if (!std::filesystem::is_directory(path, error))
                path = path.parent_path();
            if (std::filesystem::is_directory(path, error))
                g_automation_current_directory = path.lexically_normal().string();
            else
                report_error(k_bad_argument_error, call.arg_text(0).c_str());
        }
        // A put of "/jobs/a/" is stored with its final slash, and the answer is "/jobs/a". The
        // trimming works on a copy and stops at one character, so the root is still answered as
        // "/".
        std::string folder = g_automation_current_directory;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    });
    on("Units", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string name = call.arg_text(0);
            int unit = -1;
            // The table ends with a null pointer, and a name's index is the unit number given to
            // change_unit_system. Case is ignored. With no match the unit stays -1, so the old
            // unit is kept and error 136 names the text.
            for (int i = 0; g_unit_names[i]; ++i) {
                if (strcasecmp(name.c_str(), g_unit_names[i]) == 0)
                    unit = i;
            }
            if (unit < 0)
                report_error(k_bad_argument_error, name.c_str());
            else
                change_unit_system(unit, nullptr);
        }
        return current_unit_name();
    });
    on("MaxUndo", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            // Kilobytes; a negative or unusable value is ignored.
            const double kilobytes = call.arg_double(0);
            // The upper limit keeps the byte count within 32 bits: 4194303 * 1024 = 4294966272
            // still fits, while 4194304 * 1024 is 2^32 and does not. The finite test comes first
            // because a NaN or infinity has no integer to round to.
            if (std::isfinite(kilobytes) && kilobytes >= 0 && kilobytes <= 4194303.0)
                set_undo_memory_limit(static_cast<uint32_t>(std::llround(kilobytes * 1024.0)));
        }
        // The division is done in floating point, so a limit of 1536 bytes is answered as 1.5.
        return undo_memory_limit() / 1024.0;
    });
}

// File arguments are made absolute before the import functions see them, because a put of
// CurrentDirectory does not move the process's working folder. The path strings are temporaries
// that live until the call they are passed to has returned.
void install_import_members() {
    on("ImportEnv", [](AutomationCall& call) -> json {
        return ImportEnv(automation_path(call.arg_text(0)).c_str());
    });
    on("ImportGuess", [](AutomationCall& call) -> json {
        return ImportGuess(automation_path(call.arg_text(0)).c_str(),
                           static_cast<int>(call.arg_long(1)));
    });
    on("ImportGuessEx", [](AutomationCall& call) -> json {
        // "Step=<name>" answers the choice of step of an IPC-2581 file with several; the other
        // options are the reading options of the guess.
        std::optional<PROMPT_ANSWER_SCOPE> step;
        std::string reading;
        for (const OptionItem& item : split_option_list(call.arg_text(2), ',')) {
            // The key is compared without regard to case. A bare "Step" without a value is no
            // answer and goes on to the reading options like any other item.
            if (item.has_value && CString(item.key.c_str()).CompareNoCase("Step") == 0) {
                // The optional is declared outside the loop so that the answer object still exists
                // while ImportGuessEx runs; it is destroyed when the handler returns. A second
                // "Step=" item replaces the first.
                step.emplace(k_pick_step_caption, CString(item.value.c_str()));
                continue;
            }
            // The remaining items are joined again in their old order: "A=1,Step=top,B=2" leaves
            // "A=1, B=2".
            reading += (reading.empty() ? "" : ", ") + item.text;
        }
        return ImportGuessEx(automation_path(call.arg_text(0)).c_str(),
                             static_cast<int>(call.arg_long(1)), reading.c_str());
    });
    on("ImportNetlist", [](AutomationCall& call) -> json {
        return ImportNetlist(automation_path(call.arg_text(0)).c_str(),
                             static_cast<int>(call.arg_long(1)));
    });
    on("ImportApertures", [](AutomationCall& call) -> json {
        return ImportApertures(automation_path(call.arg_text(0)).c_str());
    });
    on("ImportGDS_TXT", [](AutomationCall& call) -> json {
        return ImportGDS_TXT(automation_path(call.arg_text(0)).c_str(),
                             static_cast<int>(call.arg_long(1)));
    });
    on("ImportGDS_TXTEx", [](AutomationCall& call) -> json {
        return ImportGDS_TXTEx(automation_path(call.arg_text(0)).c_str(),
                               static_cast<int>(call.arg_long(1)), call.arg_bool(2),
                               call.arg_bool(3));
    });
    on("ImportFromLayers", [](AutomationCall& call) -> json {
        // The result is taken before the polarity step, so the answer tells about the import
        // alone. The polarity step runs whatever the import answered, here as in ImportZip.
        const bool changed = ImportFromLayers();
        separate_polarity_after_import(call.server);
        return changed;
    });
    on("ImportDirectory", [](AutomationCall& call) -> json {
        // A plain folder is relative to CurrentDirectory; an item list is passed as it stands.
        std::string text = call.arg_text(0);
        // An equals sign marks the text as an item list. Joining a list to the base folder would
        // put the folder in front of its first key.
        if (text.find('=') == std::string::npos)
            text = automation_path(text);
        const std::string answer = ImportDirectory(text.c_str()).GetString();
        separate_polarity_after_import(call.server);
        return answer;
    });
    on("ImportZip", [](AutomationCall& call) -> json {
        std::string text = call.arg_text(0);
        // Here a comma marks a list too. With the base folder "/jobs", "a.zip" becomes
        // "/jobs/a.zip", while "a.zip,b" is passed on unchanged.
        if (text.find('=') == std::string::npos && text.find(',') == std::string::npos)
            text = automation_path(text);
        const bool ok = ImportZip(text.c_str());
        separate_polarity_after_import(call.server);
        return ok;
    });
    on("DrillImportOptions", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetDrillImportOptions(call.arg_text(0).c_str());
        return std::string(DrillImportOptions().GetString());
    });
    on("ImportDXFUnits", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetImportDXFUnits(call.arg_text(0).c_str());
        return std::string(ImportDXFUnits().GetString());
    });
    on("ImportDXFOverrideUnits", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetImportDXFOverrideUnits(call.arg_bool(0));
        return ImportDXFOverrideUnits();
    });
}

// A Boolean property over one bit of an import option byte.
void import_option_bit(const char* name, Setting<uint8_t> field, uint8_t mask) {
    // The field and the mask are captured by value, since the handler is called long after this
    // function has returned.
    on(name, [field, mask](AutomationCall& call) -> json {
        if (call.is_put()) {
            // The old byte is read first because other properties keep their switches in the same
            // byte. Clearing mask 32 in 33 gives 33 & ~32 = 1, so bit 1 survives. The operators
            // work on int, hence the cast back to a byte.
            const uint8_t old = read_import_option(field);
            write_import_option(field,
                                static_cast<uint8_t>(call.arg_bool(0) ? old | mask : old & ~mask));
        }
        return (read_import_option(field) & mask) != 0;
    });
}

// Five properties share gerber_interpretation_flags: the four bits 1, 2, 32 and 64 registered
// next, and bit 4, which ImportIsolatedD01 handles itself because it speaks in words. A new switch
// in this byte needs a bit that is still free.
void install_import_option_members() {
    using namespace settings_field;
    import_option_bit("ImportD03Modal", gerber_interpretation_flags, 1);
    import_option_bit("ImportAllowD4D9", gerber_interpretation_flags, 2);
    import_option_bit("ImportKeepAllFlashes", gerber_interpretation_flags, 32);
    import_option_bit("ImportMoveArcCenter", gerber_interpretation_flags, 64);
    import_option_bit("ImportAllApSameUnits", aperture_import_flags, 1);
    import_option_bit("ImportGerberUnitsSameAsAp", aperture_import_flags, 2);
    import_option_bit("ImportApsInGerber", aperture_import_flags, 4);
    import_option_bit("ImportAutotranscode", pick_and_load_flags, 8);
    on("ImportAutoloadApertures", [](AutomationCall& call) -> json {
        // A whole byte: any non-zero value reads true; a write keeps the value's low byte.
        if (call.is_put())
            write_import_option(autoload_apertures, static_cast<uint8_t>(call.arg_bool(0) ? 1 : 0));
        return read_import_option(autoload_apertures) != 0;
    });
    on("ImportIsolatedD01", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string word = call.arg_text(0);
            const uint8_t old = read_import_option(gerber_interpretation_flags);
            // Only the first letter counts: "Zero-length" and "z" both set bit 4. Every other
            // text, the empty one included, clears it, and no error is reported.
            const bool zero_length = !word.empty() && (word[0] == 'z' || word[0] == 'Z');
            write_import_option(gerber_interpretation_flags,
                                static_cast<uint8_t>(zero_length ? old | 4 : old & ~4));
        }
        return (read_import_option(gerber_interpretation_flags) & 4) ? "Zero-length" : "Ignore";
    });
    on("ImportZeroLengthDraw", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string word = call.arg_text(0);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold for non-ASCII text. An empty word becomes '\0'
            // and so ends in the default case below.
            const char first =
                word.empty() ? '\0'
                             : static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
            // The first letter decides: "Ask" stores 1, "pads" stores 0, and anything else stores
            // 2. The words answered below start with the same letters, so an answer can be put
            // back unchanged.
            write_import_option(gerber_zero_length_draws, static_cast<uint8_t>(first == 'a'   ? 1
                                                                               : first == 'p' ? 0
                                                                                              : 2));
        }
        const uint8_t mode = read_import_option(gerber_zero_length_draws);
        // A stored byte other than 0 or 1 reads as "Ignore", not just the 2 that a put writes.
        return mode == 0 ? "Pads" : mode == 1 ? "Ask" : "Ignore";
    });
}

void install_export_members() {
    on("Export", [](AutomationCall& call) -> json {
        std::string file = call.arg_text(0);
        if (!file.empty())
            file = automation_path(file);
        // Files named after their layers go to CurrentDirectory as well.
        return Export(file.c_str(), call.arg_text(1).c_str(), call.arg_text(2).c_str(),
                      automation_path(".").c_str());
    });
    on("ExportGBXOptions", [](AutomationCall& call) -> json {
        if (call.is_put())
            SetExportGBXOptions(call.arg_text(0).c_str());
        return std::string(ExportGBXOptions().GetString());
    });
    on("ExportGDS_TXT", [](AutomationCall& call) -> json {
        // The script gives the file first, but the function takes it second, so the two arguments
        // change places here.
        return ExportGDS_TXT(call.arg_text(1).c_str(), automation_path(call.arg_text(0)).c_str());
    });
}

void install_layer_members() {
    on("SelectLayers", [](AutomationCall& call) -> json {
        LAYER_CHOOSER_BASE set;
        init_from_text(set, call.arg_text(0).c_str());
        return select_layers(set, true);
    });
    // Makes a handler for one mode. The inner lambda holds its own copy of the mode, so the three
    // members registered below differ in nothing but that number; their two arguments are passed
    // on in the script's order.
    const auto layer_pair = [](int mode) {
        return [mode](AutomationCall& call) -> json {
            layer_move_copy_swap(mode, static_cast<int>(call.arg_long(0)),
                                 static_cast<int>(call.arg_long(1)));
            return nullptr;
        };
    };
    on("LayerSwap", layer_pair(LAYER_SWAP));
    on("LayerMove", layer_pair(LAYER_TRANSFER));
    on("LayerCopy", layer_pair(LAYER_REPLICATE));
    on("GetHighestLoadedLayer", [](AutomationCall&) -> json { return highest_layer_in_use(); });
    on("Undo", [](AutomationCall&) -> json {
        undo_last_step();
        return nullptr;
    });
}

// These handlers only convert arguments by type and position and pass them on. Where the called
// function's result is not handed on, the member answers null.
void install_dcode_members() {
    on("DeleteDCodesIfUnused", [](AutomationCall& call) -> json {
        return automation_delete_dcodes_if_unused(call.arg_text(0).c_str());
    });
    on("ConvertDCodesToCustom", [](AutomationCall& call) -> json {
        return automation_convert_dcodes_to_custom(call.arg_text(0).c_str());
    });
    on("RoundDCodeSizes", [](AutomationCall& call) -> json {
        return automation_round_dcode_sizes(call.arg_double(0), call.arg_text(1).c_str());
    });
    on("BlankDCode", [](AutomationCall& call) -> json {
        automation_blank_dcode(call.arg_long(0), call.arg_long(1));
        return nullptr;
    });
    on("TranscodeSimilarDCodes", [](AutomationCall& call) -> json {
        automation_transcode_similar_dcodes(call.arg_double(0));
        return nullptr;
    });
    on("TranscodeSelected", [](AutomationCall& call) -> json {
        automation_transcode_selected(call.arg_long(0));
        return nullptr;
    });
    on("ConvertPadsToHoles", [](AutomationCall& call) -> json {
        return automation_convert_pads_to_holes(call.arg_text(0).c_str());
    });
    on("BuildCustomFromFrame", [](AutomationCall& call) -> json {
        return automation_build_custom_from_frame(int(call.arg_long(0)));
    });
    on("ScaleSelected", [](AutomationCall& call) -> json {
        automation_scale_selected(call.arg_double(0), call.arg_double(1), call.arg_long(2),
                                  call.arg_long(3));
        return nullptr;
    });
    on("SwellSelected", [](AutomationCall& call) -> json {
        return automation_swell_selected(call.arg_double(0), call.arg_long(1), call.arg_long(2),
                                         static_cast<short>(call.arg_long(3)));
    });
}

// A point in the display unit as database units; error 136 (naming the member) outside the
// coordinate limits or for a value that is no number.
bool automation_point(AutomationCall& call, size_t first, lPOINT* p) {
    const double factor = db_units_per(current_user_unit());
    // Scaling comes before rounding, so that fractions of a display unit are kept as far as the
    // database can hold them. With a factor of 1000, 1.2346 becomes 1234.6 and then 1235.
    const double x = std::round(call.arg_double(first) * factor);
    const double y = std::round(call.arg_double(first + 1) * factor);
    // The test must be made on the doubles, before the casts below: converting a NaN or a number
    // beyond the int32_t range is undefined. NaN needs the isfinite test, as its comparison with
    // the limit would be false.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MAX_VALID_COORD ||
        std::fabs(y) > MAX_VALID_COORD) {
        // The point is left unset on this path, so a caller must return without using it, as
        // MoveLayers and SetAbsoluteOrigin do.
        report_error(k_bad_argument_error, call.member.name);
        return false;
    }
    *p = lPOINT(int32_t(x), int32_t(y));
    return true;
}

// A report path of RotateSelectedEx and MirrorSelectedEx: empty (no report) or a regular file
// or a new one; a folder, device or pipe is refused (error 136) before anything turns.
bool report_path_usable(const std::string& path) {
    if (path.empty())
        return true;
    // A report file that is there must be a regular file; a new one needs a folder to go in.
    std::error_code error;
    // status follows symbolic links, so a link to a regular file counts as that file. A missing
    // file is a status of its own here and throws nothing.
    const auto status = std::filesystem::status(path, error);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // "/out/new.txt" passes when "/out" is a folder, and "/out" itself is refused because it
    // exists and is not a regular file. A bare file name has an empty parent and passes.
    if (std::filesystem::is_regular_file(status) ||
        (!std::filesystem::exists(status) &&
         (folder.empty() || std::filesystem::is_directory(folder, error))))
        return true;
    report_error(k_bad_argument_error, path.c_str());
    return false;
}

void install_selection_edit_members() {
    // Builds the rotate and mirror handlers from two flags. The first argument is an angle for a
    // rotation but a yes/no choice for a mirroring. The third is read only by the Ex members; for
    // the others the report path is empty, which always passes the check.
    const auto turn = [](bool mirror, bool with_report) {
        return [mirror, with_report](AutomationCall& call) -> json {
            const std::string report = with_report ? automation_path(call.arg_text(2)) : "";
            if (!report_path_usable(report))
                return nullptr;
            // A non-zero second argument picks the other way of finding the centre. The centre is
            // fixed before the edit starts, so the turning itself can't shift it.
            const lPOINT c = rotation_centre(call.arg_long(1) != 0);
            // The guard is a named object and lasts until the handler returns, so the whole edit
            // runs under it. Without a name it would be gone before the edit began.
            BUSY_GUARD busy(1);
            if (mirror)
                rotate_or_mirror_selection(c.x, c.y, true, 0, call.arg_long(0) != 0,
                                           report.c_str());
            else
                rotate_or_mirror_selection(c.x, c.y, false, call.arg_double(0), false,
                                           report.c_str());
            return nullptr;
        };
    };
    on("RotateSelected", turn(false, false));
    on("RotateSelectedEx", turn(false, true));
    on("MirrorSelected", turn(true, false));
    on("MirrorSelectedEx", turn(true, true));
    on("TransferSelected", [](AutomationCall& call) -> json {
        move_or_copy_selection(k_transfer_to_layers, static_cast<int>(call.arg_long(0)));
        return nullptr;
    });
    on("MoveLayers", [](AutomationCall& call) -> json {
        lPOINT offset;
        // The offset is in arguments 1 and 2, after the layer text. It is checked before anything
        // is moved, so a bad number leaves the layers untouched.
        if (!automation_point(call, 1, &offset))
            return nullptr;
        LAYER_CHOOSER_BASE set;
        init_from_text(set, call.arg_text(0).c_str());
        move_layers_by(offset.x, offset.y, set);
        return nullptr;
    });
    on("SetAbsoluteOrigin", [](AutomationCall& call) -> json {
        lPOINT origin;
        if (automation_point(call, 0, &origin))
            set_absolute_origin(origin.x, origin.y, 2);
        return nullptr;
    });
    // A refused item ("Key=Value": unknown key or value out of range) stops the list there.
    on("SetTextParameters", [](AutomationCall& call) -> json {
        const CString refused = set_text_parameters(call.arg_text(0).c_str());
        if (!refused.IsEmpty())
            report_error(k_bad_argument_error, refused.GetString());
        return nullptr;
    });
}

} // namespace

std::string automation_path(const std::string& path) {
    // An absolute path is returned exactly as given, without tidying, and an empty one stays empty
    // so that callers can still tell "no file" from a file.
    if (path.empty() || path[0] == '/')
        return path;
    // Lets the function work before install_core_automation_members has run. Once filled, the base
    // no longer follows the process's working folder.
    if (g_automation_current_directory.empty())
        g_automation_current_directory = current_folder();
    // With the base "/jobs/a", "../b.gbr" gives "/jobs/b.gbr". The tidying works on the text
    // alone: the file need not exist, and symbolic links are not resolved.
    return (std::filesystem::path(g_automation_current_directory) / path)
        .lexically_normal()
        .string();
}

void install_core_automation_members() {
    // Fixes the base folder at start-up rather than at the first relative path, when the process's
    // working folder might be a different one. A folder that is already set is kept.
    if (g_automation_current_directory.empty())
        g_automation_current_directory = current_folder();
    // The handlers registered here only run later, when a client calls a member, so no group needs
    // the results of another while it is being installed.
    install_server_properties();
    install_program_members();
    install_import_members();
    install_import_option_members();
    install_export_members();
    install_layer_members();
    install_dcode_members();
    install_tool_automation_members();
    // The one installer of this file that stands among those declared in other headers.
    install_selection_edit_members();
    install_clip_automation_members();
    install_trace_repair_automation_members();
    install_text_automation_members();
    install_fabrication_automation_members();
    install_rout_automation_members();
    install_net_compare_automation_members();
    install_dfm_automation_members();
    install_drc_automation_members();
    install_netlist_automation_members();
    install_package_automation_members();
    install_query_automation_members();
    install_analysis_automation_members();
    install_render_automation_members();
    install_edit_automation_members();
    install_editing_automation_members();
    install_layer_boolean_members();
    install_svg_automation_members();
    install_geometry_aoi_automation_members();
    install_option_automation_members();
    install_selection_automation_members();
    install_stencil_automation_members();
}
