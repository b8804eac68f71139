#pragma once
// The shared checks of dialog input, run on a DATA_EXCHANGE when the user presses OK (nothing
// happens while a dialog is filled): lengths, dimensions and coordinates typed in the current
// user unit unless a unit word follows the number, D-code numbers, layer lists and numbers,
// non-empty texts and pattern matches. A failed check records its message and control on the
// exchange and answers false; an exchange that has failed already stays failed (the first
// message wins). Messages name the value and the allowed range, the largest extent being that
// of the current resolution and unit system ("100 inches", "1 meter", ...).
// User-interface thread only (the unit state is process-wide).

#include "foundation/DATA_EXCHANGE.h"
#include "platform/CString.h"

#include <cstdint>

struct DC_RANGE;

// First-step message formats (a "%.10g" or "%g" for the value stays in the result).
void coordinate_message(
    CString& out); // "%.10g is not a valid coordinate.\nEnter a value between -E and E"
void dimension_message(
    CString& out); // "%.10g is not a valid dimension.\nEnter a value between 0 and E"
void length_message(
    CString& out);                // "%.10g is not a valid length.\nEnter a value larger than 0 ..."
void dcode_message(CString& out); // "%g is not a valid D Code\nEnter a value between 4 and 99999"

// The typed length (parse_length) must be 0 .. 1e9, 1 .. 1e9 or -1e9 .. 1e9 database units;
// the message shows the typed number (without its unit).
bool ddv_dimension(DATA_EXCHANGE* dx, int id, const CString& text);
bool ddv_length(DATA_EXCHANGE* dx, int id, const CString& text);
bool ddv_coordinate(DATA_EXCHANGE* dx, int id, const CString& text);
// 4 .. 99999.
bool ddv_dcode_number(DATA_EXCHANGE* dx, int id, int n);
// A D-code range text (parse_dcode_range) into range; otherwise "%s is not a valid D Code
// range" with the text, range unchanged.
bool ddv_dcode_range(DATA_EXCHANGE* dx, int id, const CString& text, DC_RANGE& range);
// "All" or numbers and ranges naming at least one layer; a blank text names none.
bool ddv_layer_list(DATA_EXCHANGE* dx, int id, const CString& text);
// Trims the caller's text in place; empty fails with "String cannot be empty".
bool ddv_not_empty(DATA_EXCHANGE* dx, int id, CString& text);
// The whole text must match the ECMAScript pattern; otherwise message. A bad pattern fails too.
bool ddv_regex(DATA_EXCHANGE* dx, int id, const char* text, const char* pattern,
               const char* message);
// Not ok: fmt applied to the value, or "%.10g is not a valid value"; range appended after
// ".\nEnter a value " when given.
bool ddv_value(DATA_EXCHANGE* dx, int id, double value, bool ok, const char* fmt,
               const char* range);
// Not ok: the message function's first-step format applied to the value.
bool ddv_fail_message(DATA_EXCHANGE* dx, int id, double value, bool ok,
                      void (*message)(CString& out));
// valid applied to parse_length of the text; the failure shows the typed number.
bool ddv_value_check(DATA_EXCHANGE* dx, int id, const CString& text, bool (*valid)(int32_t db),
                     void (*message)(CString& out));
// Not ok: text followed by " is not a valid value".
bool ddv_invalid_value(DATA_EXCHANGE* dx, int id, const CString& text, bool ok);

// A typed layer number (blanks removed, decimal): 1 .. 255. Nothing readable fails with the
// typed text, a blank and "You need to type a layer number"; a number out of range with the
// typed text, a blank and " is not a valid layer number". The number read, 0 when none.
int read_layer_number_text(DATA_EXCHANGE* dx, int id, const CString& text);

// A digit, '+', '-' or '.'.
bool is_number_char(char c);
// After leading white space and an optional sign, at least one character, only digits and at
// most one '.'.
bool is_decimal_number(const char* text);
