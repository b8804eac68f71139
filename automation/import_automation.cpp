/*
 * Carries out the import members on plain texts and layer numbers, mostly by handing them to the
 * readers. ImportGuess is ImportGuessEx without options; that one lets the file be classified and
 * then lays the script's options over the guess. ImportDirectory accepts a folder or an archive
 * and passes archives to ImportZip, which shares its "Zip=" notation. The option getters and
 * setters work on shared settings, so what they store outlasts the call.
 */
#include "automation/import_automation.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/GDS_TXT.h"
#include "importers/netlist_import.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace {

// The listing of what an import of the folder reads.
CString listing_of(const CString& folder) {
    ITEM_LIST list("\t");
    // Paths are joined by tabs, so commas and spaces inside a path do not split it.
    for (const IMPORT_ENTRY& entry : GetImportDirectoryInformation(folder.GetString(), false))
        list.add(entry.path.GetString());
    return list.text;
}

} // namespace

bool ImportEnv(const CString& file) {
    return read_environment(file, true, false, file);
}

bool ImportGuess(const CString& file, int layer) {
    return ImportGuessEx(file, layer, CString());
}

namespace {

constexpr int k_bad_option_error = 136;

// Always false, so a caller can report an item and leave in a single return statement.
bool refuse_option(const CString& item) {
    report_error(k_bad_option_error, item.GetString());
    return false;
}

// One "key=value" item of ImportGuessEx's options over the guessed format.
bool apply_guess_option(const CString& item, IMPORT_FILE_INFO& info) {
    // The first equals sign splits the item, and an item without one is refused. Fields of info
    // may already be changed when a later item fails; that is harmless only because ImportGuessEx
    // works on a local entry that it then drops.
    const int equals = item.Find('=');
    if (equals < 0)
        return refuse_option(item);
    CString key = item.Left(equals), value = item.Mid(equals + 1);
    key.Trim();
    value.Trim();
    if (key.CompareNoCase("Units") == 0) {
        if (value.CompareNoCase("Inch") == 0 || value.CompareNoCase("Inches") == 0)
            info.inches = true;
        else if (value.CompareNoCase("mm") == 0 || value.CompareNoCase("Metric") == 0)
            info.inches = false;
        else
            return refuse_option(item);
    } else if (key.CompareNoCase("Format") == 0) {
        // "I.D": integer and decimal digits, each 0 to 9, at least one digit in all.
        const std::string text = value.GetString();
        // The length is tested first, so the three characters can be read by index. "2.4" gives 2
        // and 4; "3.10" is refused for its length and "0.0" for having no digits. The casts matter
        // because isdigit is undefined for negative char values.
        if (text.size() != 3 || text[1] != '.' || !std::isdigit(uint8_t(text[0])) ||
            !std::isdigit(uint8_t(text[2])) || (text[0] == '0' && text[2] == '0'))
            return refuse_option(item);
        info.integer_digits = uint32_t(text[0] - '0');
        info.decimal_digits = uint32_t(text[2] - '0');
    } else if (key.CompareNoCase("Zeros") == 0) {
        // Which zeros the file leaves out.
        if (value.CompareNoCase("Leading") == 0)
            info.zero_handling = 1;
        else if (value.CompareNoCase("Trailing") == 0)
            info.zero_handling = 0;
        else
            return refuse_option(item);
    } else {
        return refuse_option(item);
    }
    // Reached only when an option was accepted, so an import without options keeps the value that
    // the classification gave.
    info.keep_format = true;
    return true;
}

} // namespace

bool ImportGuessEx(const CString& file, int layer, const CString& options) {
    CString rest = options;
    rest.Trim();
    // Zip archives and Gerber job files bring their own layers, whatever layer was asked.
    if (rest.IsEmpty()) {
        // Without options and without a layer, import_any_path decides everything. Options skip
        // this whole block, as they apply to a single classified file.
        if (layer <= 0)
            return import_any_path(file);
        // An empty optional means the file is neither archive nor job and goes on to the
        // classification. A contained false is a final answer: the import was tried and failed.
        if (const std::optional<bool> imported = import_if_archive_or_job(file))
            return *imported;
    }
    IMPORT_ENTRY entry;
    entry.path = file;
    // Must come before the options, which overwrite single fields of the format guessed here.
    if (!classify_import_entry(entry))
        return false;
    ITEM_LIST list(",");
    list.text = rest;
    while (!list.text.IsEmpty()) {
        CString item;
        list.take_next(item);
        // Empty items are passed over. The first bad item ends the call before import_entries, so
        // nothing has been read by then.
        if (!item.IsEmpty() && !apply_guess_option(item, entry.info))
            return false;
    }
    // Zero stands for no layer asked; negative numbers become 0 as well.
    entry.target_layer = layer > 0 ? layer : 0;
    return import_entries({entry});
}

