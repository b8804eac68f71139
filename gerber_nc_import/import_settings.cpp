/*
 * Moves the Gerber, drill and NC reader options between the settings record and three process-wide
 * records, which the two directions share as their only state. Loading passes most values through
 * small range checks, so a bad byte costs only its own option, or its whole format triple, and the
 * rest still load. Saving writes the live values back without checking them, so a default that
 * replaced a bad value on load is what the next save stores. Both directions must name the same
 * fields and pack bits the same way. They run as load and save hooks once registration has been
 * called.
 */
#include "gerber_nc_import/import_settings.h"

#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"

namespace {

// A stored choice of `count` values; the default when the file holds another.
uint8_t choice(const APP_SETTINGS& s, Setting<uint8_t> field, uint8_t count, uint8_t fallback) {
    const uint8_t v = s.get(field);
    return v < count ? v : fallback;
}

// Folds any non-zero byte to 1, so a stored 255 loads as 1 and is saved back as 1.
uint8_t flag(const APP_SETTINGS& s, Setting<uint8_t> field) {
    return s.get(field) ? 1 : 0;
}

// Up to seven digits: the fine resolution's database unit has seven decimals.
GERBER_FORMAT format_of(const std::array<uint8_t, 3>& bytes, const GERBER_FORMAT& fallback) {
    // The three bytes stand or fall together: digits 2 and 8 reject the whole triple, so a valid
    // flag byte is never paired with fallback digits.
    if (bytes[0] > 0x0F || bytes[1] > 7 || bytes[2] > 7)
        return fallback;
    GERBER_FORMAT f;
    f.flags = bytes[0];
    f.integer_digits = bytes[1];
    f.decimal_digits = bytes[2];
    return f;
}

std::array<uint8_t, 3> bytes_of(const GERBER_FORMAT& f) {
    return {f.flags, f.integer_digits, f.decimal_digits};
}

} // namespace

void apply_import_settings(const APP_SETTINGS& s) {
    using namespace settings_field;
    // A default-constructed record supplies the fallbacks, so the defaults are defined in one
    // place, the type itself.
    const GERBER_IMPORT_SETTINGS d;
    GERBER_IMPORT_SETTINGS& g = g_gerber_import_settings;
    g.format = format_of(s.get(gerber_import_format), d.format);
    g.text_code = choice(s, gerber_text_code, 3, d.text_code);
    // The mask keeps bits 0, 1, 2, 5 and 6, the ones the field defines; a stored 0xFF loads as
    // 0x67.
    g.interpretation_flags = uint8_t(s.get(gerber_interpretation_flags) & 0x67);
    g.zero_length_setting = choice(s, gerber_zero_length_draws, 3, d.zero_length_setting);
    g.end_of_block = choice(s, gerber_end_of_block, 3, d.end_of_block);
    g.assume_d2_after_dcode = flag(s, gerber_assume_d2);
    // Checked by hand because this field is 32 bits wide and choice takes byte fields.
    const uint32_t m02 = s.get(gerber_data_after_m02);
    g.data_after_m02 = m02 < 3 ? m02 : d.data_after_m02;
    g.rs274x_flags = uint8_t(s.get(gerber_rs274x_flags) & 3);
    g.rotation_centre = choice(s, gerber_rotation_centre, 2, d.rotation_centre);
    g.negative_layer_start = choice(s, gerber_negative_start, 3, d.negative_layer_start);
    // One stored byte feeds two members: 13 gives import flags 5 and, from bit 3, polygon
    // correction 1. The save joins them again.
    const uint8_t aperture = s.get(aperture_import_flags);
    g.aperture_import_flags = uint8_t(aperture & 7);
    g.correct_self_intersections = (aperture & 8) ? 1 : 0;
    g.autoload_apertures = flag(s, autoload_apertures);
    g.pick_and_load_flags = s.get(pick_and_load_flags);
    g.map_c_to_n_on_drill = flag(s, map_c_to_n_on_drill);
    g.m00_handling = choice(s, gerber_m00, 3, d.m00_handling);

    const NC_DRILL_SETTINGS nd;
    NC_DRILL_SETTINGS& n = g_nc_drill_settings;
    const int32_t first = s.get(nc_first_new_dcode);
    n.first_new_dcode = nc_first_new_dcode_valid(first) ? first : nd.first_new_dcode;
    n.ignore_zero_set = flag(s, nc_ignore_zero_set);
    n.block_delete = choice(s, nc_block_delete, 3, nd.block_delete);
    n.m00 = choice(s, nc_m00, 3, nd.m00);
    n.format2 = flag(s, nc_format2);

    const NC_IMPORT_OPTIONS od;
    NC_IMPORT_OPTIONS& o = g_nc_import_options;
    const int8_t language = s.get(nc_language);
    // The field is signed, so the lower bound is needed too: a stored 0xFF reads as -1 and takes
    // the default.
    o.language = language >= 0 && language <= k_nc_language_pmj ? language : od.language;
    o.zero_flags = s.get(nc_zero_flags);
    o.format = format_of(s.get(nc_format), od.format);
    // Takes the value already checked for the drill record, so this must follow that check. The
    // drill record's copy is the one saved.
    o.first_new_dcode = n.first_new_dcode;
    const uint8_t coding = s.get(nc_import_character_coding);
    o.character_coding = coding <= 2 ? coding : 0;
}

