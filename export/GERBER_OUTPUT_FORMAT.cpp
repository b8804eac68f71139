/*
 * Builds the format record of one export run from an export kind and the user's settings, and
 * defines the two process-wide pointers to the run's records. gerber_output_format() starts from
 * the record's defaults and each case copies in just the options its kind takes, so a field that a
 * case leaves out keeps its default. The function sets neither pointer; it returns the record by
 * value.
 */
#include "export/GERBER_OUTPUT_FORMAT.h"

#include "database/database_units.h"

#include <algorithm>

GERBER_OUTPUT_FORMAT* g_gerber_format = nullptr;
EXPORT_RUN* g_export_run = nullptr;

GERBER_OUTPUT_FORMAT gerber_output_format(EXPORT_KIND kind, const GERBER_EXPORT_SETTINGS& s) {
    GERBER_OUTPUT_FORMAT f;
    f.kind = kind;
    f.misc_flags = kind == EXPORT_CUTTER ? 1 : s.misc_flags;
    f.lower_threshold = s.lower_threshold;
    f.upper_threshold = s.upper_threshold;
    switch (kind) {
    case EXPORT_CUTTER:
        f.field_flags = FIELD_BOTH_XY | FIELD_NEW_LINES | FIELD_STRIPS;
        f.coord = {0x0F, 3, 6};
        break;
    case EXPORT_X2: {
        f.field_flags = FIELD_D_EVERY_BLOCK | FIELD_NEW_LINES | FIELD_TWO_DIGIT | FIELD_STRIPS;
        // The published format allows no more than 6 decimals and no quadrant arcs.
        uint8_t decimals = static_cast<uint8_t>(std::min(db_unit_decimals(), 6));
        // 0x0F sets all four coordinate flags and 0x0B the same without COORD_METRIC. With a
        // resolution of 7 decimals, metric data is written as 5.6 and inch data as 4.6.
        f.coord = s.metric_data ? COORD_FORMAT_BYTES{0x0F, 5, decimals}
                                : COORD_FORMAT_BYTES{0x0B, 4, decimals};
        f.thermal_primitive = true;
        f.step_repeat_codes = true;
        f.warn_small = s.warn_small;
        f.warn_large = s.warn_large;
        break;
    }
    case EXPORT_BASIC_GERBER:
        f.field_flags = s.field_flags | FIELD_STRIPS;
        f.coord = s.coord;
        f.warn_small = s.warn_small;
        f.warn_large = s.warn_large;
        break;
    case EXPORT_RS274X:
    case EXPORT_MDA:
        // The no-arc-mode bit is dropped for these two kinds; basic Gerber passes it on from the
        // settings.
        f.field_flags = s.field_flags & ~FIELD_NO_ARC_MODE;
        f.fill_dcode = s.fill_dcode;
        f.coord = s.coord;
        f.negative_follow_up = s.negative_follow_up;
        f.warn_small = s.warn_small;
        f.warn_large = s.warn_large;
        f.thermal_primitive = s.thermal_primitive;
        f.step_repeat_codes = s.step_repeat_codes;
        f.time_stamp_header = s.time_stamp_header;
        f.layer_name = s.layer_name;
        f.shapes_as_outline = s.shapes_as_outline;
        break;
    default:
        break;
    }
    return f;
}
