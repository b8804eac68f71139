#include "database/NC_FORMAT.h"

#include "foundation/units.h"

int NC_FORMAT::zero_mode() const {
    if (nc_flags & ALL_DIGITS)
        return 2;
    if (nc_flags & EXPLICIT_POINT)
        return 3;
    return format_flags & LEADING_ZEROS_OMITTED;
}

void NC_FORMAT::set_zero_mode(int mode) {
    nc_flags &= static_cast<uint8_t>(~(ALL_DIGITS | EXPLICIT_POINT));
    switch (mode) {
    case 2:
        nc_flags |= ALL_DIGITS;
        format_flags |= LEADING_ZEROS_OMITTED;
        break;
    case 3:
        nc_flags |= EXPLICIT_POINT;
        break;
    case 0:
        format_flags &= static_cast<uint8_t>(~LEADING_ZEROS_OMITTED);
        break;
    default:
        format_flags |= LEADING_ZEROS_OMITTED;
        break;
    }
}

uint8_t* default_nc_format(uint8_t record[3], bool metric) {
    record[0] = metric ? 7 : 3;
    record[1] = metric ? 5 : 4;
    // The decimals that show one database unit.
    record[2] = RESOLUTION == 1000 ? 7 : 6;
    return record;
}
