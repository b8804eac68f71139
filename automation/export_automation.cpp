/*
 * Turns the text arguments of a script's export call into an export run. Export looks at the first
 * letter of the format: the netlist and geometry letters go straight to their own writers, and any
 * other text becomes a kind number and then a request that export_kind fills from the settings,
 * the cursor and the layer list. The two option functions translate one text item to and from two
 * stored settings. The runs happen inside run_guarded with a result that starts as false, so an
 * export cut short by an exception answers false.
 */
#include "automation/export_automation.h"

#include "analyses/drc/netlist_extraction.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "export/export_settings.h"
#include "export/geometry_file.h"
#include "export/gerber_export.h"
#include "foundation/exceptions.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "importers/GDS_TXT.h"
#include "view/view_window_ops.h"

#include <cctype>
#include <strings.h>

// Mostly the first letter alone decides, so "Gerber" and "G" both give EXPORT_RS274X. N and P fall
// to the default and give -1, which is why Export must deal with them before it asks here.
int export_kind_of_format(const char* format) {
    if (!format || !*format)
        return -1;
    switch (std::toupper(static_cast<unsigned char>(format[0]))) {
    case 'B':
        return EXPORT_BASIC_GERBER;
    case 'D': {
        // For a one-letter "D" this reads the terminating zero, which matches neither P nor X, so
        // the result is EXPORT_NC.
        const int next = std::toupper(static_cast<unsigned char>(format[1]));
        return next == 'P' ? EXPORT_DPF : next == 'X' ? EXPORT_DXF : EXPORT_NC;
    }
    case 'G':
        return strcasecmp(format, "GerberX2") == 0 ? EXPORT_X2 : EXPORT_RS274X;
    case 'H':
        return EXPORT_CUTTER;
    case 'M':
        return EXPORT_MDA;
    default:
        return -1;
    }
}

namespace {

// Both refusals come before mark_picked, so a refused list leaves the picked layers as they were.
bool export_kind(const char* file_name, int kind, const char* layers, const char* folder) {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, layers);
    // A script that names no layer, or only layers without data, is told so: an empty file
    // answered true would pass for the layer it meant.
    if (set.count() == 0) {
        show_error("Export: \"%s\" is no list of layers", layers ? layers : "");
        return false;
    }
    // One listed layer with data is enough; empty layers beside it do not stop the export. The
    // search ends at the first hit.
    bool any_data = false;
    for (int layer = 1; layer <= 255 && !any_data; ++layer)
        any_data = set.contains(layer) && layer_has_data(layer);
    if (!any_data) {
        show_error("Export: no data on the layers \"%s\": nothing was written",
                   layers ? layers : "");
        return false;
    }
    // The picks must be set before picked_export_layers gathers them for the request below.
    mark_picked(set);
    GERBER_EXPORT_REQUEST request;
    request.kind = EXPORT_KIND(kind);
    request.settings = gerber_export_settings();
    request.origin = request.settings.absolute_origin ? lPOINT(0, 0) : view_cursor();
    request.layers = picked_export_layers();
    request.all_layers = job_export_layers();
    const CString name = file_name ? CString(file_name) : CString();
    const CString default_folder = folder && *folder ? CString(folder) : current_directory(false);
    if (name.IsEmpty()) {
        request.folder = default_folder;
    } else {
        // A folder inside the file name wins over the folder argument; a bare name goes into the
        // default folder.
        const CString name_folder = folder_of(name);
        request.folder = name_folder.IsEmpty() ? default_folder : name_folder;
        request.name = file_name_of(name);
    }
    return export_layers(request).ok;
}

} // namespace

bool Export(const char* file_name, const char* format, const char* layers, const char* folder) {
    bool ok = false;
    run_guarded([&] {
        const char first = format ? char(std::toupper(static_cast<unsigned char>(*format))) : 0;
        // The layer list and folder play no part in a netlist export, and an empty file name is
        // passed on as null.
        if (first == 'N') {
            CString message;
            ok = export_raster_netlist(false, file_name && *file_name ? file_name : nullptr,
                                       message);
            return;
        }
        if (first == 'P') {
            ok = export_geometry_files(file_name, layers, false);
            return;
        }
        const int kind = export_kind_of_format(format);
        if (kind < 0) {
            report_error(136, format ? format : "");
            return;
        }
        ok = export_kind(file_name, kind, layers, folder);
    });
    return ok;
}

// Filling with traces takes precedence over the strips flag and reads as an empty text. Handing
// that empty text back to SetExportGBXOptions succeeds and changes nothing.
CString ExportGBXOptions() {
    if (g_app_settings.get(settings_field::fill_with_traces))
        return CString();
    const bool strips = g_app_settings.get(settings_field::export_field_flags) & FIELD_STRIPS;
    return strips ? "PolyHolesAsScratch=False" : "PolyHolesAsScratch=True";
}

// The whole text is parsed before the first setting is written, so a bad item after a good one
// changes nothing. Empty items between commas are skipped, and of repeated items the last one
// counts.
bool SetExportGBXOptions(const char* text) {
    CString rest = text ? text : "";
    bool scratch = false, any = false;
    while (!rest.IsEmpty()) {
        CString item;
        cut_token(item, ",", rest);
        item.Trim();
        if (item.IsEmpty())
            continue;
        CString key = item_key(item);
        key.Trim();
        CString value = item_value(item);
        value.Trim();
        if (key.CompareNoCase("PolyHolesAsScratch") != 0 || value.IsEmpty()) {
            report_error(136, item.GetString());
            return false;
        }
        // The value is known to be non-empty here. For example "yes" gives Y, so scratch is true,
        // FIELD_STRIPS is cleared below and the text reads back as "PolyHolesAsScratch=True".
        const char c = char(std::toupper(static_cast<unsigned char>(value[0])));
        scratch = c == 'T' || c == 'Y';
        any = true;
    }
    if (!any)
        return true;
    g_app_settings.set(settings_field::fill_with_traces, 0);
    // Only the FIELD_STRIPS bit may change; the other bits of this byte are written back as read.
    const uint8_t flags = g_app_settings.get(settings_field::export_field_flags);
    g_app_settings.set(settings_field::export_field_flags,
                       scratch ? uint8_t(flags & ~FIELD_STRIPS) : uint8_t(flags | FIELD_STRIPS));
    return true;
}

bool ExportGDS_TXT(const char* layers, const char* file_name) {
    bool ok = false;
    run_guarded([&] { ok = export_gds_txt_layers(layers, file_name); });
    return ok;
}
