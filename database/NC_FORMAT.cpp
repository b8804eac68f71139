#include "database/NC_FORMAT.h"

#include "foundation/units.h"

int NC_FORMAT::zero_mode() const {
    if (nc_flags & k_all_digits)
        return 2;
    if (nc_flags & k_explicit_point)
        return 3;
    return format_flags & k_leading_zeros_omitted;
}

void NC_FORMAT::set_zero_mode(int mode) {
    nc_flags &= static_cast<uint8_t>(~(k_all_digits | k_explicit_point));
    switch (mode) {
    case 2:
        nc_flags |= k_all_digits;
        format_flags |= k_leading_zeros_omitted;
        break;
    case 3:
        nc_flags |= k_explicit_point;
        break;
    case 0:
        format_flags &= static_cast<uint8_t>(~k_leading_zeros_omitted);
        break;
    default:
        format_flags |= k_leading_zeros_omitted;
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
