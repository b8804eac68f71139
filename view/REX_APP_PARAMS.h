#pragma once
// The parameter record handed to the entry points of the external raster libraries (raster
// checks, polygon extraction, raster net lists). Those libraries are not part of this program;
// the record keeps their fields in their order, each address in a field of pointer size.
// Fields the program does not fill keep what the caller's record holds.

#include "platform/CString.h"

#include <cstdint>

struct ELEMENT_TABLE;
struct LYDESC;

struct REX_APP_PARAMS {
    ELEMENT_TABLE* element_tables = nullptr; // the four element tables
    LYDESC* layer_descriptors = nullptr;     // the 256 layer descriptors
    const uint8_t* units = nullptr;          // the database's metric flag
    uintptr_t reserved_1 = 0;
    double db_units_per_pixel = 0; // set by the raster set-up of the libraries' callbacks
    uintptr_t reserved_2 = 0;
    CString job_name; // the document's path name without extension, or its title
    uint32_t flag = 0;
    int32_t raster_width = 0;  // bits, set with db_units_per_pixel
    int32_t raster_height = 0; // rows, set with db_units_per_pixel
    uintptr_t c = 0;           // caller value (an address for some entry points)
    CString message;           // the library's message, emptied when the record is filled
    void* main_window = nullptr;
    uintptr_t b = 0;    // caller value (an address for some entry points)
    CString result;     // the library's result text
    uintptr_t a = 0;    // caller value
    uintptr_t tail = 0; // 0 when filled (a function slot of the libraries)
};

// Where the record's job name and main window come from; the application installs them. By
// default the job name is the name of layer descriptor 0 and there is no main window.
struct REX_HOST {
    CString (*job_title)() = nullptr;
    void* main_window = nullptr;
};
extern REX_HOST g_rex_host;

// Fills the fields listed above: the tables, descriptors and units, the job name, flag (1 or
// 0), c, the emptied message, the main window, b, a and the zero tail.
void init_rex_params(REX_APP_PARAMS& params, bool flag, uintptr_t a, uintptr_t b, uintptr_t c);
