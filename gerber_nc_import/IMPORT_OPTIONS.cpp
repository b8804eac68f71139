/*
 * Turns the user's import settings into the option record the readers consult, translating the
 * encoding of the option pages into flag bits and reader codes. During static initialisation the
 * settings are also tied to the job-file and settings-file code. init_gerber_options does the full
 * copy, and check_gerberx_options runs it before it considers asking. refresh_polygon_options
 * renews just the two polygon fields, so adjustments made for the current file survive it.
 */
#include "gerber_nc_import/IMPORT_OPTIONS.h"

#include "database/job_setup_records.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_settings.h"

IMPORT_OPTIONS g_import_options;
// The job-file pointers set below address bytes inside this object, so settings must be changed in
// place.
GERBER_IMPORT_SETTINGS g_gerber_import_settings;

namespace {
// Job files carry these two option bytes in their edit options.
const bool g_job_option_bytes_linked =
    (g_job_import_interpretation_flags = &g_gerber_import_settings.interpretation_flags,
     g_job_pick_and_load_flags = &g_gerber_import_settings.pick_and_load_flags, true);
// The settings file carries them all.
const bool g_import_settings_hooked = (register_import_settings_hooks(), true);

// A stored 1 gives 1; every other stored value counts as 0.
uint8_t well_forming_method() {
    return g_app_settings.get(settings_field::polygon_wf_method) == 1 ? 1 : 0;
}
} // namespace

void init_gerber_options(IMPORT_OPTIONS& r, bool defaults) {
    // These four belong to a single file and are cleared in both modes, so nothing carries over
    // from the file read before.
    r.set(k_import_keep_given_format, false);
    r.set(k_import_layer_names_without_folder, false);
    r.x2_file = 0;
    r.comment_handler = nullptr;
    if (defaults) {
        // Together with the two bits cleared above, the two masks cover every flag bit, so the
        // result does not depend on the earlier flags.
        r.flags &=
            ~(k_import_macro_rotation_clockwise | k_import_isolated_d01_is_draw |
              k_import_d03_modal | k_import_d04_to_d09_allowed | k_import_autoload_apertures |
              k_import_ln_sets_layer_name | k_import_names_relative_to_import_folder);
        r.flags |= k_import_keep_all_flashes | k_import_inexact_arcs_move_centre |
                   k_import_auto_transcode | k_import_names_relative_to_cwd;
        r.data_after_m02 = 0;
        r.rotation_centre = 1;
        r.negative_layer_start = 2;
        r.m00_handling = 2;
        r.end_of_block = 0;
        r.correct_self_intersections = 0;
        r.well_forming_method = 0;
        r.assume_d2_after_dcode = 1;
        r.map_c_to_n_on_drill = 1;
        r.zero_length_draws = 2;
        r.text_code = 0;
        // Leaves before the format is copied: the record keeps the format it had.
        return;
    }
    const GERBER_IMPORT_SETTINGS& s = g_gerber_import_settings;
    const uint8_t in = s.interpretation_flags;
    r.set(k_import_macro_rotation_clockwise, s.rs274x_flags & 1);
    // The bit positions differ from those of the record's flags. The initial 0x60 is 0x20 + 0x40:
    // all flashes kept and inexact arcs moved, with the three D-code bits off.
    r.set(k_import_isolated_d01_is_draw, in & 4);
    r.set(k_import_keep_all_flashes, in & 0x20);
    r.set(k_import_d03_modal, in & 1);
    r.set(k_import_d04_to_d09_allowed, in & 2);
    r.set(k_import_inexact_arcs_move_centre, in & 0x40);
    r.set(k_import_autoload_apertures, s.autoload_apertures != 0);
    r.set(k_import_auto_transcode, s.pick_and_load_flags & 8);
    r.set(k_import_ln_sets_layer_name, s.rs274x_flags & 2);
    r.set(k_import_names_relative_to_cwd, s.directory_options & 2);
    r.set(k_import_names_relative_to_import_folder, s.directory_options & 1);
    r.data_after_m02 = s.data_after_m02;
    r.rotation_centre = s.rotation_centre;
    r.negative_layer_start = s.negative_layer_start;
    r.m00_handling = s.m00_handling;
    r.end_of_block = s.end_of_block;
    r.correct_self_intersections = s.correct_self_intersections;
    r.well_forming_method = well_forming_method();
    r.assume_d2_after_dcode = s.assume_d2_after_dcode;
    r.map_c_to_n_on_drill = s.map_c_to_n_on_drill;
    // The page counts the other way round: 0, 1, 2 become 2, 1, 0, and larger values also become
    // 0.
    r.zero_length_draws = s.zero_length_setting == 0 ? 2 : s.zero_length_setting == 1 ? 1 : 0;
    r.text_code = s.text_code < 3 ? s.text_code : 0;
    r.format = s.format;
}

void check_gerberx_options(IMPORT_OPTIONS& r, uint32_t import_kind) {
    init_gerber_options(r, false);
    if (g_verbosity != 2 || import_kind != 0)
        return;
    // Neither condition holds for the default values, so unchanged settings raise no question.
    if (r.has(k_import_macro_rotation_clockwise) || r.rotation_centre != 1)
        ask_warning_or_abort(87, 1);
}

void refresh_polygon_options(IMPORT_OPTIONS& r) {
    r.correct_self_intersections = g_gerber_import_settings.correct_self_intersections;
    r.well_forming_method = well_forming_method();
}
