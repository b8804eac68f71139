#include "export/NC_EXPORT_OPTIONS.h"

#include "database/database_units.h"
#include "export/export_settings.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const k_language_names[] = {"Excellon", "Wessel", "Sieb & Meyer", "Tyco SmartRouter"};
const char* const k_coding_words[] = {"ASCII", "EBCDIC", "EIA"};
const char* const k_zero_words[] = {"Trailing", "Leading", "All", "Decimal"};

std::vector<std::string> words_of(const char* text) {
    std::vector<std::string> out;
    std::string word;
    for (const char* p = text ? text : "";; ++p) {
        if (*p == ',' || *p == '\0') {
            const size_t a = word.find_first_not_of(" \t");
            const size_t b = word.find_last_not_of(" \t");
            if (a != std::string::npos)
                out.push_back(word.substr(a, b - a + 1));
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    return out;
}

bool same_word(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

int index_of(const std::string& word, const char* const* table, int count) {
    for (int i = 0; i < count; ++i)
        if (same_word(word, table[i]))
            return i;
    return -1;
}

// "Left=3" style items: the key and its number; false when the word has another form.
bool key_number(const std::string& word, const char* key, int* out) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || strcasecmp(word.substr(0, eq).c_str(), key) != 0)
        return false;
    char* end = nullptr;
    const std::string n = word.substr(eq + 1);
    const long value = std::strtol(n.c_str(), &end, 10);
    *out = (end && *end == '\0' && !n.empty()) ? int(value) : -1;
    return true;
}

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
    s.set(export_character_coding, uint8_t(o.character_coding <= 2 ? o.character_coding : 0));
}

const char* nc_export_language_name(int language) {
    return language >= 0 && language < 4 ? k_language_names[language] : "?";
}

CString drill_export_format_text() {
    const NC_EXPORT_OPTIONS o = nc_export_options();
    const NC_FORMAT& f = o.format;
    CString text;
    text.Format("Left=%d, Right=%d, %s, %s, %s, %s, %s", int(f.integer_digits),
                int(f.decimal_digits), (f.format_flags & 0x02) ? "Absolute" : "Incremental",
                (f.format_flags & 0x04) ? "Metric" : "English",
                k_coding_words[o.character_coding <= 2 ? o.character_coding : 0],
                k_zero_words[f.zero_mode() & 3], nc_export_language_name(f.language));
    return text;
}

bool set_drill_export_format(const char* text, CString* error) {
    NC_EXPORT_OPTIONS o = nc_export_options();
    NC_FORMAT& f = o.format;
    const std::vector<std::string> words = words_of(text);
    const int max_digits = std::min(6, db_unit_decimals());
    for (const std::string& w : words) {
        int n = 0;
        if (key_number(w, "Left", &n) || key_number(w, "Right", &n)) {
            if (n < 0 || n > max_digits) {
                if (error)
                    error->Format("'%s': the digits must lie between 0 and %d", w.c_str(),
                                  max_digits);
                return false;
            }
            (same_word(w.substr(0, w.find('=')), "Left") ? f.integer_digits : f.decimal_digits) =
                uint8_t(n);
        } else if (const int zero = index_of(w, k_zero_words, 4); zero >= 0) {
            f.set_zero_mode(zero);
        } else if (same_word(w, "Incremental") || same_word(w, "Absolute")) {
            f.format_flags = uint8_t(same_word(w, "Absolute") ? (f.format_flags | 0x02)
                                                              : (f.format_flags & ~0x02));
        } else if (same_word(w, "English") || same_word(w, "Metric")) {
            f.format_flags = uint8_t(same_word(w, "Metric") ? (f.format_flags | 0x04)
                                                            : (f.format_flags & ~0x04));
        } else if (same_word(w, "Quadrant") || same_word(w, "360-Degree")) {
            f.format_flags = uint8_t(same_word(w, "360-Degree") ? (f.format_flags | 0x08)
                                                                : (f.format_flags & ~0x08));
        } else if (const int coding = index_of(w, k_coding_words, 3); coding >= 0) {
            o.character_coding = uint8_t(coding);
        } else if (index_of(w, k_language_names, 4) < 0) {
            if (error)
                error->Format("'%s' is no drill format word", w.c_str());
            return false;
        }
    }
    // The language last, as its own pass.
    for (const std::string& w : words)
        if (const int language = index_of(w, k_language_names, 4); language >= 0)
            f.language = uint8_t(language);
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

bool set_export_rout_options(const char* text, CString* error) {
    NC_EXPORT_OPTIONS o = nc_export_options();
    uint8_t bits = uint8_t(o.rout_options & ~(ROUT_G40 | ROUT_ALL_G));
    for (const std::string& w : words_of(text)) {
        if (same_word(w, "G40")) {
            bits |= ROUT_G40;
        } else if (same_word(w, "AllG")) {
            bits |= ROUT_ALL_G;
        } else {
            if (error)
                error->Format("'%s' is no rout option word (G40, AllG)", w.c_str());
            return false;
        }
    }
    o.rout_options = bits;
    set_nc_export_options(o);
    return true;
}
