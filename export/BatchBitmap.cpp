#include "export/BatchBitmap.h"

#include "database/LYDESC.h"
#include "database/db_units.h"
#include "export/BmpOutput.h"
#include "foundation/c_number.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/input_files.h"
#include "platform/output_temporaries.h"
#include "view/RENDER_JOB.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>

BatchGerberImporter g_batch_gerber_importer;

namespace {

// Larger parameter files are not parameter files.
constexpr unsigned k_max_parameter_file = 1u << 20;
// Lines of a parameter file hold at most this many characters.
constexpr int k_max_parameter_line = 400;

bool same_path(const CString& a, const CString& b) {
    return same_file(normalise_separators(a), normalise_separators(b));
}

struct BatchParameters {
    CString gerber;
    CString output;
    // The frame's text, read once every line is known, so that "units" applies wherever it
    // stands in the file.
    CString frame_text;
    std::optional<lRECT> frame;
    bool resolution_given = false;
};

// The frame's text into database units; the error text, or empty. The one limit is the
// database's: every coordinate within +/-k_max_db_magnitude units, whatever the unit.
CString apply_frame(BatchParameters& params) {
    if (params.frame_text.IsEmpty())
        return CString();
    const CString& value = params.frame_text;
    const auto box = parse_box_normalised(value);
    for (int32_t v : box)
        if (v < -k_max_db_magnitude || v > k_max_db_magnitude)
            return "Invalid frame: " + value;
    if (box[2] <= box[0] || box[3] <= box[1])
        return "Invalid frame: " + value;
    params.frame = lRECT(box[0], box[1], box[2], box[3]);
    return CString();
}

// The report's text in printable characters: control bytes (but line ends and tabs) become
// "\xNN", so a hostile file name or block cannot reach the caller's terminal or parser raw.
CString printable(const CString& text) {
    CString out;
    const int n = text.GetLength();
    for (int i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A whole UTF-8 sequence stays as it is (file names may hold one).
        int length = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        for (int k = 1; k < length; ++k)
            if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 0;
        if (length > 1) {
            out += text.Mid(i, length);
            i += length;
            continue;
        }
        if (length == 0 || (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            out += c_format("\\x%02X", c);
        else
            out += char(c);
        ++i;
    }
    return out;
}

// A parameter line as a message shows it: at most the 400 characters a line may have.
CString shown_line(const CString& line) {
    return line.GetLength() <= k_max_parameter_line ? line
                                                    : line.Left(k_max_parameter_line) + "...";
}

// The text of a caught exception: its own, else the numbered error it already reported.
CString exception_text(const KRV_EXC_BASE& e) {
    const CString text = e.message();
    if (!text.IsEmpty())
        return text;
    return g_last_error_text.IsEmpty() ? CString("Unknown error") : g_last_error_text;
}

// Reads one "key=value" line into the parameters; the error text, or empty.
CString apply_line(const CString& line, const CString& parameter_path, BatchParameters& params,
                   BMP_OUTPUT_STATE& state) {
    const int eq = line.Find('=');
    CString key = eq < 0 ? line : line.Left(eq);
    key.TrimRight();
    CString value = eq < 0 ? CString() : line.Mid(eq + 1);
    value.Trim();
    if (key.CompareNoCase("Gerber") == 0) {
        params.gerber = full_path_name_based_on_model(value, parameter_path);
    } else if (key.CompareNoCase("output") == 0) {
        params.output = full_path_name_based_on_model(value, parameter_path);
    } else if (key.CompareNoCase("dpi") == 0 || key.CompareNoCase("dpcm") == 0) {
        const char* end = nullptr;
        const double v = c_strtod(value, &end);
        const bool read = end && end != value.GetString() && *end == '\0';
        if (!read || !(v >= k_bmp_min_resolution && v <= k_bmp_max_resolution))
            return "Invalid resolution: " + value +
                   c_format("\nResolution must be between %g and %g", k_bmp_min_resolution,
                            k_bmp_max_resolution);
        state.resolution = v;
        state.per_centimetre = key.CompareNoCase("dpcm") == 0;
        params.resolution_given = true;
    } else if (key.CompareNoCase("units") == 0) {
        int unit = find_unit_keyword(value);
        if (unit < 0) {
            int used = 0;
            unit = parse_unit_word(value, &used);
            if (used != value.GetLength())
                unit = -1;
        }
        if (!is_valid_unit(unit))
            return "Unknown units: " + value;
        set_display_unit(unit);
    } else if (key.CompareNoCase("frame") == 0) {
        params.frame_text = value.IsEmpty() ? CString(" ") : value;
    } else {
        return "Unknown parameter: " + shown_line(line);
    }
    return CString();
}

// Reads and applies the parameter file; the error text, or empty.
CString read_parameters(const CString& path, BatchParameters& params, BMP_OUTPUT_STATE& state) {
    const CString problem = input_file_problem(path);
    if (!problem.IsEmpty())
        return format_message(true, 25, "read", path.GetString()) + ": " + problem;
    if (file_size(path) > long(k_max_parameter_file))
        return format_message(true, 25, "read", path.GetString()) +
               c_format(": larger than %u bytes, so no parameter file", k_max_parameter_file);
    CString text;
    if (!read_small_file(path, text, k_max_parameter_file))
        return format_message(true, 25, "read", path.GetString()) + ": " + std::strerror(errno);
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find('\n', start);
        if (end < 0)
            end = text.GetLength();
        CString line = text.Mid(start, end - start);
        start = end + 1;
        line.TrimRight("\r");
        if (line.IsEmpty())
            continue;
        CString error = apply_line(line, path, params, state);
        if (!error.IsEmpty())
            return error;
    }
    const CString frame_error = apply_frame(params);
    if (!frame_error.IsEmpty())
        return frame_error;
    if (params.gerber.IsEmpty())
        return "Missing \"Gerber=\" directive";
    if (params.output.IsEmpty())
        return "Missing \"output=\" directive";
    return CString();
}

// What must hold before the Gerber is read: the inputs readable regular files, the output
// neither one of them nor a folder, a frame's bitmap within the size limit. The error, or empty.
CString check_files(const CString& parameter_path, const BatchParameters& params,
                    const BMP_OUTPUT_STATE& state) {
    for (const CString& input : {params.gerber, parameter_path})
        if (same_path(params.output, input))
            return c_format("Output '%s' is the input file '%s': nothing was written",
                            params.output.GetString(), input.GetString());
    if (is_directory(params.output))
        return c_format("Output '%s' is a folder", params.output.GetString());
    const CString problem = input_file_problem(params.gerber);
    if (!problem.IsEmpty())
        return format_message(true, 25, "read", params.gerber.GetString()) + ": " + problem;
    if (params.frame) {
        const CString size = bmp_size_problem(*params.frame, state.dots_per_inch());
        if (!size.IsEmpty())
            return size;
    }
    return CString();
}

// The error of a failed import: the numbered error it reported, else the reader's problems.
CString import_failure(const CString& gerber, const BATCH_IMPORT_RESULT& result) {
    if (g_last_error_code > 0 && !g_last_error_text.IsEmpty())
        return g_last_error_text;
    CString text = c_format("The import of '%s' failed", gerber.GetString());
    for (const CString& problem : result.problems)
        text += "\n" + problem;
    return text;
}

} // namespace

BATCH_IMPORT_RESULT import_gerber_for_batch(const CString& path) {
    BATCH_IMPORT_RESULT result;
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    g_import_flat = 0;
    // The dispatcher gives layer 1 the polarity of the image just read, as on every road.
    result.imported = import_gerber_file(path, 1, &result.problems);
    result.format_found = has_gerber_format_directive(path);
    return result;
}

void install_gerber_batch_importer() {
    g_batch_gerber_importer = import_gerber_for_batch;
}

CString bmp_report_path(const CString& output, const CString& gerber, const CString& parameters) {
    CString report = with_extension(output.IsEmpty() ? parameters : output, "txt");
    if (same_path(report, gerber) || same_path(report, parameters) || same_path(report, output))
        report += ".rep";
    return report;
}

bool run_bmp_parameter_file(const char* path_text) {
    const time_t run_start = std::time(nullptr);
    report_error(0);
    CString path = path_text ? path_text : "";
    path.Remove('"');
    BatchParameters params;
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.set_colour_choice(1);
    CString error = read_parameters(path, params, state);
    if (error.IsEmpty())
        error = check_files(path, params, state);
    if (error.IsEmpty() && !g_batch_gerber_importer)
        error = "No Gerber import is available";
    // An earlier run killed while it wrote left its temporary beside the output.
    if (error.IsEmpty())
        remove_stale_output_temporaries(folder_of(params.output), run_start);
    std::vector<CString> warnings;
    if (error.IsEmpty()) {
        try {
            const BATCH_IMPORT_RESULT result = g_batch_gerber_importer(params.gerber);
            warnings = result.problems;
            if (!result.imported)
                error = import_failure(params.gerber, result);
            else if (!result.format_found)
                error = "Input is not a Gerber Extended file. Format directive (FS...) not found.";
            else if (!params.frame && layers_extent(bmp_layers(0, false)).is_inverted())
                error =
                    c_format("Nothing to draw: '%s' holds no elements", params.gerber.GetString());
            else if (!render_to_bmp(state, params.output, params.frame ? &*params.frame : nullptr,
                                    false))
                // The renderer showed why.
                error = g_last_error_text.IsEmpty() ? CString("Bitmap generation failed")
                                                    : g_last_error_text;
        } catch (const KRV_EXC_BASE& e) {
            error = exception_text(e);
            report_caught_exception(e);
        } catch (const std::bad_alloc&) {
            error = "Insufficient memory";
            show_error_text(error);
        } catch (const std::exception& e) {
            error = e.what();
            report_std_exception(e);
        }
    }
    // The caller of an unattended run reads the report, a person at the console the error text;
    // exceptions were shown by their reporters already.
    if (!error.IsEmpty() && error != g_last_error_text)
        show_error_text(error);
    const CString report = bmp_report_path(params.output, params.gerber, path);
    CString text;
    if (error.IsEmpty())
        text = c_format("OK\nOutput in %s", params.output.GetString());
    else
        text = "Error\n" + error;
    // What the reader met: beside a success, so that "OK" never hides it; beside an error, as
    // where it went wrong.
    std::erase_if(warnings, [&](const CString& w) { return error.Find(w) >= 0; });
    if (!warnings.empty()) {
        text += c_format("\nWarnings (%zu):", warnings.size());
        for (const CString& warning : warnings)
            text += "\n" + warning;
    }
    if (!write_text_file(report, printable(text)))
        report_file_write_error(report);
    return error.IsEmpty();
}
