/*
 * Checks the conversion from mils to database units, the text form of lengths in the user unit,
 * and the flags and defaults of the NC coordinate format. Lengths depend on the global resolution
 * and unit system, so a UnitsScope sets these before each group of checks.
 */
#include "database/db_lengths.h"

#include "database/NC_FORMAT.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(DbLengths, MilTolerancesFollowResolutionAndUnitSystem) {
    {
        UnitsScope units(1000, k_unit_inch);
        EXPECT_EQ(to_db_units(0.01), 100);
        // -0.00005 mil is half a unit and rounds away from zero to -1; 0.00004 is 0.4 of a unit
        // and gives 0. Values beyond 32 bits stop at the ends of the integer range.
        EXPECT_EQ(to_db_units(-0.00005), -1);
        EXPECT_EQ(to_db_units(0.00004), 0);
        EXPECT_EQ(to_db_units(1e30), 0x7FFFFFFF);
        EXPECT_EQ(to_db_units(-1e30), static_cast<int32_t>(0x80000000));
    }
    {
        UnitsScope units(1000, k_unit_mm);
        // A mil is 25.4 microns, which is 25,400 units of one nanometre.
        EXPECT_EQ(to_db_units(1.0), 25400);
    }
    {
        UnitsScope units(100, k_unit_mil);
        EXPECT_EQ(to_db_units(5), 5000);
    }
}

TEST(DbLengths, FormatsInTheCurrentUserUnit) {
    UnitsScope units(1000, k_unit_mm);
    // A factor of 1000 database units per user unit with 6 decimals.
    g_user_unit_factor = 1000;
    g_user_unit_decimals = 6;
    EXPECT_EQ(format_db_length(12500), "12.5");
    EXPECT_EQ(format_db_length(0), "0");
    EXPECT_EQ(format_db_length(-1), "-0.001");
    EXPECT_EQ(format_db_length_d(0.0004), "0");
    // A value that rounds to zero is written without a minus sign.
    EXPECT_EQ(format_db_length_d(-0.0004), "0");
    // Replaces the factor set by hand above: a millimetre now has 1,000,000 units.
    set_display_unit(k_unit_mm);
    EXPECT_EQ(format_db_length(1234567), "1.234567");
    EXPECT_EQ(format_db_length(1234567890), "1234.56789");
}

TEST(NcFormat, ZeroModes) {
    NC_FORMAT f;
    for (int mode : {0, 1, 2, 3}) {
        f.set_zero_mode(mode);
        EXPECT_EQ(f.zero_mode(), mode);
    }
    f = NC_FORMAT();
    f.set_zero_mode(2);
    EXPECT_EQ(f.zero_mode(), 2);
    EXPECT_TRUE(f.format_flags & NC_FORMAT::k_leading_zeros_omitted);

    NC_FORMAT g;
    // Set bits outside the zero mode as well, to see that changing the mode keeps them.
    g.format_flags = NC_FORMAT::k_leading_zeros_omitted | 0x06;
    g.nc_flags = 0x61;
    g.set_zero_mode(3);
    EXPECT_EQ(g.zero_mode(), 3);
    EXPECT_TRUE(g.format_flags & NC_FORMAT::k_leading_zeros_omitted);
    g.set_zero_mode(0);
    EXPECT_EQ(g.zero_mode(), 0);
    // Bits that belong to the readers and writers are left alone.
    EXPECT_EQ(g.nc_flags, 0x61);
    EXPECT_EQ(g.format_flags, 0x06);
    // A mode outside 0 to 3 reads back as 1.
    g.set_zero_mode(7);
    EXPECT_EQ(g.zero_mode(), 1);
}

TEST(NcFormat, DefaultCoordinateFormat) {
    uint8_t record[3] = {};
    {
        UnitsScope units(1000, k_unit_inch);
        EXPECT_EQ(default_nc_format(record, false), record);
        EXPECT_EQ(record[0], 3);
        EXPECT_EQ(record[1], 4);
        EXPECT_EQ(record[2], 7);
    }
    UnitsScope units(100, k_unit_mm);
    default_nc_format(record, true);
    EXPECT_EQ(record[0], 7);
    EXPECT_EQ(record[1], 5);
    EXPECT_EQ(record[2], 6);
}

} // namespace
