#pragma once
// The NC data format record of the drill and rout readers and writers, and the zero handling
// kept in its flag bits. The zero modes are those of the Data Format page: 0 omit trailing
// zeros, 1 omit leading zeros, 2 all digits present, 3 explicit decimal point.

#include <cstdint>

struct NC_FORMAT {
    uint8_t language = 0;       // 0 Excellon, 1 Wessel, 2 Sieb & Meyer, 3 Tyco SmartRouter
    uint8_t nc_flags = 0;       // bit 2 all digits present, bit 3 explicit decimal point
    uint8_t format_flags = 0;   // bit 0 leading zeros omitted (clear: trailing zeros omitted)
    uint8_t integer_digits = 0; // digits left of the decimal point
    uint8_t decimal_digits = 0; // digits right of the decimal point

    static constexpr uint8_t k_all_digits = 0x04;
    static constexpr uint8_t k_explicit_point = 0x08;
    static constexpr uint8_t k_leading_zeros_omitted = 0x01;

    int zero_mode() const;
    // Other modes than 0, 2 and 3 set the leading-zeros bit, as mode 1 does.
    void set_zero_mode(int mode);
};
static_assert(sizeof(NC_FORMAT) == 5, "the record is stored byte for byte");

// Writes the 3-byte coordinate format default of the writers' output setups into record:
// {3, 4} in an English database, {7, 5} in a metric one, then the decimals of one database
// unit (7 at resolution 1000, else 6). Returns record.
uint8_t* default_nc_format(uint8_t record[3], bool metric);
