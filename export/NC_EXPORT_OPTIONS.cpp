/*
 * Moves the NC export options between the application's settings and a plain NC_EXPORT_OPTIONS
 * record, and gives two groups of them a text form. Each text setter reads the whole record,
 * changes its local copy and stores it only once the full text has been accepted, so a refused
 * word leaves the settings as they were. The getters read the settings afresh on each call.
 */
#include "export/NC_EXPORT_OPTIONS.h"

#include "database/database_units.h"
#include "export/export_settings.h"
#include "foundation/ITEM_LIST.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const k_language_names[] = {"Excellon", "Wessel", "Sieb & Meyer", "Tyco SmartRouter"};
} // namespace

NC_EXPORT_OPTIONS nc_export_options() {
    using namespace settings_field;
    const APP_SETTINGS& s = g_app_settings;
    NC_EXPORT_OPTIONS o;
    o.format = s.get(nc_export_format);
    o.zero_set = s.get(nc_zero_set);
    o.g90_m71 = s.get(nc_g90_m71);
    o.parameter_flags = s.get(nc_parameter_flags);
    o.top_m = s.get(nc_top_m);
    o.bottom_m = s.get(nc_bottom_m);
    o.format1 = s.get(nc_format1);
    o.omit_mn = s.get(nc_omit_mn);
    o.negative_rout_diameters = s.get(nc_negative_rout_diameters);
    o.integer_feed = s.get(nc_integer_feed);
    o.g11_mode = s.get(nc_g11_mode);
    o.m16_mode = s.get(nc_m16_mode);
    o.rout_options = s.get(nc_rout_options);
    o.sieb_meyer_code = s.get(nc_sieb_meyer_code);
    o.sagitta = s.get(nc_rout_sagitta);
    o.character_coding = s.get(export_character_coding);
    return o;
}

// Stores the whole record, so a caller that wants to change one option must start from
// nc_export_options() or it overwrites the others.
void set_nc_export_options(const NC_EXPORT_OPTIONS& o) {
    using namespace settings_field;
    APP_SETTINGS& s = g_app_settings;
    s.set(nc_export_format, o.format);
    s.set(nc_zero_set, o.zero_set);
    s.set(nc_g90_m71, o.g90_m71);
    s.set(nc_parameter_flags, o.parameter_flags);
    s.set(nc_top_m, o.top_m);
    s.set(nc_bottom_m, o.bottom_m);
    s.set(nc_format1, o.format1);
    s.set(nc_omit_mn, o.omit_mn);
    s.set(nc_negative_rout_diameters, o.negative_rout_diameters);
    s.set(nc_integer_feed, o.integer_feed);
    s.set(nc_g11_mode, o.g11_mode);
    s.set(nc_m16_mode, o.m16_mode);
    s.set(nc_rout_options, o.rout_options);
    s.set(nc_sieb_meyer_code, o.sieb_meyer_code);
    s.set(nc_rout_sagitta, o.sagitta);
    // The coding is shared with the Gerber export; a value above 2 is stored as 0, so 3 becomes
    // plain ASCII.
    s.set(export_character_coding, uint8_t(o.character_coding <= 2 ? o.character_coding : 0));
}

const char* nc_export_language_name(int language) {
    return language >= 0 && language < 4 ? k_language_names[language] : "?";
}

CString drill_export_format_text() {
    const NC_EXPORT_OPTIONS o = nc_export_options();
    return CString(
        nc_format_text(o.format, o.character_coding, nc_export_language_name(o.format.language))
            .c_str());
}

bool set_drill_export_format(const char* text, CString* error) {
    NC_EXPORT_OPTIONS o = nc_export_options();
    std::string reason;
    // The position of a name in the table is its language number, so the order must match the
    // language enum. Decimals are limited to the database resolution and to 6 at most.
    const NC_FORMAT_WORDS words{k_language_names, 4, std::min(6, db_unit_decimals())};
    if (!set_nc_format_from_text(text, words, o.format, o.character_coding, nullptr, &reason)) {
        if (error)
            *error = reason.c_str();
        return false;
    }
    set_nc_export_options(o);
    return true;
}

CString export_rout_options_text() {
    const uint8_t bits = nc_export_options().rout_options;
    CString text;
    if (bits & ROUT_G40)
        text = "G40";
    if (bits & ROUT_ALL_G)
        text += text.IsEmpty() ? "AllG" : ", AllG";
    return text;
}

// The text replaces both options: a word that is missing clears its bit, and a null or empty text
// clears both and succeeds.
bool set_export_rout_options(const char* text, CString* error) {
    NC_EXPORT_OPTIONS o = nc_export_options();
    // The other rout bits survive: 0x1A loses ROUT_ALL_G and becomes 0x0A, and the word "G40" then
    // makes it 0x0B.
    uint8_t bits = uint8_t(o.rout_options & ~(ROUT_G40 | ROUT_ALL_G));
    ITEM_LIST list;
    list.text = text ? text : "";
    CString w;
    while (!list.text.IsEmpty()) {
        list.take_next(w);
        if (w.IsEmpty())
            continue;
        if (strcasecmp(w.GetString(), "G40") == 0) {
            bits |= ROUT_G40;
        } else if (strcasecmp(w.GetString(), "AllG") == 0) {
            bits |= ROUT_ALL_G;
        } else {
            if (error)
                error->Format("'%s' is no rout option word (G40, AllG)", w.GetString());
            return false;
        }
    }
    o.rout_options = bits;
    set_nc_export_options(o);
    return true;
}