void keep_import_settings(APP_SETTINGS& s) {
    using namespace settings_field;
    const GERBER_IMPORT_SETTINGS& g = g_gerber_import_settings;
    s.set(gerber_import_format, bytes_of(g.format));
    s.set(gerber_text_code, g.text_code);
    s.set(gerber_interpretation_flags, g.interpretation_flags);
    s.set(gerber_zero_length_draws, g.zero_length_setting);
    s.set(gerber_end_of_block, g.end_of_block);
    s.set(gerber_assume_d2, g.assume_d2_after_dcode);
    s.set(gerber_data_after_m02, g.data_after_m02);
    s.set(gerber_rs274x_flags, g.rs274x_flags);
    s.set(gerber_rotation_centre, g.rotation_centre);
    s.set(gerber_negative_start, g.negative_layer_start);
    // Masking to three bits keeps bit 3 free for the polygon flag: 5 with correction on is stored
    // as 13.
    s.set(aperture_import_flags,
          uint8_t((g.aperture_import_flags & 7) | (g.correct_self_intersections ? 8 : 0)));
    s.set(autoload_apertures, g.autoload_apertures);
    s.set(pick_and_load_flags, g.pick_and_load_flags);
    s.set(map_c_to_n_on_drill, g.map_c_to_n_on_drill);
    s.set(gerber_m00, g.m00_handling);

    const NC_DRILL_SETTINGS& n = g_nc_drill_settings;
    s.set(nc_first_new_dcode, n.first_new_dcode);
    s.set(nc_ignore_zero_set, n.ignore_zero_set);
    s.set(nc_block_delete, n.block_delete);
    s.set(nc_m00, n.m00);
    s.set(nc_format2, n.format2);

    keep_nc_import_format(s, g_nc_import_options);
}

// Leaves the first new D code alone, so storing a format does not touch that option.
void keep_nc_import_format(APP_SETTINGS& s, const NC_IMPORT_OPTIONS& o) {
    using namespace settings_field;
    s.set(nc_language, o.language);
    s.set(nc_zero_flags, o.zero_flags);
    s.set(nc_format, bytes_of(o.format));
    s.set(nc_import_character_coding, o.character_coding);
}

void register_import_settings_hooks() {
    // The static's initialiser runs on the first call only, so repeated calls cannot add the hooks
    // twice.
    static const bool registered = [] {
        APP_SETTINGS::add_load_hook(apply_import_settings);
        APP_SETTINGS::add_save_hook(keep_import_settings);
        return true;
    }();
    (void)registered;
}
