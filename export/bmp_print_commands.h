#pragma once
// The steps of File > Print To ".bmp" File that need no window: the mode each command sets, the
// texts and proposed names of its dialogs, the reading and range check of the frame options, the
// colour choice, and the print once a dialog has given the path. The dialogs (export/ui) gather
// input and call these. User-interface thread only.

#include "export/BmpOutput.h"
#include "platform/CString.h"

constexpr unsigned k_cmd_print_bmp_view = 33276;
constexpr unsigned k_cmd_print_bmp_view_by_board_layer = 33277;
constexpr unsigned k_cmd_print_bmp_frame = 33278;
constexpr unsigned k_cmd_print_bmp_frame_by_board_layer = 33279;

// The mode of a print command (its id minus 33276); -1 for any other id.
int bmp_mode_of_command(unsigned id);

// The options button: "&Colors" in view mode; in frame mode "&Options" on the board-layer dialog
// and null on the save dialog (which then keeps its own "O&ptions").
const char* bmp_options_button_text(const BMP_OUTPUT_STATE& state, bool board_layer_dialog);

// The save dialog's proposed file: the job's title (path without extension) with ".bmp".
CString bmp_proposed_name(const char* job_title);

// "Resolution (dots/cm)" for a metric database, else "Resolution (dpi)".
CString bmp_resolution_group_title(bool metric);
// The resolution as the options dialog shows it.
CString bmp_resolution_text(double resolution);
// A typed resolution: a plain number ('.' or ',' as decimal point) from 1.0 to 200000.0.
bool read_bmp_resolution(const char* text, double& resolution);

// OK of "Frame To Bitmap Options": the render mode (flag bit 0) and the resolution are stored
// only when the resolution text is a number in range; otherwise false and the state unchanged.
bool apply_frame_bmp_options(BMP_OUTPUT_STATE& state, bool black_on_white,
                             const char* resolution_text);

// The view mode's options: the list dialog "Colors" ("White on Black", "Black on White", "Screen
// colors") through the message sink; the chosen entry becomes the colour choice. False when the
// list was cancelled.
bool choose_bmp_colours(BMP_OUTPUT_STATE& state);

// The print after a dialog's OK: per centimetre := the database's metric flag, then
// render_to_bmp with the path (the base name in the by-board-layer modes); frame mode covers the
// job frame, or the data's extent when no frame is set. Only visible layers are drawn.
bool print_bmp(BMP_OUTPUT_STATE& state, const char* path);

// The view's own colour image, as the view renders it (its client size + 1 pixels per axis),
// written as a 24-bit file without a resolution. What a window installs as g_bmp_screen_writer.
bool write_view_screen_bmp(const char* path);
