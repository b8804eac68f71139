#include "gerber_nc_import/custom_shape_file.h"

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "foundation/CFolderUtils.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/units.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A shape file is one aperture: far below any real Gerber file.
constexpr size_t k_max_shape_file_bytes = 4u << 20;

// Keeps the aperture the reader defines for D code `wanted` (0: the first one defined).
class ShapeSink : public IgnoringImportSink {
public:
    explicit ShapeSink(int32_t wanted) : wanted_(wanted) {}
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool) override {
        if (!has_definition && (wanted_ == 0 || number == wanted_)) {
            defined = aperture;
            has_definition = true;
        }
        return true;
    }
    ReaderAperture defined;
    bool has_definition = false;

private:
    int32_t wanted_;
};

} // namespace

bool read_gerber_file_plainly(IImportSink& sink, const CString& path, const CString& shown) {
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    READER_FILE file;
    file.path = path;
    file.display_text = shown;
    file.quiet = 1;
    const IMPORT_TRANSFORM saved_transform = g_import_transform;
    g_import_transform = IMPORT_TRANSFORM{};
    bool read = false;
    try {
        GerberReader reader(sink, options, file);
        read = reader.ReadGerber();
    } catch (const KRV_EXC_BASE&) {
        read = false;
    } catch (const X2ComponentLayer&) {
        read = false;
    }
    g_import_transform = saved_transform;
    return read;
}

ShapeFileResult read_custom_shape_file(const CString& path, const CString& name, APERTURE& out,
                                       CString& form, CString* error) {
    auto fail = [&](const CString& why, ShapeFileResult result = ShapeFileResult::failed) {
        if (error)
            *error = why;
        return result;
    };
    std::string text;
    if (!read_limited_input_file(path.GetString(), k_max_shape_file_bytes, "custom shape file",
                                 text))
        return fail(c_format("Can't read custom shape file '%s'", path.GetString()));
    // The MDA form: "G04%APR,<units per inch>.%*", the definition "G04%A<n>:..." and "EOP".
    const bool mda = !text.empty() && (text[0] == 'G' || text[0] == 'g');
    std::string program;
    if (mda) {
        // Its comments are read as the aperture list of a small program of their own.
        if (text.find("APR") == std::string::npos)
            return fail(c_format("%s: error in shape", path.GetString()));
        program = "%FSLAX46Y46*%\n%MOIN*%\n" + text + "\nM02*\n";
    } else {
        const size_t macro = text.find("%AM");
        if (text.empty() || text[0] != '%' || macro == std::string::npos)
            return fail(c_format("%s: error in shape", path.GetString()));
        const size_t name_end = text.find_first_of("*%\r\n", macro + 3);
        const std::string macro_name = text.substr(macro + 3, name_end - macro - 3);
        if (macro_name.empty() || name_end == std::string::npos)
            return fail(c_format("%s: error in shape", path.GetString()));
        // The unit of the first line: "%MOMM" or "%MOIN" (fourth character), else the job's.
        const bool metric = text.size() > 3 && (text[3] == 'M' || text[3] == 'm')   ? true
                            : text.size() > 3 && (text[3] == 'I' || text[3] == 'i') ? false
                                                                                    : METRIC_UNITS;
        // The macro is read by the reader as the one aperture of a small program of its own.
        program = std::string("%FSLAX46Y46*%\n%MO") + (metric ? "MM" : "IN") + "*%\n" + text +
                  "\n%ADD10" + macro_name + "*%\nM02*\n";
    }
    TEMP_FOLDER_SCOPE scratch("shape");
    if (scratch.path().IsEmpty())
        return fail("No private temporary folder for reading a custom shape file");
    const std::string program_path = std::string(scratch.path().GetString()) + "/shape.gbr";
    {
        FILE* f = std::fopen(program_path.c_str(), "wb");
        const bool written =
            f && std::fwrite(program.data(), 1, program.size(), f) == program.size();
        if (!f || std::fclose(f) != 0 || !written)
            return fail(c_format("Can't write the working copy of '%s'", path.GetString()));
    }
    ShapeSink sink(mda ? 0 : 10);
    const bool read = read_gerber_file_plainly(sink, program_path.c_str(), path);
    APERTURE shape;
    if (!read || !sink.has_definition || !make_table_aperture(sink.defined, shape) ||
        shape.shape == k_shape_undefined || shape.shape >= k_shape_none)
        return fail(c_format("%s: error in shape", path.GetString()));
    if (!shape.convert_to_custom())
        return fail(c_format("%s: error in shape", path.GetString()));
    if (S_HEADER* header = shape.macro_header()) {
        std::memset(header->name, 0, sizeof header->name);
        std::strncpy(header->name, name.GetString(), 30);
        // A definition read from the MDA form is of the MDA type, and is written back in it.
        if (mda)
            header->mode = 1;
    }
    out = shape;
    form = mda ? "MDA" : "GerberX";
    return ShapeFileResult::read;
}
