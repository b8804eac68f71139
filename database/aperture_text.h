#pragma once
// Apertures and D codes as text: the one-line descriptions of lists, reports and messages, and
// the key=value aperture text ("C, Diameter=10, Hole=0") read and written by scripts, importers
// and tools. Lengths are written in the display unit; texts from files are outside input: a
// malformed text is refused with the numbered syntax error, never read past its end.

#include <cstdint>

#include "database/APERTURE.h"
#include "database/db_lengths.h"
#include "foundation/coord_text.h"
#include "platform/CString.h"

// A database length in the display unit with the user's decimals, trailing zeros and point
// removed; db_length_text4 with at most 4 decimals.
CString format_db_length(int32_t length);
CString db_to_text(int32_t length);

// The key table of aperture texts, in index order.
enum ApertureTextKey {
    k_key_x,
    k_key_y,
    k_key_size,
    k_key_diameter,
    k_key_hole,
    k_key_corner,
    k_key_id,
    k_key_polarity,
    k_key_outer,
    k_key_inner,
    k_key_numcuts,
    k_key_cutwidth,
    k_key_angle,
    k_key_dcode,
    k_key_targettype,
    k_key_tool,
    k_key_file,
    k_key_xsize,
    k_key_ysize,
    k_key_count
};
extern const char* const k_aperture_text_keys[k_key_count];

// "Unmapped" for an absent D code; else the shape letter and its items, separated by ", ".
// A rotated aperture without with_angle is written as "M" with its rotated box size.
CString aperture_text(int dcode, bool with_angle);
// The same for an aperture that is in no table.
CString aperture_to_text(const APERTURE& aperture, bool with_angle);

// Reads an aperture text over `aperture` (keys not in the text keep their values). False at the
// first unknown key, non-shape letter or bad tool number. The aperture is left finished only by
// define_dcode_from_text / dcode_for_aperture_text.
bool parse_aperture_text(const char* text, APERTURE& aperture);

// Defines D code `number` from a text; false (error 45 or 39 reported) when the text does not
// parse or gives an invalid shape.
bool define_dcode_from_text(const char* text, int number);
// The number of a D code with the text's aperture (found or made), 0 on failure.
int dcode_for_aperture_text(const char* text, int hint_number);
// True when the sizes are valid; reports error 39 (with a D code) or 69 when asked.
bool check_aperture(APERTURE& aperture, int dcode, bool report);
// The D code of a round aperture of a diameter (found or made); 0 on failure.
int get_round_dcode(int32_t diameter, int context);

// Lengths in the display unit to database units, rounded half away from zero; false when the
// result is outside +/-1,000,000,000 (or the text is no number).
bool user_to_db_units(double value, int32_t& out);
bool parse_user_length(const char* text, int32_t& out);
// The four lengths of a box joined with ", "; a box out of order or beyond the coordinate
// limit is set to zeros first.
CString rect_text(int32_t box[4]);
