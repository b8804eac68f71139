#pragma once
// The NC data format record of the drill and rout readers and writers, and the zero handling
// kept in its flag bits. The zero modes are those of the Data Format page: 0 omit trailing
// zeros, 1 omit leading zeros, 2 all digits present, 3 explicit decimal point.

#include <cstdint>
#include <string>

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

// The automation text of a data format and its character coding (0 ASCII, 1 EBCDIC, 2 EIA):
// "Left=2, Right=4, Absolute, English, ASCII, Trailing, Excellon" with the language's name.
std::string nc_format_text(const NC_FORMAT& f, int coding, const char* language_name);

// The words of such a text set the format: "Trailing", "Leading", "All", "Decimal" the zero
// mode; "Incremental"/"Absolute", "English"/"Metric", "Quadrant"/"360-Degree" the format flags;
// "Left=n", "Right=n" the digits (0 to max_digits); "ASCII", "EBCDIC", "EIA" the coding; then,
// as a second pass, a language name of `languages` the language. With `tools_opposite` also
// "ToolsOpposite=T..." or "Y..." (true, anything else false). A word of no such form, or a digit
// count out of range, gives false with the reason in `error` and changes nothing.
struct NC_FORMAT_WORDS {
    const char* const* languages;
    int language_count;
    int max_digits;
};
bool set_nc_format_from_text(const char* text, const NC_FORMAT_WORDS& words, NC_FORMAT& f,
                             uint8_t& coding, bool* tools_opposite, std::string* error);
