/*
 * Turns the saved option record and the process-only origin choice into the settings a Gerber
 * writer takes, and picks which Gerber kind the menu command writes. Both functions only read
 * shared state and return a value, so they can be called again whenever an export starts.
 */
#include "export/export_settings.h"

bool g_export_origin_absolute = true;
int g_export_flash_sequence = 0;
int g_export_cutter_pads = 0;

GERBER_EXPORT_SETTINGS gerber_export_settings() {
    const APP_SETTINGS& a = g_app_settings;
    GERBER_EXPORT_SETTINGS s;
    s.field_flags = a.get(settings_field::export_field_flags);
    s.misc_flags = a.get(settings_field::export_misc);
    const auto format = a.get(settings_field::gerber_export_format);
    s.coord = {format[0], format[1], format[2]};
    s.metric_data = (format[0] & COORD_METRIC) != 0;
    // The stored D code counts only while filling with traces is on; otherwise 0 goes out,
    // whatever number the record still holds.
    s.fill_dcode = a.get(settings_field::fill_with_traces)
                       ? uint32_t(a.get(settings_field::export_fill_dcode))
                       : 0;
    const uint8_t opt_a = a.get(settings_field::rs274x_options_a);
    const uint8_t opt_b = a.get(settings_field::rs274x_options_b);
    s.negative_follow_up = (opt_a & RS274X_A_FOLLOW_UP_CLEAR) ? 1 : 0;
    s.warn_small = (opt_a & RS274X_A_WARN_SMALL) != 0;
    s.warn_large = (opt_a & RS274X_A_WARN_LARGE) != 0;
    s.lower_threshold = a.get(settings_field::export_lower_threshold);
    s.upper_threshold = a.get(settings_field::export_upper_threshold);
    s.thermal_primitive = (opt_a & RS274X_A_THERMAL) != 0;
    s.step_repeat_codes = (opt_a & RS274X_A_STEP_REPEAT) != 0;
    s.time_stamp_header = (opt_a & RS274X_A_TIME_STAMP) != 0;
    s.layer_name = (opt_b & RS274X_B_LAYER_NAME) != 0;
    s.shapes_as_outline = (opt_b & RS274X_B_OUTLINE) != 0;
    const uint8_t coding = a.get(settings_field::export_character_coding);
    // Codings run from 0 to 2, so a stored 2 passes while a stored 3 becomes 0, none.
    s.character_coding = coding <= 2 ? coding : 0;
    s.absolute_origin = g_export_origin_absolute;
    return s;
}

EXPORT_KIND gerber_command_kind() {
    // X2 is tested first, so it wins when both bytes are set.
    if (g_app_settings.get(settings_field::gerber_x2))
        return EXPORT_X2;
    if (g_app_settings.get(settings_field::gerber_rs274d))
        return EXPORT_BASIC_GERBER;
    return EXPORT_RS274X;
}
