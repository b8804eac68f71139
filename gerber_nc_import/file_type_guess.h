#pragma once
// Recognising a data file's kind and number format from its content (its name only where the
// content cannot tell), before a reader is chosen: what File > Open and File > Import of a file
// that is not a job file read it as.
//
// The result is an IMPORT_FILE_INFO: the type code (the table below), the number format of the
// coordinates (units, zero omission, digits, absolute or incremental, full-circle arcs, how blocks
// end) and, from a pre-scan of the coordinates, the data extent in file units.
//
// Pure functions of their arguments (the file variant reads at most the file's first 64 KiB of a
// regular file); any thread.

#include "platform/CString.h"

#include <cstdint>
#include <string>

// The type codes of a recognised file.
enum : uint32_t {
    k_guess_aperture_list_gap = 0, // "GAPFile" aperture list
    k_guess_aperture_list = 1,     // a table of D codes and shapes (Protel .apr and the like)
    k_guess_hpgl = 2,
    k_guess_gerber_x = 3, // extended Gerber (RS-274X): the file states its format
    k_guess_nc_excellon = 4,
    k_guess_nc_wessel = 5,
    k_guess_nc_sieb_meyer = 6,
    k_guess_gerber_d = 8, // RS-274D: coordinates and D codes, apertures defined elsewhere
    k_guess_zip = 10,
    k_guess_dxf = 14,
    k_guess_netlist = 17, // IPC-D-356 netlist
    k_guess_dpf = 18,     // Barco DPF: "U=INCH", "U=MIL" or "U=MM" on the first line
    k_guess_bitmap = 19,
    k_guess_ipc2581 = 23,
    k_guess_gerber_job = 47,
    // An ODB++ job: a folder or an archive whose tree holds "matrix/matrix"; told by the tree
    // (odb_job_root.h), never by one file's content.
    k_guess_odb_job = 48,
    k_guess_unknown = 0xFFFFFFFFu, // a listed file of no recognised kind
};

struct IMPORT_FILE_INFO {
    CString name;      // the file read
    uint32_t type = 0; // valid when the guess recognised the file
    int8_t aperture_unit = -1;
    // Gerber: leading zeros omitted when not 0. NC: the zero mode (0 trailing zeros omitted,
    // 1 leading omitted, 2 all digits written, 3 decimal point).
    uint32_t zero_handling = 1;
    uint32_t integer_digits = 2;
    uint32_t decimal_digits = 4;
    bool full_circle_arcs = false;
    uint32_t text_code = 0;
    // The extent of the coordinates in file units; valid when extent_valid.
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool inches = true;
    bool absolute = true;
    bool blocks_end_with_star = true; // false: blocks end at the line end
    bool nc_sizes_other_unit = false;
    bool extent_valid = false;
    // The extent is valid and lies far from the origin: on one axis at least, nowhere within
    // k_far_away_inches of it (the import offers to move such data, warning 62).
    bool far_away = false;
    bool keep_format = false; // the format was stated by the file or settled by its content
};

// Data whose extent stays this far (inches) from the origin on an axis count as far away.
inline constexpr double k_far_away_inches = 10.0;

// What the guessed-type import hands a reader besides the file: the number format the file's
// content showed (null: the options' format) and the reader offset in database units,
// subtracted from every point read.
struct GUESSED_READ {
    const IMPORT_FILE_INFO* info = nullptr;
    double offset_x = 0, offset_y = 0;
    // What a Gerber job file beside the file says of its layer: the type (255 none: the file's
    // name suggests one) and the polarity (-1 none, 1 negative). The file's own attributes still
    // rule.
    uint8_t layer_type = 255;
    int8_t negative = -1;
};

// The Gerber number format and the end of blocks of the import options from a guess: the format
// of a file that states none (RS-274D); the file's own statements still take effect.
struct IMPORT_OPTIONS;
void apply_guessed_gerber_format(IMPORT_OPTIONS& options, const IMPORT_FILE_INFO& info);
// The dialect, number format and zero mode of the NC options from a guess of an NC type; true
// when the reader is to keep that format (the guess was certain).
struct NC_IMPORT_OPTIONS;
bool apply_guessed_nc_format(NC_IMPORT_OPTIONS& options, const IMPORT_FILE_INFO& info);

// The kind of file a type code names, for messages: "extended Gerber (RS-274X)", "a GAPFile
// aperture list", "an IPC-D-356 netlist", ...
const char* guessed_type_name(uint32_t type);

// Recognises `head` (the start of a file, any bytes) named `name` (used only for the few kinds
// whose content cannot tell). True with info filled; false when the kind is not recognised.
bool guess_file_type_of_text(const std::string& head, const char* name, IMPORT_FILE_INFO& info);

// Reads the start of info.name (a regular file only) and recognises it. False when the file
// cannot be read or its kind is not recognised.
bool GuessFileType(IMPORT_FILE_INFO& info);
// The import front ends' call of it.
inline bool guess_file_type(IMPORT_FILE_INFO& info) {
    return GuessFileType(info);
}
