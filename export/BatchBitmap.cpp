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

#include <sys/stat.h>

#include <cmath>
#include <optional>

BatchGerberImporter g_batch_gerber_importer;

namespace {

// Larger parameter files are not parameter files.
constexpr unsigned k_max_parameter_file = 1u << 20;

bool same_path(const CString& a, const CString& b) {
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const CString na = normalise_separators(a), nb = normalise_separators(b);
    if (na == nb)
        return true;
    struct stat sa {
    }, sb{};
    return ::stat(na, &sa) == 0 && ::stat(nb, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

struct BatchParameters {
    CString gerber;
    CString output;
    std::optional<lRECT> frame;
    bool resolution_given = false;
};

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
        const auto box = parse_box_normalised(value);
        for (int32_t v : box)
            if (v < -k_max_db_magnitude || v > k_max_db_magnitude)
                return "Invalid frame: " + value;
        if (box[2] <= box[0] || box[3] <= box[1])
            return "Invalid frame: " + value;
        params.frame = lRECT(box[0], box[1], box[2], box[3]);
    } else {
        return "Unknown parameter: " + line;
    }
    return CString();
}

// Reads and applies the parameter file; the error text, or empty.
CString read_parameters(const CString& path, BatchParameters& params, BMP_OUTPUT_STATE& state) {
    CString text;
    if (!read_small_file(path, text, k_max_parameter_file))
        return format_message(true, 25, "read", path.GetString());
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
    if (params.gerber.IsEmpty())
        return "Missing \"Gerber=\" directive";
    if (params.output.IsEmpty())
        return "Missing \"output=\" directive";
    return CString();
}

} // namespace

BATCH_IMPORT_RESULT import_gerber_for_batch(const CString& path) {
    BATCH_IMPORT_RESULT result;
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    result.imported = import_gerber_file(path, 1);
    // Layer 1 takes the polarity of the image just read: a negative image from an earlier run
    // must not stay on it.
    if (result.imported) {
        if (g_import_sink.layer_negative())
            layer_desc(1).state |= LAYER_NEGATIVE;
        else
            layer_desc(1).state &= ~LAYER_NEGATIVE;
    }
    result.format_found = has_gerber_format_directive(path);
    return result;
}

void install_gerber_batch_importer() {
    g_batch_gerber_importer = import_gerber_for_batch;
}

CString bmp_report_path(const CString& output, const CString& gerber, const CString& parameters) {
    CString report = with_extension(output.IsEmpty() ? parameters : output, "txt");
    if (same_path(report, gerber) || same_path(report, parameters))
        report += ".rep";
    return report;
}

bool run_bmp_parameter_file(const char* path_text) {
    report_error(0);
    CString path = path_text ? path_text : "";
    path.Remove('"');
    BatchParameters params;
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.set_colour_choice(1);
    CString error = read_parameters(path, params, state);
    bool imported = false;
    bool rendered = false;
    if (error.IsEmpty() && !g_batch_gerber_importer)
        error = "No Gerber import is available";
    if (error.IsEmpty()) {
        try {
            const BATCH_IMPORT_RESULT result = g_batch_gerber_importer(params.gerber);
            imported = result.imported;
            if (imported && !result.format_found)
                error = "Input is not a Gerber Extended file. Format directive (FS...) not found.";
            else if (imported)
                rendered = render_to_bmp(state, params.output,
                                         params.frame ? &*params.frame : nullptr, false);
        } catch (const KRV_EXC_BASE& e) {
            imported = false;
            error = e.message();
            report_caught_exception(e);
        } catch (const std::exception& e) {
            imported = false;
            error = e.what();
            report_std_exception(e);
        }
        // A bitmap that could not be made is a failure, never "OK".
        if (error.IsEmpty() && imported && !rendered)
            error = "Bitmap generation failed";
    }
    if (error.IsEmpty() && !rendered) {
        if (g_last_error_code != 0 && !g_last_error_text.IsEmpty())
            error = g_last_error_text;
        else
            error = "Unknown error";
    }
    // The caller of an unattended run reads the report, a person at the console the error text;
    // exceptions were shown by their reporters already.
    if (!error.IsEmpty() && error != g_last_error_text)
        show_error_text(error);
    const CString report = bmp_report_path(params.output, params.gerber, path);
    const CString text = error.IsEmpty() ? c_format("OK\nOutput in %s", params.output.GetString())
                                         : "Error\n" + error;
    if (!write_text_file(report, text))
        report_file_write_error(report);
    return error.IsEmpty();
}