bool ImportNetlist(const CString& file, int layer) {
    // The reader gets a number one higher than the caller's: layer 0 becomes 1.
    return import_netlist(file.GetString(), file, layer + 1);
}

bool ImportApertures(const CString& file) {
    return import_aperture_file(file, false);
}

bool ImportGDS_TXT(const CString& file, int layer) {
    return import_gds_txt_file(file, layer);
}

bool ImportGDS_TXTEx(const CString& file, int layer, bool group_polygons, bool keep_layer_numbers) {
    return import_gds_txt_file(file, layer, group_polygons, keep_layer_numbers);
}

bool ImportFromLayers() {
    // import_from_layers is given only the folder, so these globals are reset first; otherwise
    // values left by an earlier import would remain in force.
    g_import_kind = 0;
    g_import_flat = 0;
    return import_from_layers(current_directory(false));
}

CString zip_key(bool zip) {
    return zip ? "Zip" : "Directory";
}

CString zip_item(bool zip, const CString& text) {
    return zip_key(zip) + "=" + text;
}

// A "Zip" item comes first, then a "Directory" item, and a text with neither is itself the folder.
// The answer is empty on failure and otherwise names what was read.
CString ImportDirectory(const CString& text) {
    ITEM_LIST list(", ");
    list.text = text;
    const CString zip = list.find_value("Zip");
    // The key is put back in front of the archive name because ImportZip looks the name up under
    // "Zip" again.
    if (!zip.IsEmpty())
        return ImportZip(zip_item(true, zip)) ? zip : CString();
    CString folder = list.find_value("Directory");
    if (folder.IsEmpty())
        folder = text;
    if (!import_directory(folder))
        return CString();
    // An ODB++ job read as a whole lists no file at its top (they lie in its subfolders): the
    // folder names what was read, for an empty answer says that nothing was.
    const CString listing = listing_of(folder);
    return listing.IsEmpty() ? folder : listing;
}

CString import_zip_text(const CString& text) {
    // A text with a comma or with "Zip" at its start is taken as a finished item list; anything
    // else is a bare name, so "board.zip" becomes "Zip=board.zip".
    if (text.Find(',') < 0 && text.Left(3).CompareNoCase("Zip") != 0)
        return zip_item(true, text);
    return text;
}

bool ImportZip(const CString& text) {
    ITEM_LIST list(", ");
    list.text = import_zip_text(text);
    const CString archive = list.find_value("Zip");
    // A list without a "Zip" item, such as one that holds only other keys, ends here before any
    // archive is opened.
    if (archive.IsEmpty()) {
        show_error("ImportZip: no archive named in \"%s\"", text.GetString());
        return false;
    }
    return import_zip(archive);
}

CString DrillImportOptions() {
    return drill_import_options_text(g_nc_drill_settings);
}

bool SetDrillImportOptions(const CString& text) {
    return set_drill_import_options(g_nc_drill_settings, text);
}

CString ImportDXFUnits() {
    // The text is addressed by an offset and a size. The setter below must use the same pair, or
    // the two would work on different parts of the settings.
    return g_app_settings.get_text(settings_field::scale_text_offset,
                                   settings_field::scale_text_size);
}

void SetImportDXFUnits(const CString& text) {
    g_app_settings.set_text(settings_field::scale_text_offset, settings_field::scale_text_size,
                            text.GetString());
}

bool ImportDXFOverrideUnits() {
    return g_app_settings.get(settings_field::dxf_override_units) != 0;
}

void SetImportDXFOverrideUnits(bool on) {
    // Stored as a byte of 0 or 1; the getter takes any nonzero value as on.
    g_app_settings.set(settings_field::dxf_override_units, uint8_t(on ? 1 : 0));
}
