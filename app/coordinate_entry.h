#pragma once
// Moving the cursor to typed coordinates (the Position bar's X and Y label buttons): the
// position-method table, the values the move dialogs start with, the point they lead to, the
// length expressions the fields take, the clipboard text they paste, the polar form and the
// checks of OK. User-interface thread only; no window system here.

#include "foundation/DATA_EXCHANGE.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

// Position methods: from (0, 0), from the relative origin, from the cursor.
enum : int { k_position_absolute = 0, k_position_relative = 1, k_position_incremental = 2 };
// The method of each coordinate display mode (0 absolute, 1 relative); {0, 2} at the start of
// the run, changed by the move dialogs' OK, never stored.
extern int32_t g_position_methods[2];
int current_position_method();
void set_current_position_method(int method);

// The values a dialog starts with for a method: the cursor, the cursor less the relative
// origin, or (0, 0).
lPOINT position_entry_start(int method);
// The point the entered values lead to: with the relative origin or the cursor added.
lPOINT position_entry_target(int method, const lPOINT& values);

// A field's text in database units: two operands joined by the first "+", "-", "*" or "/" after
// the first character (not the sign of an exponent, as in "1e-3"). The operands of "+" and "-"
// are lengths, each in its own unit word or else the user unit ("10mm+5mm" is 15 mm in any
// display unit); "*" and "/" scale a length by a plain number. Without an operator, or when the
// second operand is not a finite number other than 0, the whole text is read as one length.
// Saturates at the int range.
int32_t evaluate_length_expression(const CString& text);

// Paste: the clipboard text split at blanks, tabs, ";" and "-" (empty items dropped; a "-" that
// begins an item stays with it as the sign of its number). One
// decimal number goes into the field with the first focus (X when focus_first, else Y), two
// into X and Y; otherwise false with the error to show, and the fields stay.
bool paste_coordinates(const CString& clipboard, bool focus_first, CString& x, CString& y,
                       CString& error);

// The polar form of a point: the distance from (0, 0) rounded halves away from zero, and the
// angle in degrees; and back, each coordinate rounded halves away from zero.
void polar_of_point(const lPOINT& p, int32_t& radius, double& degrees);
lPOINT point_of_polar(int32_t radius, double degrees);

// Control ids of the move dialogs' fields.
enum : int { k_id_move_x = 1283, k_id_move_y = 1284 };
// OK of "Move Cursor To": each field a length expression within +/-1,000,000,000 database
// units (the coordinate message otherwise); target is written only when both pass.
bool exchange_move_to(DATA_EXCHANGE& dx, const CString& x_text, const CString& y_text,
                      lPOINT* target);
// OK of the polar form: the radius a coordinate, the angle a number (',' read as '.') from -360
// to 360; target becomes the point.
bool exchange_move_to_polar(DATA_EXCHANGE& dx, const CString& radius_text,
                            const CString& angle_text, lPOINT* target);
