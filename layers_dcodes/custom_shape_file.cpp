/*
 * Builds the macro text of a custom aperture and writes it to a file named after the macro. Name
 * and mode are checked before the output file is opened, so a refusal there touches no file.
 */
#include "layers_dcodes/custom_shape_file.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/aperture_primitives.h"
#include "export/gerber_blocks.h"
#include "export/macro_primitives.h"
#include "export/output_files.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <cstring>

namespace {

CString macro_name(const APERTURE& a) {
    const S_HEADER* h = a.shape == k_shape_custom ? a.macro_header() : nullptr;
    if (!h)
        return CString();
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // still read correctly.
    return CString(h->name, static_cast<int>(strnlen(h->name, sizeof h->name)));
}

} // namespace

bool custom_shape_file_name_ok(const char* name, CString* why) {
    auto refuse = [&](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (!name || !*name)
        return refuse("the name is empty");
    if (*name == '<')
        return refuse("the name stands for no file");
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return refuse("the name is a folder");
    for (const char* p = name; *p; ++p) {
        // With a signed char, bytes from 128 up would be negative and be refused as control
        // characters by the test below 32.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\')
            return refuse("the name holds a path separator");
        if (c == '*' || c == '?')
            return refuse("the name holds a wildcard");
        if (c < 32 || c == 127)
            return refuse("the name holds a control character");
    }
    // A name such as "C:part" holds no separator and passes the loop, but its second character
    // marks a drive.
    if (std::strlen(name) >= 2 && name[1] == ':')
        return refuse("the name is an absolute path");
    return true;
}

CString custom_aperture_macro_text(const DIX_DESC& entry, CString* name) {
    // Set before the shape test, so a caller gets an empty name for any other shape instead of an
    // old value.
    if (name)
        *name = macro_name(entry.aperture);
    if (entry.aperture.shape != k_shape_custom)
        return CString();
    const std::string body = custom_aperture_macro_body_text(entry);
    // The macro is named here by unit and D-code number, not by its header name: D12 gives
    // "%AMMD012" in metric units and "%AMID012" otherwise.
    return format_cstring("%%AM%cD%03d", METRIC_UNITS ? 'M' : 'I', entry.number) +
           CString(body.c_str());
}

bool write_custom_shape_file(const DIX_DESC& entry, bool as_box, const char* folder) {
    const S_HEADER* h =
        entry.aperture.shape == k_shape_custom ? entry.aperture.macro_header() : nullptr;
    if (!h)
        return false;
    const CString name = macro_name(entry.aperture);
    CString why;
    if (!custom_shape_file_name_ok(name, &why)) {
        report_error(58, name.GetString());
        show_status("D%d: %s", entry.number, why.GetString());
        return false;
    }
    if (h->mode == 1) {
        show_error("D%d: writing the MDA form of custom shape files is not built yet",
                   entry.number);
        return false;
    }
    CString path = name;
    if (folder && *folder) {
        path = folder;
        // Folders "out" and "out/" both lead to "out/" plus the name.
        if (path.Right(1) != "/")
            path += "/";
        path += name;
    }
    const CString text = custom_aperture_macro_text(entry, nullptr);
    if (!open_output_file(path, 0))
        return false;
    write_text(text.GetString());
    // Success is reported only after the file has closed without error.
    if (!close_output_file(path))
        return false;
    show_info_or_status(as_box, "D%d shape written to file '%s'", entry.number, path.GetString());
    return true;
}
