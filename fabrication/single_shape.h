#pragma once
// Draw-to-flash by example: the conversion library (`g_shape_library`), the parameters of the
// single-shape commands (`DTOF_PARAMS`), the parameters file, shape files, and the engine that
// finds every copy of a model shape (a shape file, the elements framed on the current layer, or
// the pads of a D code) in the picked layers and replaces it by a flash of a D code or by the
// elements of another shape file.
//
// Shape files are Gerber files of the framed elements with coordinates relative to the cursor.
// Names kept in the library are plain file names in the shape-file folder (shape_file_folder());
// absolute paths are taken only when the user chose them in a file dialog.
//
// A run plans every picked layer before anything changes, so a failure leaves the job as it was;
// Delete, Transfer and Keep runs are one undo step. Process-wide run state: runs must not nest.
// User-interface thread only.

#include "database/APERTURE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ELEMENT_COUNTS;

// One library entry: the shape to find and its replacement ("D<n>", a shape file name, or "?"),
// whether it takes part in a run and how many copies the last run found.
struct BLOB_MAP {
    uint32_t count = 0;
    CString old_shape = "?";
    CString new_shape = "?";
    uint8_t active = 1;
};
extern std::vector<BLOB_MAP> g_shape_library;
// Which text the library page's File and D Code buttons write: 0 old shape, 1 new shape.
extern int32_t g_library_column;

// Appends {0, "?", "?", 1}; returns its index.
int add_library_entry();
bool append_library_entry(const BLOB_MAP& entry);
// Removes the entry (the last one too); false for an index outside the library.
bool remove_library_entry(int index);
// Calls the function with every active entry in index order; returns their number.
int for_each_active_library_entry(const std::function<void(BLOB_MAP&)>& function);

// Option bits of the single-shape conversion.
enum : uint8_t {
    k_dtof_clear_destination = 0x01,
    k_dtof_frame_only = 0x02,
    k_dtof_rotations = 0x04,
    k_dtof_rotate_new = 0x08,
    k_dtof_outlines_only = 0x10,
    k_dtof_auto_dimensions = 0x20,
    k_dtof_auto_centres = 0x40,
    k_dtof_filleted = 0x80,
};
enum OLD_SHAPE_ACTION : uint8_t {
    k_old_delete = 0,
    k_old_transfer = 1,
    k_old_keep = 2,
    k_old_highlight = 3
};
// {"Delete", "Transfer", "Keep", "Highlight", null}.
extern const char* const OLD_SHAPE_ACTIONS[5];

// The parameters of the single-shape commands. Options, action, tolerance and pad D code are
// settings fields; the others last while the program runs.
struct DTOF_PARAMS {
    uint8_t options = 0x40;
    uint8_t action = k_old_delete;
    int32_t tolerance = 0; // database units
    int32_t pad_dcode = 201;
    uint8_t pad_dcode_choice = 1; // 1: the first unused D code from pad_dcode on
    uint8_t save_milestone = 0;
    int32_t transfer_layer = 1;
    CString layer_text = "All"; // first new shapes layer: "All" (Same) or a number
};
DTOF_PARAMS dtof_params();
void set_dtof_params(const DTOF_PARAMS& params);

namespace settings_field {
inline constexpr Setting<uint8_t> dtof_options{68};
inline constexpr Setting<uint8_t> dtof_old_shapes_action{69};
inline constexpr Setting<int32_t> dtof_size_tolerance{4268};
inline constexpr Setting<int32_t> dtof_autorecord_base{4272};
} // namespace settings_field

// 0 when the text starts with 'A' or 'a', else the number at its start (0 without one).
int parse_layer_text(const char* text);

// The folder that shape files of the library live in (created on demand): "shapes" in the
// settings folder.
CString shape_file_folder();
// The file of a library text: a plain name in the shape-file folder; an absolute path only when
// `chosen` (picked in a file dialog). False, with why, for names with separators or "..".
bool shape_file_path(const CString& name, bool chosen, CString& path, CString* why = nullptr);
// A library text as it may stay in a parameters file or come from automation: "?", "D<n>" or a
// plain file name.
bool library_text_ok(const CString& text);

// Parameters file ("snv"). The text of a file (header and body, "\r\n" line ends), and its
// reading: the library and parameters read are returned, nothing global changes. False for a
// wrong header or a malformed body.
std::string drawn_pads_parameters_text();
struct DRAWN_PADS_FILE {
    int version = 0;
    std::vector<BLOB_MAP> library;
    DTOF_PARAMS params;
    bool has_first_layer = false;
    int first_layer = 0;
};
bool parse_drawn_pads_parameters(const std::string& text, DRAWN_PADS_FILE& out);
// Save and Restore of the commands: the status "Drawn Pads environment saved to '%s'" or
// "... loaded from '%s'"; a bad file is error 33 and keeps the library and parameters.
bool save_drawn_pads_parameters(const char* path);
bool restore_drawn_pads_parameters(const char* path);

// Shape files. Writing: the elements inside the job frame of the current layer (quiet) or of the
// operation layers, relative to the cursor; quiet replaces an existing file without a question.
bool write_shape_file(const char* path, bool quiet, ELEMENT_COUNTS& counts);
// Loading: the file's elements added to the current layer with the cursor as origin.
bool read_shape_file(const char* path);
// The records of a shape file read as a model (what the search compares), -1 when the file
// cannot be read.
int count_shape_file_records(const char* path);

// The fitted aperture of the last model (shape C, O, S or R) and the model's extent.
extern APERTURE g_new_pad_aperture;
// Copies found by the last run.
extern int32_t g_run_found_count;

// The library run over the picked layers with the parameters; false after an error (reported).
bool convert_library_in_picked_layers(bool frame_only, bool automatic_dimensions,
                                      bool clear_destination, bool report);
// Conversion Library after its sheet: "No entries in library" for an empty library, else the
// run inside one undo step unless the action is Highlight.
bool run_library_conversion();
// Single Shape (the model framed on the current layer), Autorecord (the framed model stored as a
// shape file named after its size and added to the library) and subfigure runs.
bool convert_single_shape(bool subfigure, bool autorecord, bool automatic_dimensions,
                          bool clear_destination);
// Replace With Subfigures: the pads of a subfigure D code inside the frame replaced by the
// elements of its shape file; the number replaced, -1 on failure.
int expand_subfigure_pads(int dcode);
