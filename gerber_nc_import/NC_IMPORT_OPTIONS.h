#pragma once
// The options the NC drill and rout reader starts from: the dialect, the data format of the
// coordinates and the first new D code (NC_IMPORT_OPTIONS, filled from the Data Format
// choices), and the user's drill import settings of the "Drill Options" pages
// (NC_DRILL_SETTINGS). The reader never reads the settings pages itself: the import command
// copies them in before each file.

#include "gerber_nc_import/GERBER_FORMAT.h"
#include "platform/CString.h"

#include <cstdint>

enum : uint8_t {
    k_nc_language_excellon = 0,
    k_nc_language_wessel = 1,
    k_nc_language_sieb_meyer = 2,
    k_nc_language_router_table = 3,
    k_nc_language_pmj = 4,
};

// Bits of NC_IMPORT_OPTIONS::zero_flags.
enum : uint8_t {
    k_nc_all_digits = 0x04,
    k_nc_explicit_point = 0x08,
    k_nc_diameters_opposite_unit = 0x80,
};

struct NC_IMPORT_OPTIONS {
    int8_t language = k_nc_language_excellon;
    uint8_t zero_flags = 0;
    // Absolute, trailing zeros omitted, inch, 2.4.
    GERBER_FORMAT format{k_format_absolute, 2, 4};
    int32_t first_new_dcode = 501;
    uint8_t character_coding = 0; // 0 ASCII, 1 EBCDIC, 2 EIA RS-244: the file is translated
};

// The zero handling of the options in the modes of the Data Format page (NC_FORMAT): 0 trailing
// zeros omitted, 1 leading zeros omitted, 2 all digits present, 3 explicit decimal point.
int nc_zero_mode(const NC_IMPORT_OPTIONS& options);
void set_nc_zero_mode(NC_IMPORT_OPTIONS& options, int mode);

// "Excellon", "Wessel", "Sieb & Meyer", "Router table", "PMJ"; "?" outside.
const char* nc_language_name(int language);

// The user's drill import settings.
struct NC_DRILL_SETTINGS {
    int32_t first_new_dcode = 501; // 10 to 99999
    uint8_t ignore_zero_set = 0;   // G92/G93, M49 and FA do not move the zero
    uint8_t block_delete = 0;      // 0 follow the BLKD command, 1 read in always, 2 delete always
    uint8_t m00 = 0;               // 0 end of program, 1 ignore, 2 increment tool
    uint8_t format2 = 0;           // Excellon Format 2 (0: Format 1)
};

extern NC_IMPORT_OPTIONS g_nc_import_options;
extern NC_DRILL_SETTINGS g_nc_drill_settings;

// Range check of the first new D code of the "Options" page.
bool nc_first_new_dcode_valid(int32_t value);

// The drill item list "IgnoreG92=False, BlockDelete=Follow, M00=End, Format2=False" (the first
// new D code is not part of it).
CString drill_import_options_text(const NC_DRILL_SETTINGS& settings);
// Sets the items the text names; items it does not name keep their values. An item that does
// not parse leaves the settings untouched and gives error 136 with that item (recorded, not
// shown: the automation layer reports it); false then.
bool set_drill_import_options(NC_DRILL_SETTINGS& settings, const CString& text);

// DrillDataFormat get: the import data format as "Left=2, Right=4, Absolute, English, ASCII,
// Trailing, Excellon, ToolsOpposite=False".
CString drill_data_format_text(const NC_IMPORT_OPTIONS& options);
// DrillDataFormat set: the words of the export property (database/NC_FORMAT.h) with the import
// languages, and "ToolsOpposite=True/False"; false with the reason in `error` (nothing changed)
// when a word is refused.
bool set_drill_data_format(NC_IMPORT_OPTIONS& options, const char* text, CString* error);
